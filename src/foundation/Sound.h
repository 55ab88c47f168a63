#pragma once
// Interface and reward sounds by name. The same name is not started twice within 0.1 s of real time, so
// fifty reward icons landing in a row are heard as a few clinks, not a roar.
#include <string_view>

namespace redoubt {

/// Plays a sound key once through the AudioManager, unless the same key started less than 0.1 s of real time
/// ago.
void PlaySound(std::string_view name);

}  // namespace redoubt
