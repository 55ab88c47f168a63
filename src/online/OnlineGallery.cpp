/*
 * Wires each gallery button to one online service when the component awakes. A handler starts its
 * call and, where there is something to report, the answer reaches the status line through one
 * shared closure. Answers can arrive late, so that closure checks that the component still exists
 * before it writes. The advertisement buttons do nothing when there is no AdManager.
 */
#include "online/OnlineGallery.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "online/AccountAPI.h"
#include "online/Ads.h"
#include "online/Links.h"
#include "online/OnlinePlatform.h"
#include "online/RealtimeDatabase.h"
#include "online/RemoteConfigs.h"
#include "online/SignIn.h"
#include "online/Version.h"

namespace redoubt {

REGISTER_COMPONENT(OnlineGallery)

void OnlineGallery::Bind(const std::string& name, std::function<void()> fn) {
    // With the default path, the name "SignIn" looks for "Menu/Panel/Buttons/SignIn". A missing
    // object and an object without a Button end the same way: logged and skipped, while the other
    // buttons are still bound.
    engine::GameObject* o = gameObject().scene().Find(buttons + "/" + name);
    auto* b = o ? o->Get<engine::Button>() : nullptr;
    if (!b) {
        spdlog::error("OnlineGallery: no button '{}'", name);
        return;
    }
    // Appended, so handlers already on the button stay.
    b->onClick.push_back(std::move(fn));
}

void OnlineGallery::Say(const std::string& text) {
    // Without a status object, or without a Text on it, the message is dropped silently and the
    // service call goes on.
    if (auto* o = gameObject().scene().Find(status))
        if (auto* t = o->Get<engine::Text>()) t->text = text;
}

void OnlineGallery::Awake() {
    // The handlers run long after Awake returns, and an answer may come when the component is
    // gone. They ask the Ref each time instead of keeping a bare this.
    engine::Ref<OnlineGallery> self(this);
    auto say = [self](std::string text) {
        if (auto* me = self.Get()) me->Say(text);
    };
    Bind("SignIn", [say] {
        GameService::SignInService([say] { say("Signed in as " + ServiceManager::GetUser().id); },
                                   [say] { say("Not signed in"); });
    });
    Bind("Banned", [say] {
        AccountAPI::GetListBanned([say](std::vector<std::string> ids) { say(fmt::format("{} banned", ids.size())); });
    });
    Bind("Version", [say] {
        GameVersion::GetVersion([say](std::optional<AppVersion> v) {
            say(v ? "Online version " + v->ToString() : std::string("No version online"));
            // The check gets the answer as it came, an empty one included.
            VersionChecking::OnVersion(v);
        });
    });
    Bind("Config", [say] {
        auto t = RemoteConfigs::Config().FetchAndActivate();
        say(t.IsFaulted() ? "Configuration: " + t.Error() : std::string("Configuration fetched"));
    });
    Bind("Interstitial", [say] {
        if (auto* a = AdManager::Instance()) {
            // The gallery waits for neither the pacing nor the stage.
            a->deltaInterstitial = a->InterstitialInterval + 1;
            a->LevelShowAds = 0;
            a->ShowInterstitialDefault("gallery", [say] { say("Interstitial done"); });
        }
    });
    Bind("Rewarded", [self, say] {
        if (auto* a = AdManager::Instance())
            a->ShowRewardEvent(
                [self, say] {
                    // Counted in the reward callback and not at the click, so a video that grants
                    // nothing leaves the number alone.
                    if (auto* me = self.Get()) ++me->rewards;
                    say("Reward granted");
                },
                "gallery");
    });
    Bind("AppOpen", [] {
        if (auto* a = AdManager::Instance()) {
            // Switched on before the call and not switched back here, so it stays on after the
            // click.
            a->AOAEnabled = true;
            a->ShowAOA();
        }
    });
    Bind("Banner", [] {
        if (auto* a = AdManager::Instance()) a->ShowBanner();
    });
    Bind("Store", [say] { say(Link::Open(Link::linkGame()) ? "Store page opened" : "Store page not opened"); });
    Bind("Feedback", [say] { say(Link::Open(Link::GetLinkMail("Gallery")) ? "Mail opened" : "Mail not opened"); });
    Bind("Screenshot", [say] {
        ScreenShot::Capture([say](std::shared_ptr<platform::Picture> image, const std::filesystem::path& file) {
            // An empty path is taken as failure. A path with a null image still counts as saved,
            // but reads "not cached".
            if (file.empty()) return say("No screenshot");
            // A copy goes to the file cache as well, and is read back from it.
            bool cached = image && StreamingAssets::SaveImage("gallery", *image) &&
                          StreamingAssets::LoadImage("gallery", image->name);
            say("Saved " + file.filename().string() + (cached ? ", cached" : ", not cached"));
        });
    });
    // The published version, fetched by URL from the server the game plays on and kept in the file cache.
    Bind("Download", [say] {
        const std::string& server = OnlinePlatform::Get().options().server;
        // An empty server means the embedded store, which has no URL to fetch from.
        if (server.empty()) return say("Download: no server to download from (start with --server URL)");
        say("Downloading...");
        Downloader::Download(
            server + "/db/Version/Android.json", nullptr, [say](std::shared_ptr<DownloadHandler> got) {
                if (!got) return say("Download failed");
                // The text says "cached" only if the bytes read back equal those downloaded; a
                // successful save alone is not enough.
                bool kept = StreamingAssets::SaveDatas("downloads", "version.json", got->data) &&
                            StreamingAssets::LoadDatas("downloads", "version.json") == got->data;
                say(fmt::format("Downloaded {} bytes: {}{}", got->data.size(), got->text.substr(0, 40),
                                kept ? ", cached" : ""));
            });
    });
}

}  // namespace redoubt
