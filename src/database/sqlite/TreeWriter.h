/*
 * Turns a value written at a path into row changes, trying to touch only the rows that differ.
 * `Put` draws a sequence number and stamps it on the rows it writes, which is what a later version
 * read finds. It then compares the new value with the one kept in the write cache, or with the
 * rows read back when there is none, and falls back to removing and inserting where the two cannot
 * be matched. Methods return at the first fault without undoing earlier rows, so the caller has to
 * run them in a transaction it can roll back. `Reindex` refills the column behind the child order
 * indexes when the wanted set changes.
 */
#pragma once
// Writes of the tree as rows: a node replaced, created, rewritten in place or removed.
#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "database/sqlite/TreeReader.h"

namespace database::sqlite {

// Meant for one transaction, as the sequence number is drawn once and then kept for the object's
// life. The using-declarations are needed because unqualified lookup does not search a base class
// that depends on `C`.
template <class C>
class SqlWriter final : public SqlReader<C> {
    using Base = SqlReader<C>;
    using typename Base::Row;
    using typename Base::Use;
    using Base::c_;
    using Base::indexes_;
    using Base::Self;

public:
    // The connection, index set and sequence are held by reference and must outlive the writer;
    // `cache` may be null, and each write then compares against rows it reads.
    SqlWriter(C& c, const IndexSet& indexes, Sequence& seq, WriteCache* cache = nullptr)
        : Base(c, indexes), sequence_(seq), cache_(cache) {}

    Status Put(const Path& path, const Value& value) override {
        if (Status s = NextSeq()) return s;
        if (path.root()) {
            // Writing the root replaces the whole tree, so no kept value can still match its rows.
            if (cache_) cache_->Clear();
            return PutRoot(value);
        }
        // What this connection last wrote whole at the path, if nothing has been written around it since.
        std::optional<Value> cached;
        if (cache_) cached = cache_->Take(path.str());
        Status s;
        if (cached && value.is_structured() && KindOf(*cached) == KindOf(value)) {
            // The rows at and below the path are those of the value kept, so the node and its parents are there as
            // they were: nothing needs reading on the way down, only the rows that differ are written.
            Row self{KindOf(value), {}, 0, 0};
            // The zero position and count in `self` are not used here: `RewriteFrom` looks at the
            // position only when the kinds differ, and this branch has just checked that they
            // match. For "a/b/c" the depth passed is 2, the number of keys in "a/b".
            s = RewriteFrom(path.Parent().str(), path.last(), path.depth() - 1, self, *cached, value);
        } else {
            // Also taken when the kept value is of another kind than the new one; it is still
            // passed on, since its rows can be matched by key.
            s = PutNode(path, value, cached ? &*cached : nullptr);
        }
        // Kept only after success, so a value whose rows were written halfway does not enter the
        // cache from here. Leaves are not kept, as replacing one takes a single row anyway.
        if (!s && cache_ && value.is_structured())
            cache_->Keep(path.str(), value, JsonSize(value, WriteCache::kMaxBytes + 1));
        return s;
    }

private:
    // Walks from the root reading one row per key, creates missing ancestors as objects and turns
    // leaf ancestors into objects, then picks the cheapest way to store the last key. In an empty
    // store, writing 1 at "a/b/c" inserts "a" and "b" as objects, then "c".
    Status PutNode(const Path& path, const Value& value, const Value* cached) {

        // Walk down to the parent, making room on the way.
        std::string parent;
        Row row;
        bool inArray = false;
        for (std::size_t i = 0; i + 1 < path.depth(); ++i) {
            const std::string& key = path.keys()[i];
            // Must come before `Self` overwrites `row`, which still describes the array here. With
            // three elements, key "2" passes and "3" is refused, because a write below an array
            // may not lengthen it.
            if (inArray && !ArrayIndex(key, row.next)) return Fail(Code::invalid_path, ArrayMessage(path, i));
            auto found = Self(parent, key, &row);
            if (!found) return found.error();
            std::string here = JoinPath(parent, key);
            if (!*found) {
                // Null means removal, and nothing exists below a missing node. Returning here, and
                // likewise for a leaf below, keeps a removal from creating or converting
                // ancestors.
                if (value.is_null()) return {};
                auto pos = NextPos(parent);
                if (!pos) return pos.error();
                if (Status s = Insert(parent, key, i, *pos, kObject, Value(), 0)) return s;
                // Mirrors what was just inserted, so the next round can test for an array without
                // reading the row back.
                row = Row{kObject, {}, *pos, 0};
            } else if (!IsContainer(row.kind)) {
                if (value.is_null()) return {};
                // The leaf becomes an object in place and keeps its position among its siblings.
                Use u(c_[sToObject]);
                u.Text(1, parent).Text(2, key).Int(3, seq_);
                if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
                row = Row{kObject, {}, row.pos, 0};
            }
            inArray = row.kind == kArray;
            parent = std::move(here);
        }

        const std::string& key = path.last();
        std::size_t depth = path.depth() - 1;
        // The same bound for the last key, with `row` now describing the direct parent.
        if (inArray && !ArrayIndex(key, row.next)) return Fail(Code::invalid_path, ArrayMessage(path, depth));
        Row old;
        auto found = Self(parent, key, &old);
        if (!found) return found.error();

        // Null removes a member of an object. In an array it is stored as a null element instead,
        // by the code further down, so the length and the other indexes stay as they are.
        if (value.is_null() && !inArray) {
            if (!*found) return {};
            if (Status s = RemoveNode(parent, key, old.kind)) return s;
            // A deleted row leaves no sequence number behind, so the parent is stamped to make its
            // version move.
            return Touch(path.Parent());
        }
        // Leaf over leaf is a single update; no position is bound, since the node stays where it
        // is.
        if (*found && !IsContainer(old.kind) && !value.is_structured()) {
            Use u(c_[sUpdateLeaf]);
            u.Text(1, parent).Text(2, key).Int(3, KindOf(value)).Leaf(4, value).Int(5, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
            return {};
        }
        std::int64_t pos;
        if (*found && IsContainer(old.kind) && value.is_structured()) {
            // The kept value is usable only if it has the kind the stored row shows; otherwise the
            // old rows are read back.
            if (cached && KindOf(*cached) == old.kind) return RewriteFrom(parent, key, depth, old, *cached, value);
            return Rewrite(parent, key, depth, old, value);
        }
        if (*found) {
            // A leaf replaced by a container, or the reverse, is deleted with all below it and
            // inserted again at its old position, so the order of siblings does not change.
            pos = old.pos;
            if (Status s = RemoveNode(parent, key, old.kind)) return s;
        } else {
            auto next = NextPos(parent);
            if (!next) return next.error();
            pos = *next;
        }
        return InsertValue(parent, key, depth, pos, value);
    }

public:
    // Marks lie outside the tree: setting one draws no sequence number and leaves node versions
    // alone.
    Status SetMark(std::string_view name, std::string_view value) override {
        Use u(c_[sMarkSet]);
        u.Text(1, name).Text(2, value);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

private:
    // A range of numbers held outside the writer, so what is left of a block serves the writers
    // that come after it.
    Sequence& sequence_;
    WriteCache* cache_ = nullptr;
    // Zero means that no number has been drawn yet.
    std::int64_t seq_ = 0;
    // Counts the children `NextPos` has placed. With sequence number 5 the first gets 5 * 16777216
    // = 83886080 and the second 83886081, so later additions sort after earlier ones.
    std::int64_t added_ = 0;

    // Does nothing after the first call, so several `Put` calls on one writer share a number.
    Status NextSeq() {
        if (seq_) return {};
        if (sequence_.next >= sequence_.end) {
            constexpr std::int64_t kBlock = 1024;
            Use u(c_[sSeq]);
            u.Int(1, kBlock);
            int rc = u.Step();
            if (rc != SQLITE_ROW) return c_.Fault(rc, "writing");
            // `end` is exclusive. If the statement yields 1024, `end` becomes 1025 and `next` 1,
            // which hands out 1 to 1024 before the database is asked again.
            sequence_.end = u.ColInt(0) + 1;
            sequence_.next = sequence_.end - kBlock;
            // Steps on until no row comes, so the statement has run to its end before it is
            // released.
            while (u.Step() == SQLITE_ROW) {
            }
        }
        seq_ = sequence_.next++;
        return {};
    }

    static bool ArrayIndex(const std::string& key, std::int64_t length) {
        std::int64_t i = 0;
        return IntegerKey(key, &i) && i >= 0 && i < length;
    }
    // `i` is the place of the offending key: for "a/b/5" and i = 2 the message names 5 as the key
    // and "a/b" as the array.
    static std::string ArrayMessage(const Path& path, std::size_t i) {
        return fmt::format(
            "{}: {} is not an element of the array {}; an array changes length only when written "
            "whole",
            path.str(), path.keys()[i], Path::FromKeys({path.keys().begin(), path.keys().begin() + i}).str());
    }

    // The position of a child added to an object: after every sibling, without touching the parent's row.
    // Children written as part of a whole value take 0, 1, 2...; a child added later takes its transaction's
    // sequence number shifted above any such index, and a counter for several in one transaction.
    Result<std::int64_t> NextPos(const std::string&) { return (seq_ << 24) + added_++; }

    // Gives a node's row the current number without changing its content. The root is addressed by
    // an empty parent and an empty key.
    Status Touch(const Path& node) {
        Use u(c_[sTouch]);
        std::string parent = node.root() ? std::string() : node.Parent().str();
        u.Text(1, parent).Text(2, node.root() ? std::string_view() : std::string_view(node.last())).Int(3, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    // `kind` must be the kind stored in the row: if a container were passed as a leaf, the rows
    // below it would stay behind with no parent.
    Status RemoveNode(const std::string& parent, const std::string& key, int kind) {
        {
            Use u(c_[sDeleteSelf]);
            u.Text(1, parent).Text(2, key);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        }
        if (!IsContainer(kind)) return {};
        return RemoveBelow(JoinPath(parent, key));
    }

    /// Removes every row below the path: its children and all under them.
    Status RemoveBelow(const std::string& self) {
        {
            // Two deletes for the same reason as two scans when reading: children match the path
            // exactly, deeper rows fall in a range of longer paths.
            Use u(c_[sDeleteChildren]);
            u.Text(1, self);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        }
        auto [lo, hi] = BelowRange(self);
        Use u(c_[sDeleteRange]);
        u.Text(1, lo).Text(2, hi);
        if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
        return {};
    }

    // One row; `depth` is the number of keys of the parent's path.
    Status Insert(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos, int kind,
                  const Value& leaf, std::int64_t next) {
        Use u(c_[sInsert]);
        u.Text(1, parent).Text(2, key);
        std::string_view grand;
        // At depth 0 the parent is the root and there is no grandparent. For parent "a/b" the
        // grandparent is "a"; for parent "a" it is the root, written as an empty string.
        if (depth > 0) {
            std::size_t cut = parent.rfind('/');
            grand = cut == std::string::npos ? std::string_view("") : std::string_view(parent).substr(0, cut);
        }
        // The grandparent is stored only where an order index on it by this key is wanted; null
        // keeps the row out of the index. `Reindex` applies the same rule to existing rows, and
        // the two must agree.
        if (depth > 0 && indexes_.Has(grand, key))
            u.Text(3, grand);
        else
            u.Null(3);
        u.Int(4, pos).Int(5, kind).Leaf(6, leaf);
        // Only a container has a child count; for a leaf the column is null.
        if (IsContainer(kind))
            u.Int(7, next);
        else
            u.Null(7);
        u.Int(8, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    // Expects no row at this place yet. A container's own row goes in first with its size as the
    // count, then its children follow recursively one level deeper.
    Status InsertValue(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos,
                       const Value& v) {
        int kind = KindOf(v);
        if (!IsContainer(kind)) return Insert(parent, key, depth, pos, kind, v, 0);
        if (Status s = Insert(parent, key, depth, pos, kind, Value(), static_cast<std::int64_t>(v.size()))) return s;
        return InsertChildren(JoinPath(parent, key), depth + 1, v);
    }

    // Children get positions 0, 1, 2... in the value's order, and array elements take the same
    // number, as text, for their key. `RewriteFrom` depends on this numbering when it compares by
    // position alone.
    Status InsertChildren(const std::string& self, std::size_t depth, const Value& v) {
        std::int64_t i = 0;
        if (v.is_array()) {
            for (const auto& e : v) {
                if (Status s = InsertValue(self, std::to_string(i), depth, i, e)) return s;
                ++i;
            }
            return {};
        }
        for (auto it = v.begin(); it != v.end(); ++it, ++i)
            if (Status s = InsertValue(self, it.key(), depth, i, *it)) return s;
        return {};
    }

    // The rows below a container, grouped by their parent's path; within a group in key order, as the primary
    // key hands them out.
    struct OldRow {
        std::string key;
        int kind;
        Value leaf;
        std::int64_t pos, next;
        // Set by `Merge` when the new value still has this key; rows left unset are deleted
        // afterwards.
        bool kept = false;
    };
    using OldRows = std::unordered_map<std::string, std::vector<OldRow>>;

    // A binary search, so the group must be sorted by the keys' bytes, where "10" stands before
    // "2". Returns null for a missing group or key.
    static OldRow* FindOld(std::vector<OldRow>* group, std::string_view key) {
        if (!group) return nullptr;
        auto it = std::lower_bound(group->begin(), group->end(), key,
                                   [](const OldRow& r, std::string_view k) { return std::string_view(r.key) < k; });
        return it != group->end() && it->key == key ? &*it : nullptr;
    }

    // Replaces a container with another by changing only the rows that differ: rewriting a record with one new
    // field costs one row, not the whole record.
    Status Rewrite(const std::string& parent, const std::string& key, std::size_t depth, const Row& self,
                   const Value& value) {
        // Loads all rows below the container, lets `Merge` write the differences and mark what it
        // reused, then deletes the rest. The overload that takes a position instead of a `Row`
        // writes one row and nothing below it.
        std::string here = JoinPath(parent, key);
        OldRows old;
        auto scan = [&](Use& u) -> Status {
            int rc;
            std::vector<OldRow>* group = nullptr;
            std::string_view groupName;
            while ((rc = u.Step()) == SQLITE_ROW) {
                std::string_view rowParent = u.ColText(0);
                if (!group || rowParent != groupName) {
                    // Rows with the same parent come together, so the map is consulted once per
                    // group. `groupName` may view the map's key because an `unordered_map` does
                    // not move its elements when it grows.
                    auto [it, fresh] = old.try_emplace(std::string(rowParent));
                    group = &it->second;
                    groupName = it->first;
                }
                int kind = static_cast<int>(u.ColInt(3));
                group->push_back(OldRow{std::string(u.ColText(1)), kind, IsContainer(kind) ? Value() : RowValue(u, 3, 4),
                                        u.ColInt(2), u.ColInt(5)});
            }
            return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "reading");
        };
        {
            Use u(c_[sChildren]);
            u.Text(1, here);
            if (Status s = scan(u)) return s;
        }
        {
            auto [lo, hi] = BelowRange(here);
            Use u(c_[sRange]);
            u.Text(1, lo).Text(2, hi);
            if (Status s = scan(u)) return s;
        }
        // SQLite compares text by its bytes, as string_view does; sorting again only guards that assumption.
        for (auto& [name, group] : old)
            if (!std::is_sorted(group.begin(), group.end(), [](auto& a, auto& b) { return a.key < b.key; }))
                std::sort(group.begin(), group.end(), [](auto& a, auto& b) { return a.key < b.key; });
        // With the kind unchanged only the count and number are set, even if nothing below turns
        // out to differ. A change between array and object rewrites the row at its old position.
        if (self.kind == KindOf(value)) {
            Use u(c_[sSetNextVersion]);
            u.Text(1, parent).Text(2, key).Int(3, static_cast<std::int64_t>(value.size())).Int(4, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        } else if (Status s = Rewrite(parent, key, depth, self.pos, value)) {
            return s;
        }
        if (Status s = Merge(here, depth + 1, value, old)) return s;
        bool emptied = false;
        // `old` holds every depth, so rows under a container that vanished or became a leaf were
        // left unmarked too and go here, without a separate removal of the subtree.
        for (auto& [rowParent, group] : old) {
            emptied = false;
            for (auto& row : group) {
                if (row.kept) continue;
                Use u(c_[sDeleteSelf]);
                u.Text(1, rowParent).Text(2, row.key);
                if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "removing");
                emptied = true;
            }
            if (!emptied) continue;
            // A parent that lost a child has changed even when no row of its own did.
            const std::string& p = rowParent;
            // Splits the path back into the parent and key that address its row: "a/b" gives "a"
            // and "b", while "a" gives the empty root path and "a".
            std::size_t cut = p.rfind('/');
            Use u(c_[sTouch]);
            u.Text(1, cut == std::string::npos ? std::string_view() : std::string_view(p).substr(0, cut))
                .Text(2, cut == std::string::npos ? std::string_view(p) : std::string_view(p).substr(cut + 1))
                .Int(3, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        }
        return {};
    }

    // Compares one container's new children with the old rows stored under the same path, then
    // recurses; `old` is shared by all levels. It inserts and rewrites but deletes nothing.
    Status Merge(const std::string& self, std::size_t depth, const Value& v, OldRows& old) {
        auto groupIt = old.find(self);
        std::vector<OldRow>* group = groupIt == old.end() ? nullptr : &groupIt->second;
        std::int64_t i = 0;
        std::string index;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            if (v.is_array()) index = std::to_string(i);
            const std::string& key = v.is_array() ? index : it.key();
            const Value& child = *it;
            int kind = KindOf(child);
            std::int64_t next = child.is_structured() ? static_cast<std::int64_t>(child.size()) : 0;
            OldRow* row = FindOld(group, key);
            if (!row) {
                if (Status s = InsertValue(self, key, depth, i, child)) return s;
                continue;
            }
            row->kept = true;
            int oldKind = row->kind;
            // A container counts as the same by kind, position and count; what it holds is
            // compared in the recursion. A child added on its own at position 83886080 that now
            // comes second differs from i = 1, so its row is renumbered.
            bool same =
                oldKind == kind && row->pos == i && (IsContainer(kind) ? row->next == next : SameValue(row->leaf, child));
            if (!same)
                if (Status s = Rewrite(self, key, depth, i, child)) return s;
            // Also runs between an array and an object: for [7, 8] replaced by {"0": 7}, the row
            // of key "0" is matched and reused, and that of "1" is left for deletion.
            if (IsContainer(kind) && IsContainer(oldKind))
                if (Status s = Merge(JoinPath(self, key), depth + 1, child, old)) return s;
            // The old node was a leaf with no rows below, so the children are inserted without
            // comparison.
            if (IsContainer(kind) && !IsContainer(oldKind))
                if (Status s = InsertChildren(JoinPath(self, key), depth + 1, child)) return s;
        }
        return {};
    }

    // As Rewrite, with the rows below the container known from the value last written there (`old`): children
    // of a container written whole stand at the positions of their order, and a container's count is its size.
    // The container's own row is written when its count changed or nothing below it did: a row below written
    // by this write already moves the container's version (the largest of its subtree's), so a record with one
    // field changed is one row written.
    Status RewriteFrom(const std::string& parent, const std::string& key, std::size_t depth, const Row& self,
                       const Value& old, const Value& value) {
        if (self.kind != KindOf(value)) {
            if (Status s = Rewrite(parent, key, depth, self.pos, value)) return s;
            bool changed = false;
            // The container's row already carries the new number, so it does not matter here
            // whether anything below changed.
            return MergeFrom(JoinPath(parent, key), depth + 1, old, value, changed);
        }
        bool changed = false;
        if (Status s = MergeFrom(JoinPath(parent, key), depth + 1, old, value, changed)) return s;
        // From {"a": 1, "b": 2} to {"a": 1, "b": 3} only the row of "b" is written. Writing an
        // equal value changes nothing below, so the container's own row is stamped and its version
        // still moves.
        if (changed && old.size() == value.size()) return {};
        Use u(c_[sSetNextVersion]);
        u.Text(1, parent).Text(2, key).Int(3, static_cast<std::int64_t>(value.size())).Int(4, seq_);
        if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        return {};
    }

    // Writes the rows below `self` that differ between `old` and `now`; `changed` is set when it wrote any.
    Status MergeFrom(const std::string& self, std::size_t depth, const Value& old, const Value& now, bool& changed) {
        // `old` must be an array or an object, since asking any other kind for its members would
        // throw. An array gets an empty list, so that `members` always refers to something.
        const bool oldArray = old.is_array();
        const std::size_t n = old.size();
        static const Value::object_t::Container kNoMembers;
        const auto& members =
            oldArray ? kNoMembers : static_cast<const Value::object_t::Container&>(old.get_ref<const Value::object_t&>());
        // One flag per old child; those still zero after the loop are removed.
        std::vector<char> kept(n, 0);
        std::size_t cursor = 0;
        // The old child of a key and its position; members usually come in the same order as before.
        auto find = [&](const std::string& key, std::size_t& pos) -> const Value* {
            if (oldArray) {
                std::int64_t i = 0;
                if (!IntegerKey(key, &i) || i < 0 || static_cast<std::size_t>(i) >= n) return nullptr;
                pos = static_cast<std::size_t>(i);
                return &old[pos];
            }
            // The cursor moves only on a hit. With old members a, b, c and new ones a, x, b, the
            // first matches at 0, x is searched for in full without success, and b still matches
            // at 1.
            if (cursor < n && members[cursor].first == key) {
                pos = cursor++;
                return &members[pos].second;
            }
            for (std::size_t j = 0; j < n; ++j)
                if (members[j].first == key) {
                    pos = j;
                    return &members[j].second;
                }
            return nullptr;
        };
        std::int64_t i = 0;
        std::string index;
        for (auto it = now.begin(); it != now.end(); ++it, ++i) {
            if (now.is_array()) index = std::to_string(i);
            const std::string& key = now.is_array() ? index : it.key();
            const Value& child = *it;
            int kind = KindOf(child);
            std::size_t pos = 0;
            const Value* was = find(key, pos);
            if (!was) {
                changed = true;
                if (Status s = InsertValue(self, key, depth, i, child)) return s;
                continue;
            }
            // Marks the old child as reused before its content is compared, so the removal loop
            // leaves its row alone.
            kept[pos] = 1;
            int oldKind = KindOf(*was);
            // Position counts as well: going from members a, b, c to b, c moves b from 1 to 0 and
            // c from 2 to 1, so both rows are rewritten although their values are equal.
            bool same = oldKind == kind && static_cast<std::int64_t>(pos) == i &&
                        (IsContainer(kind) ? was->size() == child.size() : SameValue(*was, child));
            if (!same) {
                changed = true;
                if (Status s = Rewrite(self, key, depth, i, child)) return s;
            }
            // `changed` is handed down by reference, so a row written at any depth is known to
            // `RewriteFrom` at the top.
            if (IsContainer(kind) && IsContainer(oldKind)) {
                if (Status s = MergeFrom(JoinPath(self, key), depth + 1, *was, child, changed)) return s;
            } else if (IsContainer(kind)) {
                if (Status s = InsertChildren(JoinPath(self, key), depth + 1, child)) return s;
            } else if (IsContainer(oldKind)) {
                // A container became a leaf: its rows below go.
                if (Status s = RemoveBelow(JoinPath(self, key))) return s;
            }
        }
        bool removed = false;
        for (std::size_t j = 0; j < n; ++j) {
            if (kept[j]) continue;
            const Value& gone = oldArray ? old[j] : members[j].second;
            // The kind comes from the old value, which spares a read and tells whether rows below
            // must go too.
            if (Status s = RemoveNode(self, oldArray ? std::to_string(j) : members[j].first, KindOf(gone))) return s;
            removed = true;
        }
        if (!removed) return {};
        changed = true;
        // A parent that lost a child has changed even when no row of its own did.
        std::size_t cut = self.rfind('/');
        Use u(c_[sTouch]);
        u.Text(1, cut == std::string::npos ? std::string_view() : std::string_view(self).substr(0, cut))
            .Text(2, cut == std::string::npos ? std::string_view(self) : std::string_view(self).substr(cut + 1))
            .Int(3, seq_);
        if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        return {};
    }

    // Rewrites one row in place.
    Status Rewrite(const std::string& parent, std::string_view key, std::size_t depth, std::int64_t pos,
                   const Value& v) {
        (void)depth;
        // Leaves the rows below untouched: after a change of kind the caller has to merge, insert
        // or remove them. No grandparent is bound, as the parent and key stay the same.
        Use u(c_[sRewrite]);
        int kind = KindOf(v);
        u.Text(1, parent).Text(2, key).Int(3, pos).Int(4, kind).Leaf(5, v);
        if (IsContainer(kind))
            u.Int(6, static_cast<std::int64_t>(v.size()));
        else
            u.Null(6);
        u.Int(7, seq_);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }

    Status PutRoot(const Value& value) {
        // Checked before anything is deleted, so a refused value leaves the tree as it was.
        if (!value.is_object() && !value.is_null())
            return Fail(Code::invalid_value, "the root holds an object of nodes, not a single value");
        if (Status s = c_.Exec(sDeleteAll, "removing")) return s;
        {
            // The root's own row takes the new number, even when the tree is being emptied and no
            // other row will carry it.
            Use u(c_[sToObject]);
            u.Text(1, "").Text(2, "").Int(3, seq_);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c_.Fault(rc, "writing");
        }
        if (value.is_null() || value.empty()) return {};
        std::int64_t i = 0;
        // Depth 0, since the parent is the root itself and its children have no grandparent to
        // index under.
        for (auto it = value.begin(); it != value.end(); ++it, ++i)
            if (Status s = InsertValue("", it.key(), 0, i, *it)) return s;
        Use u(c_[sSetNext]);
        // After the loop `i` equals the number of members and becomes the root's count.
        u.Text(1, "").Text(2, "").Int(3, i);
        int rc = u.Step();
        return rc == SQLITE_DONE ? Status{} : c_.Fault(rc, "writing");
    }
};

// Makes the order index hold exactly the rows `wanted` names, inside the write transaction of `w` on `c`,
// unless the store's mark says it already does.
template <class C>
Status Reindex(C& c, Writer& w, const IndexSet& wanted) {
    using Use = typename C::Use;
    std::string text = wanted.Text();
    // An unset mark reads as empty, so an empty set needs a text of its own; otherwise it would
    // match a store that was not yet indexed and the clearing below would be skipped.
    if (text.empty()) text = "none";
    auto stored = w.Mark("indexes");
    if (!stored) return stored.error();
    if (*stored == text) return {};
    // Starts from no indexed rows, so those of indexes no longer wanted drop out.
    if (Status s = c.Exec(sClearGrand, "indexing")) return s;
    // A set, because several indexes may use the same child name and its rows need scanning only
    // once.
    std::set<std::string> names;
    for (const auto& ix : wanted.list) names.insert(ix.child);
    for (const auto& name : names) {
        // The parents are collected and the scan is closed before any update, so rows are not
        // changed under a statement that is still reading them.
        std::vector<std::string> parents;
        {
            Use u(c[sRowsNamed]);
            u.Text(1, name);
            int rc;
            while ((rc = u.Step()) == SQLITE_ROW) parents.emplace_back(u.ColText(0));
            if (rc != SQLITE_DONE) return c.Fault(rc, "indexing");
        }
        for (const auto& parent : parents) {
            // A node directly under the root has no grandparent, which matches depth 0 in
            // `Insert`.
            if (parent.empty()) continue;
            std::size_t cut = parent.rfind('/');
            std::string grand = cut == std::string::npos ? std::string() : parent.substr(0, cut);
            // The scan finds the name anywhere in the tree; only rows whose grandparent has an
            // index by it are kept.
            if (!wanted.Has(grand, name)) continue;
            Use u(c[sSetGrand]);
            u.Text(1, parent).Text(2, name).Text(3, grand);
            if (int rc = u.Step(); rc != SQLITE_DONE) return c.Fault(rc, "indexing");
        }
    }
    // Written last, so an early return on a fault does not record the work as done.
    return w.SetMark("indexes", text);
}

}  // namespace database::sqlite
