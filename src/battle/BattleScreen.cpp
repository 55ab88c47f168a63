/*
 * Joins the running battle to its interface: the links are pointed at the battle's controller,
 * state and data, and changes of money, lives and waves flow back into the link counters. Awake
 * binds the link functions; Start wraps showHud and fills the counters. Around that bridge sit
 * independent components: a music loop that follows the waves until a boss track replaces it,
 * offers of lives or money for a video, an alert that hides itself and a testers' panel. Reward
 * callbacks hold their object's id and look it up again when they run, because the object may be
 * gone by then.
 */
#include "battle/BattleScreen.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "battle/BattleHud.h"
#include "battle/BattleLinks.h"
#include "battle/CameraViews.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Pool.h"
#include "battle/Props.h"
#include "battle/WaveMarkers.h"
#include "battle/Waves.h"
#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Wiring.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GunCatalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/OnlineServices.h"

namespace redoubt {

REGISTER_COMPONENT(GamePlay_ScreenLink)
REGISTER_COMPONENT(GamePlay_SoundTrack)
REGISTER_COMPONENT(GamePlay_PlusHealthyHandle)
REGISTER_COMPONENT(ButtonAddMoneyBase)
REGISTER_COMPONENT(ButtonAddMoneyWatchVideo)
REGISTER_COMPONENT(GameTools)
REGISTER_COMPONENT(SosAlert)

using engine::GameObject;
using engine::SetText;
using engine::OnClick;

namespace {

bool BattleOver() { return GamePlay_Controller::EndCalled(); }

}  // namespace

// ---- links

void GamePlay_ScreenLink::Awake() {
    BattleLinks::stage = GameSetup::stageSelect;
    BattleLinks::timeNextWave = GameSetup::timeNextWave();
    // This and the bindings below look their target up at each call instead of capturing it, so a
    // link used while the target doesn't exist does nothing or gives a neutral answer (speed 1,
    // not paused, not placing).
    BattleLinks::callNextWave = [] {
        if (auto* s = GamePlay_SpawnEnemies::Instance()) s->CallNextWave();
    };
    BattleLinks::setPlacing = [](bool on) {
        if (auto* s = GamePlay_State::Instance()) s->SetIsPickGun(on);
    };
    BattleLinks::setSpeed = [](int speed) {
        if (auto* c = GamePlay_Controller::Instance()) c->ChangeSpeedGame(float(speed));
    };
    BattleLinks::setPaused = [](bool on) {
        auto* c = GamePlay_Controller::Instance();
        // Once the end is called the boards take over: the pause button changes nothing.
        if (!c || c->callEndGame) return;
        if (on) c->PauseGame();
        else c->ResumeGame();
    };
    BattleLinks::speed = [] {
        auto* s = GamePlay_State::Instance();
        return s ? int(s->speedGame) : 1;
    };
    BattleLinks::paused = [] {
        auto* s = GamePlay_State::Instance();
        return s && s->isPauseGame;
    };
    BattleLinks::placing = [] {
        auto* s = GamePlay_State::Instance();
        return s && s->isPickGun;
    };
    BattleLinks::showGunPoints = [](bool on) { Map::ShowGunPoints(on); };
    BattleLinks::showSupplies = [](bool on) {
        if (auto* u = GamePlay_UIs::Instance()) u->ShowSupplieTable(on);
    };
}

void GamePlay_ScreenLink::Start() {
    if (GameObject* b = scene().Find(buttonViewMap))
        OnClick(b, [] {
            // The highlight is read after OnViewGame has run, so the roads match the state the tap
            // leaves behind.
            if (auto* c = GamePlay_Controller::Instance()) c->OnViewGame();
            // With the highlight the roads show where the enemies will walk.
            if (auto* d = MapDirection::Instance()) Map::IsHighLight() ? d->Show() : d->Hide();
        });
    // The interface hides and shows through the battle's own flag too.
    auto hud = BattleLinks::showHud;
    // The earlier function is captured as a copy; reading BattleLinks::showHud inside the lambda
    // would call the lambda itself. It serves only as the fallback when there is no BattleHud,
    // while activeUI is updated in both cases.
    BattleLinks::showHud = [hud](bool on) {
        if (BattleHud* h = BattleHud::Instance()) h->SetShown(on);
        else if (hud) hud(on);
        if (auto* u = GamePlay_UIs::Instance()) u->activeUI = on;
    };
    // The counters are filled once by hand, since the subscriptions below report only later
    // changes. maxWave goes before wave, here and in the listener, so that whoever listens to wave
    // and reads maxWave already sees the right total.
    BattleLinks::maxWave.Set(GamePlay_Data::MaxWave());
    BattleLinks::money.Set(GamePlay_Data::Money());
    BattleLinks::lives.Set(GamePlay_Data::Healthy());
    BattleLinks::wave.Set(GamePlay_Data::WaveCurrent());
    GamePlay_Data::OnMoneyChanged() += [](int v) { BattleLinks::money.Set(v); };
    GamePlay_Data::OnHealthyChanged() += [](int v) { BattleLinks::lives.Set(v); };
    GamePlay_Data::OnWaveChanged() += [](int wave, int maxWave) {
        BattleLinks::maxWave.Set(maxWave);
        BattleLinks::wave.Set(wave);
    };
}

// A negative intensity means none was chosen, and the shake then runs with Camera_Vibrate's own
// default.
void GamePlay_ScreenLink::Vibrate(float time, float intensity) {
    if (intensity < 0) Camera_Vibrate::Vibrate(time);
    else Camera_Vibrate::Vibrate(time, intensity);
}

void GamePlay_ScreenLink::PlayMusicBoss() { GamePlay_SoundTrack::PlayMusicBoss(); }

// ---- music

std::map<int, std::string> GamePlay_SoundTrack::AssignWavesToGroups(int waves) {
    // Keys are wave indexes from 0. Ten waves give a = 3 and b = 6, so 0 to 2 are "A", 3 to 8 are
    // "B" and 9 is "C". A single wave gives a = b = 0 and is "C" at once. Zero or fewer waves give
    // an empty map, which IEMusic treats as not known yet.
    std::map<int, std::string> out;
    if (waves <= 0) return out;
    int a = int(std::floor(0.3 * waves));
    int b = int(std::floor(0.6 * waves));
    if (a + b >= waves) b = std::max(0, waves - a - 1);
    for (int i = 0; i < waves; ++i) out[i] = i < a ? "A" : i < a + b ? "B" : "C";
    return out;
}

void GamePlay_SoundTrack::Awake() { instance_ = this; }

void GamePlay_SoundTrack::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void GamePlay_SoundTrack::Start() { routine_ = StartRoutine(IEMusic()); }

// An empty key stops the music; playing_ records the request either way.
void GamePlay_SoundTrack::Play(const std::string& key) {
    playing_ = key;
    if (key.empty()) StopMusic();
    else AudioManager::PlayMusicStatic(key);
}

float GamePlay_SoundTrack::Length(const std::string& key) {
    // The catalog entry may point at a clip with another name, so the length is asked for that
    // clip; a key with no entry or no clip is used as the clip name itself.
    const AudioPackClip* clip = AudioManager::Find(key);
    std::string name = clip && !clip->audioClip.empty() ? clip->audioClip.name : key;
    double seconds = engine::Services::audio ? engine::Services::audio->Length(name) : 0;
    // A clip of unknown length stands for a minute, so the routine never spins.
    return seconds > 0.5 ? float(seconds) : 60.f;
}

// The list must not be empty, as the first element is read without a check; IEMusic and
// PlayMusicBoss both test for that first. Without a random source the first track is taken.
const std::string& GamePlay_SoundTrack::Pick(const std::vector<std::string>& list) {
    // The music's timing follows the clips' lengths, which differ with and without a sound device: a list
    // of one draws nothing from the battle's random stream, so the battle stays the same either way.
    if (list.size() == 1) return list[0];
    engine::Random* r = engine::Services::random;
    return list[r ? size_t(r->Range(0, int(list.size()))) : 0];
}

void GamePlay_SoundTrack::PlayMusicBoss() {
    GamePlay_SoundTrack* s = instance_;
    if (!s) return;
    // The loop has to stop first, or its next step would play over the boss track. It isn't
    // started again, so the normal rotation doesn't come back after a boss.
    s->StopRoutine(s->routine_);
    s->routine_ = {};
    SetDesert(false);  // a jingle cut short takes its decoration with it
    if (BattleOver() || s->soundTracksC.empty()) return;
    s->group_ = "C";
    s->Play(Pick(s->soundTracksC));
}

void GamePlay_SoundTrack::SetDesert(bool on) {
    if (auto* d = EnviroimentObj::Instance()) d->SetActiveDesert(on);
}

// Each round plays the jingle with the desert decoration, then one track for the current wave's
// group. The end of the battle is checked after each wait, because it can come during one; the
// routine then leaves the music alone for whatever plays next.
engine::Routine GamePlay_SoundTrack::IEMusic() {
    AssignWaves = AssignWavesToGroups(GamePlay_Data::MaxWave());
    while (!BattleOver()) {
        Play(tweenSound);
        group_.clear();
        SetDesert(true);
        // Clips play in real time, so their lengths are waited out in real seconds; a paused or
        // doubled battle would otherwise cut or stretch the gap between tracks.
        co_await engine::RealSeconds(Length(tweenSound));
        // Comes before the end check, so the decoration is removed even when the battle ended
        // during the jingle.
        SetDesert(false);
        if (BattleOver()) co_return;
        co_await engine::Seconds(0.2f);
        if (BattleOver()) co_return;
        // Tried again here in case the number of waves was still zero when the routine began.
        if (AssignWaves.empty()) AssignWaves = AssignWavesToGroups(GamePlay_Data::MaxWave());
        std::string g = "A";
        if (!AssignWaves.empty()) {
            // Clamped to the last key: with ten waves, current wave 3 reads key 3 ("B"), and
            // current wave 10 reads key 9 ("C"). The group is chosen once per track, so a wave
            // that starts mid-track changes the music only in the next round.
            int key = std::min(GamePlay_Data::WaveCurrent(), int(AssignWaves.size()) - 1);
            g = AssignWaves[key];
        }
        const auto& list = g == "A" ? soundTracksA : g == "B" ? soundTracksB : soundTracksC;
        // A group without tracks ends the routine for good, not just this round.
        if (list.empty()) co_return;
        const std::string track = Pick(list);
        group_ = g;
        Play(track);
        co_await engine::RealSeconds(Length(track));
        if (BattleOver()) co_return;
        Play("");
    }
}

// ---- extra lives for a video

int GamePlay_PlusHealthyHandle::maxHealthy() { return GameSetup::Healthy(); }

void GamePlay_PlusHealthyHandle::Start() {
    if (GameObject* b = scene().Find(buttonPlusHealthy)) {
        OnClick(b, [this] { ShowWatchVideoPushHealthy(); });
    }
    // The lives listener keeps the id, not the pointer, so a notice that arrives after this object
    // is gone finds nothing and is ignored.
    engine::ObjectId self = gameObject().id();
    GamePlay_Data::OnHealthyChanged() += [self](int lives) {
        if (GameObject* o = engine::Scene::Get(self))
            if (auto* h = o->Get<GamePlay_PlusHealthyHandle>()) {
                h->fullHealthy = lives >= maxHealthy();
                h->Check();
            }
    };
    EventDispatcher<>::AddEvent(EventID::AdsChanged, Listener(this, "PlusHealthy.Ads", [this](const std::any&) { Check(); }));
    Check();
}

void GamePlay_PlusHealthyHandle::OnDestroy() {
    // The listener is named by the same owner and string as in Start; keep the two in step or it
    // won't be removed.
    EventDispatcher<>::RemoveEvent(EventID::AdsChanged, Listener(this, "PlusHealthy.Ads", nullptr));
}

void GamePlay_PlusHealthyHandle::Check() {
    // The button shows only while lives are missing and videos are left to watch.
    if (GameObject* b = scene().Find(buttonPlusHealthy)) b->SetActive(!fullHealthy && countWatchVideo > 0);
}

void GamePlay_PlusHealthyHandle::ShowWatchVideoPushHealthy() {
    if (BattleOver()) return;
    // From here the battle is marked as showing the offer and its interface is off. Both answers
    // to the popup end in Release, which undoes the two; a new way out of the popup must call it
    // too.
    if (auto* s = GamePlay_State::Instance()) s->SetIsShowWatchVideoPushHealthy(true);
    if (auto* u = GamePlay_UIs::Instance()) u->SetActiveUI(false);
    std::string text = fmt::format("{}\n\n+{} <sprite name=\"heart_red\">",
                                   language::LanguageManager::GetText("notice_confirmWatchAds"), healthyPlus);
    engine::ObjectId self = gameObject().id();
    GameNoticePopup::PushConfirm(
        text,
        [this, self] {
            // With no video provider bound, confirming grants nothing, but the event is still
            // logged and the battle released. Release doesn't wait for the reward, which arrives
            // through its own callback.
            if (auto& show = CatalogLinks::Get().showRewarded)
                show("plus_healthy", [self] {
                    if (GameObject* o = engine::Scene::Get(self))
                        if (auto* h = o->Get<GamePlay_PlusHealthyHandle>()) h->OnVideoWatched();
                });
            if (auto& a = OnlineServices::Get().analytics)
                a->LogEvent(GameDatas::removedAds() ? "watch_video_reward_removedAds" : "watch_video_reward",
                            {{"videoID", "plus_healthy"}});
            Release();
        },
        [this] { Release(); });
}

void GamePlay_PlusHealthyHandle::Release() {
    if (auto* s = GamePlay_State::Instance()) s->SetIsShowWatchVideoPushHealthy(false);
    if (auto* u = GamePlay_UIs::Instance()) u->SetActiveUI(true);
}

void GamePlay_PlusHealthyHandle::OnVideoWatched() {
    // Checked again because the reward comes later than the tap. The count drops before the lives
    // change, so a Check set off by that change already sees the new count. Lives aren't capped
    // here; a total above maxHealthy simply counts as full.
    if (countWatchVideo <= 0) return;
    countWatchVideo -= 1;
    GamePlay_Data::SetHealthy(GamePlay_Data::Healthy() + healthyPlus);
    Check();
}

// ---- money for a video

void ButtonAddMoneyBase::Setup() {
    // The mask covers the button exactly when activate() refuses.
    if (GameObject* m = gameObject().Find(mask)) m->SetActive(!activate());
    SetText(gameObject().Find(bonusText), fmt::format("+{}", bonus));
}

void ButtonAddMoneyBase::Start() {
    count = 0;
    Setup();
}

void ButtonAddMoneyBase::AddMoney() {
    GamePlay_Data::SetMoney(GamePlay_Data::Money() + bonus);
    EffectManager::MoneyPop(&gameObject());
    PlaySound("money");
    // The count rises before Setup, so the button is redrawn from the new number.
    count += 1;
    Setup();
}

void ButtonAddMoneyWatchVideo::Setup() {
    ButtonAddMoneyBase::Setup();
    SetText(gameObject().Find(text), fmt::format("{} {}/{}", language::LanguageManager::GetText("watchAds"), count, max));
}

void ButtonAddMoneyWatchVideo::Start() {
    count = 0;
    Setup();
    OnClick(&gameObject(), [this] { Watch(); });
    EventDispatcher<>::AddEvent(EventID::AdsChanged, Listener(this, "AddMoney.Ads", [this](const std::any&) { Setup(); }));
}

void ButtonAddMoneyWatchVideo::OnDestroy() {
    EventDispatcher<>::RemoveEvent(EventID::AdsChanged, Listener(this, "AddMoney.Ads", nullptr));
}

void ButtonAddMoneyWatchVideo::Watch() {
    if (!activate()) return;
    auto& show = CatalogLinks::Get().showRewarded;
    if (!show) return;
    engine::ObjectId self = gameObject().id();
    show("board_video", [self] {
        // activate() was true at the tap but may not be when the video ends, so it is asked again
        // before paying out.
        if (GameObject* o = engine::Scene::Get(self))
            if (auto* b = o->Get<ButtonAddMoneyWatchVideo>(); b && b->activate()) b->AddMoney();
    });
}

// ---- the alert near the base

void SosAlert::OnEnable() {
    if (!sound.empty()) AudioManager::PlaySoundStatic(sound.name);
    if (auto* a = Get<HudAnim>()) a->Play("Pop");
    // Drops the timer of an earlier showing, which could otherwise hide the alert before its new
    // hold is over.
    StopAllRoutines();
    StartRoutine(IEHold());
}

engine::Routine SosAlert::IEHold() {
    // Real seconds, so the alert also goes away while the battle is paused.
    co_await engine::RealSeconds(hold);
    gameObject().SetActive(false);
}

// ---- the testers' panel

void GameTools::Start() {
    GameObject* p = gameObject().Find(panel);
    if (!p) return;
    OnClick(p->Find("Row/Win"), [] {
        if (auto* c = GamePlay_Controller::Instance()) c->CallEndGame(true);
    });
    OnClick(p->Find("Row/Lose"), [] {
        if (auto* c = GamePlay_Controller::Instance()) c->CallEndGame(false);
    });
    OnClick(p->Find("Row/Add"), [] { GamePlay_Data::SetMoney(GamePlay_Data::Money() + 1000); });
    OnClick(p->Find("Row/Take"), [] { GamePlay_Data::SetMoney(GamePlay_Data::Money() - 1000); });
    OnClick(p->Find("Close"), [this] { SetActivate(false); });
    OnClick(p->Find("NewGun"), [this] {
        SetActivate(false);
        IntroduceNextGun();
    });
    // Brings the panel in line with the starting value of activate.
    SetActivate(activate);
}

void GameTools::IntroduceNextGun() {
    auto* c = GamePlay_Controller::Instance();
    if (!c || c->callEndGame) return;
    const auto& guns = ResourcesData::Instance().GetGunDatabases();
    for (size_t step = 1; step <= guns.size(); ++step) {
        // Starts with the gun after the last one introduced and wraps round: with five guns and
        // gunIntroduced 4, step 1 gives 0. Empty and hidden entries are skipped, each index is
        // tried once, and an empty list never reaches the modulo.
        size_t i = (size_t(gunIntroduced + 1) + step - 1) % guns.size();
        if (!guns[i] || guns[i]->hiden) continue;
        gunIntroduced = int(i);
        c->ShowGunIntroduce(guns[i]->gunID, nullptr);
        return;
    }
}

void GameTools::SetActivate(bool on) {
    activate = on;
    if (GameObject* p = gameObject().Find(panel)) p->SetActive(on);
}

// Opens the panel on the fifth quick press, each at most 0.2 seconds after the one before. Presses
// at 0, 0.1, 0.2 and 0.3 leave clickCount at 0, 1, 2 and 3, and the one at 0.4 finds 3 and opens.
// A longer gap starts over, with the late press as the first.
void GameTools::Press(double now) {
    if (timeClick < 0 || now - timeClick > 0.2) clickCount = 0;
    else {
        if (clickCount == 3) {
            SetActivate(true);
            clickCount = 0;
        } else {
            clickCount += 1;
        }
    }
    timeClick = now;
}

void GameTools::Update() {
    engine::Engine* e = engine::Engine::Get();
    if (!e) return;
    for (const engine::InputEvent& ev : e->input().events())
        if (ev.kind == engine::InputEvent::PointerDown) {
            // Unscaled time keeps the 0.2 second window the same at double speed or while paused.
            // Only the first press of a frame counts, so several fingers landing together are one
            // press.
            Press(engine::Time::unscaledTime);
            break;
        }
}

}  // namespace redoubt
