#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Path.h"
#include "database/Rules.h"
#include "database/Store.h"

namespace database::rules {

/// What an access rule's expression sees while it is tested at one node.
struct Scope {
    const Auth* auth = nullptr;
    Reader* before = nullptr;  ///< `data` and `root`
    Reader* after = nullptr;   ///< `newData`
    Path here;
    const std::vector<std::pair<std::string, std::string>>* vars = nullptr;  ///< $name -> key
    std::int64_t now = 0;                                                    ///< milliseconds since 1970 (UTC)
};

struct Node;

/// One expression of the rules language, parsed once when the rules load (docs/server.md gives the language).
class Expr {
public:
    using Defines = std::map<std::string, std::shared_ptr<const Expr>, std::less<>>;

    /// Parses `text`; names that are not part of the language are looked up in `defines`. The error says what
    /// was expected where (column counted from 1).
    static Result<std::shared_ptr<const Expr>> Parse(std::string_view text, const Defines& defines);

    ~Expr();

    /// True when the expression is true. Otherwise `why` receives what made it false: an error met while
    /// testing it (a type mismatch, a missing value in arithmetic, a bad child key) or simply a false result.
    bool Test(const Scope& scope, std::string* why) const;

    /// The $variables it uses, through defines too.
    const std::set<std::string>& Variables() const { return vars_; }
    const std::string& text() const { return text_; }
    const Node& tree() const { return *root_; }

private:
    Expr() = default;
    std::shared_ptr<const Node> root_;
    std::set<std::string> vars_;
    std::string text_;
};

/// Milliseconds since 1970 (UTC) of an ISO 8601 date and time ("2024-05-01T10:00:00", optionally with a
/// fraction of a second and a "Z" or "+hh:mm" zone; no zone reads as UTC), also when wrapped in double quotes
/// as a serialised date is. Nothing for any other text.
std::optional<std::int64_t> ParseTime(std::string_view text);

}  // namespace database::rules
