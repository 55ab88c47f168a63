/*
 * Runs the flight from its countdown to the hand-over to the battle scene. The controller starts a
 * count on the Timer, whose callbacks first bring in the boss and later record the lesson and
 * close the curtain. Meanwhile spawn routines take craft from the pool and copy a lane of the
 * moving plane into them, and the ship's attack loop takes shots from the same pool. Shots find
 * craft by a physics overlap and hurt them through IDamageable. Timer, plane and curtain are
 * reached through static pointers set in their Awake, so callers must cope with null.
 */
#include "shooter/SpaceShooter.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/BattleCamera.h"
#include "battle/CameraViews.h"
#include "battle/GameSetup.h"
#include "battle/Hits.h"
#include "battle/Map.h"
#include "battle/PhaseInput.h"
#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Catalog.h"
#include "foundation/GameDatas.h"
#include "foundation/Pooling.h"
#include "foundation/SceneLoading.h"
#include "foundation/StartScene.h"
#include "foundation/UnitData.h"
#include "tutorials/Lessons.h"

namespace redoubt {

// SpaceShooter_Spaceship_Attack is absent because its Attack is pure virtual: only a concrete gun
// such as Scarlett's can be created.
REGISTER_COMPONENT(Timer)
REGISTER_COMPONENT(SpaceShooter_GamePlay_Controller)
REGISTER_COMPONENT(SpaceShooter_Background)
REGISTER_COMPONENT(SpaceShooter_Plane)
REGISTER_COMPONENT(SmoothLoadingManager)
REGISTER_COMPONENT(SpaceShooter_InGame_ButtonSettings)
REGISTER_COMPONENT(SpaceShooter_GamePlay_SpawnEnemies)
REGISTER_COMPONENT(SpaceShooter_Enemy)
REGISTER_COMPONENT(SpaceShooter_Enemy_Destroy)
REGISTER_COMPONENT(SpaceShooter_Spaceship_Controller)
REGISTER_COMPONENT(SpaceShooter_Scarlett_Attack)
REGISTER_COMPONENT(Spaceship_Animation)
REGISTER_COMPONENT(BulletStraight)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The fallback is static so that successive calls carry on one generator instead of starting a new
// one each time.
engine::Random& Rng() {
    static engine::Random fallback(45);
    return engine::Services::random ? *engine::Services::random : fallback;
}

// May return null when neither lookup finds a camera, so callers must check.
engine::Camera* MainCamera() {
    engine::Camera* cam = CameraManager::GetCamera("main");
    return cam ? cam : engine::Camera::main();
}

}  // namespace

// ---- the countdown

void Timer::Awake() { instance_ = this; }
// Clears the pointer only while it is still this object's; a newer Timer that woke before this one
// died keeps its place.
void Timer::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Rounds to the nearest second and shows negative times as zero. 3725 gives 3725 / 3600 = 1, 62 %
// 60 = 2 and 3725 % 60 = 5, so "01:02:05".
std::string Timer::Format(double seconds) {
    long s = std::max(0L, std::lround(seconds));
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

// The routine runs on the Timer itself. Without a Timer nothing starts, and neither callback is
// called.
void Timer::StartCount(double seconds, std::function<void(double)> onCount, std::function<void()> callback) {
    if (instance_) instance_->StartRoutine(instance_->IEAction(seconds, std::move(onCount), std::move(callback)));
}

// The label is written before the decrement and onCount is called after it, in the same step: from
// 45, the label reads 00:00:45 while onCount gets 44. The last onCount gets 0, and callback
// follows one wait later, after the group is hidden.
engine::Routine Timer::IEAction(double seconds, std::function<void(double)> onCount, std::function<void()> callback) {
    GameObject* g = gameObject().Find(group);
    if (g) g->SetActive(true);
    double left = seconds;
    while (left > 0) {
        if (GameObject* t = gameObject().Find(timeText))
            if (auto* text = t->Get<engine::Text>()) text->text = Format(left);
        left -= 1;
        if (onCount) onCount(left);
        co_await engine::Seconds(1);
    }
    // Looked up again because the pointer from before the waits may be stale by now.
    if ((g = gameObject().Find(group))) g->SetActive(false);
    if (callback) callback();
}

// ---- the flow

void SpaceShooter_GamePlay_Controller::Start() {
    AudioManager::PlayMusicStatic("game_soundTrack_8");
    if (GameSetup::stageSelect != 1) return;
    // Both lambdas hold this while the Timer runs them, so the controller must live as long as the
    // count does.
    Timer::StartCount(countSeconds, [this](double left) { OnCount(left); }, [this] { OnTimerDone(); });
}

void SpaceShooter_GamePlay_Controller::OnCount(double remaining) {
    // Exact comparison works because whole numbers less 1 stay exact in a double. bossAt must be a
    // value the count hits: from 45, 8 matches once, while 8.5 would never match.
    if (remaining != bossAt) return;
    bossIn = true;
    Camera_Vibrate::Vibrate(2);
    AudioManager::PlaySoundStatic("boss_warning");
    SpaceShooter_GamePlay_SpawnEnemies::InitEnemy(ResourcesData::Instance().GetEnemyDatabase(EnemyID::spider_t2));
}

// The stage, level and mode are set before the load so that the next scene finds them. Marking the
// lesson also changes the answer of the first-scene hook at the end of the file.
void SpaceShooter_GamePlay_Controller::OnTimerDone() {
    GameSetup::stageSelect = 1;
    GameSetup::gameLevel = GameLevel::normal;
    GameSetup::gameMode = GameMode::normal;
    Lessons::Mark(Lessons::kSpaceShooter);
    SmoothLoadingManager::LoadScene("GamePlay");
}

// ---- scrolling

void SpaceShooter_Background::Update() {
    auto* sprite = Get<engine::Sprite>();
    // The height test also guards the division below.
    if (!sprite || height <= 0) return;
    float v = sprite->uvOffset.y + speed() * float(engine::Time::deltaTime) / height;
    // Keeps only the fraction, so the offset stays between 0 and 1 and loses no precision over a
    // long flight.
    sprite->uvOffset.y = v - std::floor(v);
}

void SpaceShooter_Plane::Awake() { instance_ = this; }
void SpaceShooter_Plane::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void SpaceShooter_Plane::Update() {
    Vec3 p = transform().localPosition();
    p.y -= speed() * float(engine::Time::deltaTime);
    transform().SetLocalPosition(p);
}

// Looks at direct children only. The result points into lists the paths hold, so use it at once;
// InitEnemy copies the points it needs.
std::vector<const std::vector<Vec3>*> SpaceShooter_Plane::Lanes(WayType way, MovementType type) {
    std::vector<const std::vector<Vec3>*> out;
    for (GameObject* c : gameObject().children()) {
        auto* path = c->Get<Path>();
        if (!path || path->way != way || path->movement != type) continue;
        // Lanes are laid out in world space once; the plane starts at the origin, so they are its own.
        for (const auto& lane : path->GetPath()) out.push_back(&lane);
    }
    return out;
}

// ---- the settings button

void SpaceShooter_InGame_ButtonSettings::Start() { gameObject().SetActive(GameDatas::StageCurrent() > 1); }

// ---- the curtain

void SmoothLoadingManager::Awake() {
    instance_ = this;
    // At stage 1 the curtain is active but transparent. Otherwise it starts inactive, and
    // LoadScene switches it on before starting its routine.
    gameObject().SetActive(GameDatas::StageCurrent() == 1);
    if (auto* group = Get<engine::CanvasGroup>()) group->alpha = 0;
}

void SmoothLoadingManager::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void SmoothLoadingManager::LoadScene(const std::string& sceneName) {
    (void)ResourcesData::Instance();
    if (!instance_) {
        LoadingManager::LoadScene(sceneName);
        return;
    }
    SmoothLoadingManager& m = *instance_;
    // A call during the closing is dropped, so the first scene name wins.
    if (m.closing) return;
    m.sceneName = sceneName;
    m.closing = true;
    m.gameObject().SetActive(true);
    if (GameObject* t = m.gameObject().Find(m.tipText))
        if (auto* text = t->Get<engine::Text>()) text->text = "To be continue...";
    m.StartRoutine(m.IEClose());
    AudioManager::PlayMusicStatic(static_cast<const AudioPackClip*>(nullptr));
}

// Runs on unscaled time, so the curtain closes even when the game's time scale is 0.
engine::Routine SmoothLoadingManager::IEClose() {
    auto* group = Get<engine::CanvasGroup>();
    for (float t = 0; t < closeSeconds; t += float(engine::Time::unscaledDeltaTime)) {
        if (group) group->alpha = std::min(1.f, t / closeSeconds);
        co_await engine::NextFrame();
    }
    // The loop can end just short of full: with 1.2 s, a last step at 1.14 leaves alpha at 0.95.
    if (group) group->alpha = 1;
    co_await engine::RealSeconds(0.8);
    Load();
}

void SmoothLoadingManager::Load() {
    // Time scale is global, so a pause or slow-down would otherwise carry over into the next
    // scene.
    engine::Time::timeScale = 1;
    LoadingManager::LoadScene(sceneName);
}

// ---- the enemies

size_t SpaceShooter_GamePlay_SpawnEnemies::Pick(const std::vector<const EnemyDatabase*>& list, float g, float r) {
    // With g = 0, health 100 and 300 weigh 0.01 and 0.0033, so the first is picked three times in
    // four. A growing g adds weight in proportion to health. The lower limit on hp prevents
    // division by zero.
    auto weight = [g](const EnemyDatabase* e) {
        float hp = std::max(1e-6f, e->dataSpaceShooter.maxHp);
        return 1 / hp + hp * g;
    };
    float total = 0;
    for (const EnemyDatabase* e : list) total += weight(e);
    float goal = r * total, sum = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        sum += weight(list[i]);
        if (sum >= goal) return i;
    }
    // Reached with an empty list, where 0 is no valid index; IESpawn leaves before it could draw
    // from one.
    return 0;
}

void SpaceShooter_GamePlay_SpawnEnemies::Start() {
    StartRoutine(IESpawn(bigEnemies, 3));
    StartRoutine(IESpawn(smallEnemies, 0.35f));
}

// The kinds are taken by value so that the routine owns its copy across waits. Kinds without data,
// a craft or health are dropped once, before the loop.
engine::Routine SpaceShooter_GamePlay_SpawnEnemies::IESpawn(std::vector<EnemyID> kinds, float interval) {
    std::vector<const EnemyDatabase*> list;
    for (EnemyID id : kinds)
        if (const EnemyDatabase* e = ResourcesData::Instance().GetEnemyDatabase(id);
            e && !e->sourceSpaceShooter.empty() && e->dataSpaceShooter.maxHp > 0)
            list.push_back(e);
    if (list.empty()) co_return;
    float g = 0;
    while (true) {
        g += float(engine::Time::deltaTime) * 1e-10f;
        if (InitEnemy(list[Pick(list, g, Rng().Range(0.f, 1.f))])) ++spawned;
        co_await engine::Seconds(interval);
    }
}

GameObject* SpaceShooter_GamePlay_SpawnEnemies::InitEnemy(const EnemyDatabase* database) {
    SpaceShooter_Plane* plane = SpaceShooter_Plane::Instance();
    if (!database || !plane || database->sourceSpaceShooter.empty()) return nullptr;
    // Lanes are checked before the pool is asked, so a kind without a lane takes no object from
    // it.
    auto lanes = plane->Lanes(database->wayType, database->movementType);
    if (lanes.empty()) {
        spdlog::error("Space shooter: no lane for {}", NameOf(database->enemyID));
        return nullptr;
    }
    GameObject* e = PoolingManager::GetObjectPooled(database->sourceSpaceShooter, plane->gameObject());
    auto* enemy = e ? e->Get<SpaceShooter_Enemy>() : nullptr;
    if (!enemy) return nullptr;
    const std::vector<Vec3>& lane = *lanes[Rng().Range(0, int(lanes.size()))];
    if (lane.empty()) return nullptr;
    // maxHp and lane must be filled before Init, which copies maxHp into hp and chooses the first
    // goal from the lane's size.
    enemy->maxHp = database->dataSpaceShooter.maxHp;
    // The lanes are drawn for the plane at rest; shifted by how far it has scrolled, each craft still
    // enters from above the screen wherever the plane stands now.
    float shift = -plane->transform().localPosition().y;
    // A pooled craft still holds its last lane. With the plane at y = -5 the shift is 5, so a lane
    // point at 9 becomes 14 in the plane's space and lies at 9 in the world.
    enemy->lane.clear();
    for (const Vec3& p : lane) enemy->lane.push_back(p + Vec3{0, shift, 0});
    e->transform.SetLocalPosition(enemy->lane.front());
    if (auto* init = e->Get<ObjectInit>()) {
        init->Init();
    } else {
        enemy->Init();
        if (auto* d = e->Get<SpaceShooter_Enemy_Destroy>()) d->Init();
    }
    return e;
}

// Measured in world units around the origin, whatever the camera shows; a point exactly on the
// limit counts as inside.
bool SpaceShooter_Enemy_Destroy::IsOutScreen(Vec3 p) { return std::abs(p.x) > 10.24f || std::abs(p.y) > 7.68f; }

void SpaceShooter_Enemy_Destroy::LateUpdate() {
    bool out = IsOutScreen(transform().position());
    // The first frame inside sets the flag, and only then can leaving remove the craft. One
    // entering from y = 9 is left alone, is marked at 7.5 and goes at -7.7.
    if (!visible) {
        visible = !out;
    } else if (out) {
        if (auto* init = Get<ObjectInit>()) init->DestroyObject();
        else gameObject().SetActive(false);
    }
}

bool SpaceShooter_Enemy::visible() const {
    auto* d = Get<SpaceShooter_Enemy_Destroy>();
    // A craft without the destroy component counts as visible, so it can be hit at once.
    return !d || d->visible;
}

void SpaceShooter_Enemy::Init() {
    hp = maxHp;
    // The craft already stands on point 0, so it heads for point 1; a lane of one point leaves 0
    // as the goal.
    next = lane.size() > 1 ? 1 : 0;
    if (auto* s = gameObject().GetInChildren<engine::Sprite>()) s->flash = 0;
}

void SpaceShooter_Enemy::TakeDamage(engine::Component*, float loss) {
    // Further hits on a dead craft are ignored, so it bursts once even if two shots land together.
    // With 250 health and shots of 100, the third kills.
    if (hp <= 0 || !visible()) return;
    hp -= loss;
    if (hp > 0) {
        StartRoutine(IEFlash());
        return;
    }
    if (!explosion.empty()) PoolingManager::GetObjectPooled(explosion, transform().position());
    if (!explosionSound.empty()) AudioManager::PlaySoundStatic(explosionSound);
    gameObject().SetActive(false);
}

engine::Routine SpaceShooter_Enemy::IEFlash() {
    auto* s = gameObject().GetInChildren<engine::Sprite>();
    if (s) s->flash = 0.8f;
    co_await engine::Seconds(0.06);
    if (s) s->flash = 0;
}

void SpaceShooter_Enemy::Update() {
    float dt = float(engine::Time::deltaTime);
    if (next < lane.size()) {
        Vec3 p = transform().localPosition();
        Vec3 goal = lane[next];
        Vec2 d{goal.x - p.x, goal.y - p.y};
        float len = std::hypot(d.x, d.y), step = speed * dt;
        // Snaps to the point when this frame's step would reach it and drops the rest of the step.
        // In the other branch len exceeds step, so it can't be zero in the division.
        if (len <= step) {
            p = goal;
            ++next;
        } else {
            p += Vec3{d.x / len * step, d.y / len * step, 0};
        }
        // The 90 degrees make a downward heading, -90, an unrotated sprite. A zero-length move
        // keeps the old angle, as it has no direction.
        if (len > 1e-4f) transform().SetRotation(std::atan2(d.y, d.x) * engine::kRad2Deg + 90);
        transform().SetLocalPosition(p);
    }
    // The end of a lane lies below the screen, where the screen test has taken the craft already.
    if (next >= lane.size() && visible()) gameObject().SetActive(false);
}

// ---- the ship

Vec3 SpaceShooter_Spaceship_Controller::touchPosition() const {
    engine::Camera* cam = MainCamera();
    std::vector<Vec2> at = PhaseInput::Positions();
    if (!cam || at.empty()) return transform().position();
    Vec2 w = cam->ScreenToWorld(at.front());
    return {w.x, w.y, 0};
}

Vec3 SpaceShooter_Spaceship_Controller::GetPosInScreen(Vec3 p) const {
    // The bounds must not be negative, since std::clamp needs its low end no higher than its high
    // end.
    return {std::clamp(p.x, -bound.x, bound.x), std::clamp(p.y, -bound.y, bound.y), p.z};
}

bool SpaceShooter_Spaceship_Controller::DoubleClick() {
    // The time advances only here, so this must run each frame. A second press within timeClick
    // and 0.4 units of the first returns true; after 0.5 s it would count as a new first press.
    tCount += float(engine::Time::deltaTime);
    if (tCount > timeClick) countDown = 0;
    if (!PhaseInput::IsTouchDown()) return false;
    Vec3 t = touchPosition();
    if (countDown == 0) {
        countDown = 1;
        tCount = 0;
        posClick = {t.x, t.y};
        return false;
    }
    countDown = 0;
    return std::hypot(t.x - posClick.x, t.y - posClick.y) < 0.4f;
}

void SpaceShooter_Spaceship_Controller::MovementController() {
    if (PhaseInput::IsTouchDown() && !PhaseInput::IsPointerOverGameObject()) {
        offset = touchPosition() - transform().position();
        // In center mode the ship comes to the finger; otherwise it keeps the distance it had when
        // pressed.
        if (controlType == ControlType::center) offset.x = offset.y = 0;
        hold = true;
    }
    if (PhaseInput::IsTouchUp()) {
        hold = false;
    } else if (hold) {
        // The limit of 1 stops a long frame from overshooting: at speedDrag 1, 0.02 s covers a
        // fifth of the way, and 0.1 s or more all of it.
        float factor = std::clamp(speedDrag * 10 * float(engine::Time::deltaTime), 0.f, 1.f);
        Vec3 touch = touchPosition();
        Vec3 p = transform().position();
        // The extra 0.5 holds the ship above the finger in center mode.
        Vec2 target{touch.x - offset.x, touch.y - offset.y + 0.5f};
        Vec3 n{p.x + (target.x - p.x) * factor, p.y + (target.y - p.y) * factor,
               p.z + (touch.z - offset.z - p.z) * factor};
        transform().SetPosition(GetPosInScreen(n));
    }
    DoubleClick();
}

void SpaceShooter_Spaceship_Controller::Update() { MovementController(); }

void SpaceShooter_Spaceship_Attack::Init() {
    // Stopping first keeps a repeated Init from running two loops and doubling the rate of fire.
    StopAllRoutines();
    StartRoutine(IEAttack());
}

engine::Routine SpaceShooter_Spaceship_Attack::IEAttack() {
    while (true) {
        // Checked before each volley, so clearing canAttack halts fire without ending the loop.
        co_await engine::Until([this] { return canAttack; });
        Attack();
        co_await engine::Seconds(timeAttack());
    }
}

void SpaceShooter_Scarlett_Attack::Attack() {
    uint32_t mask = LayerMaskOf(layerTarget);
    int fired = 0;
    for (const std::string& path : posAttacks) {
        GameObject* muzzle = gameObject().Find(path);
        if (!muzzle) continue;
        GameObject* b = PoolingManager::GetObjectPooled(bulletSource, muzzle->transform.position());
        auto* shot = b ? b->Get<BulletStraight>() : nullptr;
        if (!shot) continue;
        // A pooled shot keeps its last flight's values: damage and mask are replaced here,
        // direction, angle and distance in Fire.
        shot->damage = damage;
        shot->layerTarget = mask;
        shot->Fire({0, 1, 0});
        ++fired;
    }
    // A volley counts and sounds only if at least one muzzle fired.
    if (fired) {
        ++volleys;
        AudioManager::PlaySoundStatic("mini_shoots");
    }
}

void Spaceship_Animation::Awake() {
    anim = gameObject().GetInChildren<engine::Animator>();
    // Starting from the real position keeps the first frame from reading as a sideways jump.
    oldPos = transform().position();
}

void Spaceship_Animation::Update() {
    Vec3 p = transform().position();
    // A move of 0.03 units to the right in one frame gives 0.3, which passes the 0.25 limit and
    // plays "right".
    direction = (p.x - oldPos.x) * 10;
    oldPos = p;
    if (!anim) return;
    // Banking follows the sideways speed: a little drift keeps the ship level.
    const char* state = direction > 0.25f ? "right" : direction < -0.25f ? "left" : "level";
    anim->Play(state);
}

void BulletStraight::Fire(Vec3 d) {
    float len = std::hypot(d.x, d.y);
    // A direction too short to normalise becomes straight up, which the -90 below turns into an
    // unrotated sprite.
    dir = len > 1e-6f ? Vec3{d.x / len, d.y / len, 0} : Vec3{0, 1, 0};
    travelled = 0;
    transform().SetRotation(std::atan2(dir.y, dir.x) * engine::kRad2Deg - 90);
}

void BulletStraight::Update() {
    float step = speed * float(engine::Time::deltaTime);
    Vec3 p = transform().position() + dir * step;
    transform().SetPosition(p);
    travelled += step;
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), {p.x, p.y}, radius, layerTarget)) {
        GameObject& o = c->gameObject();
        if (!o.activeInHierarchy()) continue;
        IDamageable* target = o.Get<IDamageable>();
        // The collider may sit on a child of the damageable object, so its direct parent is tried
        // too.
        if (!target)
            if (GameObject* parent = o.parent()) target = parent->Get<IDamageable>();
        // The shot flies on past craft that have not been on the screen yet; the cast of a null
        // target gives null and skips this test.
        if (auto* e = dynamic_cast<SpaceShooter_Enemy*>(target); e && !e->visible()) continue;
        if (target) target->TakeDamage(this, damage);
        if (!effectCollisionSource.empty()) PoolingManager::GetObjectPooled(effectCollisionSource, p);
        // The first object that counts uses up the shot, even one that takes no damage.
        gameObject().SetActive(false);
        return;
    }
    if (travelled >= 20) gameObject().SetActive(false);
}

// The hook is a function, so the lesson is looked up when it is called and not at engine start.
REGISTER_SYSTEM(Init, 0, [](engine::Engine&) {
    // A new player flies the shooter once before the first battle; its hand-over sets up that battle.
    GameLoadStart_Controller::firstSceneOfNewPlayer = [] {
        return Lessons::Done(Lessons::kSpaceShooter) ? std::string() : std::string("SpaceShooter");
    };
})

}  // namespace redoubt
