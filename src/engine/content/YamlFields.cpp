#include "engine/content/YamlFields.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/content/Suggest.h"

namespace engine {

namespace {
int Line(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }
}  // namespace

YamlFieldReader::YamlFieldReader(const YAML::Node& root, const std::string& file, std::vector<ContentError>& errors,
                                 std::string context)
    : file_(file), errors_(errors), context_(std::move(context)) {
    stack_.push_back({root, {}, ""});
    if (root && !root.IsNull() && !root.IsMap()) Error(root, "expected a map of fields");
}

void YamlFieldReader::Error(const YAML::Node& at, const std::string& what) {
    int line = at.Mark().line >= 0 ? at.Mark().line + 1 : 0;
    std::string where = context_;
    if (!stack_.empty() && !stack_.back().path.empty()) where += "." + stack_.back().path;
    errors_.push_back({file_, line, fmt::format("{}: {}", where, what)});
}

YAML::Node YamlFieldReader::Take(const char* name) {
    Frame& f = stack_.back();
    if (!name || !*name) return f.node;
    if (!f.node || !f.node.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
    f.seen.push_back(name);
    // A const lookup: the other kind inserts the missing key into the content's own tree.
    const YAML::Node& n = f.node;
    return n[name];
}

template <class T>
bool YamlFieldReader::Scalar(const YAML::Node& n, T& out, const char* expected) {
    if (!n || n.IsNull()) return false;
    if (!n.IsScalar()) {
        Error(n, fmt::format("expected {}", expected));
        return false;
    }
    try {
        out = n.as<T>();
        return true;
    } catch (const YAML::Exception&) {
        Error(n, fmt::format("expected {}, found '{}'", expected, n.Scalar()));
        return false;
    }
}

void YamlFieldReader::Field(const char* name, bool& v) { Scalar(Take(name), v, "true or false"); }
void YamlFieldReader::Field(const char* name, int& v) { Scalar(Take(name), v, "a whole number"); }
void YamlFieldReader::Field(const char* name, int64_t& v) { Scalar(Take(name), v, "a whole number"); }
void YamlFieldReader::Field(const char* name, float& v) { Scalar(Take(name), v, "a number"); }
void YamlFieldReader::Field(const char* name, double& v) { Scalar(Take(name), v, "a number"); }
void YamlFieldReader::Field(const char* name, std::string& v) { Scalar(Take(name), v, "a text"); }

void YamlFieldReader::Field(const char* name, Vec2& v) {
    YAML::Node n = Take(name);
    if (!n || n.IsNull()) return;
    if (!n.IsSequence() || n.size() != 2) return Error(n, "expected [x, y]");
    try {
        v = {n[0].as<float>(), n[1].as<float>()};
    } catch (const YAML::Exception&) {
        Error(n, "expected [x, y] of numbers");
    }
}

void YamlFieldReader::Field(const char* name, Vec3& v) {
    YAML::Node n = Take(name);
    if (!n || n.IsNull()) return;
    if (!n.IsSequence() || (n.size() != 2 && n.size() != 3)) return Error(n, "expected [x, y] or [x, y, z]");
    try {
        v = {n[0].as<float>(), n[1].as<float>(), n.size() == 3 ? n[2].as<float>() : 0.f};
    } catch (const YAML::Exception&) {
        Error(n, "expected [x, y, z] of numbers");
    }
}

bool ParseColor(const YAML::Node& n, Color& out) {
    if (n.IsScalar()) {
        std::string s = n.Scalar();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        char* end = nullptr;
        unsigned long x = std::strtoul(s.c_str() + 1, &end, 16);
        if (*end) return false;
        if (s.size() == 7) out = Color::Hex(uint32_t(x));
        else out = Color::Hex(uint32_t(x >> 8), (x & 255) / 255.f);
        return true;
    }
    if (n.IsSequence() && (n.size() == 3 || n.size() == 4)) {
        try {
            out = {n[0].as<float>(), n[1].as<float>(), n[2].as<float>(), n.size() == 4 ? n[3].as<float>() : 1.f};
            return true;
        } catch (const YAML::Exception&) {
        }
    }
    return false;
}

void YamlFieldReader::Field(const char* name, Color& v) {
    YAML::Node n = Take(name);
    if (!n || n.IsNull()) return;
    if (!ParseColor(n, v)) Error(n, "expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
}

void YamlFieldReader::Field(const char* name, SpriteRef& v) {
    YAML::Node n = Take(name);
    if (!Scalar(n, v.name, "an image name")) return;
    auto& check = Content::Get().spriteExists;
    if (!v.name.empty() && check && !check(v.name))
        Error(n, fmt::format("no image named '{}': expected the path of an SVG under content/art/ without .svg, like "
                             "world/guns/minigun1",
                             v.name));
}

void YamlFieldReader::Field(const char* name, SoundRef& v) {
    YAML::Node n = Take(name);
    if (!Scalar(n, v.name, "a sound name")) return;
    auto& check = Content::Get().soundExists;
    if (!v.name.empty() && check && !check(v.name))
        Error(n, fmt::format("no sound named '{}': expected the name of a recipe in content/audio/sfx/ or a piece in "
                             "content/audio/music/",
                             v.name));
}

void YamlFieldReader::Field(const char* name, TemplateRef& v) {
    YAML::Node n = Take(name);
    if (!Scalar(n, v.name, "a template name")) return;
    if (!v.name.empty() && !Content::Get().HasTemplate(v.name)) Error(n, fmt::format("no template named '{}'", v.name));
}

void YamlFieldReader::Enum(const char* name, int& v, const std::vector<std::string_view>& names) {
    YAML::Node n = Take(name);
    if (!n || n.IsNull()) return;
    if (n.IsScalar()) {
        auto it = std::find(names.begin(), names.end(), n.Scalar());
        if (it != names.end()) {
            v = int(it - names.begin());
            return;
        }
    }
    std::string all;
    for (auto& s : names) all += (all.empty() ? "" : ", ") + std::string(s);
    Error(n, fmt::format("expected one of: {}", all));
}

bool YamlFieldReader::BeginRecord(const char* name) {
    YAML::Node n = Take(name);
    if (!n || n.IsNull()) return false;
    std::string path = stack_.back().path;
    if (name && *name) path += (path.empty() ? "" : ".") + std::string(name);
    if (!n.IsMap()) {
        Error(n, "expected a map of fields");
        return false;
    }
    stack_.push_back({n, {}, path});
    return true;
}

void YamlFieldReader::EndRecord() {
    ReportUnknown(stack_.back());
    stack_.pop_back();
}

size_t YamlFieldReader::BeginList(const char* name, size_t size) {
    YAML::Node n = Take(name);
    std::string path = stack_.back().path;
    if (name && *name) path += (path.empty() ? "" : ".") + std::string(name);
    if (!n || n.IsNull()) {
        stack_.push_back({YAML::Node(YAML::NodeType::Undefined), {}, path});
        return size;
    }
    if (!n.IsSequence()) {
        Error(n, "expected a list");
        stack_.push_back({YAML::Node(YAML::NodeType::Undefined), {}, path});
        return size;
    }
    stack_.push_back({n, {}, path});
    return n.size();
}

void YamlFieldReader::BeginElement(size_t i) {
    Frame& list = stack_.back();
    const YAML::Node& seq = list.node;
    YAML::Node e = seq && seq.IsSequence() ? seq[i] : YAML::Node(YAML::NodeType::Undefined);
    stack_.push_back({e, {}, fmt::format("{}[{}]", list.path, i)});
}

void YamlFieldReader::EndElement() { stack_.pop_back(); }
void YamlFieldReader::EndList() { stack_.pop_back(); }

void YamlFieldReader::ReportUnknown(Frame& f) {
    if (!f.node || !f.node.IsMap()) return;
    for (auto it = f.node.begin(); it != f.node.end(); ++it) {
        std::string key = it->first.Scalar();
        if (std::find(f.seen.begin(), f.seen.end(), key) == f.seen.end()) {
            // Keys may have been copied into a merged map; their value keeps the original place.
            int line = it->first.Mark().line >= 0 ? it->first.Mark().line + 1 : Line(it->second);
            std::string where = context_ + (f.path.empty() ? "" : "." + f.path);
            std::string expected;
            if (std::string near = Nearest(key, f.seen); !near.empty())
                expected = fmt::format("did you mean '{}'?", near);
            else if (f.seen.empty())
                expected = "it has no fields";
            else
                expected = fmt::format("expected one of {}", fmt::join(f.seen, ", "));
            errors_.push_back({file_, line, fmt::format("{}: unknown field '{}': {}", where, key, expected)});
        }
    }
}

void YamlFieldReader::ReportUnknown() { ReportUnknown(stack_.front()); }

}  // namespace engine
