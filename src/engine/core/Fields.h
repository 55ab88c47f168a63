#pragma once
// Every field of a component, data asset or record is declared once with FIELDS(...), and that one list
// serves loading from content, copying, and inspecting (the driver's `find` and the log console).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

/// The names of a content asset: checked against what the build produced when content is loaded.
struct SpriteRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SpriteRef&) const = default;
};
struct SoundRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const SoundRef&) const = default;
};
/// A scene-object template by name, e.g. "fx/spark".
struct TemplateRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

/// The names of an enumeration's members, in order of their values from 0 (or from the `first` of
/// ENUM_NAMES_FROM). Specialise with ENUM_NAMES.
template <class E>
struct EnumNames;

/// The value of an enumeration's first named member: 0, unless it was named with ENUM_NAMES_FROM.
template <class E>
constexpr int EnumFirst() {
    if constexpr (requires { EnumNames<E>::first; })
        return EnumNames<E>::first;
    else
        return 0;
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, int64_t& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, double& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, SpriteRef& v) = 0;
    virtual void Field(const char* name, SoundRef& v) = 0;
    virtual void Field(const char* name, TemplateRef& v) = 0;
    /// An enumeration as its member name; `names` lists the members in value order.
    virtual void Enum(const char* name, int& v, const std::vector<std::string_view>& names) = 0;
    /// The same with the member's own value, `first` being the value of names[0]. By default the index
    /// of the member goes to Enum; a visitor that wants the value itself overrides this.
    virtual void EnumValue(const char* name, int& value, const std::vector<std::string_view>& names, int first) {
        int i = value - first;
        Enum(name, i, names);
        value = i + first;
    }
    /// A nested record: returns false when the visitor has nothing for it (its fields are then skipped).
    virtual bool BeginRecord(const char* name) = 0;
    virtual void EndRecord() = 0;
    /// A list: called with the current size, returns the size the list must have; each element is then
    /// visited between BeginElement(i) and EndElement().
    virtual size_t BeginList(const char* name, size_t size) = 0;
    virtual void BeginElement(size_t i) = 0;
    virtual void EndElement() = 0;
    virtual void EndList() = 0;
};

template <class T>
concept HasFields = requires(T t, FieldVisitor& v) { t.Fields(v); };

template <class T>
void Visit(FieldVisitor& v, const char* name, T& x);

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Elem = T;
};
}  // namespace detail

template <class T>
void Visit(FieldVisitor& v, const char* name, T& x) {
    if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(x);
        v.EnumValue(name, i, EnumNames<T>::Get(), EnumFirst<T>());
        x = static_cast<T>(i);
    } else if constexpr (detail::IsVector<T>::value) {
        size_t n = v.BeginList(name, x.size());
        if (n != x.size()) x.resize(n);
        for (size_t i = 0; i < n; ++i) {
            v.BeginElement(i);
            if constexpr (std::is_same_v<typename detail::IsVector<T>::Elem, bool>) {
                bool b = x[i];
                Visit(v, "", b);
                x[i] = b;
            } else {
                Visit(v, "", x[i]);
            }
            v.EndElement();
        }
        v.EndList();
    } else if constexpr (HasFields<T>) {
        if (v.BeginRecord(name)) {
            x.Fields(v);
            v.EndRecord();
        }
    } else {
        v.Field(name, x);
    }
}

/// Splits "a, b, c" (the stringified argument list of FIELDS) into names once per class.
std::vector<std::string> SplitFieldNames(const char* list);

template <class... Ts>
void VisitAll(FieldVisitor& v, const std::vector<std::string>& names, Ts&... xs) {
    size_t i = 0;
    (Visit(v, names[i++].c_str(), xs), ...);
}

}  // namespace engine

/// Declares the fields of a component, data asset or record, once.
#define FIELDS(...)                                                                           \
    void Fields(::engine::FieldVisitor& v_) {                                                 \
        static const std::vector<std::string> names_ = ::engine::SplitFieldNames(#__VA_ARGS__); \
        ::engine::VisitAll(v_, names_, __VA_ARGS__);                                          \
    }

/// The same, for a class whose base declares fields too: the base's come first.
#define FIELDS_EXTEND(BASE, ...)                                                              \
    void Fields(::engine::FieldVisitor& v_) {                                                 \
        BASE::Fields(v_);                                                                     \
        static const std::vector<std::string> names_ = ::engine::SplitFieldNames(#__VA_ARGS__); \
        ::engine::VisitAll(v_, names_, __VA_ARGS__);                                          \
    }

/// Names the members of an enumeration for content and inspection: ENUM_NAMES(GameLevel, normal, hard).
#define ENUM_NAMES(E, ...)                                                                        \
    template <>                                                                                   \
    struct engine::EnumNames<E> {                                                                 \
        static const std::vector<std::string_view>& Get() {                                       \
            static const std::vector<std::string> s = ::engine::SplitFieldNames(#__VA_ARGS__);    \
            static const std::vector<std::string_view> v(s.begin(), s.end());                     \
            return v;                                                                             \
        }                                                                                         \
    };

/// The same for an enumeration whose first member is not 0: ENUM_NAMES_FROM(QuestType, -1, none, daily).
#define ENUM_NAMES_FROM(E, FIRST, ...)                                                            \
    template <>                                                                                   \
    struct engine::EnumNames<E> {                                                                 \
        static constexpr int first = FIRST;                                                       \
        static const std::vector<std::string_view>& Get() {                                       \
            static const std::vector<std::string> s = ::engine::SplitFieldNames(#__VA_ARGS__);    \
            static const std::vector<std::string_view> v(s.begin(), s.end());                     \
            return v;                                                                             \
        }                                                                                         \
    };
