#pragma once
#include <cstdint>

#include "engine/core/Services.h"

namespace engine {

/// The game's only source of randomness: a seeded PCG32 stream, so equal seeds give equal battles.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed) {
        state_ = 0;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = uint32_t(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
    /// Uniform in [0, 1).
    float Value() { return (Next() >> 8) * (1.0f / 16777216.0f); }
    /// Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    /// Uniform integer in [lo, hi) (hi exclusive), lo when the range is empty.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint32_t(hi - lo)); }
    uint64_t State() const { return state_; }

private:
    uint64_t state_ = 0;
};

/// The running game's seeded stream; only where no engine runs (a bare scene in a tool) a stream of its own.
inline Random& Rng() {
    static Random fallback;
    return Services::random ? *Services::random : fallback;
}

}  // namespace engine
