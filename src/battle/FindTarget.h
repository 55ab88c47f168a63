#pragma once
// Target finding: every attacker chooses its targets through a Base_FindTarget, which gathers the opposing
// units around a check point through the physics broad phase, keeps the ones it may attack and orders them:
// inside the range first, then by the attacker's sort mode. The player's focus target comes first whenever
// the finder may attack it.
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "engine/input/Pointer.h"

namespace redoubt {

enum class TypeFindTarget { nearest, exitMost, weakest, strongest, farest };

class Base_FindTarget : public engine::Component {
public:
    std::vector<std::string> layerOpponent;  ///< The physics layers of the other side.
    TypeFindTarget typeFindTarget = TypeFindTarget::nearest;
    float rangeExtension = 2;  ///< How far beyond the range candidates are gathered.
    float rangeExclude = 0;    ///< Units nearer than this to the check point are refused.
    FIELDS(layerOpponent, typeFindTarget, rangeExtension, rangeExclude)

    virtual float range() const = 0;
    virtual engine::Vec2 posCheck() const = 0;
    virtual const std::vector<MovementType>& typeTargets() const = 0;
    virtual uint32_t LayerOpponent() const;

    float GetRange() const { return range(); }
    const std::vector<MovementType>& GetTypeTargets() const { return typeTargets(); }

    /// The point of the target's first collider nearest the check point lies strictly within the range.
    virtual bool TargetInRange(engine::GameObject& target);
    /// Visible, healthy, switched on, on an opposing layer, alive, of a movement type it can hit, and not
    /// nearer than `rangeExclude`.
    virtual bool AcceptTarget(engine::GameObject& target);
    bool AcceptTypeTarget(engine::GameObject& target);
    bool TargetAcceptInRange(engine::GameObject& target) { return AcceptTarget(target) && TargetInRange(target); }

    /// Every accepted unit whose collider overlaps the circle of `range + rangeExtension`, those in range
    /// first, each side in the sort mode's order (an object with two colliders in the circle is listed
    /// twice).
    std::vector<engine::GameObject*> FindTargets();
    /// The focus target when it is accepted and in range, else the first of FindTargets, else null. It may
    /// lie outside the range when nothing accepted is in it: callers test TargetInRange before attacking.
    engine::GameObject* FindTarget();

private:
    mutable std::vector<std::string> maskNames_;
    mutable uint32_t mask_ = 0;
};

/// A finder that reads its range and target types from a unit's attack data, around its own position; the
/// deriving finder says in Awake whose data it is.
class Data_FindTarget : public Base_FindTarget {
public:
    float range() const override;
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override;

protected:
    const Base_Data* data_ = nullptr;
};

/// The finder of a unit with attack data in itself or a parent, reaching a little past the data's range.
class Drone_FindTarget : public Data_FindTarget {
public:
    void Awake() override;
};

/// The player's focus target: the unit last tapped, until another is tapped or it is switched off.
class TargetManager {
public:
    static engine::GameObject* target();
    /// Hides the mark of the focus target, shows that of `unit`, and keeps it (null: none).
    static void Select(engine::GameObject* unit);

private:
    static inline engine::ObjectId target_;
};

/// Makes its unit the focus target when it is tapped, and shows the focus mark ("TargetSelected") on it.
class SelectTarget : public engine::Component, public ITarget, public engine::IPointerClick {
public:
    void Select(bool value) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnDisable() override;
    engine::GameObject* mark() const;

private:
    engine::ObjectId eff_;
};

}  // namespace redoubt

ENUM_NAMES(redoubt::TypeFindTarget, nearest, exitMost, weakest, strongest, farest)
