#pragma once
// Work that splits into independent parts, spread over the cores this process may run on.
#include <cstddef>
#include <functional>

namespace engine {

/// The cores this process may run on: fewer than the machine's when it is pinned to some.
unsigned UsableCores();

/// Calls work(i) for every i below n, on up to `most` threads (the calling one among them) and never more
/// than the usable cores, and returns when all are done. On a single core the calling thread does it all,
/// in order. `work` must be safe to call for different parts at once.
void ParallelFor(size_t n, const std::function<void(size_t)>& work, unsigned most = 8);

}  // namespace engine
