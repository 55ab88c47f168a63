/*
 * Turns JSON text into values, normalises values into the form that is stored, estimates their
 * size as text and in memory, and defines when values are the same and how values and keys are
 * ordered. ParseJson only parses: its result still holds unsigned integers and null members, which
 * CheckValue then converts, drops or refuses. The comparisons rely on that form, since they read
 * integers as signed 64-bit and expect no NaN. Equality and order are separate notions: 1 and 1.0
 * tie in CompareValues but differ in SameValue. The functions share no state, so they can run on
 * several threads over different values.
 */
#include "database/Value.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "database/Path.h"

namespace database {

std::string_view CodeName(Code code) {
    switch (code) {
        case Code::ok:
            return "ok";
        case Code::invalid_path:
            return "invalid_path";
        case Code::invalid_value:
            return "invalid_value";
        case Code::invalid_query:
            return "invalid_query";
        case Code::too_large:
            return "too_large";
        case Code::permission_denied:
            return "permission_denied";
        case Code::not_found:
            return "not_found";
        case Code::conflict:
            return "conflict";
        case Code::aborted:
            return "aborted";
        case Code::unavailable:
            return "unavailable";
        case Code::invalid_rules:
            return "invalid_rules";
    }
    // Reached only by a number that is none of the cases above. The switch has no default, so a
    // compiler that checks enum switches can point out a Code added without a name.
    return "unknown";
}

std::string Error::Text() const {
    if (code == Code::ok) return "ok";
    return fmt::format("{}: {}", CodeName(code), message);
}

// Checks `v` and rewrites it in place, so after a failure it may already be partly changed.
// `depth` is the level `v` itself sits at; each array or object adds one for its contents, and a
// value exactly at kMaxDepth still passes.
Status CheckValue(Value& v, std::size_t depth) {
    if (depth > Limits::kMaxDepth)
        return Fail(Code::too_large,
                    fmt::format("the value nests deeper than {} keys below the root", Limits::kMaxDepth));
    switch (v.type()) {
        case Value::value_t::null:
        case Value::value_t::boolean:
        case Value::value_t::number_integer:
            return {};
        case Value::value_t::number_unsigned: {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return Fail(Code::invalid_value, fmt::format("the integer {} is beyond the 64-bit signed range", u));
            // Leaves signed integers as the one integer type in a checked value, which
            // CompareNumbers counts on.
            v = static_cast<std::int64_t>(u);
            return {};
        }
        case Value::value_t::number_float:
            if (!std::isfinite(v.get<double>()))
                return Fail(Code::invalid_value, "a number is not finite (NaN or infinity)");
            return {};
        case Value::value_t::string:
            if (!ValidUtf8(v.get_ref<const std::string&>()))
                return Fail(Code::invalid_value, "a string is not valid UTF-8 text");
            return {};
        case Value::value_t::array:
            for (auto& e : v)
                if (Status s = CheckValue(e, depth + 1)) return s;
            return {};
        case Value::value_t::object: {
            // A member holding null is no member: null is what an absent node reads as.
            for (auto it = v.begin(); it != v.end();) {
                if (it->is_null()) {
                    // erase answers the member after the removed one, so stepping on as well would
                    // skip one. Only members that are null beforehand go: {"a":{"b":null}} becomes
                    // {"a":{}}, with the emptied object kept. Nulls in arrays stay, as removing
                    // them would shift the later elements.
                    it = v.erase(it);
                    continue;
                }
                if (Status s = CheckKey(it.key())) return Fail(Code::invalid_value, s.message);
                if (Status s = CheckValue(*it, depth + 1)) return s;
                ++it;
            }
            return {};
        }
        default:
            return Fail(Code::invalid_value, "binary values cannot be stored");
    }
}

// An estimate of the compact text's length, not the exact figure: strings count their raw bytes
// and two quotes, and every element counts a comma, the last too. {"a":[1,2]} gives 6 for the
// array and 2 + 1 + 4 + 6 = 13 in all, for 11 characters of text. Counting stops once a container
// passes `cap`, so a result above `cap` means only "too big".
std::size_t JsonSize(const Value& v, std::size_t cap) {
    switch (v.type()) {
        case Value::value_t::null:
            return 4;
        case Value::value_t::boolean:
            return v.get<bool>() ? 4 : 5;
        case Value::value_t::number_integer:
            return fmt::formatted_size("{}", v.get<std::int64_t>());
        case Value::value_t::number_unsigned:
            return fmt::formatted_size("{}", v.get<std::uint64_t>());
        case Value::value_t::number_float:
            // The longest a double gets with 17 significant digits, as in
            // -1.7976931348623157e+308.
            return 24;
        case Value::value_t::string:
            return v.get_ref<const std::string&>().size() + 2;
        case Value::value_t::array: {
            std::size_t n = 2;
            for (const auto& e : v) {
                n += JsonSize(e, cap) + 1;
                if (n > cap) return n;
            }
            return n;
        }
        case Value::value_t::object: {
            std::size_t n = 2;
            for (auto it = v.begin(); it != v.end(); ++it) {
                // The 4 are the key's two quotes, the colon and a comma.
                n += it.key().size() + 4 + JsonSize(*it, cap);
                if (n > cap) return n;
            }
            return n;
        }
        default:
            return 0;
    }
}

namespace {
// What one allocation costs beside its contents (the allocator's header and rounding), and the characters a
// string holds without one.
constexpr std::size_t kAllocation = 16;
constexpr std::size_t kShortString = 15;
// A string of 15 characters adds nothing, as it lies inside the string object; one of 20 with a
// capacity of 20 adds 20 + 1 + 16 = 37.
std::size_t StringBytes(const std::string& s) { return s.size() > kShortString ? s.capacity() + 1 + kAllocation : 0; }
}  // namespace

std::size_t ValueBytes(const Value& v) {
    std::size_t n = sizeof(Value);
    switch (v.type()) {
        case Value::value_t::string:
            return n + sizeof(std::string) + kAllocation + StringBytes(v.get_ref<const std::string&>());
        case Value::value_t::array: {
            const auto& items = v.get_ref<const Value::array_t&>();
            // One allocation for the vector object and one for its buffer, whose unused slots are
            // counted here; the used slots are counted by the recursion, which starts from
            // sizeof(Value).
            n += sizeof(items) + kAllocation + kAllocation + (items.capacity() - items.size()) * sizeof(Value);
            for (const auto& e : items) n += ValueBytes(e);
            return n;
        }
        case Value::value_t::object: {
            const auto& members = v.get_ref<const Value::object_t&>();
            using Member = Value::object_t::value_type;
            n += sizeof(members) + kAllocation + kAllocation + (members.capacity() - members.size()) * sizeof(Member);
            // ValueBytes(e) already includes the Value inside the member, so its size is taken off
            // sizeof(Member) to avoid counting it twice.
            for (const auto& [key, e] : members)
                n += sizeof(Member) - sizeof(Value) + StringBytes(key) + ValueBytes(e);
            return n;
        }
        default:
            return n;
    }
}

Result<Value> ParseJson(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes)
        return Fail(Code::too_large, fmt::format("the JSON text is {} bytes; at most {} are taken", text.size(), maxBytes));
    // A NUL byte ends the text for some readers and not for others: a text holding one is refused whole.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        return Fail(Code::invalid_value, fmt::format("not JSON text: a NUL byte at byte {}", nul + 1));
    // Nesting is counted before parsing, so no text can make the parser or the tree go deep.
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it are not counted as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > Limits::kMaxDepth)
                return Fail(Code::too_large, fmt::format("the JSON text nests deeper than {}", Limits::kMaxDepth));
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        return Fail(Code::invalid_value, fmt::format("not JSON text: {}", e.what()));
    }
}

bool SameValue(const Value& a, const Value& b) {
    // Unsigned and signed integers are one type here: the parser makes the first of what the store gives back
    // as the second.
    bool ai = a.is_number_integer(), bi = b.is_number_integer();
    // An integer is never the same as a float, even where the numbers are equal.
    if (ai || bi) return ai && bi && a == b;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Value::value_t::array: {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (!SameValue(a[i], b[i])) return false;
            return true;
        }
        case Value::value_t::object: {
            if (a.size() != b.size()) return false;
            // Members are compared pairwise in iteration order, so both objects must yield their
            // keys in the same order to match. The size check above keeps `j` in range.
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !SameValue(*i, *j)) return false;
            return true;
        }
        case Value::value_t::number_float: {
            // Bitwise, so that 0.0 and -0.0 differ as their text does.
            double x = a.get<double>(), y = b.get<double>();
            return x == y && std::signbit(x) == std::signbit(y);
        }
        default:
            return a == b;
    }
}

namespace {

// The order between types: null, false, true, numbers, strings, arrays, objects. False and true
// have ranks of their own, so CompareValues never needs to look inside a boolean.
int Rank(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
            return 0;
        case Value::value_t::boolean:
            return v.get<bool>() ? 2 : 1;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return 3;
        case Value::value_t::string:
            return 4;
        case Value::value_t::array:
            return 5;
        default:
            return 6;
    }
}

template <class T>
int Cmp(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// An integer against a double, exactly (a cast either way would round one of them).
int CompareIntDouble(std::int64_t i, double d) {
    // These bounds are -2^63 and 2^63, both exact as doubles. They come before the cast because
    // converting a double outside the range of int64 is undefined; `d` must not be NaN, which
    // passes both tests.
    if (d >= 9223372036854775808.0) return -1;
    if (d < -9223372036854775808.0) return 1;
    auto t = static_cast<std::int64_t>(d);  // toward zero
    // No integer lies strictly between `t` and `d`, so when `i` differs from `t` the answer is the
    // same as against `d`. When they are equal the fraction decides: 2 against 2.5 leaves 0.5 and
    // gives -1, while -2 against -2.5 leaves -0.5 and gives 1.
    if (i != t) return Cmp(i, t);
    double frac = d - static_cast<double>(t);
    return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

}  // namespace

int CompareNumbers(const Value& a, const Value& b) {
    bool ai = !a.is_number_float(), bi = !b.is_number_float();
    if (ai && bi) return Cmp(a.get<std::int64_t>(), b.get<std::int64_t>());
    if (!ai && !bi) return Cmp(a.get<double>(), b.get<double>());
    if (ai) return CompareIntDouble(a.get<std::int64_t>(), b.get<double>());
    return -CompareIntDouble(b.get<std::int64_t>(), a.get<double>());
}

int CompareValues(const Value& a, const Value& b) {
    int ra = Rank(a), rb = Rank(b);
    if (ra != rb) return Cmp(ra, rb);
    if (ra == 3) return CompareNumbers(a, b);
    if (ra == 4) {
        // Compares bytes, without regard to language or case; for valid UTF-8 this is the order of
        // the code points.
        int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Two arrays, or two objects, tie whatever they contain, so a caller that needs a full order
    // must break ties itself, for instance by key.
    return 0;
}

bool IntegerKey(std::string_view key, std::int64_t* number) {
    // 20 characters is the longest a signed 64-bit integer gets: a minus sign and 19 digits. A
    // shorter text can still overflow, which from_chars reports below.
    if (key.empty() || key.size() > 20) return false;
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (ec != std::errc() || end != key.data() + key.size()) return false;
    // Only the canonical form: no leading zeros, no "-0", no '+'.
    std::size_t digits = key[0] == '-' ? 1 : 0;
    // One spelling per integer means that CompareKeys answers 0 only for identical keys. "0" and
    // "-5" pass; "007", "-0" and "-05" count as plain text. `number` is written only on success.
    if (key.size() == digits || (key[digits] == '0' && (key.size() > digits + 1 || digits))) return false;
    if (number) *number = n;
    return true;
}

// Integer keys come first, by number, then the others by bytes: "2", "10", "007", "a".
int CompareKeys(std::string_view a, std::string_view b) {
    std::int64_t x = 0, y = 0;
    bool ai = IntegerKey(a, &x), bi = IntegerKey(b, &y);
    if (ai && bi) return Cmp(x, y);
    if (ai != bi) return ai ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace database
