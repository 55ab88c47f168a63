#pragma once
// What the battle's interface and camera take from the running battle: the stage being played, the
// next-wave time, the counters with their change notices, the battle's factor of the time scale and the
// call of the next wave. The battle core fills these in when it starts; until then they answer as a
// fresh battle on stage 1 would, and the time factor is kept here.
#include <functional>
#include <vector>

namespace redoubt {

/// One counter of the running battle (money, lives, wave) with its change notice.
class BattleCounter {
public:
    int value() const { return value_; }
    /// Sets the value and tells every listener, in the order they were added, when it changed.
    void Set(int v) {
        if (v == value_) return;
        value_ = v;
        for (auto& fn : listeners_) fn(v);
    }
    void Listen(std::function<void(int)> fn) { listeners_.push_back(std::move(fn)); }
    void Reset(int v = 0) {
        value_ = v;
        listeners_.clear();
    }

private:
    int value_ = 0;
    std::vector<std::function<void(int)>> listeners_;
};

struct BattleLinks {
    static inline int stage = 1;             ///< The stage being played.
    static inline float timeNextWave = 40;   ///< Seconds the battle allows between waves (20 on stage 1 normal).
    static inline BattleCounter money, lives, wave, maxWave;
    /// Calls the wave that waits for its call; bound by whatever runs the waves.
    static inline std::function<void()> callNextWave;
    /// Shows or hides the battle's interface, the gun-point markers and the supplies bar (the opening
    /// move hides the interface until the view has settled).
    static inline std::function<void(bool)> showHud, showGunPoints, showSupplies;

    /// The battle's factor of the time scale: speed x 0.3 while a gun is being placed, 0 while paused.
    /// A battle core that keeps its own state replaces `setPlacing`/`setSpeed`/`setPaused`.
    static std::function<void(bool)> setPlacing;
    static std::function<void(int)> setSpeed;
    static std::function<void(bool)> setPaused;
    static std::function<int()> speed;
    static std::function<bool()> paused, placing;

    /// Back to a fresh battle (a new battle scene, a test).
    static void Reset();

private:
    static void Apply();
    static inline int speed_ = 1;
    static inline bool placing_ = false, paused_ = false;
};

}  // namespace redoubt
