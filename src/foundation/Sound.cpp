#include "foundation/Sound.h"

#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/Services.h"
#include "engine/scene/Time.h"

namespace redoubt {

void PlaySound(std::string_view name) {
    static std::unordered_map<std::string, double> lastStart;
    if (name.empty()) return;
    double now = engine::Time::unscaledTime;
    auto [it, fresh] = lastStart.try_emplace(std::string(name), now);
    // A new engine starts its clock again: a start "in the future" is from an earlier run.
    if (!fresh && now >= it->second && now - it->second < 0.1) return;
    it->second = now;
    if (engine::Services::audio) engine::Services::audio->Play(name, 1, engine::VolumeGroup::Ui);
}

}  // namespace redoubt
