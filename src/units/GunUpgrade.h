#pragma once
// A gun's timed level-up (the gun does not fire while it runs; paying again finishes it at once), the ring
// that eases from the old range to the new one, and the percent label above the gun.
#include "battle/Combat.h"

namespace redoubt {

class Gun_Data;

class Gun_Upgrade : public engine::Component, public IObjectDestroy {
public:
    engine::TemplateRef rangeScalerSource;
    FIELDS(rangeScalerSource)

    Multicast<float> onUpgrade;  ///< Progress 0..1 during a level-up, 1 at its completion.
    Multicast<> onBegin, onComplete;
    bool upgrading = false;
    float progressUpgrade = 0;

    float timeUpgrade() const;
    /// Starts a level-up unless one runs. The caller has checked the last level and paid.
    void Upgrade(std::function<void()> callBack = {});
    /// Completes a running level-up at once, then calls back; nothing when none runs.
    void UpgradeNow(std::function<void()> callBack = {});
    void OnDestroyObject() override;
    void Awake() override;

private:
    engine::Routine IEUpgrade(std::function<void()> callBack);
    void UpgradeComplete();
    engine::RoutineId routine_;
    Gun_Data* gun_Data = nullptr;
};

/// The label above a gun that shows its level-up progress in percent, with a bar under it.
class GunUpgradeProgressObject : public engine::Component, public IObjectDestroy {
public:
    std::string progressFill = "Bar/Fill";  ///< Child path of the sprite filled with the progress.
    engine::TemplateRef progressText;      ///< The world label that shows the percent; empty: none.
    engine::Vec2 textOffset{0, 1.5f};       ///< From this object, in world units: above the gun.
    float holdComplete = 0.6f;              ///< Seconds of battle time "100%" stands before the label goes.
    FIELDS(progressFill, progressText, textOffset, holdComplete)
    std::string text;  ///< "{0}%" of the last progress.
    int percent = 0;
    bool shown = false;
    void Start() override;
    void OnDestroy() override;
    /// A gun removed mid-upgrade drops its level-up without completing it: the label goes with it.
    void OnDestroyObject() override;
    /// The label's object, once made.
    engine::GameObject* label() const;

private:
    void Show(bool on);
    void SetProgress(float p);
    engine::Routine IEHide();
    engine::ObjectId label_;
    engine::RoutineId hide_;
};

/// The ring of a range change: eases from the old range to the new, stays a second, fades and goes.
class RangerScaler : public engine::Component {
public:
    void Show(float valueCurrent, float valueTarget);
    void Awake() override;

private:
    engine::Routine IEShow(float from, float to);
    engine::Sprite* spriteRenderer = nullptr;
};

}  // namespace redoubt
