// The online services' lasting objects exist before the game's first scene loads and move into every
// scene after it: the database manager, the downloader, sign-in, remote configuration, advertisements and
// their analytics. Engines without a game (tests of other parts) make none of them.
#include "engine/app/Engine.h"
#include "foundation/Game.h"
#include "foundation/GameDatas.h"
#include "online/Ads.h"
#include "online/GameAnalytics.h"
#include "online/RealtimeDatabase.h"
#include "online/RemoteConfigs.h"
#include "online/SignIn.h"

namespace redoubt {

namespace {

PlatformUser CurrentUser() {
    LocalUser u = ServiceManager::GetUser();
    PlatformUser p;
    p.signedIn = u.authenticated;
    p.id = u.id;
    p.name = u.userName;
    return p;
}

void StartOnlineServices(engine::Engine&) {
    if (!Game::Get()) return;
    // The saved progress asks the platform for its user (player id and name).
    GameDatas::links().localUser = CurrentUser;
    RealtimeDatabaseManager::Create();
    Downloader::Create();
    ServiceManager::Create();
    AnalyticsReporter::Create();
    AdManager::Create();
    RemoteConfigs::Create();
}

}  // namespace

REGISTER_SYSTEM(Init, 50, StartOnlineServices)

}  // namespace redoubt
