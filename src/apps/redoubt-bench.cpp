// redoubt-bench: the speed and memory figures of the engine and the game, on this machine. A figure with a
// goal prints it beside it, in the label at the end of its line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "battle/FindTarget.h"
#include "battle/Pool.h"
#include "apps/bench/BenchEnemies.h"
#include "drive/Driver.h"
#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/Pooling.h"
#include "foundation/SavePrefs.h"
#include "proof/Proof.h"

using namespace redoubt;

namespace {

GameOptions BenchOptions(const char* name) {
    GameOptions o;
    o.data = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(o.data);
    return o;
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

/// The proof scene with two guns firing and enemies on the road, stepped without drawing.
void BM_ProofHeadlessFrame(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-proof"));
    d.Execute("scene Proof");
    auto points = GunPoint::All(d.game().engine().scene());
    points[0]->Build("guns/minigun1");
    points[1]->Build("guns/minigun1");
    d.Execute("step 6");
    for (auto _ : state) d.game().engine().Frame();
    state.counters["objects"] = double(d.game().engine().scene().Roots().size());
    state.counters["peakRssMB"] = PeakRssMb();
    state.SetLabel("goal: no worse than 4 us");
}
BENCHMARK(BM_ProofHeadlessFrame)->Unit(benchmark::kMicrosecond);

/// A busy frame drawn at 1280x720 on the offscreen renderer: the map and 1,500 rotated sprites.
void BM_BusyFrameRender(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-busy"));
    d.Execute("scene Proof");
    auto& eng = d.game().engine();
    auto& scene = eng.scene();
    const char* pics[] = {"world/enemies/crawler", "world/guns/minigun2", "world/fx/spark", "world/enemies/tank",
                          "world/gunpoint"};
    for (int i = 0; i < 1500; ++i) {
        auto* o = scene.CreateObject("busy");
        o->transform.SetLocalPosition({-8 + (i % 50) * 0.33f, -4 + (i / 50) * 0.28f, 0});
        o->transform.SetLocalRotation(float(i * 17 % 360));
        auto* s = o->Add<engine::Sprite>();
        s->image.name = pics[i % 5];
        s->sortingLayer = "Units";
    }
    // 60 texts on a canvas, as a busy interface has.
    auto* canvas = engine::Content::Get().Instantiate(scene, "ui/canvas");
    for (int i = 0; i < 60; ++i) {
        auto* o = scene.CreateObject("label", canvas);
        auto* rt = o->Add<engine::RectTransform>();
        rt->anchoredPosition = {float(20 + (i % 6) * 200), float(80 + (i / 6) * 60)};
        rt->sizeDelta = {190, 40};
        auto* t = o->Add<engine::Text>();
        t->text = "<color=#ffcf4a>Wave</color> " + std::to_string(i) + " of 60";
        t->fontSize = 22;
    }
    std::string err;
    eng.Shot(std::filesystem::temp_directory_path() / "redoubt-bench-busy.png", &err);
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Explosions keep going off, so particles are always in flight.
        if (frame++ % 6 == 0)
            if (auto* fx = engine::Content::Get().Instantiate(scene, "fx/explosion_big"))
                fx->transform.SetLocalPosition({-4.f + (frame % 9), -2.f + (frame % 5), -1});
        for (int i = 0; i < 8; ++i) eng.Frame();
        state.ResumeTiming();
        eng.Render();
        eng.renderer().SavePng({});  // waits for the frame: reading pixels back finishes the drawing
        eng.Present();
    }
    state.counters["drawCalls"] = eng.renderer().stats().drawCalls;
    state.counters["triangles"] = eng.renderer().stats().triangles;
    state.SetLabel("goal: no worse than 70 ms, 7 drawCalls");
}
BENCHMARK(BM_BusyFrameRender)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

/// Reading a 1280x720 frame back alone: the busy frame's figure less this is its drawing.
void BM_FrameReadback(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-readback"));
    d.Execute("scene Proof");
    auto& eng = d.game().engine();
    std::string err;
    eng.Shot(std::filesystem::temp_directory_path() / "redoubt-bench-readback.png", &err);
    for (auto _ : state) eng.renderer().SavePng({});
    state.SetLabel("goal: no worse than 5 ms");
}
BENCHMARK(BM_FrameReadback)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

/// A parse cache of the bench's own, emptied or filled as a figure needs, so that the player's is left alone.
std::filesystem::path BenchContentCache() { return std::filesystem::temp_directory_path() / "redoubt-bench-cache"; }

/// Every content file loaded and checked, as the game does at start: cold, with the parse cache emptied
/// before each check (a first start, or every file changed), and warm, with every file read back from it.
void BM_ContentLoadAndCheck(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    Driver d(BenchOptions("redoubt-bench-content"));
    auto& content = engine::Content::Get();
    const std::filesystem::path cache = BenchContentCache() / "content.cache";
    std::filesystem::remove_all(BenchContentCache());
    content.cacheFile = cache;
    if (warm) content.CheckAll();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            std::filesystem::remove_all(BenchContentCache());
            state.ResumeTiming();
        }
        auto errors = content.CheckAll();
        if (!errors.empty()) state.SkipWithError("the content has errors");
        benchmark::DoNotOptimize(errors);
    }
    content.cacheFile.clear();
    state.SetLabel(warm ? "warm (cache kept), goal: < 500 ms" : "cold (cache emptied), goal: < 500 ms");
}
BENCHMARK(BM_ContentLoadAndCheck)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The catalog loaded from its text, as the start scene does: the catalog asset, every hero, enemy, gun and
/// item entry it lists, each gun's timings, and every reward of every stage handed out once.
void BM_CatalogLoaded(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-catalog"));
    size_t entries = 0;
    for (auto _ : state) {
        engine::Content::Get().Reload();
        const ResourcesData& catalog = ResourcesData::Instance();
        entries = catalog.GetHeroDatabases().size() + catalog.GetEnemyDatabase().size() +
                  catalog.GetGunDatabases().size() + catalog.GetItemDatabases().size();
        for (const GunDatabase* g : catalog.GetGunDatabases()) benchmark::DoNotOptimize(g->GetStaticData());
        for (int stage = 1; stage <= catalog.GetCountStage(); ++stage)
            if (const RewardsVictory* r = catalog.GetRewardsVictory(stage))
                for (int star = 1; star <= 3; ++star) benchmark::DoNotOptimize(r->GetGifts(GameLevel::normal, star, true));
    }
    state.counters["entries"] = double(entries);
    state.counters["stages"] = double(ResourcesData::Instance().GetCountStage());
    state.SetLabel("goal: no worse than 40 ms");
}
BENCHMARK(BM_CatalogLoaded)->Unit(benchmark::kMillisecond)->Iterations(10);

/// Start-up to a running proof scene: atlases, sounds, content check and scene load.
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) {
        Driver d(BenchOptions("redoubt-bench-start"));
        d.Execute("scene Proof");
    }
    state.SetLabel("goal: < 1500 ms, as the launch to the first frame");
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Runs `work` in a child process and answers what it wrote to `out` (one figure).
double FigureOfChild(const std::function<double()>& work) {
    int fd[2];
    if (pipe(fd) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        double v = work();
        if (write(fd[1], &v, sizeof v) < 0) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    double v = 0;
    if (read(fd[0], &v, sizeof v) != sizeof v) v = 0;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return v;
}

/// `redoubt --check-content` as a player's shell runs it: the whole program, start to exit, wall time, on
/// as many cores as the machine lends it. Cold: its parse cache emptied before each run (a first start, or
/// a content update); warm: the cache the run before left.
void BM_CheckContentProgram(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    std::filesystem::path game = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "redoubt";
    const std::string cacheHome = BenchContentCache().string();
    auto run = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
            execl(game.c_str(), game.c_str(), "--check-content", (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    std::filesystem::remove_all(BenchContentCache());
    if (warm) run();
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            std::filesystem::remove_all(BenchContentCache());
            state.ResumeTiming();
        }
        if (!run()) state.SkipWithError("the content check failed");
    }
    state.SetLabel(warm ? "warm (cache kept), goal: < 500 ms" : "cold (cache emptied), goal: < 500 ms");
}
BENCHMARK(BM_CheckContentProgram)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

/// A fresh process from the game's start to its first frame shown in a window: the engine, the content
/// check, the start scene's load and one frame drawn (wall time, in the child).
void BM_LaunchToFirstFrame(benchmark::State& state) {
    double ms = 0, slowest = 0;
    for (auto _ : state) {
        ms = FigureOfChild([] {
            auto t0 = std::chrono::steady_clock::now();
            GameOptions o = BenchOptions("redoubt-bench-launch");
            o.window = true;
            Game game(o);
            std::string err;
            if (!game.Init(&err) || !game.Launch()) return 0.0;
            game.engine().Frame();
            game.engine().Render();
            game.engine().renderer().Finish();
            game.engine().Present();
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        });
        state.SetIterationTime(ms / 1000);
        slowest = std::max(slowest, ms);
    }
    state.counters["firstFrameMs"] = ms;
    state.counters["slowestMs"] = slowest;
    state.SetLabel("goal: < 1500 ms in every run");
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

/// Runs `work` in a child process and answers the child's peak resident memory in MB, so that what one
/// measurement loads does not count in another.
double PeakRssOfChild(const std::function<void()>& work) {
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return u.ru_maxrss / 1024.0;
}

/// The peak memory of the game in a window on the proof scene, drawing every frame, and of the driver.
void BM_PeakMemory(benchmark::State& state) {
    double window = 0, driver = 0;
    for (auto _ : state) {
        window = PeakRssOfChild([] {
            GameOptions o = BenchOptions("redoubt-bench-window");
            o.window = true;
            Game game(o);
            std::string err;
            if (!game.Init(&err) || !game.Launch("Proof")) return;
            auto points = GunPoint::All(game.engine().scene());
            points[0]->Build("guns/minigun1");
            points[1]->Build("guns/minigun1");
            for (int i = 0; i < 60 * 30; ++i) {
                game.engine().Frame();
                game.engine().Render();
                game.engine().Present();
                // The offscreen target never waits for a display as a window does, so the GL driver
                // would queue frames without end; reading the frame back waits as a swap would.
                game.engine().renderer().SavePng({});
            }
        });
        driver = PeakRssOfChild([] {
            Driver d(BenchOptions("redoubt-bench-driver"));
            d.Execute("scene Proof");
            auto points = GunPoint::All(d.game().engine().scene());
            points[0]->Build("guns/minigun1");
            d.Execute("step 30");
            d.Execute("shot " + (d.game().dataDir() / "redoubt-bench-driver.png").string());
        });
    }
    state.counters["windowPeakMB"] = window;
    state.counters["driverPeakMB"] = driver;
    state.SetLabel("goal: windowPeakMB < 400, as the busiest battle's window");
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A gun's finder at the middle of the map that hits road units.
class BenchFinder : public Base_FindTarget {
public:
    float reach = 2.6f;
    std::vector<MovementType> types{MovementType::road};
    float range() const override { return reach; }
    engine::Vec2 posCheck() const override { return transform().position2(); }
    const std::vector<MovementType>& typeTargets() const override { return types; }
};

/// Target finding among 300 enemies spread over the battle's map, through the broad phase: a gun's reach
/// (range 2.6 plus the margin of 2) and one that takes in the whole map. The enemies stand still, so the
/// figure is the query, the checks and the sort.
void BM_FindTargetAmong300(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-targets"));
    d.Execute("battle normal 5 normal");
    auto& scene = d.game().engine().scene();
    if (!StandCrawlers(300)) {
        state.SkipWithError("no enemy template");
        return;
    }
    auto* gun = scene.CreateObject("Finder");
    auto* finder = gun->Add<BenchFinder>();
    finder->layerOpponent = {"Enemy"};
    finder->typeFindTarget = TypeFindTarget(state.range(1));
    finder->reach = float(state.range(0)) / 10;
    d.game().engine().Frame();
    size_t found = 0;
    for (auto _ : state) {
        auto targets = finder->FindTargets();
        found = targets.size();
        benchmark::DoNotOptimize(targets);
    }
    state.counters["candidates"] = double(found);
    // What each search took when the goals were set, on one core of the shared machine.
    const bool wide = state.range(0) > 26;
    state.SetLabel(wide ? "goal: no worse than 65 us" : "goal: no worse than 30 us");
}
BENCHMARK(BM_FindTargetAmong300)
    ->Args({26, int(TypeFindTarget::nearest)})
    ->Args({26, int(TypeFindTarget::exitMost)})
    ->Args({120, int(TypeFindTarget::nearest)})
    ->Args({120, int(TypeFindTarget::strongest)})
    ->Unit(benchmark::kMicrosecond);

/// A saved integer written and read back through the store: scrambled, and one committed write each time.
void BM_SavedIntWriteRead(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-saved"));
    int v = 0;
    for (auto _ : state) {
        SavePrefs::SetInt("Gold", ++v);
        benchmark::DoNotOptimize(SavePrefs::GetInt("Gold", 0));
    }
    state.SetLabel("goal: no worse than 350 us, a write synchronous to the disk");
}
BENCHMARK(BM_SavedIntWriteRead)->Unit(benchmark::kMicrosecond);

/// A saved integer read, as play reads the player's level and a gun's rank with every shot: the key scrambled,
/// its row looked up and its value decoded.
void BM_SavedIntRead(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-saved-read"));
    SavePrefs::SetInt("PlayerLevel", 7);
    for (auto _ : state) benchmark::DoNotOptimize(SavePrefs::GetInt("PlayerLevel", 0));
    state.SetLabel("goal: < 1 us, from memory (6.4 us as a query of the file)");
}
BENCHMARK(BM_SavedIntRead)->Unit(benchmark::kMicrosecond);

/// One event posted to 100 listeners.
void BM_EventTo100Listeners(benchmark::State& state) {
    using Bus = EventDispatcher<>;
    Bus::Clear();
    int64_t sum = 0;
    int owners[100];
    for (int& o : owners)
        Bus::AddEvent(EventID::GoldChanged, {&o, "gold", [&sum](const std::any& p) { sum += *PayloadAs<int>(p); }});
    for (auto _ : state) Bus::PostEvent(EventID::GoldChanged, 1);
    benchmark::DoNotOptimize(sum);
    Bus::Clear();
    state.SetLabel("goal: no worse than 0.4 us");
}
BENCHMARK(BM_EventTo100Listeners)->Unit(benchmark::kMicrosecond);

}  // namespace

/// A pooled effect taken and switched off again: what every shot, spark and enemy of a battle costs the pool
/// once its copies exist.
void BM_PooledTakeAndReturn(benchmark::State& state) {
    Driver d(BenchOptions("redoubt-bench-pool"));
    d.Execute("scene Proof");
    auto& scene = d.game().engine().scene();
    auto* pool = scene.CreateObject("Pool")->Add<redoubt::PoolingManager>();
    const engine::TemplateRef spark{"fx/spark"};
    redoubt::PoolingManager::GetObjectPooled(spark)->SetActive(false);  // the one copy
    for (auto _ : state) {
        engine::GameObject* o = redoubt::PoolingManager::GetObjectPooled(spark, engine::Vec3{1, 2, 0});
        o->SetActive(false);
    }
    state.counters["copiesMade"] = double(pool->MadeCount("fx/spark"));
    state.SetLabel("goal: no worse than 150 ns, copiesMade 1");
}
BENCHMARK(BM_PooledTakeAndReturn);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
