// The battle's figures: whole battles played by the driver's bot without a window, a headless frame with
// nothing alive and one against the enemies alive, a battle's load the first time and the hundredth, the busiest frame of a battle drawn
// at 1280x720 offscreen, the window's peak memory in the busiest battle, and the memory left after ten
// battles in a row against two. Each figure with a goal prints it beside it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "battle/Enemy.h"
#include "battle/GamePlay.h"
#include "battle/Map.h"
#include "battle/Waves.h"
#include "engine/content/Content.h"
#include "drive/Driver.h"
#include "foundation/Pooling.h"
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

/// CPU seconds this thread (or the whole process, with the rasteriser's threads) has used: the machine may
/// be shared, so speed is measured by it, not by the wall.
double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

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

/// A whole battle played by the bot without drawing, on stage `range(0)` with every group of its wave table
/// `range(1)` times as large: battle seconds per second, of the wall (`timesRealTime`) and of the CPU the
/// game's thread used (`timesRealTimeCpu`, what one core gives).
void BM_BattleHeadless(benchmark::State& state) {
    const int stage = int(state.range(0)), times = int(state.range(1));
    double factor = 0, cpuFactor = 0, seconds = 0, won = 0, wall = 0, cpu = 0;
    for (auto _ : state) {
        Driver d(Options("redoubt-bench-battle"));
        Run(d, "battle normal " + std::to_string(stage) + " normal");
        if (times > 1) {
            // The table is the content's, loaded once: the bench alone makes it larger.
            std::string name = DataSpawnEnemy::NameFor(GameMode::normal, stage);
            auto* table = const_cast<DataSpawnEnemy*>(engine::Content::Get().Data<DataSpawnEnemy>(name));
            if (!table) {
                state.SkipWithError("no wave table");
                return;
            }
            for (auto& w : table->waves)
                for (auto& g : w.groups) g.count *= times;
        }
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuSeconds();
        json r = Run(d, "autoplay");
        cpu = ThreadCpuSeconds() - c0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds = r.value("seconds", 0.0);
        won = r["won"].is_boolean() && r["won"].get<bool>() ? 1 : 0;
        factor = wall > 0 ? seconds / wall : 0;
        cpuFactor = cpu > 0 ? seconds / cpu : 0;
    }
    state.counters["battleSeconds"] = seconds;
    state.counters["wallSeconds"] = wall;
    state.counters["cpuSeconds"] = cpu;
    state.counters["timesRealTime"] = factor;
    state.counters["timesRealTimeCpu"] = cpuFactor;
    state.counters["won"] = won;
    // Stages 1 and 5 have no goal of their own: no worse than when the speed work began (stage 5: 408).
    state.SetLabel(stage == 10 ? (times == 1 ? "goal: timesRealTimeCpu >= 1000 (300 with every armed kind)" : "goal: timesRealTimeCpu >= 400")
                   : stage == 5 ? "goal: timesRealTimeCpu no worse than 408"
                                : "goal: timesRealTimeCpu no worse than 1500");
}
BENCHMARK(BM_BattleHeadless)
    ->ArgNames({"stage", "waves"})
    ->Args({1, 1})
    ->Args({5, 1})
    ->Args({10, 1})
    ->Args({10, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// The fixed CPU cost of one headless frame: the stage-5 battle before its first wave, nothing alive. What a
/// frame costs against the enemies alive is `BM_BattleFrameArmedEnemies`.
void BM_HeadlessFrameNothingAlive(benchmark::State& state) {
    Driver d(Options("redoubt-bench-frame-empty"));
    Run(d, "battle normal 5 normal");
    auto& eng = d.game().engine();
    for (int i = 0; i < 60; ++i) eng.Frame();
    double cpu = 0;
    for (auto _ : state) {
        double c0 = ThreadCpuSeconds();
        eng.Frame();
        cpu += ThreadCpuSeconds() - c0;
    }
    state.counters["cpuUs"] = cpu * 1e6 / double(state.iterations());
    state.counters["activeObjects"] = [&] {
        size_t n = 0;
        eng.scene().ForEachObject([&](engine::GameObject& o) { n += o.activeInHierarchy(); });
        return double(n);
    }();
    state.SetLabel("goal: cpuUs < 15");
}
BENCHMARK(BM_HeadlessFrameNothingAlive)->Unit(benchmark::kMicrosecond)->Iterations(2000);

/// The stage-5 battle loaded 100 times in one game, as a player goes from battle to battle: the CPU time of
/// the first load, the second, the tenth and the hundredth (the last two the median of five around them). A
/// load is the scene's and its first second of play, in which the map, the guns' points and the boards start.
void BM_BattleLoadFirstToHundredth(benchmark::State& state) {
    constexpr int kLoads = 100;
    double v[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        InChild([](double* out) {
            Driver d(Options("redoubt-bench-loads"));
            std::vector<double> ms;
            for (int i = 0; i < kLoads; ++i) {
                double c0 = ThreadCpuSeconds();
                Run(d, "battle normal 5 normal");
                Run(d, "step 1");
                ms.push_back((ThreadCpuSeconds() - c0) * 1000);
            }
            auto median = [&](int from, int to) {
                std::vector<double> part(ms.begin() + from, ms.begin() + to);
                std::sort(part.begin(), part.end());
                return part[part.size() / 2];
            };
            out[0] = ms[0];
            out[1] = ms[1];
            out[2] = median(7, 12);
            out[3] = median(kLoads - 5, kLoads);
        }, v, 4);
    }
    state.counters["firstMs"] = v[0];
    state.counters["secondMs"] = v[1];
    state.counters["tenthMs"] = v[2];
    state.counters["hundredthMs"] = v[3];
    state.counters["hundredthOverFirst"] = v[0] > 0 ? v[3] / v[0] : 0;
    state.counters["hundredthOverSecond"] = v[1] > 0 ? v[3] / v[1] : 0;
    state.SetLabel("goal: hundredthOverFirst <= 1.10");
}
BENCHMARK(BM_BattleLoadFirstToHundredth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// What a frame costs against the enemies alive, with 50, 200 and 800 armed enemies: stage 10 with the bot's
/// guns of its first waves standing, then the given number of armed enemies (every armed kind in turn)
/// walking the roads from points spread along them, none of them able to die, each weapon looking for guns and heroes through the
/// physics world and firing at those in reach. `usPerFrame` is the game thread's CPU time per frame over
/// two seconds of battle, `usPerEnemy` that over the enemies: flat when the cost grows linearly.
void BM_BattleFrameArmedEnemies(benchmark::State& state) {
    const int count = int(state.range(0));
    static const char* kinds[] = {"tk_t0", "tk_t2", "tk_t3", "tk_t6", "tk_t8", "tk_t11",
                                  "tk_t15", "tk_t16", "tk_t20", "pl_t3", "pl_t4"};
    double perFrame = 0;
    for (auto _ : state) {
        Driver d(Options("redoubt-bench-frame-armed"));
        Run(d, "battle normal 10 normal");
        Run(d, "autoplay wave 3");
        std::vector<const Lanes*> roads = Map::GetPaths(WayType::normal, MovementType::road);
        std::vector<const Lanes*> air = Map::GetPaths(WayType::normal, MovementType::air);
        for (int i = 0; i < count; ++i) {
            const char* kind = kinds[i % std::size(kinds)];
            bool flies = kind[0] == 'p';
            const auto& ways = flies && !air.empty() ? air : roads;
            if (ways.empty()) break;
            const Lanes* lanes = ways[size_t(i) % ways.size()];
            int lane = i % int(lanes->size());
            const Lane& points = (*lanes)[size_t(lane)];
            int at = int((size_t(i) * 7919u) % points.size());
            engine::GameObject* e = PoolingManager::GetObjectPooled(engine::TemplateRef{std::string("enemies/") + kind});
            if (!e) continue;
            e->transform.SetPosition(points[size_t(at)]);
            e->Get<ObjectInit>()->Init();
            e->Get<Base_Healthy>()->Immortal = true;
            GamePlay_Data::SetCountEnemies(GamePlay_Data::CountEnemies() + 1);
            e->Get<Enemy_Motor>()->SetPath(lanes, lane, std::min(at, int(points.size()) - 2));
        }
        auto& eng = d.game().engine();
        for (int i = 0; i < 30; ++i) eng.Frame();  // the weapons find their first targets
        constexpr int kFrames = 120;
        double c0 = ThreadCpuSeconds();
        for (int i = 0; i < kFrames; ++i) eng.Frame();
        perFrame = (ThreadCpuSeconds() - c0) / kFrames;
    }
    state.counters["enemies"] = count;
    state.counters["usPerFrame"] = perFrame * 1e6;
    state.counters["usPerEnemy"] = count > 0 ? perFrame * 1e6 / count : 0;
    state.SetLabel(count <= 50 ? "goal: usPerFrame no worse than 60" : count <= 200 ? "goal: usPerFrame no worse than 180"
                                                                     : "goal: usPerFrame no worse than 760");
}
BENCHMARK(BM_BattleFrameArmedEnemies)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- the busiest frames, drawn at 1280x720 offscreen ----------------------------------------------------
//
// Each frame bench plays its stage from a new player's folder (seed 1, the fixed clock) with a set loadout to a
// fixed point: a wave started, then a fixed number of seconds. It does so in a child process of its own: a
// battle is a function of its seed and commands from a fresh game, but a second battle in one process draws
// on the random stream where the first left it, so a frame found in one run and sought in another, or a
// battle after other figures, would not be the same frame. Each second was chosen once as its fight's busiest:
//
// | bench | stage | loadout | frame |
// |---|---|---|---|
// | BM_BattleBusiestFrame | 5 | the five first guns at rank 3 | 18 s into the last wave: 16 enemies on the field |
// | BM_CrawlerBusiestFrame | 30 | five guns at rank 4 | 71 s into the fourth wave: 23 enemies, the Crawler's eggs among them |
// | BM_AlienShipBusiestFrame | 70 | five guns at rank 4, two heroes at level 40 | 14 s into the fourth wave: the ship over the field, 12 enemies |
// | BM_BattleBusiestFrameCyberTron | 55 | a new player's (the mini gun) | 65 s into the fourth wave: the robot among 16 enemies |
// | BM_SpiderBusiestFrame/20 | 20 | the five first guns at rank 3 | 45 s into the last wave: the queen and 8 enemies |
// | BM_SpiderBusiestFrame/45 | 45 | the five first guns at rank 5 | 10 s into the last wave: the king and 3 enemies |
//
// The busiest ordinary frame's draw calls are the budget of every boss's: each boss bench prints it beside
// its own with `withinBudget`, and every bench prints the pages its calls drew from, in order, in its label.

/// Driver commands that give a new player's folder a loadout.
using Loadout = std::vector<std::string>;

/// The five first guns (mini gun, its super twin, laser, rocket gun and its super twin), all at `rank`.
Loadout FirstGuns(int rank) {
    Loadout l;
    for (const char* gun : {"miniGun", "sMiniGun", "laserGun", "rocketGun", "sRocketGun"}) {
        l.push_back(std::string("pref int UnlockGun") + gun + " 1");
        l.push_back(std::string("pref int RankGun") + gun + " " + std::to_string(rank));
    }
    l.push_back("pref text GunsUsed [0,1,2,3,8]");
    return l;
}
/// Stage 30's: the mini gun, rocket, laser, lightning and light-bomb guns at rank 4.
Loadout CrawlerGuns() {
    Loadout l{"pref text GunsUsed [0, 3, 2, 4, 9]"};
    for (const char* gun : {"miniGun", "rocketGun", "laserGun", "lightningGun", "lightBombGun"})
        l.push_back(std::string("pref int RankGun") + gun + " 4");
    return l;
}
/// Stage 70's: five guns at rank 4 and two heroes at level 40.
Loadout AlienShipGuns() {
    return {"pref int UnlockGunsMiniGun 1", "pref int UnlockGunlaserGun 1", "pref int UnlockGunsRocketGun 1",
            "pref int UnlockGunlightningGun 1", "pref int UnlockGunsLightGun 1", "pref int RankGunsMiniGun 4",
            "pref int RankGunlaserGun 4", "pref int RankGunsRocketGun 4", "pref int RankGunlightningGun 4",
            "pref int RankGunsLightGun 4", "pref text GunsUsed [1, 2, 8, 4, 10]", "pref int UnlockHerodrLancer 1",
            "pref int LevelHeroscarlett 40", "pref int LevelHerodrLancer 40", "pref text HeroesUsed [0, 1]"};
}

/// A new player's folder with the loadout, in the battle of `stage`.
std::unique_ptr<Driver> StageWith(const char* name, const Loadout& loadout, int stage) {
    auto d = std::make_unique<Driver>(Options(name));
    for (const std::string& line : loadout) Run(*d, line);
    Run(*d, "battle normal " + std::to_string(stage) + " normal");
    return d;
}

/// Where a frame bench stops: the stage with its loadout, played by the bot until wave `wave` starts (0: the
/// stage's last), then `seconds` more.
struct FramePoint {
    const char* name;  ///< Of the player's folder and of the screenshot left in the temporary folder.
    Loadout loadout;
    int stage, wave;
    double seconds;
    const char* boss = nullptr;  ///< The boss's object, drawn once more without it for what it adds.
};

/// What a frame bench measured in its child: counters by name, and the pages of its calls.
struct FrameFigures {
    std::map<std::string, double> counters;
    std::string trail;
};

/// Runs `work` in a child process and answers what it wrote.
std::string TextFromChild(const std::function<std::string()>& work) {
    int fd[2];
    if (pipe(fd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        std::string text = work();
        for (size_t at = 0; at < text.size();) {
            ssize_t n = write(fd[1], text.data() + at, text.size() - at);
            if (n <= 0) _exit(1);
            at += size_t(n);
        }
        _exit(0);
    }
    close(fd[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

/// Plays to the frame and draws it `times` times, each timed to its end (`Renderer::Finish`): `drawMs` of
/// the wall, `queueMs` of it the main thread's queueing (`queueCpuMs` its CPU time), `mainThreadCpuMs` all
/// the main thread's CPU time for the frame and `allThreadsCpuMs` that with the software rasteriser's threads;
/// `readbackMs` is what taking the whole frame's pixels out costs on top, which only a screenshot pays;
/// `atlasPages` and `atlasPagesMB` are the pages in memory once the battle has come that far.
FrameFigures DrawFrame(const FramePoint& at, int times) {
    std::string text = TextFromChild([&] {
        auto d = StageWith(at.name, at.loadout, at.stage);
        int wave = at.wave;
        if (wave == 0) {
            Run(*d, "autoplay wave 1");  // the wave table is read once the opening move is over
            wave = Run(*d, "state").value("maxWave", 1);
        }
        Run(*d, "autoplay wave " + std::to_string(wave));
        auto& eng = d->game().engine();
        for (int i = 0, n = int(at.seconds * 60 + 0.5); i < n; ++i) eng.Frame();
        std::string err;
        eng.Shot(std::filesystem::temp_directory_path() / (std::string(at.name) + ".png"), &err);
        using Clock = std::chrono::steady_clock;
        auto ms = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        double draw = 0, queue = 0, queueCpu = 0, mainCpu = 0, allCpu = 0, readback = 0;
        for (int i = 0; i < times; ++i) {
            auto t0 = Clock::now();
            double p0 = ProcessCpuSeconds(), c0 = ThreadCpuSeconds();
            eng.Render();
            double c1 = ThreadCpuSeconds();
            auto t1 = Clock::now();
            eng.renderer().Finish();
            double c2 = ThreadCpuSeconds();
            allCpu += (ProcessCpuSeconds() - p0) * 1000;
            auto t2 = Clock::now();
            eng.renderer().SavePng({});
            auto t3 = Clock::now();
            eng.Present();
            draw += ms(t0, t2), queue += ms(t0, t1), readback += ms(t2, t3);
            queueCpu += (c1 - c0) * 1000, mainCpu += (c2 - c0) * 1000;
        }
        const auto& stats = eng.renderer().stats();
        std::string trail = eng.renderer().CallTrail();
        size_t objects = 0;
        eng.scene().ForEachObject([&](engine::GameObject& o) { objects += o.activeInHierarchy(); });
        double pagesMb = 0;
        const int pages = eng.renderer().LoadedAtlasPages(&pagesMb);
        std::string out = fmt::format(
            "drawMs {}\nqueueMs {}\nqueueCpuMs {}\nmainThreadCpuMs {}\nallThreadsCpuMs {}\nreadbackMs {}\n"
            "drawCalls {}\ntriangles {}\nenemies {}\nactiveObjects {}\natlasPages {}\natlasPagesMB {}\n",
            draw / times, queue / times, queueCpu / times, mainCpu / times, allCpu / times, readback / times,
            stats.drawCalls, stats.triangles, GamePlay_Data::CountEnemies(), objects, pages, pagesMb);
        engine::GameObject* boss = nullptr;
        if (at.boss)
            eng.scene().ForEachObject([&](engine::GameObject& o) {
                if (o.name == at.boss && o.activeInHierarchy()) boss = &o;
            });
        if (boss) {
            boss->SetActive(false);
            eng.Render();
            eng.renderer().Finish();
            out += fmt::format("drawCallsWithoutBoss {}\n", eng.renderer().stats().drawCalls);
            eng.Present();
        }
        return out + "trail " + trail + "\n";
    });
    FrameFigures f;
    std::istringstream in(text);
    for (std::string key; in >> key;) {
        if (key == "trail") {
            std::getline(in >> std::ws, f.trail);
            continue;
        }
        in >> f.counters[key];
    }
    return f;
}

const FramePoint kOrdinaryFrame{"redoubt-bench-battle-frame", FirstGuns(3), 5, 0, 18};

/// The draw calls of the busiest ordinary frame: the budget of every boss's busiest frame. Measured once a
/// run, by BM_BattleBusiestFrame or, when the filter leaves it out, by the first boss figure.
int& OrdinaryDrawCalls() {
    static int calls = -1;
    return calls;
}
int DrawCallBudget() {
    if (OrdinaryDrawCalls() < 0) OrdinaryDrawCalls() = int(DrawFrame(kOrdinaryFrame, 1).counters["drawCalls"]);
    return OrdinaryDrawCalls();
}

/// Runs a frame bench: its figures, and against the budget when it is a boss's.
void FrameBench(benchmark::State& state, const FramePoint& at, bool boss) {
    const int budget = boss ? DrawCallBudget() : 0;
    FrameFigures f;
    for (auto _ : state) {
        f = DrawFrame(at, 30);
        auto drawn = f.counters.find("drawMs");
        state.SetIterationTime(drawn == f.counters.end() ? 0 : drawn->second / 1000);
    }
    if (f.counters.empty()) {
        state.SkipWithError("the frame's process answered nothing");
        return;
    }
    for (const auto& [key, value] : f.counters) state.counters[key] = value;
    state.counters["secondsIntoWave"] = at.seconds;
    if (!boss) {
        OrdinaryDrawCalls() = int(f.counters["drawCalls"]);
        state.SetLabel("goal: drawCalls no worse than 7, mainThreadCpuMs than 3; pages: " + f.trail);
        return;
    }
    state.counters["budget"] = budget;
    state.counters["withinBudget"] = f.counters["drawCalls"] <= budget ? 1 : 0;
    state.SetLabel("goal: drawCalls <= budget, those of BM_BattleBusiestFrame; pages: " + f.trail);
}

/// The busiest frame of the stage-5 battle, the budget of the bosses' frames.
void BM_BattleBusiestFrame(benchmark::State& state) { FrameBench(state, kOrdinaryFrame, false); }
BENCHMARK(BM_BattleBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

/// Baron Crawler's fight; `drawCallsWithoutBoss` is the same frame drawn again with the Crawler switched off.
void BM_CrawlerBusiestFrame(benchmark::State& state) {
    FrameBench(state, {"redoubt-bench-crawler-frame", CrawlerGuns(), 30, 4, 71, "Crawler"}, true);
}
BENCHMARK(BM_CrawlerBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

/// The alien ship's fight: its flight, the pods' carpets, the bubbles and the first aliens.
void BM_AlienShipBusiestFrame(benchmark::State& state) {
    FrameBench(state, {"redoubt-bench-alienship-frame", AlienShipGuns(), 70, 4, 14}, true);
}
BENCHMARK(BM_AlienShipBusiestFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

/// The CyberTron's fight: a rocket salvo in the air over a full field.
void BM_BattleBusiestFrameCyberTron(benchmark::State& state) {
    FrameBench(state, {"redoubt-bench-cybertron-frame", {}, 55, 4, 65}, true);
}
BENCHMARK(BM_BattleBusiestFrameCyberTron)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

/// A spider's fight (stage 20: the queen, 45: the king).
void BM_SpiderBusiestFrame(benchmark::State& state) {
    const int stage = int(state.range(0));
    if (stage == 20) FrameBench(state, {"redoubt-bench-spider20-frame", FirstGuns(3), 20, 0, 45}, true);
    else FrameBench(state, {"redoubt-bench-spider45-frame", FirstGuns(5), 45, 0, 10}, true);
}
BENCHMARK(BM_SpiderBusiestFrame)->ArgName("stage")->Arg(20)->Arg(45)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

/// The window's peak memory over the whole busiest battle (the last stage of the campaign's maps), the
/// bot playing it wave by wave with every frame drawn.
void BM_BattleWindowPeakMemory(benchmark::State& state) {
    double peak = 0, pages[2] = {0, 0};
    for (auto _ : state) {
        peak = InChild([](double* out) {
            GameOptions o = Options("redoubt-bench-battle-window");
            o.window = true;
            Driver d(o);
            Run(d, "battle normal 10 normal");
            auto& eng = d.game().engine();
            Run(d, "autoplay wave 1");  // the wave table is read once the opening move is over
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
            out[0] = eng.renderer().LoadedAtlasPages(&out[1]);
        }, pages, 2);
    }
    state.counters["windowPeakMB"] = peak;
    state.counters["atlasPages"] = pages[0];
    state.counters["atlasPagesMB"] = pages[1];
    state.SetLabel("goal: windowPeakMB < 400");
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
    state.SetLabel("goal: growthMB < 0.3, ten battles holding what two do");
}
BENCHMARK(BM_TenBattlesInARow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


/// The whole of stage 30 played by the bot without drawing, the Crawler's fight included.
void BM_CrawlerBattleHeadless(benchmark::State& state) {
    double seconds = 0, wall = 0, cpu = 0, won = 0;
    for (auto _ : state) {
        auto d = StageWith("redoubt-bench-crawler", CrawlerGuns(), 30);
        auto t0 = std::chrono::steady_clock::now();
        double c0 = ThreadCpuSeconds();
        json r = Run(*d, "autoplay");
        cpu = ThreadCpuSeconds() - c0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        seconds = r.value("seconds", 0.0);
        won = r["won"].is_boolean() && r["won"].get<bool>() ? 1 : 0;
    }
    state.counters["battleSeconds"] = seconds;
    state.counters["cpuSeconds"] = cpu;
    state.counters["timesRealTime"] = wall > 0 ? seconds / wall : 0;
    state.counters["timesRealTimeCpu"] = cpu > 0 ? seconds / cpu : 0;
    state.counters["won"] = won;
    state.SetLabel("goal: timesRealTimeCpu >= 300");
}
BENCHMARK(BM_CrawlerBattleHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// Stage 70 played whole by the bot headless, the ship's every phase included: battle seconds per CPU
/// second of the game's thread.
void BM_AlienShipBattle(benchmark::State& state) {
    double cpu = 0, seconds = 0, won = 0;
    for (auto _ : state) {
        auto d = StageWith("redoubt-bench-alienship", AlienShipGuns(), 70);
        double c0 = ThreadCpuSeconds();
        json r = Run(*d, "autoplay");
        cpu = ThreadCpuSeconds() - c0;
        seconds = r.value("seconds", 0.0);
        won = r["won"].is_boolean() && r["won"].get<bool>() ? 1 : 0;
    }
    state.counters["battleSeconds"] = seconds;
    state.counters["cpuSeconds"] = cpu;
    state.counters["timesRealTimeCpu"] = cpu > 0 ? seconds / cpu : 0;
    state.counters["won"] = won;
    state.SetLabel("goal: timesRealTimeCpu >= 300");
}
BENCHMARK(BM_AlienShipBattle)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

/// Stage 55, the CyberTron's, played whole by the bot without drawing: its columns and the robot that joins
/// them in the last wave.
void BM_BattleHeadlessCyberTron(benchmark::State& state) {
    BM_BattleHeadless(state);
    state.SetLabel("goal: timesRealTimeCpu >= 300");
}
BENCHMARK(BM_BattleHeadlessCyberTron)
    ->ArgNames({"stage", "waves"})
    ->Args({55, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

/// The stage of a spider boss (20: the queen, 45: the king) played whole by the bot without drawing, with
/// the guns a player has by then: battle seconds per CPU second of the game's thread.
void BM_SpiderBattleHeadless(benchmark::State& state) {
    const int stage = int(state.range(0));
    double seconds = 0, cpu = 0, won = 0;
    for (auto _ : state) {
        auto d = StageWith("redoubt-bench-spider", FirstGuns(stage >= 45 ? 5 : 3), stage);
        double c0 = ThreadCpuSeconds();
        json r = Run(*d, "autoplay");
        cpu = ThreadCpuSeconds() - c0;
        seconds = r.value("seconds", 0.0);
        won = r["won"].is_boolean() && r["won"].get<bool>() ? 1 : 0;
    }
    state.counters["battleSeconds"] = seconds;
    state.counters["cpuSeconds"] = cpu;
    state.counters["timesRealTimeCpu"] = cpu > 0 ? seconds / cpu : 0;
    state.counters["won"] = won;
    state.SetLabel("goal: timesRealTimeCpu >= 300, won");
}
BENCHMARK(BM_SpiderBattleHeadless)->ArgName("stage")->Arg(20)->Arg(45)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
