// Each boss's stage as a player meets it: a saved progress with the stars and the guns a player has by then,
// the menu's start-up boards closed, the boss stage's node on the world map tapped, its normal level chosen,
// the stage-select board's play button pressed, and the battle that loads won by the bot. The boss is met
// (its banner is the last the battle raised), shows every move it has before it is beaten (each state its
// animations start, watched frame by frame), and is beaten (it has left the field and the enemy count).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Play.h"
#include "battle/GamePlay.h"
#include "battle/GameSetup.h"
#include "battle/Health.h"
#include "bosses/alienship/AlienShip.h"
#include "bosses/crawler/Crawler.h"
#include "bosses/cypertron/CyperTron.h"
#include "bosses/spider/SpiderT1.h"
#include "bosses/spider/SpiderT2.h"
#include "engine/anim/Animator.h"
#include "engine/app/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "foundation/ClipAnimation.h"
#include "foundation/SceneLoading.h"

namespace {

using namespace redoubt;
using nlohmann::json;
using play::Send;

/// Stars the world map asks for a stage's node, as the menu reckons them.
int StarsToReach(int stage) { return (stage - 1) * (std::min(stage / 5, 8) + 1); }

/// What a boss shows of itself: every animation state started on it or its parts, as "Part = state" (the
/// part's path below the boss, empty for the boss's own), watched after every frame while a battle is played.
struct Shown {
    bool on = false;
    std::set<std::string> seen;
    std::set<const void*> heard;  ///< ClipAnimations listened to.
};
Shown g_shown;

engine::GameObject* BossOf(engine::Scene& s) {
    if (auto* k = s.FindObjectOfType<SpiderT2_Action>(true)) return &k->gameObject();
    if (auto* q = s.FindObjectOfType<SpiderT1_Action>(true)) return &q->gameObject();
    if (auto* c = s.FindObjectOfType<Crawler_Action>(true)) return &c->gameObject();
    if (auto* t = s.FindObjectOfType<CyperTron_Action>(true)) return &t->gameObject();
    if (auto* a = s.FindObjectOfType<AlienShip>(true)) return &a->gameObject();
    return nullptr;
}

void WatchBoss(engine::Engine& e) {
    if (!g_shown.on) return;
    engine::GameObject* boss = BossOf(e.scene());
    if (!boss || !boss->activeInHierarchy()) return;
    const std::string root = boss->Path();
    std::vector<engine::GameObject*> parts{boss};
    for (size_t i = 0; i < parts.size(); ++i)
        for (engine::GameObject* c : parts[i]->children()) parts.push_back(c);
    for (engine::GameObject* o : parts) {
        if (!o->activeInHierarchy()) continue;
        const std::string part = o->Path().substr(root.size() + (o == boss ? 0 : 1));
        if (auto* a = o->Get<engine::Animator>(); a && !a->state().empty()) g_shown.seen.insert(part + " = " + a->state());
        // A clip can start and give way within one frame; its start is heard all the same.
        if (auto* c = o->Get<ClipAnimation>(); c && g_shown.heard.insert(c).second)
            c->Start.Add([part](const std::string& state) {
                if (g_shown.on) g_shown.seen.insert(part + " = " + state);
            });
    }
}
REGISTER_SYSTEM(AfterFrame, 100, WatchBoss)

struct BossStage {
    int stage;
    const char* banner;
    std::map<std::string, int> guns;  ///< Unlocked, with their ranks.
    const char* gunsUsed;
    bool heroes;  ///< Scarlett and Dr. Lancer at level 40 beside the guns.
    std::function<bool(engine::Scene&)> beaten;
    /// What must show before the end, each "Part = state" (alternatives joined by " | ").
    std::vector<std::string> shows;
};

const BossStage kStages[] = {
    {20, "Spider Queen", {{"miniGun", 3}, {"sMiniGun", 3}, {"laserGun", 3}, {"rocketGun", 3}, {"sRocketGun", 3}},
     "[0, 1, 2, 3, 8]", false,
     [](engine::Scene& s) {
         auto* q = s.FindObjectOfType<SpiderT1_Action>(true);
         return q && q->gone;  // she flees at her floor and is counted off
     },
     {"Body/Gun0/Pod = Apear", "Body/Legs = laser", "Body/Legs = laser_end", "Body/Legs = scare",
      "Body/Rocket0/Pod/Look = Show"}},
    {30, "Baron Crawler", {{"miniGun", 4}, {"rocketGun", 4}, {"laserGun", 4}, {"lightningGun", 4}, {"lightBombGun", 4}},
     "[0, 3, 2, 4, 9]", false,
     [](engine::Scene& s) {
         auto* c = s.FindObjectOfType<Crawler_Action>(true);
         return c && !c->counted;
     },
     {"Body/Pose/Head = apear", "Body/Pose/Head = hide", "Body/Pose/Head = claw_left | Body/Pose/Head = claw_right",
      "Body/Pose/Head = spit", "Body/Pose/Head = spit_multi", "Body/Pose/Head = spit_lava"}},
    {45, "Spider King", {{"miniGun", 5}, {"sMiniGun", 5}, {"laserGun", 5}, {"rocketGun", 5}, {"sRocketGun", 5}},
     "[0, 1, 2, 3, 8]", false,
     [](engine::Scene& s) {
         auto* k = s.FindObjectOfType<SpiderT2_Action>(true);
         if (!k) return false;
         auto* h = k->gameObject().Get<Base_Healthy>();
         return h && h->currentHp() <= 0;
     },
     {"Body/Legs = laser", "Body/Gun0/Pod = Apear", "Body/Gun0/Pod = Hide", "Body/Legs = laser_track",
      "Body/Legs = quake_front | Body/Legs = quake_front_left | Body/Legs = quake_front_right",
      "Body/Rocket0/Pod/Look = Show", "Body/Legs = die"}},
    {55, "CyberTron", {{"sMiniGun", 4}, {"laserGun", 4}, {"sRocketGun", 4}, {"lightningGun", 4}, {"sLightGun", 4}},
     "[1, 2, 8, 4, 10]", false,
     [](engine::Scene& s) {
         auto* c = s.FindObjectOfType<CyperTron_Action>(true);
         return c && !c->counted();
     },
     {" = apear", " = fire", " = deactivate", " = rocket", " = swing"}},
    {70, "Alien space ship", {{"sMiniGun", 4}, {"laserGun", 4}, {"sRocketGun", 4}, {"lightningGun", 4}, {"sLightGun", 4}},
     "[1, 2, 8, 4, 10]", true,
     [](engine::Scene& s) {
         auto* a = s.FindObjectOfType<AlienShip>(true);
         return a && a->released();
     },
     {"Hint1 = walk", "BubbleSpawner/Shield = openShield", "AlienSpawner/Door1/Look = openDoor",
      "Nuclear/Reactor = activate"}},
};

/// The first button a tap would reach now that `which` accepts; null when none.
json Button(redoubt::Driver& d, const std::function<bool(const json&)>& which) {
    json buttons = Send(d, "buttons")["buttons"];
    for (auto& b : buttons)
        if (which(b)) return b;
    return nullptr;
}
void Tap(redoubt::Driver& d, const json& button) {
    Send(d, "tap " + std::to_string(button["screen"][0].get<double>()) + " " +
                std::to_string(button["screen"][1].get<double>()));
}

void PrintTo(const BossStage& b, std::ostream* os) { *os << "stage " << b.stage; }

class BossStagesTest : public ::testing::TestWithParam<BossStage> {};

TEST_P(BossStagesTest, ItsNodeOnTheWorldMapLeadsToABattleWhoseBossIsMetShowsAllItsMovesAndIsBeaten) {
    const BossStage& b = GetParam();
    redoubt::Driver d(play::FreshPlayer("boss-stage-" + std::to_string(b.stage)));
    // Three stars on every stage before it at normal, then at hard and expert, until the node opens.
    int stars = 0;
    for (const char* level : {"normal", "hard", "veryHard"})
        for (int s = 1; s < b.stage && stars < StarsToReach(b.stage); ++s) {
            int n = std::min(3, StarsToReach(b.stage) - stars);
            Send(d, "pref int StarsLevel" + std::string(level) + "Stage" + std::to_string(s) + " " + std::to_string(n));
            stars += n;
        }
    Send(d, "pref int StageCurrent " + std::to_string(b.stage));
    for (auto& [gun, rank] : b.guns) {
        Send(d, "pref int UnlockGun" + gun + " 1");
        Send(d, "pref int RankGun" + gun + " " + std::to_string(rank));
    }
    Send(d, std::string("pref text GunsUsed ") + b.gunsUsed);
    if (b.heroes) {
        for (const char* hero : {"scarlett", "drLancer"}) {
            Send(d, std::string("pref int UnlockHero") + hero + " 1");
            Send(d, std::string("pref int LevelHero") + hero + " 40");
        }
        Send(d, "pref text HeroesUsed [0, 1]");
    }
    ASSERT_TRUE(Send(d, "stage " + std::to_string(b.stage) + " normal")["offered"].get<bool>());

    Send(d, "scene GameMenu");
    Send(d, "step 3");
    // The boards the menu opens at start-up, one after another.
    for (int i = 0; i < 20; ++i) {
        json close = Button(d, [](const json& x) {
            std::string p = x["path"];
            return p.starts_with("Boards/") && p.ends_with("/Close");
        });
        if (close.is_null()) break;
        Tap(d, close);
        Send(d, "step 1");
    }
    const std::string node = "WorldMap/Scroll/Content/Stage" + std::to_string(b.stage);
    json target = Button(d, [&](const json& x) { return x["path"] == node; });
    ASSERT_FALSE(target.is_null()) << "the map shows the boss stage's node";
    Tap(d, target);
    Send(d, "step 1");
    json normal = Button(d, [](const json& x) { return x["path"] == "WorldMap/Scroll/Content/Pivot/Levels/Large/Normal"; });
    ASSERT_FALSE(normal.is_null()) << "the focused node offers its levels";
    Tap(d, normal);
    Send(d, "step 1.5");
    json playButton = Button(d, [](const json& x) {
        auto& a = x["actions"];
        return std::find(a.begin(), a.end(), "BoardSelectStage.Play") != a.end();
    });
    ASSERT_FALSE(playButton.is_null()) << "the stage-select board is open";
    Tap(d, playButton);
    for (int i = 0; i < 40 && LoadingManager::sceneCurrent() != "GamePlay"; ++i) Send(d, "step 0.25");
    ASSERT_EQ(LoadingManager::sceneCurrent(), "GamePlay");
    EXPECT_EQ(GameSetup::stageSelect, b.stage);

    g_shown = {};
    g_shown.on = true;
    json end = Send(d, "autoplay");
    g_shown.on = false;
    std::string seen;
    for (const std::string& x : g_shown.seen) seen += "\n  " + x;
    for (const std::string& want : b.shows) {
        bool found = false;
        for (size_t at = 0; at <= want.size() && !found;) {
            size_t bar = want.find(" | ", at);
            found = g_shown.seen.count(want.substr(at, bar == std::string::npos ? std::string::npos : bar - at)) > 0;
            at = bar == std::string::npos ? want.size() + 1 : bar + 3;
        }
        EXPECT_TRUE(found) << "the boss never showed " << want << "; it showed:" << seen;
    }
    ASSERT_TRUE(end["won"].is_boolean()) << end.dump();
    EXPECT_TRUE(end["won"].get<bool>()) << end.dump();
    auto& scene = d.game().engine().scene();
    engine::GameObject* banner = nullptr;
    scene.ForEachObject([&](engine::GameObject& o) {
        if (o.name == "BossBanner") banner = &o;
    });
    ASSERT_NE(banner, nullptr);
    auto* name = banner->Find("Name") ? banner->Find("Name")->Get<engine::Text>() : nullptr;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, b.banner) << "the last banner of the battle named its boss";
    EXPECT_TRUE(b.beaten(scene)) << "the boss has left the field and the count";
    EXPECT_LE(GamePlay_Data::CountEnemies(), 0);
    json state = Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
}

INSTANTIATE_TEST_SUITE_P(FromTheWorldMap, BossStagesTest, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<BossStage>& i) { return "Stage" + std::to_string(i.param.stage); });

}  // namespace
