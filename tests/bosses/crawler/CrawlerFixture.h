#pragma once
// Baron Crawler on a small field: two holes, a road along the bottom for its eggs, and the battle's pieces
// standing by, so that a test moves the waves on by hand.
#include "../../enemies/SpecialsFixture.h"

#include <set>

#include "battle/Map.h"
#include "battle/Props.h"
#include "bosses/crawler/Crawler.h"
#include "bosses/crawler/CrawlerLook.h"
#include "bosses/crawler/CrawlerSkills.h"
#include "engine/core/Services.h"
#include "engine/content/Content.h"

namespace battle_test {

class CrawlerTest : public SpecialsTest {
protected:
    static constexpr double kDig = 1.2 + 2 + 1.0;  // digging in, under the ground, coming out

    /// The field with its holes; then the Crawler, as the map carries it.
    GameObject* BeginCrawler(std::vector<Vec2> holes = {{-4, 2}, {4, 2}}) {
        Begin();
        Build("Map", [&](GameObject& g) {
            g.Add<redoubt::Map>();
            GameObject* road = scene().CreateObject("Road0", &g);
            auto* p = road->Add<redoubt::Path>();
            p->points = {{-9, -4}, {9, -4}};
            p->pointDistance = 0.5f;
            GameObject* env = scene().CreateObject("Inviroment", &g);
            env->Add<redoubt::Inviroment>();
            GameObject* flags = scene().CreateObject("CrawlerHoleFlags", env);
            flags->tag = "Inviroment";
            for (size_t i = 0; i < holes.size(); ++i)
                scene().CreateObject("Hole" + std::to_string(i + 1), flags)->transform.SetLocalPosition(Vec3{holes[i], 0});
        });
        crawler = engine::Content::Get().Instantiate(scene(), "bosses/crawler/crawler");
        EXPECT_NE(crawler, nullptr);
        Frames(2);
        brain = crawler->Get<redoubt::Crawler_Action>();
        movement = crawler->Get<redoubt::Crawler_Movement>();
        return crawler;
    }
    /// Wave 4 begins and the ten seconds before the entrance pass.
    void Enter() {
        redoubt::GamePlay_Data::SetWaveCurrent(4);
        Run(10.1);
    }
    redoubt::GamePlay_SpawnEnemies* Waves() { return redoubt::GamePlay_SpawnEnemies::Instance(); }
    size_t EggsMade() const { return pool->MadeCount("bosses/crawler/egg_shell"); }

    GameObject* crawler = nullptr;
    redoubt::Crawler_Action* brain = nullptr;
    redoubt::Crawler_Movement* movement = nullptr;
};

}  // namespace battle_test
