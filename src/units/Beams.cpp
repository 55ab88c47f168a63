/*
 * Moves light-like shots and settles what they hurt. A bolt is set up by Fire, then Update runs
 * its head to the goal, brings the tail up behind it, and only after both have arrived tests the
 * hit and switches the object off. The beam instead hurts through trigger callbacks while Update
 * slides its lights. The cog leaves its flight to BumerangMovement and deals damage as its trigger
 * meets colliders of its target layers.
 */
#include "units/Beams.h"

#include <cmath>

#include "battle/Hits.h"
#include "battle/Movers.h"
#include "battle/Pool.h"
#include "engine/core/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Curves.h"
#include "foundation/Pooling.h"

namespace redoubt {

REGISTER_COMPONENT(Laser)
REGISTER_COMPONENT(Laser_FindTarget)
REGISTER_COMPONENT(Plasma)
REGISTER_COMPONENT(CogSatt)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

float Dt() { return engine::Time::deltaTime; }

/// The point `step` from `a` towards `b`, never past it.
Vec3 MoveTowards(Vec3 a, Vec3 b, float step) {
    Vec3 d = b - a;
    float n = glm::length(d);
    // Returning `b` itself makes the last step land exactly on the goal, which the arrival tests
    // in Laser::Update rely on, and keeps coincident points away from the division by zero.
    if (n <= step || n == 0) return b;
    return a + d / n * step;
}

/// Equal within the engine's vector equality.
bool Same(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    // The length is compared squared, so 1e-10 means points less than 0.00001 units apart.
    return glm::dot(d, d) < 1e-10f;
}

float Dist2D(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.y - b.y}); }

bool InLayers(const GameObject& o, const std::vector<std::string>& layers) {
    return engine::Layers::InMask(o.layer, LayerMaskOf(layers));
}

}  // namespace

// ---- Laser

void Laser::Fire(Vec3 goal, GameObject* t) {
    target = t ? t->id() : engine::ObjectId{};
    // Keeps `to + offset` equal to where the target stood at firing. A target at (3, 4) with a
    // goal of (3, 4.5) gives (0, -0.5), and the sum is (3, 4) again.
    offset = t ? t->transform.position() - goal : Vec3{0, 0, 0};
    from = transform().position();
    to = goal;
    p1 = from;
    p2 = MoveTowards(from, to, speed * Dt());
    Connect(from, p2);
    isMove = true;
}

void Laser::Connect(Vec3 a, Vec3 b) {
    Vec2 d{b.x - a.x, b.y - a.y};
    float n = glm::length(d);
    // A bolt of almost no length has no direction, so it keeps its last rotation; this happens
    // when the tail catches up with the head.
    if (n > 0.00001f) transform().SetRotation(Quaternion2D::FromToRotation(Vec2{0, 1}, d / n));
    float z = transform().position().z;
    transform().SetPosition(Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, z});
    // The y scale is the bolt's length: from (0, 0) to (0, 4) it sits at (0, 2) with scale (1, 4).
    transform().SetLocalScale(Vec2{1, n});
}

void Laser::Update() {
    if (!isMove) return;
    float step = speed * Dt();
    if (!Same(p2, to)) {
        p2 = MoveTowards(p2, to, step);
        // The tail keeps `length` behind the head, or stays where the bolt left from.
        p1 = glm::length(p2 - from) < length ? from : MoveTowards(p2, from, length);
        Connect(p1, p2);
    } else if (!Same(p1, to)) {
        p1 = MoveTowards(p1, to, step);
        Connect(p1, p2);
    } else {
        // Reached on a frame after the tail arrives, so the damage lands when the whole bolt is
        // in. At speed 5 and length 1, that is about 0.2 s after the head.
        isMove = false;
        HitTest();
        Vec3 p = transform().position();
        PoolingManager::GetObjectPooled(std::string("BulletHit"), Vec3{p.x, p.y, p.z - 0.1f});
        gameObject().SetActive(false);
    }
}

void Laser::HitTest() {
    GameObject* t = engine::Scene::Get(target);
    // The target is held by id and looked up again here, since it may have gone or been switched
    // off during the flight.
    if (!t || !t->activeInHierarchy()) return;
    // A target that moved half a unit or more since the bolt left has dodged it.
    if (Dist2D(t->transform.position(), to + offset) >= 0.5f) return;
    if (auto* d = t->Get<IDamageable>()) d->TakeDamage(this, damage);
}

// ---- Plasma

void Plasma::OnEnable() {
    homes_.clear();
    if (GameObject* s = scrollObj.empty() ? nullptr : gameObject().Find(scrollObj))
        for (GameObject* c : s->children()) homes_.push_back(c->transform.localPosition().x);
}

void Plasma::Update() {
    scroll = std::fmod(scroll + speed * Dt(), 1.f);
    GameObject* s = scrollObj.empty() ? nullptr : gameObject().Find(scrollObj);
    if (!s) return;
    size_t i = 0;
    for (GameObject* c : s->children()) {
        // Children added after OnEnable have no recorded home and stay where they are.
        if (i >= homes_.size()) break;
        // Each light slides along the beam's length (x from -0.5 to 0.5) and comes round again.
        float x = std::fmod(homes_[i++] + 0.5f + scroll, 1.f);
        // A home of 0.3 with `scroll` at 0.4 gives fmod(1.2, 1) = 0.2, so the light is placed at
        // -0.3.
        c->transform.SetLocalX(x - 0.5f);
    }
}

void Plasma::Hurt(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (!InLayers(o, layerTarget)) return;
    if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage);
    // Called for whatever passes the layer test, even when it has no IDamageable.
    if (onDamaged) onDamaged(&o);
}

void Plasma::OnTriggerEnter(engine::Collider& other) {
    if (!stay) Hurt(other);
}

// `stay` picks just one of the two handlers, so an entry is not counted twice. The damage is per
// call and not scaled by time: three steps inside cost three times `damage`.
void Plasma::OnTriggerStay(engine::Collider& other) {
    if (stay) Hurt(other);
}

// ---- CogSatt

void CogSatt::Awake() {
    bumerangMovement = Get<BumerangMovement>();
    // Fire uses the movement without a null check, so Awake must have run first.
    if (!bumerangMovement) bumerangMovement = gameObject().Add<BumerangMovement>();
}

void CogSatt::Fire(GameObject& root, GameObject* target, Vec3 off) {
    root_ = root.id();
    // Without a target the cog aims from its own position, shifted by `off`.
    Vec3 aim = (target ? Body::Anchor(*target).position() : transform().position()) + off;
    bumerangMovement->Move(root, aim, [this] { gameObject().SetActive(false); });
    PlaySound("bumerang_shoots");
}

void CogSatt::OnTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (!InLayers(o, layerTarget)) return;
    if (auto* d = o.Get<IDamageable>()) d->TakeDamage(this, damage);
    Vec3 p = transform().position();
    PoolingManager::GetObjectPooled(std::string("BulletHit"), p);
}

}  // namespace redoubt
