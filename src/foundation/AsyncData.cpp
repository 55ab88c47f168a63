/*
 * Reads a data asset and the assets it names on a worker thread, then builds them on the thread
 * that calls Take. Start launches Run, which works through a queue of names breadth first, parsing
 * each file and queueing the names it finds inside. Take joins the worker, hands the parsed trees
 * to the content and loads the assets from it.
 */
#include "foundation/AsyncData.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <set>
#include <spdlog/spdlog.h>
#include <yaml-cpp/yaml.h>

#include "engine/content/Content.h"
#include "engine/content/YamlFields.h"

namespace redoubt {

namespace fs = std::filesystem;

struct AsyncDataLoad::Parsed {
    std::string name;  // the asset's name
    engine::ContentNode root;
    bool ok = false;
};

std::shared_ptr<AsyncDataLoad> AsyncDataLoad::Start(const std::string& assetName) {
    std::shared_ptr<AsyncDataLoad> load(new AsyncDataLoad());
    load->name_ = assetName;
    fs::path dir = engine::Content::Get().contentDir();
    // The worker holds a raw pointer, which the join in the destructor keeps valid. With a shared
    // one, the worker could drop the last reference and end up joining itself.
    load->worker_ = std::thread([raw = load.get(), dir] { raw->Run(dir); });
    return load;
}

AsyncDataLoad::~AsyncDataLoad() {
    if (worker_.joinable()) worker_.join();
}

namespace {
// Every scalar of the tree, for the names of other data assets it may hold.
void Scalars(const engine::ContentNode& n, std::vector<std::string>& out) {
    if (n.IsScalar()) out.push_back(n.scalar);
    for (auto& item : n.items) Scalars(item, out);
}
}  // namespace

void AsyncDataLoad::Run(fs::path contentDir) {
    // Only files are touched here: the content's own tables belong to the main thread.
    std::deque<std::string> queue{name_};
    // Names enter `seen` when queued, so two assets that name each other are each read once.
    std::set<std::string> seen{name_};
    int done = 0;
    float shown = 0;
    while (!queue.empty()) {
        std::string name = queue.front();
        queue.pop_front();
        auto p = std::make_unique<Parsed>();
        p->name = name;
        fs::path file = contentDir / engine::Content::DataFile(name);
        if (fs::exists(file)) {
            try {
                // Straight from the parser's events into the content's tree, as the content reads its files.
                std::ifstream in(file, std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                p->root = engine::ContentNode::Parse(text);
                p->ok = true;
            } catch (const YAML::Exception&) {
                // The main thread reads it again and reports the error with its line.
            }
        }
        if (p->ok) {
            std::vector<std::string> values;
            Scalars(p->root, values);
            for (auto& v : values)
                if (!v.empty() && v.size() < 200 && !seen.count(v) && v.find("..") == std::string::npos &&
                    fs::exists(contentDir / engine::Content::DataFile(v))) {
                    seen.insert(v);
                    queue.push_back(v);
                }
        }
        ++done;
        {
            std::lock_guard lock(mutex_);
            files_.push_back(std::move(p));
        }
        read_ = done;
        found_ = int(seen.size());
        // Newly found files can lower the share: 1 of 4 gives 0.225, then 2 of 10 gives 0.18, and
        // the maximum keeps 0.225. The cap of 0.89 below leaves 0.9 to mean that the queue is
        // empty.
        shown = std::max(shown, 0.9f * float(done) / float(seen.size()));
        progress_ = queue.empty() ? 0.9f : std::min(shown, 0.89f);
    }
    parsed_ = true;
}

float AsyncDataLoad::progress() const { return taken_ ? 1.f : progress_.load(); }

std::vector<std::string> AsyncDataLoad::named() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // Entry 0 is the asked-for asset itself, as the queue starts with it.
    for (size_t i = 1; i < files_.size(); ++i) out.push_back(files_[i]->name);
    return out;
}

const engine::DataAsset* AsyncDataLoad::Take() {
    if (taken_) return asset_;
    // After the join nothing else writes files_, so it is read below without the mutex.
    if (worker_.joinable()) worker_.join();
    taken_ = true;
    auto& content = engine::Content::Get();
    for (auto& p : files_)
        if (p->ok) content.AdoptParsed(engine::Content::DataFile(p->name), std::move(p->root));
    // A root that was not parsed gives up only if the content does not know the asset either;
    // otherwise LoadData gets its try. As taken_ is set by now, later calls answer null too.
    if (!files_.empty() && !files_.front()->ok && !content.HasData(name_)) {
        spdlog::warn("The data asset '{}' is not in this build", name_);
        return nullptr;
    }
    asset_ = content.LoadData(name_);
    for (size_t i = 1; i < files_.size(); ++i)
        if (files_[i]->ok) content.LoadData(files_[i]->name);
    return asset_;
}

}  // namespace redoubt
