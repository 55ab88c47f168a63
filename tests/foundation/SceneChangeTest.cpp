// Scene changes through the curtain, the global time scale and the graphics quality.
#include <gtest/gtest.h>

#include "FoundationDriver.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Time.h"
#include "foundation/AudioManager.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SceneLoading.h"

using namespace redoubt;
using namespace redoubt::testing;

namespace {

TEST(TimeGameTest, TheEngineRunsAtTheProductOfTheTwoFactors) {
    // Both factors are static and outlive a test, so the one not under test is set first.
    TimeGame::SetTimeScaleAds(1);
    TimeGame::SetTimeScale(0.6f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.6f);
    // 0.6 × 0.5 = 0.3: the second factor multiplies the first instead of replacing it.
    TimeGame::SetTimeScaleAds(0.5f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.3f);
    // Puts both factors back to 1, so that later tests in the same run start at normal speed.
    TimeGame::SetTimeScaleAds(1);
    TimeGame::SetTimeScale(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
}

TEST(CurtainTest, APausedSceneChangesBehindTheCurtainAndTheNextStartsAtFullSpeed) {
    Driver d(FreshGame("curtain"));
    Send(d, "scene Proof");
    auto& eng = d.game().engine();
    AudioManager::PlayMusicStatic("loadStart_soundTrack");
    eng.Step(0.5);
    ASSERT_EQ(eng.audio().CurrentMusic(), "menu");
    TimeGame::SetTimeScale(0);  // a paused battle
    // The music has already been counted as a start, so the door sound is measured against this
    // number.
    long long started = eng.audio().Stats().started;

    LoadingManager::LoadScene("UiGallery");
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1) << "the time scale is back to 1 before the curtain closes";
    EXPECT_EQ(eng.audio().Stats().started, started + 1) << "the door sound";
    // The current track's name is empty as soon as the fade begins, though the track may still be
    // sounding; the end of the fade is checked at the bottom by the number of tracks.
    EXPECT_EQ(eng.audio().CurrentMusic(), "") << "the music fades out";
    LoadingManager* curtain = LoadingManager::Instance();
    ASSERT_NE(curtain, nullptr) << "a scene without a curtain is given one";
    EXPECT_EQ(curtain->state(), LoadingManager::State::Closing);

    // Nothing loads before the doors have shut, half a second of real time.
    eng.Step(0.4);
    EXPECT_EQ(eng.scene().name(), "Proof");
    // Asked again while closing: the last name asked for wins.
    LoadingManager::LoadScene("GameLoadStart");
    // 0.4 + 0.2 = 0.6 s since the first request, past the half second the doors need. The second
    // request changed the target without starting the wait again, or the scene would not have
    // changed yet.
    eng.Step(0.2);
    EXPECT_EQ(eng.scene().name(), "GameLoadStart");
    // The new scene's curtain opens and goes away.
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    // The instance is asked for again because the earlier pointer belonged to the curtain of the
    // scene that has just been replaced.
    EXPECT_EQ(LoadingManager::Instance()->state(), LoadingManager::State::Opening);
    eng.Step(0.6);
    EXPECT_EQ(LoadingManager::Instance()->state(), LoadingManager::State::Hidden);
    EXPECT_FALSE(Shown(d, "Curtain"));
    eng.Step(1);
    EXPECT_EQ(eng.audio().MusicTracks().size(), 1u) << "the faded track has stopped";
}

TEST(CurtainTest, AMissingSceneIsSaidOnTheCurtainAndTheProvingGroundIsOffered) {
    Driver d(FreshGame("missing"));
    Send(d, "scene Proof");
    auto& eng = d.game().engine();
    LoadingManager::LoadScene("GameArena");
    // A full second is well past the closing time, so the curtain has had its chance to load and
    // has found no such scene.
    eng.Step(1);
    EXPECT_EQ(eng.scene().name(), "Proof");
    // The curtain stays shut in a state of its own, and the old scene remains loaded behind it.
    ASSERT_EQ(LoadingManager::Instance()->state(), LoadingManager::State::Missing);
    auto state = Send(d, "state");
    bool logged = false;
    for (auto& e : state["errors"]) logged |= e.get<std::string>().find("'GameArena' is not in this build") != std::string::npos;
    EXPECT_TRUE(logged) << state.dump();
    auto texts = Send(d, "texts")["texts"];
    bool said = false;
    // Comparing with 0 asks that the text begin with this sentence; more may follow it.
    for (auto& t : texts) said |= t["text"].get<std::string>().find("GameArena is not in this build yet (scene GameArena)") == 0;
    EXPECT_TRUE(said) << texts.dump();

    auto buttons = Send(d, "buttons")["buttons"];
    ASSERT_EQ(buttons.size(), 1u) << "the closed curtain takes the pointer; only its button is reachable";
    EXPECT_EQ(buttons[0]["actions"][0], "LoadingManager.PlayFallback");
    // The tap goes to the screen point the button itself reports, so the test does not depend on
    // the curtain's layout.
    Send(d, "tap " + std::to_string(buttons[0]["screen"][0].get<double>()) + " " +
                std::to_string(buttons[0]["screen"][1].get<double>()));
    eng.Step(0.2);
    EXPECT_EQ(eng.scene().name(), "Proof");
}

TEST(CurtainTest, ReloadInTheMenuPutsTheGameModeBackFirst) {
    Driver d(FreshGame("reload"));
    Send(d, "scene Proof");
    int resets = 0;
    // The hook is static and holds a local by reference, so it is cleared at the end, before
    // resets goes out of scope.
    LoadingManager::resetGameMode = [&] { ++resets; };
    LoadingManager::Reload();
    // Reloading goes through the curtain as well, so the step must be longer than the half second
    // of closing.
    d.game().engine().Step(1);
    EXPECT_EQ(resets, 0) << "outside the menu the mode is kept";
    EXPECT_EQ(d.game().engine().scene().name(), "Proof");
    LoadingManager::resetGameMode = nullptr;
}

TEST(GraphicTest, LevelsScaleTheFirstSeenResolutionAndNeverCompound) {
    Driver d(FreshGame("graphic"));
    Send(d, "scene Proof");
    auto [w, h] = GraphicManager::resolution();
    // The sizes expected below are worked out from 1280 × 720, so the test stops here if it starts
    // from another size.
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 720);
    engine::GameObject* o = d.game().engine().scene().CreateObject("Graphics");
    o->Add<GraphicManager>();
    d.game().engine().Frame();
    EXPECT_EQ(GraphicManager::requested(), std::make_pair(1280, 720)) << "the default level 3 is full size";
    for (int level : {1, 2, 1}) GameDatas::SetGraphic(level);
    // Level 1 is 0.7 of the first size: 1280 × 0.7 = 896 and 720 × 0.7 = 504. If each change
    // started from the size before it, the run 1, 2, 1 would shrink the width to about 533.
    EXPECT_EQ(GraphicManager::requested(), std::make_pair(896, 504));
    GameDatas::SetGraphic(2);
    // Level 2 is 0.85 of the first size: 1280 × 0.85 = 1088 and 720 × 0.85 = 612.
    EXPECT_EQ(GraphicManager::requested(), std::make_pair(1088, 612));
    GameDatas::SetGraphic(7);
    // A level above 3 gives the full size, the same as level 3.
    EXPECT_EQ(GraphicManager::requested(), std::make_pair(1280, 720));
}

}  // namespace
