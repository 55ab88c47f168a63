/*
 * Runs the start scene, from data loading and the animated intro to the choice of the first real
 * scene. The data loader and the intro run as separate routines; the intro controller plays its
 * actor on a timeline, reacts to the events its clips raise, and then starts the loading bar. The
 * full bar reveals the button whose click goes through sign-in to PlayGame. Small display
 * components for pulses, covers, version text and random pictures stand beside this flow.
 */
#include "foundation/StartScene.h"

#include <spdlog/spdlog.h>

#include "engine/anim/Particles.h"
#include "engine/app/Engine.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/Tween.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/AsyncData.h"
#include "foundation/AudioManager.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "online/Ads.h"
#include "online/SignIn.h"
#include "foundation/SceneLoading.h"
#include "platform/Device.h"

#include "foundation/Catalog.h"

namespace redoubt {

REGISTER_COMPONENT(IntroActor)
REGISTER_COMPONENT(UiPulse)
REGISTER_COMPONENT(GameLoadStart_Controller)
REGISTER_COMPONENT(GameLoadStart_LoadData)
REGISTER_COMPONENT(LoadingScene)
REGISTER_COMPONENT(VersionDisplay)
REGISTER_COMPONENT(MenuScreenShot)
REGISTER_COMPONENT(GameCenter)
REGISTER_COMPONENT(CoverImage)

using engine::GameObject;
using language::LanguageManager;

namespace {
// An empty path means the root itself; a path that is not found gives null, which Show ignores.
GameObject* At(GameObject& root, const std::string& path) { return path.empty() ? &root : root.Find(path); }
void Show(GameObject& root, const std::string& path, bool on) {
    if (GameObject* o = At(root, path)) o->SetActive(on);
}
}  // namespace

// ---- IntroActor, UiPulse

void IntroActor::Awake() {
    auto* anim = gameObject().Get<engine::SkeletonAnimator>();
    if (!anim) return;
    // onEvent is read when an event arrives, not now, so its owner may set it after this Awake, as
    // the controller does in its Start.
    anim->onEvent = [this](const std::string&, const std::string& event) {
        if (onEvent) onEvent(event);
    };
}

// The first state with the name wins. The result is false for an unknown name, without an
// animator, or when the animator does not play the clip; in the last two cases current_ has
// already changed.
bool IntroActor::SetAnimation(const std::string& name) {
    auto* anim = gameObject().Get<engine::SkeletonAnimator>();
    for (auto& s : states) {
        if (s.name != name) continue;
        current_ = name;
        if (s.fadeIn > 0)
            if (auto* g = gameObject().Get<engine::CanvasGroup>()) {
                // Starts from invisible each time, so choosing the same state again repeats its
                // fade.
                g->alpha = 0;
                engine::Tweens::To(g, g->alpha, 1.f, s.fadeIn, engine::Ease::QuadOut);
            }
        return anim && anim->Play(s.clip, true);
    }
    spdlog::error("Intro: no state named '{}' on '{}'", name, gameObject().Path());
    return false;
}

void UiPulse::Awake() {
    // Keeps the pulse invisible until its first Play.
    if (auto* g = gameObject().Get<engine::CanvasGroup>()) g->alpha = 0;
}

void UiPulse::OnEnable() {
    if (repeat > 0) StartRoutine(IERepeat());
}

engine::Routine UiPulse::IERepeat() {
    while (true) {
        co_await engine::RealSeconds(0.25);
        Play();
        co_await engine::RealSeconds(std::max(0.f, repeat - 0.25f));
    }
}

void UiPulse::Play() {
    auto* g = gameObject().Get<engine::CanvasGroup>();
    // Tweens of an unfinished pulse go first, or they would keep writing over the values reset
    // below. The group is a target of its own because the alpha tween is started on it.
    engine::Tweens::KillAll(&gameObject());
    if (g) engine::Tweens::KillAll(g);
    gameObject().transform.SetLocalScale(from);
    engine::Tweens::Scale(gameObject().transform, to, seconds, engine::Ease::QuadOut).Unscaled();
    if (g) {
        g->alpha = alpha;
        engine::Tweens::To(g, g->alpha, 0.f, seconds, engine::Ease::QuadIn).Unscaled();
    }
}

// ---- GameLoadStart_Controller

IntroActor* GameLoadStart_Controller::Actor() {
    // Looked up on every use, so a scene without the actor simply skips its animation.
    GameObject* o = gameObject().Find(StarAnim);
    return o ? o->Get<IntroActor>() : nullptr;
}

void GameLoadStart_Controller::Start() {
    if (IntroActor* a = Actor())
        a->onEvent = [this](const std::string& e) {
            // Names outside this list are ignored.
            if (e == "PlayAnimIdle") PlayAnimIdle();
            else if (e == "PlaySoundFire") PlaySoundFire();
            else if (e == "PlaySoundRobotStart") PlaySoundRobotStart();
            else if (e == "RobotWal") RobotWal();
        };
    // The button's path is relative to the loading bar's object, not to this one, and an empty
    // path means the bar's object itself.
    if (GameObject* p = At(gameObject(), loadingScene))
        if (auto* bar = p->Get<LoadingScene>())
            if (GameObject* b = At(*p, bar->button))
                if (auto* button = b->Get<engine::Button>()) button->onClick.push_back([this] { Play(); });
    AudioManager::PlayMusicStatic(kMusic);
    StartRoutine(LoadMainMenuStart());
}

// Counted from the start, the entrance plays at 0.1 s, the actor is put at its origin at 0.3 s,
// the attack follows at 2 s and the loading bar at 5 s. The actor is fetched again after each
// wait, since it may be gone by then.
engine::Routine GameLoadStart_Controller::LoadMainMenuStart() {
    co_await engine::Seconds(0.1);
    if (IntroActor* a = Actor()) a->SetAnimation("xuat hien");
    co_await engine::Seconds(0.2);
    if (IntroActor* a = Actor()) a->gameObject().transform.SetLocalPosition({0, 0, 0});
    co_await engine::Seconds(1.7);
    if (IntroActor* a = Actor()) a->SetAnimation("attack");
    co_await engine::Seconds(3);
    if (GameObject* o = At(gameObject(), loadingScene))
        if (auto* bar = o->Get<LoadingScene>()) bar->Load();
}

// Idle leads to another attack after 3 to 5 s. Whenever a clip raises PlayAnimIdle again, the
// cycle goes round once more.
void GameLoadStart_Controller::PlayAnimIdle() {
    if (IntroActor* a = Actor()) a->SetAnimation("idle");
    StartRoutine(ReFire());
}

engine::Routine GameLoadStart_Controller::ReFire() {
    co_await engine::Seconds(engine::Services::random->Range(3.f, 5.f));
    if (IntroActor* a = Actor()) a->SetAnimation("attack");
}

void GameLoadStart_Controller::PlaySoundFire() { AudioManager::PlaySoundStatic("robot_fire"); }

void GameLoadStart_Controller::PlaySoundRobotStart() { AudioManager::PlaySoundStatic("robot_war"); }

void GameLoadStart_Controller::RobotWal() {
    StartRoutine(IEAction(0.5f, 10));
    // The particles and the pulse are each optional, and a missing burn object does not stop the
    // other one.
    for (auto* path : {&burn1, &burn2}) {
        GameObject* o = gameObject().Find(*path);
        if (!o) continue;
        if (auto* ps = o->Get<engine::ParticleSystem>()) ps->Play();
        if (auto* pulse = o->Get<UiPulse>()) pulse->Play();
    }
}

// Shakes the panel by giving it a new random offset every frame, up to `intensity` units either
// way on both axes. The duration counts real time.
engine::Routine GameLoadStart_Controller::IEAction(float time, float intensity) {
    GameObject* p = gameObject().Find(panel);
    if (!p) co_return;
    engine::Random& r = *engine::Services::random;
    float elapsed = 0;
    while (elapsed < time) {
        p->transform.SetLocalPosition({r.Range(-intensity, intensity), r.Range(-intensity, intensity), 0});
        elapsed += engine::Time::unscaledDeltaTime;
        co_await engine::NextFrame();
    }
}

void GameLoadStart_Controller::Play() {
    if (playing_) return;  // the curtain is already closing
    // Both outcomes of the sign-in lead into the game, so a failed one does not keep the player
    // out.
    if (ServiceManager::IsSignInService()) PlayGame();
    else GameService::SignInService([this] { PlayGame(); }, [this] { PlayGame(); });
}

void GameLoadStart_Controller::PlayGame() {
    playing_ = true;
    // Past stage 1 the menu opens. A player still on the first stage goes straight to a battle,
    // which is set up before the scene change is asked for. Both hooks are optional, and no scene
    // name means GamePlay.
    if (GameDatas::StageCurrent() > 1) {
        LoadingManager::LoadScene("GameMenu");
        return;
    }
    if (setUpFirstBattle) setUpFirstBattle();
    else spdlog::info("Start: a normal battle on stage 1");
    std::string first = firstSceneOfNewPlayer ? firstSceneOfNewPlayer() : std::string();
    LoadingManager::LoadScene(first.empty() ? "GamePlay" : first);
}

// ---- GameLoadStart_LoadData

void GameLoadStart_LoadData::ActiveLoad(bool active) {
    Show(gameObject(), loaderObj, active);
    Show(gameObject(), uisObj, !active);
}

void GameLoadStart_LoadData::Start() { StartRoutine(IEAction()); }

engine::Routine GameLoadStart_LoadData::IEAction() {
    Show(gameObject(), uisObj, false);
    Show(gameObject(), loaderObj, false);
    load_ = AsyncDataLoad::Start(asset);
    ActiveLoad(true);
    engine::Text* text = nullptr;
    if (GameObject* t = gameObject().Find(loadText)) text = t->Get<engine::Text>();
    const std::string format = LanguageManager::GetText("start_loadingData");
    // Without a window (the driver, the tests) frames are not paced by real time, so the load is given
    // exactly one frame at 0% and then waited for: the same commands always meet the same frames.
    const bool paced = engine::Engine::Get() && engine::Engine::Get()->options().window;
    // Loading counts as finished at 0.9, so progress is scaled to that: 0.45 reads as 50%.
    while (load_->progress() < 0.9f) {
        if (text) text->text = language::Format(format, {std::to_string(int(load_->progress() / 0.9f * 100))});
        ++frames_;
        co_await engine::NextFrame();
        if (!paced) break;
    }
    // Reached either at 0.9 or after the single unpaced frame, so Take may still have loading to
    // wait for.
    const engine::DataAsset* loaded = load_->Take();
    // An asset of another type stores nothing: the catalog then loads itself on first use.
    if (auto* catalog = dynamic_cast<const ResourcesData*>(loaded)) ResourcesData::SetInstance(catalog);
    // The interface appears only after the catalog has been handed over and the frame has ended.
    co_await engine::EndOfFrame();
    ActiveLoad(false);
    AudioManager::PlayMusicStatic(GameLoadStart_Controller::kMusic);
}

// ---- LoadingScene

void LoadingScene::Load() { StartRoutine(IEAction()); }

void LoadingScene::SetTime(float t, float max) {
    // `t` is the time left, so the bar fills as it falls: 1 of 4 s left gives 0.75, shown as 75%.
    // `max` must not be zero.
    float fill = 1 - t / max;
    if (GameObject* o = gameObject().Find(loader))
        if (auto* img = o->Get<engine::Image>()) img->fillAmount = fill;
    if (GameObject* o = gameObject().Find(countText))
        if (auto* text = o->Get<engine::Text>())
            text->text = language::Format("{0}... {1}%", {LanguageManager::GetText("loading"), std::to_string(int(fill * 100))});
}

engine::Routine LoadingScene::IEAction() {
    // The button stays hidden until the bar is full, so it cannot be pressed early.
    Show(gameObject(), button, false);
    Show(gameObject(), body, false);
    co_await engine::Seconds(0.5);
    Show(gameObject(), body, true);
    float t = kBarSeconds;
    while (t > 0) {
        SetTime(t, kBarSeconds);
        // Game time, unlike the intro's shake: the bar stands still while the game is paused.
        t -= engine::Time::deltaTime;
        co_await engine::NextFrame();
    }
    // The loop ends without drawing the last step, so this call brings the bar to exactly 100%.
    SetTime(0, kBarSeconds);
    // Players still on stage 1 skip this call, as does a scene without an AdManager.
    if (GameDatas::StageCurrent() > 1)
        if (auto* ads = AdManager::Instance()) ads->ShowAOA();
    Show(gameObject(), firstLogin, false);
    Show(gameObject(), button, true);
    Show(gameObject(), body, false);
}

// ---- the small ones

void CoverImage::Fit() {
    auto& rt = engine::RectTransform::Of(gameObject());
    engine::Canvas* canvas = rt.canvas();
    if (!canvas || size.x <= 0 || size.y <= 0) return;
    engine::Vec2 c = canvas->size();
    // The larger ratio covers the whole canvas and keeps the proportions; the smaller would leave
    // bars. On a 1920 by 1080 canvas a 1000 by 1000 picture gets 1.92 and becomes 1920 by 1920,
    // reaching 420 units past the top and the bottom.
    float k = std::max(c.x / size.x, c.y / size.y);
    rt.SetAnchor(engine::RectTransform::Anchor::center);
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = size * k;
}

void VersionDisplay::Start() {
    // The translated text is itself the format that receives the app's version.
    if (auto* text = gameObject().Get<engine::Text>())
        text->text = language::Format(LanguageManager::GetText("version"), {platform::Device::AppVersion()});
}

void MenuScreenShot::Start() {
    // With no pictures to choose from, the image stays as it was authored.
    if (sprites.empty()) return;
    if (auto* img = gameObject().Get<engine::Image>())
        img->image = sprites[size_t(engine::Services::random->Range(0, int(sprites.size())))];
}

}  // namespace redoubt
