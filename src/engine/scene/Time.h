#pragma once
#include <cstdint>

namespace engine {

/// The clocks of the simulation. Every frame is one fixed step of 1/60 s of real time; game time moves by
/// that step times the time scale. The window draws at the display's rate; the driver steps as fast as it
/// can; both compute the same frames.
struct Time {
    static constexpr double kStep = 1.0 / 60.0;
    static inline double time = 0;           ///< Game seconds since the engine started (scaled).
    static inline double unscaledTime = 0;   ///< Real seconds of simulation since the engine started.
    static inline float deltaTime = 0;       ///< Game seconds of this frame: kStep * timeScale.
    static inline float unscaledDeltaTime = 0;
    static inline float timeScale = 1;       ///< 0 pauses game time; routines on real time go on.
    static inline uint64_t frameCount = 0;

    /// Moves the clocks by one frame; called by the engine before the frame's callbacks.
    static void Advance() {
        unscaledDeltaTime = float(kStep);
        deltaTime = float(kStep * timeScale);
        unscaledTime += kStep;
        time += kStep * timeScale;
        ++frameCount;
    }
    static void Reset() {
        time = unscaledTime = 0;
        deltaTime = unscaledDeltaTime = 0;
        timeScale = 1;
        frameCount = 0;
    }
};

}  // namespace engine
