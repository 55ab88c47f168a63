#pragma once
// Records to and from JSON text, as the saved lists and the online database keep them:
// - compact output, members in declaration order;
// - enumerations as their numbers (a member name is accepted when reading);
// - a date as ISO 8601 text: "2030-01-07T12:00:00.25Z" (fraction digits only when not zero, the zone as the
//   date's kind has it), a duration as "[d.]hh:mm:ss[.fffffff]", a pair as {"Item1":..,"Item2":..};
// - members missing from the text keep their defaults, and members the record lacks are ignored.
//
// A record declares its members with JSON_FIELDS(a, b, c), or is read through its FIELDS(...) when it has
// no JSON_FIELDS. The JSON library stays out of this header; JsonWriter and JsonValue wrap it.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Fields.h"
#include "foundation/DateTime.h"

namespace redoubt {

/// Builds one JSON text, value by value.
class JsonWriter {
public:
    JsonWriter();
    ~JsonWriter();
    void Null();
    void Bool(bool v);
    void Int(int64_t v);
    /// A float is written in its shortest form that reads back the same float ("0.1", not "0.100000001").
    void Float(float v);
    void Double(double v);
    void String(std::string_view v);
    void BeginObject();
    void Key(std::string_view name);  ///< The next value's member name.
    void EndObject();
    void BeginArray();
    void EndArray();
    std::string Text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// One value of a parsed JSON text.
class JsonValue {
public:
    /// Nothing (and a logged warning) for a text that is not JSON.
    static std::optional<JsonValue> Parse(std::string_view text);

    bool IsNull() const;
    bool IsBool() const;
    bool IsInteger() const;
    bool IsNumber() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool Bool() const;
    int64_t Int() const;  ///< A number with a fraction is truncated.
    double Double() const;
    std::string String() const;
    size_t Size() const;  ///< The elements of an array or the members of an object.
    JsonValue At(size_t i) const;
    std::optional<JsonValue> Member(std::string_view name) const;
    /// The members of an object, in their order.
    std::vector<std::pair<std::string, JsonValue>> Members() const;

private:
    JsonValue(std::shared_ptr<const void> doc, const void* node) : doc_(std::move(doc)), node_(node) {}
    std::shared_ptr<const void> doc_;
    const void* node_;
};

namespace json_detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class V, class... Ts>
void VisitEach(V& v, const std::vector<std::string>& names, Ts&... xs) {
    size_t i = 0;
    (v(names[i++].c_str(), xs), ...);
}

// Records with only FIELDS go through the engine's field visitor.
void WriteFields(JsonWriter& w, const std::function<void(engine::FieldVisitor&)>& fields);
void ReadFields(const JsonValue& j, const std::function<void(engine::FieldVisitor&)>& fields);
std::optional<int> EnumFromName(const std::vector<std::string_view>& names, int first, const std::string& name);
}  // namespace json_detail

/// A record that declares its JSON members with JSON_FIELDS.
template <class T>
concept HasJsonFields = requires { T::kJsonFields_; };

template <class T>
void JsonWrite(JsonWriter& w, const T& v);
template <class T>
void JsonRead(const JsonValue& j, T& v);

namespace json_detail {
// Each member of a JSON_FIELDS record in turn.
struct MemberWriter {
    JsonWriter& w;
    template <class F>
    void operator()(const char* name, F& f) {
        w.Key(name);
        JsonWrite(w, static_cast<const F&>(f));
    }
};
struct MemberReader {
    const JsonValue& j;
    template <class F>
    void operator()(const char* name, F& f) {
        if (auto m = j.Member(name)) JsonRead(*m, f);
    }
};
}  // namespace json_detail

template <class T>
void JsonWrite(JsonWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_enum_v<T>) {
        w.Int(static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        w.Int(static_cast<int64_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
        w.Float(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Double(double(v));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.String(v);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        w.String(v.ToIso());
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        w.String(v.ToText());
    } else if constexpr (json_detail::IsPair<T>::value) {
        w.BeginObject();
        w.Key("Item1");
        JsonWrite(w, v.first);
        w.Key("Item2");
        JsonWrite(w, v.second);
        w.EndObject();
    } else if constexpr (json_detail::IsOptional<T>::value) {
        if (v) JsonWrite(w, *v);
        else w.Null();
    } else if constexpr (json_detail::IsVector<T>::value) {
        w.BeginArray();
        for (const auto& e : v) JsonWrite(w, static_cast<const typename T::value_type&>(e));
        w.EndArray();
    } else if constexpr (json_detail::IsStringMap<T>::value) {
        w.BeginObject();
        for (const auto& [k, e] : v) {
            w.Key(k);
            JsonWrite(w, e);
        }
        w.EndObject();
    } else if constexpr (HasJsonFields<T>) {
        json_detail::MemberWriter out{w};
        w.BeginObject();
        const_cast<T&>(v).JsonFields(out);
        w.EndObject();
    } else if constexpr (engine::HasFields<T>) {
        json_detail::WriteFields(w, [&v](engine::FieldVisitor& fv) { const_cast<T&>(v).Fields(fv); });
    } else {
        static_assert(sizeof(T) == 0, "JsonWrite: the type has neither JSON_FIELDS nor FIELDS");
    }
}

template <class T>
void JsonRead(const JsonValue& j, T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (j.IsBool()) v = j.Bool();
    } else if constexpr (std::is_enum_v<T>) {
        if (j.IsNumber()) {
            v = static_cast<T>(j.Int());
        } else if constexpr (requires { engine::EnumNames<T>::Get(); }) {
            if (j.IsString())
                if (auto i = json_detail::EnumFromName(engine::EnumNames<T>::Get(), engine::EnumFirst<T>(), j.String()))
                    v = static_cast<T>(*i);
        }
    } else if constexpr (std::is_integral_v<T>) {
        if (j.IsNumber()) {
            int64_t x = j.Int();
            if (x >= int64_t(std::numeric_limits<T>::min()) &&
                (x < 0 || uint64_t(x) <= uint64_t(std::numeric_limits<T>::max())))
                v = static_cast<T>(x);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (j.IsNumber()) v = static_cast<T>(j.Double());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.IsString()) v = j.String();
    } else if constexpr (std::is_same_v<T, DateTime>) {
        if (j.IsString())
            if (auto d = DateTime::ParseIso(j.String())) v = *d;
    } else if constexpr (std::is_same_v<T, TimeSpan>) {
        if (j.IsString())
            if (auto d = TimeSpan::Parse(j.String())) v = *d;
    } else if constexpr (json_detail::IsPair<T>::value) {
        if (!j.IsObject()) return;
        if (auto m = j.Member("Item1")) JsonRead(*m, v.first);
        if (auto m = j.Member("Item2")) JsonRead(*m, v.second);
    } else if constexpr (json_detail::IsOptional<T>::value) {
        if (j.IsNull()) {
            v.reset();
        } else {
            typename T::value_type x{};
            JsonRead(j, x);
            v = std::move(x);
        }
    } else if constexpr (json_detail::IsVector<T>::value) {
        if (!j.IsArray()) {
            if (j.IsNull()) v.clear();
            return;
        }
        T out;
        out.reserve(j.Size());
        for (size_t i = 0; i < j.Size(); ++i) {
            typename T::value_type e{};
            JsonRead(j.At(i), e);
            out.push_back(std::move(e));
        }
        v = std::move(out);
    } else if constexpr (json_detail::IsStringMap<T>::value) {
        if (!j.IsObject()) return;
        v.clear();
        for (auto& [k, e] : j.Members()) JsonRead(e, v[k]);
    } else if constexpr (HasJsonFields<T>) {
        if (!j.IsObject()) return;
        json_detail::MemberReader in{j};
        v.JsonFields(in);
    } else if constexpr (engine::HasFields<T>) {
        json_detail::ReadFields(j, [&v](engine::FieldVisitor& fv) { v.Fields(fv); });
    } else {
        static_assert(sizeof(T) == 0, "JsonRead: the type has neither JSON_FIELDS nor FIELDS");
    }
}

class JsonParse {
public:
    template <class T>
    static std::string ToJson(const T& value) {
        JsonWriter w;
        JsonWrite(w, value);
        return w.Text();
    }
    /// The value a JSON text holds; the type's default for an empty text, a text that is not JSON, or
    /// JSON null.
    template <class T>
    static T FromJson(std::string_view json) {
        T value{};
        if (json.empty()) return value;
        if (auto j = JsonValue::Parse(json)) JsonRead(*j, value);
        return value;
    }
};

}  // namespace redoubt

/// Declares the JSON members of a record, in order: JSON_FIELDS(id, playerName, wave).
#define JSON_FIELDS(...)                                                                          \
    static constexpr bool kJsonFields_ = true;                                                    \
    template <class V_>                                                                           \
    void JsonFields(V_& v_) {                                                                     \
        static const std::vector<std::string> names_ = ::engine::SplitFieldNames(#__VA_ARGS__);   \
        ::redoubt::json_detail::VisitEach(v_, names_, __VA_ARGS__);                               \
    }

/// The same for a record whose base declares JSON members too: the base's come first.
#define JSON_FIELDS_EXTEND(BASE, ...)                                                             \
    template <class V_>                                                                           \
    void JsonFields(V_& v_) {                                                                     \
        BASE::JsonFields(v_);                                                                     \
        static const std::vector<std::string> names_ = ::engine::SplitFieldNames(#__VA_ARGS__);   \
        ::redoubt::json_detail::VisitEach(v_, names_, __VA_ARGS__);                               \
    }
