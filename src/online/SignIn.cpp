/*
 * Signs the player in with the identity held by OnlinePlatform and tells who is playing. GetUser
 * builds its answer afresh from the platform's state, or returns the test user when that setting
 * is on. SignIn runs IESignIn, which asks the server only on a remote platform, sets the
 * platform's signed-in flag and answers through IEWait. GameService adds the busy overlay and a
 * dialog to try again.
 */
#include "online/SignIn.h"

#include <spdlog/spdlog.h>

#include "engine/app/Engine.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Settings.h"
#include "online/OnlineUi.h"
#include "online/OnlinePlatform.h"
#include "online/RealtimeDatabase.h"
#include "platform/Device.h"
#include "platform/Http.h"

namespace redoubt {

REGISTER_COMPONENT(ServiceManager)


const LocalUser& TestUser::Instance() {
    // Built at the first call and kept, so the device name is read once and the returned reference
    // stays valid.
    static const LocalUser u{true, kId, platform::Device::DeviceName()};
    return u;
}

ServiceManager* ServiceManager::Create() {
    if (Instance()) return Instance();
    auto* e = engine::Engine::Get();
    if (!e) return nullptr;
    return e->scene().CreateObject("ServiceManager")->Add<ServiceManager>();
}

LocalUser ServiceManager::GetUser() {
    if (GameSettings::TestService()) return TestUser::Instance();
    LocalUser u;
    auto& p = OnlinePlatform::Get();
    u.authenticated = p.signedIn();
    if (u.authenticated)
        if (auto* id = p.identity()) {
            u.id = id->id();
            u.userName = id->name();
        }
    // This also covers a signed-in platform whose identity is null: the id stays empty, and the
    // user counts as not authenticated.
    if (u.id.empty()) u.authenticated = false;
    return u;
}

// The three checks differ in strictness: isSignin() ignores the network, IsSignIn() also needs it
// reachable, and IsSignInService() needs a running manager as well.
bool ServiceManager::isSignin() const { return GetUser().authenticated; }
bool ServiceManager::IsSignIn() const { return isSignin() && platform::Network::Reachable(); }
bool ServiceManager::IsSignInService() { return Instance() && Instance()->IsSignIn(); }

void ServiceManager::SignIn(std::function<void(bool)> onSuccess) {
    // While offline the callback runs inside this call; otherwise it comes from the routine, after
    // an end of frame.
    if (!platform::Network::Reachable()) {
        if (onSuccess) onSuccess(false);
        return;
    }
    StartRoutine(IESignIn(std::move(onSuccess)));
}

engine::Routine ServiceManager::IESignIn(std::function<void(bool)> onSuccess) {
    auto& p = OnlinePlatform::Get();
    platform::Identity* me = p.identity();
    bool ok = me != nullptr;
    // On a platform that is not remote, having an identity is enough to be signed in.
    if (ok && p.remote()) {
        // The server checks the signed token; it may refuse this player.
        platform::HttpRequest req;
        req.method = "POST";
        req.url = p.options().server + "/auth/signin";
        // The token is made from the current time in whole seconds since the epoch, so each
        // attempt builds a new one.
        auto now = std::chrono::system_clock::now().time_since_epoch();
        req.headers.emplace_back("Authorization",
                                 "Bearer " + me->Token(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
        auto task = platform::Http::Send(std::move(req));
        co_await WaitTask(task);
        ok = task.IsCompleted() && task.Result().ok();
        if (!ok)
            spdlog::warn("Sign-in refused: {}", task.IsCompleted() ? "the server answered " + std::to_string(task.Result().status)
                                                                   : task.Error());
    }
    // `ok` can be true only if `me` was not null, which the log line relies on. A refusal leaves
    // the signed-in flag as it was.
    if (ok) {
        p.SetSignedIn(true);
        spdlog::info("Sign-in: signed in as {}", me->id());
    }
    co_await IEWait(ok, std::move(onSuccess));
}

engine::Routine ServiceManager::IEWait(bool answer, std::function<void(bool)> onSuccess) {
    // Even a local sign-in, which has nothing to wait for, answers only after the end of the
    // frame.
    co_await engine::EndOfFrame();
    if (onSuccess) onSuccess(answer);
}

void ServiceManager::SignInService(std::function<void(bool)> onSuccess) {
    if (auto* s = Instance()) s->SignIn(std::move(onSuccess));
    else if (onSuccess) onSuccess(false);
}

void ServiceManager::ReportScore(const std::string& idLeaderboard, int score, std::function<void(bool)> callBack) {
    // The callback runs only for a signed-in player, and then with false, as no score is sent
    // anywhere.
    if (!Instance() || !Instance()->IsSignIn()) return;
    spdlog::info("Leaderboard {}: {} (the desktop has no platform leaderboards)", idLeaderboard, score);
    if (callBack) callBack(false);
}

void ServiceManager::ShowLeaderboardUI() {
    if (!Instance()) return;
    // The sign-in runs on as its own routine; this call neither waits for it nor hears its result.
    if (!Instance()->IsSignIn()) Instance()->SignIn(nullptr);
    spdlog::info("The desktop has no platform leaderboard screen; the game's own leaderboards are in the menu");
}

void ServiceManager::ShowLeaderboardUI(const std::string&) {
    if (!Instance()) return;
    if (!Instance()->IsSignIn()) Instance()->SignIn(nullptr);
}

void GameService::SignInService(std::function<void()> onSuccess, std::function<void()> onFail) {
    onlineui::Busy(true);
    ServiceManager::SignInService([onSuccess, onFail](bool ok) {
        onlineui::Busy(false);
        if (ok) {
            if (onSuccess) onSuccess();
            // The event follows the caller's onSuccess, so its listeners see whatever that has
            // changed.
            EventDispatcher<>::PostEvent(EventID::ServiceChanged, true);
            return;
        }
        // Trying again repeats the whole function, overlay included, for as long as the player
        // chooses it. A failed attempt does not call onFail by itself; the dialog's other choice
        // does. The callbacks are captured by copy because the dialog may outlive this call.
        onlineui::Confirm(onlineui::Text("notice_signIn"), [onSuccess, onFail] { SignInService(onSuccess, onFail); },
                          [onFail] {
                              if (onFail) onFail();
                          },
                          false);
    });
}

}  // namespace redoubt
