#include "database/Database.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "database/Pending.h"
#include "database/PgStore.h"
#include "database/SqliteStore.h"

namespace database {

// ---------------------------------------------------------------------------------------------------------
// Query building.

Query Query::ByKey() { return Query(); }

Query Query::ByValue() {
    Query q;
    q.spec_.order = QuerySpec::Order::value;
    return q;
}

Query Query::ByChild(std::string_view child) {
    Query q;
    q.spec_.order = QuerySpec::Order::child;
    q.child_ = std::string(child);
    return q;
}

Query& Query::StartAt(Value value, std::optional<std::string> key) {
    if (spec_.start || equal_) misuse_ = "a query has one start";
    spec_.start = QuerySpec::Bound{std::move(value), std::move(key)};
    return *this;
}

Query& Query::EndAt(Value value, std::optional<std::string> key) {
    if (spec_.end || equal_) misuse_ = "a query has one end";
    spec_.end = QuerySpec::Bound{std::move(value), std::move(key)};
    return *this;
}

Query& Query::EqualTo(Value value, std::optional<std::string> key) {
    if (spec_.start || spec_.end) misuse_ = "EqualTo stands for both StartAt and EndAt";
    spec_.start = spec_.end = QuerySpec::Bound{std::move(value), std::move(key)};
    equal_ = true;
    return *this;
}

Query& Query::LimitToFirst(std::size_t n) {
    if (spec_.limit) misuse_ = "a query has one limit";
    spec_.limit = n;
    spec_.fromEnd = false;
    if (n == 0) misuse_ = "a limit is at least 1";
    return *this;
}

Query& Query::LimitToLast(std::size_t n) {
    LimitToFirst(n);
    spec_.fromEnd = true;
    return *this;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

struct Listener {
    Path path;
    ChildEvent kind;
    ChildCallback callback;
    // Over a shared store: the node as of commit `at` of its top-level key, which the feed's later commits of
    // that key are applied to. A listener of the root has no one key: it reads the root again at each commit.
    Value state;
    std::uint64_t at = 0;
    // Its node could not be read again when it had to be (the database away): the next commit of its key makes
    // it read the node again, whatever that commit wrote.
    bool stale = false;
    const std::string& Key() const {
        static const std::string kRoot;
        return path.root() ? kRoot : path.keys()[0];
    }
};

// The children of a node's value by key: an object's members, an array's elements.
void ChildrenOf(const Value& v, const std::set<std::string>* only, std::map<std::string, Value>& out) {
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (!only || only->count(it.key())) out.emplace(it.key(), *it);
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (std::string k = std::to_string(i); !only || only->count(k)) out.emplace(std::move(k), v[i]);
    }
}

// Puts `v` at `keys[i...]` below `node` as the store does (missing parents made objects, a leaf parent turned
// into one, null removing a member and nulling an element), for a value the store already accepted.
void PutAt(Value& node, const std::vector<std::string>& keys, std::size_t i, const Value& v) {
    if (i == keys.size()) {
        node = v;
        return;
    }
    if (!node.is_structured()) {
        if (v.is_null()) return;
        node = Value::object();
    }
    const std::string& key = keys[i];
    bool last = i + 1 == keys.size();
    if (node.is_array()) {
        std::int64_t at = 0;
        if (!IntegerKey(key, &at) || at < 0 || static_cast<std::size_t>(at) >= node.size()) return;
        PutAt(node[static_cast<std::size_t>(at)], keys, i + 1, v);
        return;
    }
    auto it = node.find(key);
    if (it == node.end()) {
        if (v.is_null()) return;
        Value& fresh = node[key];
        PutAt(fresh, keys, i + 1, v);
        return;
    }
    if (last && v.is_null()) {
        node.erase(it);
        return;
    }
    PutAt(*it, keys, i + 1, v);
}

struct Queued {
    ListenerId id;
    std::string key;
    Value value;
};

std::int64_t SystemNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Status CheckWrite(const Path& path, Value& value) {
    if (Status s = CheckValue(value, path.depth()))
        return Fail(s.code, fmt::format("{}: {}", path.root() ? "/" : path.str(), s.message));
    return {};
}

}  // namespace

struct Database::Impl {
    std::unique_ptr<Store> store;
    Rules rules;
    std::function<std::int64_t()> clock = SystemNow;

    std::mutex listenMutex;
    std::map<ListenerId, Listener> listeners;
    std::vector<Queued> queue;
    ListenerId nextId = 1;

    std::mutex pushMutex;
    std::int64_t lastPushMs = 0;
    std::uint32_t pushCounter = 0;
    std::mt19937_64 random{std::random_device{}()};
    // A store other processes write too: listeners learn of every commit from its feed instead.
    bool shared = false;
    // A transaction that met another writer runs again inside the write (Store::RetriesInWrite).
    bool retriesInWrite = false;

    std::int64_t Now() const { return clock(); }

    // The listened paths that the changes touch (a change at, above or below a direct child of the path).
    std::vector<Path> Listened(const std::vector<Change>& changes) {
        if (shared) return {};
        std::lock_guard lock(listenMutex);
        std::vector<Path> out;
        for (const auto& [id, l] : listeners) {
            if (std::find(out.begin(), out.end(), l.path) != out.end()) continue;
            for (const auto& c : changes)
                if (c.path.Contains(l.path) || (l.path.Contains(c.path) && c.path.depth() > l.path.depth())) {
                    out.push_back(l.path);
                    break;
                }
        }
        return out;
    }

    // The children of `node` that the changes may touch, with their values in `state`: every child when a change
    // replaces the node or a parent of it.
    static Result<std::map<std::string, Value>> Touched(Reader& state, const Path& node,
                                                        const std::vector<Change>& changes) {
        std::map<std::string, Value> out;
        bool all = false;
        std::set<std::string> keys;
        for (const auto& c : changes) {
            if (c.path.Contains(node))
                all = true;
            else if (node.Contains(c.path))
                keys.insert(c.path.keys()[node.depth()]);
        }
        if (all) {
            auto v = state.Get(node);
            if (!v) return v.error();
            if (v->is_object())
                for (auto it = v->begin(); it != v->end(); ++it) out.emplace(it.key(), std::move(*it));
            else if (v->is_array())
                for (std::size_t i = 0; i < v->size(); ++i) out.emplace(std::to_string(i), std::move((*v)[i]));
            return out;
        }
        for (const auto& k : keys) {
            auto v = state.Get(node.Child(k));
            if (!v) return v.error();
            if (!v->is_null()) out.emplace(k, std::move(*v));
        }
        return out;
    }

    // The changes as the rules take them (a null value removes its node).
    static std::vector<Rules::Write> RuleWrites(const std::vector<Change>& changes) {
        std::vector<Rules::Write> writes;
        writes.reserve(changes.size());
        for (const auto& c : changes) writes.push_back({c.path, c.value.is_null() ? nullptr : &c.value});
        return writes;
    }

    // A state of the tree that holds nothing it can tell: any question of it notes that it was asked, and fails.
    class Unread final : public Reader {
    public:
        bool asked = false;
        Result<Value> Get(const Path&) override { return Ask(); }
        Result<NodeInfo> Info(const Path&) override { return Ask(); }
        Result<std::size_t> ChildCount(const Path&) override { return Ask(); }
        Result<std::uint64_t> Version(const Path&) override { return Ask(); }
        Result<Children> Query(const Path&, const QuerySpec&) override { return Ask(); }
        Result<std::string> Mark(std::string_view) override { return Ask(); }

    private:
        Error Ask() {
            asked = true;
            return Fail(Code::unavailable, "nothing stored is read here");
        }
    };

    // Whether the rules allow the changes without reading anything stored: then they allow them whatever the
    // store holds, and the writer, which runs one write at a time, need not ask them again. Rules that read the
    // tree (or refuse) are asked in the write's transaction as usual.
    bool AllowedOnNothingStored(const Auth& auth, const std::vector<Change>& changes, std::int64_t now) const {
        Unread before;
        Pending after(before, changes);
        return !rules.CheckWrite(auth, RuleWrites(changes), before, after, now) && !before.asked;
    }

    struct Event {
        Path node;
        ChildEvent kind;
        std::string key;
        Value value;
    };

    // Applies the changes in one transaction of the store, after the rules allowed them. `expect` makes it a
    // compare-and-set: the write only happens while that node's version is unchanged, else `conflict`.
    Status Commit(const Auth& auth, const std::vector<Change>& changes,
                  const std::optional<std::pair<Path, std::uint64_t>>& expect, bool* conflicted = nullptr) {
        std::vector<Path> listened = Listened(changes);
        std::vector<Event> events;
        std::int64_t now = Now();
        const bool allowed = AllowedOnNothingStored(auth, changes, now);
        Status s = store->Write([&](Writer& w) -> Status {
            events.clear();  // a store may run this again, after a failure of another write beside it
            if (expect) {
                auto v = w.Version(expect->first);
                if (!v) return v.error();
                if (*v != expect->second) {
                    if (conflicted) *conflicted = true;
                    return Fail(Code::conflict, "the node changed since it was read");
                }
            }
            return Apply(auth, changes, w, now, listened, events, allowed);
        });
        if (s) return s;
        std::vector<Path> written;
        for (const auto& c : changes) written.push_back(c.path);
        Delivered(events, written);
        return {};
    }

    // The changes made in the write transaction of `w`, once the rules allow them; the listened nodes' children
    // that they change are added to `events`.
    Status Apply(const Auth& auth, const std::vector<Change>& changes, Writer& w, std::int64_t now,
                 const std::vector<Path>& listened, std::vector<Event>& events, bool allowed = false) {
        // The rules see the tree before and after the changes before anything is written (unless they already
        // allowed them on nothing stored).
        if (!allowed) {
            Pending after(w, changes);
            if (Status e = rules.CheckWrite(auth, RuleWrites(changes), w, after, now)) return e;
        }

        std::vector<std::map<std::string, Value>> old;
        for (const auto& node : listened) {
            auto t = Touched(w, node, changes);
            if (!t) return t.error();
            old.push_back(std::move(*t));
        }
        for (const auto& c : changes)
            if (Status e = w.Put(c.path, c.value)) return e;
        for (std::size_t i = 0; i < listened.size(); ++i) {
            auto fresh = Touched(w, listened[i], changes);
            if (!fresh) return fresh.error();
            for (auto& [key, value] : *fresh) {
                auto was = old[i].find(key);
                if (was == old[i].end())
                    events.push_back({listened[i], ChildEvent::added, key, value});
                else if (!SameValue(was->second, value))
                    events.push_back({listened[i], ChildEvent::changed, key, value});
            }
            for (auto& [key, value] : old[i])
                if (!fresh->count(key)) events.push_back({listened[i], ChildEvent::removed, key, value});
        }
        return {};
    }

    // After a commit: the events its transaction found queued for this process's listeners, and over a shared
    // store the commits from the feed up to this one.
    void Delivered(const std::vector<Event>& events, const std::vector<Path>& written) {
        if (!events.empty()) {
            std::lock_guard lock(listenMutex);
            for (auto& e : events)
                for (const auto& [id, l] : listeners)
                    if (l.kind == e.kind && l.path == e.node) queue.push_back({id, e.key, e.value});
        }
        if (shared && Hears(written)) {
            // Our own commit reaches our listeners before the write answers, after every commit before it.
            if (Status e = store->CatchUp()) spdlog::warn("Database: listeners wait for the feed ({})", e.Text());
        }
    }

    // Whether a listener here hears of a commit that wrote at `written`: one of the root, or one under a
    // top-level key written under (a write at the root reaches every listener). A commit no listener hears of
    // waits for none: the follower reports it when it comes.
    bool Hears(const std::vector<Path>& written) {
        std::lock_guard lock(listenMutex);
        for (const auto& [id, l] : listeners)
            for (const auto& p : written)
                if (l.path.root() || p.root() || l.Key() == p.keys()[0]) return true;
        return false;
    }

    // Whether a listener holds a node under the top-level key `key` that a commit's writes are applied to (a
    // listener of the root reads it again at each commit, whatever was written).
    bool Heeds(const std::string& key) {
        std::lock_guard lock(listenMutex);
        for (const auto& [id, l] : listeners)
            if (!l.path.root() && l.Key() == key) return true;
        return false;
    }

    // One commit of a shared store under the top-level key `key`, from its feed: applied to the state each
    // listener of a node under that key holds, and the children that differ queued for it. A commit whose
    // writes are unknown makes those listeners read their node again, as a listener of the root does always.
    void OnCommit(const std::string& key, std::uint64_t pos, const Puts* puts) {
        std::lock_guard lock(listenMutex);
        for (auto& [id, l] : listeners) {
            bool root = l.path.root();
            if (!root && (l.Key() != key || (puts && pos <= l.at && !l.stale))) continue;
            std::map<std::string, Value> before, after;
            if (!puts || root || l.stale) {
                Value fresh;
                std::uint64_t at = pos;
                Status s = store->Read([&](Reader& r) -> Status {
                    if (!root) {
                        auto p = r.Position(key);  // first, so that the value is read from the same state
                        if (!p) return p.error();
                        at = std::max(at, *p);
                    }
                    auto v = r.Get(l.path);
                    if (!v) return v.error();
                    fresh = std::move(*v);
                    return {};
                });
                if (s) {
                    spdlog::warn("Database: a listener of {} could not read it again ({})", l.path.str(), s.Text());
                    l.stale = true;
                    continue;
                }
                l.stale = false;
                ChildrenOf(l.state, nullptr, before);
                ChildrenOf(fresh, nullptr, after);
                l.state = std::move(fresh);
                l.at = at;
            } else {
                bool all = false;
                std::set<std::string> keys;
                for (const auto& [path, value] : *puts) {
                    if (path.Contains(l.path))
                        all = true;
                    else if (l.path.Contains(path))
                        keys.insert(path.keys()[l.path.depth()]);
                }
                l.at = pos;
                if (!all && keys.empty()) continue;
                ChildrenOf(l.state, all ? nullptr : &keys, before);
                for (const auto& [path, value] : *puts) {
                    if (path.Contains(l.path)) {
                        // The listened node lies inside the value written: its part of it.
                        const Value* at = &value;
                        for (std::size_t i = path.depth(); i < l.path.depth() && at; ++i) {
                            const std::string& k = l.path.keys()[i];
                            std::int64_t n = 0;
                            if (at->is_object()) {
                                auto it = at->find(k);
                                at = it == at->end() ? nullptr : &*it;
                            } else if (at->is_array() && IntegerKey(k, &n) && n >= 0 &&
                                       static_cast<std::size_t>(n) < at->size()) {
                                at = &(*at)[static_cast<std::size_t>(n)];
                            } else {
                                at = nullptr;
                            }
                        }
                        l.state = at ? *at : Value();
                    } else if (l.path.Contains(path)) {
                        PutAt(l.state, path.keys(), l.path.depth(), value);
                    }
                }
                ChildrenOf(l.state, all ? nullptr : &keys, after);
            }
            if (l.kind != ChildEvent::removed) {
                for (auto& [key, value] : after) {
                    auto was = before.find(key);
                    if (was == before.end()) {
                        if (l.kind == ChildEvent::added) queue.push_back({id, key, value});
                    } else if (l.kind == ChildEvent::changed && !SameValue(was->second, value)) {
                        queue.push_back({id, key, value});
                    }
                }
            } else {
                for (auto& [key, value] : before)
                    if (!after.count(key)) queue.push_back({id, key, value});
            }
        }
    }

    std::string PushKey() {
        std::lock_guard lock(pushMutex);
        std::int64_t now = std::max(Now(), lastPushMs);
        if (now == lastPushMs) {
            if (++pushCounter > 0xFFFF) {
                ++now;
                pushCounter = 0;
            }
        } else {
            pushCounter = 0;
        }
        lastPushMs = now;
        return fmt::format("{:012x}{:04x}{:08x}", static_cast<std::uint64_t>(now) & 0xFFFFFFFFFFFFull, pushCounter,
                           static_cast<std::uint32_t>(random()));
    }
};

Database::Database(std::unique_ptr<Store> store, Rules rules) : impl_(std::make_unique<Impl>()) {
    impl_->store = std::move(store);
    impl_->rules = std::move(rules);
    impl_->shared = impl_->store->Shared();
    impl_->retriesInWrite = impl_->store->RetriesInWrite();
    if (impl_->shared)
        impl_->store->Follow(
            [impl = impl_.get()](const std::string& key, std::uint64_t pos, const Puts* puts) {
                impl->OnCommit(key, pos, puts);
            },
            [impl = impl_.get()](const std::string& key) { return impl->Heeds(key); });
    if (Status s = impl_->store->UseIndexes(impl_->rules.Indexes()))
        spdlog::error("Database: the order indexes could not be set up ({}); ordered queries read every child",
                      s.Text());
}

Database::~Database() {
    if (impl_->shared) impl_->store->Follow(nullptr);
}

Store& Database::store() { return *impl_->store; }

void Database::SetClock(std::function<std::int64_t()> clock) { impl_->clock = std::move(clock); }

Result<std::unique_ptr<Database>> Database::Open(const Options& options, std::string* notice) {
    Rules rules;
    if (!options.rules.empty()) {
        auto loaded = Rules::Load(options.rules);
        if (!loaded) return loaded.error();
        rules = std::move(*loaded);
    }
    std::optional<Value> seed;
    if (!options.seed.empty()) {
        std::ifstream in(options.seed, std::ios::binary);
        if (!in) return Fail(Code::not_found, fmt::format("cannot read the seed file {}", options.seed.string()));
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = ParseJson(text.str());
        if (!parsed)
            return Fail(parsed.error().code, fmt::format("{}: {}", options.seed.string(), parsed.error().message));
        seed = std::move(*parsed);
    }
    std::unique_ptr<Store> store;
    if (!options.store.empty()) {
        if (notice) notice->clear();
        if (!PgStore::IsUrl(options.store))
            return Fail(Code::invalid_value,
                        fmt::format("{} is not a store: a store is named postgresql://...", options.store));
        // Without a number of readers, as many as a small server keeps.
        auto pg = PgStore::Open(options.store, options.readers > 0 ? options.readers : 4);
        if (!pg) return pg.error();
        store = std::move(*pg);
    } else {
        auto file = SqliteStore::Open(options.file, notice, options.readers);
        if (!file) return file.error();
        store = std::move(*file);
    }
    std::string where = options.store.empty() ? options.file.string() : "the database";
    auto db = std::make_unique<Database>(std::move(store), std::move(rules));
    if (seed) {
        auto seeded = db->Seed(*seed);
        if (!seeded) return seeded.error();
        if (*seeded) spdlog::info("Database: seeded {} from {}", where, options.seed.string());
    }
    return db;
}

Result<bool> Database::Seed(const Value& seed) {
    if (!seed.is_object()) return Fail(Code::invalid_value, "the seed is an object of root nodes");
    Value copy = seed;
    if (Status s = CheckWrite(Path(), copy)) return s;
    bool wrote = false;
    Status s = impl_->store->Write([&](Writer& w) -> Status {
        auto mark = w.Mark("seeded");
        if (!mark) return mark.error();
        if (!mark->empty()) return {};
        for (auto it = copy.begin(); it != copy.end(); ++it)
            if (Status e = w.Put(Path::FromKeys({it.key()}), *it)) return e;
        wrote = true;
        return w.SetMark("seeded", std::to_string(impl_->Now()));
    });
    if (s) return s;
    return wrote;
}

// A read of one node under the rules: `read(reader, path)` answers what is read there.
template <class T, class Read>
Result<T> ReadNode(Store& store, const Rules& rules, std::int64_t now, const Auth& auth, std::string_view text,
                   Read read) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    T out;
    Status s = store.Read([&](Reader& r) -> Status {
        if (Status e = rules.CheckRead(auth, *path, r, now)) return e;
        auto v = read(r, *path);
        if (!v) return v.error();
        out = std::move(*v);
        return {};
    });
    if (s) return s;
    return out;
}

Result<Kept> Database::GetKept(const Auth& auth, std::string_view text) {
    return ReadNode<Kept>(*impl_->store, impl_->rules, impl_->Now(), auth, text,
                          [](Reader& r, const Path& p) { return r.GetKept(p); });
}

Result<Value> Database::Get(const Auth& auth, std::string_view text) {
    return ReadNode<Value>(*impl_->store, impl_->rules, impl_->Now(), auth, text,
                           [](Reader& r, const Path& p) { return r.Get(p); });
}

Status Database::Set(const Auth& auth, std::string_view text, Value value) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    if (Status s = CheckWrite(*path, value)) return s;
    if (std::size_t n = JsonSize(value, Limits::kMaxWriteBytes + 1); n > Limits::kMaxWriteBytes)
        return Fail(Code::too_large,
                    fmt::format("{}: a write of more than {} bytes", path->str(), Limits::kMaxWriteBytes));
    // Moved in, not listed: a braced list would copy the value.
    std::vector<Change> changes;
    changes.push_back({std::move(*path), std::move(value)});
    return impl_->Commit(auth, changes, std::nullopt);
}

Status Database::SetJson(const Auth& auth, std::string_view path, std::string_view json) {
    auto value = ParseJson(json);
    if (!value) return value.error();
    return Set(auth, path, std::move(*value));
}

Status Database::Update(const Auth& auth, std::string_view text, const Value& children) {
    auto base = Path::Parse(text);
    if (!base) return base.error();
    if (!children.is_object()) return Fail(Code::invalid_value, "an update is an object of relative paths to values");
    if (JsonSize(children, Limits::kMaxWriteBytes + 1) > Limits::kMaxWriteBytes)
        return Fail(Code::too_large,
                    fmt::format("{}: an update of more than {} bytes", base->str(), Limits::kMaxWriteBytes));
    std::vector<Change> changes;
    for (auto it = children.begin(); it != children.end(); ++it) {
        auto rel = Path::Parse(it.key());
        if (!rel) return rel.error();
        if (rel->root()) return Fail(Code::invalid_path, "an update names children, not the node itself");
        Path full = base->Join(*rel);
        if (full.depth() > Limits::kMaxDepth)
            return Fail(Code::invalid_path, fmt::format("{} is more than {} keys deep", full.str(), Limits::kMaxDepth));
        for (const auto& c : changes)
            if (c.path.Contains(full) || full.Contains(c.path))
                return Fail(Code::invalid_path,
                            fmt::format("an update cannot write both {} and {}", c.path.str(), full.str()));
        Value v = *it;
        if (Status s = CheckWrite(full, v)) return s;
        changes.push_back({std::move(full), std::move(v)});
    }
    if (changes.empty()) return {};
    return impl_->Commit(auth, changes, std::nullopt);
}

Status Database::Remove(const Auth& auth, std::string_view path) { return Set(auth, path, Value()); }

Result<std::string> Database::Push(const Auth& auth, std::string_view text, Value value) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    std::string key = impl_->PushKey();
    if (Status s = Set(auth, path->Child(key).str(), std::move(value))) return s;
    return key;
}

Result<Value> Database::Query(const Auth& auth, std::string_view text, const database::Query& query) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    if (!query.misuse_.empty()) return Fail(Code::invalid_query, query.misuse_);
    QuerySpec spec = query.spec_;
    if (spec.limit > Limits::kMaxQueryLimit)
        return Fail(Code::invalid_query, fmt::format("a limit of at most {}", Limits::kMaxQueryLimit));
    if (spec.order == QuerySpec::Order::child) {
        auto child = Path::Parse(query.child_);
        if (!child) return Fail(Code::invalid_query, fmt::format("ordering by child: {}", child.error().message));
        if (child->root()) return Fail(Code::invalid_query, "ordering by child needs a child path");
        spec.child = std::move(*child);
    }
    for (auto* b : {&spec.start, &spec.end}) {
        if (!*b) continue;
        if (spec.order == QuerySpec::Order::key && (!(*b)->value.is_string() || (*b)->key))
            return Fail(Code::invalid_query, "the bounds of a query by key are keys");
        if (Status s = CheckValue((*b)->value, 0)) return Fail(Code::invalid_query, s.message);
        if ((*b)->value.is_structured()) return Fail(Code::invalid_query, "a bound is a single value");
    }
    Children found;
    std::int64_t now = impl_->Now();
    Status s = impl_->store->Read([&](Reader& r) -> Status {
        if (Status e = impl_->rules.CheckRead(auth, *path, r, now)) return e;
        auto q = r.Query(*path, spec);
        if (!q) return q.error();
        found = std::move(*q);
        return {};
    });
    if (s) return s;
    Value out = Value::object();
    auto& members = static_cast<Value::object_t::Container&>(out.get_ref<Value::object_t&>());
    members.reserve(found.size());
    for (auto& [key, value] : found) members.emplace_back(std::move(key), std::move(value));
    return out;
}

Result<Value> Database::Transaction(const Auth& auth, std::string_view text,
                                    const std::function<std::optional<Value>(const Value&)>& fn) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    // Over a shared store, a transaction that met another writer runs its function again inside the write,
    // which holds the row of the node's key: it reads the node as the last commit left it, and nothing else
    // writes there before this commits, so transactions of one node on several servers take turns instead of
    // meeting each other's commits again and again. So it is over a server's SQLite store, whose writes take
    // their turns in order: there the write's turn is what holds everything else back.
    auto inWrite = [&]() -> Result<Value> {
        Value answer;
        std::int64_t now = impl_->Now();
        // This process's listeners of the node or above it hear of the commit, as of any write's (over a store
        // that is not shared, nothing else tells them).
        std::vector<Path> listened = impl_->Listened({Change{*path, Value()}});
        std::vector<Impl::Event> events;
        Status s = impl_->store->Write([&](Writer& w) -> Status {
            events.clear();
            if (Status e = impl_->rules.CheckRead(auth, *path, w, now)) return e;
            auto current = w.Get(*path);
            if (!current) return current.error();
            std::optional<Value> next;
            try {
                next = fn(*current);
            } catch (const std::exception& e) {
                return Fail(Code::aborted, fmt::format("the transaction's function failed: {}", e.what()));
            }
            if (!next) return Fail(Code::aborted, "the transaction's function gave up");
            if (Status e = CheckWrite(*path, *next)) return e;
            answer = *next;
            if (SameValue(*next, *current)) return {};
            return impl_->Apply(auth, {Change{*path, *next}}, w, now, listened, events);
        });
        if (s) return s;
        impl_->Delivered(events, {*path});
        return answer;
    };
    thread_local std::mt19937 jitter{std::random_device{}()};
    constexpr int kAttempts = 25;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (impl_->retriesInWrite && attempt > 0) return inWrite();
        Value current;
        std::uint64_t version = 0;
        std::int64_t now = impl_->Now();
        Status s = impl_->store->Read([&](Reader& r) -> Status {
            if (Status e = impl_->rules.CheckRead(auth, *path, r, now)) return e;
            // The version first: a store that answers values from memory reads both from one state after it.
            auto ver = r.Version(*path);
            if (!ver) return ver.error();
            auto v = r.Get(*path);
            if (!v) return v.error();
            current = std::move(*v);
            version = *ver;
            return {};
        });
        if (s) return s;

        std::optional<Value> next;
        try {
            next = fn(current);
        } catch (const std::exception& e) {
            return Fail(Code::aborted, fmt::format("the transaction's function failed: {}", e.what()));
        }
        if (!next) return Fail(Code::aborted, "the transaction's function gave up");
        if (Status e = CheckWrite(*path, *next)) return e;
        bool conflicted = false;
        if (SameValue(*next, current)) {
            // Nothing to write, but the answer stands only if the value read is still the stored one.
            s = impl_->store->Read([&](Reader& r) -> Status {
                auto ver = r.Version(*path);
                if (!ver) return ver.error();
                conflicted = *ver != version;
                return {};
            });
            if (s) return s;
            if (!conflicted) return current;
        } else {
            s = impl_->Commit(auth, {Change{*path, *next}}, std::make_pair(*path, version), &conflicted);
            if (!s) return *next;
            if (!conflicted) return s;
        }
        // Another writer got there first: wait a little, longer each time, at random so the losers spread out.
        int cap = std::min(2000, 20 << std::min(attempt, 7));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, cap)(jitter)));
    }
    return Fail(Code::conflict,
                fmt::format("{}: the transaction met other writers {} times and gave up", path->str(), kAttempts));
}

Result<ListenerId> Database::Listen(const Auth& auth, std::string_view text, ChildEvent kind, ChildCallback callback) {
    auto path = Path::Parse(text);
    if (!path) return path.error();
    std::int64_t now = impl_->Now();
    Status s = impl_->store->Read([&](Reader& r) { return impl_->rules.CheckRead(auth, *path, r, now); });
    if (s) return s;
    std::lock_guard lock(impl_->listenMutex);
    Listener l{std::move(*path), kind, std::move(callback)};
    if (impl_->shared) {
        // The node as it stands and the commit of its top-level key it stands at, read while no commit is
        // being reported: the feed's commits of that key after that one are this listener's changes.
        s = impl_->store->Read([&](Reader& r) -> Status {
            if (!l.path.root()) {
                auto p = r.Position(l.Key());  // first, so that the value is read from the same state
                if (!p) return p.error();
                l.at = *p;
            }
            auto v = r.Get(l.path);
            if (!v) return v.error();
            l.state = std::move(*v);
            return {};
        });
        if (s) return s;
    }
    ListenerId id = impl_->nextId++;
    impl_->listeners.emplace(id, std::move(l));
    return id;
}

Result<ListenerId> Database::OnChildAdded(const Auth& auth, std::string_view path, ChildCallback callback) {
    return Listen(auth, path, ChildEvent::added, std::move(callback));
}
Result<ListenerId> Database::OnChildChanged(const Auth& auth, std::string_view path, ChildCallback callback) {
    return Listen(auth, path, ChildEvent::changed, std::move(callback));
}
Result<ListenerId> Database::OnChildRemoved(const Auth& auth, std::string_view path, ChildCallback callback) {
    return Listen(auth, path, ChildEvent::removed, std::move(callback));
}

void Database::RemoveListener(ListenerId id) {
    std::lock_guard lock(impl_->listenMutex);
    impl_->listeners.erase(id);
    auto& q = impl_->queue;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const Queued& p) { return p.id == id; }), q.end());
}

std::size_t Database::Pump() {
    std::vector<Queued> batch;
    {
        std::lock_guard lock(impl_->listenMutex);
        batch.swap(impl_->queue);
    }
    std::size_t ran = 0;
    for (auto& p : batch) {
        ChildCallback callback;
        {
            // A callback may remove listeners, its own included; each is looked up as it comes.
            std::lock_guard lock(impl_->listenMutex);
            auto it = impl_->listeners.find(p.id);
            if (it == impl_->listeners.end()) continue;
            callback = it->second.callback;
        }
        callback(p.key, p.value);
        ++ran;
    }
    return ran;
}

}  // namespace database
