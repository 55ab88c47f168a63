// The autoplay bot's hand with the heroes. The heroes walk to their points and fight there by themselves;
// the bot aims each hero's skill as a player would, by dragging the slot's skill button onto the enemy
// nearest the base, once the hero can act and has a charge; a skill used where the hero stands is tapped
// once an enemy is within the hero's reach.
#include "drive/HeroPlay.h"

#include <limits>

#include "battle/BattleCamera.h"
#include "battle/Enemy.h"
#include "battle/FindTarget.h"
#include "battle/Health.h"
#include "drive/Driver.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "heroes/HeroAttack.h"
#include "heroes/HeroBar.h"
#include "heroes/HeroCommands.h"

namespace redoubt {

bool PlayHeroSkills(Driver& d) {
    HeroTable* table = HeroTable::Instance();
    if (!table) return false;
    engine::Camera* cam = CameraManager::GetCamera("main");
    if (!cam) cam = engine::Camera::main();
    if (!cam) return false;
    engine::Vec2 screen = engine::Camera::ScreenSize();
    bool acted = false;
    for (HeroUI* slot : table->slots()) {
        engine::GameObject* hero = slot->hero();
        HeroUI_SkillManager* charges = slot->heroUI_SkillManager;
        auto* skill = hero ? hero->Get<IHeroSkill>() : nullptr;
        engine::GameObject* button = slot->gameObject().Find(slot->skillObj);
        if (!skill || !charges || !button || !button->activeInHierarchy() || charges->count() <= 0 ||
            !skill->CanAction())
            continue;
        if (skill->range() <= 0) {
            auto* finder = hero->Get<Base_FindTarget>();
            engine::GameObject* near = finder ? finder->FindTarget() : nullptr;
            if (!near || !finder->TargetInRange(*near)) continue;
            if (auto* c = button->GetInParent<engine::Canvas>()) c->LayoutIfChanged();
            engine::Vec2 at = engine::RectTransform::Of(*button).screenRect().Center();
            int before = charges->count();
            d.Tap(at.x, at.y);
            acted |= charges->count() < before;
            continue;
        }
        // The enemy on screen closest to the end of its road.
        engine::GameObject* best = nullptr;
        float left = std::numeric_limits<float>::max();
        for (Enemy_Tag* tag : hero->scene().FindObjectsOfType<Enemy_Tag>()) {
            engine::GameObject& e = tag->gameObject();
            auto* h = e.Get<IHealthy>();
            auto* m = e.Get<IEnemyMovement>();
            if (!h || !h->IsLife() || !m || !IsVisibleUnit(e)) continue;
            engine::Vec2 at = cam->WorldToScreen(e.transform.position2());
            if (at.x < 40 || at.y < 90 || at.x > screen.x - 40 || at.y > screen.y - 150) continue;
            if (m->distanceExit() < left) left = m->distanceExit(), best = &e;
        }
        if (!best) continue;
        if (auto* c = button->GetInParent<engine::Canvas>()) c->LayoutIfChanged();
        engine::Vec2 from = engine::RectTransform::Of(*button).screenRect().Center();
        engine::Vec2 to = cam->WorldToScreen(best->transform.position2());
        int before = charges->count();
        d.Drag(from.x, from.y, to.x, to.y);
        acted |= charges->count() < before;
    }
    return acted;
}

}  // namespace redoubt
