#include "online/OnlinePlatform.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>

#include "database/SqliteStore.h"
#include "foundation/Game.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "engine/core/Version.h"

namespace redoubt {

namespace {
std::unique_ptr<OnlinePlatform>& Current() {
    static std::unique_ptr<OnlinePlatform> p;
    return p;
}
}  // namespace

OnlinePlatform& OnlinePlatform::Get() {
    auto& p = Current();
    // A game of another folder or server (a later game in the same process) gets services of its own.
    if (p)
        if (Game* g = Game::Get(); g && !g->dataDir().empty() &&
                                   (p->options_.folder != g->dataDir() || p->options_.server != g->options().server))
            p.reset();
    if (!p) {
        Options o;
        if (Game* g = Game::Get(); g && !g->dataDir().empty()) {
            o.folder = g->dataDir();
            o.server = g->options().server;
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "redoubt-online-XXXXXX").string();
            o.folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::temp_directory_path();
        }
        p = std::make_unique<OnlinePlatform>(o);
    }
    return *p;
}

OnlinePlatform& OnlinePlatform::Use(const Options& options) {
    Current() = std::make_unique<OnlinePlatform>(options);
    return *Current();
}

void OnlinePlatform::Reset() { Current().reset(); }

OnlinePlatform::OnlinePlatform(Options options) : options_(std::move(options)) {
    database::Database::Options dbo;
    dbo.file = options_.folder / database::SqliteStore::kFileName;
    dbo.rules = engine::BuiltContentDir() / "database/rules.yaml";
    dbo.seed = engine::BuiltContentDir() / "database/seed.json";
    std::string notice;
    auto db = database::Database::Open(dbo, &notice);
    if (!notice.empty()) {
        spdlog::warn("{}", notice);
        // The sentence ends with the name the old file was kept under.
        std::size_t at = notice.rfind("kept as ");
        setAside_ = at == std::string::npos ? std::string(database::SqliteStore::kFileName) + ".damaged"
                                            : notice.substr(at + 8, notice.size() - at - 9);
    }
    if (db) embedded_ = std::shared_ptr<database::Database>(std::move(*db));
    else spdlog::error("The online database cannot be opened: {}", db.error().Text());
    // The embedded store's rules read the game's wall clock, so a game with a set clock is judged on it.
    if (embedded_)
        embedded_->SetClock([] {
            auto now = Game::Get() ? Game::Get()->clock().Now() : std::chrono::system_clock::now();
            return std::int64_t(
                std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
        });

    if (remote()) {
        client_ = platform::DatabaseClient::Remote(options_.server);
    } else {
        // Without the embedded store every request fails as unavailable.
        client_ = platform::DatabaseClient::Local(embedded_);
    }
    auto token = [this] {
        if (!signedIn_ || !identity_) return std::string();
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return identity_->Token(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    };
    client_->SetCredentials({
        [this] { return signedIn_ && identity_ ? identity_->id() : std::string(); },
        token,
    });
    remoteConfig_ = std::make_unique<platform::RemoteConfig>(client_.get());
    analytics_ = std::make_unique<platform::Analytics>(options_.folder / std::string(platform::Analytics::kFileName), [] {
        if (Game* g = Game::Get()) return g->clock().Now();
        return std::chrono::system_clock::now();
    });
    analytics_->SetServer(options_.server);
    analytics_->SetToken(token);
}

void OnlinePlatform::SetSignedIn(bool on) {
    signedIn_ = on;
    if (on && analytics_) analytics_->Flush();
}

OnlinePlatform::~OnlinePlatform() {
    // The client goes first: its credentials read this object's identity.
    client_.reset();
}

platform::Identity* OnlinePlatform::identity() {
    if (!identityTried_) {
        identityTried_ = true;
        std::string error;
        identity_ = platform::Identity::LoadOrCreate(options_.folder, &error);
        if (!identity_) spdlog::error("Sign-in: {}", error);
        // A damaged key was set aside and a new player made in its place: the player is told.
        if (identity_ && !identity_->setAside().empty())
            StartNotices::Add(language::Format(language::LanguageManager::GetText("notice_identityDamaged"),
                                               {identity_->setAside()}));
    }
    return identity_ ? &*identity_ : nullptr;
}

}  // namespace redoubt
