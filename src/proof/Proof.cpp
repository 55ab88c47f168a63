/*
 * Plays a small tower-defence battle: enemies walk a Path, guns shoot them, and cards dragged onto
 * gun points build more guns. The enabled ProofBase is the shared score: an enemy takes a life
 * from it at the road's end or adds money and kills when it dies, cards spend its money, and the
 * HUD and ProofBattleLink copy its numbers in LateUpdate. Code that uses the base copes with there
 * being none. CameraPan::held is the other shared state; a card's drag sets it to keep the map
 * still until EndGhost releases it.
 */
#include "proof/Proof.h"

#include <algorithm>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/anim/Particles.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/audio/Audio.h"
#include "engine/content/Content.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"

namespace redoubt {

using engine::Time;
using engine::Vec2;
using engine::Vec3;

REGISTER_COMPONENT(ProofEnemy)
REGISTER_COMPONENT(ProofGun)
REGISTER_COMPONENT(Tracer)
REGISTER_COMPONENT(ProofSpawner)
REGISTER_COMPONENT(ProofBase)

namespace {
// Holds enabled enemies only: OnEnable adds and OnDisable removes, so both must stay paired or
// All() would hand out stale pointers.
std::vector<ProofEnemy*> gEnemies;
ProofBase* gBase = nullptr;

void PlaySound(const engine::SoundRef& s, float volume = 1) {
    if (!s.empty() && engine::Services::audio) engine::Services::audio->Play(s.name, volume);
}

// Answers null when the template is unset or cannot be instantiated, so callers that use the
// result must test it. Every particle system below the new object is set to destroy itself.
engine::GameObject* Spawn(engine::Scene& scene, const engine::TemplateRef& t, Vec3 at) {
    if (t.empty()) return nullptr;
    engine::GameObject* o = engine::Content::Get().Instantiate(scene, t.name);
    if (!o) return nullptr;
    o->transform.SetLocalPosition(at);
    // Effects here are made for the moment, not pooled: they go away when done.
    std::vector<engine::ParticleSystem*> systems;
    o->GetAllInChildren(systems, true);
    for (auto* ps : systems) ps->autoDestroy = true;
    return o;
}
}  // namespace

// ---- ProofEnemy ---------------------------------------------------------------------------------

const std::vector<ProofEnemy*>& ProofEnemy::All() { return gEnemies; }

void ProofEnemy::Awake() {
    // The health set before Awake counts as full health; the bar's fill and its hiding are both
    // measured against it. Parts that are not found stay null, and the later code skips them.
    maxHealth = health;
    if (auto* b = gameObject().Find(body)) bodySprite_ = b->Get<engine::Sprite>();
    if (auto* l = gameObject().Find(legs)) legsSprite_ = l->Get<engine::Sprite>();
    if (auto* f = gameObject().Find(bar)) {
        fill_ = f->Get<engine::Sprite>();
        barRoot_ = f->parent();
    }
}

void ProofEnemy::OnEnable() { gEnemies.push_back(this); }
void ProofEnemy::OnDisable() { gEnemies.erase(std::remove(gEnemies.begin(), gEnemies.end(), this), gEnemies.end()); }

void ProofEnemy::Update() {
    Path* p = path.Get();
    if (!p || !alive()) return;
    // Position follows from the distance walked, not from the last position, so the enemy cannot
    // drift off the road. Only the facing is eased, at up to 540 degrees a second: a right-angle
    // bend takes about a sixth of a second.
    distance += speed * Time::deltaTime;
    Vec2 dir;
    Vec2 at = p->PointAt(distance, &dir);
    transform().SetPosition(Vec3{at, transform().position().z});
    transform().SetRotation(engine::MoveTowardsAngle(transform().rotation(), engine::AngleOf(dir), 540 * Time::deltaTime));
    if (legsSprite_ && !walkFrames.empty()) {
        walkClock_ += Time::deltaTime * walkFps;
        // The clock counts frames, not seconds: at a walkFps of 10, 0.25 s gives 2.5 and so shows
        // frame 2, and the modulo wraps it round the list.
        legsSprite_->image = walkFrames[size_t(walkClock_) % walkFrames.size()];
    }
    if (distance >= p->Length()) {
        // Lives stop at 0. An enemy that gets through is destroyed without Die, so it brings no
        // reward, kill, wreck or sound.
        if (ProofBase* base = ProofBase::Instance()) base->lives = std::max(0, base->lives - 1);
        gameObject().Destroy();
    }
}

void ProofEnemy::LateUpdate() {
    // A hit sets the flash to 0.8 and it fades by 8 a second, so it is gone after 0.1 s.
    flash_ = std::max(0.f, flash_ - Time::deltaTime * 8);
    if (bodySprite_) bodySprite_->flash = flash_;
    if (legsSprite_) legsSprite_->flash = flash_;
    if (barRoot_) {
        // The bar stays level above the enemy whichever way it faces.
        barRoot_->transform.SetRotation(0);
        // Done in LateUpdate, after Update has moved and turned the enemy, because the world
        // position and rotation set here must override what the bar inherits from its parent.
        barRoot_->transform.SetPosition(Vec3{transform().position2() + Vec2{0, 0.42f}, transform().position().z - 0.5f});
        barRoot_->SetActive(health < maxHealth);
    }
    if (fill_) {
        // The divisor is at least 1, so a maximum health of 0 cannot divide by zero. The same
        // fraction sets the fill's width and its blend from red to green.
        float f = std::clamp(health / std::max(1.f, maxHealth), 0.f, 1.f);
        fill_->fill = {f, 1};
        fill_->color = engine::Color::Lerp(engine::Color::Hex(0xff4d3a), engine::Color::Hex(0x7dff6b), f);
    }
}

void ProofEnemy::TakeDamage(float amount) {
    if (!alive() || amount <= 0) return;
    health -= amount;
    flash_ = 0.8f;
    if (health <= 0) Die();
}

void ProofEnemy::Die() {
    health = 0;
    Vec3 at = transform().position();
    Spawn(scene(), deathEffect, Vec3{at.x, at.y, at.z - 1});
    // The wreck takes over the enemy's facing and scale, so it lies just as the enemy stood.
    if (auto* w = Spawn(scene(), wreck, Vec3{at.x, at.y, at.z + 0.5f})) {
        w->transform.SetLocalRotation(transform().rotation());
        w->transform.SetLocalScale(transform().localScale());
    }
    PlaySound(deathSound);
    if (ProofBase* base = ProofBase::Instance()) {
        base->money += base->killReward;
        base->kills++;
    }
    gameObject().Destroy();
}

// ---- ProofGun -----------------------------------------------------------------------------------

void ProofGun::Start() {
    head_ = gameObject().Find("Head");
    barrel_ = gameObject().Find("Head/Barrel");
    if (auto* m = gameObject().Find("Head/Barrel/Muzzle")) muzzle_ = m->Get<engine::Sprite>();
    StartRoutine(IEAttack());
}

engine::GameObject* ProofGun::target() const {
    // The gun keeps an id instead of a pointer and looks it up on each use, so a target destroyed
    // between frames reads as null.
    engine::GameObject* o = engine::Scene::Get(target_);
    return o && !o->destroyed() ? o : nullptr;
}

bool ProofGun::Shootable(engine::GameObject* o) const {
    if (!o || !o->activeInHierarchy() || !IsVisibleUnit(*o)) return false;
    auto* h = o->Get<IHealthy>();
    return h && h->IsLife();
}

engine::GameObject* ProofGun::FindTarget() {
    // Through the broad phase: only enemies whose colliders are near are looked at.
    const uint32_t mask = engine::Layers::Mask({"Enemy", "EnemyAir"});
    Vec2 me = transform().position2();
    engine::GameObject* best = nullptr;
    // Starting at `range` also rejects an enemy whose collider touches the circle while its centre
    // lies outside. With a range of 3, one centred at 3.2 is passed over, which matches the test
    // by which Update drops a target.
    float bestDist = range;
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), me, range, mask)) {
        engine::GameObject* o = &c->gameObject();
        if (!Shootable(o)) continue;
        float d = glm::length(o->transform.position2() - me);
        if (d <= bestDist) best = o, bestDist = d;
    }
    return best;
}

void ProofGun::Update() {
    engine::GameObject* t = target();
    // A target is kept until it can no longer be shot or leaves the range; a nearer enemy does not
    // take its place. A lost one is replaced in the same frame.
    if (t && (!Shootable(t) || glm::length(t->transform.position2() - transform().position2()) > range)) {
        target_ = {};
        t = nullptr;
    }
    if (!t) {
        t = FindTarget();
        target_ = t ? t->id() : engine::ObjectId{};
    }
    if (head_ && t) {
        float want = engine::AngleOf(t->transform.position2() - head_->transform.position2());
        head_->transform.SetRotation(engine::MoveTowardsAngle(head_->transform.rotation(), want, turnSpeed * Time::deltaTime));
    }
    // The barrel springs back from its kick; the flash lasts a few frames.
    kick_ = std::max(0.f, kick_ - Time::deltaTime * 0.6f);
    if (barrel_) barrel_->transform.SetLocalX(-kick_);
    muzzleTime_ = std::max(0.f, muzzleTime_ - Time::deltaTime);
    if (muzzle_) {
        muzzle_->color.a = muzzleTime_ > 0 ? 1.f : 0.f;
        // The angle comes from the shot count, so it stays the same through one flash but changes
        // with the next: shot 1 gives -8 degrees, shot 2 gives 29, shot 3 gives -24.
        muzzle_->gameObject().transform.SetLocalRotation(float((shots_ * 37) % 90) - 45);
    }
}

engine::Routine ProofGun::IEAttack() {
    while (true) {
        // Firing waits until Update has turned the head to within 12 degrees of the target. A gun
        // without a "Head" child never passes this wait and so never fires.
        co_await engine::Until([this] {
            engine::GameObject* t = target();
            if (!t || !head_) return false;
            float want = engine::AngleOf(t->transform.position2() - head_->transform.position2());
            return std::fabs(engine::DeltaAngle(head_->transform.rotation(), want)) < 12;
        });
        engine::GameObject* t = target();
        // The target is looked up afresh after the wait, since the routine must not rely on a
        // pointer from an earlier check.
        if (!t) continue;
        ++shots_;
        kick_ = recoil;
        muzzleTime_ = 0.05f;
        Vec2 from = muzzle_ ? muzzle_->transform().position2() : transform().position2();
        Vec2 to = Body::Anchor(*t).position2();
        if (auto* tr = Spawn(scene(), tracer, Vec3{from, transform().position().z - 0.2f}))
            if (auto* c = tr->Get<Tracer>()) c->Shoot(from, to);
        Spawn(scene(), hitEffect, Vec3{to, t->transform.position().z - 0.1f});
        PlaySound(fireSound, 0.8f);
        // The hit lands at once; the tracer is only for show. Damage comes after the effects
        // because it can kill the target, whose position they read.
        if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
        // The pause runs from the shot, and aiming is checked again after it, so fireInterval is
        // the shortest time between shots, not a fixed rate.
        co_await engine::Seconds(fireInterval);
    }
}

// ---- Tracer -------------------------------------------------------------------------------------

void Tracer::Shoot(Vec2 from, Vec2 to) {
    Vec2 d = to - from;
    float len = glm::length(d);
    // The streak's picture has its pivot at its bright head, which sits on the hit.
    transform().SetPosition(Vec3{to, transform().position().z});
    transform().SetRotation(engine::AngleOf(d));
    // The length has a floor of 0.05, so a point-blank shot still shows. The sprite's own height
    // is kept, or 0.08 is used if it has none.
    if (auto* s = Get<engine::Sprite>()) s->size = {std::max(0.05f, len), s->size.y > 0 ? s->size.y : 0.08f};
    age_ = 0;
}

void Tracer::Update() {
    age_ += Time::deltaTime;
    if (auto* s = Get<engine::Sprite>()) s->color.a = std::clamp(1 - age_ / life, 0.f, 1.f);
    if (age_ >= life) gameObject().Destroy();
}

// ---- FadeAway ---------------------------------------------------------------------------------

REGISTER_COMPONENT(FadeAway)

void FadeAway::Update() {
    age_ += Time::deltaTime;
    // Opaque until `delay`, then a straight fade over `duration`: with 2 and 4, the alpha is 0.75
    // at 3 s and the object goes at 6 s. The floor of 0.01 keeps a zero duration from dividing by
    // zero.
    float a = age_ <= delay ? 1.f : 1.f - (age_ - delay) / std::max(0.01f, duration);
    std::vector<engine::Sprite*> sprites;
    gameObject().GetAllInChildren(sprites);
    for (auto* sp : sprites) sp->color.a = std::clamp(a, 0.f, 1.f);
    if (a <= 0) gameObject().Destroy();
}

// ---- ProofSpawner -------------------------------------------------------------------------------

void ProofSpawner::Start() { StartRoutine(IESpawn()); }

engine::Routine ProofSpawner::IESpawn() {
    co_await engine::Seconds(firstDelay);
    // A count of 0 spawns without end. Only enemies really created are counted, so a try that
    // fails for want of a road or template is made again after `interval`.
    while (count == 0 || spawned_ < count) {
        Path* road = scene().FindObjectOfType<Path>();
        if (road && !enemy.empty()) {
            if (auto* o = engine::Content::Get().Instantiate(scene(), enemy.name)) {
                Vec2 dir;
                Vec2 at = road->PointAt(0, &dir);
                o->transform.SetLocalPosition(Vec3{at, 0});
                // The enemy is placed and faced along the road at once; left to Update, it would
                // swing round from the template's rotation. It stands still until `path` is set.
                o->transform.SetLocalRotation(engine::AngleOf(dir));
                if (auto* e = o->Get<ProofEnemy>()) e->path = road;
                ++spawned_;
            }
        }
        co_await engine::Seconds(interval);
    }
}

// ---- ProofBase and GunPoint ---------------------------------------------------------------------

ProofBase* ProofBase::Instance() { return gBase; }
void ProofBase::OnEnable() { gBase = this; }
void ProofBase::OnDisable() {
    // Clears the pointer only if it is still this base's, so an old base disabled after a new one
    // was enabled does not erase the new one.
    if (gBase == this) gBase = nullptr;
}


}  // namespace redoubt

namespace redoubt {

REGISTER_COMPONENT(CameraPan)

void CameraPan::Update() {
    auto* cam = Get<engine::Camera>();
    auto* input = engine::Services::input;
    if (!cam || !input) return;
    auto zoomAt = [&](Vec2 screen, float size) {
        // The size is limited before the shift is worked out. Moving the camera by the difference
        // between the two world points keeps the spot under the cursor or fingers in place, as far
        // as the final Clamp allows.
        size = std::clamp(size, minSize, maxSize);
        Vec2 before = cam->ScreenToWorld(screen);
        cam->orthoSize = size;
        Vec2 after = cam->ScreenToWorld(screen);
        transform().SetLocalPosition(transform().localPosition() + Vec3{before - after, 0});
        cam->Clamp();
    };
    // What the interface takes is not the map's: a wheel over a panel, a press that began on one.
    using engine::EventSystem;
    if (input->wheel() != 0 && !EventSystem::IsPointerOverUi(0))
        zoomAt(input->mousePosition(), cam->orthoSize * std::pow(0.88f, input->wheel()));

    std::vector<const engine::Pointer*> down;
    for (auto& p : input->pointers())
        if (p.down && !EventSystem::IsPointerOverUi(p.id)) down.push_back(&p);
    if (down.size() >= 2) {
        // The first frame with two pointers only records their distance and the size. After that
        // the size follows the ratio to that start: fingers spread from 200 to 400 pixels halve
        // it. Measuring from the start keeps small errors from adding up.
        float d = glm::length(down[0]->position - down[1]->position);
        if (pinchStart_ <= 0) pinchStart_ = d, sizeStart_ = cam->orthoSize;
        else if (d > 1) zoomAt((down[0]->position + down[1]->position) / 2.f, sizeStart_ * pinchStart_ / d);
        panning_ = false;
        return;
    }
    // Forgetting the old distance makes the next pinch measure from its own start.
    pinchStart_ = 0;
    const engine::Pointer* p = down.empty() ? nullptr : down[0];
    // A press that began on the interface (a card of the gun bar, say) is the interface's, not the camera's.
    if (!p || held || engine::EventSystem::IsPointerOverUi(p->id)) {
        panning_ = false;
        return;
    }
    // Movement below the threshold stays a tap. Once panning has begun the threshold no longer
    // applies, so the map follows small movements too.
    if (!panning_ && glm::length(p->position - p->pressPosition) >= dragThreshold && p->phase != engine::PointerPhase::Began)
        panning_ = true;
    if (panning_ && (p->delta.x != 0 || p->delta.y != 0)) {
        float ppu = cam->PixelsPerUnit();
        // The camera moves against the pointer so that the map follows it: at 100 pixels per unit,
        // 50 pixels to the right shift the camera 0.5 units left. The y sign differs because
        // screen y grows downwards.
        transform().SetLocalPosition(transform().localPosition() + (Vec3{-p->delta.x / ppu, p->delta.y / ppu, 0}));
        cam->Clamp();
    }
}

}  // namespace redoubt

#include "battle/BattleLinks.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"

namespace redoubt {

REGISTER_COMPONENT(ProofHud)
REGISTER_COMPONENT(BuildCard)

void ProofHud::LateUpdate() {
    ProofBase* base = ProofBase::Instance();
    if (!base) return;
    const int values[3] = {base->lives, base->money, base->kills};
    const std::string* paths[3] = {&lives, &money, &kills};
    const char* formats[3] = {"<color=danger><sprite name=ui/icon_heart></color> {}", "<sprite name=ui/icon_coin> {}",
                              "<size=17><color=muted>DESTROYED</color></size>  {}"};
    for (int i = 0; i < 3; ++i) {
        // Text is rebuilt only when its number changes. The new number is remembered even if the
        // label is not found, so a label that turns up later stays as it is until the next change.
        if (values[i] == shown_[i]) continue;
        shown_[i] = values[i];
        if (auto* o = gameObject().Find(*paths[i]))
            if (auto* t = o->Get<engine::Text>()) t->text = fmt::format(fmt::runtime(formats[i]), values[i]);
    }
}

void BuildCard::Start() {
    if (auto* o = gameObject().Find(priceLabel))
        if (auto* t = o->Get<engine::Text>()) t->text = fmt::format("<sprite name=ui/icon_coin> {}", price);
}

void BuildCard::LateUpdate() {
    // The card greys out while the player cannot pay for it.
    ProofBase* base = ProofBase::Instance();
    bool affordable = !base || base->money >= price;
    for (auto* g : gameObject().GetAll<engine::Graphic>()) g->grey = !affordable;
    if (auto* o = gameObject().Find(priceLabel))
        if (auto* t = o->Get<engine::Text>()) t->color = affordable ? engine::Color::Hex(0xeaf7ff) : engine::Color::Hex(0xff8a8a);
}

GunPoint* BuildCard::PointNear(Vec2 world) const {
    GunPoint* best = nullptr;
    float bestDist = snapDistance;
    for (GunPoint* p : GunPoint::All(scene())) {
        float d = glm::length(p->transform().position2() - world);
        // The comparison is strict, so a point exactly snapDistance away does not catch the gun.
        // Occupied points are returned too; the caller sorts them out.
        if (d < bestDist) best = p, bestDist = d;
    }
    return best;
}

void BuildCard::OnBeginDrag(engine::PointerEventData& e) {
    // Clears whatever an unfinished drag left behind. When the price cannot be paid, ghost_ stays
    // null, which turns the rest of this drag into a no-op.
    EndGhost();
    ProofBase* base = ProofBase::Instance();
    if (base && base->money < price) {
        PlaySound(refuseSound);
        return;
    }
    CameraPan::held = true;
    BattleLinks::setPlacing(true);  // a gun being placed slows the battle
    ghost_ = scene().CreateObject("BuildGhost");
    auto* ring = scene().CreateObject("Range", ghost_);
    auto* r = ring->Add<engine::Sprite>();
    r->SetImage("world/fx/range_ring");
    r->sortingLayer = "Overlay";
    // The sprite is sized by its width, so the range, a radius, is doubled: a range of 3 makes a
    // ring 6 units across.
    r->size = {range * 2, range * 2};
    if (!r->frame()) {
        // Without the ring's picture, a soft disc shows the reach.
        r->SetImage("world/fx/shadow_blob");
        r->color = engine::Color::Hex(0x5fe0ff, 0.25f);
    }
    auto* g = ghost_->Add<engine::Sprite>();
    g->image = ghostImage;
    g->sortingLayer = "Overlay";
    g->order = 2;
    g->color.a = 0.8f;
    MoveGhost(e.position);
}

void BuildCard::MoveGhost(Vec2 screen) {
    if (!ghost_) return;
    engine::Camera* cam = engine::Camera::main();
    Vec2 world = cam ? cam->ScreenToWorld(screen) : screen;
    GunPoint* near = PointNear(world);
    // If the nearest point is occupied the ghost does not snap at all, even when a free point lies
    // a little farther off.
    if (near && near->occupied()) near = nullptr;
    if (near != over_) {
        // Highlights change only when the point under the ghost does, and the old one is switched
        // off first, so this card lights one point at a time.
        if (over_) over_->SetHighlight(false);
        if (near) near->SetHighlight(true);
        over_ = near;
    }
    ghost_->transform.SetLocalPosition(Vec3{near ? near->transform().position2() : world, -10});
}

void BuildCard::OnDrag(engine::PointerEventData& e) { MoveGhost(e.position); }

void BuildCard::OnEndDrag(engine::PointerEventData& e) {
    if (!ghost_) return;
    MoveGhost(e.position);
    // Taken before EndGhost, which clears over_.
    GunPoint* target = over_;
    EndGhost();
    ProofBase* base = ProofBase::Instance();
    // The money is checked again because it may have changed during the drag. Build comes last in
    // the test and the price is taken only after it succeeds, so a failed build costs nothing. A
    // drop away from any free point ends silently.
    if (target && !target->occupied() && (!base || base->money >= price) && target->Build(gun.name)) {
        if (base) base->money -= price;
        PlaySound(buildSound);
    } else if (target) {
        PlaySound(refuseSound);
    }
}

void BuildCard::EndGhost() {
    if (over_) over_->SetHighlight(false);
    over_ = nullptr;
    if (ghost_) ghost_->Destroy();
    // Must run before `held` is cleared, since `held` tells whether a drag had switched placing
    // on. EndGhost can therefore be called when no drag is under way.
    if (CameraPan::held) BattleLinks::setPlacing(false);
    ghost_ = nullptr;
    CameraPan::held = false;
}

}  // namespace redoubt

#include "battle/BattleCamera.h"
#include "battle/BattleHud.h"
#include "battle/BattleLinks.h"
#include "battle/CameraViews.h"

namespace redoubt {

REGISTER_COMPONENT(ProofBattleLink)

void ProofBattleLink::Start() {
    BattleLinks::maxWave.Set(waves);
    BattleLinks::callNextWave = [this] { Call(); };
    // The gun card's own drag keeps the map still, as the battle's drags do.
    auto free = [] { return !CameraPan::held; };
    if (auto* m = Camera_Movement::Instance()) m->conditions.push_back(free);
    if (auto* z = Camera_Zoom::Instance()) z->conditions.push_back(free);
    StartRoutine(IEWaves());
}

void ProofBattleLink::LateUpdate() {
    if (ProofBase* base = ProofBase::Instance()) {
        // The copy goes one way, from the base to BattleLinks, in each LateUpdate, so a value
        // written to these links elsewhere is overwritten by the next one.
        BattleLinks::money.Set(base->money);
        BattleLinks::lives.Set(base->lives);
    }
}

engine::Routine ProofBattleLink::IEWaves() {
    // Without an opening camera view the wait ends at once; otherwise the button is offered only
    // when that view is complete.
    co_await engine::Until([] { return !Camera_ViewStart::Instance() || Camera_ViewStart::Instance()->complete; });
    if (auto* b = ButtonNextWave::Instance()) b->Action(true);
}

void ProofBattleLink::Call() {
    int wave = BattleLinks::wave.value() + 1;
    BattleLinks::wave.Set(wave);
    auto* b = ButtonNextWave::Instance();
    if (!b) return;
    b->Idle();
    // The last wave offers no further call: with `waves` at 3, calls 1 and 2 bring the button back
    // after waveGap and call 3 does not. The lambda takes parameters instead of captures because
    // the coroutine outlives the temporary lambda, and parameters are copied into its frame.
    if (wave < waves) StartRoutine([](ProofBattleLink* self, ButtonNextWave* button) -> engine::Routine {
        co_await engine::Seconds(self->waveGap);
        // The button may have gone or been replaced during the pause, so its pointer is compared
        // with the current instance before it is used.
        if (ButtonNextWave::Instance() == button) button->Action(true);
    }(this, b));
}

}  // namespace redoubt
