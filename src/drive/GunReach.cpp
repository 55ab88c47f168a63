#include "drive/GunReach.h"

#include <cmath>
#include <limits>
#include <spdlog/spdlog.h>
#include <vector>

#include "battle/Combat.h"
#include "battle/FindTarget.h"
#include "battle/GamePlay.h"
#include "battle/GunTable.h"
#include "battle/Health.h"
#include "battle/Hits.h"
#include "battle/Map.h"
#include "drive/BotHands.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "foundation/GunCatalog.h"
#include "heroes/HeroBar.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPoint.h"

namespace redoubt {

using engine::GameObject;
using engine::Vec2;

namespace {

/// How far `from` lies from the nearest point of the target's collider (from its middle without one).
float Gap(GameObject& target, Vec2 from) {
    Vec2 nearest = target.transform.position2();
    if (auto* c = target.Get<engine::Collider>())
        if (auto p = engine::Physics::ClosestPoint(*c, from)) nearest = *p;
    return glm::length(nearest - from);
}

/// A gun the player built (the map's own guns are not for sale) and what selling it pays.
struct Sale {
    GameObject* gun = nullptr;
    int pay = 0;
};

Sale SaleOf(GunPoint& p) {
    GameObject* g = p.gun();
    auto* gun = g ? g->Get<Gun>() : nullptr;
    auto* data = g ? g->Get<Gun_Data>() : nullptr;
    if (!gun || !gun->pushOnLand || !data) return {};
    return {g, data->costSell()};
}

/// Sells a built gun through its panel: the gun, the sale button, the confirmation.
bool Sell(Driver& d, GameObject& g) {
    bot::ClosePanel(d);
    engine::Vec2 at = bot::ScreenOf(g.transform.position());
    d.Tap(at.x, at.y);
    GunInfoTable* table = GunInfoTable::Instance();
    if (!table || GunInfoTable::GetGunObj() != &g) return false;
    for (const char* name : {"ButtonSell", "ButtonSellYes"}) {
        engine::Button* b = table->GetButton(name);
        if (!b) return false;
        engine::Vec2 c = bot::UiCenter(b->gameObject());
        d.Tap(c.x, c.y);
    }
    return true;
}

/// With no gun left to sell and nothing to pay for one, a hero can still fight: the first hero that reaches
/// no still target is walked (its portrait dragged onto the field) to just below the nearest one.
bool WalkHero(Driver& d, const std::vector<GameObject*>& still) {
    HeroTable* table = HeroTable::Instance();
    if (!table || still.empty()) return false;
    for (HeroUI* slot : table->slots()) {
        GameObject* hero = slot->hero();
        auto* finder = hero ? hero->Get<Base_FindTarget>() : nullptr;
        auto* health = hero ? hero->Get<IHealthy>() : nullptr;
        GameObject* portrait = slot->gameObject().Find(slot->icon);
        if (!finder || !health || !health->IsLife() || !portrait || !portrait->activeInHierarchy()) continue;
        GameObject* nearest = nullptr;
        for (GameObject* t : still) {
            if (finder->TargetInRange(*t)) return false;
            if (!nearest || Gap(*t, hero->transform.position2()) < Gap(*nearest, hero->transform.position2())) nearest = t;
        }
        engine::Vec3 at = nearest->transform.position();
        engine::Vec2 from = bot::UiCenter(*portrait);
        engine::Vec2 to = bot::ScreenOf(engine::Vec3{at.x, at.y - 1.2f, 0});
        d.Drag(from.x, from.y, to.x, to.y);
        return true;
    }
    return false;
}

}  // namespace

bool GunReach::Step(Driver& d) {
    engine::Scene& scene = d.game().engine().scene();
    // What is left to destroy: the living things of the enemies' layer on the field (a boss waiting off it
    // for its entrance is no target yet), hidden for now or not (a spawner's doors open again). Anything
    // that walks, flies or digs a road comes to the guns in time; only what stands still can be out of
    // reach for good.
    static const uint32_t enemies = LayerMaskOf({"Enemy"});
    std::vector<GameObject*> still;
    for (Base_Healthy* h : scene.FindObjectsOfType<Base_Healthy>()) {
        GameObject& o = h->gameObject();
        if (!o.activeInHierarchy() || !engine::Layers::InMask(o.layer, enemies) || !h->IsLife()) continue;
        const Vec2 at = o.transform.position2();
        if (std::fabs(at.x) > Base_Healthy::kHalfWidth || std::fabs(at.y) > Base_Healthy::kHalfHeightTall) continue;
        if (o.Get<IEnemyMovement>()) {
            stuckSince_ = -1;
            return false;
        }
        still.push_back(&o);
    }
    std::vector<GunPoint*> points = Map::GetGunPoint();
    bool reached = false;
    for (GunPoint* p : points)
        if (GameObject* g = p->gun())
            if (auto* finder = g->Get<Gun_FindTarget>())
                for (GameObject* t : still) reached = reached || finder->TargetInRange(*t);
    if (still.empty() || reached) {
        stuckSince_ = -1;
        return false;
    }
    const double now = engine::Time::time;
    if (stuckSince_ < 0) stuckSince_ = now;
    if (now - stuckSince_ < kPatience) return false;

    // The dearest gun of the bar that reaches a still target from some point, paid for by the money with,
    // when it falls short, the sale of the gun on that point or else of the dearest gun elsewhere.
    GunTable* bar = GunTable::Instance();
    if (!bar) return false;
    const int money = GamePlay_Data::Money();
    Sale dearest;
    for (GunPoint* p : points)
        if (Sale s = SaleOf(*p); s.gun && s.pay > dearest.pay) dearest = s;
    GunTableItem* slotBest = nullptr;
    GunPoint* pointBest = nullptr;
    Sale saleBest;
    for (auto& [id, slot] : bar->gunTableItems) {
        // A slot lights up only once the money covers it: the sale may be what pays.
        if (!slot->interactable || !slot->gunDatabase || slot->gunDatabase->source.empty()) continue;
        if (slotBest && slot->price <= slotBest->price) continue;
        const GunData* level1 = slot->gunDatabase->LevelData(1);
        if (!level1) continue;
        for (GunPoint* p : points) {
            if (!p->activate) continue;
            Sale here = SaleOf(*p);
            if (p->gun() && !here.gun) continue;  // the map's own gun keeps its point
            Sale pay = here.gun ? here : slot->price <= money ? Sale{} : dearest;
            if (slot->price > money + pay.pay) continue;
            float gap = std::numeric_limits<float>::max();
            for (GameObject* t : still) gap = std::min(gap, Gap(*t, p->transform().position2()));
            if (gap >= level1->range) continue;
            slotBest = slot, pointBest = p, saleBest = pay;
            break;
        }
    }
    stuckSince_ = -1;
    if (!slotBest) {
        bool walked = WalkHero(d, still);
        if (walked) spdlog::info("Bot: nothing reaches {} still target(s) and nothing can be built: a hero walks to them", still.size());
        return walked;
    }
    spdlog::info("Bot: nothing reaches {} still target(s); {} {} on {}", still.size(),
                 saleBest.gun ? "sells " + saleBest.gun->name + " and builds" : std::string("builds"),
                 slotBest->gunDatabase->gunName, pointBest->gameObject().name);
    if (saleBest.gun && !Sell(d, *saleBest.gun)) return false;
    bot::ClosePanel(d);
    d.game().engine().Step(0.1);  // the bar answers the money
    engine::Vec2 from = bot::UiCenter(slotBest->gameObject());
    engine::Vec2 to = bot::ScreenOf(pointBest->transform().position());
    d.Drag(from.x, from.y, to.x, to.y);
    return pointBest->occupied();
}

}  // namespace redoubt
