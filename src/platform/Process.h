#pragma once
// Starting another program of the desktop (the link opener, the notifier) without a shell: the arguments go
// to it as they stand, it reads nothing and writes nothing into the game's streams, it gets a clean signal
// state and its own session, and it is reaped in the background.
#include <string>
#include <vector>

namespace platform {

/// Starts `args[0]` with `args`; with `searchPath` the program is looked up on PATH. Answers whether it
/// started; a failure is logged with `what`.
bool StartDetached(const std::vector<std::string>& args, bool searchPath, const char* what);

}  // namespace platform
