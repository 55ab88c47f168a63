#pragma once
// A data asset loaded behind a loading screen. A worker thread reads and parses the asset's file and every
// data file it names (the catalog names its heroes, guns, items and enemies by asset name), one file at a
// time; the main thread then builds the assets from what was parsed. Progress is honest: the share of the
// files found so far that are parsed, up to 0.9, the rest being the build on the main thread, as
//
//   auto load = AsyncDataLoad::Start("ResourcesData");
//   while (load->progress() < 0.9f) co_await NextFrame();
//   auto* catalog = dynamic_cast<const ResourcesData*>(load->Take());
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

class AsyncDataLoad {
public:
    static std::shared_ptr<AsyncDataLoad> Start(const std::string& assetName);
    ~AsyncDataLoad();

    /// 0 to 0.9 while files are read, 0.9 once all are, 1 once taken.
    float progress() const;
    bool parsed() const { return parsed_.load(); }
    /// Waits for the reading if need be, builds the assets on this (the main) thread and answers the one
    /// asked for; null (and the reason logged) when it cannot be loaded. Later calls answer the same.
    const engine::DataAsset* Take();
    /// Files read so far, and found so far.
    int filesRead() const { return read_.load(); }
    int filesFound() const { return found_.load(); }
    /// Data assets the asked-for one names, directly or further down; built by Take.
    std::vector<std::string> named() const;

private:
    AsyncDataLoad() = default;
    void Run(std::filesystem::path contentDir);

    struct Parsed;
    std::string name_;
    std::thread worker_;
    std::atomic<bool> parsed_{false};
    std::atomic<int> read_{0}, found_{1};
    std::atomic<float> progress_{0};
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Parsed>> files_;  // guarded by mutex_ until parsed_
    bool taken_ = false;
    const engine::DataAsset* asset_ = nullptr;
};

}  // namespace redoubt
