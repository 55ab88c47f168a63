#include "engine/content/Content.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/content/ContentCache.h"
#include "engine/content/Suggest.h"
#include "engine/content/YamlFields.h"
#include "engine/core/Layers.h"
#include "engine/core/Memory.h"
#include "engine/core/Threads.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;

namespace engine {

std::string ContentError::ToString() const {
    return line > 0 ? fmt::format("{}:{}: {}", file, line, message) : fmt::format("{}: {}", file, message);
}

namespace {

/// One content file, read once into the content's own tree (with the line of every part).
struct File {
    std::string path;  // relative to the content folder
    ContentNode root;
    bool ok = false;
    std::optional<ContentCache::Key> key;  // of the bytes parsed, when the file may be kept between runs
};

/// A content file parsed ahead of its use, on a reading thread: its tree, or why it could not be read.
struct Parsed {
    ContentNode root;
    bool ok = false;
    int line = 0;
    std::string message;
    std::exception_ptr failure;  // anything but a syntax error, raised again where the file is used
    std::optional<ContentCache::Key> key;  // of the bytes read, when read through the cache
    bool parsed = false;  // by the parser, not found in the cache
};

/// A file's bytes, read in one go; false when it cannot be read.
bool ReadWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    out.resize(size_t(size));
    in.seekg(0);
    return size == 0 || bool(in.read(out.data(), size));
}

/// Parses a file, or with a cache, takes its tree from there when its bytes are the same.
Parsed ParseFile(const fs::path& full, const std::string& rel = {}, const ContentCache* cache = nullptr) {
    Parsed p;
    try {
        std::string bytes;
        if (!ReadWhole(full, bytes)) throw YAML::BadFile(full.string());
        if (cache) {
            p.key = ContentCache::KeyOf(bytes);
            if (auto kept = cache->Find(rel, *p.key)) {
                p.root = std::move(*kept);
                p.ok = true;
                return p;
            }
        }
        // The parser makes no nodes of its own: its events build the content's tree.
        p.parsed = true;
        p.root = ContentNode::Parse(bytes);
        p.ok = true;
    } catch (const YAML::Exception& e) {
        p.line = e.mark.line + 1;
        p.message = fmt::format("YAML syntax: {}", e.msg);
    } catch (...) {
        p.failure = std::current_exception();
    }
    return p;
}

/// Parses a list of content files on a few threads while the main thread goes on, which takes each file
/// as it needs it: the parse is most of what reading content costs, and each file's is its own. A file
/// that no thread has begun is parsed by the one that asks for it, so nothing waits on a queue.
class ReadAhead {
public:
    ReadAhead(const fs::path& root, std::vector<std::string> rels, const ContentCache* cache)
        : root_(root), rels_(std::move(rels)), out_(rels_.size()), cache_(cache) {
        states_ = std::make_unique<std::atomic<int>[]>(rels_.size());
        for (size_t i = 0; i < rels_.size(); ++i) index_.emplace(rels_[i], i);
        // The main thread parses too; on a single core a thread of ours would only take turns with it (and
        // grow a memory arena of its own a page at a time), so there the main thread parses every file itself.
        const unsigned threads = std::min(UsableCores() - 1, 8u);
        for (unsigned t = 0; t < threads; ++t)
            pool_.emplace_back([this] {
                for (size_t i; !stop_ && (i = next_.fetch_add(1)) < rels_.size();) Run(i);
            });
    }
    ~ReadAhead() {
        stop_ = true;
        for (auto& t : pool_) t.join();
    }

    /// The parse of a listed file, taken out (once); empty when the file is not listed.
    std::optional<Parsed> Take(std::string_view rel) {
        auto it = index_.find(rel);
        if (it == index_.end()) return std::nullopt;
        size_t i = it->second;
        index_.erase(it);
        if (!Run(i)) states_[i].wait(kParsing);  // another thread has it
        return std::move(out_[i]);
    }

private:
    static constexpr int kWaiting = 0, kParsing = 1, kDone = 2;
    /// Parses file i unless another thread has begun it; false when one has.
    bool Run(size_t i) {
        int expected = kWaiting;
        if (!states_[i].compare_exchange_strong(expected, kParsing)) return expected == kDone;
        out_[i] = ParseFile(root_ / rels_[i], rels_[i], cache_);
        states_[i].store(kDone);
        states_[i].notify_all();
        return true;
    }

    fs::path root_;
    std::vector<std::string> rels_;
    std::vector<Parsed> out_;
    const ContentCache* cache_;
    std::unique_ptr<std::atomic<int>[]> states_;
    std::map<std::string, size_t, std::less<>> index_;  // the main thread's alone
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> pool_;
};

/// One field value of a component, and the file that gave it (a base template's or an override's).
struct FieldValue {
    std::string key;
    const ContentNode* value = nullptr;  // in its file's tree, which lives as long as the content
    const File* file = nullptr;
    int keyLine = 0;
};

/// One component of an object node, after inheritance.
struct CompSpec {
    std::string type;
    std::vector<FieldValue> fields;  // in the order first given; an override replaces the value
    const File* file = nullptr;
    int line = 0;
    const ContentNode* whole = nullptr;  // the one map of `file` that gave every field, when no other did
};

/// An object node after inheritance: the template it came from, merged with every override.
struct ObjSpec {
    std::string name;
    const File* file = nullptr;
    int line = 0;
    std::optional<Vec3> position;
    std::optional<float> rotation;
    std::optional<Vec2> scale;
    std::optional<std::string> tag, layer;
    std::optional<bool> active;
    std::vector<CompSpec> comps;
    std::vector<ObjSpec> children;
};

const std::set<std::string> kObjectKeys{"base", "name", "position", "rotation", "scale", "tag",
                                        "layer", "active", "components", "children"};

int Line(const ContentNode& n) { return n.line; }

template <class T>
T Number(const ContentNode& n, const char* expected) {
    T v{};
    if (!n.As(v)) throw std::runtime_error(expected);
    return v;
}

std::string UnknownComponent(const std::string& type) {
    std::string near = Nearest(type, ComponentRegistry::Names());
    if (!near.empty()) return fmt::format("unknown component '{}': did you mean '{}'?", type, near);
    return fmt::format("unknown component '{}': expected the name of a component class", type);
}

}  // namespace

struct Content::Impl {
    Content& owner;
    explicit Impl(Content& o) : owner(o) {}
    std::map<std::string, std::unique_ptr<File>, std::less<>> files;
    std::map<std::string, std::unique_ptr<ObjSpec>, std::less<>> templates;  // resolved
    std::map<std::string, std::vector<std::unique_ptr<ObjSpec>>, std::less<>> scenes;  // their root objects
    std::set<std::string, std::less<>> resolving;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> datas;
    std::vector<ContentError>* sink = nullptr;  // where errors go while checking
    std::map<const CompSpec*, FieldSnapshot> snapshots;  // of template components, once read
    std::unique_ptr<ReadAhead> readAhead;  // files being parsed for the check, not yet taken by Load
    /// The content files a check reads, by kind (names without folder and extension), and their parse
    /// begun on threads (Content::BeginReading) before the check itself starts.
    struct Reading {
        fs::path root;
        std::vector<std::string> templates, scenes, data;
        std::unique_ptr<ReadAhead> ahead;
    };
    std::unique_ptr<Reading> reading;
    ContentCache cache;                     // open while the check reads
    int parsedFresh = 0;                    // files the check's reading had to parse

    void Error(const File* f, int line, std::string msg) { Forward({{f ? f->path : "", line, std::move(msg)}}); }
    void Forward(const std::vector<ContentError>& errs) {
        for (auto& e : errs) {
            if (sink) sink->push_back(e);
            else owner.Report(e);
        }
    }

    const File* Load(const std::string& rel) {
        auto it = files.find(rel);
        if (it != files.end()) return it->second.get();
        auto f = std::make_unique<File>();
        f->path = rel;
        fs::path full = owner.contentDir_ / rel;
        File* raw = f.get();
        files[rel] = std::move(f);
        Parsed p;
        if (auto ahead = readAhead ? readAhead->Take(rel) : std::nullopt) {
            p = std::move(*ahead);
        } else if (fs::exists(full)) {
            p = ParseFile(full);
        } else {
            return raw;
        }
        if (p.failure) std::rethrow_exception(p.failure);
        if (p.ok) raw->key = p.key;
        if (p.parsed && p.key) ++parsedFresh;
        // A syntax error is told where the file is first used, as if it were read there.
        if (p.ok) raw->root = std::move(p.root), raw->ok = true;
        else Error(raw, p.line, std::move(p.message));
        return raw;
    }

    static std::string TemplateFile(std::string_view name) { return fmt::format("templates/{}.yaml", name); }

    bool Exists(const std::string& rel) const { return fs::exists(owner.contentDir_ / rel); }

    // ---- parsing object nodes ----

    void MergeComponent(ObjSpec& into, const std::string& type, const ContentNode& fields, const File* file) {
        if (!ComponentRegistry::Find(type)) {
            Error(file, Line(fields), UnknownComponent(type));
            return;
        }
        if (fields.defined() && !fields.IsNull() && !fields.IsMap()) {
            Error(file, Line(fields), fmt::format("component '{}': expected a map of fields", type));
            return;
        }
        CompSpec* c = nullptr;
        for (auto& existing : into.comps)
            if (existing.type == type) c = &existing;
        const bool fresh = !c;
        if (fresh) {
            into.comps.push_back({type, {}, file, Line(fields)});
            c = &into.comps.back();
        }
        if (fields.IsMap())
            for (size_t i = 0; i < fields.keys.size(); ++i) {
                const std::string& key = fields.keys[i];
                FieldValue f{key, &fields.items[i], file, fields.keyLines[i]};
                auto at = std::find_if(c->fields.begin(), c->fields.end(), [&](auto& kv) { return kv.key == key; });
                if (at != c->fields.end()) *at = std::move(f);
                else c->fields.push_back(std::move(f));
            }
        // A map that gave every field once, as it stands, is read as it stands.
        c->whole = fresh && fields.IsMap() && !fields.keys.empty() && c->fields.size() == fields.keys.size() ? &fields : nullptr;
    }

    /// Applies an object node onto `spec` (which may already hold what a base gave it).
    void Apply(ObjSpec& spec, const ContentNode& node, const File* file, int depth) {
        if (depth > 32) {
            Error(file, Line(node), "templates nest more than 32 deep (a cycle?)");
            return;
        }
        if (!node.defined() || node.IsNull()) return;
        if (!node.IsMap()) {
            Error(file, Line(node), "expected an object: a map of its properties, components and children");
            return;
        }
        if (const ContentNode* b = node.Find("base")) {
            if (!b->IsScalar()) Error(file, Line(*b), "base: expected a template name");
            else if (const ObjSpec* base = Resolve(b->scalar, file, Line(*b))) {
                std::string keepName = spec.name;
                const File* keepFile = spec.file;
                int keepLine = spec.line;
                spec = *base;
                spec.name = keepName.empty() ? base->name : keepName;
                spec.file = keepFile;
                spec.line = keepLine;
            }
        }
        for (size_t i = 0; i < node.keys.size(); ++i) {
            const std::string& key = node.keys[i];
            const ContentNode& v = node.items[i];
            try {
                if (key == "base") continue;
                if (key == "name") {
                    if (!v.IsScalar()) throw std::runtime_error("expected a text");
                    spec.name = v.scalar;
                } else if (key == "position") {
                    if (!v.IsSequence() || v.size() < 2 || v.size() > 3) throw std::runtime_error("expected [x, y] or [x, y, z]");
                    const char* what = "expected [x, y] or [x, y, z] of numbers";
                    spec.position = Vec3{Number<float>(v.items[0], what), Number<float>(v.items[1], what),
                                         v.size() == 3 ? Number<float>(v.items[2], what) : 0.f};
                } else if (key == "rotation") spec.rotation = Number<float>(v, "expected a number of degrees");
                else if (key == "scale") {
                    const char* what = "expected a number or [x, y]";
                    if (v.IsSequence() && v.size() == 2) spec.scale = Vec2{Number<float>(v.items[0], what), Number<float>(v.items[1], what)};
                    else { float sc = Number<float>(v, what); spec.scale = Vec2{sc, sc}; }
                } else if (key == "tag") {
                    if (!v.IsScalar()) throw std::runtime_error("expected a text");
                    spec.tag = v.scalar;
                } else if (key == "layer") {
                    if (!v.IsScalar()) throw std::runtime_error("expected a layer name");
                    spec.layer = v.scalar;
                    if (Layers::Physics(*spec.layer) < 0) Error(file, Line(v), fmt::format("no physics layer named '{}'", *spec.layer));
                } else if (key == "active") spec.active = Number<bool>(v, "expected true or false");
                else if (key == "components") {
                    if (!v.IsMap()) throw std::runtime_error("expected a map of components");
                    for (size_t c = 0; c < v.keys.size(); ++c) MergeComponent(spec, v.keys[c], v.items[c], file);
                } else if (key == "children") {
                    if (!v.IsMap()) throw std::runtime_error("expected a map of children by name");
                    for (size_t c = 0; c < v.keys.size(); ++c) {
                        const std::string& cname = v.keys[c];
                        ObjSpec* child = nullptr;
                        for (auto& ch : spec.children)
                            if (ch.name == cname) child = &ch;
                        if (!child) {
                            spec.children.push_back({});
                            child = &spec.children.back();
                            child->name = cname;
                            child->file = file;
                            child->line = Line(v.items[c]);
                        }
                        Apply(*child, v.items[c], file, depth + 1);
                    }
                } else if (ComponentRegistry::Find(key)) {
                    MergeComponent(spec, key, v, file);
                } else if (!key.empty() && std::isupper((unsigned char)key[0])) {
                    Error(file, node.keyLines[i], UnknownComponent(key));
                } else {
                    Error(file, node.keyLines[i],
                          fmt::format("unknown key '{}': expected a component class or one of base, name, position, "
                                      "rotation, scale, tag, layer, active, components, children", key));
                }
            } catch (const std::runtime_error& e) {
                Error(file, Line(v), fmt::format("{}: {}", key, e.what()));
            }
        }
    }

    const ObjSpec* Resolve(std::string_view name, const File* from = nullptr, int line = 0) {
        if (auto it = templates.find(name); it != templates.end()) return it->second.get();
        std::string rel = TemplateFile(name);
        if (!Exists(rel)) {
            Error(from, line, fmt::format("no template named '{}'", name));
            return nullptr;
        }
        if (resolving.count(std::string(name))) {
            Error(from, line, fmt::format("template '{}' inherits from itself", name));
            return nullptr;
        }
        const File* f = Load(rel);
        if (!f->ok) return nullptr;
        resolving.insert(std::string(name));
        auto spec = std::make_unique<ObjSpec>();
        std::string n(name);
        spec->name = n.substr(n.rfind('/') + 1);
        spec->file = f;
        spec->line = 1;
        Apply(*spec, f->root, f, 0);
        resolving.erase(std::string(name));
        auto* raw = spec.get();
        templates[std::string(name)] = std::move(spec);
        return raw;
    }

    /// A scene's root objects, read once: later loads build them from the same records, reading no file.
    /// Null when the scene file is missing or cannot be read.
    const std::vector<std::unique_ptr<ObjSpec>>* ResolveScene(std::string_view sceneName) {
        if (auto it = scenes.find(sceneName); it != scenes.end()) return &it->second;
        std::string rel = fmt::format("scenes/{}.yaml", sceneName);
        if (!Exists(rel)) return nullptr;
        const File* f = Load(rel);
        if (!f->ok) return nullptr;
        std::vector<std::unique_ptr<ObjSpec>> roots;
        const ContentNode* objs = f->root.Find("objects");
        if (objs && !objs->IsMap()) {
            Error(f, Line(*objs), "objects: expected a map of root objects by name");
            return nullptr;
        }
        if (objs)
            for (size_t i = 0; i < objs->keys.size(); ++i) {
                auto spec = std::make_unique<ObjSpec>();
                spec->name = objs->keys[i];
                spec->file = f;
                spec->line = Line(objs->items[i]);
                Apply(*spec, objs->items[i], f, 0);
                roots.push_back(std::move(spec));
            }
        return &(scenes[std::string(sceneName)] = std::move(roots));
    }

    // ---- building objects ----

    GameObject* Build(Scene& scene, const ObjSpec& spec, GameObject* parent, std::vector<ContentError>& errs,
                      bool cache = false) {
        GameObject* o = scene.CreateObject(spec.name, parent);
        if (spec.position) o->transform.SetLocalPosition(*spec.position);
        if (spec.rotation) o->transform.SetLocalRotation(*spec.rotation);
        if (spec.scale) o->transform.SetLocalScale(*spec.scale);
        if (spec.tag) o->tag = *spec.tag;
        if (spec.layer) o->layer = std::max(0, Layers::Physics(*spec.layer));
        for (auto& c : spec.comps) {
            const auto* entry = ComponentRegistry::Find(c.type);
            if (!entry) continue;
            auto comp = entry->make();
            Component* raw = comp.get();
            o->Attach(std::move(comp), entry->callbacks);
            if (cache)
                if (auto it = snapshots.find(&c); it != snapshots.end()) {
                    it->second.ApplyTo(*raw);
                    continue;
                }
            ReadFields(*raw, c, spec.name, errs);
            if (cache) snapshots[&c] = FieldSnapshot::Take(*raw);
        }
        for (auto& ch : spec.children) Build(scene, ch, o, errs, cache);
        if (spec.active && !*spec.active) o->SetActive(false);
        return o;
    }

    /// Reads a component's fields; they may come from several files (base and overrides), and each file's
    /// share is read as one map so that errors name that file.
    static void ReadFields(Component& comp, const CompSpec& c, const std::string& objectName,
                           std::vector<ContentError>& errs) {
        if (c.whole) {
            const std::string path = c.file ? c.file->path : "";
            YamlFieldReader reader(*c.whole, path, errs, fmt::format("{} of '{}'", c.type, objectName));
            comp.Fields(reader);
            reader.ReportUnknown();
            return;
        }
        std::vector<std::pair<const File*, ContentNode>> byFile;
        for (const FieldValue& f : c.fields) {
            const File* file = f.file ? f.file : c.file;
            auto at = std::find_if(byFile.begin(), byFile.end(), [&](auto& e) { return e.first == file; });
            if (at == byFile.end()) at = byFile.insert(byFile.end(), {file, ContentNode::MakeMap(c.line)});
            at->second.keys.push_back(f.key);
            at->second.keyLines.push_back(f.keyLine);
            at->second.items.push_back(*f.value);
        }
        for (auto& [file, node] : byFile) {
            const std::string path = file ? file->path : "";  // the reader keeps a reference to it
            YamlFieldReader reader(node, path, errs, fmt::format("{} of '{}'", c.type, objectName));
            comp.Fields(reader);
            reader.ReportUnknown();
        }
    }

    GameObject* Instantiate(Scene& scene, const ObjSpec& spec, GameObject* parent, bool cache) {
        std::vector<ContentError> errs;
        scene.BeginBuild();
        GameObject* root = Build(scene, spec, parent, errs, cache);
        scene.EndBuild(root);
        Forward(errs);
        return root;
    }
};

Content& Content::Get() {
    static Content c;
    return c;
}

Content::Content() : impl_(std::make_unique<Impl>(*this)) {}
Content::~Content() = default;

void Content::SetRoots(fs::path contentDir, fs::path genDir) {
    contentDir_ = std::move(contentDir);
    genDir_ = std::move(genDir);
    Reload();
    // The project file names the layers before anything else is read.
    const File* f = impl_->Load("project.yaml");
    if (!f->ok) return;
    std::vector<std::string> physics{"Default"}, sorting{"Default"};
    try {
        auto names = [](const ContentNode* list, std::vector<std::string>& out) {
            if (!list) return;
            if (!list->IsSequence()) throw list->line;
            for (auto& n : list->items) {
                if (!n.IsScalar()) throw n.line;
                out.push_back(n.scalar);
            }
        };
        names(f->root.Find("physicsLayers"), physics);
        names(f->root.Find("sortingLayers"), sorting);
    } catch (int line) {
        impl_->Error(f, line, "layers: expected lists of names");
    }
    Layers::Set(physics, sorting);
}

void Content::Reload() {
    impl_->reading.reset();
    impl_->readAhead.reset();
    impl_->snapshots.clear();
    impl_->files.clear();
    impl_->templates.clear();
    impl_->scenes.clear();
    impl_->datas.clear();
}

void Content::Report(ContentError e) {
    spdlog::error("content: {}", e.ToString());
    errors_.push_back(std::move(e));
}

bool Content::HasTemplate(std::string_view name) const {
    return impl_->templates.count(name) || impl_->Exists(Impl::TemplateFile(name));
}

std::vector<std::string> Content::TemplateNames(std::string_view prefix) const {
    std::vector<std::string> out;
    fs::path root = contentDir_ / "templates";
    if (!fs::exists(root)) return out;
    for (auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".yaml") continue;
        std::string rel = e.path().lexically_relative(root).replace_extension().generic_string();
        if (rel.rfind(prefix, 0) == 0) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

GameObject* Content::Instantiate(Scene& scene, std::string_view templateName, GameObject* parent) {
    const ObjSpec* spec = impl_->Resolve(templateName);
    if (!spec) return nullptr;
    return impl_->Instantiate(scene, *spec, parent, true);
}

bool Content::HasScene(std::string_view sceneName) const {
    return impl_->Exists(fmt::format("scenes/{}.yaml", sceneName));
}

bool Content::LoadScene(Scene& scene, std::string_view sceneName) {
    const auto* roots = impl_->ResolveScene(sceneName);
    if (!roots) return false;
    for (auto& spec : *roots) impl_->Instantiate(scene, *spec, nullptr, true);
    return true;
}

bool Content::HasData(std::string_view name) const {
    return impl_->datas.count(name) || impl_->Exists(fmt::format("data/{}.yaml", name));
}

std::string Content::DataFile(std::string_view name) { return fmt::format("data/{}.yaml", name); }

void Content::AdoptParsed(const std::string& relativePath, ContentNode&& root) {
    if (impl_->files.count(relativePath)) return;
    auto f = std::make_unique<File>();
    f->path = relativePath;
    f->root = std::move(root);
    f->ok = true;
    impl_->files[relativePath] = std::move(f);
}

const DataAsset* Content::LoadData(std::string_view name) {
    if (auto it = impl_->datas.find(name); it != impl_->datas.end()) return it->second.get();
    std::string rel = DataFile(name);
    if (!impl_->Exists(rel)) {
        impl_->Error(nullptr, 0, fmt::format("no data asset named '{}'", name));
        return nullptr;
    }
    const File* f = impl_->Load(rel);
    if (!f->ok) return nullptr;
    const ContentNode* type = f->root.Find("type");
    if (!type || !type->IsScalar()) {
        impl_->Error(f, 1, "expected `type:` naming the data class");
        return nullptr;
    }
    auto asset = DataRegistry::Make(type->scalar);
    if (!asset) {
        impl_->Error(f, Line(*type), fmt::format("unknown data class '{}'", type->scalar));
        return nullptr;
    }
    asset->assetName = std::string(name);
    std::vector<ContentError> errs;
    YamlFieldReader reader(f->root, f->path, errs, type->scalar);
    reader.Skip("type");
    asset->Fields(reader);
    reader.ReportUnknown();
    impl_->Forward(errs);
    auto* raw = asset.get();
    impl_->datas[std::string(name)] = std::move(asset);
    return raw;
}

void Content::BeginReading() {
    auto filesUnder = [&](const char* dir) {
        std::vector<std::string> out;
        fs::path root = contentDir_ / dir;
        if (fs::exists(root))
            for (auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file() && e.path().extension() == ".yaml")
                    out.push_back(e.path().lexically_relative(root).replace_extension().generic_string());
        std::sort(out.begin(), out.end());
        return out;
    };
    impl_->reading.reset();
    auto r = std::make_unique<Impl::Reading>();
    r->root = contentDir_;
    r->templates = filesUnder("templates");
    r->scenes = filesUnder("scenes");
    r->data = filesUnder("data");
    std::vector<std::string> everyFile;
    for (auto [kind, names] : {std::pair{"templates", &r->templates}, {"scenes", &r->scenes}, {"data", &r->data}})
        for (auto& name : *names) everyFile.push_back(fmt::format("{}/{}.yaml", kind, name));
    impl_->cache = {};
    if (!cacheFile.empty()) impl_->cache.Open(cacheFile);
    r->ahead = std::make_unique<ReadAhead>(contentDir_, std::move(everyFile), cacheFile.empty() ? nullptr : &impl_->cache);
    impl_->reading = std::move(r);
}

std::vector<ContentError> Content::CheckAll() {
    std::vector<ContentError> found;
    impl_->sink = &found;
    // A read begun ahead goes on through the fresh start below; without one, the check begins it here.
    std::unique_ptr<Impl::Reading> reading = std::move(impl_->reading);
    SetRoots(contentDir_, genDir_);
    if (!reading || reading->root != contentDir_) {
        BeginReading();
        reading = std::move(impl_->reading);
    }
    const std::vector<std::string>&templateNames = reading->templates, &sceneNames = reading->scenes,
                                   &dataNames = reading->data;
    impl_->parsedFresh = 0;
    impl_->readAhead = std::move(reading->ahead);
    // Every template and scene is built in a scratch scene that never wakes: this reads every component
    // and field and checks every named image, sound and template, running no game code. The trees stay
    // until the assets' own rules have looked at them.
    auto scratch = std::make_unique<Scene>("content-check");
    scratch->BeginBuild();
    std::map<std::string, GameObject*, std::less<>> built;  // each template's tree in the scratch scene
    {
        std::vector<ContentError> errs;
        for (auto& name : templateNames)
            if (const ObjSpec* spec = impl_->Resolve(name)) built[name] = impl_->Build(*scratch, *spec, nullptr, errs);
        for (auto& name : sceneNames)
            if (const auto* roots = impl_->ResolveScene(name))
                for (auto& spec : *roots) impl_->Build(*scratch, *spec, nullptr, errs);
        found.insert(found.end(), errs.begin(), errs.end());
    }
    for (auto& name : dataNames) LoadData(name);
    {
        // Then each asset's own rules, which may look at other assets and at templates.
        struct Check final : DataCheck {
            Impl& impl;
            Scene& scratch;
            std::map<std::string, GameObject*, std::less<>>& built;
            const File* file = nullptr;
            Check(Impl& i, Scene& s, std::map<std::string, GameObject*, std::less<>>& b) : impl(i), scratch(s), built(b) {}
            static int LineOf(const File* f, std::string_view path) {
                if (!f || !f->ok) return 0;
                const ContentNode* n = &f->root;
                int line = std::max(1, Line(*n));
                while (!path.empty()) {
                    size_t dot = path.find('.');
                    std::string part(path.substr(0, dot));
                    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
                    const ContentNode* next = nullptr;
                    if (n->IsMap()) next = n->Find(part);
                    else if (n->IsSequence() && !part.empty() &&
                             std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                             std::stoul(part) < n->size())
                        next = &n->items[std::stoul(part)];
                    if (!next || !next->defined() || (next->IsNull() && Line(*next) <= 0)) break;
                    n = next;
                    if (Line(*n) > 0) line = Line(*n);
                }
                return line;
            }
            void Error(std::string_view path, std::string message) override {
                impl.Error(file, LineOf(file, path), std::move(message));
            }
            void ErrorIn(const std::string& other, std::string_view path, std::string message) override {
                const File* f = impl.Exists(other) ? impl.Load(other) : nullptr;
                if (f) impl.Error(f, LineOf(f, path), std::move(message));
                else impl.Forward({{other, 0, std::move(message)}});
            }
            GameObject* Build(std::string_view name) override {
                // Assets look at the same maps and units again and again, and only look: each template
                // is built once in the check, and every asset that asks is shown that tree.
                if (auto it = built.find(name); it != built.end()) return it->second;
                const ObjSpec* spec = impl.Resolve(name);
                std::vector<ContentError> ignored;  // the template check above has reported them
                GameObject* root = spec ? impl.Build(scratch, *spec, nullptr, ignored) : nullptr;
                built.emplace(std::string(name), root);
                return root;
            }
            std::set<std::string> asked;
            bool FirstTime(const std::string& key) override { return asked.insert(key).second; }
        } check(*impl_, *scratch, built);
        for (auto& name : dataNames) {
            auto it = impl_->datas.find(name);
            if (it == impl_->datas.end()) continue;
            check.file = impl_->Load(fmt::format("data/{}.yaml", name));
            it->second->Check(check);
        }
    }
    impl_->readAhead.reset();
    // What was parsed afresh is kept for the next start, written while the scratch scene is taken apart:
    // neither touches what the other does, and the trees are only read until the writing ends.
    std::vector<std::tuple<std::string, ContentCache::Key, const ContentNode*>> keep;
    std::thread saving;
    if (impl_->parsedFresh > 0 && !cacheFile.empty()) {
        for (auto& [path, f] : impl_->files)
            if (f->ok && f->key) keep.emplace_back(path, *f->key, &f->root);
        saving = std::thread([this, &keep] { impl_->cache.Save(cacheFile, keep); });
    }
    built.clear();
    scratch.reset();
    impl_->sink = nullptr;
    if (saving.joinable()) saving.join();
    impl_->cache = {};
    // Content that checked clean is kept as it was read, and the game builds from the same records. After
    // errors it is read afresh, so that each later use reports its own.
    if (!found.empty()) {
        Reload();
        SetRoots(contentDir_, genDir_);
    } else {
        // A data asset is read from its file once: the file's tree has no use beside the asset.
        for (auto& [name, asset] : impl_->datas)
            if (auto f = impl_->files.find(DataFile(name)); f != impl_->files.end()) f->second->root = ContentNode{};
    }
    ReturnFreedMemory();  // the scratch scenes' objects, and the parsing threads' leftovers
    return found;
}

}  // namespace engine
