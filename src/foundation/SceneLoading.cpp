/*
 * Hands the screen from one scene to the next through two curtains. LoadScene starts IEClose,
 * whose last step calls Load; that raises the static flag arriving_ and asks the engine for the
 * scene. The new scene's curtain finds the flag in Start, lowers it and runs IEOpen, while a
 * curtain without it hides at once. The other parts combine the time scale factors and turn the
 * saved graphics level into a render size.
 */
#include "foundation/SceneLoading.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(LoadingManager)
REGISTER_COMPONENT(GraphicManager)

using engine::GameObject;

// ---- TimeGame

void TimeGame::SetTimeScale(float v) {
    timeScale_ = v;
    Reload();
}

void TimeGame::SetTimeScaleAds(float v) {
    timeScaleAds_ = v;
    Reload();
}

// Either factor can change without losing the other: with 2 and 0.5 the engine runs at 1, and
// setting the second back to 1 gives 2 again.
void TimeGame::Reload() { engine::Time::timeScale = timeScale_ * timeScaleAds_; }

// ---- LoadingManager

namespace {
engine::Ref<LoadingManager> g_curtain;

// Needs a running engine; sceneCurrent tests for null itself and answers an empty name instead.
engine::Engine& Eng() { return *engine::Engine::Get(); }
}  // namespace

// A scene that came in behind the curtain but lays out none of its own still sees the curtain open.
REGISTER_SYSTEM(Init, 5, [](engine::Engine& e) {
    // The handler installed before is kept and called first, as assigning a new one alone would
    // drop it.
    auto earlier = std::move(e.onSceneLoaded);
    e.onSceneLoaded = [earlier](engine::Scene& s) {
        if (earlier) earlier(s);
        if (LoadingManager::arrivingFlag() && !s.FindObjectOfType<LoadingManager>(true))
            engine::Content::Get().Instantiate(s, LoadingManager::kTemplate);
    };
})

LoadingManager* LoadingManager::Instance() { return g_curtain.Get(); }

std::string LoadingManager::sceneCurrent() {
    engine::Engine* e = engine::Engine::Get();
    return e ? e->scene().name() : "";
}

void LoadingManager::Awake() { g_curtain = this; }

void LoadingManager::OnDestroy() {
    // Another curtain may have registered itself since, and its entry must survive the end of this
    // one.
    if (g_curtain.Get() == this) g_curtain = {};
}

void LoadingManager::Start() {
    if (GameObject* n = gameObject().Find(notice)) n->SetActive(false);
    if (GameObject* t = gameObject().Find(touchTarget)) t->SetActive(false);
    // LoadScene can set Closing on a curtain it has just made, before Start runs; going on would
    // hide it in the middle of its closing.
    if (state_ == State::Closing) return;  // asked to close before it started
    if (arriving_) {
        // Lowered here so that a later curtain does not open as if it had arrived too.
        arriving_ = false;
        StartRoutine(IEOpen());
    } else {
        PlaceDoors(0);
        state_ = State::Hidden;
        gameObject().SetActive(false);
    }
}

void LoadingManager::LoadScene(const std::string& name) {
    // Comes before the search for a curtain, so the direct load below also starts at normal speed.
    TimeGame::SetTimeScale(1);
    LoadingManager* c = Instance();
    if (!c) {
        // A scene laid out without a curtain gets one now.
        GameObject* made = engine::Content::Get().Instantiate(Eng().scene(), kTemplate);
        c = made ? made->Get<LoadingManager>() : nullptr;
        if (!c) {
            spdlog::error("No curtain ({}): loading '{}' at once", kTemplate, name);
            Eng().LoadScene(name);
            return;
        }
    }
    c->sceneName = name;
    c->gameObject().SetActive(true);
    if (GameObject* n = c->gameObject().Find(c->notice)) n->SetActive(false);
    // A routine still opening or closing is stopped first, so that only one moves the doors. The
    // new one goes on from where they stand.
    c->StopAllRoutines();
    c->state_ = State::Closing;
    c->StartRoutine(c->IEClose());
    AudioManager::PlaySoundStatic("door_close");
    // The cast gives the null a type, which selects the overload taking a clip.
    AudioManager::PlayMusicStatic(static_cast<const AudioPackClip*>(nullptr));
}

void LoadingManager::Reload() {
    if (sceneCurrent() == "GameMenu" && resetGameMode) resetGameMode();
    LoadScene(sceneCurrent());
}

void LoadingManager::Load() {
    // Tested before arriving_ is raised, so a missing scene leaves the flag down and this curtain
    // stays shut to show the notice.
    if (!engine::Content::Get().HasScene(sceneName)) {
        ShowMissing(sceneName);
        return;
    }
    arriving_ = true;
    Eng().LoadScene(sceneName);
}

// The doors are already shut when the notice shows, so IEClose skips its loop and goes straight to
// Load.
void LoadingManager::PlayFallback() { LoadScene(kFallbackScene); }

void LoadingManager::ShowMissing(const std::string& name) {
    state_ = State::Missing;
    std::string what = language::LanguageManager::GetText("scene_" + name);
    // A text beginning with "Have no key" is taken as a failed look-up, and the scene's raw name
    // is shown instead.
    if (what.rfind("Have no key", 0) == 0) what = name;
    std::string text = language::Format(language::LanguageManager::GetText("notice_sceneMissing"), {what, name});
    spdlog::error("The scene '{}' is not in this build yet; offering '{}' instead", name, kFallbackScene);
    GameObject* n = gameObject().Find(notice);
    if (!n) return;
    n->SetActive(true);
    if (auto* msg = n->Find("Message"))
        if (auto* t = msg->Get<engine::Text>()) t->text = text;
    if (auto* b = n->GetInChildren<engine::Button>()) {
        // Cleared first, so that showing the notice again does not stack a second handler on the
        // button.
        b->onClick.clear();
        b->onClick.push_back([this] { PlayFallback(); });
    }
}

void LoadingManager::PlaceDoors(float shut) {
    // Keeps the linear progress, not the eased one, because IEClose turns it back into elapsed
    // time.
    shut_ = std::clamp(shut, 0.f, 1.f);
    auto* canvas = gameObject().Get<engine::Canvas>();
    // Open doors stand 64 units further out than half the canvas width: at a width of 1920 they
    // are at -1024 and 1024, and at 0 when shut.
    float half = (canvas ? canvas->size().x : engine::Canvas::kReferenceWidth) * 0.5f + 64;
    float k = engine::Evaluate(engine::Ease::QuadInOut, shut_);
    if (GameObject* l = gameObject().Find(leftDoor)) l->transform.SetLocalX(-half * (1 - k));
    if (GameObject* r = gameObject().Find(rightDoor)) r->transform.SetLocalX(half * (1 - k));
    if (GameObject* e = gameObject().Find(emblem)) {
        // The emblem appears only over the last 40% of the closing: at 0.8 shut its alpha is 0.5
        // and its scale 0.925.
        float a = std::clamp((shut_ - 0.6f) / 0.4f, 0.f, 1.f);
        if (auto* g = e->Get<engine::CanvasGroup>()) g->alpha = a;
        e->transform.SetLocalScale({0.85f + 0.15f * a, 0.85f + 0.15f * a});
    }
}

engine::Routine LoadingManager::IEClose() {
    // Resumes a half-open curtain without a jump: at 0.4 shut and 0.5 seconds to close, t starts
    // at 0.2 and 0.3 seconds remain.
    float t = shut_ * closeSeconds;
    while (t < closeSeconds) {
        PlaceDoors(closeSeconds > 0 ? t / closeSeconds : 1);
        co_await engine::NextFrame();
        t += engine::Time::unscaledDeltaTime;
    }
    PlaceDoors(1);
    state_ = State::Closed;
    Load();
}

engine::Routine LoadingManager::IEOpen() {
    state_ = State::Opening;
    PlaceDoors(1);
    // A frame behind shut doors while the new scene's objects start.
    co_await engine::NextFrame();
    float t = 0;
    // With openSeconds at 0 the loop is skipped, which also avoids the division by zero.
    while (t < openSeconds) {
        PlaceDoors(1 - t / openSeconds);
        co_await engine::NextFrame();
        t += engine::Time::unscaledDeltaTime;
    }
    PlaceDoors(0);
    state_ = State::Hidden;
    gameObject().SetActive(false);
}

void LoadingManager::Update() {
    // A touch on the shown curtain ripples where it lands.
    engine::Input* in = engine::Services::input;
    if (!in || in->touchCount() == 0) return;
    const engine::Pointer* p = in->Primary();
    if (!p || p->phase != engine::PointerPhase::Began) return;
    GameObject* t = gameObject().Find(touchTarget);
    auto* canvas = gameObject().Get<engine::Canvas>();
    if (!t || !canvas) return;
    // Pointer positions are divided by the scale to get canvas units, then measured from the
    // centre: (960, 540) at scale 2 is (480, 270), the middle of a 960 by 540 canvas, and gives
    // (0, 0).
    engine::Vec2 local = p->position / canvas->scale();
    engine::Vec2 size = canvas->size();
    // Switching off and on again restarts the components of the ripple even if the last one is
    // still showing.
    t->SetActive(false);
    t->transform.SetLocalPosition({local.x - size.x * 0.5f, local.y - size.y * 0.5f, 0});
    t->transform.SetLocalScale({0.3f, 0.3f});
    t->SetActive(true);
    engine::Tweens::Scale(t->transform, {1.4f, 1.4f}, 0.45f, engine::Ease::QuadOut).Unscaled();
    if (auto* g = t->Get<engine::CanvasGroup>()) {
        // The previous ripple faded this to 0, so it must be restored before the next fade.
        g->alpha = 1;
        engine::Tweens::To(t->Get<engine::CanvasGroup>(), g->alpha, 0.f, 0.45f, engine::Ease::QuadIn).Unscaled();
    }
}

// ---- GraphicManager

std::pair<int, int> GraphicManager::resolution() {
    // The pair 0, 0 means not read yet; a call made before the engine exists answers it and leaves
    // the next call to try again.
    if (res_ == std::pair<int, int>{0, 0})
        if (engine::Engine* e = engine::Engine::Get()) {
            engine::Vec2 s = e->screenSize();
            res_ = {int(s.x), int(s.y)};
        }
    return res_;
}

std::pair<int, int> GraphicManager::SizeFor(int level) {
    float f = level == 1 ? 0.7f : level == 2 ? 0.85f : 1.f;
    auto [w, h] = resolution();
    // Fractions are cut off. At 1920 by 1080, level 2 gives 1632 by 918.
    return {int(float(w) * f), int(float(h) * f)};
}

void GraphicManager::Start() {
    EventDispatcher<>::AddEvent(EventID::GraphicChanged, Listener(this, "OnGraphicChanged", [this](const std::any& p) {
        if (auto* level = PayloadAs<int>(p)) OnGraphicChanged(*level);
    }));
    // The event only reports changes, so the saved level is applied once by hand.
    OnGraphicChanged(GameDatas::Graphic());
}

void GraphicManager::OnGraphicChanged(int level) {
    requested_ = SizeFor(level);
    if (applyScreen) applyScreen(requested_.first, requested_.second);
    else spdlog::info("Graphics level {}: render at {}x{}", level, requested_.first, requested_.second);
}

}  // namespace redoubt
