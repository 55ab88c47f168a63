#pragma once
// Battlefield items: what the player drags from the item bar onto the map. The bar makes the item when the
// drag starts; the drag controller moves it; a drop puts it to work. An item counts as used (and is taken
// from the bar's count) exactly once, when it really goes into action: a cancelled drag or a refused drop
// costs nothing.
#include <functional>
#include <vector>

#include "battle/Combat.h"
#include "battle/DragDrop.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// Item damage with the player's VIP bonus.
float ItemDamage(float damage);
/// A unit an item may hurt: it takes damage, shows itself, and moves in one of `types` (or not at all).
bool AcceptItemTarget(engine::GameObject& unit, const std::vector<MovementType>& types);

class Item : public engine::Component, public IObjectDrag {
public:
    bool pinPosition = false;
    engine::Vec3 postionAnchor{0, 0, 0};
    std::function<void()> onDrop;

    void OnBegin() override = 0;
    void OnCancel() override;
    void OnDrag(engine::Vec3) override {}
    /// Pinned rule (within 3 of the anchor, z ignored), then Action.
    void OnDrop(engine::Vec3 pos) override;
    bool Active() override { return true; }

    virtual void Action(engine::Vec3 pos);

protected:
    /// Reports the use to the bar once; later calls do nothing.
    void Used();
    /// Puts the item on the ground at the drop point.
    void Lay(engine::Vec3 pos);
};

/// Beeps, then blows up once where it lies.
class FreeBomb : public Item {
public:
    std::string rangeDisplay = "Range", iconStart = "Icon", body = "Body";
    engine::TemplateRef explosiveSource;
    std::vector<std::string> layerTarget{"Enemy"};
    float range = 3, damage = 3;
    float fuse = 1.6f;  ///< Seconds from the drop to the blast.
    int beeps = 3;
    std::vector<MovementType> targetTypes{MovementType::road, MovementType::sea};
    FIELDS(rangeDisplay, iconStart, body, explosiveSource, layerTarget, range, damage, fuse, beeps, targetTypes)

    float Damage() const { return ItemDamage(damage); }
    void OnBegin() override;
    void Action(engine::Vec3 pos) override;
    void PlaySoundBip();
    void Explosive();

private:
    engine::Routine IEAction();
};

/// A short fuse, a blast, then three rings of damage growing out to `range`.
class BigBomb : public Item {
public:
    std::vector<std::string> layerTarget{"Enemy"};
    float range = 3, damage = 3;
    std::string body = "Body", rangeDisplay = "Range";
    engine::TemplateRef rangeObjSource, explosiveSource;
    std::vector<MovementType> targetTypes{MovementType::road, MovementType::sea};
    FIELDS(layerTarget, range, damage, body, rangeDisplay, rangeObjSource, explosiveSource, targetTypes)

    float Damage() const { return ItemDamage(damage); }
    void OnBegin() override;
    void Action(engine::Vec3 pos) override;

private:
    engine::Routine IEAction();
    engine::Routine IEAttack(bool end);
};

/// Calls a bomber across the map, through the world origin and the drop point.
class B52 : public Item {
public:
    std::vector<std::string> layerTarget{"Enemy"};
    float range = 2, damage = 100;
    int countRocket = 65;
    std::string rangeObj = "Range";
    engine::TemplateRef b52ActionObjSource;
    FIELDS(layerTarget, range, damage, countRocket, rangeObj, b52ActionObjSource)

    float Damage() const { return ItemDamage(damage); }
    void OnBegin() override;
    void Action(engine::Vec3 pos) override;
};

/// The bomber: flies to 2 units short of the strike centre, drops its salvo and flies out.
class B52Action : public engine::Component {
public:
    std::vector<std::string> layerTarget;
    float damage = 0;
    int countRocket = 0;
    std::string body = "Body";
    std::vector<std::string> posThrows;  ///< Child paths of the launch points.
    engine::TemplateRef rocketSource;
    FIELDS(layerTarget, damage, countRocket, body, posThrows, rocketSource)

    void Fire(engine::Vec3 to, engine::Vec3 posFire, float range);
    void Action(float range, engine::Vec3 position);
    void Vibrate();
};

/// The plane's entry point, first stop and exit for a strike at `drop` (z of the plane -6).
struct B52Path {
    engine::Vec3 start, stop, exit;
};
B52Path B52Route(engine::Vec2 drop);

}  // namespace redoubt
