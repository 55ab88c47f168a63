// The sound service: saved volumes, the hold of a repeated key, music changes, the delayed sounder.
#include <gtest/gtest.h>

#include "FoundationDriver.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Time.h"
#include "foundation/AudioManager.h"
#include "foundation/SavePrefs.h"
#include "foundation/SavedFixture.h"

using namespace redoubt;
using namespace redoubt::testing;

namespace {

// Drives the game's sound service from outside: tests call the static AudioManager functions, then
// read the engine's audio object for volumes, tracks and sounds started. A new Driver and the
// scene Proof stand behind each test, so no hold or music carries over within the fixture. Holds,
// fades and delays are crossed by calling Step, and their lengths are proved by checking just
// before and just after they end. The started count is a running total, so tests compare it with a
// reading taken earlier.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Send(d, "scene Proof"); }
    engine::Audio& audio() { return d.game().engine().audio(); }
    long long started() { return audio().Stats().started; }
    void Step(double s) { d.game().engine().Step(s); }
    Driver d{FreshGame("audio")};
};

// One sound volume feeds two engine groups, Sfx and Ui, while the music volume feeds Music alone.
TEST_F(AudioManagerTest, VolumesAreSavedAndApplyAtOnce) {
    EXPECT_FLOAT_EQ(AudioManager::VolumeSound(), 1);
    EXPECT_FLOAT_EQ(AudioManager::VolumeMusic(), 0.8f);
    EXPECT_FLOAT_EQ(audio().Volume(engine::VolumeGroup::Music), 0.8f);
    AudioManager::PlayMusicStatic("loadStart_soundTrack");
    Step(0.5);
    // Set while a track plays and read back with no Step between, so the new volume may not wait
    // for a frame.
    AudioManager::SetVolumeMusic(0.5f);
    AudioManager::SetVolumeSound(0.3f);
    EXPECT_FLOAT_EQ(audio().Volume(engine::VolumeGroup::Music), 0.5f);
    EXPECT_FLOAT_EQ(audio().Volume(engine::VolumeGroup::Sfx), 0.3f);
    EXPECT_FLOAT_EQ(audio().Volume(engine::VolumeGroup::Ui), 0.3f);
    // Saved as the game saves numbers, and read back as the driver reads them.
    EXPECT_EQ(Send(d, "pref float VolumeMusic")["value"], 0.5);
    // 0.3 has no exact binary form, so this compares as float; the 0.5 above is exact and can be
    // tested for equality.
    EXPECT_FLOAT_EQ(SavePrefs::GetFloat("VolumeSound"), 0.3f);
}

TEST_F(AudioManagerTest, ARepeatedKeyIsHeldForATenthOfASecondOfRealTime) {
    long long before = started();
    EXPECT_GE(AudioManager::PlaySoundStatic("gold"), 0);
    EXPECT_LT(AudioManager::PlaySoundStatic("gold"), 0) << "the same frame: held";
    EXPECT_EQ(started(), before + 1);
    // The hold is in real time: a paused game does not lengthen it.
    engine::Time::timeScale = 0;
    // 0.05 s after the first play is still inside the 0.1 s hold; the next step brings the total
    // to 0.2 s, past it.
    Step(0.05);
    EXPECT_LT(AudioManager::PlaySoundStatic("gold"), 0);
    Step(0.15);
    engine::Time::timeScale = 1;
    EXPECT_GE(AudioManager::PlaySoundStatic("gold"), 0) << "0.2 s later it plays again";
    // Another key is not held by this one; asking for overlap is never held.
    EXPECT_GE(AudioManager::PlaySoundStatic("gun_build"), 0);
    Step(0.05);
    int overlapped = 0;
    // The plays fall at 0, 0.04 and 0.08 s, all within one hold, so only the overlap argument lets
    // all three through.
    for (int i = 0; i < 3; ++i, Step(0.04)) overlapped += AudioManager::PlaySoundStatic("money", true) >= 0;
    EXPECT_EQ(overlapped, 3);
    // The earlier holds have run out too: 0.05 + 3 * 0.04 = 0.17 s have passed since "gun_build".
    EXPECT_EQ(AudioManager::Held(), std::vector<std::string>{}) << "overlap plays hold nothing";
}

TEST_F(AudioManagerTest, AnUnknownKeyPlaysNothingButIsHeldAndAnUnknownMusicIsLogged) {
    long long before = started();
    // A negative result means either held or unknown, so the held list and the started count tell
    // the two apart.
    EXPECT_LT(AudioManager::PlaySoundStatic("no_such_sound"), 0);
    EXPECT_EQ(AudioManager::Held(), std::vector<std::string>{"no_such_sound"});
    EXPECT_EQ(started(), before);
    LogWatch log;
    AudioManager::PlayMusicStatic("no_such_music");
    EXPECT_EQ(log.Count("Not exist key no_such_music"), 1);
    // Every key the foundation asks for by name has a sound.
    for (const char* key : {"door_close", "robot_fire", "robot_war", "gold", "money", "energy", "click1"})
        EXPECT_NE(AudioManager::Find(key), nullptr) << key;
    EXPECT_NE(AudioManager::Find("loadStart_soundTrack"), nullptr);
}

TEST_F(AudioManagerTest, TheCurrentMusicGoesOnAndNoMusicFadesOutInOneSecond) {
    AudioManager::PlayMusicStatic("loadStart_soundTrack");
    // Long enough for the track to stand at full fade, which the check for exactly 1 below relies
    // on.
    Step(1.2);
    auto tracks = audio().MusicTracks();
    ASSERT_EQ(tracks.size(), 1u);
    AudioManager::PlayMusicStatic("loadStart_soundTrack");
    Step(0.1);
    EXPECT_EQ(audio().MusicTracks().size(), 1u) << "asked again, it is not restarted";
    EXPECT_FLOAT_EQ(audio().MusicTracks()[0].fade, 1);

    // The cast selects the form that takes a clip; a null clip asks for no music.
    AudioManager::PlayMusicStatic(static_cast<const AudioPackClip*>(nullptr));
    Step(0.5);
    ASSERT_EQ(audio().MusicTracks().size(), 1u);
    EXPECT_GT(audio().MusicTracks()[0].fade, 0.2f);
    EXPECT_LT(audio().MusicTracks()[0].fade, 0.8f);
    Step(0.6);
    EXPECT_TRUE(audio().MusicTracks().empty()) << "silent and stopped after one second";
    EXPECT_EQ(audio().CurrentMusic(), "");
}

TEST_F(AudioManagerTest, ASounderEnabledTwiceWithinItsDelayPlaysOnceAfterTheSecond) {
    engine::GameObject* o = d.game().engine().scene().CreateObject("Sounder");
    // Inactive while it is set up, so the delay and the sound name are in place before the sounder
    // is first enabled.
    o->SetActive(false);
    auto* s = o->Add<Sounder>();
    s->timeDelay = 0.5f;
    s->soundName = "gun_upgrade";
    long long before = started();
    o->SetActive(true);
    Step(0.3);
    o->SetActive(false);
    o->SetActive(true);
    // Now at 0.7 s: past 0.5, when the first enabling would have played, but before 0.3 + 0.5 =
    // 0.8, when the second is due.
    Step(0.4);
    EXPECT_EQ(started(), before);
    Step(0.2);
    EXPECT_EQ(started(), before + 1);
    // A further second shows that the cancelled first play does not turn up late and that the
    // sound does not repeat.
    Step(1);
    EXPECT_EQ(started(), before + 1);
}

TEST_F(AudioManagerTest, OneServiceLastsTheRunAndASecondDestroysItself) {
    AudioManager* first = AudioManager::Instance();
    ASSERT_NE(first, nullptr);
    d.game().engine().scene().CreateObject("Another")->Add<AudioManager>();
    Send(d, "scene UiGallery");
    EXPECT_EQ(AudioManager::Instance(), first);
    int services = 0;
    // Counted after the scene change, so one service left means that the first outlived its scene
    // and the second is gone.
    d.game().engine().scene().ForEachObject([&](engine::GameObject& g) { services += g.Get<AudioManager>() != nullptr; });
    EXPECT_EQ(services, 1);
}

}  // namespace
