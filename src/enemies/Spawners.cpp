/*
 * Children reach the field through one function, which checks the road, takes an enemy from the
 * wave spawner, counts it, initialises it and sets it on its lane. The walker calls it straight
 * from its routine; the launcher and the dying enemy shoot a capsule, which carries kind, lane and
 * index in its own fields and calls it on landing. Lanes come from the parent's motor and travel
 * as bare pointers, so they must outlive a capsule in flight.
 */
#include "enemies/Spawners.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "battle/Affect.h"
#include "battle/GamePlay.h"
#include "battle/Waves.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Routine.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Curves.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(Enemy_SpawnChild)
REGISTER_COMPONENT(Enemy_SpawnChild_Motor)
REGISTER_COMPONENT(Hexagomic_SpawnChild)
REGISTER_COMPONENT(Enemy_SpawnChildOnDie)
REGISTER_COMPONENT(SpawnEnemyBullet)

using engine::GameObject;
using engine::Vec3;

namespace {
// Without a random service the lower bound is returned, so a drawn lane is 0 and an advance is its
// minimum.
int RandomInt(int lo, int hiExclusive) {
    return engine::Services::random ? engine::Services::random->Range(lo, hiExclusive) : lo;
}

// Falls back to the component's own transform when the path is empty or names no child.
engine::Transform& PartOr(engine::Component& c, const std::string& path) {
    if (!path.empty())
        if (GameObject* o = c.gameObject().Find(path)) return o->transform;
    return c.transform();
}
}  // namespace

GameObject* SpawnChildOnRoad(EnemyID kind, Vec3 at, const Lanes* lanes, int lane, int index) {
    // Once the battle's end is called nothing more comes into the field: a spawner that was the last enemy
    // sets down no child in its death sequence, and its capsule lands empty.
    if (GamePlay_Controller::EndCalled()) return nullptr;
    if (!lanes || lanes->empty() || lane < 0 || lane >= int(lanes->size()) || (*lanes)[size_t(lane)].empty()) {
        spdlog::warn("Spawn: a {} child has no road to walk from its point; it is not sent", NameOf(kind));
        return nullptr;
    }
    auto* waves = GamePlay_SpawnEnemies::Instance();
    GameObject* child = waves ? waves->GetEnemy(kind) : nullptr;
    if (!child) {
        spdlog::error("Spawn: cannot make a child of kind {}", NameOf(kind));
        return nullptr;
    }
    // Counted only once a child exists, so a refused or failed spawn leaves the field's count as
    // it was.
    GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
    if (auto* init = child->Get<ObjectInit>()) init->Init();
    child->transform.SetPosition(at);
    const Lane& points = (*lanes)[size_t(lane)];
    // The index may come from a parent on a longer lane: 20 on a lane of 13 points becomes 12.
    // Empty lanes were refused above, so the upper bound is at least 0.
    index = std::clamp(index, 0, int(points.size()) - 1);
    if (auto* motor = child->Get<Enemy_Motor>()) motor->SetPath(lanes, lane, index);
    return child;
}

// ---- Enemy_SpawnChild

void Enemy_SpawnChild::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Data = Get<Base_Data>();
    base_Healthy = Get<Base_Healthy>();
    enemy_Motor = Get<Enemy_Motor>();
}

void Enemy_SpawnChild::Init() {
    // A pooled enemy is initialised again at each use; stopping the old loop first keeps a single
    // one running.
    StopAllRoutines();
    IsAction = false;
    StartRoutine(IEAction());
}

bool Enemy_SpawnChild::canAction() const { return base_Healthy && base_Healthy->IsLife(); }

// Life is checked again before each batch, and the wait is read after it, so data changed
// meanwhile counts at once. Without enemy data the wait is 5 s.
engine::Routine Enemy_SpawnChild::IEAction() {
    while (true) {
        co_await engine::Until([this] { return canAction(); });
        IsAction = true;
        co_await IESpawn();
        IsAction = false;
        const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
        co_await engine::Seconds(e ? e->timeSpawnAction : 5.f);
    }
}

// The count is fixed when the batch starts. The pause also follows the last child: a batch of 3
// sets them down at 0, 1 and 2 s and ends at 3 s, and only then does the wait for the next batch
// begin.
engine::Routine Enemy_SpawnChild::IESpawn() {
    const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
    const int count = e ? e->countSpawn : 0;
    for (int i = 0; i < count; ++i) {
        const Lanes* lanes = enemy_Motor ? enemy_Motor->GetPath() : nullptr;
        // Each child draws its own lane but keeps the parent's point index, which is clamped to
        // the drawn lane.
        int lane = lanes && !lanes->empty() ? RandomInt(0, int(lanes->size())) : 0;
        Vec3 at = transform().position();
        if (SpawnChildOnRoad(spawnID, at, lanes, lane, enemy_Motor ? enemy_Motor->GetCurrentIndex() : 0) && !spawnEffect.empty())
            PoolingManager::GetObjectPooled(spawnEffect, Vec3{at.x, at.y, at.z + 0.05f});
        if (clipAnimation) clipAnimation->SetAnimation(stateSpawn, 0.2f);
        PlaySound("enemy_spawn");
        co_await engine::Seconds(1);
    }
}

// ---- Enemy_SpawnChild_Motor

void Enemy_SpawnChild_Motor::Awake() {
    Enemy_Motor::Awake();
    enemy_SpawnChild = Get<Enemy_SpawnChild>();
}

float Enemy_SpawnChild_Motor::speedCurrent() const {
    // The flag is raised and lowered by the spawn routine around a batch, so the walker moves
    // again without any call to the motor.
    if (enemy_SpawnChild && enemy_SpawnChild->IsAction) return 0;
    return Enemy_Motor::speedCurrent();
}

// ---- capsules

CapsuleAim AimCapsule(const Lanes& lanes, int currentIndex, int advanceMin, int advanceMax) {
    // Needs at least one lane, which the caller checks. The advance includes both bounds: from
    // point 10 with 4 to 5 it gives 14 or 15, held at 12 on a lane of 13 points. An empty lane
    // gives index -1.
    CapsuleAim aim;
    aim.lane = RandomInt(0, int(lanes.size()));
    int advance = RandomInt(advanceMin, advanceMax + 1);
    int last = int(lanes[size_t(aim.lane)].size()) - 1;
    aim.index = std::min(currentIndex + advance, last);
    return aim;
}

bool ShootCapsule(const engine::TemplateRef& bulletSource, EnemyID spawnID, Vec3 from, const Enemy_Motor& motor,
                  int advanceMin, int advanceMax) {
    const Lanes* lanes = motor.GetPath();
    if (!lanes || lanes->empty()) {
        spdlog::warn("Spawn: a capsule of {} has no road ahead to land on; none is shot", NameOf(spawnID));
        return false;
    }
    CapsuleAim aim = AimCapsule(*lanes, motor.GetCurrentIndex(), advanceMin, advanceMax);
    // A negative index means the drawn lane has no points; leaving here takes nothing from the
    // pool.
    if (aim.index < 0) return false;
    GameObject* o = PoolingManager::GetObjectPooled(bulletSource, from);
    auto* capsule = o ? o->Get<SpawnEnemyBullet>() : nullptr;
    if (!capsule) {
        // An object without the capsule component is switched off again instead of staying on the
        // field.
        if (o) o->SetActive(false);
        return false;
    }
    // These fields must be set before Fire: a capsule without a mover lands inside that call, and
    // landing reads them.
    capsule->path = lanes;
    capsule->lane = aim.lane;
    capsule->currentIndex = aim.index;
    capsule->spawnID = spawnID;
    capsule->Fire((*lanes)[size_t(aim.lane)][size_t(aim.index)]);
    return true;
}

// ---- Hexagomic_SpawnChild

void Hexagomic_SpawnChild::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    base_Data = Get<Base_Data>();
    base_Healthy = Get<Base_Healthy>();
    base_Affect = Get<Base_Affect>();
    enemy_Motor = Get<Enemy_Motor>();
}

void Hexagomic_SpawnChild::Init() {
    StopAllRoutines();
    StartRoutine(IEAction());
}

bool Hexagomic_SpawnChild::canAction() const {
    if (!base_Healthy || !base_Healthy->IsLife()) return false;
    return !(base_Affect && (base_Affect->IsFreeze() || base_Affect->IsStun()));
}

void Hexagomic_SpawnChild::Spawn() {
    const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
    const int count = e ? e->countSpawn : 0;
    Vec3 from = PartOr(*this, posSpawn).position();
    // The whole volley leaves in one frame, and each capsule draws its own lane and advance.
    for (int i = 0; i < count && enemy_Motor; ++i) ShootCapsule(bulletSource, spawnID, from, *enemy_Motor, 4, 5);
    if (clipAnimation) clipAnimation->SetAnimation(stateSpawn, 0.2f);
    PlaySound("capsule_launch");
}

engine::Routine Hexagomic_SpawnChild::IEAction() {
    while (true) {
        // A freeze or stun holds back a volley that is due, but the wait between volleys runs on
        // through it.
        co_await engine::Until([this] { return canAction(); });
        Spawn();
        const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
        co_await engine::Seconds(e ? e->timeSpawnAction : 5.f);
    }
}

// ---- Enemy_SpawnChildOnDie

void Enemy_SpawnChildOnDie::Awake() {
    base_Healthy = Get<Base_Healthy>();
    enemy_Motor = Get<Enemy_Motor>();
}

void Enemy_SpawnChildOnDie::Start() {
    if (base_Healthy) base_Healthy->onKnockedDown += [this] { OnKnockedDown(); };
}

void Enemy_SpawnChildOnDie::OnKnockedDown() {
    if (!enemy_Motor) return;
    if (ShootCapsule(bulletSource, spawnID, PartOr(*this, posSpawn).position(), *enemy_Motor, 3, 5))
        PlaySound("capsule_launch");
}

// ---- SpawnEnemyBullet

void SpawnEnemyBullet::Awake() { pointMovement = Get<PointMovement>(); }

void SpawnEnemyBullet::Fire(Vec3 position) {
    engine::Vec2 d = engine::Vec2{position.x, position.y} - transform().position2();
    // A landing point practically at the muzzle gives no direction, so the capsule keeps the
    // rotation it has.
    if (glm::length(d) >= 1e-5f) transform().SetRotation(UpToDirection(d));
    if (!pointMovement) {
        transform().SetPosition(position);
        Land();
        return;
    }
    // The capsule keeps its own depth in flight; landing gives the child the road's depth.
    pointMovement->SetDestination(Vec3{position.x, position.y, transform().position().z}, [this] { Land(); });
}

void SpawnEnemyBullet::Land() {
    Vec3 at = transform().position();
    const Lanes* lanes = path;
    // The local copy serves this landing; the field is cleared so that a capsule waiting in the
    // pool keeps no road from an earlier flight.
    path = nullptr;
    if (lanes && lane >= 0 && lane < int(lanes->size()) && !(*lanes)[size_t(lane)].empty()) {
        const Lane& l = (*lanes)[size_t(lane)];
        Vec3 road = l[size_t(std::clamp(currentIndex, 0, int(l.size()) - 1))];
        at.z = road.z;
    }
    // No child comes when the road is missing or the battle's end has been called; the capsule
    // then vanishes without effect or sound.
    if (SpawnChildOnRoad(spawnID, at, lanes, lane, currentIndex)) {
        if (!landEffect.empty()) PoolingManager::GetObjectPooled(landEffect, Vec3{at.x, at.y, at.z - 0.05f});
        PlaySound("enemy_spawn");
    }
    gameObject().SetActive(false);
}

}  // namespace redoubt
