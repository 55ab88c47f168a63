#include "battle/ScrollingTexture.h"

#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(UpdateUV)

engine::Vec2 UpdateUV::Offset(engine::Vec2 direction, double time, float rate) {
    // Wrapped in double, so a long battle loses no precision; the sprite's y runs downwards.
    auto wrap = [](double v) { return float(v - std::floor(v)); };
    return {wrap(direction.x * time * rate), wrap(-direction.y * time * rate)};
}

void UpdateUV::Awake() { ren_ = Get<engine::Sprite>(); }

void UpdateUV::Update() {
    animateUVTime += engine::Time::deltaTime;
    if (ren_) ren_->uvOffset = Offset(direction, animateUVTime, UVTime);
}

}  // namespace redoubt
