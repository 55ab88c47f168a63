/*
 * Reads the theme file into named colours, sizes, fonts, pictures and component styles, and
 * answers lookups from them. The first lookup loads the file; a missing or broken file is reported
 * and leaves the built-in fonts in place. Styles are stored with their $names already replaced,
 * and ApplyStyle compares a component with a fresh one of its type so that a style fills in just
 * the fields still at their defaults. Check loads the file again and tries fonts, pictures and
 * styles without touching a live component.
 */
#include "engine/ui/Theme.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "engine/content/YamlFields.h"
#include "engine/text/Font.h"
#include "engine/core/Version.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

constexpr const char* kFile = "ui/theme.yaml";

/// Each top-level field of a component as text, to tell which still hold their defaults.
class Snapshot final : public FieldVisitor {
public:
    // Keyed by top-level field name. The texts are compared for equality and not parsed back.
    std::map<std::string, std::string> values;
    void Put(const char* name, const std::string& v) {
        // Values inside a record or list are appended to the text of the top-level field that
        // holds them, so a change at any depth makes the whole field count as changed.
        if (depth_ == 0) values[name] = v;
        else values[top_] += v + ",";
    }
    void Field(const char* n, bool& v) override { Put(n, v ? "1" : "0"); }
    void Field(const char* n, int& v) override { Put(n, std::to_string(v)); }
    void Field(const char* n, int64_t& v) override { Put(n, std::to_string(v)); }
    // fmt's "{}" writes the shortest text that reads back as the same number, so different values
    // don't collapse into one text as they could with fixed decimals.
    void Field(const char* n, float& v) override { Put(n, fmt::format("{}", v)); }
    void Field(const char* n, double& v) override { Put(n, fmt::format("{}", v)); }
    void Field(const char* n, std::string& v) override { Put(n, "'" + v); }
    void Field(const char* n, Vec2& v) override { Put(n, fmt::format("{},{}", v.x, v.y)); }
    void Field(const char* n, Vec3& v) override { Put(n, fmt::format("{},{},{}", v.x, v.y, v.z)); }
    void Field(const char* n, Color& v) override { Put(n, fmt::format("{},{},{},{}", v.r, v.g, v.b, v.a)); }
    void Field(const char* n, SpriteRef& v) override { Put(n, v.name); }
    void Field(const char* n, SoundRef& v) override { Put(n, v.name); }
    void Field(const char* n, TemplateRef& v) override { Put(n, v.name); }
    void Enum(const char* n, int& v, const std::vector<std::string_view>&) override { Put(n, std::to_string(v)); }
    bool BeginRecord(const char* n) override {
        Open(n, "{");
        return true;
    }
    void EndRecord() override { --depth_; }
    size_t BeginList(const char* n, size_t size) override {
        // The length goes into the mark so that lists of different sizes differ: a list of 3 and 4
        // becomes "[23,4,".
        Open(n, "[" + std::to_string(size));
        return size;
    }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndList() override { --depth_; }

private:
    // Starts a top-level field's text afresh, or adds the mark to the one being built when nested.
    // Each Open needs its EndRecord or EndList, or later fields would be taken for nested ones.
    void Open(const char* n, const std::string& mark) {
        if (depth_ == 0) top_ = n, values[top_] = mark;
        else values[top_] += mark;
        ++depth_;
    }
    int depth_ = 0;
    std::string top_;
};

}  // namespace

// The loaded state of the theme. Load rebuilds everything here except `reported`, which Reload
// clears.
struct Theme::Impl {
    bool loaded = false;
    // std::less<> lets the maps be searched with a string_view without building a string.
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> sizes;
    std::map<std::string, std::string, std::less<>> fonts;
    std::vector<std::string> fallbacks;
    std::map<std::string, std::string, std::less<>> sprites;  // inline sprite names to pictures
    std::map<std::string, ContentNode, std::less<>> styles;  // with $names replaced, lines kept
    std::vector<ContentError> errors;
    // Style problems already reported, by key or message text, so that many objects sharing a
    // style report each one once.
    std::set<std::string> reported;

    void Error(const ContentNode& at, std::string msg) { errors.push_back({kFile, at.line, std::move(msg)}); }

    /// A copy of the node with every "$name" scalar replaced by the named colour or size.
    ContentNode Resolve(const ContentNode& n) {
        // A lone "$" has no name after it and stays as it is. A name found among both colours and
        // sizes gives the colour; an unknown one is reported and keeps its text.
        if (n.IsScalar() && n.scalar.size() > 1 && n.scalar[0] == '$') {
            const std::string name = n.scalar.substr(1);
            ContentNode out = n;
            if (auto c = colors.find(name); c != colors.end()) {
                const Color& k = c->second;
                // Brings a channel from 0..1 to a byte, clamped first so it fits two hex digits:
                // 0.5 gives 127.5, rounded to 128 and written as 80.
                auto b = [](float f) { return int(std::lround(std::clamp(f, 0.f, 1.f) * 255)); };
                out.scalar = fmt::format("#{:02x}{:02x}{:02x}{:02x}", b(k.r), b(k.g), b(k.b), b(k.a));
            } else if (auto z = sizes.find(name); z != sizes.end()) {
                out.scalar = fmt::format("{}", z->second);  // the shortest text that reads back as the same number
            } else {
                Error(n, fmt::format("no colour or size named '{}'", name));
            }
            return out;
        }
        // The copy keeps the keys and line numbers, so later errors in a style still point into
        // the file.
        ContentNode out = n;
        for (auto& item : out.items) item = Resolve(item);
        return out;
    }

    void Load() {
        // Set before the work, so a failed load isn't tried again at every lookup and a lookup
        // made during the load doesn't start another.
        loaded = true;
        colors.clear(), sizes.clear(), fonts.clear(), fallbacks.clear(), sprites.clear(), styles.clear(), errors.clear();
        const fs::path& dir = Content::Get().contentDir();
        fs::path file = (dir.empty() ? engine::BuiltContentDir() : dir) / kFile;
        // Without a theme the interface still draws, in the built-in defaults.
        fonts = {{"regular", "Play-Regular.ttf"}, {"bold", "Play-Bold.ttf"}};
        // These stand until the file says otherwise: font roles are overridden one by one, while a
        // fallbacks entry replaces the whole list.
        fallbacks = {"DejaVuSans.ttf", "DroidSansFallbackFull.ttf"};
        // The file is read into the content's own tree, which lives only while it is loaded here.
        ContentNode root;
        if (!fs::exists(file)) {
            errors.push_back({kFile, 0, "the theme file is missing"});
        } else {
            try {
                std::ifstream in(file, std::ios::binary);
                std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                root = ContentNode::Parse(text);
            } catch (const YAML::Exception& e) {
                // The parser counts lines from 0 and the reports from 1. After a syntax error root
                // stays empty, so the sections below are skipped.
                errors.push_back({kFile, e.mark.line + 1, fmt::format("YAML syntax: {}", e.msg)});
            }
        }
        if (root.IsMap()) {
            // Visits a section's entries in file order; a section that is absent or not a map is
            // passed over.
            auto each = [&](const char* section, auto&& visit) {
                if (const ContentNode* m = root.Find(section); m && m->IsMap())
                    for (size_t i = 0; i < m->keys.size(); ++i) visit(m->keys[i], m->items[i]);
            };
            each("colors", [&](const std::string& key, const ContentNode& v) {
                Color k;
                if (ParseColor(v, k)) colors[key] = k;
                else Error(v, fmt::format("colour '{}': expected \"#rrggbb\" or \"#rrggbbaa\"", key));
            });
            each("sizes", [&](const std::string& key, const ContentNode& v) {
                float f = 0;
                if (v.As(f)) sizes[key] = f;
                else Error(v, fmt::format("size '{}': expected a number", key));
            });
            each("fonts", [&](const std::string& key, const ContentNode& v) {
                if (key == "fallbacks") {
                    fallbacks.clear();
                    if (v.IsSequence())
                        for (auto& x : v.items) fallbacks.push_back(x.IsScalar() ? x.scalar : std::string());
                    else Error(v, "fonts.fallbacks: expected a list of font files");
                } else if (v.IsScalar()) {
                    fonts[key] = v.scalar;
                } else {
                    Error(v, fmt::format("fonts.{}: expected a font file", key));
                }
            });
            each("sprites", [&](const std::string& key, const ContentNode& v) {
                if (v.IsScalar()) sprites[key] = v.scalar;
                else Error(v, fmt::format("sprites.{}: expected a picture's name", key));
            });
            // Has to come after colours and sizes, because Resolve looks the $names up in those
            // maps.
            each("styles", [&](const std::string& key, const ContentNode& v) {
                if (!v.IsMap()) {
                    Error(v, fmt::format("style '{}': expected a map of component classes", key));
                    return;
                }
                styles[key] = Resolve(v);
            });
            // A theme without `sprites:` is accepted, as tags then serve as picture names
            // themselves.
            for (const char* key : {"colors", "sizes", "fonts", "styles"})
                if (!root.Find(key)) Error(root, fmt::format("expected a `{}:` section", key));
        }
        for (auto& e : errors) Content::Get().Report(e);
        Fonts::Get().SetFallbacks(fallbacks);
    }
};

Theme& Theme::Get() {
    static Theme t;
    return t;
}

Theme::Theme() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Theme::~Theme() = default;

void Theme::EnsureLoaded() {
    if (!impl_->loaded) impl_->Load();
}

void Theme::Reload() {
    // Forgets what was reported, so style problems that are still there after a reload are
    // reported again.
    impl_->reported.clear();
    impl_->Load();
}

bool Theme::FindColor(std::string_view name, Color& out) {
    EnsureLoaded();
    auto it = impl_->colors.find(name);
    if (it == impl_->colors.end()) return false;
    out = it->second;
    return true;
}

Color Theme::GetColor(std::string_view name, Color fallback) {
    // FindColor leaves its output alone when the name is unknown, so the fallback comes back
    // unchanged.
    FindColor(name, fallback);
    return fallback;
}

float Theme::Size(std::string_view name, float fallback) {
    EnsureLoaded();
    auto it = impl_->sizes.find(name);
    return it == impl_->sizes.end() ? fallback : it->second;
}

std::string Theme::FontFile(std::string_view role) {
    EnsureLoaded();
    auto it = impl_->fonts.find(role);
    // An unknown role is returned as it is, which lets a component name a font file directly.
    return it == impl_->fonts.end() ? std::string(role) : it->second;
}

std::string Theme::SpriteName(std::string_view name) {
    EnsureLoaded();
    auto it = impl_->sprites.find(name);
    return it == impl_->sprites.end() ? std::string(name) : it->second;
}

bool Theme::HasStyle(std::string_view name) {
    EnsureLoaded();
    return impl_->styles.count(name) > 0;
}

// Fills a component from a named style. A missing style is reported once per name; a style with no
// map for this component's type changes nothing and says nothing.
void Theme::ApplyStyle(Component& c, std::string_view style) {
    EnsureLoaded();
    auto it = impl_->styles.find(style);
    if (it == impl_->styles.end()) {
        std::string key = "style:" + std::string(style);
        if (impl_->reported.insert(key).second)
            Content::Get().Report({kFile, 0, fmt::format("no style named '{}' (asked by {} on '{}')", style, c.TypeName(),
                                                          c.gameObject().Path())});
        return;
    }
    const ContentNode* entry = it->second.Find(c.TypeName());
    if (!entry || !entry->IsMap()) return;
    const auto* reg = ComponentRegistry::Find(c.TypeName());
    if (!reg) return;
    // A newly made component supplies the defaults, so they needn't be listed anywhere else.
    auto fresh = reg->make();
    Snapshot now, defaults;
    c.Fields(now);
    fresh->Fields(defaults);
    // Only the fields the object left at their defaults take the style's values.
    ContentNode take = ContentNode::MakeMap(entry->line);
    for (size_t i = 0; i < entry->keys.size(); ++i) {
        const std::string& key = entry->keys[i];
        auto a = now.values.find(key);
        // With a default of 20 and a style value of 28, a component at 24 keeps 24 and one at 20
        // gets 28, even if 20 was set on purpose. Keys that match no field are passed on too, so
        // that ReportUnknown can name them.
        if (a == now.values.end() || a->second == defaults.values[key]) take.Set(key, entry->items[i], entry->keyLines[i]);
    }
    std::vector<ContentError> errs;
    // Reads through the same Fields call that took the snapshots; the entries carry their own
    // lines, so errors point at the theme file.
    YamlFieldReader reader(take, kFile, errs, fmt::format("style '{}' for {}", style, c.TypeName()));
    c.Fields(reader);
    reader.ReportUnknown();
    for (auto& e : errs)
        if (impl_->reported.insert(e.ToString()).second) Content::Get().Report(e);
}

std::vector<ContentError> Theme::Check() {
    // Loads anew even if already loaded, so the result reflects the file as it is now. The load's
    // own errors come first in the list.
    impl_->Load();
    std::vector<ContentError> out = impl_->errors;
    for (auto& [role, file] : impl_->fonts)
        if (Fonts::Get().Face(file) < 0) out.push_back({kFile, 0, fmt::format("fonts.{}: cannot read {}", role, file)});
    for (auto& file : impl_->fallbacks)
        if (Fonts::Get().Face(file) < 0) out.push_back({kFile, 0, fmt::format("fonts.fallbacks: cannot read {}", file)});
    // The picture check runs only where a spriteExists function is set, and accepts the same two
    // names that Text tries for inline pictures.
    if (auto& exists = Content::Get().spriteExists)
        for (auto& [tag, picture] : impl_->sprites)
            if (!exists("ui/" + picture) && !exists(picture))
                out.push_back({kFile, 0, fmt::format("sprites.{}: no picture named '{}'", tag, picture)});
    for (auto& [name, node] : impl_->styles) {
        for (size_t i = 0; i < node.keys.size(); ++i) {
            const std::string& cls = node.keys[i];
            const ContentNode& entry = node.items[i];
            // An entry without a line of its own takes the line of its key.
            const int line = entry.line > 0 ? entry.line : node.keyLines[i];
            const auto* reg = ComponentRegistry::Find(cls);
            if (!reg) {
                out.push_back({kFile, line, fmt::format("style '{}': unknown component '{}'", name, cls)});
                continue;
            }
            // The style is read into a throwaway component, which finds wrong values and unknown
            // fields just as ApplyStyle would, but for every field, whether an object overrides it
            // or not.
            auto c = reg->make();
            std::vector<ContentError> errs;
            YamlFieldReader reader(entry, kFile, errs, fmt::format("style '{}' for {}", name, cls));
            c->Fields(reader);
            reader.ReportUnknown();
            for (auto& e : errs)
                if (e.line <= 0) e.line = line;
            out.insert(out.end(), errs.begin(), errs.end());
        }
    }
    return out;
}

}  // namespace engine
