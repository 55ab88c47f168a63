/*
 * Carries out what an item does after it is dropped: two bombs that go off where they lie, and a
 * plane that flies in and releases a salvo. Item::OnDrop may refuse the spot; otherwise Action
 * reports the use through Used and starts the item's own sequence. The ground bombs find units by
 * circle queries filtered with AcceptItemTarget, while the plane hands its damage and layers to
 * each bomb it launches. Objects come from a pool and finish by being deactivated, so OnBegin has
 * to undo what the previous use changed.
 */
#include "items/Items.h"

#include <algorithm>
#include <cmath>

#include "battle/CameraViews.h"
#include "battle/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Curves.h"
#include "foundation/Pooling.h"
#include "foundation/Vip.h"
#include "units/Projectiles.h"

namespace redoubt {

REGISTER_COMPONENT(FreeBomb)
REGISTER_COMPONENT(BigBomb)
REGISTER_COMPONENT(B52)
REGISTER_COMPONENT(B52Action)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

using engine::Rng;

void Show(GameObject& owner, const std::string& path, bool on) {
    if (path.empty()) return;
    if (GameObject* g = owner.Find(path)) g->SetActive(on);
}

void ScaleChild(GameObject& owner, const std::string& path, float s) {
    if (path.empty()) return;
    if (GameObject* g = owner.Find(path)) g->transform.SetLocalScale(Vec2{s, s});
}

}  // namespace

// The bonus is a fraction: 0.2 turns 100 damage into 120.
float ItemDamage(float damage) { return damage * (1 + VipBenefit::current().ratioDamageItem); }

bool AcceptItemTarget(GameObject& unit, const std::vector<MovementType>& types) {
    if (!unit.activeInHierarchy() || !unit.Get<IDamageable>()) return false;
    // One hidden IVisible component is enough to refuse the whole unit.
    for (auto* v : unit.GetAll<IVisible>())
        if (!v->IsVisible()) return false;
    // Only units with movement data are checked against the list, so an empty list still lets the
    // others through.
    if (auto* m = unit.Get<IMovementData>())
        return std::find(types.begin(), types.end(), m->movementType()) != types.end();
    return true;
}

// ---- Item

void Item::OnCancel() { gameObject().SetActive(false); }

void Item::OnDrop(Vec3 pos) {
    if (pinPosition) {
        float dx = pos.x - postionAnchor.x, dy = pos.y - postionAnchor.y;
        // Flat distance: a drop 3 across and 4 up from the anchor is 5 away and refused, one at 1
        // and 2 is about 2.24 away and accepted. A refusal returns before Action, so Used never
        // runs and the slot keeps its count.
        if (std::sqrt(dx * dx + dy * dy) > 3) {
            Vec3 p = transform().position();
            gameObject().SetActive(false);
            PoolingManager::GetObjectPooled(std::string("Cancel"), p);
            return;
        }
    }
    Action(pos);
}

void Item::Action(Vec3) { Used(); }

void Item::Used() {
    // Taken from the bar once: the hook is spent with the call, so a second drop event charges nothing.
    if (auto cb = std::exchange(onDrop, nullptr)) cb();
}

// The height is fixed at 0.5 whatever z the drop carried.
void Item::Lay(Vec3 pos) { gameObject().transform.SetPosition(Vec3{pos.x, pos.y, 0.5f}); }

// ---- FreeBomb

void FreeBomb::OnBegin() {
    // A pooled bomb may still have a fuse running from its last use.
    StopAllRoutines();
    Show(gameObject(), iconStart, true);
    Show(gameObject(), body, false);
    Show(gameObject(), rangeDisplay, true);
    // The scale equals the range, so marker art one unit in radius shows the true reach.
    ScaleChild(gameObject(), rangeDisplay, range);
}

void FreeBomb::Action(Vec3 pos) {
    Show(gameObject(), iconStart, false);
    Used();
    Lay(pos);
    Show(gameObject(), rangeDisplay, false);
    Show(gameObject(), body, true);
    PlaySound("putDown_bomb");
    StartRoutine(IEAction());
}

engine::Routine FreeBomb::IEAction() {
    // The fuse: a beep at each step, the last ones closer together, then the blast.
    int n = std::max(beeps, 0);
    float left = fuse;
    for (int i = 0; i < n; ++i) {
        // Each step takes a share of the time left, so the total stays equal to the fuse. With 1.6
        // seconds and 3 beeps the steps are 0.72, 0.396 and about 0.29, the beeps fall at 0.72,
        // 1.116 and about 1.41, and the blast comes at 1.6.
        float step = left * (i + 1 == n ? 0.6f : 0.45f);
        co_await engine::Seconds(step);
        left -= step;
        PlaySoundBip();
    }
    co_await engine::Seconds(std::max(left, 0.f));
    Explosive();
}

void FreeBomb::PlaySoundBip() { PlaySound("bip"); }

void FreeBomb::Explosive() {
    Vec3 p = transform().position();
    gameObject().SetActive(false);
    PlaceEffect(explosiveSource, Vec3{p.x, p.y, p.z - 1});
    PlaySound("item_bigBomb_explosive");
    // One hit per collider found: a unit with two colliders in reach takes two.
    std::vector<std::pair<engine::ObjectId, int>> hits;
    for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, range, layerTarget)) hits.push_back({c->gameObject().id(), 0});
    for (auto& [id, _] : hits) {
        // Units are kept by id and looked up again, because damage to one may remove another
        // before its turn.
        GameObject* g = engine::Scene::Get(id);
        if (g && AcceptItemTarget(*g, targetTypes))
            if (auto* d = g->Get<IDamageable>()) d->TakeDamage(this, Damage());
    }
}

// ---- BigBomb

void BigBomb::OnBegin() {
    StopAllRoutines();
    Show(gameObject(), body, true);
    Show(gameObject(), rangeDisplay, true);
    ScaleChild(gameObject(), rangeDisplay, range);
}

void BigBomb::Action(Vec3 pos) {
    Used();
    Lay(pos);
    Show(gameObject(), rangeDisplay, false);
    PlaySound("putDown_bomb");
    StartRoutine(IEAction());
}

engine::Routine BigBomb::IEAction() {
    co_await engine::Seconds(0.2);
    Show(gameObject(), body, false);
    Vec3 p = transform().position();
    PlaceEffect(explosiveSource, Vec3{p.x, p.y, p.z - 1});
    PlaySound("item_bigBomb_explosive");
    co_await engine::Seconds(0.5);
    // Rings start 0.7, 1.0 and 1.3 seconds after the drop. All grow at the same speed, so the last
    // to start is the last to finish, and it alone switches the bomb off; doing that earlier would
    // cut off the others.
    for (int i = 0; i < 3; ++i) {
        StartRoutine(IEAttack(i == 2));
        if (i < 2) co_await engine::Seconds(0.3);
    }
    co_await engine::Seconds(2);
}

engine::Routine BigBomb::IEAttack(bool end) {
    // Belongs to this ring alone: a unit is hurt once per ring however many colliders it has, and
    // up to three times by the whole bomb.
    std::vector<engine::ObjectId> hit;
    Vec3 p = transform().position();
    GameObject* ring = PoolingManager::GetObjectPooled(rangeObjSource, Vec3{p.x, p.y, p.z - 0.05f});
    // The ring is held by id across frames. If it disappears, or the pool gave none, the damage
    // still spreads without the picture.
    engine::ObjectId ringId = ring ? ring->id() : engine::ObjectId{};
    engine::Color base{1, 1, 1, 1};
    if (ring)
        if (auto* s = ring->GetInChildren<engine::Sprite>()) base = s->color;
    float r = 0;
    while (r < range) {
        // Grows 2 units per second and is clamped, so a range of 3 takes 1.5 seconds and the last
        // query covers exactly the full range.
        r = std::min(range, r + 2 * engine::Time::deltaTime);
        if (GameObject* g = engine::Scene::Get(ringId)) {
            g->transform.SetLocalScale(Vec2{r, r});
            if (auto* s = g->GetInChildren<engine::Sprite>()) {
                s->color = base;
                // Fades with growth: at half the range half of the starting alpha is left.
                s->color.a = base.a * (1 - r / range);
            }
        }
        std::vector<engine::ObjectId> now;
        for (auto* c : CircleHit(scene(), Vec2{p.x, p.y}, r, layerTarget)) now.push_back(c->gameObject().id());
        for (engine::ObjectId id : now) {
            if (std::find(hit.begin(), hit.end(), id) != hit.end()) continue;
            GameObject* g = engine::Scene::Get(id);
            // A refused unit is not recorded, so one that becomes visible while the ring is still
            // growing can yet be hit.
            if (!g || !AcceptItemTarget(*g, targetTypes)) continue;
            hit.push_back(id);
            if (auto* d = g->Get<IDamageable>()) d->TakeDamage(this, Damage());
        }
        // Tested after the damage, so the frame that reaches full range still counts.
        if (r >= range) break;
        co_await engine::NextFrame();
    }
    if (GameObject* g = engine::Scene::Get(ringId)) g->SetActive(false);
    if (end) gameObject().SetActive(false);
}

// ---- B52

B52Path B52Route(Vec2 drop) {
    Vec2 d{0, 0};
    float len = std::sqrt(drop.x * drop.x + drop.y * drop.y);
    // A drop at the origin has no direction, so d stays zero and start, stop and exit all fall on
    // the origin.
    if (len > 0.00001f) d = Vec2{drop.x / len, drop.y / len};
    B52Path path;
    path.start = Vec3{-15 * d.x, -15 * d.y, -6};
    path.exit = Vec3{15 * d.x, 15 * d.y, -6};
    Vec3 fire{drop.x, drop.y, -6};
    float dx = path.start.x - fire.x, dy = path.start.y - fire.y, dist = std::sqrt(dx * dx + dy * dy);
    // For a drop at (3, 4) the plane enters at (-9, -12), stops at (1.8, 2.4) and leaves at (9,
    // 12). The distance test also keeps the division away from zero.
    path.stop = dist <= 2 ? path.start : Vec3{fire.x + dx / dist * 2, fire.y + dy / dist * 2, -6};
    return path;
}

void B52::OnBegin() {
    Show(gameObject(), rangeObj, true);
    ScaleChild(gameObject(), rangeObj, range);
}

void B52::Action(Vec3 pos) {
    Used();
    B52Path path = B52Route(Vec2{pos.x, pos.y});
    if (GameObject* plane = PoolingManager::GetObjectPooled(b52ActionObjSource, path.start)) {
        if (auto* a = plane->Get<B52Action>()) {
            a->layerTarget = layerTarget;
            // The VIP bonus is already included here, so the plane and its bombs pass the value on
            // unchanged.
            a->damage = Damage();
            a->countRocket = countRocket;
            a->Fire(path.exit, Vec3{pos.x, pos.y, -6}, range);
        }
    }
    static const char* voices[] = {"male_voice (1)", "male_voice (4)", "male_voice (9)"};
    // The upper bound is exclusive and must match the number of voices.
    PlaySound(voices[Rng().Range(0, 3)]);
    gameObject().SetActive(false);
}

void B52Action::Fire(Vec3 to, Vec3 posFire, float range) {
    GameObject* b = body.empty() ? &gameObject() : gameObject().Find(body);
    if (b) FacePoint(b->transform, to);
    Vec3 here = transform().position();
    float dx = here.x - posFire.x, dy = here.y - posFire.y, dist = std::sqrt(dx * dx + dy * dy);
    // Worked out again from where the plane really is; only the start and exit of the route are
    // used by the caller.
    Vec3 stop = dist <= 2 ? here : Vec3{posFire.x + dx / dist * 2, posFire.y + dy / dist * 2, here.z};
    auto* mover = Get<PointMovement>();
    PlaySound("b52");
    if (!mover) return;
    engine::ObjectId self = gameObject().id();
    // The callbacks run later, so each checks by id that the plane still exists before touching
    // it. The salvo is released at the stop, and only then is the exit set as the next
    // destination.
    mover->SetDestination(stop, [this, self, mover, to, posFire, range] {
        if (!engine::Scene::Get(self)) return;
        Action(range, posFire);
        mover->SetDestination(to, [this, self] {
            if (engine::Scene::Get(self)) gameObject().SetActive(false);
        });
    });
}

void B52Action::Action(float range, Vec3 position) {
    if (posThrows.empty()) return;
    // Whole division drops the remainder: 65 rockets over 4 launch points give 16 each, 64 in all.
    // The empty check above keeps the divisor from being zero.
    int each = countRocket / int(posThrows.size());
    for (const std::string& path : posThrows) {
        GameObject* from = gameObject().Find(path);
        if (!from) continue;
        for (int i = 0; i < each; ++i) {
            // An even spread over distance, not area, crowds the centre: half the bombs land
            // within half the range, which is a quarter of the circle.
            float r = Rng().Range(0.f, range);
            float a = float(Rng().Range(0, 360)) * 3.14159265f / 180.f;
            Vec2 v{r * std::cos(a), r * std::sin(a)};
            float len = std::sqrt(v.x * v.x + v.y * v.y);
            Vec3 lp = from->transform.position();
            // Each bomb starts 0.3 units from its launch point, already towards its own landing
            // spot.
            Vec3 at = len < 0.00001f ? lp : Vec3{lp.x + v.x / len * 0.3f, lp.y + v.y / len * 0.3f, lp.z};
            GameObject* bomb = PoolingManager::GetObjectPooled(rocketSource, at);
            if (!bomb) continue;
            if (auto* bb = bomb->Get<B52Bomb>()) {
                bb->layerTarget = layerTarget;
                bb->damage = damage;
                bb->Fire(Vec3{position.x + v.x, position.y + v.y, position.z});
            }
        }
    }
    engine::ObjectId self = gameObject().id();
    // The id travels as a parameter because parameters are copied into the coroutine. A capture
    // would live in the temporary lambda, which is gone by the time the wait ends.
    StartRoutine([](engine::ObjectId self) -> engine::Routine {
        co_await engine::Seconds(0.7);
        (void)self;
        Camera_Vibrate::Vibrate(1);
    }(self));
}

void B52Action::Vibrate() { Camera_Vibrate::Vibrate(1); }

}  // namespace redoubt
