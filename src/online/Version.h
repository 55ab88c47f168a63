#pragma once
// The version check: the current version of the game is a text in the online database under
// "Version/Android/"; a player whose installed version is lower is asked to update, and cannot dismiss the
// prompt when remote configuration's "config_forceUpdate" is on.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

/// A dotted version number of two to four whole numbers. A number that is absent counts lower than any
/// that is present, so 1.2 < 1.2.0.
struct AppVersion {
    std::vector<long> parts;
    static std::optional<AppVersion> Parse(const std::string& text);
    std::string ToString() const;
    /// <0, 0 or >0.
    static int Compare(const AppVersion& a, const AppVersion& b);
    bool operator<(const AppVersion& o) const { return Compare(*this, o) < 0; }
};

class GameVersion {
public:
    static constexpr const char* versionPath = "Version/Android/";
    static inline engine::RoutineId getVersion;

    /// Behind the busy overlay "Checking app version"; none when nothing usable was read.
    static void GetVersion(std::function<void(std::optional<AppVersion>)> callback);
    static void CancelProcess();
    static void PushVersion(const AppVersion& version);
    /// The installed version.
    static AppVersion Installed();
};

/// In the start scene: once remote configuration has been fetched (or failed), checks the version.
class VersionChecking final : public engine::Component {
public:
    std::string configLoader;  ///< The object carrying the ConfigLoader; empty: any in the scene.
    FIELDS(configLoader)

    void Start() override;
    void OnConfigLoaded(bool success);
    void CheckVersion();
    /// The update prompt's OK: opens the store page, then quits.
    static void UpdateGame();
    /// Handles an answer of GameVersion::GetVersion.
    static void OnVersion(std::optional<AppVersion> online);
    /// Whether the last check found a newer version online.
    static inline bool outdated = false;
};

}  // namespace redoubt
