#include "foundation/Sound.h"

#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "foundation/AudioManager.h"

namespace redoubt {

void PlaySound(std::string_view name) {
    if (name.empty()) return;
    if (AudioManager::Instance()) {
        AudioManager::PlaySoundStatic(std::string(name));
        return;
    }
    // An engine without the game's services (a bare test engine) still sounds, with the same hold.
    static std::unordered_map<std::string, double> lastStart;
    double now = engine::Time::unscaledTime;
    auto [it, fresh] = lastStart.try_emplace(std::string(name), now);
    // A new engine starts its clock again: a start "in the future" is from an earlier run.
    if (!fresh && now >= it->second && now - it->second < AudioManager::kHoldSeconds) return;
    it->second = now;
    if (engine::Services::audio) engine::Services::audio->Play(name, 1, engine::VolumeGroup::Ui);
}

}  // namespace redoubt
