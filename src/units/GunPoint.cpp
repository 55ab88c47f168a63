/*
 * Keeps what stands on each build point and makes its marker match. The occupant is held as an
 * object id and looked up on demand, so a point frees itself for building once its gun is
 * destroyed. SetGun places an existing object, Build makes a plain one from a template, and
 * GunPointBuilder takes a gun from the pool and lets it settle on the point through BuildOn.
 */
#include "units/GunPoint.h"

#include <spdlog/spdlog.h>

#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/Pool.h"
#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "foundation/Catalog.h"
#include "units/Gun.h"
#include "units/GunAttack.h"

namespace redoubt {

REGISTER_COMPONENT(GunPoint)
REGISTER_COMPONENT(GunPointBuilder)
REGISTER_COMPONENT(GunPointDrawer)
REGISTER_COMPONENT(GunPoint_DeactivateHardMode)

using engine::GameObject;

// ---- GunPoint

engine::GameObject* GunPoint::Part(const std::string& path) const {
    return path.empty() ? nullptr : gameObject().Find(path);
}

void GunPoint::Show(const std::string& path, bool on) const {
    if (GameObject* o = Part(path)) o->SetActive(on);
}

void GunPoint::Awake() {
    Show(normalObj, true);
    Show(putGunObj, false);
    Show(deactivateObj, !activate);
    SetHighlight(false);
}

GameObject* GunPoint::gun() const {
    GameObject* g = engine::Scene::Get(gun_);
    return g && !g->destroyed() ? g : nullptr;
}

bool GunPoint::active() const {
    GameObject* r = Part(root);
    // A point without a marker child counts as shown.
    return r ? r->activeSelf() : true;
}

void GunPoint::Activate(bool value) {
    activate = value;
    Show(deactivateObj, !value);
}

void GunPoint::Active(bool show) {
    // A request to hide is ignored while the point is occupied.
    if (show) Show(root, true);
    else if (!gun()) Show(root, false);
}

void GunPoint::SetGun(GameObject* gunObj) {
    // Stored first because Active(false) at the end asks gun(): a filled point keeps its marker, a
    // freed one loses it.
    gun_ = gunObj ? gunObj->id() : engine::ObjectId{};
    if (gunObj) {
        engine::Vec3 at = transform().position();
        gunObj->transform.SetPosition(at);
        PoolingManager::GetObjectPooled("Smoke_type1", at + engine::Vec3{0, 0, 0.5f});
        PlaySound("gun_build");
        gunObj->SetParent(&gameObject(), true);
    }
    Show(normalObj, gunObj == nullptr);
    Show(putGunObj, gunObj != nullptr);
    SetHighlight(false);
    Active(false);
}

void GunPoint::SetHighlight(bool on) {
    highlight_ = on;
    // The highlight is only opacity on the free look: full when lit, 0.55 otherwise.
    if (GameObject* f = Part(normalObj))
        if (auto* s = f->Get<engine::Sprite>()) s->color.a = on ? 1.f : 0.55f;
}

void GunPoint::LateUpdate() {
    // A point never turns with its parents.
    if (transform().rotation() != 0) transform().SetRotation(0);
}

bool GunPoint::Build(const std::string& gunTemplate) {
    // IsDeactivate covers both an occupied point and one switched off.
    if (IsDeactivate()) return false;
    GameObject* g = engine::Content::Get().Instantiate(scene(), gunTemplate, &gameObject());
    if (!g) return false;
    g->transform.SetLocalPosition({0, 0, -0.1f});
    gun_ = g->id();
    Show(normalObj, false);
    Show(putGunObj, true);
    return true;
}

std::vector<GunPoint*> GunPoint::All(engine::Scene& scene) { return scene.FindObjectsOfType<GunPoint>(); }

// ---- GunPointBuilder

void GunPointBuilder::Awake() { gunPoint = Get<GunPoint>(); }

void GunPointBuilder::Start() {
    if (buildAwake) Build();
}

void GunPointBuilder::Build() {
    if (!gunPoint || gunPoint->IsDeactivate()) return;
    const GunDatabase* db = ResourcesData::Instance().GetGunDatabase(gunID);
    if (!db || db->source.empty()) {
        spdlog::error("{}: no gun template for {}", gameObject().Path(), NameOf(gunID));
        return;
    }
    GameObject* g = PoolingManager::GetObjectPooled(db->source);
    Gun* gun = g ? g->Get<Gun>() : nullptr;
    if (!gun) {
        // A pooled object without a Gun is switched off again instead of being left active in the
        // scene.
        if (g) g->SetActive(false);
        return;
    }
    gun->BuildOn(*gunPoint);
    // The level comes last, because Gun_Data::Init sets level 1 and would undo it if it ran
    // afterwards.
    if (Gun_Data* d = gun->gun_Data()) d->SetLevel(levelInit);
}

// ---- GunPoint_DeactivateHardMode

void GunPoint_DeactivateHardMode::Start() {
    if (GameSetup::gameMode != GameMode::normal || GameSetup::gameLevel != GameLevel::hard) return;
    // With deactivate left false this switches the point on, even if its own activate field was
    // false.
    if (auto* p = Get<GunPoint>()) p->Activate(!deactivate);
}

}  // namespace redoubt
