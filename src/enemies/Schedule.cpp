/*
 * Holds a call in a routine on the battle's pool for its delay; without a pool the call is dropped
 * silently.
 */
#include "enemies/Schedule.h"

#include "battle/Pool.h"
#include "engine/scene/Routine.h"

namespace redoubt {

namespace {
engine::Routine IELater(float seconds, std::function<void()> fn) {
    co_await engine::Seconds(seconds);
    fn();
}
}  // namespace

void RunLater(float seconds, std::function<void()> fn) {
    if (auto* pool = PoolingManager::Instance()) pool->StartRoutine(IELater(seconds, std::move(fn)));
}

}  // namespace redoubt
