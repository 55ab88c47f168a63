#pragma once
// Network time, the connection watch and the stopwatch.
//
// Daily gifts, offers, the arena and the tournaments compare dates the player must not move by changing
// the device clock, so TimeOnline reads the time from the Date header of the game server's answer (the
// server named by --server, over plain HTTP). Without a server, without a connection, or when the request
// gets no answer, it falls back to the device clock (the game's wall clock, so --clock holds).
//
//   TimeOnline::GetValueUTC([state](DateTime t) { state->time = t; state->ready = true; });   // worker thread
//   co_await Until([state] { return state->ready.load(); });                                  // main thread
//
// The asynchronous forms call back on the request's worker thread: the callback only stores the value and
// sets a flag that a routine on the main thread waits for.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/Registry.h"
#include "foundation/DateTime.h"

namespace redoubt {

/// Whether the device has a network connection. A desktop always reports one, unless it is cut (the
/// driver's `network off`).
class InternetConnection {
public:
    static bool IsReachable() { return !cut_.load(); }
    static void SetCut(bool cut) { cut_ = cut; }

private:
    static inline std::atomic<bool> cut_{false};
};

class TimeOnline {
public:
    /// Seconds a request may take to connect, and to answer.
    static constexpr double kTimeoutSeconds = 3;

    /// The server's time as its clock reads in universal time (no zone attached); blocks until the answer.
    /// Without a connection or an answer: the device's local time.
    static DateTime UTCValue();
    /// The server's time in the device's local time; the same fallback.
    static DateTime Value();
    /// The same, without blocking: `onLoaded` is called once, on the request's worker thread.
    static void GetValueUTC(std::function<void(DateTime)> onLoaded);
    static void GetValue(std::function<void(DateTime)> onLoaded);

    /// Parses "Tue, 05 Mar 2024 17:04:09 GMT" exactly (English names; the day must match the date).
    static std::optional<DateTime> ParseDate(std::string_view header);
    /// The base URL asked ("http://host:port"); by default the --server of the running game.
    static std::string Server();
    static inline std::string serverOverride;  ///< For tests: used instead of --server when set.

    /// Requests answered so far, and those that fell back to the device clock.
    static inline std::atomic<int> answered{0}, fellBack{0};

private:
    /// The Date header's text, or nothing when there is no answer.
    static std::optional<std::string> FetchDate(const std::string& server);
    static DateTime Resolve(const std::optional<std::string>& header, bool local, DateTime device);
};

/// Posts the connection on the event bus (InternetConnectionChanged, a bool) every `timeUpdate` seconds of
/// real time, changed or not.
class InternetConnectionBehavior final : public engine::Component {
public:
    float timeUpdate = 1;
    float t = 0;
    FIELDS(timeUpdate, t)
    void Update() override;
};

/// Shows `board` while the device is offline and hides it when it is back.
class NoticeInternetConnection final : public engine::Component {
public:
    std::string board = "Board";  ///< A path from this object.
    FIELDS(board)
    void Start() override;
    void OnConnection(bool connected);
};

/// Counts seconds up on a label, once started; nothing stops it but its scene.
class StopWatch final : public engine::Component {
public:
    std::string group = "Group";        ///< Shown while counting.
    std::string timeText = "Group/Time"; ///< The label.
    FIELDS(group, timeText)

    static StopWatch* Instance();
    static void StartCount(std::function<void(TimeSpan)> onCount = nullptr);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine IECount(std::function<void(TimeSpan)> onCount);
};

}  // namespace redoubt
