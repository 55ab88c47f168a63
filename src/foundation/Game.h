#pragma once
// The running game as both programs start it: the engine, the player's folder, the wall clock, the
// content check, and the first scene.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/Engine.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

namespace redoubt {

struct GameOptions {
    std::filesystem::path data;       ///< The player's folder; empty: the default one.
    bool window = false;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool audio = false;
    uint64_t seed = 1;
    std::optional<std::string> clock; ///< A fixed start for the wall clock, moving only with the frames.
    std::string server;               ///< Base URL of a game server; empty: play offline.
    bool checkContent = true;         ///< Refuse to start on broken content.
    std::filesystem::path content;    ///< The text content to play; empty: the game's own.
};

/// Reads a screen size given as "WxH" (320x240 to 16384x16384) into the options; false when malformed or
/// out of that range.
bool ParseSize(const std::string& text, GameOptions& into);
/// Reads a seed, a whole number from 0 to 2^64-1; false when malformed or out of that range.
bool ParseSeed(const std::string& text, uint64_t& into);
/// Why a game server's address cannot be spoken to (only http://HOST[:PORT][/PATH] can); empty when it can.
std::string CheckServerUrl(const std::string& url);

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();
    static Game* Get() { return current_; }

    /// Starts the engine and checks all content; false with every problem in `error`.
    bool Init(std::string* error);
    /// Starts the services that last the whole run, then loads the first scene of the game (or `scene`).
    bool Launch(const std::string& scene = "");
    bool launched() const { return launched_; }

    engine::Engine& engine() { return *engine_; }
    platform::WallClock& clock() { return clock_; }
    /// The player's saved values; never null after Init (in memory if the folder cannot hold them).
    platform::PreferencesStore& prefs() { return *prefs_; }
    bool hasPrefs() const { return prefs_ != nullptr; }
    /// What the start-up had to say about the saved values (a damaged store moved aside), or empty; the
    /// player is told it in their language (StartNotices).
    const std::string& startNotice() const { return startNotice_; }
    const platform::PreferencesStore::OpenReport& prefsReport() const { return prefsReport_; }
    const GameOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    /// The scene a fresh launch opens.
    static std::string FirstScene();

private:
    static inline Game* current_ = nullptr;
    void StartServices();

    GameOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    platform::WallClock clock_;
    std::filesystem::path dataDir_;
    std::unique_ptr<platform::PreferencesStore> prefs_;
    std::string startNotice_;
    platform::PreferencesStore::OpenReport prefsReport_;
    bool launched_ = false;
};

}  // namespace redoubt
