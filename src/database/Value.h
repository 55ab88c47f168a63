#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace database {

/// A value of the tree: null, a boolean, a 64-bit integer, a double, a string, an array or an object whose
/// members keep the order they were written in. Unsigned integers above the int64 range, NaN and infinities
/// are refused on the way in.
using Value = nlohmann::ordered_json;

/// Limits of what the tree takes. A request beyond one is refused whole, before anything is written.
struct Limits {
    static constexpr std::size_t kMaxKeyBytes = 768;          ///< one key (path segment), UTF-8 bytes
    static constexpr std::size_t kMaxDepth = 32;              ///< segments of any node's path, value nesting included
    static constexpr std::size_t kMaxWriteBytes = 10u << 20;  ///< one write as JSON text
    static constexpr std::size_t kMaxQueryLimit = 100000;     ///< limitToFirst / limitToLast
};

enum class Code {
    ok,
    invalid_path,       ///< a malformed path or key
    invalid_value,      ///< not a storable value, or a value an access rule does not accept
    invalid_query,      ///< a query whose parts do not fit together
    too_large,          ///< beyond one of the Limits
    permission_denied,  ///< no access rule allows the request
    not_found,          ///< a file or listener that is not there
    conflict,           ///< a transaction that kept meeting other writers
    aborted,            ///< a transaction whose function gave up
    unavailable,        ///< the store cannot be reached or failed
    invalid_rules,      ///< the access rules file does not load
};

std::string_view CodeName(Code code);

/// What went wrong with a request. Errors are values: no operation of the tree throws.
struct Error {
    Code code = Code::ok;
    std::string message;

    explicit operator bool() const { return code != Code::ok; }
    /// "permission_denied: ..." for logs and tests.
    std::string Text() const;
};

/// The outcome of an operation that answers nothing but success.
using Status = Error;

/// A value or the error that took its place.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    /// The error; an empty one (code ok) for a result that holds a value.
    Error error() const { return ok() ? Error{} : std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

inline Error Fail(Code code, std::string message) { return Error{code, std::move(message)}; }

/// Checks that a value can be stored under a node `depth` segments deep: every key valid, every string valid
/// UTF-8, no number outside int64 or double, nesting within Limits::kMaxDepth. Unsigned integers that fit are
/// turned into signed ones in place, so what is stored reads back as the same type.
Status CheckValue(Value& value, std::size_t depth);

/// The size of the value as compact JSON text, counted without building the text; stops counting past `cap`.
std::size_t JsonSize(const Value& value, std::size_t cap = SIZE_MAX);

/// About the bytes `value` holds in memory once parsed: its nodes, the strings and keys too long to sit inside
/// them, and what each allocation costs beside its contents.
std::size_t ValueBytes(const Value& value);

/// Parses JSON text into a value, refusing nesting beyond the limit before the parser sees it, and a text longer
/// than `maxBytes` (by default what one write may take; a client reading a node larger than any write asks for
/// more).
Result<Value> ParseJson(std::string_view text, std::size_t maxBytes = Limits::kMaxWriteBytes);

/// True when both values are the same JSON: same types (1 and 1.0 differ), same members in the same order.
bool SameValue(const Value& a, const Value& b);

/// The order of values in queries: null < false < true < numbers < strings < arrays < objects. Numbers compare
/// by value across integers and doubles, strings by their UTF-8 bytes, and any two arrays, or any two objects,
/// are equal (queries then order them by key). Answers <0, 0 or >0.
int CompareValues(const Value& a, const Value& b);

/// The order of keys: keys that are the decimal form of an integer first, by their number, then every other
/// key by its UTF-8 bytes.
int CompareKeys(std::string_view a, std::string_view b);

/// True when `key` is the canonical decimal form of an int64 (no sign '+', no leading zeros, no "-0"); its
/// number goes to `number` when given.
bool IntegerKey(std::string_view key, std::int64_t* number = nullptr);

/// Two numbers (integers or doubles) by value, exactly.
int CompareNumbers(const Value& a, const Value& b);

/// True for valid UTF-8 (no overlong forms, no surrogates).
bool ValidUtf8(std::string_view text);

/// The number of Unicode characters in valid UTF-8 text.
std::size_t CharCount(std::string_view utf8);

}  // namespace database
