#include "battle/Pool.h"

#include "foundation/AudioManager.h"
#include "foundation/SceneLoading.h"

namespace redoubt {

void SetBattleTimeScale(float factor) { TimeGame::SetTimeScale(factor); }

void PlaySound(const std::string& key) {
    if (!key.empty()) AudioManager::PlaySoundStatic(key);
}

void PauseSounds(bool paused) {
    if (paused) AudioManager::Pause();
    else AudioManager::UnPause();
}

void StopMusic() { AudioManager::PlayMusicStatic(static_cast<const AudioPackClip*>(nullptr)); }

void LoadScene(const std::string& name) {
    SetBattleTimeScale(1);
    LoadingManager::LoadScene(name);
}

}  // namespace redoubt
