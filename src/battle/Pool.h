#pragma once
// The few services the battle takes from the game around it, each through one function: the pool of units,
// shots and effects (foundation/Pooling.h), the battle's factor of the time scale, sound keys, the pause of
// every sound, the end of the music and leaving the scene through the curtain.
#include <string>

#include "foundation/Pooling.h"

namespace redoubt {

/// Sets the battle's factor of the global time scale.
void SetBattleTimeScale(float factor);
/// Plays a sound by its key in the game's sound table.
void PlaySound(const std::string& key);
/// Plays a sound by its key and answers its voice, for a sound that lasts until its player stops it; -1 when
/// nothing sounds (no audio, an unknown key, or the key played a moment ago).
int PlaySoundVoice(const std::string& key);
/// Whether a voice still sounds; stopping one that has ended, or -1, does nothing.
bool SoundPlaying(int voice);
void StopSound(int voice);
/// Silences every sound while the battle is paused, and gives it back.
void PauseSounds(bool paused);
/// Ends the music (fading it out).
void StopMusic();
/// Leaves the battle for another scene, through the curtain.
void LoadScene(const std::string& name);

}  // namespace redoubt
