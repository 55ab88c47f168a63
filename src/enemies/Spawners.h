#pragma once
// Enemies that bring more enemies onto the field during a wave: a walker that stops and sets children
// down beside itself, a launcher that shoots capsules ahead along the road, and an enemy that shoots one
// capsule as it dies. Every child is an ordinary pooled enemy of the kind `spawnID`, put on its parent's
// road and counted among the enemies on the field, so the battle is not won while it lives.
#include <string>

#include "battle/Enemy.h"

namespace redoubt {

class ClipAnimation;

/// Puts a fresh enemy of `kind` at `at` on lane `lane` of `lanes`, walking from point `index` on, and counts
/// it on the field. Null, with nothing counted, when the kind cannot be made, when the point lies on no lane
/// of a road (the child would stand where no road leads to the base) or once the battle's end is called.
engine::GameObject* SpawnChildOnRoad(EnemyID kind, engine::Vec3 at, const Lanes* lanes, int lane, int index);

/// The walker: right after it is initialised, and then `timeSpawnAction` seconds after each batch, it sets
/// down `countSpawn` children one a second, playing `stateSpawn` at each, and stands still meanwhile.
class Enemy_SpawnChild : public engine::Component, public IObjectInit, public IObjectDestroy {
public:
    EnemyID spawnID = EnemyID::none;
    std::string stateSpawn = "spawn";
    bool IsAction = false;
    engine::TemplateRef spawnEffect;  ///< Shown where each child is set down; may be empty.
    FIELDS(spawnID, stateSpawn, IsAction, spawnEffect)

    void Init() override;
    void OnDestroyObject() override { IsAction = false; }
    bool canAction() const;
    void Awake() override;

private:
    engine::Routine IEAction();
    engine::Routine IESpawn();
    ClipAnimation* clipAnimation = nullptr;
    Base_Data* base_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    Enemy_Motor* enemy_Motor = nullptr;
};

/// The walker's motor: it stands still while a batch is set down.
class Enemy_SpawnChild_Motor : public Enemy_Motor {
public:
    float speedCurrent() const override;
    void Awake() override;

private:
    Enemy_SpawnChild* enemy_SpawnChild = nullptr;
};

/// Where a capsule lands: a lane drawn at random and a point `advanceMin` to `advanceMax` ahead of the
/// shooter's, held at the lane's last point.
struct CapsuleAim {
    int lane = 0;
    int index = 0;
};
CapsuleAim AimCapsule(const Lanes& lanes, int currentIndex, int advanceMin, int advanceMax);

/// Shoots one capsule from `from` to a point ahead on the shooter's road; false when the shooter has no
/// road or the capsule cannot be made.
bool ShootCapsule(const engine::TemplateRef& bulletSource, EnemyID spawnID, engine::Vec3 from, const Enemy_Motor& motor,
                  int advanceMin, int advanceMax);

/// The launcher: every `timeSpawnAction` seconds, once it may act (alive, neither frozen nor stunned), it
/// shoots `countSpawn` capsules 4 to 5 points ahead on its road and plays `stateSpawn`.
class Hexagomic_SpawnChild : public engine::Component, public IObjectInit {
public:
    EnemyID spawnID = EnemyID::none;
    std::string stateSpawn = "spawn";
    std::string posSpawn;              ///< Child path the capsules leave from; empty: this object.
    engine::TemplateRef bulletSource;
    FIELDS(spawnID, stateSpawn, posSpawn, bulletSource)

    void Init() override;
    bool canAction() const;
    void Spawn();
    void Awake() override;

private:
    engine::Routine IEAction();
    ClipAnimation* clipAnimation = nullptr;
    Base_Data* base_Data = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    Base_Affect* base_Affect = nullptr;
    Enemy_Motor* enemy_Motor = nullptr;
};

/// Shoots one capsule 3 to 5 points ahead on its road when its enemy is knocked down.
class Enemy_SpawnChildOnDie : public engine::Component {
public:
    EnemyID spawnID = EnemyID::none;
    std::string posSpawn;
    engine::TemplateRef bulletSource;
    FIELDS(spawnID, posSpawn, bulletSource)

    void OnKnockedDown();
    void Awake() override;
    void Start() override;

private:
    Base_Healthy* base_Healthy = nullptr;
    Enemy_Motor* enemy_Motor = nullptr;
};

/// The capsule: flies to its landing point on the road and opens there into an enemy of `spawnID`, which
/// walks on from that point. Only a landed capsule counts on the field.
class SpawnEnemyBullet : public engine::Component {
public:
    EnemyID spawnID = EnemyID::none;
    int lane = 0;
    int currentIndex = 0;
    engine::TemplateRef landEffect;  ///< Shown where it lands and opens; may be empty.
    FIELDS(spawnID, lane, currentIndex, landEffect)

    const Lanes* path = nullptr;

    void Fire(engine::Vec3 position);
    void Awake() override;

private:
    void Land();
    class PointMovement* pointMovement = nullptr;
};

}  // namespace redoubt
