/*
 * Parses the text of an access rule into a tree of operations and tests that tree against a scope:
 * the user, the variables, the clock, and the state of the data before and after a write. Parser
 * runs once per text and leaves an immutable tree in the Expr; Test then walks it with a fresh
 * Eval, so nothing is carried from one test to the next. Nodes of the database travel through the
 * evaluation as paths and are read through the scope's readers when their content is needed. A
 * failure at any step stops the walk, and Test answers false, so an expression that cannot be
 * worked out does not grant access. ParseTime backs the language's time() method and turns a
 * timestamp into milliseconds since 1970.
 */
#include "database/Expr.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <regex>

namespace database::rules {

// ---------------------------------------------------------------------------------------------------------
// The language's values while an expression is tested.

namespace {

// A value of the language, tagged by `t`. Only the field belonging to the tag means anything; the
// others keep their defaults. A default-made V is null, which the code uses wherever it writes
// V().
struct V {
    // tInt and tDouble are both "a number" to the author of a rule, but they stay apart here so
    // that 64-bit integers keep their exact value and overflow can be noticed.
    enum T { tNull, tBool, tInt, tDouble, tString, tSnap, tAuth };
    T t = tNull;
    bool b = false;
    std::int64_t i = 0;
    double d = 0;
    std::string s;
    Path path;           // tSnap
    bool after = false;  // tSnap: newData's state rather than data's

    static V Bool(bool x) {
        V v;
        v.t = tBool;
        v.b = x;
        return v;
    }
    static V Int(std::int64_t x) {
        V v;
        v.t = tInt;
        v.i = x;
        return v;
    }
    static V Double(double x) {
        V v;
        v.t = tDouble;
        v.d = x;
        return v;
    }
    static V String(std::string x) {
        V v;
        v.t = tString;
        v.s = std::move(x);
        return v;
    }
    // Holds where the node is, not what it contains. Building one reads nothing, so a chain such
    // as root.child('a').child('b') costs a read only when the final node's value or kind is asked
    // for.
    static V Snap(Path p, bool after) {
        V v;
        v.t = tSnap;
        v.path = std::move(p);
        v.after = after;
        return v;
    }
    bool number() const { return t == tInt || t == tDouble; }
    // Meaningful only when number() is true. Integers beyond 2^53 may be rounded by the cast, so
    // integer pairs are handled separately in Arithmetic instead of passing through here.
    double real() const { return t == tInt ? static_cast<double>(i) : d; }
};

const char* TypeName(V::T t) {
    switch (t) {
        case V::tNull:
            return "null";
        case V::tBool:
            return "a boolean";
        case V::tInt:
        case V::tDouble:
            return "a number";
        case V::tString:
            return "a string";
        case V::tSnap:
            return "a node";
        case V::tAuth:
            return "auth";
    }
    return "?";
}

// Gives the wording used in error messages. Strings come out quoted and escaped as JSON, so the
// text "5" and the number 5 can be told apart in a refusal.
std::string Show(const V& v) {
    switch (v.t) {
        case V::tNull:
            return "null";
        case V::tBool:
            return v.b ? "true" : "false";
        case V::tInt:
            return std::to_string(v.i);
        case V::tDouble:
            return Value(v.d).dump();
        case V::tString:
            // A rules file's literal may hold bytes that are not UTF-8: they are shown replaced.
            return Value(v.s).dump(-1, ' ', false, Value::error_handler_t::replace);
        case V::tSnap:
            return fmt::format("the node {}", v.path.root() ? "/" : v.path.str());
        case V::tAuth:
            return "auth";
    }
    return "?";
}

// Turns a stored scalar into a value of the language; anything that is not a boolean, number or
// string becomes null.
V FromLeaf(const Value& j) {
    if (j.is_boolean()) return V::Bool(j.get<bool>());
    // Floats must be picked out first: is_number() is true for them too, and the next line would
    // cut 2.5 down to 2.
    if (j.is_number_float()) return V::Double(j.get<double>());
    if (j.is_number()) return V::Int(j.get<std::int64_t>());
    if (j.is_string()) return V::String(j.get<std::string>());
    return V();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The syntax tree.

struct Node {
    // The operators from kEq on take two plain values and share the tail of Eval::Run. The ones
    // before it have a case of their own there, and kOr and kAnd need it because their right side
    // may be left unevaluated.
    enum Op {
        kLiteral,
        kVar,
        kAuth,
        kData,
        kNewData,
        kRoot,
        kNow,
        kDefine,
        kMember,  // a.name
        kCall,    // a.name(args)
        kNot,
        kNeg,
        kOr,
        kAnd,
        kEq,
        kNe,
        kLt,
        kLe,
        kGt,
        kGe,
        kAdd,
        kSub,
        kMul,
        kDiv,
        kMod,
    };
    // With these defaults a fresh Node is the literal null, so Primary sets just `literal` for
    // true, false and null and leaves `op` alone.
    Op op = kLiteral;
    V literal;
    // The variable for kVar (without its $), the define for kDefine, and the property or method
    // for kMember and kCall; empty for other operations.
    std::string name;
    std::vector<std::shared_ptr<const Node>> args;  // operands; for kMember and kCall args[0] is the object
    // Set for kDefine. Sharing ownership keeps the define's tree alive even after the map it was
    // looked up in is gone.
    std::shared_ptr<const Expr> define;
    // Set for a call of matches(): the pattern compiled while parsing, so a test does not pay for
    // compiling it again.
    std::shared_ptr<const std::regex> regex;
};

namespace {

// ---------------------------------------------------------------------------------------------------------
// Parsing.

class Parser {
public:
    // Keeps a view of the text and references to both containers, so these must outlive the
    // parser. `vars` is filled as names are met, which means a failed parse can leave some of them
    // in it.
    Parser(std::string_view text, const Expr::Defines& defines, std::set<std::string>& vars)
        : text_(text), defines_(defines), vars_(vars) {}

    // Parses the whole text or nothing: a valid expression followed by leftovers, such as "true
    // true", is an error. Null means failure, with the reason in error(). Below it there is one
    // method per precedence level, from || (loosest) down to Primary, and each asks the next
    // tighter one for its operands.
    std::shared_ptr<const Node> Run() {
        auto n = Or();
        if (!n) return nullptr;
        Skip();
        if (pos_ < text_.size()) return Error(fmt::format("unexpected '{}'", text_[pos_]));
        return n;
    }
    const std::string& error() const { return error_; }

private:
    std::string_view text_;
    const Expr::Defines& defines_;
    std::set<std::string>& vars_;
    std::size_t pos_ = 0;
    std::string error_;
    int depth_ = 0;

    // Parentheses, arguments and unary operators nest by recursion: past this depth the text is refused
    // instead of running the stack out.
    static constexpr int kMaxDepth = 100;
    // Counts one level for as long as it lives. The destructor undoes the count on the early
    // returns too, so parentheses side by side do not add up; only nesting does.
    struct Deeper {
        int& d;
        explicit Deeper(int& depth) : d(depth) { ++d; }
        ~Deeper() { --d; }
    };

    // Keeps the first message, which comes from the innermost place that failed, and returns null
    // so that a caller can report and give up in one statement. Columns count bytes from 1.
    std::shared_ptr<const Node> Error(std::string what) {
        if (error_.empty()) error_ = fmt::format("at column {}: {}", pos_ + 1, what);
        return nullptr;
    }
    void Skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Skips white space and consumes `token` if it comes next; otherwise answers false with the
    // token still unread. Callers can therefore try one operator after another.
    bool Eat(std::string_view token) {
        Skip();
        if (text_.substr(pos_, token.size()) != token) return false;
        // "=" alone, "&" alone and "|" alone are not tokens; keep "<" from eating the "<" of "<=".
        if ((token == "<" || token == ">" || token == "!") && text_.substr(pos_ + 1, 1) == "=") return false;
        pos_ += token.size();
        return true;
    }
    static std::shared_ptr<const Node> Make(Node::Op op, std::vector<std::shared_ptr<const Node>> args) {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    std::shared_ptr<const Node> Or() {
        // One pair of parentheses passes through both Unary and Or and so adds two to the depth,
        // which is why the message halves the limit. A chain of ! or - adds one per sign.
        Deeper deeper(depth_);
        if (depth_ > kMaxDepth) return Error(fmt::format("the expression nests too deeply (at most {} levels of parentheses)", kMaxDepth / 2));
        auto l = And();
        // Looping instead of recursing makes operators of the same level group to the left, as at
        // the levels below: 10 - 4 - 3 is (10 - 4) - 3, which gives 3.
        while (l && Eat("||")) {
            auto r = And();
            if (!r) return nullptr;
            l = Make(Node::kOr, {l, r});
        }
        return l;
    }
    std::shared_ptr<const Node> And() {
        auto l = Equality();
        while (l && Eat("&&")) {
            auto r = Equality();
            if (!r) return nullptr;
            l = Make(Node::kAnd, {l, r});
        }
        return l;
    }
    std::shared_ptr<const Node> Equality() {
        auto l = Relation();
        while (l) {
            Node::Op op;
            if (Eat("=="))
                op = Node::kEq;
            else if (Eat("!="))
                op = Node::kNe;
            else
                break;
            auto r = Relation();
            if (!r) return nullptr;
            l = Make(op, {l, r});
        }
        return l;
    }
    // Chained comparisons parse but do not mean a range: 1 < 2 < 3 becomes (1 < 2) < 3, and
    // testing it fails because a boolean cannot be ordered against a number.
    std::shared_ptr<const Node> Relation() {
        auto l = Sum();
        while (l) {
            Node::Op op;
            if (Eat("<="))
                op = Node::kLe;
            else if (Eat(">="))
                op = Node::kGe;
            else if (Eat("<"))
                op = Node::kLt;
            else if (Eat(">"))
                op = Node::kGt;
            else
                break;
            auto r = Sum();
            if (!r) return nullptr;
            l = Make(op, {l, r});
        }
        return l;
    }
    std::shared_ptr<const Node> Sum() {
        auto l = Product();
        while (l) {
            Node::Op op;
            if (Eat("+"))
                op = Node::kAdd;
            else if (Eat("-"))
                op = Node::kSub;
            else
                break;
            auto r = Product();
            if (!r) return nullptr;
            l = Make(op, {l, r});
        }
        return l;
    }
    std::shared_ptr<const Node> Product() {
        auto l = Unary();
        while (l) {
            Node::Op op;
            if (Eat("*"))
                op = Node::kMul;
            else if (Eat("/"))
                op = Node::kDiv;
            else if (Eat("%"))
                op = Node::kMod;
            else
                break;
            auto r = Unary();
            if (!r) return nullptr;
            l = Make(op, {l, r});
        }
        return l;
    }
    // A sign binds looser than '.' and tighter than the binary operators: -a.length negates the
    // length, and !a == b compares (!a) with b.
    std::shared_ptr<const Node> Unary() {
        Deeper deeper(depth_);
        if (depth_ > kMaxDepth) return Error(fmt::format("the expression nests too deeply (at most {} levels of parentheses)", kMaxDepth / 2));
        if (Eat("!")) {
            auto a = Unary();
            return a ? Make(Node::kNot, {a}) : nullptr;
        }
        if (Eat("-")) {
            auto a = Unary();
            return a ? Make(Node::kNeg, {a}) : nullptr;
        }
        return Postfix();
    }
    // Applies properties and method calls from left to right, wrapping the tree so far as args[0]
    // of the next one. In data.child('a').val() the outermost node is the call of val().
    std::shared_ptr<const Node> Postfix() {
        auto n = Primary();
        while (n && Eat(".")) {
            std::string name = Identifier();
            if (name.empty()) return Error("expected a name after '.'");
            // The opening parenthesis decides between property and method, so `auth.uid` must be
            // written without one and `data.val()` with one. Names are checked here, which makes a
            // misspelt one fail when the rules are parsed and not in the middle of a request.
            if (!Eat("(")) {
                if (name != "uid" && name != "operator" && name != "length")
                    return Error(fmt::format("unknown property '{}' (uid, operator, length; methods take ())", name));
                auto m = std::make_shared<Node>();
                m->op = Node::kMember;
                m->name = name;
                m->args = {n};
                n = m;
                continue;
            }
            static const std::set<std::string, std::less<>> kMethods = {
                "child",    "parent",    "val",        "exists",    "hasChild", "hasChildren",
                "isNumber", "isInteger", "isString",   "isBoolean", "isObject", "isArray",
                "size",     "matches",   "startsWith", "endsWith",  "contains", "time"};
            if (!kMethods.count(name)) return Error(fmt::format("unknown method '{}()'", name));
            auto c = std::make_shared<Node>();
            c->op = Node::kCall;
            c->name = name;
            c->args = {n};
            Skip();
            if (!Eat(")")) {
                do {
                    // An argument is a full expression of its own, starting again at the loosest
                    // level.
                    auto a = Or();
                    if (!a) return nullptr;
                    c->args.push_back(a);
                } while (Eat(","));
                if (!Eat(")")) return Error("expected ')'");
            }
            // args[0] is the object the method is called on, hence the subtraction. hasChildren is
            // the one method left free to take any number of arguments, including none.
            std::size_t argc = c->args.size() - 1;
            bool oneArg = name == "child" || name == "hasChild" || name == "matches" || name == "startsWith" ||
                          name == "endsWith" || name == "contains";
            if (oneArg && argc != 1) return Error(fmt::format("{}() takes one argument", name));
            if (!oneArg && name != "hasChildren" && argc != 0)
                return Error(fmt::format("{}() takes no argument", name));
            if (name == "matches") {
                // The pattern must be known now because it is compiled here. One built from data
                // or by adding strings is refused, since it has no fixed text before the test.
                const Node& a = *c->args[1];
                if (a.op != Node::kLiteral || a.literal.t != V::tString)
                    return Error("matches() takes a quoted pattern");
                try {
                    c->regex = std::make_shared<std::regex>(a.literal.s, std::regex::ECMAScript);
                } catch (const std::regex_error& e) {
                    return Error(
                        fmt::format("the pattern {} is not a regular expression: {}", Show(a.literal), e.what()));
                }
            }
            n = c;
        }
        return n;
    }
    // Reads letters, digits and underscores. An empty answer means no name stands here; if a digit
    // comes first, the position goes back so that nothing but white space was consumed.
    std::string Identifier() {
        Skip();
        std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        if (start < text_.size() && std::isdigit(static_cast<unsigned char>(text_[start]))) {
            pos_ = start;
            return {};
        }
        return std::string(text_.substr(start, pos_ - start));
    }
    // Parses the smallest units: a parenthesised expression, a quoted text, a number, a $variable
    // or a bare name. Parentheses leave no node behind, as the shape of the tree already holds the
    // grouping.
    std::shared_ptr<const Node> Primary() {
        Skip();
        if (pos_ >= text_.size()) return Error("the expression ends too early");
        char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            auto n = Or();
            if (!n) return nullptr;
            if (!Eat(")")) return Error("expected ')'");
            return n;
        }
        if (c == '\'' || c == '"') return StringLiteral(c);
        if (std::isdigit(static_cast<unsigned char>(c))) return Number();
        if (c == '$') {
            ++pos_;
            std::string name = Identifier();
            if (name.empty()) return Error("expected a variable name after '$'");
            // Collected into the Expr's Variables(), so its owner can learn which names a scope
            // has to bind before the expression can be tested.
            vars_.insert(name);
            auto n = std::make_shared<Node>();
            n->op = Node::kVar;
            n->name = name;
            return n;
        }
        std::string name = Identifier();
        if (name.empty()) return Error(fmt::format("unexpected '{}'", c));
        auto n = std::make_shared<Node>();
        if (name == "true" || name == "false") {
            n->literal = V::Bool(name == "true");
        } else if (name == "null") {
            n->literal = V();
        } else if (name == "auth") {
            n->op = Node::kAuth;
        } else if (name == "data") {
            n->op = Node::kData;
        } else if (name == "newData") {
            n->op = Node::kNewData;
        } else if (name == "root") {
            n->op = Node::kRoot;
        } else if (name == "now") {
            n->op = Node::kNow;
        } else if (auto it = defines_.find(name); it != defines_.end()) {
            // Reached after the built-in names have been tried, so a define called `data` or `now`
            // would not replace the built-in one.
            n->op = Node::kDefine;
            n->name = name;
            n->define = it->second;
            // A define runs in the scope of the expression using it, so the variables it needs
            // become variables of that expression as well.
            vars_.insert(it->second->Variables().begin(), it->second->Variables().end());
        } else {
            // Moves back over the name so that the reported column is where it starts.
            pos_ -= name.size();
            return Error(fmt::format("unknown name '{}'", name));
        }
        return n;
    }
    std::shared_ptr<const Node> StringLiteral(char quote) {
        ++pos_;
        std::string s;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            char c = text_[pos_++];
            // A backslash takes the next character as it is and has no other meaning: there is no
            // newline or tab escape. In a pattern the backslash itself must be escaped, as '\d'
            // yields just d while '\\d' yields \d.
            if (c == '\\' && pos_ < text_.size()) c = text_[pos_++];
            s += c;
        }
        if (pos_ >= text_.size()) return Error("a quoted text is not closed");
        ++pos_;
        auto n = std::make_shared<Node>();
        n->literal = V::String(std::move(s));
        return n;
    }
    // The loop gathers what looks like a number and from_chars decides. Text such as 1.2.3 or 1e
    // is gathered whole, then refused because from_chars stops before its end. A dot without a
    // digit after it is left for Postfix.
    std::shared_ptr<const Node> Number() {
        std::size_t start = pos_;
        bool real = false;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '.' && pos_ + 1 < text_.size() &&
                       std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
                real = true;
                ++pos_;
            } else if ((c == 'e' || c == 'E')) {
                real = true;
                ++pos_;
                if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            } else {
                break;
            }
        }
        std::string_view digits = text_.substr(start, pos_ - start);
        auto n = std::make_shared<Node>();
        if (real) {
            double d = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
            if (ec != std::errc() || end != digits.data() + digits.size()) return Error("a malformed number");
            n->literal = V::Double(d);
        } else {
            std::int64_t i = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
            // The sign is not part of the literal but a Unary operator around it, so the magnitude
            // alone has to fit in 64 bits: 9223372036854775807 is the largest integer that can be
            // written.
            if (ec != std::errc() || end != digits.data() + digits.size()) return Error("a number out of range");
            n->literal = V::Int(i);
        }
        return n;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Testing.

class Eval {
public:
    // Keeps a reference to the scope, which must outlive the test.
    explicit Eval(const Scope& s) : s_(s) {}
    // The first failure of the test. It is not cleared, and each caller passes the false result
    // on, so once it is set the evaluation is over. SnapshotCall and Call rely on it being empty
    // up to that point.
    std::string error;

    // Evaluates `n` into `out`. False means the expression failed, not that it is false: `error`
    // is then set and `out` must not be used. The difference matters under !, where a failed
    // operand stays a failure instead of turning into true.
    bool Run(const Node& n, V& out) {
        switch (n.op) {
            case Node::kLiteral:
                out = n.literal;
                return true;
            case Node::kVar: {
                if (s_.vars)
                    for (const auto& [name, key] : *s_.vars)
                        if (name == n.name) {
                            out = V::String(key);
                            return true;
                        }
                // An unbound variable fails the test instead of reading as null, which could have
                // made a comparison with null succeed.
                return Fail(fmt::format("${} is not bound here", n.name));
            }
            case Node::kAuth:
                // Null when there is neither a user id nor operator rights, so that `auth != null`
                // tells whether somebody is signed in.
                out = V();
                if (s_.auth && (!s_.auth->uid.empty() || s_.auth->op)) out.t = V::tAuth;
                return true;
            case Node::kData:
                out = V::Snap(s_.here, false);
                return true;
            case Node::kNewData:
                out = V::Snap(s_.here, true);
                return true;
            case Node::kRoot:
                // `root` reads the state before the write, like `data`. The new state of other
                // places is reached from newData, through parent() and child().
                out = V::Snap(Path(), false);
                return true;
            case Node::kNow:
                out = V::Int(s_.now);
                return true;
            case Node::kDefine:
                // The define's tree runs as a unit in the current scope. It keeps its own
                // grouping, as if in parentheses, and may even give a node on which further
                // methods are called.
                return Run(n.define->tree(), out);
            case Node::kMember:
                return Member(n, out);
            case Node::kCall:
                return Call(n, out);
            case Node::kNot: {
                V a;
                if (!Run(*n.args[0], a) || !Truth(a, "!")) return false;
                out = V::Bool(!a.b);
                return true;
            }
            case Node::kNeg: {
                V a;
                if (!Run(*n.args[0], a) || !Leaf(a)) return false;
                // The smallest 64-bit integer has no positive counterpart, and negating it would
                // be undefined behaviour; it goes to the double branch below.
                if (a.t == V::tInt && a.i != std::numeric_limits<std::int64_t>::min())
                    out = V::Int(-a.i);
                else if (a.number())
                    out = V::Double(-a.real());
                else
                    return Fail(fmt::format("- takes a number, not {}", TypeName(a.t)));
                return true;
            }
            case Node::kOr:
            case Node::kAnd: {
                V a;
                if (!Run(*n.args[0], a) || !Truth(a, n.op == Node::kOr ? "||" : "&&")) return false;
                // Stops at a true left side of || and a false one of &&. The right side is then
                // not run, so it cannot fail: in `data.isNumber() && data.val() > 3` an absent
                // node gives false and not an error.
                if (a.b == (n.op == Node::kOr)) {
                    out = a;
                    return true;
                }
                V b;
                if (!Run(*n.args[1], b) || !Truth(b, n.op == Node::kOr ? "||" : "&&")) return false;
                out = b;
                return true;
            }
            default:
                break;
        }
        V a, b;
        // Both operands are worked out and nodes are replaced by their values before the operator
        // is looked at, so `data == 5` means the same as `data.val() == 5`.
        if (!Run(*n.args[0], a) || !Run(*n.args[1], b) || !Leaf(a) || !Leaf(b)) return false;
        switch (n.op) {
            case Node::kEq:
                out = V::Bool(Equal(a, b));
                return true;
            case Node::kNe:
                out = V::Bool(!Equal(a, b));
                return true;
            case Node::kLt:
            case Node::kLe:
            case Node::kGt:
            case Node::kGe: {
                int c;
                if (!Order(a, b, c)) return false;
                bool r = n.op == Node::kLt ? c < 0 : n.op == Node::kLe ? c <= 0 : n.op == Node::kGt ? c > 0 : c >= 0;
                out = V::Bool(r);
                return true;
            }
            default:
                return Arithmetic(n.op, a, b, out);
        }
    }

private:
    const Scope& s_;

    bool Fail(std::string what) {
        if (error.empty()) error = std::move(what);
        return false;
    }
    // Conditions must be real booleans; no other value is taken as true or false. A node is
    // refused too, so a stored flag needs val() when it stands beside &&, || or !.
    bool Truth(const V& v, const char* op) {
        if (v.t == V::tBool) return true;
        return Fail(fmt::format("{} takes true or false, not {}", op, Show(v)));
    }
    // Picks the reader of the state the node belongs to. The scope must supply the one for each
    // state the expression reads.
    Reader& State(const V& snap) { return snap.after ? *s_.after : *s_.before; }

public:
    // A node used where a plain value is wanted stands for its value.
    bool Leaf(V& v) {
        if (v.t != V::tSnap) return true;
        auto info = State(v).Info(v.path);
        if (!info) return Fail(info.error().message);
        if (info->kind == NodeInfo::Kind::array || info->kind == NodeInfo::Kind::object)
            return Fail(fmt::format("{} holds an {}, not a single value", Show(v),
                                    info->kind == NodeInfo::Kind::array ? "array" : "object"));
        v = FromLeaf(info->leaf);
        return true;
    }

private:
    static bool Equal(const V& a, const V& b) {
        // Each number is passed on in its own kind. Turning both into doubles first would make
        // 9007199254740992 and 9007199254740993 equal.
        if (a.number() && b.number()) return CompareNumbers(Json(a), Json(b)) == 0;
        // Values of different kinds are simply unequal, which is not a failure; this is what lets
        // any value be compared with null.
        if (a.t != b.t) return false;
        switch (a.t) {
            case V::tNull:
                return true;
            case V::tBool:
                return a.b == b.b;
            case V::tString:
                return a.s == b.s;
            default:
                return false;
        }
    }
    static Value Json(const V& v) { return v.t == V::tInt ? Value(v.i) : Value(v.d); }

    bool Order(const V& a, const V& b, int& c) {
        if (a.number() && b.number()) {
            c = CompareNumbers(Json(a), Json(b));
            return true;
        }
        if (a.t == V::tString && b.t == V::tString) {
            // Byte order, not alphabetical order: "Z" comes before "a".
            c = a.s.compare(b.s);
            return true;
        }
        // Null has no place in an order, so `data.val() > 3` on an absent node fails the
        // expression instead of giving false.
        return Fail(fmt::format("cannot order {} against {}", Show(a), Show(b)));
    }

    // A double keeps its decimal point, so 2 gives "2" but 2.0 gives "2.0". The difference shows
    // in joined strings and in the paths made from numeric keys.
    static std::string NumberText(const V& v) { return v.t == V::tInt ? std::to_string(v.i) : Value(v.d).dump(); }

    bool Arithmetic(Node::Op op, const V& a, const V& b, V& out) {
        // One string operand makes + a join: 'wave' + 3 gives "wave3". The other side may be a
        // string or a number; null and booleans fail.
        if (op == Node::kAdd && (a.t == V::tString || b.t == V::tString)) {
            auto text = [&](const V& v, std::string& s) {
                if (v.t == V::tString)
                    s = v.s;
                else if (v.number())
                    s = NumberText(v);
                else
                    return Fail(fmt::format("cannot add {} to a string", Show(v)));
                return true;
            };
            std::string x, y;
            if (!text(a, x) || !text(b, y)) return false;
            out = V::String(x + y);
            return true;
        }
        if (!a.number() || !b.number())
            return Fail(fmt::format("arithmetic takes numbers, not {} and {}", Show(a), Show(b)));
        if (a.t == V::tInt && b.t == V::tInt) {
            std::int64_t r = 0;
            bool overflow = false;
            switch (op) {
                case Node::kAdd:
                    overflow = __builtin_add_overflow(a.i, b.i, &r);
                    break;
                case Node::kSub:
                    overflow = __builtin_sub_overflow(a.i, b.i, &r);
                    break;
                case Node::kMul:
                    overflow = __builtin_mul_overflow(a.i, b.i, &r);
                    break;
                case Node::kMod:
                    if (b.i == 0) return Fail("% by zero");
                    // The remainder by -1 is 0 for whichever integer, and computing it for the
                    // smallest one would overflow in the division behind it.
                    if (b.i == -1)
                        r = 0;
                    else
                        r = a.i % b.i;
                    break;
                default:
                    if (b.i == 0) return Fail("division by zero");
                    // An exact quotient stays an integer and another becomes a double: 6 / 2 is 3
                    // and 7 / 2 is 3.5. A divisor of -1 goes to doubles, because the smallest
                    // integer divided by -1 does not fit in 64 bits.
                    if (b.i != -1 && a.i % b.i == 0) {
                        r = a.i / b.i;
                        break;
                    }
                    out = V::Double(static_cast<double>(a.i) / static_cast<double>(b.i));
                    return true;
            }
            if (overflow) return Fail("an integer beyond the 64-bit range");
            out = V::Int(r);
            return true;
        }
        double x = a.real(), y = b.real();
        switch (op) {
            case Node::kAdd:
                out = V::Double(x + y);
                break;
            case Node::kSub:
                out = V::Double(x - y);
                break;
            case Node::kMul:
                out = V::Double(x * y);
                break;
            case Node::kMod:
                return Fail("% takes integers");
            default:
                if (y == 0) return Fail("division by zero");
                out = V::Double(x / y);
        }
        // Catches infinities from overflow and NaN, so later comparisons and text see finite
        // results.
        if (!std::isfinite(out.d)) return Fail("a number beyond the double range");
        return true;
    }

    bool Member(const Node& n, V& out) {
        V a;
        if (!Run(*n.args[0], a)) return false;
        if (n.name == "uid" || n.name == "operator") {
            // Asking a null auth for uid fails the whole expression. A rule that wants to allow
            // other cases has to test `auth != null` first.
            if (a.t == V::tNull) return Fail(fmt::format("auth.{}: nobody is signed in", n.name));
            if (a.t != V::tAuth) return Fail(fmt::format(".{} is a property of auth", n.name));
            if (n.name == "operator")
                out = V::Bool(s_.auth->op);
            else
                out = s_.auth->uid.empty() ? V() : V::String(s_.auth->uid);
            return true;
        }
        // The parser admits three property names, so what remains here is `length`. It works on a
        // node that holds a string as well.
        if (!Leaf(a)) return false;
        if (a.t != V::tString) return Fail(fmt::format(".length is a property of strings, not of {}", Show(a)));
        out = V::Int(static_cast<std::int64_t>(CharCount(a.s)));
        return true;
    }

    bool Call(const Node& n, V& out) {
        V a;
        if (!Run(*n.args[0], a)) return false;
        const std::string& m = n.name;
        std::vector<V> args;
        for (std::size_t i = 1; i < n.args.size(); ++i) {
            V v;
            // Arguments are reduced to plain values, so a node may serve as a key:
            // root.child(data) looks up the child named by data's value. The object itself stays a
            // node until SnapshotCall has seen it.
            if (!Run(*n.args[i], v) || !Leaf(v)) return false;
            args.push_back(std::move(v));
        }
        // True means the method was dealt with, well or badly, and `error` tells which. False
        // leaves it to the value: data.startsWith('a') goes on with the string stored at the node.
        if (a.t == V::tSnap && SnapshotCall(m, a, args, out)) return error.empty();
        if (!error.empty()) return false;
        if (!Leaf(a)) return false;
        if (m == "time") {
            // A value that is not a string, or not a timestamp ParseTime accepts, gives null.
            // Ordering that against `now` fails, so a malformed time does not pass such a check.
            out = V();
            if (a.t == V::tString)
                if (auto t = ParseTime(a.s)) out = V::Int(*t);
            return true;
        }
        if (a.t != V::tString) return Fail(fmt::format("{}() is a method of strings or nodes, not of {}", m, Show(a)));
        if (m == "matches") {
            // Searches anywhere in the string: 'abc' matches 'b'. A pattern meant for the whole
            // string needs ^ and $.
            out = V::Bool(std::regex_search(a.s, *n.regex));
            return true;
        }
        if (args[0].t != V::tString) return Fail(fmt::format("{}() takes a string", m));
        const std::string& x = args[0].s;
        if (m == "startsWith")
            out = V::Bool(a.s.compare(0, x.size(), x) == 0);
        else if (m == "endsWith")
            out = V::Bool(a.s.size() >= x.size() && a.s.compare(a.s.size() - x.size(), x.size(), x) == 0);
        else if (m == "contains")
            out = V::Bool(a.s.find(x) != std::string::npos);
        else
            return Fail(fmt::format("{}() is a method of nodes, not of {}", m, Show(a)));
        return true;
    }

    // The methods of nodes; false (and no error) for a method that is the node's value's.
    bool SnapshotCall(const std::string& m, const V& a, const std::vector<V>& args, V& out) {
        // Turns a key into a path below the node. A numeric key goes by its text, so child(4 / 2)
        // is the child "2" while child(2.0) asks for "2.0". On failure it sets `error` and answers
        // false.
        auto childPath = [&](const V& key, Path& p) {
            if (key.t != V::tString && !key.number())
                return Fail(fmt::format("{}() takes a key, not {}", m, Show(key)));
            auto sub = Path::Parse(key.t == V::tString ? key.s : NumberText(key));
            if (!sub) return Fail(sub.error().message);
            p = a.path.Join(*sub);
            return true;
        };
        if (m == "child") {
            Path p;
            if (!childPath(args[0], p)) return true;
            out = V::Snap(std::move(p), a.after);
            return true;
        }
        if (m == "parent") {
            // The comma records the failure and then answers true, meaning that the method was
            // handled here. Answering false would send Call on to the string methods.
            if (a.path.root()) return Fail("the root has no parent"), true;
            out = V::Snap(a.path.Parent(), a.after);
            return true;
        }
        auto info = [&](const Path& p, NodeInfo& i) {
            auto r = State(a).Info(p);
            if (!r) return Fail(r.error().message);
            i = std::move(*r);
            return true;
        };
        // A stored null counts as absent, so exists(), hasChild() and hasChildren(...) agree with
        // a read, which shows null for both.
        auto present = [](const NodeInfo& i) {
            return i.kind != NodeInfo::Kind::absent && i.kind != NodeInfo::Kind::null;
        };
        NodeInfo i;
        if (m == "val") {
            if (!info(a.path, i)) return true;
            if (i.kind == NodeInfo::Kind::array || i.kind == NodeInfo::Kind::object)
                return Fail(fmt::format("val() of {}: it holds an {}", Show(a),
                                        i.kind == NodeInfo::Kind::array ? "array" : "object")),
                       true;
            out = FromLeaf(i.leaf);
            return true;
        }
        if (m == "exists" || m == "isNumber" || m == "isInteger" || m == "isString" || m == "isBoolean" ||
            m == "isObject" || m == "isArray") {
            if (!info(a.path, i)) return true;
            bool r = false;
            if (m == "exists")
                r = present(i);
            else if (m == "isNumber")
                r = i.kind == NodeInfo::Kind::number;
            else if (m == "isInteger")
                r = i.kind == NodeInfo::Kind::number && !i.leaf.is_number_float();
            else if (m == "isString")
                r = i.kind == NodeInfo::Kind::string;
            else if (m == "isBoolean")
                r = i.kind == NodeInfo::Kind::boolean;
            else if (m == "isObject")
                r = i.kind == NodeInfo::Kind::object;
            else
                r = i.kind == NodeInfo::Kind::array;
            out = V::Bool(r);
            return true;
        }
        if (m == "hasChild") {
            Path p;
            if (!childPath(args[0], p) || !info(p, i)) return true;
            out = V::Bool(present(i));
            return true;
        }
        if (m == "hasChildren") {
            if (args.empty()) {
                auto count = State(a).ChildCount(a.path);
                if (!count) return Fail(count.error().message), true;
                out = V::Bool(*count > 0);
                return true;
            }
            // With keys given, all of them must be present. The loop ends at the first missing
            // one, so the keys after it are neither parsed nor read.
            for (const auto& key : args) {
                Path p;
                if (!childPath(key, p) || !info(p, i)) return true;
                if (!present(i)) {
                    out = V::Bool(false);
                    return true;
                }
            }
            out = V::Bool(true);
            return true;
        }
        if (m == "size") {
            if (!info(a.path, i)) return true;
            if (i.kind == NodeInfo::Kind::string) {
                out = V::Int(static_cast<std::int64_t>(CharCount(i.leaf.get_ref<const std::string&>())));
            } else if (i.kind == NodeInfo::Kind::array || i.kind == NodeInfo::Kind::object) {
                auto count = State(a).ChildCount(a.path);
                if (!count) return Fail(count.error().message), true;
                out = V::Int(static_cast<std::int64_t>(*count));
            } else {
                // A number, a boolean or an absent node has size 0 and is not a failure, unlike
                // .length, which insists on a string.
                out = V::Int(0);
            }
            return true;
        }
        return false;
    }
};

}  // namespace

Expr::~Expr() = default;

// Answers an expression that can no longer be changed, or invalid_rules with the parser's message.
// On failure the half-filled Expr is dropped along with the variables gathered so far.
Result<std::shared_ptr<const Expr>> Expr::Parse(std::string_view text, const Defines& defines) {
    // Made before the parser, which writes straight into its vars_.
    auto e = std::shared_ptr<Expr>(new Expr());
    Parser p(text, defines, e->vars_);
    e->root_ = p.Run();
    if (!e->root_) return Fail(Code::invalid_rules, p.error());
    e->text_ = std::string(text);
    return std::shared_ptr<const Expr>(std::move(e));
}

// True only if the expression runs without failure and gives the boolean true. When the answer is
// false, `why`, if given, tells whether the expression failed, gave something else or was plainly
// false; on true it is left as it was.
bool Expr::Test(const Scope& scope, std::string* why) const {
    Eval eval(scope);
    V v;
    // The result may be a node: an expression that is just `data` passes if the node holds true.
    if (!eval.Run(*root_, v) || !eval.Leaf(v)) {
        if (why) *why = fmt::format("{} failed: {}", text_, eval.error);
        return false;
    }
    if (v.t != V::tBool) {
        if (why) *why = fmt::format("{} gives {}, not true or false", text_, Show(v));
        return false;
    }
    if (!v.b && why) *why = fmt::format("{} is false", text_);
    return v.b;
}

// Reads "2024-05-01T12:00:00" with an optional fraction and an optional Z or offset. A space may
// stand for the T, and a time without a zone is taken as UTC. Anything else, trailing characters
// included, gives nothing.
std::optional<std::int64_t> ParseTime(std::string_view t) {
    // Accepts the text still wrapped in its JSON quotes.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    // Reads exactly `n` digits at `at`. The bounds check lets it be called before the length of
    // the text is known, as the first condition below does.
    auto num = [&](std::size_t at, std::size_t n, int& out) {
        if (at + n > t.size()) return false;
        out = 0;
        for (std::size_t k = at; k < at + n; ++k) {
            if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
            out = out * 10 + (t[k] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!num(0, 4, y) || t.size() < 19 || t[4] != '-' || !num(5, 2, mo) || t[7] != '-' || !num(8, 2, d) ||
        (t[10] != 'T' && t[10] != ' ') || !num(11, 2, h) || t[13] != ':' || !num(14, 2, mi) || t[16] != ':' ||
        !num(17, 2, s))
        return std::nullopt;
    // Second 60 is let through for leap seconds and counts as second 0 of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t i = 19;
    std::int64_t ms = 0;
    if (i < t.size() && t[i] == '.') {
        ++i;
        std::size_t start = i;
        // The first three decimals give the milliseconds: ".5" adds 500 and ".123456" adds 123,
        // since the scale has dropped to 0 by the fourth digit.
        int scale = 100;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ms += (t[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == start) return std::nullopt;
    }
    std::int64_t offset = 0;
    if (i < t.size()) {
        if (t[i] == 'Z' && i + 1 == t.size()) {
            ++i;
        } else if ((t[i] == '+' || t[i] == '-') && t.size() == i + 6 && t[i + 3] == ':') {
            int oh, om;
            if (!num(i + 1, 2, oh) || !num(i + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
            // The offset is how far local time runs ahead of UTC, so it is subtracted at the end:
            // 12:00:00+02:00 has an offset of 7200000 ms and means 10:00 UTC.
            offset = (oh * 60 + om) * 60000LL * (t[i] == '+' ? 1 : -1);
            i = t.size();
        } else {
            return std::nullopt;
        }
    }
    // Days from 1970-01-01 in the proleptic Gregorian calendar.
    int yy = mo <= 2 ? y - 1 : y;
    // The calendar repeats every 400 years. The year counts from March here, so January and
    // February belong to the year before and a leap day falls at its end. The -399 makes the
    // division round down for a negative year.
    int era = (yy >= 0 ? yy : yy - 399) / 400;
    int yoe = yy - era * 400;
    // Days since 1 March, without a table of month lengths: January is month 10 of the shifted
    // year, so 1 January gives (153 * 10 + 2) / 5 = 306.
    int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 is the distance from 1 March of year 0 to 1 January
    // 1970. For that date era is 4 and doe is 135080, and 584388 + 135080 - 719468 is 0.
    std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL + ms - offset;
}

}  // namespace database::rules
