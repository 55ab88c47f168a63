/*
 * Shows the battle's state on the interface and passes the player's presses back. BattleLinks
 * stands in the middle: counters listen to its values from Start on, and buttons call its
 * functions. HudAnim supplies the pop and blink that counters, countdown and banners start by
 * name. Banners, coin and clock run as routines; a banner starts when its object is switched on
 * and switches that object off at the end. BattleHud hides its children by fading them and later
 * puts back the values it saved.
 */
#include "battle/BattleHud.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/BattleLinks.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Wiring.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Language.h"

namespace redoubt {

using engine::GameObject;
using engine::SetText;
using engine::Vec2;
using engine::Vec3;

/// "Wave 4/10" in the player's language.
std::string WaveOf(int wave, int maxWave);

REGISTER_COMPONENT(HudAnim)
REGISTER_COMPONENT(BattleHud)
REGISTER_COMPONENT(ButtonNextWave)
REGISTER_COMPONENT(MoneyDisplay)
REGISTER_COMPONENT(HealthyDisplay)
REGISTER_COMPONENT(WaveDisplay)
REGISTER_COMPONENT(StageDisplay)
REGISTER_COMPONENT(WaveObject)
REGISTER_COMPONENT(BossWarning)
REGISTER_COMPONENT(SpeedButton)
REGISTER_COMPONENT(PauseButton)
REGISTER_COMPONENT(Money)
REGISTER_COMPONENT(OclockItem)

namespace {

void Play(const engine::SoundRef& s) {
    if (!s.empty() && engine::Services::audio) engine::Services::audio->Play(s.name);
}

// A missing object or one without HudAnim is passed over, so animation is optional for every
// caller.
void PlayAnim(GameObject* o, const char* state) {
    if (!o) return;
    if (auto* a = o->Get<HudAnim>()) a->Play(state);
}

/// A counter that shows one of the battle's values and pops when it changes.
void Follow(engine::Component& c, BattleCounter& counter) {
    GameObject* o = &c.gameObject();
    // The listener keeps the id and not a pointer, because nothing here removes it from the
    // counter and it can outlive the object.
    engine::ObjectId id = o->id();
    auto show = [id](int v, bool pop) {
        GameObject* obj = engine::Scene::Get(id);
        if (!obj) return;
        SetText(obj, std::to_string(v));
        if (pop) PlayAnim(obj, "Pop");
    };
    counter.Listen([show](int v) { show(v, true); });
    // The first value is shown without a pop, since nothing has changed yet.
    show(counter.value(), false);
}

}  // namespace

// ---- animation

void HudAnim::Play(const std::string& state) {
    // Playing again restarts from the beginning, even in the middle of the same animation.
    state_ = state;
    t_ = 0;
}

void HudAnim::Update() {
    if (state_.empty()) return;
    // Real time, so the animation also runs while the battle is paused or sped up.
    t_ += engine::Time::unscaledDeltaTime;
    float length = state_ == "Pop" ? popTime : blinkTime;
    float peak = state_ == "Pop" ? popScale : blinkScale;
    float k = std::clamp(t_ / length, 0.f, 1.f);
    // Half a sine wave: the scale leaves 1, reaches the peak at half time and returns. A peak of
    // 1.2 gives 1.14 after a quarter of the time and 1.2 after half.
    float s = 1 + (peak - 1) * std::sin(k * 3.14159265f);
    transform().SetLocalScale({s, s});
    if (auto* g = Get<engine::Graphic>(); g && state_ == "Blink") g->tint.a = 1 - 0.45f * std::sin(k * 3.14159265f);
    if (k >= 1) {
        transform().SetLocalScale({1, 1});
        // Done for a pop too, because a pop that replaced an unfinished blink would otherwise
        // leave the graphic partly faded.
        if (auto* g = Get<engine::Graphic>()) g->tint.a = 1;
        state_.clear();
    }
}

// ---- root

void BattleHud::Awake() {
    instance_ = this;
    // Looks the instance up at each call, so the hook does nothing once the interface is
    // destroyed.
    BattleLinks::showHud = [](bool on) {
        if (instance_) instance_->SetShown(on);
    };
}

void BattleHud::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void BattleHud::SetShown(bool on) {
    // A second hide would save the faded values as the originals, and showing could not bring the
    // interface back.
    if (on == shown_) return;
    shown_ = on;
    // Hidden by fading, not by switching off: the countdowns and routines of the interface go on meanwhile.
    if (!on) {
        faded_.clear();
        for (GameObject* c : gameObject().children()) {
            if (std::find(keep.begin(), keep.end(), c->name) != keep.end()) continue;
            auto* group = c->Get<engine::CanvasGroup>();
            if (!group) group = c->Add<engine::CanvasGroup>();
            // The former values are kept per child, so one that was already dim or not
            // interactable returns that way.
            faded_.push_back({c->id(), group->alpha, group->interactable, group->blocksRaycasts});
            group->alpha = 0;
            group->interactable = false;
            group->blocksRaycasts = false;
        }
        return;
    }
    for (const Faded& f : faded_) {
        // A child destroyed while hidden is no longer found and is skipped.
        GameObject* c = engine::Scene::Get(f.id);
        auto* group = c ? c->Get<engine::CanvasGroup>() : nullptr;
        if (!group) continue;
        group->alpha = f.alpha;
        group->interactable = f.interactable;
        group->blocksRaycasts = f.blocksRaycasts;
    }
    faded_.clear();
}

// ---- next wave

void ButtonNextWave::Awake() {
    instance_ = this;
    // The wait is split in two: of 20 seconds, 15 pass with the call showing and the last 5 are
    // counted down. It is read once, here, so BattleLinks must hold it before the button wakes.
    timeNextWave = BattleLinks::timeNextWave * 0.75f;
    timeAutoNextwave = BattleLinks::timeNextWave * 0.25f;
    button_ = Get<engine::Button>();
    if (button_) button_->onClick.push_back([] {
        if (BattleLinks::callNextWave) BattleLinks::callNextWave();
    });
    Idle();
}

void ButtonNextWave::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

GameObject* ButtonNextWave::Child(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void ButtonNextWave::Show(bool idle, bool call, bool count) {
    if (GameObject* o = Child(textWaveObj)) o->SetActive(idle);
    if (GameObject* o = Child(textNextWaveObj)) o->SetActive(call);
    if (GameObject* o = Child(textCountWaveObj)) o->SetActive(count);
}

std::string ButtonNextWave::countText() const {
    GameObject* o = Child(textCountWaveObj);
    auto* t = o ? o->Get<engine::Text>() : nullptr;
    // Empty unless the countdown is on show, so an old number is not reported.
    return t && o->activeSelf() ? t->text : "";
}

void ButtonNextWave::Action(bool autoNext) {
    // Stops the running countdown first; two at once would click the button twice.
    StopRoutine(routine_);
    routine_ = StartRoutine(IECountdown(autoNext));
}

void ButtonNextWave::Idle() {
    StopRoutine(routine_);
    routine_ = {};
    if (button_) button_->interactable = false;
    Show(true, false, false);
}

engine::Routine ButtonNextWave::IECountdown(bool autoNext) {
    if (button_) button_->interactable = true;
    Show(false, true, false);
    // Without the automatic call the button simply stays open until it is pressed.
    if (!autoNext) co_return;
    co_await engine::Seconds(timeNextWave);
    Show(false, false, true);
    // Starting at 5, it shows 5, 4, 3, 2, 1, one second each; all of them blink and the last three
    // sound.
    for (float t = timeAutoNextwave; t > 0; t -= 1) {
        if (t <= 5) {
            PlayAnim(Child(animHighLight), "Blink");
            PlayAnim(Child(textCountWaveObj), "Blink");
        }
        if (t <= 3) Play(bip);
        SetText(Child(textCountWaveObj), fmt::format("Next wave in {}", t));
        co_await engine::Seconds(1);
    }
    co_await engine::EndOfFrame();
    // Goes through the button, so an expired countdown takes the same path as a press. Only Idle
    // or Action stops the countdown earlier.
    if (button_) button_->Click();
}

// ---- counters

void MoneyDisplay::Start() { Follow(*this, BattleLinks::money); }
void HealthyDisplay::Start() { Follow(*this, BattleLinks::lives); }

void WaveDisplay::Start() {
    engine::ObjectId id = gameObject().id();
    // Only `wave` is listened to, so a new `maxWave` has to be set before the wave changes to be
    // seen.
    BattleLinks::wave.Listen([id](int) {
        if (GameObject* o = engine::Scene::Get(id))
            if (auto* w = o->Get<WaveDisplay>()) w->Refresh();
    });
    Refresh();
}

void WaveDisplay::Refresh() {
    // Wave 0 of 0 shows "***". Otherwise 4 of 10 shows "4/10" without the word or the translated
    // phrase with it, and 10 of 10 with the word shows the text for the last wave.
    int wave = BattleLinks::wave.value(), maxWave = BattleLinks::maxWave.value();
    std::string text;
    // Without the word the count stands on the last wave too ("12/12"): the banner names it.
    if (wave >= maxWave && wave == 0) text = "***";
    else if (!showWaveText) text = fmt::format("{}/{}", wave, maxWave);
    else if (wave >= maxWave) text = language::LanguageManager::GetText("battle_lastWave");
    else text = WaveOf(wave, maxWave);
    SetText(&gameObject(), text);
}

void StageDisplay::Start() { SetText(&gameObject(), std::to_string(BattleLinks::stage)); }

// ---- banners

std::string WaveOf(int wave, int maxWave) {
    return language::Format(language::LanguageManager::GetText("battle_waveOf"), {std::to_string(wave), std::to_string(maxWave)});
}

void WaveObject::SetWave(int wave, int maxWave) {
    SetText(gameObject().Find(waveText), wave >= maxWave ? language::LanguageManager::GetText("battle_lastWave") : WaveOf(wave, maxWave));
}

void WaveObject::SFXSlash() { Play(slash); }

// The banners arrive with a pop and the slash, stay a moment and go; switched on again, they start over.
void WaveObject::OnEnable() {
    // Ends the routine of an earlier showing, whose wait would otherwise switch the new banner off
    // too soon.
    StopAllRoutines();
    StartRoutine(IEShow());
}

engine::Routine WaveObject::IEShow() {
    PlayAnim(&gameObject(), "Pop");
    SFXSlash();
    // Waits in real time, so the banner is readable for as long at double speed.
    co_await engine::RealSeconds(hold);
    gameObject().SetActive(false);
}

void BossWarning::Setup(const std::string& nameKey) {
    SetText(gameObject().Find(bossNameText), language::LanguageManager::GetText(nameKey));
}

void BossWarning::OnEnable() {
    StopAllRoutines();
    StartRoutine(IEShow());
}

engine::Routine BossWarning::IEShow() {
    PlayAnim(&gameObject(), "Pop");
    Play(sound);
    GameObject* g = glow.empty() ? nullptr : gameObject().Find(glow);
    auto* glare = g ? g->Get<engine::Graphic>() : nullptr;
    for (float t = 0; t < hold; t += engine::Time::unscaledDeltaTime) {
        // The glow swings between 0.3 and 1. The absolute value makes each half wave a throb, so
        // `throbs` is their number per second.
        if (glare) glare->tint.a = 0.3f + 0.7f * std::abs(std::sin(t * throbs * 3.14159265f));
        co_await engine::NextFrame();
    }
    gameObject().SetActive(false);
}

// ---- speed and pause

void SpeedButton::Start() {
    // Any speed other than 1 goes back to 1.
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([] { BattleLinks::setSpeed(BattleLinks::speed() == 1 ? 2 : 1); });
}

void SpeedButton::LateUpdate() {
    if (GameObject* o = gameObject().Find(label))
        if (auto* t = o->Get<engine::Text>()) {
            // Asked every frame, so the label follows a speed set elsewhere too.
            std::string want = BattleLinks::speed() == 1 ? "" : "x2";
            if (t->text != want) t->text = want;
        }
}

void PauseButton::Start() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([] { BattleLinks::setPaused(!BattleLinks::paused()); });
}

void PauseButton::LateUpdate() {
    if (GameObject* o = gameObject().Find(icon))
        if (auto* img = o->Get<engine::Image>()) {
            // The icon shows what a press will do: play while paused, pause while running. An
            // empty reference leaves the current image.
            const engine::SpriteRef& want = BattleLinks::paused() ? playImage : pauseImage;
            if (!want.empty() && img->image.name != want.name) img->image = want;
        }
}

// ---- the coin of a kill and the tutorial's clock

void Money::OnEnable() { StartRoutine(IEPop()); }

engine::Routine Money::IEPop() {
    // Lets whoever switched the coin on place it within the same frame, before its position is
    // read below.
    co_await engine::EndOfFrame();
    engine::Random* r = engine::Services::random;
    float angle = r ? float(r->Next() % 360) : 0.f;
    // Without a random source the coin goes 0.3 units to the right.
    float distance = r ? 0.3f + r->Value() * 0.5f : 0.3f;
    Vec3 p = transform().localPosition();
    float rad = angle * 3.14159265f / 180;
    target = {p.x + std::cos(rad) * distance, p.y + std::sin(rad) * distance, p.z};
    while (true) {
        Vec3 at = transform().localPosition();
        // Each step covers only a share of the rest and would hardly ever arrive, so 0.1 units is
        // near enough.
        if (glm::length(Vec2{target.x - at.x, target.y - at.y}) <= 0.1f) break;
        float f = std::min(1.f, std::max(0.f, 5 * engine::Time::deltaTime));
        transform().SetLocalPosition(at + (target - at) * f);
        // Turns by a fixed amount per frame times the time scale, so the spin stops when the scale
        // is 0.
        transform().SetLocalRotation(transform().localRotation() + (5 * engine::Time::timeScale));
        co_await engine::NextFrame();
    }
    co_await engine::Seconds(2);
    gameObject().SetActive(false);
}

void OclockItem::Action(GameObject* slot) {
    if (!slot) return;
    StopAllRoutines();
    StartRoutine(IEFly(slot->id()));
}

engine::Routine OclockItem::IEFly(engine::ObjectId slotId) {
    transform().SetLocalScale({1, 1});
    transform().SetLocalPosition({0, 0, 0});
    co_await engine::Seconds(2);
    // The slot may have gone during the wait, so it is looked up again by id, here and in every
    // step.
    GameObject* slot = engine::Scene::Get(slotId);
    if (!slot) co_return;
    Vec2 goal = slot->transform.position2();
    float distance = glm::length(goal - transform().position2());
    // Chosen so that the scale falls from 1 to 0.4 just as the flight ends: 6 units at speed 3
    // take 2 seconds, which makes 0.3 a second.
    float shrinkRate = distance > 0 ? (1 - 0.4f) * speed / distance : 0;
    while (true) {
        slot = engine::Scene::Get(slotId);
        if (!slot) co_return;
        // Read again each step, so the item follows a slot that moves; the scale then stays at 0.4
        // if the way grows longer.
        goal = slot->transform.position2();
        Vec2 at = transform().position2();
        Vec2 d = goal - at;
        if (glm::dot(d, d) < 1e-10f) break;
        float step = speed * engine::Time::deltaTime, len = glm::length(d);
        // The last step lands exactly on the goal, which lets the distance test above end the
        // loop.
        transform().SetPosition(len <= step ? goal : at + d / len * step);
        float s = std::max(0.4f, transform().localScale().x - shrinkRate * engine::Time::deltaTime);
        transform().SetLocalScale({s, s});
        co_await engine::NextFrame();
    }
    gameObject().SetParent(slot);
}

}  // namespace redoubt
