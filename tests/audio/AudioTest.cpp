/*
 * Drives Audio through its public calls against sine clips written to a temporary folder, checking
 * voice limits, volumes, music fades and missing names. One set of clips serves the whole test
 * process, while each test gets its own Audio, loaded in SetUp, so its counts start from zero.
 * Time moves only by the seconds a test hands to Update, with no sleeping, so expected values
 * follow from clip lengths and the steps taken. Starts made between two Updates count as
 * simultaneous, which the limit tests rely on.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <unistd.h>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes a 16-bit mono sine of `seconds` at 44.1 kHz.
void WriteWav(const fs::path& path, double seconds, double hz = 440) {
    // Two bytes per frame, as there is one 16-bit channel: 0.1 s gives 4410 frames and 8820 bytes.
    const uint32_t rate = 44100, frames = uint32_t(seconds * rate), bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data chunk's header make 36, then the samples.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16);
    // PCM (1), one channel, sample rate, bytes per second, bytes per frame, bits per sample. The
    // order and widths are fixed by the WAV format and must add up to the 16 bytes announced
    // above.
    u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4), u32(bytes);
    // Going through int16_t keeps the bit pattern of negative samples (-8000 is stored as 57536);
    // converting a negative double straight to an unsigned type is undefined.
    for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * hz * i / rate))));
}

// A folder of small clips: `long` lasts a second, `short` a tenth, c0..c29 a second each, and music
// tracks `a` and `b` two seconds each.
class Clips {
public:
    // The process id keeps test processes running at the same time out of each other's folder,
    // which the destructor deletes.
    Clips() : dir_(fs::temp_directory_path() / ("redoubt-audio-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_ / "audio/sfx");
        fs::create_directories(dir_ / "audio/music");
        WriteWav(dir_ / "audio/sfx/long.wav", 1.0);
        WriteWav(dir_ / "audio/sfx/short.wav", 0.1);
        for (int i = 0; i < 30; ++i) WriteWav(dir_ / "audio/sfx" / ("c" + std::to_string(i) + ".wav"), 1.0, 200 + 10 * i);
        WriteWav(dir_ / "audio/music/a.wav", 2.0, 220);
        WriteWav(dir_ / "audio/music/b.wav", 2.0, 330);
    }
    ~Clips() { fs::remove_all(dir_); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

// Every behaviour runs with the sound device (the dummy driver under CTest) and without it: the two must
// agree, since the game's logic and its tests rely on the same counts either way.
class AudioTest : public testing::TestWithParam<bool> {
protected:
    // Checking DeviceOpen as well keeps a "device" run from passing without a device.
    void SetUp() override {
        ASSERT_TRUE(audio.Init(GetParam()));
        ASSERT_EQ(audio.DeviceOpen(), GetParam());
        audio.LoadAll(clips.Dir());
    }
    // Static, so the files are written once and shared; a test that changed them would affect the
    // ones after it.
    static inline Clips clips;
    Audio audio;
};

INSTANTIATE_TEST_SUITE_P(Device, AudioTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "device" : "headless"; });

TEST_P(AudioTest, LoadsClipsByStemWithTheirLength) {
    EXPECT_TRUE(audio.Has("long"));
    EXPECT_TRUE(audio.Has("a"));
    EXPECT_FALSE(audio.Has("long.wav"));
    EXPECT_NEAR(audio.Length("long"), 1.0, 0.001);
    EXPECT_NEAR(audio.Length("short"), 0.1, 0.001);
    EXPECT_NEAR(audio.Length("b"), 2.0, 0.001);
    EXPECT_EQ(audio.Length("nothing"), 0);
}

// The short clip lasts 0.1 s: still playing at 0.05, over at 0.11. The loop outlives its
// one-second clip five times over. Stop ends it for Playing at once, while the count is read 0.1 s
// later.
TEST_P(AudioTest, VoicesEndWithTheirClipAndLoopsOnlyWhenStopped) {
    const int once = audio.Play("short");
    const int loop = audio.Play("long", 1, VolumeGroup::Sfx, true);
    ASSERT_GE(once, 0);
    ASSERT_GE(loop, 0);
    audio.Update(0.05);
    EXPECT_TRUE(audio.Playing(once));
    audio.Update(0.06);
    EXPECT_FALSE(audio.Playing(once));
    audio.Update(5);
    EXPECT_TRUE(audio.Playing(loop));
    audio.Stop(loop);
    EXPECT_FALSE(audio.Playing(loop));
    audio.Update(0.1);
    EXPECT_EQ(audio.Stats().voicesPlaying, 0);
}

TEST_P(AudioTest, CapOfOneClipInOneFrame) {
    // Thirty starts in one frame: the interval lets one through.
    for (int i = 0; i < 30; ++i) audio.Play("long");
    AudioStats s = audio.Stats();
    EXPECT_EQ(s.voicesPlaying, 1);
    EXPECT_EQ(s.started, 1);
    EXPECT_EQ(s.dropped, 29);

    // Without the interval the cap holds: the newest four play, the older ones were cut.
    audio.SetLimits("long", {.maxVoices = 4, .minInterval = 0});
    std::vector<int> voices;
    for (int i = 0; i < 30; ++i) voices.push_back(audio.Play("long"));
    s = audio.Stats();
    EXPECT_EQ(s.voicesPlaying, 4);
    EXPECT_EQ(s.started, 31);
    EXPECT_EQ(s.cut, 27);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(audio.Playing(voices[i]), i >= 26) << i;
}

// "long" is tried at 0, 0.02, 0.031, 0.060 and 0.062 s. The refusal at 0.02 does not restart the
// wait, or 0.031 would fail too. The last two tries come 0.029 and 0.031 s after the previous
// start, which pins the default interval between those values.
TEST_P(AudioTest, MinimumIntervalIsPerClip) {
    struct Step {
        double dt;
        const char* clip;
        bool plays;
    } steps[] = {
        {0, "long", true}, {0.02, "long", false}, {0, "short", true},  // another clip is not held back
        {0.011, "long", true}, {0.029, "long", false}, {0.002, "long", true},
    };
    for (const auto& step : steps) {
        audio.Update(step.dt);
        EXPECT_EQ(audio.Play(step.clip) >= 0, step.plays) << step.clip << " after " << step.dt;
    }
    EXPECT_EQ(audio.Stats().dropped, 2);
}

// When the mixer is full the loop has 0.4 s of its pass left, `first` 0.9 s and the others a full
// second. Going by position alone would cut the loop, so this shows that loops are exempt.
TEST_P(AudioTest, MixerCapCutsTheVoiceClosestToItsEndAndSparesLoops) {
    audio.SetLimits({.maxVoices = 4, .minInterval = 0});
    const int loop = audio.Play("c0", 1, VolumeGroup::Sfx, true);
    audio.Update(0.5);
    const int first = audio.Play("c1");  // ends first of all the others
    audio.Update(0.1);
    // Each voice needs a clip of its own and they stop at c29, so this fill works for a kMaxVoices
    // of up to 30.
    for (int i = 2; i < Audio::kMaxVoices; ++i) audio.Play("c" + std::to_string(i));
    EXPECT_EQ(audio.Stats().voicesPlaying, Audio::kMaxVoices);
    EXPECT_EQ(audio.Stats().cut, 0);

    const int extra = audio.Play("c29");
    EXPECT_GE(extra, 0);
    EXPECT_EQ(audio.Stats().voicesPlaying, Audio::kMaxVoices);
    EXPECT_EQ(audio.Stats().cut, 1);
    EXPECT_FALSE(audio.Playing(first));
    EXPECT_TRUE(audio.Playing(loop));
    EXPECT_TRUE(audio.Playing(extra));
}

// Each start cuts the one before, as only one voice is allowed. Ids must differ even when a
// channel is reused, so that stopping an old id leaves the new voice alone.
TEST_P(AudioTest, StaleVoiceIsNeverFollowed) {
    audio.SetLimits("long", {.maxVoices = 1, .minInterval = 0});
    const int old = audio.Play("long");
    audio.Update(0.1);  // the cut voice's fade ends, freeing its channel for reuse
    const int mid = audio.Play("long");
    audio.Update(0.1);
    const int now = audio.Play("long");
    EXPECT_NE(old, now);
    EXPECT_NE(mid, now);
    audio.Stop(old);
    audio.Stop(mid);
    EXPECT_TRUE(audio.Playing(now));
    EXPECT_EQ(audio.VoiceGain(old), 0);
}

// Gain is master times group times the voice's own volume: 0.5 * 0.8 * 0.5 = 0.2 for the effect. A
// changed master reaches voices already playing without an Update.
TEST_P(AudioTest, GroupVolumesMultiplyIntoPlayingVoices) {
    audio.SetVolume(VolumeGroup::Master, 0.5f);
    audio.SetVolume(VolumeGroup::Sfx, 0.8f);
    audio.SetVolume(VolumeGroup::Ui, 0.25f);
    const int sfx = audio.Play("long", 0.5f);
    const int ui = audio.Play("short", 1, VolumeGroup::Ui);
    EXPECT_FLOAT_EQ(audio.VoiceGain(sfx), 0.5f * 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(audio.VoiceGain(ui), 0.25f * 0.5f);

    audio.SetVolume(VolumeGroup::Master, 1);
    EXPECT_FLOAT_EQ(audio.VoiceGain(sfx), 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(audio.VoiceGain(ui), 0.25f);
    audio.SetVolume(VolumeGroup::Sfx, 3);  // clamped
    EXPECT_FLOAT_EQ(audio.Volume(VolumeGroup::Sfx), 1);
}

TEST_P(AudioTest, ManyVoicesAreTurnedDownAndRecover) {
    audio.SetVolume(VolumeGroup::Master, 1);
    std::vector<int> voices;
    for (int i = 0; i < 16; ++i) voices.push_back(audio.Play("c" + std::to_string(i)));
    const float crowd = audio.Stats().crowdGain;
    EXPECT_NEAR(crowd, std::sqrt(float(Audio::kCrowdFree) / 16), 1e-6);
    // Voices started early in the burst are turned down as well, not just the late ones.
    for (int v : voices) EXPECT_FLOAT_EQ(audio.VoiceGain(v), crowd);

    audio.Update(1.05);  // all ended: the gain comes back up over a fraction of a second, not at once
    EXPECT_LT(audio.Stats().crowdGain, 1);
    for (int i = 0; i < 20; ++i) audio.Update(0.1);
    EXPECT_NEAR(audio.Stats().crowdGain, 1, 1e-3);
}

TEST_P(AudioTest, CrossFadeEndsWithOnlyTheNewTrackAtFullVolume) {
    audio.SetVolume(VolumeGroup::Music, 0.6f);
    audio.PlayMusic("a", 0);
    EXPECT_EQ(audio.CurrentMusic(), "a");
    audio.PlayMusic("b", 1);
    EXPECT_EQ(audio.CurrentMusic(), "b");
    audio.Update(0.5);
    auto tracks = audio.MusicTracks();
    ASSERT_EQ(tracks.size(), 2u);
    for (const auto& t : tracks) {
        EXPECT_NEAR(t.fade, 0.5, 1e-4) << t.name;
        // At half fade a linear curve would give exactly 0.6 * 0.5 = 0.3; equal power gives about
        // 0.6 * 0.707 = 0.42.
        EXPECT_GT(t.gain, 0.3f) << t.name;  // equal power: no dip in the middle
    }
    audio.Update(0.51);
    tracks = audio.MusicTracks();
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].name, "b");
    EXPECT_FLOAT_EQ(tracks[0].gain, 0.6f);
    EXPECT_EQ(audio.Stats().musicPlaying, 1);

    // Music loops: it is still there long after its length.
    audio.Update(10);
    EXPECT_EQ(audio.CurrentMusic(), "b");
}

TEST_P(AudioTest, MusicChangesMidFade) {
    audio.PlayMusic("a", 0);
    audio.PlayMusic("b", 1);
    audio.Update(0.25);
    audio.PlayMusic("b", 1);  // the same again changes nothing
    audio.Update(0.25);
    for (const auto& t : audio.MusicTracks()) EXPECT_NEAR(t.fade, 0.5, 1e-4) << t.name;

    audio.PlayMusic("a", 1);  // back to the one fading out: it comes back from where it was
    EXPECT_EQ(audio.CurrentMusic(), "a");
    audio.Update(0.25);
    // Both fades were at 0.5 when the direction turned, so a quarter of a second moves them to
    // 0.75 and 0.25.
    for (const auto& t : audio.MusicTracks()) EXPECT_NEAR(t.fade, t.name == "a" ? 0.75 : 0.25, 1e-4) << t.name;

    audio.StopMusic(0.5);
    // The current name clears at once, though the tracks go on fading for half a second.
    EXPECT_EQ(audio.CurrentMusic(), "");
    audio.Update(0.6);
    EXPECT_TRUE(audio.MusicTracks().empty());
}

// Without looping, the two-second track is still current at 1.9 s and gone at 2.1 s, with no
// StopMusic call.
TEST_P(AudioTest, StingEndsByItself) {
    audio.PlayMusic("a", 0, false);
    audio.Update(1.9);
    EXPECT_EQ(audio.CurrentMusic(), "a");
    audio.Update(0.2);
    EXPECT_EQ(audio.CurrentMusic(), "");
    EXPECT_EQ(audio.Stats().musicPlaying, 0);
}

TEST_P(AudioTest, MissingClipsReturnNothingAndAreLoggedOnce) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    auto previous = spdlog::default_logger();
    // The default logger is global to the process, so the previous one is put back at the end.
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", sink));

    EXPECT_EQ(audio.Play("nope"), -1);
    EXPECT_EQ(audio.Play("nope", 1, VolumeGroup::Ui), -1);
    audio.PlayMusic("a", 0);
    audio.PlayMusic("nope");
    audio.Stop(-1);
    audio.Stop(12345);
    EXPECT_FALSE(audio.Playing(-1));
    EXPECT_EQ(audio.CurrentMusic(), "a");
    // Two Play calls and one PlayMusic count as missing; stopping unknown voices does not. The log
    // holds one line because all three ask for the same name.
    EXPECT_EQ(audio.Stats().missing, 3);
    EXPECT_EQ(sink->last_formatted().size(), 1u);

    spdlog::set_default_logger(previous);
}

// A load replaces what was there: the clips from SetUp are gone even though the new folder does
// not exist.
TEST_P(AudioTest, MissingFolderLoadsNothing) {
    audio.LoadAll(clips.Dir() / "nowhere");
    EXPECT_FALSE(audio.Has("long"));
    EXPECT_EQ(audio.Play("long"), -1);
}

}  // namespace
}  // namespace engine
