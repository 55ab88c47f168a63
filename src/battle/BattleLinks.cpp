/*
 * Keeps the battle's speed, placing and pause flags and turns them into the engine's time scale,
 * so the links answer even when no battle core has bound its own functions. When a scene unloads,
 * the links return to these defaults, so functions and listeners bound by one battle don't reach
 * the next.
 */
#include "battle/BattleLinks.h"

#include "engine/scene/Time.h"

namespace redoubt {

std::function<void(bool)> BattleLinks::setPlacing = [](bool on) { placing_ = on, Apply(); };
std::function<void(int)> BattleLinks::setSpeed = [](int s) { speed_ = s, Apply(); };
std::function<void(bool)> BattleLinks::setPaused = [](bool on) { paused_ = on, Apply(); };
std::function<int()> BattleLinks::speed = [] { return speed_; };
std::function<bool()> BattleLinks::paused = [] { return paused_; };
std::function<bool()> BattleLinks::placing = [] { return placing_; };

void BattleLinks::Apply() {
    // Pause wins, but speed and placing are kept: speed 2 while placing gives 0.6, pausing gives 0
    // and resuming gives 0.6 again.
    engine::Time::timeScale = paused_ ? 0.f : float(speed_) * (placing_ ? 0.3f : 1.f);
}

void BattleLinks::Reset() {
    stage = 1;
    timeNextWave = 40;
    money.Reset(), lives.Reset(), wave.Reset(), maxWave.Reset();
    callNextWave = nullptr;
    showHud = showGunPoints = showSupplies = nullptr;
    speed_ = 1, placing_ = false, paused_ = false;
    // Bound again because a battle may have replaced them; the defaults work on the flags cleared
    // just above.
    setPlacing = [](bool on) { placing_ = on, Apply(); };
    setSpeed = [](int s) { speed_ = s, Apply(); };
    setPaused = [](bool on) { paused_ = on, Apply(); };
    speed = [] { return speed_; };
    paused = [] { return paused_; };
    placing = [] { return placing_; };
}

}  // namespace redoubt

#include "engine/app/Engine.h"

namespace redoubt {

// A battle's links and listeners go with its scene, before the next scene's objects exist.
namespace {
void HookSceneUnload(engine::Engine& e) {
    // The handler already set is kept and runs first, so hooking in here doesn't drop it.
    auto earlier = std::move(e.onSceneUnloading);
    e.onSceneUnloading = [earlier](engine::Scene& s) {
        if (earlier) earlier(s);
        // What the next battle was set up with stays.
        int stage = BattleLinks::stage;
        float next = BattleLinks::timeNextWave;
        BattleLinks::Reset();
        BattleLinks::stage = stage, BattleLinks::timeNextWave = next;
    };
}
}  // namespace

REGISTER_SYSTEM(Init, 0, HookSceneUnload)

}  // namespace redoubt
