#pragma once
// The start scene, "GameLoadStart": the intro, the catalog load, the loading bar and the play button.
//
// Its three components start together. GameLoadStart_Controller plays the intro and, 5 s in, starts the
// bar; GameLoadStart_LoadData loads the data catalog behind "Loading... N%"; LoadingScene fills the bar for
// five seconds and then shows the play button, about 10.5 s of game time after the scene began however long
// the catalog takes. Play signs in and goes to the menu, or, for a player who has not yet won stage 1,
// straight into the first battle.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

class AsyncDataLoad;

/// One named animation of the intro character: a skeleton clip, and a fade-in of its object.
struct IntroState {
    std::string name;
    std::string clip;   ///< A SkeletonClip asset; its short name is what the skeleton plays.
    float fadeIn = 0;   ///< Seconds over which the character's group goes from clear to full.
    FIELDS(name, clip, fadeIn)
};

/// The intro character: plays named states on the SkeletonAnimator of its object; the clips' events name
/// operations of the controller (PlayAnimIdle, PlaySoundFire, PlaySoundRobotStart, RobotWal).
class IntroActor final : public engine::Component {
public:
    std::vector<IntroState> states;
    FIELDS(states)

    std::function<void(const std::string& event)> onEvent;
    /// Plays a state from its start; `loop` is the clip's own.
    bool SetAnimation(const std::string& name);
    const std::string& current() const { return current_; }

    void Awake() override;

private:
    std::string current_;
};

/// A burst on the interface: each Play() scales the object from `from` to `to` while it fades out. With
/// `repeat`, it plays by itself every so many seconds of real time while it is shown.
class UiPulse final : public engine::Component {
public:
    engine::Vec2 from{0.4f, 0.4f}, to{1.6f, 1.6f};
    float seconds = 0.6f;
    float alpha = 1;
    float repeat = 0;
    FIELDS(from, to, seconds, alpha, repeat)
    void Awake() override;
    void OnEnable() override;
    void Play();

private:
    engine::Routine IERepeat();
};

class LoadingScene;

class GameLoadStart_Controller final : public engine::Component {
public:
    std::string StarAnim = "Panel/Star";   ///< The intro character (an IntroActor).
    std::string loadingScene;             ///< The object of the LoadingScene; empty: this one.
    std::string burn1 = "Panel/Burn1", burn2 = "Panel/Burn2";
    std::string panel = "Panel";           ///< What the screen shake moves.
    FIELDS(StarAnim, loadingScene, burn1, burn2, panel)

    static constexpr const char* kMusic = "loadStart_soundTrack";

    /// Set by the battle setup: a normal battle on stage 1. Until then only logged.
    static inline std::function<void()> setUpFirstBattle;
    /// The scene a player who has not won stage 1 enters instead of the first battle; empty: the battle.
    static inline std::function<std::string()> firstSceneOfNewPlayer;

    void Play();
    void PlayGame();
    void PlayAnimIdle();
    void PlaySoundFire();
    void PlaySoundRobotStart();
    void RobotWal();

    void Start() override;

private:
    engine::Routine LoadMainMenuStart();
    engine::Routine ReFire();
    engine::Routine IEAction(float time, float intensity);
    IntroActor* Actor();
    bool playing_ = false;
};

class GameLoadStart_LoadData final : public engine::Component {
public:
    std::string uisObj = "Controls";
    std::string loaderObj = "Loader";
    std::string loadText = "Loader/Text";
    std::string asset = "ResourcesData";
    FIELDS(uisObj, loaderObj, loadText, asset)

    void ActiveLoad(bool active);
    void Start() override;
    /// Frames the catalog took, as shown.
    int framesLoading() const { return frames_; }

private:
    engine::Routine IEAction();
    std::shared_ptr<AsyncDataLoad> load_;
    int frames_ = 0;
};

class LoadingScene final : public engine::Component {
public:
    std::string button = "Controls/Play";
    std::string loader = "Controls/Bar/Fill";
    std::string countText = "Controls/Bar/Count";
    std::string body = "Controls/Bar";
    std::string firstLogin = "Controls/FirstLogin";
    FIELDS(button, loader, countText, body, firstLogin)

    static constexpr float kBarSeconds = 5;

    void Load();
    void SetTime(float t, float max);

private:
    engine::Routine IEAction();
};

/// "Version: {0}" with the game's version.
class VersionDisplay final : public engine::Component {
public:
    void Start() override;
};

/// Shows one of its pictures, drawn at random, when it starts.
class MenuScreenShot final : public engine::Component {
public:
    std::vector<engine::SpriteRef> sprites;
    FIELDS(sprites)
    void Start() override;
};

/// Keeps a picture of `size` covering its canvas on any screen shape: scaled to fill, centred, cropped.
class CoverImage final : public engine::Component {
public:
    engine::Vec2 size{1280, 720};
    FIELDS(size)
    void Start() override { Fit(); }
    void LateUpdate() override { Fit(); }
    void Fit();
};

/// A place kept in the start scene for the game services' own objects; it does nothing.
class GameCenter final : public engine::Component {};

}  // namespace redoubt
