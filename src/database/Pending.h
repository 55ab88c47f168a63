#pragma once
#include <vector>

#include "database/Store.h"

namespace database {

/// One node a request writes: a null value removes it.
struct Change {
    Path path;
    Value value;
};

/// The tree as it will be once `changes` (of disjoint paths, values checked) are applied to `base`, read without
/// writing anything: what the access rules see as newData before the store is touched. Follows the store's
/// write semantics (Writer::Put); a change the store would refuse (growing an array by a path) reads as if
/// ignored here, and the store's own refusal stands.
class Pending final : public Reader {
public:
    Pending(Reader& base, const std::vector<Change>& changes) : base_(base), changes_(changes) {}

    Result<Value> Get(const Path& path) override;
    Result<NodeInfo> Info(const Path& path) override;
    Result<std::size_t> ChildCount(const Path& path) override;
    Result<std::uint64_t> Version(const Path& path) override { return base_.Version(path); }
    Result<Children> Query(const Path& path, const QuerySpec& spec) override { return base_.Query(path, spec); }
    Result<std::string> Mark(std::string_view name) override { return base_.Mark(name); }

private:
    Reader& base_;
    const std::vector<Change>& changes_;

    // The change whose path is `path` or above it.
    const Change* Covering(const Path& path) const;
    bool Below(const Path& path) const;
};

/// Applies one write to a value in memory as the store would to the tree: `at` is relative to `node`.
void ApplyWrite(Value& node, const Path& at, const Value& value);

}  // namespace database
