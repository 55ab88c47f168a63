#pragma once
// The hero bar: one slot per hero position of the battle. Once the battle has settled each slot makes its
// hero at the map's hero entrance and walks it to the slot's hero point; it shows the hero's health, greys
// its picture while the hero is down, counts down the hero's return, and counts the charges of its active
// skill with their reload. Moving a hero and using its skill start from the slot's widgets; tapping the
// slot opens the hero panel.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "foundation/Ids.h"

namespace redoubt {

class HeroDatabase;
class HeroUI_Reborn;
class HeroUI_SkillManager;

class HeroTable : public engine::Component {
public:
    bool canInitHero = true;  ///< The heroes are made only while this holds.
    float delay = 0.5f;       ///< Seconds of battle time before the heroes come.
    FIELDS(canInitHero, delay)

    static HeroTable* Instance() { return instance_; }
    /// Fills the slots in child order; slots beyond the list stay locked.
    void Setup(const std::vector<HeroID>& heroesUsed);
    void SkipRebornAllHero();
    void ActiveSkillHeroes(bool value);
    std::vector<class HeroUI*> slots() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine IEInit();
    static inline HeroTable* instance_ = nullptr;
};

/// One slot of the bar and the hero it made.
class HeroUI : public engine::Component {
public:
    std::string icon = "Active/Icon", iconSkill = "Active/Skill/Icon";
    std::string lockObj = "Lock", activeObj = "Active", skillObj = "Active/Skill";
    std::string nameText = "Active/Name";
    FIELDS(icon, iconSkill, lockObj, activeObj, skillObj, nameText)

    engine::GameObject* hero() const;
    const HeroDatabase* database = nullptr;
    HeroUI_Reborn* heroUI_Reborn = nullptr;
    HeroUI_SkillManager* heroUI_SkillManager = nullptr;
    float timeReborn = 0;
    bool firstReborn = false;

    void Setup(const HeroDatabase* heroDatabase);
    void InitHero();
    void OnHeroKnockedDown();
    void ActiveSkill(bool value);
    /// The slot's place among its siblings: its hero point.
    int index() const;

private:
    engine::GameObject* Part(const std::string& path) const;
    engine::ObjectId hero_;
};

/// The countdown of a knocked-down hero's return, drawn as a draining fill over the slot.
class HeroUI_Reborn : public engine::Component {
public:
    std::string load = "Active/Reborn";  ///< Child path of the image filled while the countdown runs.
    std::string timeText = "Active/Reborn/Time";
    engine::TemplateRef debris{"fx/heroes/Debris"};
    engine::TemplateRef rebornEffect{"fx/heroes/HeroReborn"};
    FIELDS(load, timeText, debris, rebornEffect)

    bool skipReborn = false;
    bool running = false;
    void Reborn(float time);
    void SkipReborn() { skipReborn = true; }
    void Awake() override;

private:
    engine::Routine IEReborn(float time);
    HeroUI* heroUI = nullptr;
};

/// The slot's health bar, with the warning under 15 %.
class HeroUI_Blood : public engine::Component {
public:
    std::string bloodBar = "Fill", sos = "Sos";
    FIELDS(bloodBar, sos)
    void Start() override;
    void OnHpChanged(float current, float max);
};

/// The skill's charges: how many are ready, the running skill's time and the reload of the next one.
class HeroUI_SkillManager : public engine::Component {
public:
    std::string load = "Active/Skill/Load", loadUsing = "Active/Skill/Using", iconUI = "Active/Skill/Icon";
    std::string countSkillObj = "Active/Skill/Count", loadedObj = "Active/Skill/Loaded";
    std::string countText = "Active/Skill/Count/Text", ratioText = "Active/Skill/Ratio";
    FIELDS(load, loadUsing, iconUI, countSkillObj, loadedObj, countText, ratioText)

    float timeAction = 0;
    int max = 0;
    bool skillUsing = false;
    float t = 0;

    int count() const { return c_; }
    void SetCount(int value);
    void SetupDefault();
    void Action(float timeLoad, int max);
    void StopAction();
    void HighLight();
    void setRatioText(float value);
    static std::string RatioText(float value);

private:
    engine::Routine IECharge(float timeLoad);
    engine::GameObject* Part(const std::string& path) const;
    void SetFill(const std::string& path, float fill) const;
    int c_ = 0;
};

/// Greys the slot's picture while its hero is down.
class IconHeroUI : public engine::Component {
public:
    void Start() override;
    void OnHpChanged(float current);
};

}  // namespace redoubt
