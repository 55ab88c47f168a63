#pragma once
// The values a server's store read lately, kept whole by path with their JSON text, so that a record read again
// and again is answered without the database or the file, and its answer's bytes are copied rather than made.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "database/Store.h"

namespace database {

// The values lately read whole by path. An entry is dropped by every commit that writes at, above or below its
// path, before that commit's write answers (and, over a shared store, as the feed reports the other servers'
// commits). A read fills it only when no commit was dropped between its start and its answer, so an entry
// never holds a state older than one already dropped. Entries are shared, never copied: a hit costs a
// reference and a look-up under a lock that readers share.
class ReadCache {
public:
    static constexpr std::size_t kEntries = 50000;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    /// Counts the commits dropped so far; a read notes it as it starts, and Keep compares.
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

    Kept Find(const std::string& path) const {
        std::shared_lock lock(m_);
        auto it = entries_.find(path);
        return it == entries_.end() ? nullptr : it->second;
    }
    /// Keeps `kept` as the value at `path` read by a read that started at generation `since`; a value too
    /// large is not kept.
    void Keep(const std::string& path, const Kept& kept, std::uint64_t since) {
        if (kept->json.size() > kMaxBytes) return;
        std::unique_lock lock(m_);
        if (generation_.load(std::memory_order_relaxed) != since) return;
        if (entries_.size() >= kEntries) entries_.clear();
        entries_.insert_or_assign(path, kept);
    }
    /// Drops what the writes at `paths` change: the entries at, above and below each.
    void Drop(const std::vector<Path>& paths) {
        std::unique_lock lock(m_);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        for (const Path& path : paths) {
            std::string p = path.str();
            if (p.empty()) {
                entries_.clear();
                return;
            }
            // The entries above the path: each of its parents, the root included.
            for (std::size_t cut = p.find('/'); cut != std::string::npos; cut = p.find('/', cut + 1))
                entries_.erase(p.substr(0, cut));
            entries_.erase(std::string());
            // The path itself and everything below it: keys from "p" up to "p/"'s last, '0' following '/'.
            entries_.erase(entries_.lower_bound(p), entries_.lower_bound(p + '0'));
        }
    }
    void Drop(const Puts& puts) {
        std::vector<Path> paths;
        paths.reserve(puts.size());
        for (const auto& [path, value] : puts) paths.push_back(path);
        Drop(paths);
    }
    void Clear() {
        std::unique_lock lock(m_);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        entries_.clear();
    }

private:
    mutable std::shared_mutex m_;
    std::atomic<std::uint64_t> generation_{0};
    std::map<std::string, Kept> entries_;
};

// A read that answers whole values of paths from a ReadCache until it asks anything else; from then on it reads
// the store's own state, which `open` gives (a reader of one transaction, taken when first asked: every write
// answered before is in it), values too. A read under MemoryOnly that would need that state fails at once.
template <class Open>
class CachedRead final : public Reader {
public:
    CachedRead(ReadCache& cache, Open open) : cache_(cache), open_(std::move(open)), since_(cache.Generation()) {}

    Result<Value> Get(const Path& p) override {
        auto kept = GetKept(p);
        if (!kept) return kept.error();
        return (*kept)->value;
    }
    Result<Kept> GetKept(const Path& p) override {
        if (reader_) return reader_->GetKept(p);
        std::string key = p.str();
        if (Kept hit = cache_.Find(key)) return hit;
        if (Status s = Begin()) return s;
        auto v = reader_->Get(p);
        if (!v) return v.error();
        Kept kept = MakeKept(std::move(*v));
        cache_.Keep(key, kept, since_);
        return kept;
    }
    Result<NodeInfo> Info(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->Info(p);
    }
    Result<std::size_t> ChildCount(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->ChildCount(p);
    }
    Result<std::uint64_t> Version(const Path& p) override {
        if (Status s = Begin()) return s;
        return reader_->Version(p);
    }
    Result<Children> Query(const Path& p, const QuerySpec& q) override {
        if (Status s = Begin()) return s;
        return reader_->Query(p, q);
    }
    Result<std::string> Mark(std::string_view name) override {
        if (Status s = Begin()) return s;
        return reader_->Mark(name);
    }

private:
    Status Begin() {
        if (reader_) return {};
        if (MemoryOnly::Refuses()) return MemoryOnly::Refusal();
        auto r = open_();
        if (!r) return r.error();
        reader_ = *r;
        return {};
    }
    ReadCache& cache_;
    Open open_;
    std::uint64_t since_;
    Reader* reader_ = nullptr;
};

}  // namespace database
