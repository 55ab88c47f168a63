// The generated sound set, as the game loads it.
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>
#include "engine/core/Version.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
const fs::path kGen = engine::BuiltGenDir();

struct Expected {
    const char* name;
    double maxLength;  // seconds
    bool loop = false;
};

const Expected kEffects[] = {
    {"gun_minigun", 0.15},    {"gun_minigun_big", 0.25}, {"hit_bullet", 0.1},     {"explode_small", 0.5},
    {"explode_big", 1.3},     {"enemy_die", 0.5},        {"enemy_die_mech", 0.5}, {"build_gun", 0.5},
    {"upgrade_gun", 0.5},     {"sell_gun", 0.5},         {"ui_click", 0.06},      {"ui_open", 0.2},
    {"ui_close", 0.2},        {"coin", 0.4},             {"wave_start", 1.0},     {"boss_warning", 1.4},
    {"life_lost", 0.5},       {"victory", 1.4},          {"defeat", 1.7},         {"laser_beam", 1.0, true},
    {"lightning", 0.5},       {"rocket_launch", 0.5},    {"bomb_drop", 0.5},
};

struct Piece {
    const char* name;
    double minLength, maxLength;
    bool loop = true;
};

const Piece kMusic[] = {
    {"battle1", 45, 90}, {"battle2", 45, 90}, {"boss", 45, 90}, {"menu", 45, 90},
    {"victory_sting", 1, 8, false}, {"defeat_sting", 1, 8, false},
};

// Interleaved stereo samples as the mixer works with them.
struct Samples {
    std::vector<float> data;
    float Peak() const {
        float peak = 0;
        for (float s : data) peak = std::max(peak, std::fabs(s));
        return peak;
    }
    float Edge(bool last) const {  // the louder channel of the first or last frame
        const size_t i = last ? data.size() - 2 : 0;
        return std::max(std::fabs(data[i]), std::fabs(data[i + 1]));
    }
    float Seam() const {  // the jump from the last frame back to the first
        return std::max(std::fabs(data[0] - data[data.size() - 2]), std::fabs(data[1] - data.back()));
    }
};

Samples Decode(const fs::path& path) {
    Samples s;
    if (Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str())) {
        const auto* p = reinterpret_cast<const float*>(chunk->abuf);
        s.data.assign(p, p + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
    }
    return s;
}

TEST(AudioContent, EveryClipIsThereWithItsLength) {
    Audio audio;
    audio.Init(false);
    audio.LoadAll(kGen);
    for (const auto& e : kEffects) {
        EXPECT_TRUE(audio.Has(e.name)) << e.name;
        EXPECT_GT(audio.Length(e.name), 0.02) << e.name;
        EXPECT_LE(audio.Length(e.name), e.maxLength) << e.name;
    }
    for (const auto& m : kMusic) {
        EXPECT_TRUE(audio.Has(m.name)) << m.name;
        EXPECT_GE(audio.Length(m.name), m.minLength) << m.name;
        EXPECT_LE(audio.Length(m.name), m.maxLength) << m.name;
    }
}

// Decodes every clip: it neither clips nor clicks at its ends (a loop: at its seam), and its length read
// from the file's headers, as it is without a sound device, is the decoded one.
TEST(AudioContent, ClipsDecodeCleanly) {
    Audio headless, device;
    headless.Init(false);
    headless.LoadAll(kGen);
    ASSERT_TRUE(device.Init(true));
    device.LoadAll(kGen);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    ASSERT_EQ(format, AUDIO_F32SYS);
    ASSERT_EQ(channels, 2);

    auto check = [&](const std::string& name, bool music, bool loop) {
        SCOPED_TRACE(name);
        const Samples s = Decode(kGen / "audio" / (music ? "music" : "sfx") / (name + ".ogg"));
        ASSERT_FALSE(s.data.empty());
        EXPECT_NEAR(double(s.data.size() / 2) / rate, headless.Length(name), 0.002);
        EXPECT_NEAR(device.Length(name), headless.Length(name), 0.002);
        EXPECT_LT(s.Peak(), 0.95f);  // under -0.5 dBFS
        EXPECT_GT(s.Peak(), 0.05f);  // and not silent
        if (loop) {
            EXPECT_LT(s.Seam(), 0.05f);
        } else {
            EXPECT_LT(s.Edge(false), 0.05f);
            EXPECT_LT(s.Edge(true), 0.01f);
        }
    };
    for (const auto& e : kEffects) check(e.name, false, e.loop);
    for (const auto& m : kMusic) check(m.name, true, m.loop);
}

// The SDL driver that writes what it mixes to a file, in real time.
class Recording {
public:
    Recording() : file_(fs::temp_directory_path() / ("redoubt-mix-" + std::to_string(::getpid()) + ".raw")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    ~Recording() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove(file_);
    }
    std::vector<float> Read() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<float> out(bytes.size() / sizeof(float));
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
        return out;
    }

private:
    fs::path file_;
};

// A heavy moment of a battle, mixed for real: thirty miniguns at eight shots a second, their hits,
// explosions and deaths, over the battle music, all groups at full volume. Nothing may clip.
TEST(AudioContent, ThirtyGunsDoNotClip) {
    Recording recording;
    AudioStats stats;
    {
        Audio audio;
        if (!audio.Init(true) || std::string(SDL_GetCurrentAudioDriver()) != "disk")
            GTEST_SKIP() << "no disk audio driver";
        audio.LoadAll(kGen);
        audio.PlayMusic("battle1", 0);

        std::mt19937 random(7);
        std::uniform_real_distribution<double> phase(0, 0.125);
        std::vector<double> nextShot(30);
        for (auto& t : nextShot) t = phase(random);
        std::vector<double> hits;
        double time = 0, nextBlast = 0.2, nextDeath = 0.1;
        auto last = std::chrono::steady_clock::now();
        while (time < 3.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            const auto now = std::chrono::steady_clock::now();
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            time += dt;
            audio.Update(dt);
            for (int g = 0; g < 30; ++g)
                while (nextShot[g] <= time) {
                    audio.Play(g < 20 ? "gun_minigun" : "gun_minigun_big");
                    hits.push_back(nextShot[g] + 0.1);
                    nextShot[g] += 0.125;
                }
            for (auto it = hits.begin(); it != hits.end();)
                if (*it <= time) {
                    audio.Play("hit_bullet");
                    it = hits.erase(it);
                } else {
                    ++it;
                }
            if (time >= nextBlast) {
                audio.Play(random() % 4 ? "explode_small" : "explode_big");
                nextBlast += 0.35;
            }
            if (time >= nextDeath) {
                audio.Play(random() % 2 ? "enemy_die" : "enemy_die_mech");
                audio.Play("coin", 1, VolumeGroup::Ui);
                nextDeath += 0.3;
            }
        }
        stats = audio.Stats();
    }
    const std::vector<float> mix = recording.Read();
    ASSERT_GT(mix.size(), 44100u * 2);
    float peak = 0;
    double sum = 0;
    for (float s : mix) {
        peak = std::max(peak, std::fabs(s));
        sum += double(s) * s;
    }
    const double rmsDb = 10 * std::log10(sum / double(mix.size()));
    std::printf("mix: peak %.2f dBFS, RMS %.2f dBFS, limiter down to %.2f dB; %lld started, %lld dropped, %lld cut\n",
                20 * std::log10(peak), rmsDb, 20 * std::log10(stats.limiterGain), stats.started, stats.dropped,
                stats.cut);
    EXPECT_LT(peak, 0.9f);
    EXPECT_GT(rmsDb, -24);                // still loud: the cure is not silence
    EXPECT_GT(stats.limiterGain, 0.8f);    // and the crowd gain keeps the mix under the limiter, mostly
    EXPECT_GT(stats.dropped + stats.cut, 0);
}

}  // namespace
}  // namespace engine
