#pragma once
// Analytics: named events with text or whole-number parameters, and user properties. Each is appended at
// once as one line of JSON to a file in the player's folder (analytics.jsonl), and, when a server is named,
// sent to it in batches (POST <server>/analytics with a JSON array of the same lines). A batch that cannot
// be sent is kept for the next one; nothing is reported back to the game.
//
//   {"time":"2030-01-07T12:00:04Z","session":1,"event":"use_gun","params":{"gunID_Used":"miniGun"}}
//   {"time":"2030-01-07T12:00:05Z","session":1,"userProperty":"level_max","value":"12"}
//
// A session is a run of events without a pause longer than the inactivity timeout (30 minutes by default).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/Task.h"

namespace platform {

class Analytics {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    struct Param {
        std::string name;
        std::variant<std::string, std::int64_t> value;
    };
    static constexpr std::string_view kFileName = "analytics.jsonl";

    /// Lines go to `file`; times come from `clock` (the game's wall clock).
    Analytics(std::filesystem::path file, Clock clock);
    /// Waits (briefly) for a batch on its way.
    ~Analytics();

    void LogEvent(const std::string& name, const std::vector<Param>& params = {});
    void SetUserProperty(const std::string& name, const std::string& value);
    void SetSessionTimeout(std::chrono::seconds timeout);

    /// Where batches go ("http://host:port"); empty: nowhere, the file only.
    void SetServer(std::string baseUrl);
    /// The signed-in player's token for the server; while it answers empty, lines wait (a server takes
    /// analytics only from signed-in players).
    void SetToken(std::function<std::string()> token) { token_ = std::move(token); }
    /// Sends a batch of this many lines once they wait (20 by default).
    void SetBatchSize(std::size_t n) { batchSize_ = n ? n : 1; }
    /// Sends all that waits now, if anything does and no batch is on its way.
    void Flush();

    std::size_t pending() const;
    /// Batches the server took.
    int batchesSent() const { return sent_.load(); }
    const std::filesystem::path& file() const { return file_; }

private:
    void Append(std::string line);
    void Send(std::size_t most);
    std::filesystem::path file_;
    Clock clock_;
    std::chrono::seconds timeout_{30 * 60};
    std::chrono::system_clock::time_point last_{};
    int session_ = 0;
    std::string server_;
    std::function<std::string()> token_;
    std::size_t batchSize_ = 20;
    mutable std::mutex m_;
    std::deque<std::string> pending_;
    bool sending_ = false;
    std::atomic<int> sent_{0};
};

}  // namespace platform
