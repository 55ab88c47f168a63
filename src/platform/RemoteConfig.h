#pragma once
// Remote configuration: values the game reads by key, whose defaults the game registers and whose current
// values come from the online database's node "RemoteConfig" (through the database client, so from the
// embedded store or the server alike). Fetched values wait until they are activated; a key that neither a
// default nor an activated value holds reads as false, empty text or 0.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/DatabaseClient.h"

namespace platform {

class RemoteConfig {
public:
    enum class Source { none, byDefault, remote };

    explicit RemoteConfig(DatabaseClient* client, std::string path = "RemoteConfig");

    /// Registers defaults (replacing earlier ones of the same keys); the task is done at once.
    Task<bool> SetDefaults(const std::map<std::string, Value>& defaults);
    /// Reads the node; completes true with the values kept for Activate, faults when the read fails.
    Task<bool> Fetch();
    /// Makes the fetched values current; true when that changed any value.
    bool Activate();
    /// Fetch, then Activate: completes with what Activate answered; faults when the fetch does.
    Task<bool> FetchAndActivate();

    bool GetBool(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    std::int64_t GetLong(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    Source SourceOf(const std::string& key) const;
    /// Whether the text is a whole number, as GetLong would read it.
    static bool IsWholeNumber(const std::string& text);

private:
    // Shared with fetches still on their way when the configuration goes.
    struct State {
        std::mutex m;
        std::map<std::string, Value> defaults, active;
        std::optional<std::map<std::string, Value>> fetched;
    };
    Value Find(const std::string& key) const;
    static bool Activate(State& s);
    DatabaseClient* client_;
    std::string path_;
    std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace platform
