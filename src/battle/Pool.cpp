/*
 * Passes the battle's requests for time scale, sound, music and scene changes on to the game's
 * services, dropping empty sound keys and negative voices.
 */
#include "battle/Pool.h"

#include "engine/audio/Audio.h"
#include "engine/core/Services.h"
#include "foundation/AudioManager.h"
#include "foundation/SceneLoading.h"

namespace redoubt {

void SetBattleTimeScale(float factor) { TimeGame::SetTimeScale(factor); }

void PlaySound(const std::string& key) {
    if (!key.empty()) AudioManager::PlaySoundStatic(key);
}

int PlaySoundVoice(const std::string& key) { return key.empty() ? -1 : AudioManager::PlaySoundStatic(key); }

bool SoundPlaying(int voice) { return voice >= 0 && engine::Services::audio && engine::Services::audio->Playing(voice); }

void StopSound(int voice) {
    if (voice >= 0 && engine::Services::audio) engine::Services::audio->Stop(voice);
}

void PauseSounds(bool paused) {
    if (paused) AudioManager::Pause();
    else AudioManager::UnPause();
}

// The cast gives the null a type and so selects the overload that takes a clip.
void StopMusic() { AudioManager::PlayMusicStatic(static_cast<const AudioPackClip*>(nullptr)); }

void LoadScene(const std::string& name) {
    // Resets the battle's factor first, so a slowed battle does not slow what follows.
    SetBattleTimeScale(1);
    LoadingManager::LoadScene(name);
}

}  // namespace redoubt
