#pragma once
// A battle with the wave engine standing by and a straight road in from the east, as the spiders' lairs
// have it: from x = 12 to x = -8 along y = 0. The tests set a spider down on it by hand.
#include "enemies/SpecialsFixture.h"

#include "battle/GamePlay.h"
#include "battle/Props.h"
#include "bosses/spider/SpiderParts.h"
#include "bosses/spider/SpiderPods.h"
#include "bosses/spider/SpiderT1.h"
#include "bosses/spider/SpiderT2.h"
#include "engine/physics/Collider.h"
#include "foundation/ClipAnimation.h"

namespace battle_test {

class SpiderTest : public SpecialsTest {
protected:
    SpiderTest() {
        road = redoubt::Lanes(1);
        for (int i = 0; i <= 40; ++i) road[0].push_back(Vec3{12 - i * 0.5f, 0, 0});
    }
    /// The battle, with a map registry that holds the rocket points.
    void BeginLair(std::vector<Vec2> rocketPoints = {{-4, 2}}) {
        Begin();
        Build("Map", [&](GameObject& g) {
            g.Add<redoubt::Inviroment>();
            GameObject* flags = scene().CreateObject("FlagSpiderRocket", &g);
            flags->tag = "Inviroment";
            for (size_t i = 0; i < rocketPoints.size(); ++i)
                scene().CreateObject("T" + std::to_string(i), flags)->transform.SetLocalPosition(Vec3{rocketPoints[i], 0});
        });
        redoubt::GamePlay_Data::SetHealthy(20);
    }
    /// A spider from its battle template, initialised, counted and walking the road from `index`.
    GameObject* Spider(const std::string& kind, int index = 0) {
        GameObject* s = redoubt::PoolingManager::GetObjectPooled(engine::TemplateRef{"bosses/spider/" + kind});
        EXPECT_NE(s, nullptr) << kind;
        s->transform.SetPosition(road[0][size_t(index)]);
        s->Get<redoubt::ObjectInit>()->Init();
        redoubt::GamePlay_Data::SetCountEnemies(redoubt::GamePlay_Data::CountEnemies() + 1);
        s->Get<redoubt::Enemy_Motor>()->SetPath(&road, 0, index);
        Frames(1);  // its parts hear their health and animation from their first frame on
        return s;
    }
    /// A taker whose object carries an ObjectID, as a hero's skill rocket or a B-52's bomb does.
    redoubt::ObjectID* Tagged(const char* id) {
        return Build(std::string("Taker_") + id, [&](GameObject& g) { g.Add<redoubt::ObjectID>()->id = id; })
            ->Get<redoubt::ObjectID>();
    }
    static redoubt::ClipAnimation* Rig(GameObject* s) { return s->Find("Body/Legs")->Get<redoubt::ClipAnimation>(); }
    static bool Plays(GameObject* s, const char* state) { return Rig(s)->IsAnimationCurrent(state); }
    /// Runs until the condition holds, at most `limit` seconds; answers whether it did.
    bool RunUntil(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += 0.1) {
            if (done()) return true;
            Run(0.1);
        }
        return done();
    }
    /// Active objects carrying T.
    template <class T>
    int ActiveWith() {
        int n = 0;
        scene().ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.Get<T>()) ++n;
        });
        return n;
    }
};

}  // namespace battle_test
