/*
 * Wraps the nlohmann library behind JsonWriter and JsonValue, and carries engine records through
 * both by way of the engine's field visitor. On the way out, WriteFields hands a FieldWriter to
 * the record's field function, which turns fields into Key and value calls that build a tree, and
 * Text() prints it. On the way in, Parse builds one shared document, and ReadFields hands over a
 * FieldReader that looks fields up and passes the values it finds to JsonRead. Begin and End calls
 * must pair up on both sides, since open containers are kept on stacks.
 */
#include "foundation/JsonParse.h"

#include <cstdlib>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace redoubt {

using Json = nlohmann::ordered_json;

// ---- writing

struct JsonWriter::Impl {
    Json root;
    bool started = false;
    // Innermost last. The pointers stay valid because a parent gets no new element while a child
    // is open; appending to it could move its elements in memory.
    std::vector<Json*> open;  // the arrays and objects being filled
    // Waits here between Key() and the value that follows it.
    std::string key;

    // Finds where the next value goes: the root when nothing is open, a new last element in an
    // array, or the member named by the pending key in an object. A repeated key gives back the
    // existing member, so the later value replaces the earlier one.
    Json& Slot() {
        if (open.empty()) {
            started = true;
            return root;
        }
        Json& parent = *open.back();
        if (parent.is_array()) {
            parent.push_back(nullptr);
            return parent.back();
        }
        Json& slot = parent[key];
        key.clear();
        return slot;
    }
};

JsonWriter::JsonWriter() : impl_(std::make_unique<Impl>()) {}
JsonWriter::~JsonWriter() = default;

void JsonWriter::Null() { impl_->Slot() = nullptr; }
void JsonWriter::Bool(bool v) { impl_->Slot() = v; }
void JsonWriter::Int(int64_t v) { impl_->Slot() = v; }
void JsonWriter::Float(float v) {
    // The shortest decimal that reads back as this float, held as the double of that decimal, which the
    // library then prints in the same few digits.
    if (!std::isfinite(v)) {
        // JSON has no NaN or infinity. JsonRead takes a float from a number alone, so this null
        // leaves the field at its default when read back.
        impl_->Slot() = nullptr;
        return;
    }
    // Storing 0.1f directly would widen it to 0.10000000149011612 and print all those digits;
    // going through the text "0.1" gives the double 0.1.
    impl_->Slot() = std::strtod(fmt::format("{}", v).c_str(), nullptr);
}
void JsonWriter::Double(double v) {
    if (!std::isfinite(v)) impl_->Slot() = nullptr;
    else impl_->Slot() = v;
}
void JsonWriter::String(std::string_view v) { impl_->Slot() = std::string(v); }
void JsonWriter::BeginObject() {
    Json& slot = impl_->Slot();
    // Set before anything is added, so that an object without members prints as {} and Slot() can
    // tell it from an array.
    slot = Json::object();
    impl_->open.push_back(&slot);
}
void JsonWriter::Key(std::string_view name) { impl_->key = std::string(name); }
void JsonWriter::EndObject() { impl_->open.pop_back(); }
void JsonWriter::BeginArray() {
    Json& slot = impl_->Slot();
    slot = Json::array();
    impl_->open.push_back(&slot);
}
void JsonWriter::EndArray() { impl_->open.pop_back(); }

// Prints without spaces or line breaks. Bytes that are not valid UTF-8 come out as the replacement
// character, where the library's default handler would throw. A writer that was given no value
// prints null.
std::string JsonWriter::Text() const {
    return impl_->root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- reading

namespace {
// The header knows nodes as void pointers, so the type comes back here. The pointer must be to a
// Json inside a document that is still held.
const Json& N(const void* node) { return *static_cast<const Json*>(node); }
}  // namespace

std::optional<JsonValue> JsonValue::Parse(std::string_view text) {
    // The last argument turns exceptions off: a bad text gives a discarded value, tested next.
    auto doc = std::make_shared<Json>(Json::parse(text.begin(), text.end(), nullptr, false));
    if (doc->is_discarded()) {
        spdlog::warn("Not a JSON text: {}", text.size() > 80 ? std::string(text.substr(0, 80)) + "..." : std::string(text));
        return std::nullopt;
    }
    const void* node = doc.get();
    // The value holds the document and a pointer to one node in it. Values taken from it share the
    // same document, so a member stays usable after its parent value is gone.
    return JsonValue(std::shared_ptr<const void>(doc), node);
}

bool JsonValue::IsNull() const { return N(node_).is_null(); }
bool JsonValue::IsBool() const { return N(node_).is_boolean(); }
// Also true for the library's unsigned numbers. A number written with a fraction, such as 2.0, is
// a float and gives false.
bool JsonValue::IsInteger() const { return N(node_).is_number_integer(); }
bool JsonValue::IsNumber() const { return N(node_).is_number(); }
bool JsonValue::IsString() const { return N(node_).is_string(); }
bool JsonValue::IsArray() const { return N(node_).is_array(); }
bool JsonValue::IsObject() const { return N(node_).is_object(); }
bool JsonValue::Bool() const { return N(node_).is_boolean() && N(node_).get<bool>(); }

int64_t JsonValue::Int() const {
    const Json& n = N(node_);
    // Tested before the signed case, which is true for unsigned numbers too and would wrap large
    // ones to negatives. 18446744073709551615 gives INT64_MAX.
    if (n.is_number_unsigned()) {
        auto u = n.get<uint64_t>();
        return u > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(u);
    }
    if (n.is_number_integer()) return n.get<int64_t>();
    if (n.is_number_float()) {
        double d = n.get<double>();
        // Casting a double outside the int64_t range is undefined, so the limits sit just inside
        // 2^63 (about 9.223e18) and values beyond them clamp: 1e19 gives INT64_MAX, -1e19 gives
        // INT64_MIN.
        if (!(d > -9.2e18 && d < 9.2e18)) return d < 0 ? INT64_MIN : INT64_MAX;
        return int64_t(d);
    }
    return 0;
}

double JsonValue::Double() const { return N(node_).is_number() ? N(node_).get<double>() : 0.0; }
std::string JsonValue::String() const { return N(node_).is_string() ? N(node_).get<std::string>() : std::string(); }
// The library reports size 1 for a plain number or string, hence the test for a container first.
size_t JsonValue::Size() const { return N(node_).is_array() || N(node_).is_object() ? N(node_).size() : 0; }
// Needs an array and an index below Size(); the library does not check the bound here.
JsonValue JsonValue::At(size_t i) const { return JsonValue(doc_, &N(node_)[i]); }

// Nothing means the member is absent or this is not an object. A member that is present with null
// comes back as a value whose IsNull() is true.
std::optional<JsonValue> JsonValue::Member(std::string_view name) const {
    const Json& n = N(node_);
    if (!n.is_object()) return std::nullopt;
    auto it = n.find(std::string(name));
    if (it == n.end()) return std::nullopt;
    return JsonValue(doc_, &*it);
}

std::vector<std::pair<std::string, JsonValue>> JsonValue::Members() const {
    std::vector<std::pair<std::string, JsonValue>> out;
    const Json& n = N(node_);
    if (!n.is_object()) return out;
    for (auto it = n.begin(); it != n.end(); ++it) out.emplace_back(it.key(), JsonValue(doc_, &it.value()));
    return out;
}

// ---- records declared with FIELDS

namespace json_detail {

namespace {

// A vector or a colour is an object of named numbers.
struct NamedFloat {
    const char* key;
    // Points into the caller's vector or colour, so one list of parts serves both writing and
    // reading.
    float* value;
};

// Turns visitor calls into JsonWriter calls. The name goes first each time, because the value call
// that follows uses it up.
class FieldWriter final : public engine::FieldVisitor {
public:
    explicit FieldWriter(JsonWriter& w) : w_(w) {}
    void Field(const char* n, bool& v) override { K(n), w_.Bool(v); }
    void Field(const char* n, int& v) override { K(n), w_.Int(v); }
    void Field(const char* n, int64_t& v) override { K(n), w_.Int(v); }
    void Field(const char* n, float& v) override { K(n), w_.Float(v); }
    void Field(const char* n, double& v) override { K(n), w_.Double(v); }
    void Field(const char* n, std::string& v) override { K(n), w_.String(v); }
    void Field(const char* n, engine::Vec2& v) override { Floats(n, {{"x", &v.x}, {"y", &v.y}}); }
    void Field(const char* n, engine::Vec3& v) override { Floats(n, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}}); }
    void Field(const char* n, engine::Color& v) override {
        Floats(n, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
    }
    // A reference is stored as its name alone, as plain text.
    void Field(const char* n, engine::SpriteRef& v) override { K(n), w_.String(v.name); }
    void Field(const char* n, engine::SoundRef& v) override { K(n), w_.String(v.name); }
    void Field(const char* n, engine::TemplateRef& v) override { K(n), w_.String(v.name); }
    void Enum(const char* n, int& v, const std::vector<std::string_view>&) override { K(n), w_.Int(v); }
    // The number is written as it stands, so the names and the first value are not needed here;
    // FieldReader uses them for text.
    void EnumValue(const char* n, int& v, const std::vector<std::string_view>&, int) override { K(n), w_.Int(v); }
    bool BeginRecord(const char* n) override {
        K(n);
        w_.BeginObject();
        return true;
    }
    void EndRecord() override { w_.EndObject(); }
    size_t BeginList(const char* n, size_t size) override {
        K(n);
        w_.BeginArray();
        // The record's own length is kept when writing; FieldReader answers with the length of the
        // JSON array instead.
        return size;
    }
    // Nothing to do per element, since Slot() appends to the open array with each value.
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override { w_.EndArray(); }

private:
    // Inside a list, and at the root, a value has no name.
    void K(const char* n) {
        if (n && *n) w_.Key(n);
    }
    void Floats(const char* n, std::initializer_list<NamedFloat> parts) {
        K(n);
        w_.BeginObject();
        for (const NamedFloat& p : parts) w_.Key(p.key), w_.Float(*p.value);
        w_.EndObject();
    }
    JsonWriter& w_;
};

// Follows the record's structure through the parsed text with three stacks: open objects, open
// lists and current elements. What is absent or of the wrong kind leaves the field as it was.
class FieldReader final : public engine::FieldVisitor {
public:
    explicit FieldReader(const JsonValue& root) { stack_.push_back(root); }
    void Field(const char* n, bool& v) override { Read(n, v); }
    void Field(const char* n, int& v) override { Read(n, v); }
    void Field(const char* n, int64_t& v) override { Read(n, v); }
    void Field(const char* n, float& v) override { Read(n, v); }
    void Field(const char* n, double& v) override { Read(n, v); }
    void Field(const char* n, std::string& v) override { Read(n, v); }
    void Field(const char* n, engine::Vec2& v) override { Floats(n, {{"x", &v.x}, {"y", &v.y}}); }
    void Field(const char* n, engine::Vec3& v) override { Floats(n, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}}); }
    void Field(const char* n, engine::Color& v) override {
        Floats(n, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}});
    }
    void Field(const char* n, engine::SpriteRef& v) override { Read(n, v.name); }
    void Field(const char* n, engine::SoundRef& v) override { Read(n, v.name); }
    void Field(const char* n, engine::TemplateRef& v) override { Read(n, v.name); }
    void Enum(const char* n, int& v, const std::vector<std::string_view>& names) override {
        EnumValue(n, v, names, 0);
    }
    void EnumValue(const char* n, int& v, const std::vector<std::string_view>& names, int first) override {
        auto j = Take(n);
        if (!j) return;
        // A number is taken without a check against the names. Text is looked up: with names A, B,
        // C and first 1, "B" is index 1 and gives 2. An unknown name changes nothing.
        if (j->IsNumber()) v = int(j->Int());
        else if (j->IsString())
            if (auto i = EnumFromName(names, first, j->String())) v = *i;
    }
    bool BeginRecord(const char* n) override {
        auto j = Take(n);
        // Nothing is pushed on this path, so EndRecord may follow only a true result.
        if (!j || !j->IsObject()) return false;
        stack_.push_back(*j);
        return true;
    }
    void EndRecord() override { stack_.pop_back(); }
    size_t BeginList(const char* n, size_t size) override {
        auto j = Take(n);
        // An entry is pushed even when the array is absent, which keeps the pop in EndList
        // balanced.
        lists_.push_back(j && j->IsArray() ? std::optional<JsonValue>(*j) : std::nullopt);
        // With no array, the list keeps its present size and its elements read nothing, so its
        // defaults survive.
        return lists_.back() ? lists_.back()->Size() : size;
    }
    void BeginElement(size_t i) override {
        element_.push_back(lists_.back() ? std::optional<JsonValue>(lists_.back()->At(i)) : std::nullopt);
    }
    void EndElement() override { element_.pop_back(); }
    void EndList() override { lists_.pop_back(); }

private:
    void Floats(const char* n, std::initializer_list<NamedFloat> parts) {
        // Parts are read one by one: {"x": 5} sets x and leaves y and z alone.
        if (auto j = Take(n); j && j->IsObject())
            for (const NamedFloat& p : parts) ReadIn(*j, p.key, *p.value);
    }
    // The value of a named member of the current record, or the current list element for a nameless one.
    std::optional<JsonValue> Take(const char* n) {
        if (n && *n) return stack_.back().Member(n);
        // With no list element open, a nameless value is the current record itself.
        return element_.empty() ? std::optional<JsonValue>(stack_.back()) : element_.back();
    }
    template <class T>
    void Read(const char* n, T& v) {
        // JsonRead checks the kind and range again: 3000000000 for an int field is ignored, not
        // wrapped.
        if (auto j = Take(n)) JsonRead(*j, v);
    }
    template <class T>
    static void ReadIn(const JsonValue& j, const char* n, T& v) {
        if (auto m = j.Member(n)) JsonRead(*m, v);
    }
    // The root goes in at construction, so back() is valid from the first field on.
    std::vector<JsonValue> stack_;
    std::vector<std::optional<JsonValue>> lists_;
    std::vector<std::optional<JsonValue>> element_;
};

}  // namespace

void WriteFields(JsonWriter& w, const std::function<void(engine::FieldVisitor&)>& fields) {
    FieldWriter fw(w);
    w.BeginObject();
    fields(fw);
    w.EndObject();
}

void ReadFields(const JsonValue& j, const std::function<void(engine::FieldVisitor&)>& fields) {
    // Anything but an object, null included, leaves the record unchanged.
    if (!j.IsObject()) return;
    FieldReader fr(j);
    fields(fr);
}

// The match is exact, including case, and the position is shifted by first, the value of the first
// name.
std::optional<int> EnumFromName(const std::vector<std::string_view>& names, int first, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i) + first;
    return std::nullopt;
}

}  // namespace json_detail

}  // namespace redoubt
