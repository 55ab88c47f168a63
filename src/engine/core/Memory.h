#pragma once
// The process's memory as the system sees it.

namespace engine {

/// Gives the memory freed since the last call back to the system. The allocator keeps what is freed for
/// later allocations; after a content check or a scene's end, most of it would stay unused while the next
/// scene loads its pictures on top.
void ReturnFreedMemory();

}  // namespace engine
