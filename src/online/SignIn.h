#pragma once
// Sign-in to the game services and the player's identity. The platform user is the identity kept in the
// player's folder (platform::Identity): made on first run, its id is the player id of every online record.
// Without a server, signing in needs only a connection; with one, the server must accept the identity's
// signed token, and a refusal fails the sign-in like a lost connection, so the player is offered a retry.
#include <functional>
#include <string>

#include "foundation/Singleton.h"

namespace redoubt {

/// The platform's local user as the game sees it.
struct LocalUser {
    bool authenticated = false;
    std::string id;
    std::string userName;
    bool underage = false;
    bool isFriend = false;
    int state = 0;
};

/// The built-in user of test builds (GameSettings.testService): always signed in under one fixed id.
class TestUser {
public:
    static constexpr const char* kId = "g10000000000000000001";
    static const LocalUser& Instance();
};

class ServiceManager final : public LastingService<ServiceManager> {
public:
    void Init() {}
    /// Signs in and answers on the main thread at the end of a frame; false at once without a connection.
    void SignIn(std::function<void(bool)> onSuccess);
    static void SignInService(std::function<void(bool)> onSuccess);
    /// The test user in test builds, else the platform's.
    static LocalUser GetUser();
    bool isSignin() const;
    bool IsSignIn() const;
    static bool IsSignInService();
    /// Leaderboards of the platform are not offered on the desktop: a report is dropped (never answered)
    /// unless signed in, and then answered false.
    static void ReportScore(const std::string& idLeaderboard, int score, std::function<void(bool)> callBack);
    static void ShowLeaderboardUI();
    static void ShowLeaderboardUI(const std::string& idLeadboard);
    static void SignOut() {}

    static ServiceManager* Create();

private:
    engine::Routine IEWait(bool answer, std::function<void(bool)> onSuccess);
    engine::Routine IESignIn(std::function<void(bool)> onSuccess);
};

class GameService {
public:
    /// Busy overlay, sign-in, then onSuccess (and ServiceChanged with true) or a retry prompt whose OK tries
    /// again and whose cancel runs onFail.
    static void SignInService(std::function<void()> onSuccess, std::function<void()> onFail);
};

}  // namespace redoubt
