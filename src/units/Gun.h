#pragma once
// A gun: dragged from the build bar onto a free gun point, built there for its price, tapped to open the
// built-gun panel, removed when it is sold or knocked down. Its range circle and its build animations.
#include <functional>

#include "battle/Combat.h"
#include "battle/DragDrop.h"
#include "engine/input/Pointer.h"

namespace redoubt {

class Gun_Data;
class GunPoint;
class GunRangeObject;

/// Shows or hides the range of what the player has selected.
struct IRangeDisplay {
    virtual ~IRangeDisplay() = default;
    virtual void ShowRange(bool show) = 0;
};

/// The root of a gun. While it is dragged it is invisible to targeting and damage, at level 1 and no cost,
/// its parts drawn at 1.5 times their size; built, it stands on its point and attacks.
class Gun : public engine::Component, public IObjectDrag, public IVisible, public IRangeDisplay,
            public engine::IPointerClick {
public:
    std::string partParent = "Parts";  ///< Child path of the parent of the gun's visible parts.
    std::string rangerObj = "Range";   ///< Child path of the range circle.
    FIELDS(partParent, rangerObj)

    /// Raised after the gun has been removed.
    Multicast<> onRemoved;
    /// The point the gun stands on; while dragged, the point it snaps to, or null.
    GunPoint* gunPoint() const;
    bool pushOnLand = false;

    void OnBegin() override;
    void OnCancel() override;
    void OnDrag(engine::Vec3 pos) override;
    void OnDrop(engine::Vec3 pos) override;
    bool Active() override { return true; }
    bool SlowsBattle() const override { return true; }
    bool IsVisible() override { return pushOnLand; }
    void ShowRange(bool show) override;
    void OnPointerClick(engine::PointerEventData& e) override;

    /// Builds the gun on the point and pays its build price from the battle's money.
    void BuildOn(GunPoint& point);
    /// Removes a built gun: the point is freed, the gun cleaned up and back in the pool. No money moves.
    void DestroyGun();

    Gun_Data* gun_Data() const { return gun_Data_; }
    GunRangeObject* range() const { return range_; }

    void Awake() override;

private:
    void SetPartScale(float s);
    engine::Ref<GunPoint> gunPoint_;
    Gun_Data* gun_Data_ = nullptr;
    GunRangeObject* range_ = nullptr;
};

/// The circle that shows a gun's range: sized to the range of each level the gun reaches (its sprite is
/// drawn for a range of 1), tinted red or green while the gun is placed.
class GunRangeObject : public engine::Component {
public:
    void SetColor(engine::Color c);
    void Active(bool active) { gameObject().SetActive(active); }
    void Awake() override;
    void OnEnable() override;

private:
    void Fit();
    engine::Sprite* spriteRenderer = nullptr;
    Gun_Data* gun_Data = nullptr;
};

/// The build animations of a gun: its own clip, and the hologram of the base and of the gun.
class GunSetup : public engine::Component, public IObjectInit {
public:
    std::string animHologramBase, animHologramGun;  ///< Child paths of animators; may be empty.
    FIELDS(animHologramBase, animHologramGun)
    void Awake() override;
    void Init() override;
};

}  // namespace redoubt
