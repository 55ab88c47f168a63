#pragma once
// The values a server's store read lately, kept whole by path with their JSON text, so that a record read again
// and again is answered without the database or the file, and its answer's bytes are copied rather than made.
#include <atomic>
#include <cstdint>
#include <list>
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
// never holds a state older than one already dropped. While the other servers' commits cannot be heard (the
// store's feed is cut off) it holds nothing and keeps nothing, so every read goes to the database. Entries are
// shared, never copied: a hit costs a reference and a look-up under a lock that readers share. When full (by
// count, or by bytes: each entry's JSON text and about what its parsed value holds) the entry kept longest ago
// leaves first.
class ReadCache {
public:
    static constexpr std::size_t kEntries = 50000;
    static constexpr std::size_t kMaxBytes = 64 * 1024;  ///< of JSON text, one value; larger ones are not kept
    static constexpr std::size_t kTotalBytes = 256 << 20;  ///< all entries together, text and parsed values

    explicit ReadCache(std::size_t totalBytes = kTotalBytes) : totalBytes_(totalBytes) {}

    /// Counts the commits dropped so far; a read notes it as it starts, and Keep compares.
    std::uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

    Kept Find(const std::string& path) const {
        std::shared_lock lock(m_);
        auto it = entries_.find(path);
        return it == entries_.end() ? nullptr : it->second.kept;
    }
    /// Keeps `kept` as the value at `path` read by a read that started at generation `since`; a value too
    /// large is not kept.
    void Keep(const std::string& path, const Kept& kept, std::uint64_t since) {
        if (kept->json.size() > kMaxBytes) return;
        std::size_t bytes = kept->json.size() + ValueBytes(kept->value);
        std::unique_lock lock(m_);
        if (generation_.load(std::memory_order_relaxed) != since || deaf_ || bytes > totalBytes_) return;
        if (auto it = entries_.find(path); it != entries_.end()) Erase(it);
        while (!order_.empty() && (entries_.size() >= kEntries || bytes_ + bytes > totalBytes_))
            Erase(entries_.find(order_.front()));
        auto it = entries_.emplace(path, Entry{kept, bytes, order_.end()}).first;
        it->second.at = order_.insert(order_.end(), it->first);
        bytes_ += bytes;
    }
    /// Drops what the writes at `paths` change: the entries at, above and below each.
    void Drop(const std::vector<Path>& paths) {
        std::unique_lock lock(m_);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        for (const Path& path : paths) {
            std::string p = path.str();
            if (p.empty()) {
                ClearLocked();
                return;
            }
            // The entries above the path: each of its parents, the root included.
            for (std::size_t cut = p.find('/'); cut != std::string::npos; cut = p.find('/', cut + 1))
                if (auto it = entries_.find(p.substr(0, cut)); it != entries_.end()) Erase(it);
            if (auto it = entries_.find(std::string()); it != entries_.end()) Erase(it);
            // The path itself and everything below it: keys from "p" up to "p/"'s last, '0' following '/'.
            for (auto it = entries_.lower_bound(p), last = entries_.lower_bound(p + '0'); it != last;) it = Erase(it);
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
        ClearLocked();
    }
    /// The other servers' commits can no longer be heard: everything kept goes, and nothing is kept until
    /// Listening.
    void Deaf() {
        std::unique_lock lock(m_);
        ClearLocked();
        deaf_ = true;
    }
    /// They are heard again, every commit made meanwhile included: reads begun from now on fill it again.
    void Listening() {
        std::unique_lock lock(m_);
        if (!deaf_) return;
        generation_.fetch_add(1, std::memory_order_acq_rel);
        deaf_ = false;
    }
    /// The bytes the entries count, all together.
    std::size_t Bytes() const {
        std::shared_lock lock(m_);
        return bytes_;
    }

private:
    struct Entry {
        Kept kept;
        std::size_t bytes;
        std::list<std::string>::iterator at;  // its place in `order_`
    };
    using Entries = std::map<std::string, Entry>;
    Entries::iterator Erase(Entries::iterator it) {
        bytes_ -= it->second.bytes;
        order_.erase(it->second.at);
        return entries_.erase(it);
    }
    void ClearLocked() {
        generation_.fetch_add(1, std::memory_order_acq_rel);
        entries_.clear();
        order_.clear();
        bytes_ = 0;
    }

    const std::size_t totalBytes_;
    mutable std::shared_mutex m_;
    std::atomic<std::uint64_t> generation_{0};
    Entries entries_;
    std::list<std::string> order_;  // the paths kept, the one kept longest ago first
    std::size_t bytes_ = 0;
    bool deaf_ = false;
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
