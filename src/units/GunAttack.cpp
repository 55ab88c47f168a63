/*
 * Carries a built gun from its level data to its shots. Gun_Data swaps in the data of a level and
 * announces the change; Gun_Attack answers by switching on the part of that level, and its routine
 * loops over target, shot and wait. Rotating parts aim in Update, beside that loop, and CallAttack
 * only reports whether the barrel already points close enough. A part takes its damage back from
 * the root, which works it out at the moment of the call. The kept target is held as an object id,
 * so a destroyed one reads as none.
 */
#include "units/GunAttack.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/Health.h"
#include "battle/Hits.h"
#include "battle/Motor.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Vip.h"
#include "units/Gun.h"
#include "units/GunPowers.h"
#include "units/GunStates.h"
#include "units/GunUpgrade.h"

namespace redoubt {

REGISTER_COMPONENT(Gun_Data)
REGISTER_COMPONENT(Gun_Attack)
REGISTER_COMPONENT(MiniGun_RootAttack)
REGISTER_COMPONENT(BurnGun_RootAttack)
REGISTER_COMPONENT(SlowlyGun_RootAttack)
REGISTER_COMPONENT(Gun_FindTarget)
REGISTER_COMPONENT(PartGun_Attack)
REGISTER_COMPONENT(PartGunRotate_Attack)

using engine::GameObject;
using engine::Vec2;

// ---- Gun_Data

void Gun_Data::Awake() {
    // Source() answers from database_, so the entry has to be found before anything asks for it.
    database_ = database.empty() ? nullptr : engine::Content::Get().Data<GunDatabase>(database);
    if (!database_ && !database.empty()) spdlog::error("{}: no gun entry '{}'", gameObject().Path(), database);
    if (!gunStaticData.empty()) static_ = engine::Content::Get().Data<GunStaticData>(gunStaticData);
    else if (database_) static_ = database_->GetStaticData();
    Base_Data::Awake();
    // A null answer for level 1 leaves the data already held in place.
    if (database_)
        if (auto d = database_->GetData(1)) currentData = std::move(d);
    base_Healthy = Get<Base_Healthy>();
}

const BaseData* Gun_Data::Source() const {
    if (database_)
        if (const GunData* d = database_->LevelData(1)) return d;
    return Base_Data::Source();
}

// The level is written before the callback goes out, so a listener that reads level or data() sees
// the new state. Gun_Attack relies on the callback to swap its firing part.
void Gun_Data::SetLevel(int value) {
    if (database_)
        if (auto d = database_->GetData(value)) currentData = std::move(d);
    if (base_Healthy) base_Healthy->Init();
    level = value;
    onLevelChanged.Invoke(value);
}

// The fraction is cut, not rounded: 125 put in gives 87.5 and sells for 87.
int Gun_Data::costSell() const { return int(float(cost) * 0.7f); }

// Half the health missing on a gun worth 125 costs 0.5 × 0.7 × 125 = 43.75, so 43. A maximum of
// zero is caught before it becomes a divisor.
int Gun_Data::costFix() const {
    if (!base_Healthy) return 0;
    float m = base_Healthy->maxHp();
    if (m <= 0) return 0;
    return int((1.f - base_Healthy->currentHp() / m) * 0.7f * float(cost));
}

// A gun without a catalog entry counts as finished, since there is no next level to read.
bool Gun_Data::IsMaxLevel() const { return !database_ || level >= database_->LevelCount(); }

MovementType Gun_Data::movementType() const { return database_ ? database_->movementType : MovementType::road; }

// ---- Gun_Attack

void Gun_Attack::Awake() {
    gun_Data = Get<Gun_Data>();
    gun_FindTarget = Get<Gun_FindTarget>();
    gun_HellFire = Get<Gun_HellFire>();
    gun_Skill = gameObject().Get<Gun_Skill>();
    gun_Upgrade = Get<Gun_Upgrade>();
    gun_Dizzy = Get<Gun_Dizzy>();
    gun_Deactivate = Get<Gun_Deactivate>();
    base_Healthy = Get<Base_Healthy>();
    gun = Get<Gun>();
    // The order of the children decides the level: the first is level 1. Both lists grow together,
    // so one index serves both.
    if (GameObject* parts = gameObject().Find(gunPartsParent))
        for (GameObject* c : parts->children()) {
            partObjects_.push_back(c);
            partGun_Attacks.push_back(c->Get<PartGun_Attack>());
        }
    if (gun_Data) gun_Data->onLevelChanged += [this](int l) { OnLevelChanged(l); };
    // The callback reports only later changes, so the level already held is applied by hand once.
    OnLevelChanged(gun_Data ? gun_Data->level : 1);
}

// Level 2 of three parts switches on index 1, switches off 0 and 2, and makes index 1 the firing
// part. A level below 1 or beyond the list leaves part_ null, and Attack then answers false. The
// part hears OnInititial only after it has been switched on.
void Gun_Attack::OnLevelChanged(int level) {
    for (size_t i = 0; i < partObjects_.size(); ++i) partObjects_[i]->SetActive(int(i) + 1 == level);
    part_ = level >= 1 && size_t(level) <= partGun_Attacks.size() ? partGun_Attacks[size_t(level - 1)] : nullptr;
    if (part_) part_->OnInititial();
}

// The target may vanish between two frames of the loop; looking up its id each time avoids holding
// a dangling pointer.
GameObject* Gun_Attack::targetFollow() const {
    GameObject* t = engine::Scene::Get(targetFollow_);
    return t && !t->destroyed() ? t : nullptr;
}

void Gun_Attack::SetTargetFollow(GameObject* t) { targetFollow_ = t ? t->id() : engine::ObjectId{}; }

// Old routines stop before the new one starts, so a reused gun never runs two attack loops.
// Clearing delayActionComplete keeps canAction false until the new loop's opening wait is over.
void Gun_Attack::Init() {
    SetTargetFollow(nullptr);
    delayActionComplete = false;
    StopAllRoutines();
    StartRoutine(IEAttack());
}

void Gun_Attack::OnDestroyObject() {
    SetTargetFollow(nullptr);
    StopAllRoutines();
    OnLevelChanged(1);
}

// Upgrade, health and deactivation are optional and block nothing when absent, but without a Gun
// component the answer is always false.
bool Gun_Attack::canAction() const {
    return gameObject().activeInHierarchy() && !(gun_Upgrade && gun_Upgrade->upgrading) &&
           (!base_Healthy || base_Healthy->IsLife()) && gun && gun->pushOnLand && delayActionComplete &&
           !(gun_Deactivate && gun_Deactivate->count > 0);
}

GameObject* Gun_Attack::GetTarget() { return gun_FindTarget ? gun_FindTarget->FindTarget() : nullptr; }

bool Gun_Attack::Attack(GameObject& target) { return part_ ? part_->CallAttack(target) : false; }

void Gun_Attack::ActiveHellFire() {
    if (gun_HellFire) gun_HellFire->Action();
}

void Gun_Attack::ResetTarget() {
    SetTargetFollow(GetTarget());
    Idle();
}

void Gun_Attack::Idle() {
    if (part_) part_->Idle();
}

// With 0.6 s in the data and a hellfire speed factor of 2, the wait is 0.3 s. A factor of zero is
// skipped because it would be divided by.
float Gun_Attack::timeAttack() const {
    float t = gun_Data && gun_Data->data() ? gun_Data->data()->timeAttack : 1.f;
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    if (s && gun_HellFire && gun_HellFire->isHellFiring && s->xSpeedAttackHellFire != 0) t *= 1 / s->xSpeedAttackHellFire;
    return t;
}

// The VIP ratio is a share added to 1. Base 20 with ratio 0.1, hellfire factor 1.5 and a hack
// gives 0.5 × 1.1 × 1.5 × 20 = 16.5.
float Gun_Attack::damage() const {
    float base = gun_Data && gun_Data->data() ? gun_Data->data()->damage : 0.f;
    const GunStaticData* s = gun_Data ? gun_Data->staticData() : nullptr;
    float h = s && gun_HellFire && gun_HellFire->isHellFiring ? s->xDamageHellFire : 1.f;
    float d = gun_Dizzy && gun_Dizzy->count > 0 ? 0.5f : 1.f;
    return d * (1 + VipBenefit::current().ratioPowerOfGun) * h * base;
}

engine::Routine Gun_Attack::IEAttack() {
    co_await engine::Seconds(1.2);
    delayActionComplete = true;
    while (true) {
        // Both refusals idle the part, but only canAction suspends the loop. When canAttack alone
        // is false, as with an empty magazine, the loop goes on to the search below and keeps its
        // target up to date.
        if (!canAction() || !canAttack()) Idle();
        if (!canAction()) co_await engine::Until([this] { return canAction(); });
        // Read after the wait above, during which the target may have been destroyed.
        GameObject* t = targetFollow();
        if (canAttack() && t && gun_FindTarget && gun_FindTarget->TargetAcceptInRange(*t)) {
            // Automatic powers are tried only with an accepted target in range, so a load is not
            // spent while there is nothing to shoot at.
            if (gun_HellFire && gun_HellFire->AutoHellFire) ActiveHellFire();
            if (gun_Skill && gun_Skill->AutoSkill) gun_Skill->Action();
            // The focus target replaces the kept one only if this gun accepts it in range;
            // otherwise the gun stays with its own.
            if (GameObject* focus = TargetManager::target())
                if (gun_FindTarget->TargetAcceptInRange(*focus)) SetTargetFollow(t = focus);
            // A refused shot, such as a barrel still turning, costs one frame instead of the whole
            // attack time.
            if (!Attack(*t)) {
                co_await engine::NextFrame();
                continue;
            }
            double start = engine::Time::time;
            // timeAttack() is read again at each check, so a hellfire that starts during the wait
            // shortens it: 0.6 s into a 1 s wait, a drop to 0.5 s ends it at once.
            co_await engine::Until([this, start] { return engine::Time::time >= start + timeAttack(); });
            continue;
        }
        t = GetTarget();
        SetTargetFollow(t);
        // A fresh target in range is tried on the next frame. Without one the search rests half a
        // second, which spares a scan every frame.
        if (t && gun_FindTarget->TargetInRange(*t)) {
            co_await engine::NextFrame();
            continue;
        }
        Idle();
        co_await engine::Seconds(0.5);
    }
}

// ---- MiniGun_RootAttack

void MiniGun_RootAttack::Init() {
    // The base Init starts the loop that reads this count through canAttack, so it is cleared
    // first.
    countFire = 0;
    Gun_Attack::Init();
}

bool MiniGun_RootAttack::Attack(GameObject& target) {
    bool fired = Gun_Attack::Attack(target);
    if (!(gun_HellFire && gun_HellFire->isHellFiring)) {
        countFire += 1;
        // With the default of 100, the hundredth counted call makes canAttack false and starts the
        // reload. An earlier reload is stopped first, so only one is pending.
        if (countFire >= countFireMaxInTurn) {
            Idle();
            StopRoutine(reload_);
            reload_ = StartRoutine(IEReload());
        }
    }
    return fired;
}

engine::Routine MiniGun_RootAttack::IEReload() {
    co_await engine::Seconds(timeReload);
    Reload();
}

void MiniGun_RootAttack::ActiveHellFire() {
    Gun_Attack::ActiveHellFire();
    StopRoutine(reload_);
    reload_ = {};
    countFire = 0;
}

// ---- Gun_FindTarget

void Gun_FindTarget::Awake() {
    gun_Data = Get<Gun_Data>();
    gun_Dizzy = Get<Gun_Dizzy>();
    layerHack = LayerMaskOf({"Gun", "Hero"});
}

float Gun_FindTarget::range() const { return gun_Data && gun_Data->data() ? gun_Data->data()->range : 0.f; }

const std::vector<MovementType>& Gun_FindTarget::typeTargets() const {
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<MovementType> none;
    return gun_Data && gun_Data->data() ? gun_Data->data()->typeTarget : none;
}

uint32_t Gun_FindTarget::LayerOpponent() const {
    if (gun_Dizzy && gun_Dizzy->count > 0) return layerHack;
    return Base_FindTarget::LayerOpponent();
}

// The hacked layers include guns, so this gun could find itself. Without a Gun_Dizzy the layers
// are never swapped and the check is not needed.
bool Gun_FindTarget::AcceptTarget(GameObject& target) {
    if (!Base_FindTarget::AcceptTarget(target)) return false;
    return !gun_Dizzy || &target != &gameObject();
}

// ---- PartGun_Attack

void PartGun_Attack::Awake() { gun_Attack = gameObject().GetInParent<Gun_Attack>(); }

float PartGun_Attack::damage() const { return gun_Attack ? gun_Attack->damage() : 0.f; }

// ---- PartGunRotate_Attack

engine::Transform& PartGunRotate_Attack::GunTrans() const {
    // Looked up once: the barrel is part of the level's own template.
    if (!barrel_) {
        GameObject* g = gunTrans.empty() ? nullptr : gameObject().Find(gunTrans);
        // An empty or unknown path falls back to this object, so GunTrans() has something to
        // return.
        barrel_ = g ? g : &gameObject();
    }
    return barrel_->transform;
}

// With a target already kept, the part may fire before its first Update. Otherwise it gets a point
// one unit away at a random angle; 90 degrees, for example, puts it straight above.
void PartGunRotate_Attack::OnInititial() {
    bool has = gun_Attack && gun_Attack->targetFollow();
    if (!has) {
        engine::Random fallback;
        engine::Random& random = engine::Services::random ? *engine::Services::random : fallback;
        float a = float(random.Range(30, 300)) * engine::kDeg2Rad;
        engine::Vec3 p = transform().position();
        posLookAt = p + engine::Vec3{std::cos(a), std::sin(a), 0};
    }
    lookingTarget = has;
}

bool PartGunRotate_Attack::CallAttack(GameObject& target) {
    if (!lookingTarget) return false;
    Attack(target);
    return true;
}

void PartGunRotate_Attack::Update() {
    if (!gun_Attack) return;
    // The point follows the target even while the gun cannot act. When the target is gone, the
    // last point stays and the barrel keeps facing it.
    if (GameObject* t = gun_Attack->targetFollow()) posLookAt = Body::Anchor(*t).position();
    if (!gun_Attack->canAction()) return;
    engine::Transform& g = GunTrans();
    // Each step is worked out again only when what it reads has changed since the last frame: a gun that
    // stands still, facing a point that stands still (no target, or one that waits), turns and looks the
    // same way as before, to the bit.
    Turn& m = turn_;
    Vec2 p = g.position2(), look{posLookAt.x, posLookAt.y};
    bool same = m.known && p == m.at && look == m.look;
    if (!same) {
        Vec2 v = look - p;
        m.at = p, m.look = look, m.known = true;
        m.length = glm::length(v);
        // A point on top of the barrel has no direction; the zero vector avoids the division and
        // the turn below is skipped.
        m.way = m.length > 0.00001f ? v / m.length : Vec2{0, 0};
        m.want = UpToDirection(m.way);
    }
    if (m.length > 0.00001f) {
        float from = g.rotation(), rate = speedRotate * engine::Time::deltaTime;
        // While the barrel is still turning, its rotation differs from the last frame's, so the
        // blend is worked out anew. A change in frame time also changes rate: speed 10 at 0.02 s
        // gives 0.2.
        if (!same || from != m.from || rate != m.rate) {
            m.from = from, m.rate = rate;
            m.blended = BlendRotation(from, m.want, rate);
        }
        g.SetRotation(m.blended);
    }
    float now = g.rotation();
    if (!same || now != m.facing || !m.sighted) {
        m.facing = now, m.sighted = true;
        float r = now * engine::kDeg2Rad;
        // Rotation 0 gives up as (0, 1), and 90 degrees gives (-1, 0).
        Vec2 up{-std::sin(r), std::cos(r)}, u = m.way;
        float lengths = glm::dot(up, up) * glm::dot(u, u);
        float angle = 0;
        // The clamp keeps rounding from pushing the cosine outside acos's domain, which would
        // yield NaN. For an upright barrel, direction (0.28, 0.96) is about 16 degrees off and may
        // fire; (0.6, 0.8) is about 37 and may not. A zero direction leaves the angle at 0, which
        // counts as aimed.
        if (std::sqrt(lengths) >= 1e-15f) angle = std::acos(std::clamp(glm::dot(up, u) / std::sqrt(lengths), -1.f, 1.f)) * engine::kRad2Deg;
        m.looking = angle < 20;
    }
    lookingTarget = m.looking;
}

// Straightens the barrel for the next time the part is shown. The values kept in turn_ do no harm
// then, because Update compares them with the barrel's real rotation.
void PartGunRotate_Attack::OnDisable() { GunTrans().SetLocalRotation(0); }

}  // namespace redoubt
