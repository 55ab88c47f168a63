// The battle's figures: a whole battle played by the driver's bot without a window, the busiest frame of a
// battle drawn at 1280x720 offscreen, the window's peak memory in the busiest battle, and the memory left
// after ten battles in a row against two.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "battle/GamePlay.h"
#include "drive/Driver.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

using namespace redoubt;
using nlohmann::json;

namespace {

GameOptions Options(const char* name) {
    GameOptions o;
    o.data = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(o.data);
    o.clock = "2030-01-07T12:00:00Z";
    return o;
}

json Run(Driver& d, const std::string& line) { return json::parse(d.Execute(line)); }

/// Resident memory now, in MB.
double RssMb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Runs `work` in a child process; answers its peak resident memory in MB, and what it wrote to `out`.
double InChild(const std::function<void(double* out)>& work, double* out, int count) {
    int fd[2];
    if (pipe(fd) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        std::vector<double> values(size_t(count), 0.0);
        work(values.data());
        if (write(fd[1], values.data(), values.size() * sizeof(double)) < 0) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    if (count > 0 && read(fd[0], out, size_t(count) * sizeof(double)) < 0) out[0] = 0;
    close(fd[0]);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return u.ru_maxrss / 1024.0;
}

/// A whole battle of stage 5 played by the bot, without drawing: battle seconds per real second.
void BM_BattleStage5Headless(benchmark::State& state) {
    double factor = 0, seconds = 0, won = 0, wall = 0;
    for (auto _ : state) {
        Driver d(Options("redoubt-bench-battle"));
        Run(d, "battle normal 5 normal");
        auto t0 = std::chrono::steady_clock::now();
        json r = Run(d, "autoplay");
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds = r.value("seconds", 0.0);
        won = r["won"].is_boolean() && r["won"].get<bool>() ? 1 : 0;
        factor = wall > 0 ? seconds / wall : 0;
    }
    state.counters["battleSeconds"] = seconds;
    state.counters["wallSeconds"] = wall;
    state.counters["timesRealTime"] = factor;
    state.counters["won"] = won;
}
BENCHMARK(BM_BattleStage5Headless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// Stage 5 played by the bot to its last wave, then frame by frame while that wave fights.
struct LastWave {
    std::unique_ptr<Driver> d;
    explicit LastWave(const char* name) : d(std::make_unique<Driver>(Options(name))) {
        Run(*d, "battle normal 5 normal");
        int maxWave = Run(*d, "state").value("maxWave", 1);
        Run(*d, "autoplay wave " + std::to_string(maxWave));
    }
    /// Active objects in the scene: units, shots, effects and the rest.
    size_t Objects() const {
        size_t n = 0;
        d->game().engine().scene().ForEachObject([&](engine::GameObject& o) { n += o.activeInHierarchy(); });
        return n;
    }
};

/// The busiest frame of the stage-5 battle drawn at 1280x720 on the offscreen renderer. A first run finds
/// the frame of the last wave with the most enemies on the field; the battle being a function of its seed
/// and commands, a second run stops at that very frame and draws it. Reading the pixels back waits for
/// the drawing; `readbackMs` is that wait alone, so the drawing is the time less it.
void BM_BattleBusiestFrame(benchmark::State& state) {
    constexpr int kFrames = 60 * 60;
    int busiest = 0, most = -1;
    {
        LastWave scout("redoubt-bench-battle-frame");
        for (int i = 0; i < kFrames; ++i) {
            scout.d->game().engine().Frame();
            int n = GamePlay_Data::CountEnemies();
            if (n > most) most = n, busiest = i;
            if (GamePlay_Controller::Instance() && GamePlay_Controller::Instance()->callEndGame) break;
        }
    }
    LastWave run("redoubt-bench-battle-frame");
    auto& eng = run.d->game().engine();
    for (int i = 0; i <= busiest; ++i) eng.Frame();
    std::string err;
    eng.Shot(std::filesystem::temp_directory_path() / "redoubt-bench-battle-frame.png", &err);
    for (auto _ : state) {
        eng.Render();
        eng.renderer().SavePng({});
        eng.Present();
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) eng.renderer().SavePng({});
    double readback = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 30;
    state.counters["enemies"] = GamePlay_Data::CountEnemies();
    state.counters["activeObjects"] = double(run.Objects());
    state.counters["readbackMs"] = readback;
}
BENCHMARK(BM_BattleBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

/// The window's peak memory over the whole busiest battle (the last stage of the campaign's maps), the
/// bot playing it wave by wave with every frame drawn.
void BM_BattleWindowPeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        peak = InChild([](double*) {
            GameOptions o = Options("redoubt-bench-battle-window");
            o.window = true;
            Driver d(o);
            Run(d, "battle normal 10 normal");
            auto& eng = d.game().engine();
            int maxWave = Run(d, "state").value("maxWave", 1);
            for (int w = 1; w <= maxWave + 1; ++w) {
                json r = Run(d, w <= maxWave ? "autoplay wave " + std::to_string(w) : "autoplay");
                for (int i = 0; i < 90; ++i) {
                    eng.Frame();
                    eng.Render();
                    eng.Present();
                    eng.renderer().SavePng({});
                }
                if (GamePlay_Controller::Instance() && GamePlay_Controller::Instance()->finished) break;
            }
        }, nullptr, 0);
    }
    state.counters["windowPeakMB"] = peak;
}
BENCHMARK(BM_BattleWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// Ten battles of stage 5 in a row in one game: the memory held after the second and after the tenth.
void BM_TenBattlesInARow(benchmark::State& state) {
    double v[2] = {0, 0};
    for (auto _ : state) {
        InChild([](double* out) {
            Driver d(Options("redoubt-bench-ten-battles"));
            for (int i = 1; i <= 10; ++i) {
                Run(d, "battle normal 5 normal");
                Run(d, "autoplay");
                if (i == 2) out[0] = RssMb();
                if (i == 10) out[1] = RssMb();
            }
        }, v, 2);
    }
    state.counters["afterTwoMB"] = v[0];
    state.counters["afterTenMB"] = v[1];
    state.counters["growthMB"] = v[1] - v[0];
}
BENCHMARK(BM_TenBattlesInARow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
