#include "engine/content/Content.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/content/Suggest.h"
#include "engine/content/YamlFields.h"
#include "engine/core/Layers.h"
#include "engine/scene/Scene.h"

namespace fs = std::filesystem;

namespace engine {

std::string ContentError::ToString() const {
    return line > 0 ? fmt::format("{}:{}: {}", file, line, message) : fmt::format("{}: {}", file, message);
}

namespace {

/// One parsed YAML file, kept so that nodes (and their line marks) outlive the parse.
struct File {
    std::string path;  // relative to the content folder
    YAML::Node root;
    bool ok = false;
};

/// One component of an object node, after inheritance.
struct CompSpec {
    std::string type;
    // In the order first given; an override rebinds the value. (Assigning to a bound YAML::Node writes
    // through it into the node it shares, here the base template's: merging inside a YAML map did that.)
    std::vector<std::pair<std::string, YAML::Node>> fields;
    const File* file = nullptr;
    int line = 0;
    std::map<std::string, const File*> fieldFiles;  // which file set each field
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

int Line(const YAML::Node& n) { return n.Mark().line >= 0 ? n.Mark().line + 1 : 0; }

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
    std::set<std::string, std::less<>> resolving;
    std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> datas;
    std::vector<ContentError>* sink = nullptr;  // where errors go while checking
    std::map<const CompSpec*, FieldSnapshot> snapshots;  // of template components, once read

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
        const File* raw = f.get();
        files[rel] = std::move(f);
        if (!fs::exists(full)) return raw;
        try {
            files[rel]->root = YAML::LoadFile(full.string());
            files[rel]->ok = true;
        } catch (const YAML::Exception& e) {
            Error(raw, e.mark.line + 1, fmt::format("YAML syntax: {}", e.msg));
        }
        return raw;
    }

    static std::string TemplateFile(std::string_view name) { return fmt::format("templates/{}.yaml", name); }

    bool Exists(const std::string& rel) const { return fs::exists(owner.contentDir_ / rel); }

    // ---- parsing object nodes ----

    void MergeComponent(ObjSpec& into, const std::string& type, const YAML::Node& fields, const File* file) {
        if (!ComponentRegistry::Find(type)) {
            Error(file, Line(fields), UnknownComponent(type));
            return;
        }
        if (fields && !fields.IsNull() && !fields.IsMap()) {
            Error(file, Line(fields), fmt::format("component '{}': expected a map of fields", type));
            return;
        }
        CompSpec* c = nullptr;
        for (auto& existing : into.comps)
            if (existing.type == type) c = &existing;
        if (!c) {
            into.comps.push_back({type, {}, file, Line(fields), {}});
            c = &into.comps.back();
        }
        if (fields && fields.IsMap())
            for (auto it = fields.begin(); it != fields.end(); ++it) {
                std::string key = it->first.Scalar();
                auto at = std::find_if(c->fields.begin(), c->fields.end(), [&](auto& kv) { return kv.first == key; });
                if (at != c->fields.end()) at->second.reset(it->second);
                else c->fields.emplace_back(key, it->second);
                c->fieldFiles[key] = file;
            }
    }

    /// Applies an object node onto `spec` (which may already hold what a base gave it).
    void Apply(ObjSpec& spec, const YAML::Node& node, const File* file, int depth) {
        if (depth > 32) {
            Error(file, Line(node), "templates nest more than 32 deep (a cycle?)");
            return;
        }
        if (!node || node.IsNull()) return;
        if (!node.IsMap()) {
            Error(file, Line(node), "expected an object: a map of its properties, components and children");
            return;
        }
        if (auto b = node["base"]) {
            if (!b.IsScalar()) Error(file, Line(b), "base: expected a template name");
            else if (const ObjSpec* base = Resolve(b.Scalar(), file, Line(b))) {
                std::string keepName = spec.name;
                const File* keepFile = spec.file;
                int keepLine = spec.line;
                spec = ObjSpec(*base);  // moved in: element-wise assignment would write through shared nodes
                spec.name = keepName.empty() ? base->name : keepName;
                spec.file = keepFile;
                spec.line = keepLine;
            }
        }
        for (auto it = node.begin(); it != node.end(); ++it) {
            std::string key = it->first.Scalar();
            YAML::Node v = it->second;  // a copy: the iterator's pair is a temporary
            try {
                if (key == "base") continue;
                if (key == "name") spec.name = v.as<std::string>();
                else if (key == "position") {
                    if (!v.IsSequence() || v.size() < 2 || v.size() > 3) throw YAML::Exception(v.Mark(), "expected [x, y] or [x, y, z]");
                    spec.position = Vec3{v[0].as<float>(), v[1].as<float>(), v.size() == 3 ? v[2].as<float>() : 0.f};
                } else if (key == "rotation") spec.rotation = v.as<float>();
                else if (key == "scale") {
                    if (v.IsSequence() && v.size() == 2) spec.scale = Vec2{v[0].as<float>(), v[1].as<float>()};
                    else { float s = v.as<float>(); spec.scale = Vec2{s, s}; }
                } else if (key == "tag") spec.tag = v.as<std::string>();
                else if (key == "layer") {
                    spec.layer = v.as<std::string>();
                    if (Layers::Physics(*spec.layer) < 0) Error(file, Line(v), fmt::format("no physics layer named '{}'", *spec.layer));
                } else if (key == "active") spec.active = v.as<bool>();
                else if (key == "components") {
                    if (!v.IsMap()) throw YAML::Exception(v.Mark(), "expected a map of components");
                    for (auto c = v.begin(); c != v.end(); ++c) MergeComponent(spec, c->first.Scalar(), c->second, file);
                } else if (key == "children") {
                    if (!v.IsMap()) throw YAML::Exception(v.Mark(), "expected a map of children by name");
                    for (auto c = v.begin(); c != v.end(); ++c) {
                        std::string cname = c->first.Scalar();
                        ObjSpec* child = nullptr;
                        for (auto& ch : spec.children)
                            if (ch.name == cname) child = &ch;
                        if (!child) {
                            spec.children.push_back({});
                            child = &spec.children.back();
                            child->name = cname;
                            child->file = file;
                            child->line = Line(c->second);
                        }
                        Apply(*child, c->second, file, depth + 1);
                    }
                } else if (ComponentRegistry::Find(key)) {
                    MergeComponent(spec, key, v, file);
                } else if (!key.empty() && std::isupper((unsigned char)key[0])) {
                    Error(file, Line(it->first), UnknownComponent(key));
                } else {
                    Error(file, Line(it->first),
                          fmt::format("unknown key '{}': expected a component class or one of base, name, position, "
                                      "rotation, scale, tag, layer, active, components, children", key));
                }
            } catch (const YAML::Exception& e) {
                Error(file, Line(v), fmt::format("{}: {}", key, e.msg.empty() ? "wrong type" : e.msg));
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

    // ---- building objects ----

    GameObject* Build(Scene& scene, const ObjSpec& spec, GameObject* parent, std::vector<ContentError>& errs,
                      bool cache = false) {
        GameObject* o = scene.CreateObject(spec.name, parent);
        if (spec.position) o->transform.localPosition = *spec.position;
        if (spec.rotation) o->transform.localRotation = *spec.rotation;
        if (spec.scale) o->transform.localScale = *spec.scale;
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
            // Fields may come from several files (base and overrides): read each file's share.
            std::map<const File*, YAML::Node> byFile;
            for (auto& [key, value] : c.fields) {
                const File* f = c.fieldFiles.count(key) ? c.fieldFiles.at(key) : c.file;
                if (!byFile.count(f)) byFile[f] = YAML::Node(YAML::NodeType::Map);
                byFile[f][key] = value;
            }
            for (auto& [f, node] : byFile) {
                const std::string path = f ? f->path : "";  // the reader keeps a reference to it
                YamlFieldReader reader(node, path, errs, fmt::format("{} of '{}'", c.type, spec.name));
                raw->Fields(reader);
                reader.ReportUnknown();
            }
            if (cache) snapshots[&c] = FieldSnapshot::Take(*raw);
        }
        for (auto& ch : spec.children) Build(scene, ch, o, errs, cache);
        if (spec.active && !*spec.active) o->SetActive(false);
        return o;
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
        if (auto p = f->root["physicsLayers"])
            for (auto n : p) physics.push_back(n.as<std::string>());
        if (auto s = f->root["sortingLayers"])
            for (auto n : s) sorting.push_back(n.as<std::string>());
    } catch (const YAML::Exception& e) {
        impl_->Error(f, e.mark.line + 1, "layers: expected lists of names");
    }
    Layers::Set(physics, sorting);
}

void Content::Reload() {
    impl_->snapshots.clear();
    impl_->files.clear();
    impl_->templates.clear();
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
    std::string rel = fmt::format("scenes/{}.yaml", sceneName);
    if (!impl_->Exists(rel)) return false;
    const File* f = impl_->Load(rel);
    if (!f->ok) return false;
    YAML::Node objs = f->root["objects"];
    if (objs && !objs.IsMap()) {
        impl_->Error(f, Line(objs), "objects: expected a map of root objects by name");
        return false;
    }
    if (!objs) return true;
    for (auto it = objs.begin(); it != objs.end(); ++it) {
        ObjSpec spec;
        spec.name = it->first.Scalar();
        spec.file = f;
        spec.line = Line(it->second);
        impl_->Apply(spec, it->second, f, 0);
        impl_->Instantiate(scene, spec, nullptr, false);
    }
    return true;
}

bool Content::HasData(std::string_view name) const {
    return impl_->datas.count(name) || impl_->Exists(fmt::format("data/{}.yaml", name));
}

std::string Content::DataFile(std::string_view name) { return fmt::format("data/{}.yaml", name); }

void Content::AdoptParsed(const std::string& relativePath, const YAML::Node& root) {
    if (impl_->files.count(relativePath)) return;
    auto f = std::make_unique<File>();
    f->path = relativePath;
    f->root = root;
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
    YAML::Node type = f->root["type"];
    if (!type || !type.IsScalar()) {
        impl_->Error(f, 1, "expected `type:` naming the data class");
        return nullptr;
    }
    auto asset = DataRegistry::Make(type.Scalar());
    if (!asset) {
        impl_->Error(f, Line(type), fmt::format("unknown data class '{}'", type.Scalar()));
        return nullptr;
    }
    asset->assetName = std::string(name);
    YAML::Node fields(YAML::NodeType::Map);
    for (auto it = f->root.begin(); it != f->root.end(); ++it)
        if (it->first.Scalar() != "type") fields[it->first.Scalar()] = it->second;
    std::vector<ContentError> errs;
    YamlFieldReader reader(fields, f->path, errs, type.Scalar());
    asset->Fields(reader);
    reader.ReportUnknown();
    impl_->Forward(errs);
    auto* raw = asset.get();
    impl_->datas[std::string(name)] = std::move(asset);
    return raw;
}

std::vector<ContentError> Content::CheckAll() {
    std::vector<ContentError> found;
    impl_->sink = &found;
    SetRoots(contentDir_, genDir_);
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
    {
        // Every template and scene is built in a scratch scene that never wakes: this reads every
        // component and field and checks every named image, sound and template, running no game code.
        Scene scratch("content-check");
        scratch.BeginBuild();
        std::vector<ContentError> errs;
        for (auto& name : filesUnder("templates"))
            if (const ObjSpec* spec = impl_->Resolve(name)) impl_->Build(scratch, *spec, nullptr, errs);
        for (auto& name : filesUnder("scenes")) {
            const File* f = impl_->Load(fmt::format("scenes/{}.yaml", name));
            if (!f->ok) continue;
            YAML::Node objs = f->root["objects"];
            if (!objs) continue;
            if (!objs.IsMap()) {
                impl_->Error(f, Line(objs), "objects: expected a map of root objects by name");
                continue;
            }
            for (auto it = objs.begin(); it != objs.end(); ++it) {
                ObjSpec spec;
                spec.name = it->first.Scalar();
                spec.file = f;
                impl_->Apply(spec, it->second, f, 0);
                impl_->Build(scratch, spec, nullptr, errs);
            }
        }
        found.insert(found.end(), errs.begin(), errs.end());
    }
    std::vector<std::string> dataNames = filesUnder("data");
    for (auto& name : dataNames) LoadData(name);
    {
        // Then each asset's own rules, which may look at other assets and at templates.
        Scene scratch("content-check-data");
        scratch.BeginBuild();
        struct Check final : DataCheck {
            Impl& impl;
            Scene& scratch;
            const File* file = nullptr;
            Check(Impl& i, Scene& s) : impl(i), scratch(s) {}
            static int LineOf(const File* f, std::string_view path) {
                if (!f || !f->ok) return 0;
                // Read through const nodes, and move with reset(): assigning a yaml-cpp node writes into
                // the tree it refers to.
                YAML::Node n;
                n.reset(f->root);
                int line = std::max(1, Line(n));
                while (!path.empty()) {
                    size_t dot = path.find('.');
                    std::string part(path.substr(0, dot));
                    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
                    const YAML::Node& cur = n;
                    YAML::Node next;
                    if (cur.IsMap()) next.reset(cur[part]);
                    else if (cur.IsSequence() && !part.empty() &&
                             std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                             std::stoul(part) < cur.size())
                        next.reset(cur[std::stoul(part)]);
                    if (!next.IsDefined() || (next.IsNull() && Line(next) <= 0)) break;
                    n.reset(next);
                    if (Line(n) > 0) line = Line(n);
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
                const ObjSpec* spec = impl.Resolve(name);
                if (!spec) return nullptr;
                std::vector<ContentError> ignored;  // the template check above has reported them
                return impl.Build(scratch, *spec, nullptr, ignored);
            }
            std::set<std::string> asked;
            bool FirstTime(const std::string& key) override { return asked.insert(key).second; }
        } check(*impl_, scratch);
        for (auto& name : dataNames) {
            auto it = impl_->datas.find(name);
            if (it == impl_->datas.end()) continue;
            check.file = impl_->Load(fmt::format("data/{}.yaml", name));
            it->second->Check(check);
        }
    }
    impl_->sink = nullptr;
    // What the check loaded came from a scratch pass; the game reads afresh.
    Reload();
    SetRoots(contentDir_, genDir_);
    return found;
}

}  // namespace engine
