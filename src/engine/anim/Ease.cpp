/*
 * Computes the easing curves as plain functions of progress, with no state. Evaluate clamps first,
 * so the helpers see only 0..1. For bounce and elastic just the Out form is written out: In is its
 * mirror, 1 - Out(1 - t), and InOut joins a half-size In to a half-size Out at 0.5.
 */
#include "engine/anim/Ease.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kBack = 1.70158f;          // about a tenth of overshoot
constexpr float kBackInOut = kBack * 1.525f;

float BounceOut(float t) {
    // Four arcs of falling height, the last ending at 1.
    constexpr float n = 7.5625f, d = 2.75f;
    // Since d * d equals n, the arcs meet at 1: the first reaches it at t = 1 / d, the second as
    // 0.25 + 0.75 at t = 2 / d.
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float ElasticOut(float t) {
    // At t = 1 the formula gives about 1.0005, so the ends are returned exactly.
    if (t <= 0 || t >= 1) return t;
    return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::QuadIn: return t * t;
        case Ease::QuadOut: return 1 - (1 - t) * (1 - t);
        case Ease::QuadInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::CubicIn: return t * t * t;
        case Ease::CubicOut: { float u = 1 - t; return 1 - u * u * u; }
        case Ease::CubicInOut: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        // Negative between 0 and kBack / (kBack + 1), about 0.63: the pull back before the move.
        case Ease::BackIn: return t * t * ((kBack + 1) * t - kBack);
        case Ease::BackOut: { float u = t - 1; return 1 + u * u * ((kBack + 1) * u + kBack); }
        case Ease::BackInOut: {
            float u = 2 * t;
            if (u < 1) return 0.5f * u * u * ((kBackInOut + 1) * u - kBackInOut);
            u -= 2;
            return 0.5f * (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2);
        }
        case Ease::ElasticIn: return 1 - ElasticOut(1 - t);
        case Ease::ElasticOut: return ElasticOut(t);
        case Ease::ElasticInOut:
            return t < 0.5f ? 0.5f * (1 - ElasticOut(1 - 2 * t)) : 0.5f * (1 + ElasticOut(2 * t - 1));
        case Ease::BounceIn: return 1 - BounceOut(1 - t);
        case Ease::BounceOut: return BounceOut(t);
        case Ease::BounceInOut: return t < 0.5f ? 0.5f * (1 - BounceOut(1 - 2 * t)) : 0.5f * (1 + BounceOut(2 * t - 1));
        case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
        case Ease::SineOut: return std::sin(t * kPi / 2);
        case Ease::SineInOut: return 0.5f * (1 - std::cos(t * kPi));
    }
    // Reached only by a value outside the enumerators, which is treated as linear.
    return t;
}

}  // namespace engine
