// The battle HUD: the next-wave countdown and the press it makes by itself, the counters following the
// battle's values, and the same seen through the driver in the running proof scene.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <unistd.h>

#include "CameraRig.h"
#include "battle/BattleHud.h"
#include "drive/Driver.h"
#include "engine/audio/Audio.h"
#include "engine/core/Services.h"
#include "engine/content/Content.h"
#include "proof/Proof.h"

namespace battletest {
namespace {

using json = nlohmann::json;
using Hud = BattleTest;

// Checks the battle HUD on two levels, then some smaller pieces of the battle's interface. MakeHud
// puts the HUD prefab into a bare engine and runs a frame; tests then feed it through the static
// BattleLinks values and callback, or press its buttons, and read labels with TextOf. The
// proof-scene and layout tests start a whole game behind a Driver instead, sending text commands
// and reading JSON replies or scene objects. The remaining tests step a coin and a tutorial clock
// frame by frame and look up scene objects by name.
GameObject* MakeHud(Engine& e) {
    GameObject* hud = Content::Get().Instantiate(e.scene(), "battle/hud");
    EXPECT_NE(hud, nullptr);
    e.Frame();
    return hud;
}

// A missing object and an inactive one both give "<hidden>", so a mistyped path passes a check for
// hidden text. An active object must carry a Text, as its pointer is used unchecked.
std::string TextOf(GameObject* root, const char* path) {
    GameObject* o = root->Find(path);
    return o && o->activeInHierarchy() ? o->Get<Text>()->text : "<hidden>";
}

TEST_F(Hud, TheNextWaveCountdownPressesTheButtonByItself) {
    struct Case {
        float timeNextWave;
        // Whole seconds: wait is the quiet three quarters of timeNextWave, from the quarter that
        // is counted down, blinkFrom the highest number that blinks. For 40 s that gives 30, 10
        // and 5.
        int wait, from, blinkFrom;
    };
    // Stage 1 normal allows 20 s between waves: 15 s, then 5 to 1, blinking throughout; elsewhere 40 s:
    // 30 s, then 10 to 1, blinking from 5. Both beep from 3.
    for (Case c : {Case{20, 15, 5, 5}, Case{40, 30, 10, 5}}) {
        SCOPED_TRACE(c.timeNextWave);
        // The links are static and the callback below refers to this pass's own calls, so each
        // case resets them before setting its values.
        BattleLinks::Reset();
        BattleLinks::timeNextWave = c.timeNextWave;
        int calls = 0;
        BattleLinks::callNextWave = [&] { ++calls; };
        auto e = uitest::MakeEngine();
        GameObject* hud = MakeHud(*e);
        auto* button = ButtonNextWave::Instance();
        ASSERT_NE(button, nullptr);
        EXPECT_FLOAT_EQ(button->timeNextWave, c.timeNextWave * 0.75f);
        EXPECT_FLOAT_EQ(button->timeAutoNextwave, c.timeNextWave * 0.25f);
        auto* b = hud->Find("NextWave")->Get<engine::Button>();
        EXPECT_FALSE(b->interactable);
        EXPECT_EQ(TextOf(hud, "NextWave/Idle"), "INCOMING");

        // True arms the automatic press; the next test passes false and gets a button that only
        // waits.
        button->Action(true);
        EXPECT_TRUE(b->interactable);
        EXPECT_EQ(TextOf(hud, "NextWave/Idle"), "<hidden>");
        EXPECT_EQ(TextOf(hud, "NextWave/Call"), "NEXT WAVE");
        // At 60 frames a second this stops two frames short of the wait, 898 of 900 for the first
        // case; the three frames after it cross the boundary.
        Frames(*e, c.wait * 60 - 2);
        EXPECT_EQ(TextOf(hud, "NextWave/Count"), "<hidden>");
        Frames(*e, 3);
        EXPECT_EQ(TextOf(hud, "NextWave/Call"), "<hidden>");
        auto* audio = Services::audio;
        // Taken before the count begins, so only sounds started during it are compared. Without an
        // audio service the beep check is skipped.
        long long startedBefore = audio ? audio->Stats().started : 0;
        std::vector<std::string> shown;
        bool blinkedEarly = false;
        for (int s = c.from; s >= 1; --s) {
            shown.push_back(TextOf(hud, "NextWave/Count"));
            const std::string& glow = hud->Find("NextWave/Glow")->Get<HudAnim>()->state();
            // Can only trip in the 40 s case, on 10 down to 6; in the other, counting and blinking
            // both begin at 5.
            if (s > c.blinkFrom && !glow.empty()) blinkedEarly = true;
            if (s <= c.blinkFrom) {
                EXPECT_EQ(glow, "Blink") << s;
            }
            // Checked before stepping on, because the press may fall within the second that shows
            // 1.
            EXPECT_EQ(calls, 0);
            Frames(*e, 60);
        }
        EXPECT_FALSE(blinkedEarly);
        EXPECT_EQ(shown.front(), "Next wave in " + std::to_string(c.from));
        EXPECT_EQ(shown.back(), "Next wave in 1");
        EXPECT_EQ(int(shown.size()), c.from);
        Frames(*e, 2);
        EXPECT_EQ(calls, 1) << "after 1 the button presses itself, once";
        if (audio) {
            EXPECT_GE(audio->Stats().started - startedBefore, 3) << "a beep each of the last three seconds";
        }
        // Two more seconds, to show that the press does not repeat.
        Frames(*e, 120);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(Hud, WithoutAutoCallTheButtonWaitsForATap) {
    int calls = 0;
    BattleLinks::callNextWave = [&] { ++calls; };
    auto e = uitest::MakeEngine();
    GameObject* hud = MakeHud(*e);
    ButtonNextWave::Instance()->Action(false);
    // A full minute at 60 frames a second, with neither a count nor a press.
    Frames(*e, 60 * 60);
    EXPECT_EQ(TextOf(hud, "NextWave/Call"), "NEXT WAVE");
    EXPECT_EQ(TextOf(hud, "NextWave/Count"), "<hidden>");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(hud->Find("NextWave")->Get<engine::Button>()->interactable);
    ButtonNextWave::Instance()->Idle();
    EXPECT_FALSE(hud->Find("NextWave")->Get<engine::Button>()->interactable);
    EXPECT_EQ(TextOf(hud, "NextWave/Idle"), "INCOMING");
}

TEST_F(Hud, CountersFollowTheBattlesValues) {
    // Set before the HUD exists, so it has to read the current values when it starts and not just
    // react to later changes.
    BattleLinks::money.Set(250);
    BattleLinks::lives.Set(20);
    auto e = uitest::MakeEngine();
    GameObject* hud = MakeHud(*e);
    EXPECT_EQ(TextOf(hud, "Stats/Money"), "250");
    EXPECT_EQ(TextOf(hud, "Stats/Lives"), "20");
    EXPECT_EQ(TextOf(hud, "Stats/Wave"), "***") << "no wave table yet";
    BattleLinks::maxWave.Set(12);
    EXPECT_EQ(TextOf(hud, "Stats/Wave"), "***") << "the table alone does not refresh the counter";
    BattleLinks::money.Set(175);
    BattleLinks::lives.Set(19);
    // Setting the wave is what redraws the counter, which then picks up the maximum of 12 set
    // earlier. No frame runs before the checks, so the labels must change within Set itself.
    BattleLinks::wave.Set(11);
    EXPECT_EQ(TextOf(hud, "Stats/Money"), "175");
    EXPECT_EQ(hud->Find("Stats/Money")->Get<HudAnim>()->state(), "Pop");
    EXPECT_EQ(TextOf(hud, "Stats/Lives"), "19");
    EXPECT_EQ(TextOf(hud, "Stats/Wave"), "11/12");
    BattleLinks::wave.Set(12);
    EXPECT_EQ(TextOf(hud, "Stats/Wave"), "12/12") << "the count stands on the last wave, which the banner names";

    auto* banner = hud->Find("WaveBanner")->Get<WaveObject>();
    banner->SetWave(11, 12);
    // Read straight from the component, so the check does not depend on the banner being active.
    EXPECT_EQ(hud->Find("WaveBanner/Text")->Get<Text>()->text, "Wave 11/12");
    banner->SetWave(12, 12);
    EXPECT_EQ(hud->Find("WaveBanner/Text")->Get<Text>()->text, "Last wave");
}

TEST_F(Hud, SpeedAndPauseSetTheBattlesFactor) {
    auto e = uitest::MakeEngine();
    GameObject* hud = MakeHud(*e);
    hud->Find("Speed")->Get<engine::Button>()->Click();
    EXPECT_FLOAT_EQ(Time::timeScale, 2);
    hud->Find("Pause")->Get<engine::Button>()->Click();
    EXPECT_FLOAT_EQ(Time::timeScale, 0);
    // The factor changes with the click itself, but the icon is read only after a frame has run.
    e->Frame();
    EXPECT_EQ(hud->Find("Pause/Icon")->Get<Image>()->image.name, "ui/icon_play");
    hud->Find("Pause")->Get<engine::Button>()->Click();
    // Pause is lifted first; this second press of Speed then takes the factor from double back to
    // 1, which also leaves the global time scale normal.
    hud->Find("Speed")->Get<engine::Button>()->Click();
    EXPECT_FLOAT_EQ(Time::timeScale, 1);
}

// ---- the running game

json Send(redoubt::Driver& d, const std::string& cmd) {
    json j = json::parse(d.Execute(cmd));
    // A refused command is recorded as a failure with its reply, but the test carries on and the
    // caller still gets the JSON.
    EXPECT_TRUE(j["ok"].get<bool>()) << cmd << ": " << j.dump();
    return j;
}

// Gives a null value when no text has that path. Indexing that null with a key yields null again,
// so a comparison with expected text fails without throwing.
json Text(redoubt::Driver& d, const std::string& path) {
    json all = Send(d, "texts");
    for (auto& t : all["texts"])
        if (t["path"] == path) return t;
    return nullptr;
}

TEST_F(Hud, InTheProofSceneTheHudShowsAfterTheOpeningAndFollowsThePlay) {
    redoubt::GameOptions o;
    // The process id keeps test processes running side by side out of each other's data; the
    // folder is also emptied first, in case an earlier run left one behind.
    o.data = std::filesystem::temp_directory_path() / ("hud-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(o.data);
    redoubt::Driver d(o);
    Send(d, "scene Proof");
    Send(d, "step 0.5");
    EXPECT_TRUE(Text(d, "Hud/Stats/Money").is_null()) << "hidden during the opening";
    Send(d, "step 2.5");
    EXPECT_EQ(Text(d, "Hud/Stats/Money")["text"], "250");
    EXPECT_EQ(Text(d, "Hud/Stats/Lives")["text"], "20");
    EXPECT_EQ(Text(d, "Hud/Stats/Wave")["text"], "0/10");
    EXPECT_EQ(Text(d, "Hud/NextWave/Call")["text"], "NEXT WAVE");
    // Written to the scene's own fields and not to BattleLinks, so a short step is needed for the
    // HUD to follow.
    ProofBase::Instance()->money = 777;
    ProofBase::Instance()->lives = 13;
    Send(d, "step 0.1");
    EXPECT_EQ(Text(d, "Hud/Stats/Money")["text"], "777");
    EXPECT_EQ(Text(d, "Hud/Stats/Lives")["text"], "13");
    // A tap on the plate calls the wave.
    json rect = Text(d, "Hud/NextWave/Call")["rect"];
    // The offsets of 20 and 10 move the tap from the corner of the label's rectangle to a point
    // inside it.
    Send(d, "tap " + std::to_string(rect[0].get<double>() + 20) + " " + std::to_string(rect[1].get<double>() + 10));
    EXPECT_EQ(Text(d, "Hud/Stats/Wave")["text"], "1/10");
    EXPECT_EQ(Text(d, "Hud/NextWave/Idle")["text"], "INCOMING");
    json state = Send(d, "state");
    EXPECT_TRUE(state["errors"].empty()) << state.dump();
    std::filesystem::remove_all(o.data);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(Hud, AKillsCoinHopsInThePlaneSettlesAndGoesBackToItsPool) {
    auto e = uitest::MakeEngine();
    GameObject* coin = e->scene().CreateObject("Money");
    coin->transform.SetLocalPosition({1, 2, 0.5f});
    auto* money = coin->Add<Money>();
    int frames = 0;
    float lastMove = 0;
    Vec3 prev = coin->transform.localPosition();
    // The cap of 600 frames, ten seconds, ends the loop for a coin that never switches off; the
    // activeSelf check after it then fails.
    while (coin->activeSelf() && frames < 600) {
        e->Frame(), ++frames;
        Vec3 p = coin->transform.localPosition();
        EXPECT_EQ(p.z, 0.5f) << "never leaves the map's plane";
        // Overwritten on each frame that moves the coin, so it ends as the time it settled, in
        // seconds.
        if (p != prev) lastMove = frames / 60.f;
        prev = p;
    }
    EXPECT_FALSE(coin->activeSelf());
    // Measured from the start at (1, 2) to the chosen target; the bounds below allow 1e-4 for
    // float rounding.
    float hop = glm::length(Vec2{money->target.x - 1, money->target.y - 2});
    EXPECT_GE(hop, 0.3f - 1e-4f);
    EXPECT_LE(hop, 0.8f + 1e-4f);
    EXPECT_NEAR(frames / 60.f - lastMove, 2, 0.05f) << "switched off 2 s after it settles";
}

TEST_F(Hud, NamedSceneObjectsAreFoundByTheirName) {
    auto e = uitest::MakeEngine();
    Scene& s = e->scene();
    GameObject* named = s.CreateObject("Named");
    GameObject* move = s.CreateObject("ControlMoveHero", named);
    s.CreateObject("ControlSkillHero", named);
    // Added once both children exist; the lookups follow with no frame between.
    named->Add<ObjectsManager>();
    EXPECT_EQ(ObjectsManager::GetObject("ControlMoveHero"), move);
    // An unknown name throws, so callers get no null to test for.
    EXPECT_THROW(ObjectsManager::GetObject("Nobody"), std::out_of_range);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(Hud, TheTutorialsClockWaitsThenFliesOntoTheSlotShrinkingAsItGoes) {
    auto e = uitest::MakeEngine();
    Scene& s = e->scene();
    GameObject* slot = s.CreateObject("ItemSlot");
    slot->transform.SetLocalPosition({3, 4, 0});
    GameObject* home = s.CreateObject("Home");
    GameObject* clock = s.CreateObject("Clock", home);
    // Position and scale start away from the expected values, so the checks after Action prove
    // that it resets both.
    clock->transform.SetLocalPosition({9, 9, 0});
    clock->transform.SetLocalScale({2, 2});
    auto* c = clock->Add<OclockItem>();
    c->Action(slot);
    EXPECT_EQ(clock->transform.localScale(), (Vec2{1, 1}));
    EXPECT_EQ(clock->transform.localPosition(), (Vec3{0, 0, 0}));
    Frames(*e, 119);
    EXPECT_EQ(clock->transform.localPosition(), (Vec3{0, 0, 0})) << "it waits 2 s first";
    // 5 units at 15 a second: a third of a second, arriving at 0.4 of its scale.
    int frames = 0;
    while (clock->parent() != slot && frames < 120) e->Frame(), ++frames;
    // From the origin to (3, 4) is 5 units, 20 frames at 15 a second; the rest is the end of the
    // wait, with two frames of tolerance either way.
    EXPECT_NEAR(frames, 22, 2);
    EXPECT_EQ(clock->parent(), slot);
    EXPECT_NEAR(clock->transform.position2().x, 3, 1e-4);
    EXPECT_NEAR(clock->transform.localScale().x, 0.4f, 0.03f);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

// The HUD's top row and the bars beside it keep clear of one another on every screen shape the game
// supports, from 4:3 to 21:9, with every button of the row shown at once.
TEST_F(Hud, NothingOverlapsAtFourThreeSixteenNineOrWider) {
    const std::vector<std::string> parts = {"Hud/Stats",   "Hud/PlusHealthy", "Hud/AddMoney",
                                            "Hud/ViewMap", "Hud/Speed",       "Hud/Pause",
                                            "Hud/Supplies", "ItemControls/ItemDock"};
    // With a height of 720 these are 4:3, 16:9 and 21:9.
    for (int width : {960, 1280, 1680}) {
        SCOPED_TRACE(testing::Message() << width << "x720");
        redoubt::GameOptions o;
        o.data = std::filesystem::temp_directory_path() / ("hud-layout-" + std::to_string(::getpid()));
        std::filesystem::remove_all(o.data);
        o.width = width;
        redoubt::Driver d(o);
        Send(d, "battle normal 3 normal");
        Send(d, "step 9");
        Scene& scene = d.game().engine().scene();
        // The extra-lives button shows only after a loss; show it as a loss would.
        ASSERT_TRUE(scene.Find("Hud/PlusHealthy"));
        scene.Find("Hud/PlusHealthy")->SetActive(true);
        std::vector<Rect> rects;
        for (const std::string& path : parts) {
            GameObject* g = scene.Find(path);
            ASSERT_TRUE(g && g->activeInHierarchy()) << path;
            // No frame has run since the extra-lives button was switched on, so the canvas is laid
            // out by hand before its rectangles are read.
            g->GetInParent<Canvas>()->Layout();
            Rect r = g->Get<RectTransform>()->rect();
            EXPECT_GE(r.x, 0) << path;
            EXPECT_LE(r.x + r.w, float(width)) << path;
            rects.push_back(r);
        }
        // Starting j after i compares each pair once and never a part with itself.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const Rect &a = rects[i], &b = rects[j];
                // Two rectangles are apart if one ends before the other begins on either axis.
                // Touching edges pass: one spanning 0 to 100 and another starting at 100 do not
                // overlap.
                bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(apart) << parts[i] << " overlaps " << parts[j];
            }
        std::filesystem::remove_all(o.data);
    }
}

}  // namespace
}  // namespace battletest
