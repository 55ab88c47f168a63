/*
 * Sends what the default spdlog logger lets through both to standard error and into a shared
 * in-memory store. Init installs the two sinks; KeepSink then fills the store, and the readers
 * copy out of it under the store's own mutex, so callers hold no reference to live data.
 */
#include "engine/core/Log.h"

#include <algorithm>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {
namespace {

struct Store {
    std::mutex m;
    std::deque<Log::Line> recent;
    std::vector<std::string> errors;
    uint64_t total = 0;  ///< Lines ever kept.
};
Store& S() {
    static Store s;
    return s;
}

class KeepSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string text(msg.payload.data(), msg.payload.size());
        auto& s = S();
        // The base sink's mutex covers only calls into this sink; readers on other threads take
        // this one.
        std::lock_guard lock(s.m);
        s.recent.push_back({int(msg.level), text});
        ++s.total;
        if (s.recent.size() > 500) s.recent.pop_front();
        // Errors are kept apart from the 500-line window and stay until ClearErrors.
        if (msg.level >= spdlog::level::err) s.errors.push_back(text);
    }
    void flush_() override {}
};

}  // namespace

void Log::Init(bool verbose) {
    static bool done = false;
    if (!done) {
        done = true;
        auto err = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto keep = std::make_shared<KeepSink>();
        auto logger = std::make_shared<spdlog::logger>("redoubt", spdlog::sinks_init_list{err, keep});
        logger->set_pattern("[%H:%M:%S.%e] %^%l%$ %v");
        spdlog::set_default_logger(logger);
    }
    spdlog::set_level(verbose ? spdlog::level::debug : spdlog::level::info);
}

std::vector<Log::Line> Log::Recent(size_t max) {
    auto& s = S();
    std::lock_guard lock(s.m);
    size_t from = s.recent.size() > max ? s.recent.size() - max : 0;
    return {s.recent.begin() + long(from), s.recent.end()};
}

std::vector<Log::Line> Log::Since(uint64_t& cursor) {
    auto& s = S();
    std::lock_guard lock(s.m);
    // Number of the oldest kept line. With total 700 and 500 kept it is 200, so a cursor of 150
    // skips to 200 and one of 650 returns the last 50.
    uint64_t first = s.total - s.recent.size();
    uint64_t from = std::max(cursor, first);
    cursor = s.total;
    return {s.recent.begin() + long(from - first), s.recent.end()};
}

std::vector<std::string> Log::Errors() {
    auto& s = S();
    std::lock_guard lock(s.m);
    return s.errors;
}

void Log::ClearErrors() {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.errors.clear();
}

}  // namespace engine
