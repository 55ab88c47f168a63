#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/Path.h"
#include "database/Value.h"

namespace database {

class Reader;
struct OrderIndex;

/// Who makes a request: a signed-in player (by id), nobody, or the operator (tools and seeding), whom no
/// access rule stops.
struct Auth {
    std::string uid;  ///< empty while nobody is signed in
    bool op = false;

    static Auth Guest() { return {}; }
    static Auth Player(std::string uid) { return {std::move(uid), false}; }
    static Auth Operator() { return {{}, true}; }
};

/// The access rules: per path pattern, who may read and write, and what shape the data must have. Loaded
/// from a YAML file whose expressions are parsed once at load (docs/server.md describes the format). Without
/// a rule that allows it, a request is refused; the operator passes every rule.
class Rules {
public:
    /// Rules that allow nothing but the operator.
    Rules();
    ~Rules();
    Rules(const Rules&);
    Rules& operator=(const Rules&);

    /// Loads a rules file; every error names the file and line (code invalid_rules).
    static Result<Rules> Load(const std::filesystem::path& file);
    static Result<Rules> Parse(std::string_view yaml, std::string_view fileName);

    /// Reading `path` in the state `state`: ok, or permission_denied saying why.
    Status CheckRead(const Auth& auth, const Path& path, Reader& state, std::int64_t nowMs) const;

    /// One node written by a request; a null value removes it.
    struct Write {
        Path path;
        const Value* value = nullptr;
    };
    /// All writes of one request, checked together: `before` is the state the request starts from and `after`
    /// the state with every write applied. Ok, permission_denied when no rule allows a write, or invalid_value
    /// when the data written does not have the shape its rules ask for.
    Status CheckWrite(const Auth& auth, const std::vector<Write>& writes, Reader& before, Reader& after,
                      std::int64_t nowMs) const;

    /// The order indexes the rules declare (a pattern's `index` field).
    std::vector<OrderIndex> Indexes() const;

    /// The number of path patterns loaded.
    std::size_t size() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

}  // namespace database
