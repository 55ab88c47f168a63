// Copying and inspecting declared fields.
#include <variant>
#include <fmt/format.h>

#include "engine/content/Content.h"

namespace engine {
namespace {

using Value = std::variant<bool, int, int64_t, float, double, std::string, Vec2, Vec3, Color, size_t>;

/// Reads every field in visiting order; a Player of the same class takes them back in that order.
class Recorder final : public FieldVisitor {
public:
    // One flat run for the whole component: a list adds its size and then its elements, and
    // records leave no mark. An int of 5 followed by a list of the floats 0.5 and 1.5 gives 5,
    // size 2, 0.5, 1.5.
    std::vector<Value> values;
    void Field(const char*, bool& v) override { values.push_back(v); }
    void Field(const char*, int& v) override { values.push_back(v); }
    void Field(const char*, int64_t& v) override { values.push_back(v); }
    void Field(const char*, float& v) override { values.push_back(v); }
    void Field(const char*, double& v) override { values.push_back(v); }
    void Field(const char*, std::string& v) override { values.push_back(v); }
    void Field(const char*, Vec2& v) override { values.push_back(v); }
    void Field(const char*, Vec3& v) override { values.push_back(v); }
    void Field(const char*, Color& v) override { values.push_back(v); }
    // For the three reference types only the name is kept, as a plain string.
    void Field(const char*, SpriteRef& v) override { values.push_back(v.name); }
    void Field(const char*, SoundRef& v) override { values.push_back(v.name); }
    void Field(const char*, TemplateRef& v) override { values.push_back(v.name); }
    void Enum(const char*, int& v, const std::vector<std::string_view>&) override { values.push_back(v); }
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    size_t BeginList(const char*, size_t size) override {
        // The size must be recorded ahead of the elements, since Player needs it before it visits
        // them.
        values.push_back(size);
        return size;
    }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override {}
};

// Writes recorded values into the fields it visits, matching them by position and type alone,
// never by field name. Its visits must therefore come in the same order as the recording.
class Player final : public FieldVisitor {
public:
    // Holds a reference, so the vector must outlive the Player.
    explicit Player(std::vector<Value>& v) : values(v) {}
    std::vector<Value>& values;
    size_t at = 0;
    template <class T>
    void Take(T& v) {
        // A field is left as it is when the values have run out or when the one at this position
        // has another type.
        if (at < values.size())
            if (auto* p = std::get_if<T>(&values[at])) v = *p;
        // Advances even when nothing was taken, so that one mismatch doesn't shift every later
        // field.
        ++at;
    }
    void Field(const char*, bool& v) override { Take(v); }
    void Field(const char*, int& v) override { Take(v); }
    void Field(const char*, int64_t& v) override { Take(v); }
    void Field(const char*, float& v) override { Take(v); }
    void Field(const char*, double& v) override { Take(v); }
    void Field(const char*, std::string& v) override { Take(v); }
    void Field(const char*, Vec2& v) override { Take(v); }
    void Field(const char*, Vec3& v) override { Take(v); }
    void Field(const char*, Color& v) override { Take(v); }
    void Field(const char*, SpriteRef& v) override { Take(v.name); }
    void Field(const char*, SoundRef& v) override { Take(v.name); }
    void Field(const char*, TemplateRef& v) override { Take(v.name); }
    void Enum(const char*, int& v, const std::vector<std::string_view>&) override { Take(v); }
    bool BeginRecord(const char*) override { return true; }
    void EndRecord() override {}
    size_t BeginList(const char*, size_t size) override {
        // Swaps the target's own size for the recorded one: a target holding 5 elements answers 2
        // when 2 were recorded. With no size at this position, the target's own is returned.
        Take(size);
        return size;
    }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override {}
};

// Walks unsigned bytes so that those of UTF-8 text, 0x80 and up, pass through unchanged instead of
// counting as negative and falling below 0x20. Other control characters become four-digit escapes:
// a tab, byte 9, ends in 0009.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += char(c);
        else if (c == '\n') out += "\\n";
        else if (c < 0x20) out += fmt::format("\\u{:04x}", c);
        else out += char(c);
    }
    return out + "\"";
}

template <class F>
std::string Num(F v) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(v)) return "null";
    return fmt::format("{}", v);  // the shortest text that reads back as the same float or double
}

/// Writes the fields as one JSON object.
class Inspector final : public FieldVisitor {
public:
    std::string out = "{";
    // One flag per open object or list, true until something is written in it; the bottom one
    // belongs to the outermost object.
    std::vector<bool> first{true};
    // Runs before every value, since it also places the commas. A null or empty name writes the
    // comma alone, which suits list elements: 1 and 2 visited without names come out as [1,2].
    void Key(const char* name) {
        if (!first.back()) out += ",";
        first.back() = false;
        if (name && *name) out += Quote(name) + ":";
    }
    void Field(const char* n, bool& v) override { Key(n), out += v ? "true" : "false"; }
    void Field(const char* n, int& v) override { Key(n), out += std::to_string(v); }
    void Field(const char* n, int64_t& v) override { Key(n), out += std::to_string(v); }
    void Field(const char* n, float& v) override { Key(n), out += Num(v); }
    void Field(const char* n, double& v) override { Key(n), out += Num(v); }
    void Field(const char* n, std::string& v) override { Key(n), out += Quote(v); }
    void Field(const char* n, Vec2& v) override { Key(n), out += fmt::format("[{},{}]", Num(v.x), Num(v.y)); }
    void Field(const char* n, Vec3& v) override {
        Key(n), out += fmt::format("[{},{},{}]", Num(v.x), Num(v.y), Num(v.z));
    }
    void Field(const char* n, Color& v) override {
        Key(n), out += fmt::format("[{},{},{},{}]", Num(v.r), Num(v.g), Num(v.b), Num(v.a));
    }
    void Field(const char* n, SpriteRef& v) override { Key(n), out += Quote(v.name); }
    void Field(const char* n, SoundRef& v) override { Key(n), out += Quote(v.name); }
    void Field(const char* n, TemplateRef& v) override { Key(n), out += Quote(v.name); }
    void Enum(const char* n, int& v, const std::vector<std::string_view>& names) override {
        Key(n);
        // An index outside the names is written as the bare number.
        out += v >= 0 && size_t(v) < names.size() ? Quote(std::string(names[v])) : std::to_string(v);
    }
    bool BeginRecord(const char* n) override {
        Key(n);
        out += "{";
        // Pushed after Key has dealt with the enclosing level, so the record's own fields start
        // without a comma; EndRecord must pop it to return to that level.
        first.push_back(true);
        return true;
    }
    void EndRecord() override {
        out += "}";
        first.pop_back();
    }
    size_t BeginList(const char* n, size_t size) override {
        Key(n);
        out += "[";
        first.push_back(true);
        return size;
    }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override {
        out += "]";
        first.pop_back();
    }
};

}  // namespace

struct FieldSnapshot::Values {
    std::vector<Value> v;
};
// These members are defaulted here, where Values is complete, because unique_ptr needs the full
// type to delete it.
FieldSnapshot::FieldSnapshot() = default;
FieldSnapshot::~FieldSnapshot() = default;
FieldSnapshot::FieldSnapshot(FieldSnapshot&&) noexcept = default;
FieldSnapshot& FieldSnapshot::operator=(FieldSnapshot&&) noexcept = default;

FieldSnapshot FieldSnapshot::Take(Component& c) {
    Recorder r;
    c.Fields(r);
    FieldSnapshot s;
    s.values_ = std::make_unique<Values>();
    s.values_->v = std::move(r.values);
    return s;
}

// Copies the values out, so one snapshot can fill any number of components. One that was
// default-constructed or moved from holds nothing and changes nothing.
void FieldSnapshot::ApplyTo(Component& c) const {
    if (!values_) return;
    Player p(values_->v);
    c.Fields(p);
}

// Both must be of the same class, as the values pair up by visiting order.
void CopyFields(Component& from, Component& to) {
    Recorder r;
    from.Fields(r);
    Player p(r.values);
    to.Fields(p);
}

std::string InspectFields(Component& c) {
    Inspector i;
    c.Fields(i);
    // The opening brace is already in place when the Inspector is made, so a component without
    // fields gives {}.
    return i.out + "}";
}

std::string InspectFields(DataAsset& d) {
    Inspector i;
    d.Fields(i);
    return i.out + "}";
}

}  // namespace engine
