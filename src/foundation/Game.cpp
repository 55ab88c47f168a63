#include "foundation/Game.h"

#include <charconv>
#include "foundation/OnlineServices.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "engine/ui/Theme.h"
#include "foundation/AudioManager.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/SceneLoading.h"
#include "foundation/TimeOnline.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Events.h"

namespace redoubt {

namespace {
std::filesystem::path DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "redoubt";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/redoubt";
    return std::filesystem::current_path() / "redoubt-data";
}

/// Where the content check keeps what it parsed for the next start; nowhere when there is no home.
std::filesystem::path ContentCacheFile() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::filesystem::path(x) / "redoubt/content.cache";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".cache/redoubt/content.cache";
    return {};
}
}  // namespace

// A set wall clock moves with the simulated frames only, so a run with --clock repeats exactly.
REGISTER_SYSTEM(AfterFrame, 100, [](engine::Engine&) {
    if (Game* g = Game::Get(); g && g->clock().IsSet()) g->clock().Advance(std::chrono::duration<double>(engine::Time::kStep));
})

bool ParseSize(const std::string& text, GameOptions& into) {
    // Whole numbers only: a width past the range of an int is refused, not wrapped into range.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](std::string_view t, int& out) {
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        return !t.empty() && ec == std::errc() && end == t.data() + t.size();
    };
    int w = 0, h = 0;
    std::string_view t = text;
    if (!number(t.substr(0, x), w) || !number(t.substr(x + 1), h) || w < 320 || h < 240 || w > 16384 || h > 16384)
        return false;
    into.width = w;
    into.height = h;
    return true;
}

bool ParseSeed(const std::string& text, uint64_t& into) {
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
    into = v;
    return true;
}

std::string CheckServerUrl(const std::string& url) {
    // The client speaks plain HTTP; any other scheme would leave every request waiting for an answer.
    constexpr std::string_view kScheme = "http://";
    std::string shown = url.substr(0, 200);
    if (url.rfind(kScheme, 0) != 0)
        return "--server: expected http://HOST[:PORT], not '" + shown + "'";
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    if (auto slash = rest.find('/'); slash != std::string_view::npos) rest = rest.substr(0, slash);
    std::string_view host = rest;
    if (auto colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        host = rest.substr(0, colon);
        std::string_view port = rest.substr(colon + 1);
        int p = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || p < 1 || p > 65535)
            return "--server: the port must be from 1 to 65535, not '" + std::string(port.substr(0, 20)) + "'";
    }
    if (host.empty() || host.find_first_of(" @?#") != std::string_view::npos)
        return "--server: expected http://HOST[:PORT], not '" + shown + "'";
    return {};
}

Game::Game(GameOptions options) : options_(std::move(options)) {
    current_ = this;
    InternetConnection::SetCut(false);  // each run starts connected
}

Game::~Game() {
    engine_.reset();
    // The scene goes with the engine without unloading, so its listeners are dropped here: a next game in
    // this process must not call into the objects of this one.
    EventDispatcher<>::Clear();
    if (current_ == this) current_ = nullptr;
}

bool Game::Init(std::string* error) {
    engine::Log::Init();
    dataDir_ = options_.data.empty() ? DefaultDataDir() : options_.data;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) {
        if (error) *error = fmt::format("Cannot make the player's folder {}: {}", dataDir_.string(), ec.message());
        return false;
    }
    StartNotices::Clear();
    prefs_ = platform::PreferencesStore::Open(dataDir_ / platform::PreferencesStore::kFileName, &startNotice_,
                                              &prefsReport_);
    if (!prefs_) {
        if (error) *error = "Cannot keep the player's saved values, not even in memory";
        return false;
    }
    if (options_.clock) {
        auto t = platform::WallClock::Parse(*options_.clock);
        if (!t) {
            if (error) *error = fmt::format("--clock: expected a UTC time like 2030-01-07T12:00:00Z, got '{}'", *options_.clock);
            return false;
        }
        clock_.Set(*t);
    }
    engine::EngineOptions eo;
    eo.window = options_.window;
    eo.width = options_.width;
    eo.height = options_.height;
    eo.fullscreen = options_.fullscreen;
    eo.audioDevice = options_.audio;
    eo.seed = options_.seed;
    if (!options_.content.empty()) eo.contentDir = options_.content;
    eo.readContentAhead = options_.checkContent;
    if (options_.checkContent) engine::Content::Get().cacheFile = ContentCacheFile();
    engine_ = std::make_unique<engine::Engine>(eo);
    if (!engine_->Init(error)) return false;
    // The content is read afresh below: a catalog kept from an earlier game would point into the old one.
    ResourcesData::SetInstance(nullptr);
    if (options_.checkContent) {
        auto errors = engine::Content::Get().CheckAll();
        auto theme = engine::Theme::Get().Check();
        errors.insert(errors.end(), theme.begin(), theme.end());
        if (!errors.empty()) {
            std::string all = fmt::format("The game's content has {} error(s):", errors.size());
            for (auto& e : errors) all += "\n  " + e.ToString();
            if (error) *error = all;
            return false;
        }
    }
    return true;
}

std::string Game::FirstScene() { return "GameLoadStart"; }

void Game::StartServices() {
    // What lasts the whole run is made before the first scene, so that a launch straight into any scene
    // (the driver's `scene NAME`) has it as well as one through the start scene.
    TimeGame::SetTimeScaleAds(1);
    TimeGame::SetTimeScale(1);
    language::LanguageManager::Reload();
    auto& links = GameDatas::links();
    links.networkTime = [] { return TimeOnline::UTCValue(); };
    auto& catalog = CatalogLinks::Get();
    catalog.text = [](const std::string& key) { return language::LanguageManager::GetText(key); };
    // A gun unlock is logged, and a gift offered for an advertisement asks the advertising service.
    catalog.logUnlockGun = [](GunID gun) {
        OnlineServices::Get().analytics->LogEvent("unlock_gun", {{"gunID", NameOf(gun)}});
    };
    catalog.showRewarded = [](const std::string& place, std::function<void()> success) {
        OnlineServices::Get().ads->ShowRewarded(place, std::move(success));
    };
    // A saved-values file that was damaged or out of reach is told in the first scene with a notice.
    StartNotices::Add(StartNotices::SavedValuesNotice(prefsReport_));
    engine_->scene().CreateObject("StartNotices")->Add<StartNotices>();
    engine::GameObject* services = engine_->scene().CreateObject("AudioManager");
    services->Add<AudioManager>();
    // The connection watch posts on the event bus once a second for the whole run; each scene's
    // listeners (the offline notice of its popups) register again when it loads.
    engine::GameObject* watch = engine_->scene().CreateObject("InternetConnection");
    watch->Add<InternetConnectionBehavior>();
    watch->DontDestroyOnLoad();
}

bool Game::Launch(const std::string& scene) {
    launched_ = true;
    StartServices();
    return engine_->LoadSceneNow(scene.empty() ? FirstScene() : scene);
}

}  // namespace redoubt
