/*
 * Spreads indexed work over threads that draw from one shared counter, with the thread count
 * limited by the cores the process may use.
 */
#include "engine/core/Threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

unsigned UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(size_t n, const std::function<void(size_t)>& work, unsigned most) {
    const size_t threads = std::min({size_t(UsableCores()), size_t(std::max(1u, most)), n});
    if (threads <= 1) {
        for (size_t i = 0; i < n; ++i) work(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto run = [&] {
        // fetch_add hands out each index once, so a thread with quick parts simply takes more.
        for (size_t i; (i = next.fetch_add(1)) < n;) work(i);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the caller runs too: threads = 4 starts three.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (auto& t : pool) t.join();
}

}  // namespace engine
