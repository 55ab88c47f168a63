/*
 * Answers reads of the tree as though a request's changes were already made. A read first looks
 * for a change at or above its path, whose value alone then gives the content; failing that it
 * asks the base reader and folds in the changes that lie below. This relies on the changes having
 * disjoint paths, so that at most one covers a path. Version, Query and Mark go straight to the
 * base and show none of the changes. Both the base and the list of changes are held by reference
 * and must outlive the object.
 */
#include "database/Pending.h"

namespace database {
namespace {

// The part of `v` at `rel`, or null when there is none.
const Value* Sub(const Value& v, const Path& rel) {
    const Value* cur = &v;
    for (const auto& key : rel.keys()) {
        if (cur->is_object()) {
            auto it = cur->find(key);
            if (it == cur->end()) return nullptr;
            cur = &*it;
        } else if (cur->is_array()) {
            std::int64_t i = 0;
            // The sign is tested before the cast, which would turn a negative index into a huge
            // one.
            if (!IntegerKey(key, &i) || i < 0 || static_cast<std::size_t>(i) >= cur->size()) return nullptr;
            cur = &(*cur)[static_cast<std::size_t>(i)];
        } else {
            return nullptr;
        }
    }
    return cur;
}

NodeInfo InfoOf(const Value* v, bool inArray) {
    using K = NodeInfo::Kind;
    // Outside an array a null means there is no node; inside one it is an element that keeps its
    // place.
    if (!v || (v->is_null() && !inArray)) return {};
    switch (v->type()) {
        case Value::value_t::null:
            return {K::null, nullptr};
        case Value::value_t::boolean:
            return {K::boolean, *v};
        case Value::value_t::string:
            return {K::string, *v};
        case Value::value_t::array:
            return {K::array, nullptr};
        case Value::value_t::object:
            return {K::object, nullptr};
        // The signed, unsigned and floating number types all end here.
        default:
            return {K::number, *v};
    }
}

}  // namespace

void ApplyWrite(Value& node, const Path& at, const Value& value) {
    if (at.root()) {
        node = value;
        return;
    }
    Value* cur = &node;
    for (std::size_t d = 0; d < at.depth(); ++d) {
        const std::string& key = at.keys()[d];
        bool last = d + 1 == at.depth();
        if (cur->is_array()) {
            std::int64_t i = 0;
            // An index at or past the end is ignored: a path never grows an array.
            if (!IntegerKey(key, &i) || i < 0 || static_cast<std::size_t>(i) >= cur->size()) return;
            cur = &(*cur)[static_cast<std::size_t>(i)];
            // A null is stored rather than erased, so later elements keep their indexes.
            if (last) *cur = value;
            continue;
        }
        if (!cur->is_object()) {
            // A removal below a scalar has nothing to remove and must leave the scalar alone. Any
            // other value replaces it: writing 1 at a/b into the node 5 gives {"a": {"b": 1}}.
            if (value.is_null()) return;
            *cur = Value::object();
        }
        auto it = cur->find(key);
        if (last) {
            if (value.is_null()) {
                if (it != cur->end()) cur->erase(it);
            } else {
                (*cur)[key] = value;
            }
            return;
        }
        if (it == cur->end()) {
            if (value.is_null()) return;
            (*cur)[key] = Value::object();
        }
        // Looked up afresh, as `it` is still end() when the key was only just made.
        cur = &(*cur)[key];
    }
}

const Change* Pending::Covering(const Path& path) const {
    for (const auto& c : changes_)
        if (c.path.Contains(path)) return &c;
    return nullptr;
}

bool Pending::Below(const Path& path) const {
    // Also true for a change at `path` itself, but callers ask only after Covering found none,
    // which leaves changes strictly below.
    for (const auto& c : changes_)
        if (path.Contains(c.path)) return true;
    return false;
}

Result<NodeInfo> Pending::Info(const Path& path) {
    if (const Change* c = Covering(path)) {
        Path rel = path.Tail(c->path.depth());
        if (rel.root()) {
            // A null written into an array element stays a null element.
            auto parent = c->path.root() ? Result<NodeInfo>(NodeInfo{}) : Info(c->path.Parent());
            if (!parent) return parent.error();
            return InfoOf(&c->value, parent->kind == NodeInfo::Kind::array);
        }
        // `rel` has at least one key here, so its parent lies within the change's own value and
        // tells whether a null is an array element.
        const Value* v = Sub(c->value, rel);
        const Value* up = Sub(c->value, rel.Parent());
        return InfoOf(v, up && up->is_array());
    }
    auto base = base_.Info(path);
    if (!base || !Below(path)) return base;
    bool adds = false;
    for (const auto& c : changes_)
        if (path.Contains(c.path) && !c.value.is_null()) adds = true;
    if (base->kind == NodeInfo::Kind::array || base->kind == NodeInfo::Kind::object) return base;
    // Something written below a scalar or a missing node makes that node an object; removals alone
    // leave it as the base has it.
    if (adds) return NodeInfo{NodeInfo::Kind::object, nullptr};
    return base;
}

Result<std::size_t> Pending::ChildCount(const Path& path) {
    if (const Change* c = Covering(path)) {
        const Value* v = Sub(c->value, path.Tail(c->path.depth()));
        // The structured test matters because size() of a scalar is 1.
        return v && v->is_structured() ? v->size() : 0;
    }
    auto base = base_.ChildCount(path);
    if (!base || !Below(path)) return base;
    auto info = base_.Info(path);
    if (!info) return info.error();
    // A scalar starts from 0, as it has no children of its own to keep.
    std::size_t n = info->kind == NodeInfo::Kind::array || info->kind == NodeInfo::Kind::object ? *base : 0;
    std::vector<std::string> seen;
    for (const auto& c : changes_) {
        if (!path.Contains(c.path) || c.path.depth() == path.depth()) continue;
        const std::string& key = c.path.keys()[path.depth()];
        // Several changes can lie under one child, which must be counted once.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        Path child = path.Child(key);
        auto was = base_.Info(child);
        auto now = Info(child);
        if (!was) return was.error();
        if (!now) return now.error();
        bool before = info->kind == NodeInfo::Kind::object || info->kind == NodeInfo::Kind::array
                          ? was->kind != NodeInfo::Kind::absent
                          : false;
        bool after = now->kind != NodeInfo::Kind::absent;
        // With children a and b, removing a and writing c/x and c/y gives 2 - 1 + 1 = 2.
        n = n + (after ? 1 : 0) - (before ? 1 : 0);
    }
    return n;
}

Result<Value> Pending::Get(const Path& path) {
    if (const Change* c = Covering(path)) {
        const Value* v = Sub(c->value, path.Tail(c->path.depth()));
        return v ? *v : Value();
    }
    auto base = base_.Get(path);
    if (!base || !Below(path)) return base;
    Value v = std::move(*base);
    for (const auto& c : changes_)
        if (path.Contains(c.path)) ApplyWrite(v, c.path.Tail(path.depth()), c.value);
    return v;
}

}  // namespace database
