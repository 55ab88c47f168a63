/*
 * Puts saved numbers and the player's details on screen and redraws them on dispatcher events.
 * Handlers that take a number use the int in the payload and read GameDatas when there is none, so
 * Start can call the same handlers for the first draw. Gold and energy hand theirs to
 * BalanceCounter, which writes it at once or starts a counting routine that first waits for the
 * counter's gate flag. The scan line runs by itself on real time.
 */
#include "menus/Header.h"

#include <spdlog/spdlog.h>

#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Vip.h"
#include "foundation/Widgets.h"

namespace redoubt {

REGISTER_COMPONENT(Gold)
REGISTER_COMPONENT(Energy)
REGISTER_COMPONENT(VipPoint)
REGISTER_COMPONENT(Stars)
REGISTER_COMPONENT(PlayerProfile)
REGISTER_COMPONENT(ScifiNet)

using engine::GameObject;

namespace {

engine::Text* TextOf(const GameObject& o) {
    if (auto* t = o.Get<engine::Text>()) return t;
    return o.GetInChildren<engine::Text>(true);
}

// The held type must be exactly int: a long or a float in the payload yields the fallback, without
// an exception.
int IntOf(const std::any& payload, int fallback) {
    if (auto* v = std::any_cast<int>(&payload)) return *v;
    return fallback;
}

}  // namespace

// ---- gold and energy

void BalanceCounter::Awake() { text = TextOf(gameObject()); }

void BalanceCounter::DisplayText(int value) {
    shown = value;
    if (text) text->text = std::to_string(value);
}

// A hidden counter takes the value at once, without counting or waiting for the gate. A visible
// one drops the running count and starts again from `shown`: a count to 600 cut off at 300 by a
// new balance of 400 goes on from 300.
void BalanceCounter::OnBalanceChanged(int current) {
    if (!gameObject().activeInHierarchy()) {
        DisplayText(current);
        return;
    }
    StopAllRoutines();
    StartRoutine(IEAction(shown, current));
}

engine::Routine BalanceCounter::IEAction(int old, int current) {
    co_await engine::EndOfFrame();
    co_await engine::Until([this] { return gateOpen(); });
    // The step is a whole number, so the loop can stop short: from 100 to 225 the step is 2, fifty
    // frames reach 200 and the last line writes 225. A change smaller than 50 has step 0 and shows
    // as one jump at the end.
    int step = (current - old) / 50;
    for (int i = 0; i < 50; ++i) {
        old += step;
        DisplayText(old);
        co_await engine::NextFrame();
    }
    DisplayText(current);
}

bool Gold::active() { return CounterGate::gold; }

void Gold::Awake() {
    // The flag is shared and outlives this counter. A false left over from earlier would keep the
    // first count waiting.
    CounterGate::gold = true;
    BalanceCounter::Awake();
}

void Gold::Start() {
    EventDispatcher<>::AddEvent(EventID::GoldChanged, {this, &Gold::OnGoldChanged});
    // Set before the first draw, so the count runs from the balance to itself instead of climbing
    // from 0.
    shown = GameDatas::Gold();
    OnGoldChanged(GameDatas::Gold());
}

void Gold::OnGoldChanged(const std::any& payload) { OnBalanceChanged(IntOf(payload, GameDatas::Gold())); }

bool Energy::active() { return CounterGate::energy; }

void Energy::Awake() {
    CounterGate::energy = true;
    BalanceCounter::Awake();
}

void Energy::Start() {
    EventDispatcher<>::AddEvent(EventID::EnergyChanged, {this, &Energy::OnEnergyChanged});
    shown = GameDatas::Energy();
    OnEnergyChanged(GameDatas::Energy());
}

void Energy::OnEnergyChanged(const std::any& payload) { OnBalanceChanged(IntOf(payload, GameDatas::Energy())); }

// ---- VIP points and stars

void VipPoint::Start() {
    OnPlayerExpCurrentChanged(GameDatas::playerExpCurrent());
    EventDispatcher<>::AddEvent(EventID::PlayerExpCurrentChanged, {this, &VipPoint::OnPlayerExpCurrentChanged});
}

void VipPoint::OnPlayerExpCurrentChanged(const std::any& payload) {
    if (auto* t = TextOf(gameObject())) t->text = std::to_string(IntOf(payload, GameDatas::playerExpCurrent()));
}

void Stars::Start() {
    if (auto* t = TextOf(gameObject())) t->text = std::to_string(GameDatas::Stars());
}

// ---- the player's panel

void PlayerProfile::SetText(const std::string& path, const std::string& value) const {
    if (GameObject* o = gameObject().Find(path))
        if (auto* t = o->Get<engine::Text>()) t->text = value;
}

void PlayerProfile::SetNational(int avatarIndex) const {
    GameObject* o = gameObject().Find(avatar);
    auto* img = o ? o->Get<engine::Image>() : nullptr;
    if (!img) return;
    // An index with no avatar entry leaves the present picture in place.
    if (const AvatarDatabase* a = ResourcesData::Instance().Avatars(avatarIndex)) img->image = a->avatar;
}

void PlayerProfile::Start() {
    OnPlayerNameChanged(GameDatas::playerName());
    EventDispatcher<>::AddEvent(EventID::PlayerNameChanged, {this, &PlayerProfile::OnPlayerNameChanged});
    SetNational(GameDatas::playerAvartarIndex());
    EventDispatcher<>::AddEvent(EventID::AvatarChanged, {this, &PlayerProfile::OnCountryCodeChanged});
    VipSetup();
    EventDispatcher<>::AddEvent(EventID::PlayerExpCurrentChanged, {this, &PlayerProfile::OnPlayerExpCurrentChanged});
}

// A payload that is not a std::string counts as an empty name, and both show the translated
// "profile" text.
void PlayerProfile::OnPlayerNameChanged(const std::any& payload) {
    std::string name;
    if (auto* s = std::any_cast<std::string>(&payload)) name = *s;
    SetText(playerNameText, name.empty() ? language::LanguageManager::GetText("profile") : name);
}

void PlayerProfile::OnCountryCodeChanged(const std::any& payload) { SetNational(IntOf(payload, GameDatas::playerAvartarIndex())); }

void PlayerProfile::OnPlayerExpCurrentChanged(const std::any&) { VipSetup(); }

void PlayerProfile::VipSetup() {
    int level = GameDatas::playerLevel();
    const VIPDatabase* vip = ResourcesData::Instance().GetVIPDatabase(level);
    SetText(vipText, std::to_string(level + 1));
    SetText(levelText, vip ? vip->vipName() : std::string());
    // Both sides are cast to float before dividing: 30 points of 120 fill 0.25 of the bar, where
    // integers would give 0.
    if (GameObject* o = gameObject().Find(expProgess))
        if (auto* img = o->Get<engine::Image>())
            img->fillAmount = float(GameDatas::playerExpCurrent()) / float(GameDatas::ExpPlayerForLevel(level));
    if (GameObject* o = gameObject().Find(vipIcon))
        if (auto* img = o->Get<engine::Image>(); img && vip && !vip->icon.empty()) img->image = vip->icon;
}

// ---- looks

void ScifiNet::OnEnable() { StartRoutine(IEAction()); }

engine::Routine ScifiNet::IEAction() {
    while (true) {
        position = range.x;
        while (position < range.y) {
            // With the default range and speed a sweep takes two seconds. The last step lands
            // exactly on range.y, which ends the inner loop; `speed` has to be above 0 for that to
            // happen.
            position = std::min(range.y, position + speed * float(engine::Time::unscaledDeltaTime));
            if (auto* m = Get<ImageMaterial>()) m->SetFloat("_Position", position);
            if (GameObject* line = gameObject().Find("Line"))
                if (auto* r = line->Get<engine::RectTransform>())
                    if (auto* own = Get<engine::RectTransform>())
                        r->anchoredPosition.y = (position - range.x) / (range.y - range.x) * own->rect().h;
            co_await engine::NextFrame();
        }
        co_await engine::RealSeconds(engine::Services::random->Range(timeLoop.x, timeLoop.y));
    }
}

}  // namespace redoubt
