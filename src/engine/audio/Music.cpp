/*
 * Enabling requests the track only when another is current, so a track already playing is not
 * restarted.
 */
#include "engine/audio/Music.h"

#include "engine/audio/Audio.h"
#include "engine/core/Services.h"

namespace engine {

REGISTER_COMPONENT(Music)

void Music::OnEnable() {
    if (Services::audio && !track.empty() && Services::audio->CurrentMusic() != track.name)
        Services::audio->PlayMusic(track.name, fade);
}

}  // namespace engine
