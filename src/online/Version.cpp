/*
 * Parses, orders and prints dotted versions, reads the online one and compares it with the
 * installed one. VersionChecking waits for the ConfigLoader's report, then GameVersion reads the
 * version and OnVersion decides whether to prompt. The static outdated flag keeps the outcome of
 * the latest answer.
 */
#include "online/Version.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"
#include "online/Links.h"
#include "online/OnlineUi.h"
#include "online/RealtimeDatabase.h"
#include "online/RemoteConfigs.h"
#include "platform/Device.h"

namespace redoubt {

REGISTER_COMPONENT(VersionChecking)

std::optional<AppVersion> AppVersion::Parse(const std::string& text) {
    // Each pass reads one run of digits and then needs a dot or the end: "1.2.0" gives {1, 2, 0},
    // while "1..2" and "1." fail on an empty run.
    AppVersion v;
    size_t i = 0;
    while (true) {
        size_t j = i;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        // Nine digits at most, so the value fits even a 32-bit long and std::stol cannot throw.
        if (j == i || j - i > 9) return std::nullopt;
        v.parts.push_back(std::stol(text.substr(i, j - i)));
        if (j == text.size()) break;
        if (text[j] != '.') return std::nullopt;
        i = j + 1;
    }
    if (v.parts.size() < 2 || v.parts.size() > 4) return std::nullopt;
    return v;
}

std::string AppVersion::ToString() const {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "." : "") + std::to_string(parts[i]);
    return s;
}

int AppVersion::Compare(const AppVersion& a, const AppVersion& b) {
    for (size_t i = 0; i < std::max(a.parts.size(), b.parts.size()); ++i) {
        // Parts are compared as numbers, so 1.10 is above 1.9. The -1 stands in for an absent
        // part, since a parsed part is at least 0.
        long x = i < a.parts.size() ? a.parts[i] : -1, y = i < b.parts.size() ? b.parts[i] : -1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

AppVersion GameVersion::Installed() {
    auto v = AppVersion::Parse(platform::Device::AppVersion());
    // An unreadable installed version becomes 0.0, which no parsed version is below.
    return v ? *v : AppVersion{{0, 0}};
}

void GameVersion::GetVersion(std::function<void(std::optional<AppVersion>)> callback) {
    onlineui::Busy(true, "Checking app version");
    getVersion = RealtimeDatabaseManager::DownloadDatabase(versionPath, [callback](Snapshot s) {
        onlineui::Busy(false);
        std::optional<AppVersion> v;
        // A failed read, a value that is not text and malformed text all reach the callback as an
        // empty optional.
        if (s && s->value().is_string()) v = AppVersion::Parse(s->value().get<std::string>());
        if (callback) callback(v);
    });
}

void GameVersion::CancelProcess() { RealtimeDatabaseManager::StopProcess(getVersion); }

void GameVersion::PushVersion(const AppVersion& version) {
    RealtimeDatabaseManager::UploadDatabase(versionPath, version.ToString(), nullptr);
}

void VersionChecking::Start() {
    ConfigLoader* loader = nullptr;
    if (!configLoader.empty())
        if (auto* o = scene().Find(configLoader)) loader = o->Get<ConfigLoader>();
    if (!loader) loader = scene().FindObjectOfType<ConfigLoader>();
    if (!loader) {
        spdlog::warn("VersionChecking: no ConfigLoader in the scene; checking at once");
        CheckVersion();
        return;
    }
    engine::Ref<VersionChecking> self(this);
    loader->onConfigLoaded.push_back([self](bool ok) {
        if (auto* me = self.Get()) me->OnConfigLoaded(ok);
    });
}

// The flag is ignored: a failed fetch still leads to the check.
void VersionChecking::OnConfigLoaded(bool) { CheckVersion(); }

// OnVersion is static, so a late answer needs no living component.
void VersionChecking::CheckVersion() { GameVersion::GetVersion(&VersionChecking::OnVersion); }

void VersionChecking::OnVersion(std::optional<AppVersion> online) {
    // Without an online version the player counts as up to date, so a failed read does not prompt.
    outdated = online && GameVersion::Installed() < *online;
    if (!outdated) return;
    bool force = RemoteConfigs::Config().GetBool("config_forceUpdate");
    std::string text = onlineui::Text("notice_updateGame");
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, online->ToString());
    onlineui::Confirm(text, &VersionChecking::UpdateGame, nullptr, force);
}

void VersionChecking::UpdateGame() {
    // The page first: a game that has already quit opens nothing.
    Link::Open(Link::linkGame());
    if (auto* e = engine::Engine::Get()) e->Quit();
}

}  // namespace redoubt
