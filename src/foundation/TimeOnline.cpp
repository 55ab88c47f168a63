/*
 * Gets the current time from a web server's Date header, tells listeners whether there is a
 * connection, and runs a counting label. The blocking calls read the device clock, then fetch and
 * resolve the header; the asynchronous ones do the same work on a detached thread. Both count
 * their outcome in the atomics answered and fellBack. InternetConnectionBehavior posts the
 * connection state on the event bus, where NoticeInternetConnection listens, and StopWatch is
 * reached through one shared reference that Awake sets.
 */
#include "foundation/TimeOnline.h"

#include <array>
#include <chrono>
#include <httplib.h>
#include <spdlog/spdlog.h>
#include <thread>

#include "engine/scene/Time.h"
#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/Game.h"

namespace redoubt {

REGISTER_COMPONENT(InternetConnectionBehavior)
REGISTER_COMPONENT(NoticeInternetConnection)
REGISTER_COMPONENT(StopWatch)

namespace {

// n is the number of filled entries: the weekday table uses 7 of its 12 slots, and the others are
// null pointers that must not be compared.
int Index(std::string_view s, const std::array<const char*, 12>& names, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (s == names[i]) return int(i);
    return -1;
}

// Signs and spaces are refused. Callers pass at most four characters, so out cannot overflow.
bool Digits(std::string_view s, int& out) {
    if (s.empty()) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::optional<DateTime> TimeOnline::ParseDate(std::string_view h) {
    // ddd, dd MMM yyyy HH:mm:ss 'GMT'  →  "Tue, 05 Mar 2024 17:04:09 GMT": 29 characters exactly.
    static const std::array<const char*, 12> days{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The length test comes first, so the fixed indexes and substr calls here and below stay
    // inside the text.
    if (h.size() != 29 || h.substr(3, 2) != ", " || h[7] != ' ' || h[11] != ' ' || h[16] != ' ' || h[19] != ':' ||
        h[22] != ':' || h.substr(25) != " GMT")
        return std::nullopt;
    int dow = Index(h.substr(0, 3), days, 7), month = Index(h.substr(8, 3), months, 12);
    int day, year, hour, minute, second;
    if (dow < 0 || month < 0 || !Digits(h.substr(5, 2), day) || !Digits(h.substr(12, 4), year) ||
        !Digits(h.substr(17, 2), hour) || !Digits(h.substr(20, 2), minute) || !Digits(h.substr(23, 2), second))
        return std::nullopt;
    // A leap second written as 60 is refused here, and the request then counts as fallen back.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // Index gives January as 0, so the month is raised by one.
    auto d = DateTime::FromParts(year, month + 1, day, hour, minute, second, 0, DateKind::Unspecified);
    if (!d) return std::nullopt;
    // Day 1 of year 1 was a Monday.
    int64_t days0 = d->ticks / TimeSpan::kTicksPerDay;
    // Sunday is 0 in the table, so day 0, a Monday, must give 1. For 5 March 2024 days0 is 738949,
    // and 738950 % 7 is 2, which is "Tue".
    if (int((days0 + 1) % 7) != dow) return std::nullopt;
    return d;
}

std::string TimeOnline::Server() {
    if (!serverOverride.empty()) return serverOverride;
    Game* g = Game::Get();
    return g ? g->options().server : std::string();
}

std::optional<std::string> TimeOnline::FetchDate(const std::string& server) {
    if (server.empty()) return std::nullopt;
    httplib::Client client(server);
    if (!client.is_valid()) {
        spdlog::warn("Network time: cannot reach '{}' over plain HTTP", server);
        return std::nullopt;
    }
    // Connecting and reading have 3000 ms each, so a blocking call can take longer than three
    // seconds in all.
    auto timeout = std::chrono::milliseconds(int(kTimeoutSeconds * 1000));
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_keep_alive(false);
    auto res = client.Get("/");
    if (!res) {
        spdlog::info("Network time: no answer from {} ({})", server, httplib::to_string(res.error()));
        return std::nullopt;
    }
    // An answer without the header gives an empty string, not nullopt: Resolve then warns that it
    // is not a date before it falls back.
    if (!res->has_header("Date")) return std::string();
    return res->get_header_value("Date");
}

// Adds one to either answered or fellBack on each call. An unset header goes straight to the
// fallback without a warning, since FetchDate has already logged a failed request.
DateTime TimeOnline::Resolve(const std::optional<std::string>& header, bool local, DateTime device) {
    if (header) {
        if (auto d = ParseDate(*header)) {
            ++answered;
            if (!local) return *d;  // the server's universal clock time, no zone attached
            // ParseDate leaves the kind Unspecified, so the value is marked as universal time
            // before it is converted.
            DateTime utc = *d;
            utc.kind = DateKind::Utc;
            return utc.ToLocalTime();
        }
        spdlog::warn("Network time: the answer's Date header '{}' is not a date", *header);
    }
    ++fellBack;
    return device;
}

DateTime TimeOnline::UTCValue() {
    // Read before the request, so a fallback after a timeout returns the time at which the call
    // began, not the time at which it ended.
    DateTime device = DateTime::Now();
    if (!InternetConnection::IsReachable()) {
        ++fellBack;
        return device;
    }
    return Resolve(FetchDate(Server()), false, device);
}

DateTime TimeOnline::Value() {
    DateTime device = DateTime::Now();
    if (!InternetConnection::IsReachable()) {
        ++fellBack;
        return device;
    }
    return Resolve(FetchDate(Server()), true, device);
}

namespace {
// The thread is detached and cannot be joined or cancelled, so whatever onLoaded captures must
// stay alive until the request ends. onLoaded must hold a callable, as it is called without a
// test.
void StartRequest(bool local, std::function<void(DateTime)> onLoaded) {
    // Everything the worker needs is taken here, on the main thread: it touches no game state. The device
    // clock is read now and carried forward by the real time the request took.
    DateTime device = DateTime::Now();
    std::string server = TimeOnline::Server();
    bool reachable = InternetConnection::IsReachable();
    auto began = std::chrono::steady_clock::now();
    std::thread([=, onLoaded = std::move(onLoaded)] {
        std::optional<std::string> header;
        // header stays unset when no request is made or no answer comes; both cases end in the
        // last fallback branch below.
        if (reachable && !server.empty()) {
            httplib::Client client(server);
            if (client.is_valid()) {
                auto timeout = std::chrono::milliseconds(int(TimeOnline::kTimeoutSeconds * 1000));
                client.set_connection_timeout(timeout);
                client.set_read_timeout(timeout);
                client.set_keep_alive(false);
                if (auto res = client.Get("/")) header = res->has_header("Date") ? res->get_header_value("Date") : "";
            }
        }
        auto took = std::chrono::steady_clock::now() - began;
        // A tick is 100 nanoseconds, hence the division: a request of 1.5 s adds 15,000,000 ticks.
        // The steady clock is used because changes to the device clock do not move it.
        DateTime now = device + TimeSpan{std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() / 100};
        DateTime t = now;
        if (header) {
            if (auto d = TimeOnline::ParseDate(*header)) {
                ++TimeOnline::answered;
                t = *d;
                if (local) {
                    t.kind = DateKind::Utc;
                    t = t.ToLocalTime();
                }
            } else {
                ++TimeOnline::fellBack;
            }
        } else {
            ++TimeOnline::fellBack;
        }
        onLoaded(t);
    }).detach();
}
}  // namespace

void TimeOnline::GetValueUTC(std::function<void(DateTime)> onLoaded) { StartRequest(false, std::move(onLoaded)); }
void TimeOnline::GetValue(std::function<void(DateTime)> onLoaded) { StartRequest(true, std::move(onLoaded)); }

// ---- the connection watch

void InternetConnectionBehavior::Update() {
    // The frame that finds the time used up posts without adding its own delta. With timeUpdate 1
    // and frames of 0.25 s, four frames add and the fifth posts.
    if (t < timeUpdate) {
        t += engine::Time::unscaledDeltaTime;
        return;
    }
    t = 0;
    EventDispatcher<>::PostEvent(EventID::InternetConnectionChanged, InternetConnection::IsReachable());
}

void NoticeInternetConnection::Start() {
    EventDispatcher<>::AddEvent(EventID::InternetConnectionChanged,
                                Listener(this, "OnConnection", [this](const std::any& p) {
                                    if (auto* b = PayloadAs<bool>(p)) OnConnection(*b);
                                }));
}

void NoticeInternetConnection::OnConnection(bool connected) {
    if (engine::GameObject* b = gameObject().Find(board)) b->SetActive(!connected);
}

// ---- StopWatch

namespace {
engine::Ref<StopWatch> g_stopWatch;
}

StopWatch* StopWatch::Instance() { return g_stopWatch.Get(); }
// The StopWatch that woke last takes over the shared reference.
void StopWatch::Awake() { g_stopWatch = this; }
void StopWatch::OnDestroy() {
    // Clears the reference only while it still points here, so an older StopWatch destroyed late
    // does not unhook a newer one.
    if (g_stopWatch.Get() == this) g_stopWatch = {};
}

void StopWatch::StartCount(std::function<void(TimeSpan)> onCount) {
    // Without a live StopWatch the call does nothing, and onCount is never called.
    if (StopWatch* s = Instance()) s->StartRoutine(s->IECount(std::move(onCount)));
}

// onCount is taken by value so that the coroutine owns it across the waits; a reference could
// dangle once StartCount has returned.
engine::Routine StopWatch::IECount(std::function<void(TimeSpan)> onCount) {
    if (engine::GameObject* g = gameObject().Find(group)) g->SetActive(true);
    TimeSpan span;
    while (true) {
        // Looked up again on each pass, so no pointer to the label is held across the wait.
        if (engine::GameObject* l = gameObject().Find(timeText))
            if (auto* text = l->Get<engine::Text>()) text->text = span.ToText();
        // The label was written before this second is added and onCount gets the span after it, so
        // the callback runs one second ahead of the label.
        span = span + TimeSpan::FromSeconds(1);
        if (onCount) onCount(span);
        co_await engine::Seconds(1);
    }
}

}  // namespace redoubt
