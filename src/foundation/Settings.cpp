/*
 * Answers settings from content assets, with the two test switches replaceable at run time. The
 * switch getters ask the override first and the asset second, while code reading a field through
 * Instance() sees the asset's value alone.
 */
#include "foundation/Settings.h"

#include <optional>

#include "engine/content/Content.h"

namespace redoubt {

namespace {
// The fallback is a static per type, so the returned reference stays valid. The asset is asked for
// on every call, so one that becomes available later replaces the defaults.
template <class T>
const T& Load(const char* name) {
    if (const T* t = engine::Content::Get().Data<T>(name)) return *t;
    static const T fallback;
    return fallback;
}

struct Overrides {
    bool openMap = false, testService = false;
};
// An empty optional means no override, which a plain false could not express.
std::optional<Overrides>& SwitchOverrides() {
    static std::optional<Overrides> o;
    return o;
}
}  // namespace

const GameSettings& GameSettings::Instance() { return Load<GameSettings>("GameSettings"); }
bool GameSettings::OpenMap() { return SwitchOverrides() ? SwitchOverrides()->openMap : Instance().openMap; }
bool GameSettings::TestService() { return SwitchOverrides() ? SwitchOverrides()->testService : Instance().testService; }
int GameSettings::TimeOutShowAds() { return Instance().timeOutShowAds; }
int GameSettings::TimeDelayShowAds() { return Instance().timeDelayShowAds; }
// Replaces both switches together: SetValue(true, false) also turns testService off when the asset
// has it on.
void GameSettings::SetValue(bool openMap, bool testService) { SwitchOverrides() = Overrides{openMap, testService}; }
void GameSettings::ClearValues() { SwitchOverrides().reset(); }

const AlienShipSettings& AlienShipSettings::Instance() { return Load<AlienShipSettings>("AlienShipSettings"); }
const EnemyDataTournamentFixed& EnemyDataTournamentFixed::Instance() {
    return Load<EnemyDataTournamentFixed>("EnemyDataTournamentFixed");
}

REGISTER_DATA(GameSettings)
REGISTER_DATA(AlienShipSettings)
REGISTER_DATA(EnemyDataTournamentFixed)

}  // namespace redoubt
