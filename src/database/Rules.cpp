/*
 * Builds access rules from YAML text and judges reads and writes of the database against them.
 * Parse reads each entry into a Rule and hangs it on a tree of Levels, one level per key of its
 * path pattern. The checks walk that tree from the root along a path, gather the values of the
 * $variables on the way and hand them to the rules' expressions in a Scope. A read needs one read
 * expression on the way to hold. A write passes twice: first the right to write is settled for the
 * whole batch, then the content is tested, on the stored ancestors and inside the written values.
 * The tree is filled during Parse, and the checks do not change it.
 */
#include "database/Rules.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "database/Expr.h"
#include "database/Store.h"

namespace database {

using rules::Expr;
using rules::Scope;

namespace {

using Bindings = std::vector<std::pair<std::string, std::string>>;

// `any` stands for a rule without a `type` field. It is missing from kTypes, so a rules file
// cannot name it.
enum class Type { any, string, number, integer, boolean, object, array, time };

constexpr std::pair<std::string_view, Type> kTypes[] = {
    {"string", Type::string}, {"number", Type::number}, {"integer", Type::integer}, {"boolean", Type::boolean},
    {"object", Type::object}, {"array", Type::array},   {"time", Type::time},
};

// Gives the words that complete "must be ..., not ..." in CheckNode's message, article included.
std::string_view TypeWords(Type t) {
    switch (t) {
        case Type::string:
            return "a string";
        case Type::number:
            return "a number";
        case Type::integer:
            return "an integer";
        case Type::boolean:
            return "true or false";
        case Type::object:
            return "an object";
        case Type::array:
            return "an array";
        case Type::time:
            return "a date and time (ISO 8601)";
        default:
            return "a value";
    }
}

// One entry of the rules file.
struct Rule {
    // Counted from 1, the line of the pattern in the rules file; messages quote it through Where.
    int line = 0;
    std::string pattern;
    // Null when the field is not given: a missing `read` or `write` grants nothing at this node, a
    // missing `validate` refuses nothing.
    std::shared_ptr<const Expr> read, write, validate;
    Type type = Type::any;
    std::optional<Value> min, max;
    // The lengths apply to strings, maxSize to the number of children.
    std::optional<std::size_t> minLength, maxLength, maxSize;
    std::shared_ptr<const std::regex> matches;
    // The pattern as written, kept for messages because a std::regex does not give its text back.
    std::string matchesText;
    std::vector<Value> oneOf;
    // How far past the present a time may lie, in milliseconds; the file gives seconds, so
    // `notFuture: 5` is held as 5000.
    std::optional<std::int64_t> notFutureMs;
    std::vector<std::string> required;
    bool closed = false;
    std::vector<std::string> index;

    // Tells whether the rule limits content; `read`, `write` and `index` do not count. Both the
    // walk over stored ancestors and the one over written values skip a rule for which this is
    // false, so a new kind of check must be listed here or it will not run when it stands alone.
    bool HasChecks() const {
        return validate || type != Type::any || min || max || minLength || maxLength || maxSize || matches ||
               !oneOf.empty() || notFutureMs || !required.empty() || closed;
    }
};

// Patterns as a tree of keys: at each level literal keys first, then at most one $variable.
struct Level {
    std::map<std::string, std::unique_ptr<Level>, std::less<>> literal;
    std::string varName;
    std::unique_ptr<Level> var;
    // Not owned: it points into Impl::rules. Null where no pattern ends at this level, as on the
    // way to a deeper one.
    const Rule* rule = nullptr;

    // Goes one key down, or returns null when no pattern continues that way. A literal key wins
    // over the variable and there is no turning back: with the patterns a/$x and a/b, the key b
    // under a meets the rule of a/b and not that of a/$x. Taking the variable appends a binding to
    // `vars`, which a caller that goes on to a sibling must remove again.
    const Level* Step(const std::string& key, Bindings& vars) const {
        if (auto it = literal.find(key); it != literal.end()) return it->second.get();
        if (var) {
            vars.emplace_back(varName, key);
            return var.get();
        }
        return nullptr;
    }
    // Used for `closed`: a level with a $variable names whatever key it is asked about, so there
    // `closed` refuses no child.
    bool Names(const std::string& key) const { return var || literal.count(key); }
};

// The first `n` keys of `p`.
Path Head(const Path& p, std::size_t n) {
    // `n` must not exceed the path's depth, since the end iterator is formed without a check; the
    // callers stop at that depth.
    return Path::FromKeys({p.keys().begin(), p.keys().begin() + static_cast<std::ptrdiff_t>(n)});
}

// The root's own text is empty and would leave a gap in a message.
std::string Shown(const Path& p) { return p.root() ? "/" : p.str(); }

// Limits a value in a message to 60 bytes of JSON: 57 of its own and the three dots.
std::string Abbrev(const Value& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

}  // namespace

// What a Rules object points to. It owns the rules, and the tree under `top` refers to them by
// plain pointers, so the two must live and be replaced together.
struct Rules::Impl {
    std::string file;
    // Held by pointer so that a Rule keeps its address while the vector grows; the levels rely on
    // that.
    std::vector<std::unique_ptr<Rule>> rules;
    // The level of the root itself; a pattern without keys, such as "/", puts its rule here.
    Level top;

    std::string Where(const Rule& r) const { return fmt::format("({} line {})", file, r.line); }

    // The declarative checks and the validate expression of one node that exists after the write.
    // `kind`/`leaf` describe the node; `count` and `has` answer for its children; `keys` lists the children to
    // test against `closed` (all of them for a node written whole, the one on the path for an ancestor).
    template <class Count, class Has, class Keys>
    Status CheckNode(const Rule& r, const Level& level, const Path& path, NodeInfo::Kind kind, const Value& leaf,
                     Count&& count, Has&& has, Keys&& keys, const Scope& scope) const {
        // An expression or count that fails returns its own error instead; this one is for content
        // that breaks a rule.
        auto bad = [&](std::string what) {
            return Fail(Code::invalid_value, fmt::format("{} {} {}", Shown(path), what, Where(r)));
        };
        using K = NodeInfo::Kind;
        bool ok = true;
        switch (r.type) {
            case Type::any:
                break;
            case Type::string:
                ok = kind == K::string;
                break;
            case Type::number:
                ok = kind == K::number;
                break;
            case Type::integer:
                // Goes by how the number is held: 3 passes, while 3.0 held as a float is refused
                // though its value is whole.
                ok = kind == K::number && !leaf.is_number_float();
                break;
            case Type::boolean:
                ok = kind == K::boolean;
                break;
            case Type::object:
                ok = kind == K::object;
                break;
            case Type::array:
                ok = kind == K::array;
                break;
            case Type::time:
                // The kind must be tested first, as get_ref throws on a leaf that is not a string.
                ok = kind == K::string && rules::ParseTime(leaf.get_ref<const std::string&>());
                break;
        }
        // For an object or array the leaf does not hold the content (CheckWritten passes a null),
        // so the kind is named instead of dumping it.
        auto shown = [&] {
            return kind == K::object  ? std::string("an object")
                   : kind == K::array ? std::string("an array")
                                      : Abbrev(leaf);
        };
        if (!ok) return bad(fmt::format("must be {}, not {}", TypeWords(r.type), shown()));
        // The bounds themselves are allowed. With min 1 and max 5, the value 5 passes and 7 gives
        // "must be from 1 to 5, not 7".
        if ((r.min || r.max) && kind == K::number) {
            bool low = r.min && CompareNumbers(leaf, *r.min) < 0, high = r.max && CompareNumbers(leaf, *r.max) > 0;
            if (low || high) {
                if (r.min && r.max)
                    return bad(fmt::format("must be from {} to {}, not {}", r.min->dump(), r.max->dump(), shown()));
                if (r.min) return bad(fmt::format("must be at least {}, not {}", r.min->dump(), shown()));
                return bad(fmt::format("must be at most {}, not {}", r.max->dump(), shown()));
            }
        } else if (r.min || r.max) {
            // A bound implies a number even when the rule has no `type`; otherwise a string would
            // slip past it.
            return bad(fmt::format("must be a number, not {}", shown()));
        }
        if (r.minLength || r.maxLength || r.matches) {
            // The same holds here: a length or a pattern implies a string, and the get_ref below
            // depends on it.
            if (kind != K::string) return bad(fmt::format("must be a string, not {}", shown()));
            const std::string& s = leaf.get_ref<const std::string&>();
            std::size_t n = CharCount(s);
            if (r.minLength && n < *r.minLength)
                return bad(fmt::format("must be at least {} characters long", *r.minLength));
            if (r.maxLength && n > *r.maxLength)
                return bad(fmt::format("must be at most {} characters long, not {}", *r.maxLength, n));
            // A search, not a match of the whole text: [0-9]+ accepts "a1b", and a rule meant for
            // the whole string needs ^ and $.
            if (r.matches && !std::regex_search(s, *r.matches))
                return bad(fmt::format("must match {}, not {}", r.matchesText, shown()));
        }
        // Lists hold plain values, so an object or array matches none of them. The comparison
        // alone does not decide: both sides must be numbers or neither.
        if (!r.oneOf.empty()) {
            bool found = false;
            for (const auto& v : r.oneOf)
                if (kind != K::object && kind != K::array && CompareValues(v, leaf) == 0 &&
                    (v.is_number() == leaf.is_number()))
                    found = true;
            if (!found) return bad(fmt::format("must be one of {}, not {}", Value(r.oneOf).dump(), shown()));
        }
        // Judges just the strings that read as a time. Other content passes this step, and it is
        // `type: time` that refuses it.
        if (r.notFutureMs && kind == K::string) {
            auto t = rules::ParseTime(leaf.get_ref<const std::string&>());
            // Both sides are in milliseconds: with now at 100000 and `notFuture: 5`, a time of
            // 105000 passes and 105001 is refused.
            if (t && *t > scope.now + *r.notFutureMs)
                return bad(fmt::format("must not lie more than {} s in the future", *r.notFutureMs / 1000));
        }
        // Counting may read the store, so it is done when a limit asks for it, and a failed read
        // is returned as it is rather than as a broken rule.
        if (r.maxSize) {
            auto n = count();
            if (!n) return n.error();
            if (*n > *r.maxSize) return bad(fmt::format("must have at most {} children, not {}", *r.maxSize, *n));
        }
        for (const auto& key : r.required) {
            auto h = has(key);
            if (!h) return h.error();
            if (!*h) return bad(fmt::format("must have the child \"{}\"", key));
        }
        if (r.closed) {
            // Keeps the first child that no pattern names; later ones are not reported.
            std::string stray;
            keys([&](const std::string& key) {
                if (stray.empty() && !level.Names(key)) stray = key;
            });
            if (!stray.empty()) return bad(fmt::format("cannot have the child \"{}\": no rule names it", stray));
        }
        // Comes last, so the expression sees a node that has already met the rule's declarative
        // checks. It can count on the type, for example.
        if (r.validate) {
            std::string why;
            if (!r.validate->Test(scope, &why)) return bad(fmt::format("is refused: {}", why));
        }
        return {};
    }

    // A node from the stored state (an ancestor of a write).
    Status CheckStored(const Rule& r, const Level& level, const Scope& scope, const std::string& childOnPath) const {
        // Ancestors are judged on the state after the write, so removing a child that a rule
        // requires is refused at its parent.
        Reader& after = *scope.after;
        auto info = after.Info(scope.here);
        if (!info) return info.error();
        // Nothing is left at this path after the write, so there is nothing for the rule to hold
        // against.
        if (info->kind == NodeInfo::Kind::absent) return {};
        return CheckNode(
            r, level, scope.here, info->kind, info->leaf, [&] { return after.ChildCount(scope.here); },
            [&](const std::string& key) -> Result<bool> {
                auto i = after.Info(scope.here.Child(key));
                if (!i) return i.error();
                // A child holding null counts as missing, as it does in CheckWritten.
                return i->kind != NodeInfo::Kind::absent && i->kind != NodeInfo::Kind::null;
            },
            [&](auto&& visit) { visit(childOnPath); }, scope);
    }

    // A node written with `value` and everything below it that a pattern names; `scope.here` is its path.
    Status CheckWritten(const Level& level, const Value& value, Bindings& vars, Scope& scope) const {
        // Null writes no node, so the rules at and below this level have nothing to test; a parent
        // that requires the child notices its absence itself.
        if (value.is_null()) return {};
        // The expressions read the bindings through the scope, so it must point at the vector this
        // walk extends before CheckNode runs.
        scope.vars = &vars;
        if (const Rule* r = level.rule; r && r->HasChecks()) {
            using K = NodeInfo::Kind;
            // Null has been dealt with above, so what is left at the end of the chain is taken as
            // a number.
            K kind = value.is_object()    ? K::object
                     : value.is_array()   ? K::array
                     : value.is_string()  ? K::string
                     : value.is_boolean() ? K::boolean
                                          : K::number;
            // The leaf passed for an object or array. The functions below answer for its children
            // from `value` itself, without asking the store.
            static const Value kNone;
            Status s = CheckNode(
                *r, level, scope.here, kind, value.is_structured() ? kNone : value,
                [&]() -> Result<std::size_t> { return value.is_structured() ? value.size() : 0; },
                [&](const std::string& key) -> Result<bool> {
                    if (value.is_object()) {
                        auto it = value.find(key);
                        return it != value.end() && !it->is_null();
                    }
                    std::int64_t i = 0;
                    // An array's children go by index: in an array of three, the key "2" is
                    // present and "3" is not, nor is a key that is no integer. The range test must
                    // come before the element is read.
                    return value.is_array() && IntegerKey(key, &i) && i >= 0 &&
                           static_cast<std::size_t>(i) < value.size() && !value[static_cast<std::size_t>(i)].is_null();
                },
                [&](auto&& visit) {
                    if (value.is_object())
                        for (auto it = value.begin(); it != value.end(); ++it) visit(it.key());
                    else if (value.is_array())
                        for (std::size_t i = 0; i < value.size(); ++i) visit(std::to_string(i));
                },
                scope);
            if (s) return s;
        }
        // No pattern goes deeper, so the rest of the value need not be walked, however large it
        // is.
        if (!value.is_structured() || (level.literal.empty() && !level.var)) return {};
        // Counts along with the iterator because key() works on objects alone; an array's elements
        // get their index as key.
        std::size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            std::string key = value.is_object() ? it.key() : std::to_string(i);
            // Remembers how many bindings belong to this node, so that the child's can be taken
            // off again.
            std::size_t mark = vars.size();
            if (const Level* next = level.Step(key, vars)) {
                scope.here.Push(std::move(key));
                Status s = CheckWritten(*next, *it, vars, scope);
                // Popped before the status is looked at, so the path is restored on failure too.
                scope.here.Pop();
                if (s) return s;
            }
            // Without this, under a $id level the binding id=a of the first child would still be
            // there while its sibling b is checked.
            vars.resize(mark);
        }
        return {};
    }
};

// Starts with an empty tree rather than a null pointer. With no rule in it, reads and writes are
// refused to callers whose `op` is not set.
Rules::Rules() : impl_(std::make_shared<Impl>()) {}
Rules::~Rules() = default;
// Copies share one Impl, so copying costs a reference and a change to the tree would show in all
// of them.
Rules::Rules(const Rules&) = default;
Rules& Rules::operator=(const Rules&) = default;

std::size_t Rules::size() const { return impl_->rules.size(); }

// Lists the indexes the rules ask for, one per child named in an `index` field. Variables become a
// bare "$" because their names do not matter there: the pattern rooms/$room with the index [name,
// age] gives the parent {rooms, $} twice, once with name and once with age.
std::vector<OrderIndex> Rules::Indexes() const {
    std::vector<OrderIndex> out;
    for (const auto& r : impl_->rules) {
        if (r->index.empty()) continue;
        std::vector<std::string> parent;
        std::size_t i = 0;
        std::string_view p = r->pattern;
        // The last piece has no slash after it: `j` is then the length and `i` moves one past it,
        // which ends the loop. Empty pieces are dropped, as in Place, so a slash at the start or
        // end makes no difference.
        while (i <= p.size()) {
            std::size_t j = p.find('/', i);
            if (j == std::string_view::npos) j = p.size();
            std::string_view seg = p.substr(i, j - i);
            if (!seg.empty()) parent.emplace_back(seg[0] == '$' ? std::string("$") : std::string(seg));
            i = j + 1;
        }
        for (const auto& child : r->index) out.push_back({parent, child});
    }
    return out;
}

// Tries the read expressions from the root down to the path, and the first that holds allows the
// read. A grant therefore covers everything below its node, and a deeper rule cannot take it back.
Status Rules::CheckRead(const Auth& auth, const Path& path, Reader& state, std::int64_t nowMs) const {
    if (auth.op) return {};
    const Level* level = &impl_->top;
    Bindings vars;
    std::string why;
    // The root and the path's own node are both tried: a path of three keys has four levels, d
    // from 0 to 3.
    for (std::size_t d = 0;; ++d) {
        if (const Rule* r = level->rule; r && r->read) {
            // `here` is the node the rule stands on, not the one being read. A read changes
            // nothing, so the same state serves as before and after.
            Scope scope{&auth, &state, &state, Head(path, d), &vars, nowMs};
            std::string w;
            if (r->read->Test(scope, &w)) return {};
            // Keeps the refusal nearest the root. The text begins with ": ", so an empty `why`
            // means that no read rule was met at all.
            if (why.empty()) why = fmt::format(": {} {}", w, impl_->Where(*r));
        }
        // Must precede the step down, as keys() has no element at the path's full depth.
        if (d == path.depth()) break;
        level = level->Step(path.keys()[d], vars);
        if (!level) break;
    }
    if (why.empty()) why = ": no rule allows it";
    return Fail(Code::permission_denied, fmt::format("reading {} is not allowed{}", Shown(path), why));
}

// Refuses the whole batch at the first write that fails. Rights are settled for all writes before
// any content is looked at, so a caller without the right gets that answer rather than one about
// values.
Status Rules::CheckWrite(const Auth& auth, const std::vector<Write>& writes, Reader& before, Reader& after,
                         std::int64_t nowMs) const {
    // Leaves out the content checks as well as the rights, so a write under `op` is not held to
    // types, limits or `validate`.
    if (auth.op) return {};
    // Who may write: some rule at or above each written node allows it.
    for (const auto& w : writes) {
        const Level* level = &impl_->top;
        Bindings vars;
        std::string why;
        bool granted = false;
        // Works as in CheckRead: one write expression at or above the node is enough, and the loop
        // ends ungranted when no pattern goes further.
        for (std::size_t d = 0; level; ++d) {
            if (const Rule* r = level->rule; r && r->write) {
                Path here = Head(w.path, d);
                Scope scope{&auth, &before, &after, here, &vars, nowMs};
                std::string x;
                if (r->write->Test(scope, &x)) {
                    granted = true;
                    break;
                }
                if (why.empty()) why = fmt::format(": {} {}", x, impl_->Where(*r));
            }
            if (d == w.path.depth()) break;
            level = level->Step(w.path.keys()[d], vars);
        }
        if (!granted) {
            if (why.empty()) why = ": no rule allows it";
            return Fail(Code::permission_denied, fmt::format("writing {} is not allowed{}", Shown(w.path), why));
        }
    }
    // What may be written: every ruled node on the way down, and every ruled node of the values written.
    std::set<std::pair<std::string, std::string>> done;
    for (const auto& w : writes) {
        const Level* level = &impl_->top;
        Bindings vars;
        for (std::size_t d = 0; level; ++d) {
            Path here = Head(w.path, d);
            Scope scope{&auth, &before, &after, here, &vars, nowMs};
            // The written node and what lies below are judged from the value in hand; the stored
            // state is consulted for the ancestors.
            if (d == w.path.depth()) {
                // A write without a value leaves nothing here to check. Its effect on the
                // ancestors was checked on the way down.
                if (w.value) {
                    // CheckWritten adds to the bindings and points the scope at them, so it works
                    // on its own copy.
                    Bindings copy = vars;
                    if (Status s = impl_->CheckWritten(*level, *w.value, copy, scope)) return s;
                }
                break;
            }
            const std::string& key = w.path.keys()[d];
            // An ancestor is checked once per child key on the way, not once per write: a/x/1 and
            // a/x/2 check the rule of a once, while a/x and a/y check it twice because `closed`
            // looks at that key. The pair is recorded last, after the rule is known to have
            // checks.
            if (const Rule* r = level->rule; r && r->HasChecks() && done.emplace(here.str(), key).second)
                if (Status s = impl_->CheckStored(*r, *level, scope, key)) return s;
            level = level->Step(key, vars);
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------
// Loading.

namespace {

// Holds what the reading of one rules file shares: the name for messages and the defined
// expressions. Its methods report bad input as an Error with the line; YAML exceptions pass
// through to Parse.
struct Loader {
    std::string file;
    // Expressions are parsed against the definitions read so far, so these must be complete before
    // the first rule is read.
    Expr::Defines defines;

    Error Bad(const YAML::Node& at, std::string what) const {
        // yaml-cpp counts lines from 0, messages from 1.
        return Fail(Code::invalid_rules, fmt::format("{} line {}: {}", file, at.Mark().line + 1, std::move(what)));
    }

    Result<std::shared_ptr<const Expr>> Expression(const YAML::Node& n, const std::string& where) {
        if (!n.IsScalar()) return Bad(n, fmt::format("{}: an expression is written as one line of text", where));
        auto e = Expr::Parse(n.Scalar(), defines);
        if (!e) return Bad(n, fmt::format("{}: {}: {}", where, n.Scalar(), e.error().message));
        return e;
    }

    // Reads a number only if it takes up the whole text. Integers are tried first: "12" is an
    // integer, "1.5" stops at the point and is read again as a double, "12a" is neither. An
    // integer too large for 64 bits also becomes a double.
    static std::optional<Value> Number(const std::string& s) {
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
        if (ec == std::errc() && end == s.data() + s.size()) return Value(i);
        double d = 0;
        auto [end2, ec2] = std::from_chars(s.data(), s.data() + s.size(), d);
        // from_chars accepts "inf" and "nan" as well; they are not numbers here.
        if (ec2 == std::errc() && end2 == s.data() + s.size() && std::isfinite(d)) return Value(d);
        return std::nullopt;
    }

    static Value Scalar(const YAML::Node& n) {
        const std::string& s = n.Scalar();
        // yaml-cpp gives a quoted scalar the tag "!", so "5" in quotes stays a string while a
        // plain 5 becomes a number.
        if (n.Tag() != "!") {
            if (auto v = Number(s)) return *v;
            if (s == "true") return true;
            if (s == "false") return false;
            if (s == "null" || s == "~") return nullptr;
        }
        return s;
    }

    Result<std::size_t> Count(const YAML::Node& n, const std::string& where) {
        auto v = n.IsScalar() ? Number(n.Scalar()) : std::nullopt;
        // Goes by how the number is written: "1e3" reads as a double and is refused although it is
        // whole.
        if (!v || !v->is_number_integer() || v->get<std::int64_t>() < 0)
            return Bad(n, fmt::format("{}: expected a whole number of 0 or more", where));
        return static_cast<std::size_t>(v->get<std::int64_t>());
    }

    // Fills `r` from the fields of one entry and stops at the first bad one, leaving `r` half
    // filled; Parse then gives up the whole file.
    Status ReadRule(const std::string& pattern, const YAML::Node& body, Rule& r) {
        if (!body.IsMap()) return Bad(body, fmt::format("the rule of {} is not a map of fields", pattern));
        // Iterating over a YAML map yields a repeated key twice, and the later value would replace
        // the earlier or add to it.
        std::map<std::string, int> seen;
        for (const auto& field : body) {
            std::string name = field.first.Scalar();
            if (auto [it, fresh] = seen.emplace(name, field.first.Mark().line + 1); !fresh)
                return Bad(field.first, fmt::format("{}: {} is given twice (first on line {})", pattern, name, it->second));
            const YAML::Node& v = field.second;
            std::string where = fmt::format("{} {}", pattern, name);
            if (name == "read" || name == "write" || name == "validate") {
                auto e = Expression(v, where);
                if (!e) return e.error();
                (name == "read" ? r.read : name == "write" ? r.write : r.validate) = *e;
            } else if (name == "type") {
                bool found = false;
                for (auto [word, t] : kTypes)
                    if (v.IsScalar() && v.Scalar() == word) {
                        r.type = t;
                        found = true;
                    }
                if (!found)
                    return Bad(v,
                               fmt::format("{}: one of string, number, integer, boolean, object, array, time", where));
            } else if (name == "min" || name == "max") {
                auto n = v.IsScalar() ? Number(v.Scalar()) : std::nullopt;
                if (!n) return Bad(v, fmt::format("{}: expected a number", where));
                (name == "min" ? r.min : r.max) = *n;
            } else if (name == "minLength" || name == "maxLength" || name == "maxSize" || name == "notFuture") {
                auto n = Count(v, where);
                if (!n) return n.error();
                if (name == "minLength")
                    r.minLength = *n;
                else if (name == "maxLength")
                    r.maxLength = *n;
                else if (name == "maxSize")
                    r.maxSize = *n;
                else
                    r.notFutureMs = static_cast<std::int64_t>(*n) * 1000;
            } else if (name == "matches") {
                if (!v.IsScalar()) return Bad(v, fmt::format("{}: expected a regular expression", where));
                // The regex is compiled once, at loading. Its exception must be caught here, since
                // Parse catches those of YAML alone.
                try {
                    r.matches = std::make_shared<std::regex>(v.Scalar(), std::regex::ECMAScript);
                } catch (const std::regex_error& e) {
                    return Bad(v, fmt::format("{}: {} is not a regular expression: {}", where, v.Scalar(), e.what()));
                }
                r.matchesText = v.Scalar();
            } else if (name == "oneOf") {
                // An empty list is refused because CheckNode takes an empty `oneOf` for a rule
                // without that check.
                if (!v.IsSequence() || v.size() == 0)
                    return Bad(v, fmt::format("{}: expected a list of values", where));
                for (const auto& e : v) {
                    if (!e.IsScalar()) return Bad(e, fmt::format("{}: expected plain values", where));
                    r.oneOf.push_back(Scalar(e));
                }
            } else if (name == "required") {
                if (!v.IsSequence()) return Bad(v, fmt::format("{}: expected a list of keys", where));
                for (const auto& e : v) {
                    // CheckKey returns a Status, which is true on failure: the condition reads
                    // "not a scalar, or not a valid key".
                    if (!e.IsScalar() || CheckKey(e.Scalar())) return Bad(e, fmt::format("{}: expected a key", where));
                    r.required.push_back(e.Scalar());
                }
            } else if (name == "index") {
                if (!v.IsSequence()) return Bad(v, fmt::format("{}: expected a list of child keys", where));
                for (const auto& e : v) {
                    if (!e.IsScalar() || CheckKey(e.Scalar())) return Bad(e, fmt::format("{}: expected a key", where));
                    r.index.push_back(e.Scalar());
                }
            } else if (name == "closed") {
                if (!v.IsScalar() || (v.Scalar() != "true" && v.Scalar() != "false"))
                    return Bad(v, fmt::format("{}: expected true or false", where));
                r.closed = v.Scalar() == "true";
            } else {
                // An error rather than a skip, so that a misspelt field cannot silently drop a
                // restriction.
                return Bad(field.first,
                           fmt::format("{}: unknown field \"{}\" (read, write, validate, type, min, max, minLength, "
                                       "maxLength, maxSize, matches, oneOf, notFuture, required, closed, index)",
                                       pattern, name));
            }
        }
        return {};
    }

    // Walks the pattern from the top, making the levels that are missing, and sets the rule on the
    // last. `r` must keep its address for as long as the tree is used, since the level stores a
    // pointer to it.
    Status Place(Level& top, const YAML::Node& at, const Rule& r) {
        Level* level = &top;
        std::set<std::string> bound;
        std::size_t i = 0;
        std::string_view p = r.pattern;
        while (i <= p.size()) {
            std::size_t j = p.find('/', i);
            if (j == std::string_view::npos) j = p.size();
            std::string seg(p.substr(i, j - i));
            i = j + 1;
            if (seg.empty()) continue;
            if (seg[0] == '$') {
                std::string name = seg.substr(1);
                // Letters, digits and underscores, not starting with a digit: $room_2 is a name,
                // $2 and a bare $ are not.
                bool ident = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
                for (char c : name) ident = ident && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
                if (!ident) return Bad(at, fmt::format("{}: {} is not a variable name", r.pattern, seg));
                if (bound.count(name)) return Bad(at, fmt::format("{}: ${} appears twice", r.pattern, name));
                // A level has one variable name, which Step binds. With a second name, the other
                // rule's expressions would look for a variable that is never bound.
                if (level->var && level->varName != name)
                    return Bad(at, fmt::format("{}: ${} stands where another rule has ${}; use one name per level",
                                               r.pattern, name, level->varName));
                if (!level->var) {
                    level->var = std::make_unique<Level>();
                    level->varName = name;
                }
                bound.insert(name);
                level = level->var.get();
            } else {
                if (Status s = CheckKey(seg)) return Bad(at, fmt::format("{}: {}", r.pattern, s.message));
                // The look-up inserts a null pointer for a new key, which the next line fills.
                auto& next = level->literal[seg];
                if (!next) next = std::make_unique<Level>();
                level = next.get();
            }
        }
        // Different spellings can meet here: "a/b" and "/a/b/" lead to the same level.
        if (level->rule) return Bad(at, fmt::format("{} has a rule already (line {})", r.pattern, level->rule->line));
        // A variable that the pattern does not bind is reported at loading instead of turning up
        // when a request is checked.
        for (const auto* e : {&r.read, &r.write, &r.validate}) {
            if (!*e) continue;
            for (const auto& v : (*e)->Variables())
                if (!bound.count(v))
                    return Bad(at, fmt::format("{}: ${} is not a variable of this path", r.pattern, v));
        }
        level->rule = &r;
        return {};
    }
};

}  // namespace

// Builds a fresh Impl and hands it over only when the whole text has been accepted, so an error
// leaves no partly loaded rules behind.
Result<Rules> Rules::Parse(std::string_view yaml, std::string_view fileName) {
    Loader loader{std::string(fileName), {}};
    auto impl = std::make_shared<Impl>();
    impl->file = std::string(fileName);
    try {
        YAML::Node doc = YAML::Load(std::string(yaml));
        if (!doc.IsMap()) return loader.Bad(doc, "expected a map with \"define\" and \"rules\"");
        // The section look-ups below yield one node per name, so a repeated section has to be
        // noticed here.
        std::set<std::string> sections;
        for (const auto& top : doc) {
            std::string name = top.first.Scalar();
            if (name != "define" && name != "rules")
                return loader.Bad(top.first, fmt::format("unknown section \"{}\" (define, rules)", name));
            if (!sections.insert(name).second) return loader.Bad(top.first, fmt::format("{} is given twice", name));
        }
        // Read before the rules wherever it stands in the file. The section is optional.
        if (const YAML::Node defines = doc["define"]) {
            if (!defines.IsMap()) return loader.Bad(defines, "define: expected a map of names to expressions");
            for (const auto& d : defines) {
                std::string name = d.first.Scalar();
                // Parsed before its own name is added, so a definition can use those above it but
                // neither itself nor later ones.
                auto e = loader.Expression(d.second, "define " + name);
                if (!e) return e.error();
                if (!loader.defines.emplace(name, *e).second)
                    return loader.Bad(d.first, fmt::format("{} is defined twice", name));
            }
        }
        const YAML::Node list = doc["rules"];
        if (!list || !list.IsMap()) return loader.Bad(doc, "rules: expected a map of path patterns to rules");
        for (const auto& entry : list) {
            auto r = std::make_unique<Rule>();
            r->pattern = entry.first.Scalar();
            r->line = entry.first.Mark().line + 1;
            if (Status s = loader.ReadRule(r->pattern, entry.second, *r)) return s;
            // The tree takes the rule's address here and the pointer to it is moved into the list
            // afterwards; the Rule itself does not move.
            if (Status s = loader.Place(impl->top, entry.first, *r)) return s;
            impl->rules.push_back(std::move(r));
        }
    } catch (const YAML::Exception& e) {
        return Fail(Code::invalid_rules, fmt::format("{} line {}: {}", fileName, e.mark.line + 1, e.msg));
    }
    Rules rules;
    // Replaces the empty Impl that the default constructor made.
    rules.impl_ = std::move(impl);
    return rules;
}

Result<Rules> Rules::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(Code::not_found, fmt::format("cannot read the rules file {}", file.string()));
    std::stringstream text;
    text << in.rdbuf();
    // A file cut short can still read as rules, and grant more than the whole file would (a condition that
    // loses its "&& ..." line): a rules file ends with the line "...", and one without it is refused.
    std::string_view body = text.view();
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r' || body.back() == ' ')) body.remove_suffix(1);
    // Trailing line ends and spaces are gone by now, so "...\n" and "..." are both accepted. An
    // empty file has an empty last line and is refused.
    std::size_t lastLine = body.find_last_of('\n');
    std::string_view last = lastLine == std::string_view::npos ? body : body.substr(lastLine + 1);
    if (last != "...")
        return Fail(Code::invalid_rules,
                    fmt::format("{} line {}: the file is not whole: its last line must be \"...\", which ends the rules",
                                file.filename().string(), std::count(body.begin(), body.end(), '\n') + 1));
    // Messages carry the file's name without its directory.
    return Parse(text.str(), file.filename().string());
}

}  // namespace database
