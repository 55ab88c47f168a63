#pragma once
// The platform services of one run, made on first use from the running game: the player's folder, the
// embedded database in it (always opened: the driver's `db` acts on it as its operator), the database
// client the game's requests go through (the embedded store, or the server named by --server), the player's
// identity once signed in, remote configuration and analytics.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/Analytics.h"
#include "platform/DatabaseClient.h"
#include "platform/Identity.h"
#include "platform/RemoteConfig.h"

namespace redoubt {

class OnlinePlatform {
public:
    struct Options {
        std::filesystem::path folder;  ///< the player's folder
        std::string server;            ///< empty: the embedded store
    };

    /// The services of the running game; made on first use (from Game::Get(), or a fresh temporary
    /// folder when no game runs), and made again when a game of another folder or server runs.
    static OnlinePlatform& Get();
    /// Replaces the services with ones made from `options` (tests; the game makes its own).
    static OnlinePlatform& Use(const Options& options);
    /// Drops the services; the next Get makes them again.
    static void Reset();

    const Options& options() const { return options_; }
    const std::filesystem::path& folder() const { return options_.folder; }
    bool remote() const { return !options_.server.empty(); }

    /// The embedded database; null when it could not be opened (logged).
    database::Database* embedded() { return embedded_.get(); }
    platform::DatabaseClient& client() { return *client_; }
    platform::RemoteConfig& remoteConfig() { return *remoteConfig_; }
    platform::Analytics& analytics() { return *analytics_; }

    /// The identity kept in the player's folder, loaded or made on first use; null when the folder cannot
    /// keep one.
    platform::Identity* identity();
    /// Signed in: requests go as this player.
    bool signedIn() const { return signedIn_; }
    /// The name the embedded store's damaged file was moved aside to at opening, until the player has been
    /// told (TakeSetAside); empty when the file was sound.
    const std::string& setAside() const { return setAside_; }
    std::string TakeSetAside() { return std::exchange(setAside_, std::string()); }
    /// Signing in also sends the analytics lines that waited for it.
    void SetSignedIn(bool on);

    explicit OnlinePlatform(Options options);
    ~OnlinePlatform();

private:
    Options options_;
    std::shared_ptr<database::Database> embedded_;
    std::unique_ptr<platform::DatabaseClient> client_;
    std::unique_ptr<platform::RemoteConfig> remoteConfig_;
    std::unique_ptr<platform::Analytics> analytics_;
    std::optional<platform::Identity> identity_;
    bool identityTried_ = false, signedIn_ = false;
    std::string setAside_;
};

}  // namespace redoubt
