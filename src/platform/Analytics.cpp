/*
 * Turns events and user properties into JSON lines, appends them to a local file and, when a
 * server is set, queues them for posting in batches. Append writes and queues under m_, then calls
 * Send once a full batch waits. Send takes lines off the queue and posts them from a background
 * task, which puts them back at the front if the post fails. The sending_ flag limits this to one
 * post at a time and is what the destructor waits on.
 */
#include "platform/Analytics.h"

#include <algorithm>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/Clock.h"
#include "platform/Http.h"

namespace platform {

namespace {
constexpr std::size_t kMaxPending = 1000;  // beyond this the oldest wait in the file only
}

Analytics::Analytics(std::filesystem::path file, Clock clock) : file_(std::move(file)), clock_(std::move(clock)) {}

Analytics::~Analytics() {
    // The background task uses this object's members, so destruction waits for it, for up to 3000
    // sleeps of 1 ms. The lock is released before each sleep, or the task could not take it to
    // clear sending_.
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard lock(m_);
            if (!sending_) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Analytics::SetSessionTimeout(std::chrono::seconds timeout) {
    std::lock_guard lock(m_);
    timeout_ = timeout;
}

void Analytics::SetServer(std::string baseUrl) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    // Trailing slashes are gone by now, because Send appends "/analytics" and the address would
    // otherwise contain a double slash.
    std::lock_guard lock(m_);
    server_ = std::move(baseUrl);
}

std::size_t Analytics::pending() const {
    std::lock_guard lock(m_);
    return pending_.size();
}

void Analytics::LogEvent(const std::string& name, const std::vector<Param>& params) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (auto& q : params) std::visit([&](auto& v) { p[q.name] = v; }, q.value);
    nlohmann::ordered_json line = {{"event", name}, {"params", p}};
    // With the replace handler, invalid UTF-8 in a name or value becomes a replacement character;
    // the default handler would throw out of the logging call.
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
    nlohmann::ordered_json line = {{"userProperty", name}, {"value", value}};
    Append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The body must be a JSON object with at least one member: its opening brace is cut off and the
// rest is joined on after a comma.
void Analytics::Append(std::string body) {
    bool full = false;
    {
        std::lock_guard lock(m_);
        auto now = clock_ ? clock_() : std::chrono::system_clock::now();
        // Session 0 means nothing was logged yet, so the first line opens session 1. The
        // comparison is strict: a pause of exactly the timeout still belongs to the running
        // session.
        if (session_ == 0 || now - last_ > timeout_) ++session_;
        last_ = now;
        // The time and session lead each line; the body's own members follow.
        std::string line = "{\"time\":\"" + WallClock::Format(now) + "\",\"session\":" + std::to_string(session_) + "," +
                           body.substr(1);
        std::ofstream out(file_, std::ios::app | std::ios::binary);
        out << line << '\n';
        if (!out) spdlog::warn("Analytics: cannot write to {}", file_.filename().string());
        if (!server_.empty()) {
            pending_.push_back(std::move(line));
            while (pending_.size() > kMaxPending) pending_.pop_front();
            full = pending_.size() >= batchSize_;
        }
    }
    // This stands outside the locked block because Send locks the same mutex, which is not
    // recursive.
    if (full) Send(batchSize_);
}

void Analytics::Flush() { Send(SIZE_MAX); }

void Analytics::Send(std::size_t most) {
    std::vector<std::string> batch;
    std::string url;
    {
        std::lock_guard lock(m_);
        if (sending_ || pending_.empty() || server_.empty() || !Network::Reachable()) return;
    }
    // A server takes analytics from signed-in players only: until then the lines wait.
    std::string token = token_ ? token_() : std::string();
    if (token.empty()) return;
    {
        // The conditions are tested again because the token function ran without the lock, and
        // another thread may have started a post or emptied the queue meanwhile.
        std::lock_guard lock(m_);
        if (sending_ || pending_.empty() || server_.empty() || !Network::Reachable()) return;
        sending_ = true;
        // At most 100 lines a post, well inside what a server takes in one.
        size_t n = std::min({most, pending_.size(), std::size_t(100)});
        batch.assign(pending_.begin(), pending_.begin() + long(n));
        pending_.erase(pending_.begin(), pending_.begin() + long(n));
        url = server_ + "/analytics";
    }
    std::string body = "[";
    for (size_t i = 0; i < batch.size(); ++i) body += (i ? "," : "") + batch[i];
    body += "]";
    HttpRequest req;
    req.method = "POST";
    req.url = url;
    req.body = std::move(body);
    req.headers.emplace_back("Authorization", "Bearer " + token);
    // The lines travel with the task beside the finished request body, so that a failed post can
    // return them to the queue.
    RunInBackground([this, req = std::move(req), batch = std::move(batch)]() mutable {
        HttpResponse res;
        std::string error;
        bool ok = Http::Fetch(req, res, error) && res.ok();
        bool again = false;
        {
            std::lock_guard lock(m_);
            sending_ = false;
            if (ok) {
                ++sent_;
                // Only a success goes straight on. With a batch size of 20 and 130 lines waiting,
                // Flush posts 100, the remaining 30 trigger a post of 20, and 10 stay queued.
                again = pending_.size() >= batchSize_;
            } else {
                // Kept, in order, ahead of what came since.
                pending_.insert(pending_.begin(), batch.begin(), batch.end());
                while (pending_.size() > kMaxPending) pending_.pop_front();
            }
        }
        if (again) Send(batchSize_);
    });
}

}  // namespace platform
