#pragma once
// The battle's screen joined to the running battle: the links its interface and camera read (money,
// lives, waves, speed, pause, the call of the next wave), the camera shake and boss music the battle asks
// for, the music by wave group, the help a player can earn by watching a video, and the hidden panel of
// the testers.
#include <map>
#include <string>
#include <vector>

#include "battle/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

struct AudioPackClip;

/// Fills the interface's links from the battle's state and controller when the battle scene starts, and
/// answers the battle's shakes and boss music through the camera rig and the music player. The links
/// empty themselves when the scene unloads.
class GamePlay_ScreenLink : public engine::Component, public ICameraShake, public IBattleMusic {
public:
    std::string buttonViewMap = "Hud/ViewMap";  ///< Switches the map's highlight of its gun points.
    FIELDS(buttonViewMap)

    void Awake() override;
    void Start() override;

    void Vibrate(float time, float intensity) override;
    void PlayMusicBoss() override;
};

/// The battle's music: a short jingle, then a track of the group the battle has reached, over and over
/// until the battle ends; a boss track from the late group as soon as a boss comes. The waves fall into
/// an early (A), middle (B) and late (C) group.
class GamePlay_SoundTrack : public engine::Component {
public:
    std::string tweenSound = "battle_tween";   ///< Sound key of the jingle.
    std::vector<std::string> soundTracksA = {"battle_a"};
    std::vector<std::string> soundTracksB = {"battle_b"};
    std::vector<std::string> soundTracksC = {"battle_c"};
    FIELDS(tweenSound, soundTracksA, soundTracksB, soundTracksC)

    static GamePlay_SoundTrack* Instance() { return instance_; }
    /// Wave index (from 0) to its group: the first 30 % A, the next 60 % B (one fewer when A and B
    /// would cover every wave), the rest C.
    static std::map<int, std::string> AssignWavesToGroups(int waves);
    /// A late track for the rest of the battle, unless the battle is ending.
    static void PlayMusicBoss();

    std::map<int, std::string> AssignWaves;
    /// The key of what plays now ("" for nothing), and its group.
    const std::string& playing() const { return playing_; }
    const std::string& group() const { return group_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    /// The scene's desert decoration, shown while the jingle plays.
    static void SetDesert(bool on);
    engine::Routine IEMusic();
    void Play(const std::string& key);
    static float Length(const std::string& key);
    static const std::string& Pick(const std::vector<std::string>& list);
    std::string playing_, group_;
    engine::RoutineId routine_{};
    static inline GamePlay_SoundTrack* instance_ = nullptr;
};

/// The extra-lives button: shown while the base is below its starting lives and videos are left; a
/// watched video gives `healthyPlus` lives.
class GamePlay_PlusHealthyHandle : public engine::Component {
public:
    std::string buttonPlusHealthy = "Hud/PlusHealthy";
    int countWatchVideo = 2;
    int healthyPlus = 1;
    bool fullHealthy = true;
    FIELDS(buttonPlusHealthy, countWatchVideo, healthyPlus, fullHealthy)

    static int maxHealthy();
    void Start() override;
    void OnDestroy() override;
    void ShowWatchVideoPushHealthy();
    void OnVideoWatched();
    void Check();

private:
    void Release();
};

/// A button that adds battle money a limited number of times in a battle.
class ButtonAddMoneyBase : public engine::Component {
public:
    std::string bonusText = "Bonus";
    int bonus = 100;
    std::string mask = "Mask";
    int max = 3;
    int count = 0;
    FIELDS(bonusText, bonus, mask, max, count)

    virtual bool activate() const { return count < max; }
    virtual void Setup();
    void Start() override;
    void AddMoney();
};

/// The money button paid for by watching a video ("board_video"); its caption counts the uses.
class ButtonAddMoneyWatchVideo : public ButtonAddMoneyBase {
public:
    std::string text = "Caption";
    FIELDS_EXTEND(ButtonAddMoneyBase, text)

    void Setup() override;
    void Start() override;
    void OnDestroy() override;
    void Watch();
};

/// The alert of an enemy near the base: each time it is switched on it sounds, pulses and, after
/// `hold` real seconds, goes again.
class SosAlert : public engine::Component {
public:
    engine::SoundRef sound;
    float hold = 2.5f;
    FIELDS(sound, hold)
    void OnEnable() override;

private:
    engine::Routine IEHold();
};

/// The testers' hidden panel: five quick presses anywhere (each within 0.2 s of the last) open a row
/// of buttons that win or lose the battle at once, or add or take 1000 money.
class GameTools : public engine::Component {
public:
    /// The child with the buttons "Win", "Lose", "Add", "Take", "Close" and "NewGun".
    std::string panel = "Panel";
    bool activate = false;
    FIELDS(panel, activate)

    double timeClick = -1;
    int clickCount = 0;
    int gunIntroduced = -1;  ///< The catalog's index of the gun "NewGun" introduced last.

    /// Introduces the next gun of the catalog that the gun bar can offer (the first after the last).
    void IntroduceNextGun();

    /// A press of the pointer at unscaled time `now`.
    void Press(double now);
    void SetActivate(bool on);
    void Start() override;
    void Update() override;
};

}  // namespace redoubt
