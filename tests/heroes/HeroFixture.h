#pragma once
// Heroes on small fixtures: a battle started, pooled and playing, and heroes made from their templates.
#include "battle/BattleFixture.h"
#include "engine/content/Content.h"
#include "foundation/Pooling.h"

namespace battle_test {

class HeroFixture : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Start();
        Pool();
        Battle();
    }
    /// The hero's template made at a point and initialised, one frame on.
    GameObject* MakeHero(const std::string& name, Vec2 at = {0, 0}) {
        GameObject* h = engine::Content::Get().Instantiate(scene(), "heroes/" + name);
        EXPECT_NE(h, nullptr);
        h->transform.SetPosition(Vec3{at, 0});
        h->Get<redoubt::ObjectInit>()->Init();
        Frames(1);
        return h;
    }
    static float Hp(GameObject* u) { return u->Get<redoubt::IHealthy>()->GetCurrentHp(); }
};

}  // namespace battle_test
