/*
 * Runs HTTP requests through cpp-httplib, either blocking on the calling thread or as jobs on a
 * shared pool of workers. Send queues a job that calls Fetch and passes its result to the Task;
 * Fetch and Stream both get their client from ClientFor, which turns down a cut connection or a
 * URL without a scheme. One atomic flag stands for the cut and is looked at before, during and
 * after a transfer, so a request under way notices it too. Any HTTP status counts as an answer,
 * and errors are for requests that did not get a usable one.
 */
#include "platform/Http.h"

#include <httplib.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <optional>
#include <tuple>
#include <thread>

namespace platform {

namespace {

// Atomic because workers read it while another thread may set it.
std::atomic<bool> g_cut{false};

// A fixed pool of workers, made on first use and kept for the whole run: requests that outlive a scene,
// or the test that started them, finish on it and only touch the shared state of their own task.
class Pool {
public:
    static Pool& Get() {
        // Never deleted: the detached workers go on using the mutex and the queue until the
        // process ends. With eight of them, a ninth long job waits for one to finish.
        static Pool* p = new Pool(8);
        return *p;
    }
    void Run(std::function<void()> job) {
        {
            std::lock_guard lock(m_);
            jobs_.push_back(std::move(job));
        }
        cv_.notify_one();
    }

private:
    explicit Pool(int n) {
        // The members are already constructed when this body runs, so a thread may enter Work at
        // once.
        for (int i = 0; i < n; ++i) std::thread([this] { Work(); }).detach();
    }
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_);
                // The condition is tested before sleeping and after each wake-up, so a job queued
                // earlier is not missed and a false wake-up takes nothing from an empty queue.
                cv_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                // Runs with the lock released, so other workers can take jobs meanwhile and a job
                // may queue another. An exception caught here costs that job alone, not the
                // worker.
                job();
            } catch (const std::exception& e) {
                spdlog::error("A background request threw: {}", e.what());
            }
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace

void RunInBackground(std::function<void()> job) { Pool::Get().Run(std::move(job)); }

bool Network::Reachable() { return !g_cut.load(); }
void Network::SetCut(bool cut) { g_cut = cut; }

std::string HttpResponse::Header(std::string name) const {
    // The stored names are in lower case, so lowering the argument is enough to match any
    // spelling.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::pair<std::string, std::string> Http::SplitUrl(const std::string& url) {
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t slash = url.find('/', start);
    if (slash == std::string::npos) return {url, ""};
    return {url.substr(0, slash), url.substr(slash)};
}

std::string Http::Escape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte, unsigned so that the shift below gives 0 to 15. '/' is 0x2F and becomes
    // "%2F"; a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

// A client for the request's host with its time limits, and the path to ask; nullopt with `error` when the
// connection is cut or the URL is malformed.
std::optional<std::pair<httplib::Client, std::string>> ClientFor(const HttpRequest& request, std::string& error) {
    if (!Network::Reachable()) {
        error = kConnectionLost;
        return std::nullopt;
    }
    auto [host, path] = Http::SplitUrl(request.url);
    if (host.find("://") == std::string::npos) {
        error = "invalid url: " + request.url.substr(0, 200);
        return std::nullopt;
    }
    std::optional<std::pair<httplib::Client, std::string>> out;
    // Builds the client in place from the host. An empty path becomes "/", since a request has to
    // name one.
    out.emplace(std::piecewise_construct, std::forward_as_tuple(host), std::forward_as_tuple(path.empty() ? "/" : path));
    // Fractions survive: 2.5 seconds become 2,500,000 microseconds. The limit applies to
    // connecting, reading and writing separately, so a whole request may take longer than it.
    auto secs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(request.timeoutSeconds));
    out->first.set_connection_timeout(secs);
    out->first.set_read_timeout(secs);
    out->first.set_write_timeout(secs);
    return out;
}

httplib::Headers HeadersOf(const HttpRequest& request) {
    httplib::Headers headers;
    for (auto& [k, v] : request.headers) headers.emplace(k, v);
    return headers;
}

}  // namespace

bool Http::Fetch(const HttpRequest& request, HttpResponse& out, std::string& error,
                 const std::function<void(float)>& onProgress) {
    auto made = ClientFor(request, error);
    if (!made) return false;
    auto& [client, path] = *made;
    httplib::Headers headers = HeadersOf(request);
    auto progress = [&](uint64_t got, uint64_t total) {
        if (total > 0 && onProgress) onProgress(float(double(got) / double(total)));
        // A connection cut while a download runs ends it as a lost connection would.
        return Network::Reachable();
    };
    httplib::Result res{nullptr, httplib::Error::Unknown};
    const std::string& m = request.method;
    std::string body;
    bool tooLong = false;
    auto receive = [&](const char* data, size_t n) {
        // Tested before appending, so `body` never grows past maxBytes; an answer of exactly that
        // size is still accepted.
        if (body.size() + n > request.maxBytes) {
            tooLong = true;
            return false;
        }
        body.append(data, n);
        return true;
    };
    if (m == "GET") res = client.Get(path, headers, receive, progress);
    else if (m == "DELETE") res = client.Delete(path, headers, request.body, request.contentType);
    else if (m == "PUT") res = client.Put(path, headers, request.body, request.contentType);
    else if (m == "PATCH") res = client.Patch(path, headers, request.body, request.contentType);
    else if (m == "POST") res = client.Post(path, headers, request.body, request.contentType);
    else {
        error = "unsupported method " + m;
        return false;
    }
    // The order of these checks picks the message. A cut or an overlong body makes a callback
    // answer false, which httplib reports as a failed request, so both are tested before the
    // general error.
    if (!Network::Reachable()) {
        error = kConnectionLost;
        return false;
    }
    if (tooLong) {
        error = "too_large: the answer is longer than " + std::to_string(request.maxBytes) + " bytes";
        return false;
    }
    if (!res) {
        error = "unavailable: " + httplib::to_string(res.error());
        return false;
    }
    // `out` is first touched here, so a failed Fetch leaves it as the caller had it.
    out = HttpResponse();
    out.status = res->status;
    // A GET was collected by `receive`, the other methods leave their body in the result.
    out.body = m == "GET" ? std::move(body) : std::move(res->body);
    for (auto& [k, v] : res->headers) {
        std::string key = k;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        out.headers[key] = v;
    }
    return true;
}

bool Http::Stream(const HttpRequest& request, HttpResponse& out, std::string& error,
                  const std::function<bool(std::string_view)>& onData) {
    auto made = ClientFor(request, error);
    if (!made) return false;
    auto& [client, path] = *made;
    httplib::Headers headers = HeadersOf(request);
    out = HttpResponse();
    bool ended = false;  // by onData, not by the connection
    auto res = client.Get(
        path, headers,
        [&](const httplib::Response& r) {
            out.status = r.status;
            for (auto& [k, v] : r.headers) {
                std::string key = k;
                std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
                out.headers[key] = v;
            }
            return true;
        },
        [&](const char* data, size_t n) {
            // An error answer is kept in `out.body` for the caller and does not reach `onData`.
            if (!out.ok()) {
                if (out.body.size() + n > request.maxBytes) return false;
                out.body.append(data, n);
                return true;
            }
            // The cut is noticed here only when data arrives; a silent stream is left to the read
            // timeout.
            if (!Network::Reachable() || !onData(std::string_view(data, n))) {
                ended = true;
                return false;
            }
            return true;
        });
    if (!Network::Reachable()) {
        error = kConnectionLost;
        return false;
    }
    // Stopping from `onData` makes httplib report a cancelled request, so `ended` turns that into
    // success. A cut sets `ended` as well, which is why it is ruled out first.
    if (ended || (res && out.status != 0)) return true;
    error = "unavailable: " + httplib::to_string(res.error());
    return false;
}

Task<HttpResponse> Http::Send(HttpRequest request) {
    Task<HttpResponse> task;
    if (!Network::Reachable()) {
        task.Fail(kConnectionLost);
        return task;
    }
    // The job owns the request and its own copy of the task, so the caller need not wait for it.
    // Fetch tests the connection again, as it may be cut while the job is queued.
    RunInBackground([task, request = std::move(request)]() mutable {
        HttpResponse out;
        std::string error;
        if (Fetch(request, out, error, [&](float p) { task.SetProgress(p); })) task.Complete(std::move(out));
        else task.Fail(std::move(error));
    });
    return task;
}

}  // namespace platform
