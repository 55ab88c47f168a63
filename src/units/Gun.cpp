/*
 * Carries a gun from the drag through building to removal, and keeps its range circle and
 * animations in step. OnBegin resets it, each OnDrag chooses the point under the pointer afresh,
 * and OnDrop either builds on that point or cancels. `pushOnLand` separates the two states: until
 * BuildOn sets it, the gun is not visible to others and ignores clicks. The range circle refits
 * itself from the gun's level data, independently of these steps.
 */
#include "units/Gun.h"

#include "battle/GamePlay.h"
#include "battle/GunInfoTable.h"
#include "battle/Pool.h"
#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_COMPONENT(Gun)
REGISTER_COMPONENT(GunRangeObject)
REGISTER_COMPONENT(GunSetup)

using engine::GameObject;
using engine::Vec3;

namespace {
void SetPickGun(bool v) {
    if (auto* s = GamePlay_State::Instance()) s->SetIsPickGun(v);
}
}  // namespace

// ---- Gun

void Gun::Awake() {
    gun_Data_ = Get<Gun_Data>();
    if (GameObject* r = gameObject().Find(rangerObj)) range_ = r->Get<GunRangeObject>();
}

GunPoint* Gun::gunPoint() const { return gunPoint_.Get(); }

void Gun::SetPartScale(float s) {
    if (GameObject* p = gameObject().Find(partParent)) p->transform.SetLocalScale({s, s});
}

void Gun::ShowRange(bool show) {
    if (range_) range_->Active(show);
}

// Guns go back to the pool, so level, cost, point and the built flag left from earlier use are
// cleared here.
void Gun::OnBegin() {
    if (gun_Data_) {
        gun_Data_->SetLevel(1);
        gun_Data_->cost = 0;
    }
    pushOnLand = false;
    gunPoint_ = nullptr;
    ShowRange(true);
    SetPickGun(true);
    SetPartScale(1.5f);
}

void Gun::OnDrag(Vec3 pos) {
    // The old point is let go before the search, so moving off it leaves neither a highlight nor a
    // point to build on.
    if (GunPoint* before = gunPoint_.Get()) before->SetHighlight(false);
    gunPoint_ = nullptr;
    // Red is the default for each move; it turns green only if a usable point is found below.
    if (range_) range_->SetColor({1, 0, 0, 1});
    for (engine::Collider* c : engine::Physics::OverlapCircle(scene(), {pos.x, pos.y}, 0.5f)) {
        auto* p = c->gameObject().Get<GunPoint>();
        if (!p || p->IsDeactivate() || !p->active()) continue;
        engine::Vec3 at = p->transform().position();
        // Snaps to the point in x and y but keeps the z of the drag.
        transform().SetPosition(Vec3{at.x, at.y, pos.z});
        gunPoint_ = p;
        p->SetHighlight(true);
        if (range_) range_->SetColor({0, 1, 0, 1});
        // The first usable point in the overlap result wins, which need not be the nearest.
        break;
    }
}

void Gun::OnDrop(Vec3) {
    if (GunPoint* p = gunPoint_.Get()) {
        BuildOn(*p);
    } else {
        PoolingManager::GetObjectPooled("Cancel", transform().position());
        OnCancel();
    }
    SetPickGun(false);
}

void Gun::OnCancel() {
    // Also runs after a drop on no point, so the reference may be null here.
    if (GunPoint* p = gunPoint_.Get()) p->SetHighlight(false);
    gunPoint_ = nullptr;
    gameObject().SetActive(false);
    ShowRange(false);
    SetPickGun(false);
}

void Gun::BuildOn(GunPoint& point) {
    SetPartScale(1);
    gunPoint_ = &point;
    point.SetGun(&gameObject());
    ShowRange(false);
    // A gun without data or a database entry is built for 0. With 500 money and a price of 120,
    // the battle keeps 380 and `cost` rises from 0 to 120.
    int price = gun_Data_ && gun_Data_->gunDatabase() ? gun_Data_->gunDatabase()->price() : 0;
    GamePlay_Data::SetMoney(GamePlay_Data::Money() - price);
    if (gun_Data_) gun_Data_->cost += price;
    if (auto* init = Get<ObjectInit>()) init->Init();
    else PoolingObject::InitObject(gameObject());
    // Set last, so the gun becomes visible and clickable only once it has been placed, paid for
    // and initialised.
    pushOnLand = true;
}

// The flag drops first, which ends visibility and clicks before the teardown. The position is read
// before the gun is detached and cleaned up, because the explosion needs it. Listeners of
// `onRemoved` run at the end, when gunPoint() is already null.
void Gun::DestroyGun() {
    pushOnLand = false;
    Vec3 at = transform().position();
    if (GunPoint* p = gunPoint_.Get()) p->SetGun(nullptr);
    gunPoint_ = nullptr;
    gameObject().SetParent(nullptr, true);
    PoolingManager::GetObjectPooled("Explosive_type12", at);
    PlaySound("enemies_explosive_2");
    if (auto* init = Get<ObjectInit>()) init->DestroyObject();
    else PoolingObject::DestroyObject(gameObject());
    onRemoved.Invoke();
}

void Gun::OnPointerClick(engine::PointerEventData& e) {
    if (!pushOnLand) return;
    e.used = true;
    GunInfoTable::SetGun(&gameObject());
    PlaySound("click_select");
}

// ---- GunRangeObject

void GunRangeObject::Awake() {
    spriteRenderer = Get<engine::Sprite>();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    if (gun_Data) gun_Data->onLevelChanged += [this](int) { Fit(); };
}

// The circle wakes hidden, after the level it is first shown at was set, so it fits itself whenever it
// shows as well as on every change of level.
void GunRangeObject::OnEnable() { Fit(); }

void GunRangeObject::Fit() {
    // Without level data the circle keeps its present scale.
    if (!gun_Data || !gun_Data->data()) return;
    float r = gun_Data->data()->range;
    transform().SetLocalScale({r, r});
}

void GunRangeObject::SetColor(engine::Color c) {
    if (spriteRenderer) spriteRenderer->color = c;
}

// ---- GunSetup

namespace {
// An empty path, an absent child or animator, or an unknown state simply plays nothing, so a gun
// may have either hologram or none.
void PlayOn(GameObject& root, const std::string& path, const char* state) {
    if (path.empty()) return;
    if (GameObject* o = root.Find(path))
        if (auto* a = o->Get<engine::Animator>(); a && a->HasState(state)) a->Play(state, true);
}
}  // namespace

void GunSetup::Awake() {
    PlayOn(gameObject(), animHologramBase, "IdleHollogram");
    PlayOn(gameObject(), animHologramGun, "IdleHollogram");
}

// Replaces the idle hologram states started in Awake with the build ones.
void GunSetup::Init() {
    if (auto* a = Get<engine::Animator>(); a && a->HasState("Clip")) a->Play("Clip", true);
    PlayOn(gameObject(), animHologramBase, "Hologram");
    PlayOn(gameObject(), animHologramGun, "DelayHologram");
}

}  // namespace redoubt
