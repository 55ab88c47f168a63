#include "database/sqlite/TreeReader.h"

#include "database/postgres/Connection.h"

namespace database::sqlite {

// Candidates for every child of `path`, each with the value it is ordered by.
template <class C>
Result<std::vector<Candidate>> SqlReader<C>::AllCandidates(const Path& path, const QuerySpec& spec) {
    std::string self = path.str();
    std::vector<Candidate> out;
    if (spec.order == QuerySpec::Order::value) {
        Use u(c_[sChildValues]);
        u.Text(1, self);
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW)
            out.push_back(MakeCandidate(std::string(u.ColText(0)), RowValue(u, 1, 2)));
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
        return out;
    }

    std::unordered_map<std::string, std::size_t> index;
    {
        Use u(c_[sKeys]);
        u.Text(1, self);
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            std::string key(u.ColText(0));
            if (spec.order == QuerySpec::Order::child) index.emplace(key, out.size());
            Value order = spec.order == QuerySpec::Order::key ? Value(key) : Value();
            out.push_back(MakeCandidate(std::move(key), std::move(order)));
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    }
    if (spec.order != QuerySpec::Order::child) return out;

    if (spec.child.depth() == 1 && indexes_.Has(self, spec.child.last())) {
        // One scan of the index: every grandchild of that name, each naming its parent.
        Use u(c_[sByChild]);
        u.Text(1, self).Text(2, spec.child.last());
        std::size_t skip = path.root() ? 0 : self.size() + 1;
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            std::string_view parent = u.ColText(0);
            auto it = index.find(std::string(parent.substr(skip)));
            if (it != index.end()) out[it->second].order = RowValue(u, 1, 2);
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
        return out;
    }
    for (auto& c : out) {
        auto info = Info(path.Child(c.key).Join(spec.child));
        if (!info) return info.error();
        switch (info->kind) {
            case NodeInfo::Kind::array:
                c.order = Value::array();
                break;
            case NodeInfo::Kind::object:
                c.order = Value::object();
                break;
            default:
                c.order = std::move(info->leaf);
        }
    }
    return out;
}

// The last `limit` children by one direct child, through the index, without visiting the others. `complete`
// is cleared when the answer needs children that lack that child (fewer than `limit` have it, or null elements
// reached), and the caller then takes the full way.
template <class C>
Result<std::vector<Candidate>> SqlReader<C>::LastByChild(const std::string& self, const std::string& child,
                                                      std::size_t limit, bool* complete) {
    std::vector<Candidate> out;
    *complete = false;
    std::size_t skip = self.empty() ? 0 : self.size() + 1;
    int boundaryKind = 0;
    Value boundary;
    {
        Use u(c_[sByChildLast]);
        u.Text(1, self).Text(2, child).Int(3, static_cast<std::int64_t>(limit));
        int rc;
        while ((rc = u.Step()) == SQLITE_ROW) {
            int kind = static_cast<int>(u.ColInt(1));
            if (kind == kNull) return out;
            out.push_back(MakeCandidate(std::string(u.ColText(0).substr(skip)), RowValue(u, 1, 2)));
            boundaryKind = kind;
        }
        if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    }
    if (out.size() < limit) return out;
    boundary = out.back().order;
    // The index orders ties by their paths' bytes, the query by CompareKeys: take in every child tied with the
    // last one, so the exact sort below decides which of them make the cut.
    Use u(c_[sByChildTie]);
    u.Text(1, self).Text(2, child).Int(3, boundaryKind).Leaf(4, IsContainer(boundaryKind) ? Value() : boundary);
    int rc;
    std::vector<Candidate> ties;
    while ((rc = u.Step()) == SQLITE_ROW)
        ties.push_back(MakeCandidate(std::string(u.ColText(0).substr(skip)), RowValue(u, 1, 2)));
    if (rc != SQLITE_DONE) return c_.Fault(rc, "querying");
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](const Candidate& c) { return CompareValues(c.order, boundary) == 0; }),
              out.end());
    for (auto& t : ties) out.push_back(std::move(t));
    *complete = true;
    return out;
}

// The last `limit` children in key order without reading the others: keys that are integers come first in
// that order and the rest by their bytes, so the rest read backwards in the table's order are the last ones.
// Done only when enough of them exist; otherwise the caller reads every key.
template <class C>
Result<std::vector<Candidate>> SqlReader<C>::LastByKey(const std::string& self, std::size_t limit, bool* complete) {
    *complete = false;
    std::vector<Candidate> out;
    Use u(c_[sKeysLast]);
    u.Text(1, self);
    int rc;
    while (out.size() < limit && (rc = u.Step()) == SQLITE_ROW) {
        std::string key(u.ColText(0));
        if (IntegerKey(key)) continue;
        Value order(key);
        out.push_back(MakeCandidate(std::move(key), std::move(order)));
    }
    if (out.size() < limit) {
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) return c_.Fault(rc, "querying");
        return out;
    }
    *complete = true;
    return out;
}

template <class C>
Result<Children> SqlReader<C>::Query(const Path& path, const QuerySpec& spec) {
    bool byKey = spec.order == QuerySpec::Order::key;
    auto before = [&](const Candidate& a, const Candidate& b) {
        if (!byKey) {
            int c = CompareValues(a.order, b.order);
            if (c) return c < 0;
        }
        return CompareCandidateKeys(a, b) < 0;
    };
    // Where a child stands against a bound: <0 before it, 0 on it, >0 after it.
    auto against = [&](const Candidate& c, const QuerySpec::Bound& b) {
        if (byKey) return CompareKeys(c.key, b.value.get_ref<const std::string&>());
        int v = CompareValues(c.order, b.value);
        if (v || !b.key) return v;
        return CompareKeys(c.key, *b.key);
    };

    std::vector<Candidate> cands;
    bool done = false;
    if (spec.order == QuerySpec::Order::child && spec.child.depth() == 1 && spec.limit && spec.fromEnd && !spec.start &&
        !spec.end && indexes_.Has(path.str(), spec.child.last())) {
        auto fast = LastByChild(path.str(), spec.child.last(), spec.limit, &done);
        if (!fast) return fast.error();
        if (done) cands = std::move(*fast);
    }
    if (byKey && spec.limit && spec.fromEnd && !spec.start && !spec.end) {
        auto fast = LastByKey(path.str(), spec.limit, &done);
        if (!fast) return fast.error();
        if (done) cands = std::move(*fast);
    }
    if (!done) {
        auto all = AllCandidates(path, spec);
        if (!all) return all.error();
        cands = std::move(*all);
        if (spec.start || spec.end) {
            cands.erase(std::remove_if(cands.begin(), cands.end(),
                                       [&](const Candidate& c) {
                                           return (spec.start && against(c, *spec.start) < 0) ||
                                                  (spec.end && against(c, *spec.end) > 0);
                                       }),
                        cands.end());
        }
    }

    std::size_t n = spec.limit ? std::min(spec.limit, cands.size()) : cands.size();
    if (n < cands.size()) {
        if (spec.fromEnd) {
            std::nth_element(cands.begin(), cands.end() - static_cast<std::ptrdiff_t>(n), cands.end(), before);
            cands.erase(cands.begin(), cands.end() - static_cast<std::ptrdiff_t>(n));
        } else {
            std::nth_element(cands.begin(), cands.begin() + static_cast<std::ptrdiff_t>(n), cands.end(), before);
            cands.resize(n);
        }
    }
    std::sort(cands.begin(), cands.end(), before);

    Children out;
    out.reserve(cands.size());
    for (auto& c : cands) {
        auto v = Get(path.Child(c.key));
        if (!v) return v.error();
        out.emplace_back(std::move(c.key), std::move(*v));
    }
    return out;
}

template class SqlReader<Connection>;
template class SqlReader<postgres::Connection>;

}  // namespace database::sqlite
