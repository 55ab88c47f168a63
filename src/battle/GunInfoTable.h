#pragma once
// The panel of a built gun: opened by tapping the gun, it shows the gun's name, rank, level, current and
// next-level figures, the movement types it hits and its health, and offers upgrade (or finishing a running
// upgrade at once for half the price), sale, repair, the hellfire and the skill with their loading bars and
// automatic switches, and the target order. It follows the gun's own events and the battle's money, and a
// touch anywhere outside it closes it.
#include <map>
#include <string>
#include <vector>

#include "battle/FindTarget.h"
#include "engine/scene/Registry.h"

namespace engine {
class Button;
class Toggle;
class Camera;
}  // namespace engine

namespace redoubt {

class Gun;
class Gun_Data;
class Base_Healthy;
class Gun_Upgrade;
class Gun_HellFire;
class Gun_Skill;
class Gun_FindTarget;
class Gun_Attack;
class GunDatabase;
class TypeFindTargetItem;

/// What the built-gun panel should leave in sight when the gun's range ring leaves it no room, on the
/// canvas: the gun itself (a circle about the ring's centre), which it never covers, and points along the
/// road inside the ring, each standing for `roadStep` of road, which it covers only to keep out of the ring.
struct PanelKeepClear {
    float gunRadius = 0;
    std::vector<engine::Vec2> road;
    float roadStep = 0;
};

/// Where the built-gun panel goes, as the position of its pivot in canvas units: inside `bounds`, clear of
/// the gun's range ring (its centre and radius on the canvas) by `gap` wherever such a place exists, and of
/// those places the one nearest the gun, so that the panel stands beside it. Where the ring leaves no room
/// (a long reach on a narrow screen), the panel must cover some of the ring: it keeps `gap` from the gun,
/// and of those places takes the one that reaches least far into the ring, counting each stretch of the
/// ring's road it covers as that much farther, so that what the gun fires on stays in sight.
engine::Vec2 PanelBesideRing(const engine::Rect& bounds, engine::Vec2 size, engine::Vec2 pivot, engine::Vec2 centre,
                             float radius, float gap, const PanelKeepClear& keep = {});

/// How far the rectangle keeps from the circle: negative when they overlap.
float RectCircleClearance(const engine::Rect& r, engine::Vec2 centre, float radius);

class GunInfoTable : public engine::Component {
public:
    // Child paths of the panel's parts (editor data).
    std::string nameText, sellText, upgradeText, priceUpgradeText, fixText, hellFireText, skillText;
    std::string rankDisplay, levelDisplay, targetDisplay, findTargetDisplay, gunPropertiesCurrent, gunPropertiesNext,
        buttonUpgradeGun;
    std::string upgradeLoadBar, hellFireLoadBar, skillLoadBar, bloodBar;
    std::string autoHellFireToggle, autoSkillToggle;
    std::string lockSkillObj, lockHellFireObj, highlightUpgradeObj, highlightHellFireObj, highlightSkillObj,
        hintHellFireObj, noticeUnlockSkill;
    std::string RangeUIUpgrade, UIUpgrade, BodyUI, ComfirmSell;
    std::vector<std::string> newBnts;
    float ringGap = 10;  ///< Canvas units kept between the panel and the gun's range ring.
    float gunClear = 0.6f;  ///< World units about the gun that the panel never covers, even inside its ring.
    FIELDS(nameText, sellText, upgradeText, priceUpgradeText, fixText, hellFireText, skillText, rankDisplay,
           levelDisplay, targetDisplay, findTargetDisplay, gunPropertiesCurrent, gunPropertiesNext, buttonUpgradeGun,
           upgradeLoadBar, hellFireLoadBar, skillLoadBar, bloodBar, autoHellFireToggle, autoSkillToggle, lockSkillObj,
           lockHellFireObj, highlightUpgradeObj, highlightHellFireObj, highlightSkillObj, hintHellFireObj,
           noticeUnlockSkill, RangeUIUpgrade, UIUpgrade, BodyUI, ComfirmSell, newBnts, ringGap, gunClear)

    static GunInfoTable* Instance() { return instance_; }
    /// Opens the panel for a gun (unless locked); null closes it.
    static void SetGun(engine::GameObject* gunObj);
    static engine::GameObject* GetGunObj();

    int priceUpgrade = 0;
    bool canUpgrade = false;
    bool lockTable = false;
    void Lock(bool value) { lockTable = value; }

    engine::Button* GetButton(const std::string& buttonName) const;
    /// Only that button stays clickable.
    void ActiveOnly(engine::Button* button);
    void ActiveAll();

    void Setup(engine::GameObject* gunObj);
    /// What the upgrade button charges now: half (truncated) while the gun upgrades, else the next level's price.
    int PriceUpgrade() const;

    void UpgradeLevel();
    void Sell();
    void FixGun();
    void UseHellFire();
    void UseSkill();
    void ChangeAutoHellFire();
    void ChangeAutoSkill();
    void ChangeTarget(TypeFindTargetItem& item);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The shown gun's parts.
    Gun* gun = nullptr;
    Gun_Data* gun_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    Gun_Upgrade* gun_Upgrade = nullptr;
    Gun_HellFire* gun_HellFire = nullptr;
    Gun_Skill* gun_Skill = nullptr;
    Gun_FindTarget* gun_FindTarget = nullptr;
    Gun_Attack* gun_Attack = nullptr;
    const GunDatabase* database = nullptr;

private:
    engine::GameObject* Part(const std::string& path) const;
    void Show(const std::string& path, bool on) const;
    void SetText(const std::string& path, const std::string& text) const;
    void SetFill(const std::string& path, float fill, float alpha = -1) const;
    /// Places the panel beside the gun, clear of its range ring.
    void Place(engine::GameObject& gunObj);
    void GeneralSetup();
    void Subscribe();
    void OnHpChanged(float current, float max);
    void OnUpgrade(float progress);
    void OnMoney(int money);
    void OnHellFireLoading(float p);
    void OnHellFireAction(float p);
    void OnSkillLoading(float p);
    void OnSkillAction(float p);
    void Bind();

    bool Shown(const engine::GameObject& g) const { return gunObj_ == g.id(); }

    engine::ObjectId gunObj_;
    /// The guns whose callbacks carry the panel's handlers: each is added once per gun and acts only while
    /// that gun is the one shown, which is what removing them on every change of gun would do.
    std::vector<engine::ObjectId> subscribed_;
    bool moneySubscribed_ = false;
    std::map<std::string, engine::Button*> buttons;
    static inline GunInfoTable* instance_ = nullptr;
};

}  // namespace redoubt
