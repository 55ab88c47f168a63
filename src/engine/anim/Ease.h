#pragma once
// Easing curves: each maps the linear progress t (0..1) of a tween or a particle's life to the share of
// the change applied. Every curve starts at 0 and ends at 1; back and elastic overshoot between.
#include <cstdint>

#include "engine/core/Fields.h"

namespace engine {

enum class Ease : uint8_t {
    Linear,
    QuadIn, QuadOut, QuadInOut,
    CubicIn, CubicOut, CubicInOut,
    BackIn, BackOut, BackInOut,
    ElasticIn, ElasticOut, ElasticInOut,
    BounceIn, BounceOut, BounceInOut,
    SineIn, SineOut, SineInOut,
};

/// The eased progress; t is clamped to 0..1 first.
float Evaluate(Ease ease, float t);

}  // namespace engine

ENUM_NAMES(engine::Ease, linear, quadIn, quadOut, quadInOut, cubicIn, cubicOut, cubicInOut, backIn, backOut,
           backInOut, elasticIn, elasticOut, elasticInOut, bounceIn, bounceOut, bounceInOut, sineIn, sineOut,
           sineInOut)
