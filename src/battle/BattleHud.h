#pragma once
// The battle's heads-up display: the counters of money, lives, wave and stage, the next-wave button with
// the countdown that presses it, the speed and pause buttons, the wave and boss banners, the coin a killed
// enemy pops on the first stages and the clock the first tutorial flies onto an item slot. Each reads the
// running battle through its links; the layout is content (templates/battle/hud.yaml).
#include <string>
#include <vector>

#include "battle/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

namespace redoubt {

/// The interface's own short animations: "Pop" (a counter that changed) and "Blink" (the last seconds
/// of the countdown); real time, so they play while the battle is paused.
class HudAnim : public engine::Component {
public:
    float popScale = 1.25f;
    float popTime = 0.25f;
    float blinkScale = 1.12f;
    float blinkTime = 0.5f;
    FIELDS(popScale, popTime, blinkScale, blinkTime)

    /// Plays a state from its start.
    void Play(const std::string& state);
    const std::string& state() const { return state_; }
    void Update() override;

private:
    std::string state_;
    float t_ = 0;
};

/// The root of the battle's interface: the opening move hides and shows everything under it.
class BattleHud : public engine::Component {
public:
    std::vector<std::string> keep = {"Drag"};  ///< Children the opening leaves alone (the drag's catch panels).
    FIELDS(keep)
    static BattleHud* Instance() { return instance_; }
    void SetShown(bool on);
    bool shown() const { return shown_; }
    void Awake() override;
    void OnDestroy() override;

private:
    struct Faded {
        engine::ObjectId id;
        float alpha;
        bool interactable, blocksRaycasts;
    };
    bool shown_ = true;
    std::vector<Faded> faded_;
    static inline BattleHud* instance_ = nullptr;
};

/// The next-wave button. Called with `Action(true)` when a wave waits for its call: it invites the call,
/// then after 3/4 of the battle's next-wave time counts the last quarter down and presses itself.
class ButtonNextWave : public engine::Component, public INextWaveButton {
public:
    std::string textWaveObj = "Idle";        ///< The idle caption.
    std::string textNextWaveObj = "Call";    ///< The caption inviting the call.
    std::string textCountWaveObj = "Count";  ///< The countdown.
    std::string animHighLight = "Glow";      ///< Child with the glow's HudAnim.
    engine::SoundRef bip;
    FIELDS(textWaveObj, textNextWaveObj, textCountWaveObj, animHighLight, bip)

    static ButtonNextWave* Instance() { return instance_; }
    float timeNextWave = 30, timeAutoNextwave = 10;

    void Action(bool autoNext) override;
    void Idle() override;
    /// What the countdown shows now.
    std::string countText() const;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine IECountdown(bool autoNext);
    void Show(bool idle, bool call, bool count);
    engine::GameObject* Child(const std::string& path) const;
    engine::Button* button_ = nullptr;
    engine::RoutineId routine_{};
    static inline ButtonNextWave* instance_ = nullptr;
};

/// Money as a whole number, popping at each change.
class MoneyDisplay : public engine::Component {
public:
    void Start() override;
};

/// The base's lives as a whole number, popping at each change.
class HealthyDisplay : public engine::Component {
public:
    void Start() override;
};

/// "Wave 4/10", "Last wave" on the last one, "***" before the first, in the player's language; without the
/// word, the count alone ("10/10" on the last).
class WaveDisplay : public engine::Component {
public:
    bool showWaveText = true;
    FIELDS(showWaveText)
    void Start() override;
    void Refresh();
};

/// The stage being played.
class StageDisplay : public engine::Component {
public:
    void Start() override;
};

/// The banner at the start of a wave.
class WaveObject : public engine::Component, public IWaveBanner {
public:
    std::string waveText = "Text";
    engine::SoundRef slash;
    float hold = 2.5f;  ///< Real seconds the banner stays after it is switched on.
    FIELDS(waveText, slash, hold)
    void SetWave(int wave, int maxWave) override;
    void SFXSlash();
    void OnEnable() override;

private:
    engine::Routine IEShow();
};

/// The banner announcing a boss: it pops up with the warning sound while the red glare behind it throbs
/// `throbs` times a second, and goes after `hold` real seconds.
class BossWarning : public engine::Component, public IBossBanner {
public:
    std::string bossNameText = "Name";
    std::string glow;  ///< Child path of the glare; may be empty.
    engine::SoundRef sound;
    float hold = 3.5f;  ///< Real seconds the banner stays after it is switched on.
    float throbs = 2;
    FIELDS(bossNameText, glow, sound, hold, throbs)
    void Setup(const std::string& nameKey) override;
    void OnEnable() override;

private:
    engine::Routine IEShow();
};

/// Switches the battle between normal and double speed; its label shows the speed.
class SpeedButton : public engine::Component {
public:
    std::string label = "Label";
    FIELDS(label)
    void Start() override;
    void LateUpdate() override;
};

/// Pauses and resumes the battle; the picture shows what a tap will do.
class PauseButton : public engine::Component {
public:
    std::string icon = "Icon";
    engine::SpriteRef pauseImage, playImage;
    FIELDS(icon, pauseImage, playImage)
    void Start() override;
    void LateUpdate() override;
};

/// The coin a killed enemy pops: it hops a short way, spinning, settles, and goes back to its pool.
class Money : public engine::Component {
public:
    void OnEnable() override;
    engine::Vec3 target{0, 0, 0};

private:
    engine::Routine IEPop();
};

/// The clock the first tutorial flies onto an item slot.
class OclockItem : public engine::Component {
public:
    float speed = 15;
    FIELDS(speed)
    void Action(engine::GameObject* slot);

private:
    engine::Routine IEFly(engine::ObjectId slot);
};

}  // namespace redoubt
