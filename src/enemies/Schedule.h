#pragma once
// Calls that outlive the enemy that makes them: a blast after its death, a radar switched off after the
// hacker has gone back to the pool. They run on the battle's pool, which lasts as long as the scene.
#include <functional>

namespace redoubt {

/// Calls `fn` after `seconds` of game time, whatever happens meanwhile to the caller's object. Nothing
/// is called when the scene ends first.
void RunLater(float seconds, std::function<void()> fn);

}  // namespace redoubt
