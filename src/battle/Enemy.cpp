/*
 * Takes a basic enemy from spawn to removal: its stats are copied and scaled, a lane mover carries
 * it at its current speed, and it leaves by dying, which pays, or by reaching the road end, which
 * costs the base a life. The parts find each other in Awake and hook the mover's events in Start.
 * Init begins a new life, renewing stats, health and the SOS flag. Both exits write the shared
 * battle counters, and an enemy whose data has `counted` cleared leaves the field count alone.
 */
#include "battle/Enemy.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "battle/Affect.h"
#include "battle/GamePlay.h"
#include "battle/PathMovement.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/GameDatas.h"
#include "foundation/QuestValue.h"
#include "foundation/Settings.h"

namespace redoubt {

REGISTER_COMPONENT(Enemy_Data)
REGISTER_COMPONENT(Enemy_Healthy)
REGISTER_COMPONENT(Enemy_Motor)
REGISTER_COMPONENT(Enemy_EndRoad)
REGISTER_COMPONENT(Enemy_Destroy)
REGISTER_COMPONENT(Enemy_Animate)
REGISTER_COMPONENT(Enemy_Tag)
REGISTER_COMPONENT(Enemy_BossNotification)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// ---- Enemy_Data

void Enemy_Data::Awake() {
    // An empty `database` is a legal set-up and stays silent; only a name that finds nothing is
    // logged. Either way `entry_` is null and Source() falls back to the base data. It is set
    // before Base_Data::Awake so that Source() already answers for the kind from there on.
    entry_ = database.empty() ? nullptr : engine::Content::Get().Data<EnemyDatabase>(database);
    if (!entry_ && !database.empty()) spdlog::error("{}: no enemy kind '{}'", gameObject().Path(), database);
    Base_Data::Awake();
}

const BaseData* Enemy_Data::Source() const { return entry_ ? &entry_->data : Base_Data::Source(); }

MovementType Enemy_Data::movementType() const { return entry_ ? entry_->movementType : MovementType::road; }

// Reads the battle's globals at the moment of the call, so an enemy initialised in wave 7 keeps
// the factors of wave 7 after the wave changes.
EnemyScaleInput Enemy_Data::BattleInput(EnemyID kind) {
    EnemyScaleInput in;
    in.kind = kind;
    in.mode = GameSetup::gameMode;
    in.level = GameSetup::gameLevel;
    in.stage = GameSetup::stageSelect;
    in.wave = GamePlay_Data::WaveCurrent();
    in.wins = GameDatas::GetCountPlayStage(in.stage, in.level);
    in.tournament = GameTournamentSetup::tournamentType;
    in.arenaRank = ArenaSetup::rankCurrent;
    return in;
}

namespace {
/// The ramp of the fair tournament and the arena.
EnemyScale ContestRamp(int w) {
    // The pairs are damage, then health. Past wave 10 both grow by 0.3 a wave without limit: wave
    // 12 gives 2.8 + 0.6 = 3.4 damage and 2.2 + 0.6 = 2.8 health.
    if (w <= 2) return {1, 1};
    if (w <= 4) return {1.4f, 1.4f};
    if (w <= 6) return {2, 1.6f};
    if (w <= 9) return {2, 2};
    if (w == 10) return {2.8f, 2.2f};
    return {2.8f + 0.3f * float(w - 10), 2.2f + 0.3f * float(w - 10)};
}
}  // namespace

// Works from the input alone, apart from the tournament's fixed factors, and changes no state.
// Factors multiply onto each other, starting from 1.
EnemyScale Enemy_Data::Scale(const EnemyScaleInput& in) {
    EnemyScale k;
    auto both = [&](float f) { k.damage *= f, k.hp *= f; };
    const int s = in.stage, w = in.wave;
    switch (in.mode) {
        case GameMode::normal: {
            // Stages 1 to 4 have no wave ramp. From stage 5, wave 1 still gives 1, and wave 11
            // gives 1.7 damage and 1.6 health.
            if (s >= 5) {
                k.damage *= 1 + 0.07f * float(w - 1);
                k.hp *= 1 + 0.06f * float(w - 1);
            }
            GameLevel level = in.level;
            if (in.kind == EnemyID::spider_t1 && level == GameLevel::veryHard) level = GameLevel::hard;
            both(level == GameLevel::hard ? 1.5f : level == GameLevel::veryHard ? 2.f : 1.f);
            // Tests the level of the battle, not the one lowered for spider_t1 above. On veryHard,
            // stage 61, wave 1, most kinds get 2 * 1.3 * 2 = 5.2, while spider_t1 gets 1.5 * 1.3 *
            // 2 = 3.9.
            if (in.level == GameLevel::veryHard && s >= 61) both(1.3f);
            if (s == 1 && in.kind == EnemyID::tk_t2) k.hp *= 0.3f;
            if (s >= 1 && s <= 4 && in.kind == EnemyID::tk_t1) k.hp *= 0.5f;
            // The highest band must be tested first, because only one applies: stage 45 takes 1.7
            // and not also 1.5 and 1.2.
            if (s >= 70) both(2.4f);
            else if (s >= 50) both(2);
            else if (s >= 40) both(1.7f);
            else if (s >= 30) both(1.5f);
            else if (s >= 20) both(1.2f);
            if (s >= 2 && s <= 9 && in.wins > 30) both(1 + std::max(0.1f * float(in.wins - 30), 2.f));
            break;
        }
        case GameMode::tournament: {
            const auto& fixed = EnemyDataTournamentFixed::Instance();
            if (in.tournament == TournamentType::normal) {
                // Unlike the normal ramp, this one already counts on wave 1 (1.25 health, 1.2
                // damage); wave 4 gives 2 and 1.8.
                k.hp *= 1 + 0.25f * float(w);
                k.damage *= 1 + 0.2f * float(w);
                k.hp *= fixed.valueEndlessRanking.xHp;
                k.damage *= fixed.valueEndlessRanking.xDamage;
            } else {
                k = ContestRamp(w);
                k.hp *= fixed.valueFairRanking.xHp;
                k.damage *= fixed.valueFairRanking.xDamage;
            }
            break;
        }
        case GameMode::arena: {
            static const float kRank[10] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 2, 2.5f, 2.7f, 3, 4};
            // The rank multiplies the wave's ramp: rank 6 on wave 5 gives 2 * 2 = 4 damage and 1.6
            // * 2 = 3.2 health.
            k = ContestRamp(w);
            // A rank outside the ladder takes its nearest rung.
            both(kRank[std::clamp(in.arenaRank, 1, 10) - 1]);
            break;
        }
        default: break;
    }
    return k;
}

// The order matters. The factors are multiplied into the enemy's own copy, so it must be reset
// first or they would pile up from life to life, and health is initialised last so that it starts
// from the scaled `maxHp`.
void Enemy_Data::Init() {
    ResetData();
    counted = true;
    if (auto* a = dynamic_cast<AttackData*>(currentData.get())) {
        EnemyScale k = Scale(BattleInput(entry_ ? entry_->enemyID : EnemyID::none));
        a->damage *= k.damage;
        a->maxHp *= k.hp;
    }
    if (auto* h = Get<Base_Healthy>()) h->Init();
}

// ---- Enemy_Healthy

void Enemy_Healthy::Awake() {
    Base_Healthy::Awake();
    if (GameSetup::gameMode != GameMode::normal) return;
    // A stage without an entry keeps the ratios set on the component; at the default of 0 percent
    // the roll never succeeds.
    auto it = GameBalance::dic.find("Map" + std::to_string(GameSetup::stageSelect));
    if (it == GameBalance::dic.end()) return;
    balanceRatio = it->second.ratio;
    balanceRatioDamage = it->second.ratioDamage;
}

void Enemy_Healthy::TakeDamage(engine::Component* taker, float loss) {
    // Without a random service the roll is 99, so only a ratio of 100 or more still applies the
    // factor.
    int roll = engine::Services::random ? engine::Services::random->Range(0, 100) : 99;
    if (roll < balanceRatio) loss *= balanceRatioDamage;
    loss *= ratioTakeDamage;
    Base_Healthy::TakeDamage(taker, loss);
}

// ---- Enemy_Motor

void Enemy_Motor::Awake() {
    Base_Motor::Awake();
    pathMovement_ = Get<PathMovement>();
}

void Enemy_Motor::Start() {
    Base_Motor::Start();
    if (!pathMovement_) return;
    pathMovement_->moveNext += [this](Vec3 next) { OnStep(next); };
    // A callback rather than a number, so a pause or an effect that starts later shows the next
    // time the mover asks for the speed.
    pathMovement_->speedMultiply = [this] { return speedCurrent(); };
}

// Falls back to the enemy's own transform when the named child does not exist, so callers always
// get something to turn.
engine::Transform& Enemy_Motor::Turning() const {
    if (!rotateObj.empty())
        if (GameObject* o = gameObject().Find(rotateObj)) return o->transform;
    return transform();
}

// Only the pointer to the lanes is kept, so they must outlive its use through GetPath(). Null or
// empty lanes replace the kept pointer but leave the mover on the path it had.
void Enemy_Motor::SetPath(const Lanes* lanes, int indexLane, int currentIndex) {
    path_ = lanes;
    if (!lanes || lanes->empty() || !pathMovement_) return;
    indexLane = std::clamp(indexLane, 0, int(lanes->size()) - 1);
    const Lane& lane = (*lanes)[size_t(indexLane)];
    if (!lane.empty()) {
        // Clamped at both ends: -1 looks at point 0, and index 3 of a four-point lane looks at
        // point 3 again. The inner max also keeps a negative index from becoming a huge size_t.
        size_t next = std::min(size_t(std::max(currentIndex + 1, 0)), lane.size() - 1);
        Turning().SetRotation(GetRotate(lane[next]));
    }
    pathMovement_->SetPath(&lane, currentIndex);
}

void Enemy_Motor::SetPath(const std::vector<Vec3>* points, int currentIndex) {
    if (pathMovement_) pathMovement_->SetPath(points, currentIndex);
}

float Enemy_Motor::speedCurrent() const { return pause ? 0.f : Base_Motor::speedCurrent(); }

float Enemy_Motor::speedRatio() const {
    // A zero root speed would divide by zero. The result is negative while the mover runs
    // backwards.
    if (!pathMovement_ || speedRoot == 0) return 0;
    return pathMovement_->currentSpeed / speedRoot;
}

float Enemy_Motor::distanceExit() { return pathMovement_ ? pathMovement_->distanceToEnd() : 0.f; }

int Enemy_Motor::GetCurrentIndex() const { return pathMovement_ ? pathMovement_->currentIndex : 0; }

const std::vector<Vec3>* Enemy_Motor::GetPoints() const { return pathMovement_ ? pathMovement_->points() : nullptr; }

namespace {
/// The way from the turning part to a point, backwards when the enemy backs up.
float RotateToward(const engine::Transform& turning, Vec3 point, float speed) {
    Vec2 d = Vec2{point.x, point.y} - turning.position2();
    float a = engine::AngleOf(d);
    return speed >= 0 ? a : a - 180;
}
}  // namespace

float Enemy_Motor::GetRotate(Vec3 point) const { return RotateToward(Turning(), point, speedCurrent()); }

void Enemy_Motor::OnStep(Vec3 next) {
    // A standing or paused enemy keeps its heading.
    if (speedCurrent() == 0) return;
    // The turning part is looked up once a step.
    engine::Transform& t = Turning();
    // On the point itself there is no direction to take an angle from.
    if (Vec2{next.x, next.y} == t.position2()) return;
    float want = RotateToward(t, next, speedCurrent());
    // The cosine of half the angle reaches 1 as the two headings meet; the threshold below skips
    // turns smaller than about 0.16 degrees.
    float half = engine::DeltaAngle(t.rotation(), want) * engine::kDeg2Rad / 2;
    if (std::fabs(std::cos(half)) > 0.999999f) return;  // already facing the way ahead
    // The turn follows the distance walked, so a slowed enemy also turns more slowly: 5 * speed 2
    // * 0.02 s = 0.2. The absolute value keeps the rate positive when it is pushed back.
    float rate = rotateMultiply * std::fabs(pathMovement_->currentSpeed) * engine::Time::deltaTime;
    t.SetRotation(BlendRotation(t.rotation(), want, rate));
}

// ---- Enemy_EndRoad

void Enemy_EndRoad::Awake() {
    base_Healthy_ = Get<Base_Healthy>();
    pathMovement_ = Get<PathMovement>();
}

void Enemy_EndRoad::Start() {
    if (!pathMovement_) return;
    pathMovement_->moveNext += [this](Vec3) {
        if (!callSos && pathMovement_->IsNearEnd(5)) {
            if (auto* c = GamePlay_Controller::Instance()) c->CallSos();
            callSos = true;
        }
    };
    pathMovement_->end += [this] {
        // An enemy that is already dead must not cost a life. This test also guards OnEnd, which
        // uses `base_Healthy_` without checking it.
        if (base_Healthy_ && base_Healthy_->IsLife()) OnEnd();
    };
}

void Enemy_EndRoad::OnEnd() {
    GamePlay_Data::SetHealthy(GamePlay_Data::Healthy() - 1);
    if (auto* d = Get<Enemy_Data>(); !d || d->counted) GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    base_Healthy_->SetCurrentHp(0);
    // Cleaned up like any removal, so that no effect or mark stays on it in the pool.
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else PoolingObject::DestroyObject(gameObject());
}

// ---- Enemy_Destroy

int Enemy_Destroy::Reward(int price) {
    // A price of 20 pays 100 on stage 1 and 40 on stage 2; in other modes it stays 20 whatever
    // stage is selected.
    if (GameSetup::gameMode == GameMode::normal) {
        if (GameSetup::stageSelect == 1) return price * 5;
        if (GameSetup::stageSelect == 2) return price * 2;
    }
    return price;
}

void Enemy_Destroy::OnKnockedDown() {
    // Stays 0 when the enemy's data is not an EnemyData; the kill is counted all the same.
    int price = 0;
    if (auto* d = Get<Enemy_Data>())
        if (const EnemyData* e = d->enemyData()) price = e->price;
    if (GameSetup::stageSelect >= 1 && GameSetup::stageSelect <= 3) {
        Vec3 at = transform().position();
        PoolingManager::GetObjectPooled(std::string("Money"), Vec3{at.x, at.y, at.z + 0.2f});
    }
    paid = Reward(price);
    GamePlay_Data::SetMoney(GamePlay_Data::Money() + paid);
    if (auto* d = Get<Enemy_Data>(); !d || d->counted) GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() - 1);
    QuestValue::SetCountKillEnemies(QuestValue::countKillEnemies() + 1);
    Object_Destroy::OnKnockedDown();
}

// ---- Enemy_Animate

void Enemy_Animate::Awake() {
    motor_ = Get<Enemy_Motor>();
    affect_ = Get<Base_Affect>();
    if (GameObject* o = anim.empty() ? &gameObject() : gameObject().Find(anim)) animator_ = o->Get<engine::Animator>();
}

void Enemy_Animate::Update() {
    float ratio = motor_ ? motor_->speedRatio() : 0.f;
    // Smoothing runs before the effects are applied, so the walk takes a second to go from 0 to 1,
    // yet a freeze or stun stops it at once. At `s` 0.8 a slow gives 0.4.
    s = engine::MoveTowards(s, ratio, engine::Time::deltaTime);
    if (!animator_) return;
    float effects = 1;
    if (affect_) effects = (affect_->IsSlow() ? 0.5f : 1.f) * (affect_->IsFreeze() || affect_->IsStun() ? 0.f : 1.f);
    animator_->speed = s * effects;
}

// ---- Enemy_Tag

GameObject* Enemy_Tag::target() { return engine::Scene::Get(target_); }

void Enemy_Tag::Awake() {
    // The catalog's kind replaces the one set in the field; without an entry the field's value
    // stands.
    if (auto* d = Get<Enemy_Data>())
        if (d->entry()) id = d->entry()->enemyID;
}

void Enemy_Tag::OnEnable() {
    // These are shared by all tags, so each enemy switched on replaces the one before.
    enemyID = id;
    target_ = gameObject().id();
}

void Enemy_Tag::OnDestroy() {
    enemyID = EnemyID::none;
    target_ = {};
}

// ---- Enemy_BossNotification

void Enemy_BossNotification::Init() {
    auto* d = Get<Enemy_Data>();
    // The banner's key is made from the catalog kind, so an enemy without an entry shows none.
    if (d && d->entry())
        if (auto* c = GamePlay_Controller::Instance()) c->CallWarningBoss(GamePlay_Controller::WarningKey(d->entry()->enemyID));
}

}  // namespace redoubt
