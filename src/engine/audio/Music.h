#pragma once
#include "engine/scene/Registry.h"

namespace engine {

/// Plays its track as the scene's music from the moment it is enabled, cross-fading from whatever played.
class Music : public Component {
public:
    SoundRef track;
    float fade = 1.5f;
    FIELDS(track, fade)
    void OnEnable() override;
};

}  // namespace engine
