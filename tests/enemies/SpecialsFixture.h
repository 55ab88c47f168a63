#pragma once
// A battle on the repository's content with the wave engine standing by (it sends nothing: this mode has
// no wave table) and a two-lane road along x, on which the tests set the special kinds down by hand.
#include "../battle/BattleFixture.h"

#include "battle/Enemy.h"
#include "battle/Waves.h"
#include "foundation/Pooling.h"

namespace battle_test {

class SpecialsTest : public BattleTest {
protected:
    void Begin() {
        redoubt::GameSetup::gameMode = redoubt::GameMode::spaceShooter;
        Start();
        pool = Pool();

        Battle();
        Build("Waves", [](GameObject& g) { g.Add<redoubt::GamePlay_SpawnEnemies>()->canCallWave = false; });
        Frames(1);
        redoubt::GameSetup::gameMode = redoubt::GameMode::normal;
        redoubt::GamePlay_Data::SetCountEnemies(0);
    }
    /// A kind's battle template from the pool, initialised, counted, at `index` of `lane` and walking on.
    GameObject* Enemy(const std::string& kind, int lane = 0, int index = 0) {
        GameObject* e = redoubt::PoolingManager::GetObjectPooled(engine::TemplateRef{"enemies/" + kind});
        EXPECT_NE(e, nullptr) << kind;
        e->Get<redoubt::ObjectInit>()->Init();
        e->transform.SetPosition(road[size_t(lane)][size_t(index)]);
        redoubt::GamePlay_Data::SetCountEnemies(redoubt::GamePlay_Data::CountEnemies() + 1);
        if (auto* m = e->Get<redoubt::Enemy_Motor>()) m->SetPath(&road, lane, index);
        return e;
    }
    /// The active enemies of a kind.
    std::vector<GameObject*> Active(redoubt::EnemyID kind) {
        std::vector<GameObject*> out;
        scene().ForEachObject([&](GameObject& o) {
            auto* d = o.Get<redoubt::Enemy_Data>();
            if (o.activeInHierarchy() && d && d->entry() && d->entry()->enemyID == kind) out.push_back(&o);
        });
        return out;
    }
    /// A stand-in gun on the Gun layer: something with health for enemies to hurt.
    GameObject* Target(Vec2 at, float hp = 1000, const char* layer = "Gun") {
        GameObject* g = Unit("Gun", at, hp);
        g->layer = engine::Layers::Physics(layer);
        return g;
    }
    size_t MadeCountOf(const std::string& name) const { return pool->MadeCount(name); }
    static float Hp(GameObject* o) { return o->Get<redoubt::IHealthy>()->GetCurrentHp(); }
    static void Kill(GameObject* o) { o->Get<redoubt::Base_Healthy>()->KnockedDown(); }

    redoubt::PoolingManager* pool = nullptr;
    redoubt::Lanes road = [] {
        redoubt::Lanes l(2);
        for (int i = 0; i <= 30; ++i) {
            l[0].push_back(Vec3{-8 + i * 0.5f, 0, 0});
            l[1].push_back(Vec3{-8 + i * 0.5f, 0.4f, 0});
        }
        return l;
    }();
};

}  // namespace battle_test
