#pragma once
// Content: templates of scene objects, scenes and data assets, all YAML under content/.
//
//   content/templates/<name>.yaml   an object tree; `base: other/template` inherits and overrides
//   content/scenes/<Name>.yaml      the root objects of a scene under `objects:`
//   content/data/<name>.yaml        a data asset: `type: GameSettings` and its fields
//
// An object node holds `base`, `name`, `position` ([x, y] or [x, y, z]), `rotation` (degrees), `scale`
// (a number or [x, y]), `tag`, `layer`, `active`, `components: {Class: {field: value}}`, and `children:
// {Name: node}`. A key that names a registered component class may stand directly in the node, as in
// `Hull: {Sprite: {image: world/tank}}`. Every error names the file, the line and what was expected.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"

namespace engine {

class Scene;
struct ContentNode;

struct ContentError {
    std::string file;  ///< Relative to the content folder.
    int line = 0;      ///< 1-based; 0 when the error is about the whole file.
    std::string message;
    std::string ToString() const;
};

/// What a data asset's own Check may report and look at. Errors name a field by its path in the asset's
/// file, map keys and list positions joined by dots ("waves.2.groups.0.enemyID"); the line is that of the
/// deepest part of the path the file has.
class DataCheck {
public:
    virtual ~DataCheck() = default;
    virtual void Error(std::string_view fieldPath, std::string message) = 0;
    /// The same about another content file ("templates/maps/map01.yaml"); an empty path is the whole file.
    virtual void ErrorIn(const std::string& file, std::string_view fieldPath, std::string message) = 0;
    /// A template's object tree with its fields loaded, built in a scratch scene that never wakes (no game
    /// code runs); null when the template is missing or broken, which the check reports by itself. The tree
    /// is built once in a check and shown to every asset that asks for it: look at it, change nothing.
    virtual GameObject* Build(std::string_view templateName) = 0;
    /// True the first time a key is asked in this check: for errors that several assets would report.
    virtual bool FirstTime(const std::string& key) = 0;
};

class Content {
public:
    static Content& Get();

    /// Where the text sources are, and where the build put what it made of them (atlases, sounds).
    void SetRoots(std::filesystem::path contentDir, std::filesystem::path genDir);
    const std::filesystem::path& contentDir() const { return contentDir_; }
    const std::filesystem::path& genDir() const { return genDir_; }

    /// Where the check keeps the files it parsed, for the next check to read back those that have not
    /// changed (`ContentCache`); empty: nowhere.
    std::filesystem::path cacheFile;

    /// Answers whether a sprite or sound of that name exists; set by the renderer and the audio.
    std::function<bool(const std::string&)> spriteExists, soundExists;

    bool HasTemplate(std::string_view name) const;
    std::vector<std::string> TemplateNames(std::string_view prefix = {}) const;
    /// Builds the template's object tree (inactive parents stay inactive); null and a logged error
    /// when the template is missing or broken.
    GameObject* Instantiate(Scene& scene, std::string_view templateName, GameObject* parent = nullptr);
    /// Fills a scene with the objects its file lists. False when the scene file is missing.
    bool LoadScene(Scene& scene, std::string_view sceneName);
    bool HasScene(std::string_view sceneName) const;

    /// A data asset by name, loaded once; null (and a logged error) when missing or of another type.
    template <class T>
    const T* Data(std::string_view name) {
        return dynamic_cast<const T*>(LoadData(name));
    }
    const DataAsset* LoadData(std::string_view name);
    bool HasData(std::string_view name) const;
    /// The file a data asset is read from, relative to the content folder: "data/<name>.yaml".
    static std::string DataFile(std::string_view name);
    /// Takes a content file that was read and parsed elsewhere (a loading thread) as if it had been read
    /// here, so that loading what it holds reads nothing; a file already read is kept. Main thread only.
    void AdoptParsed(const std::string& relativePath, ContentNode&& root);

    /// Begins parsing every template, scene and data file on threads (through `cacheFile` when set), for
    /// the CheckAll to come: a start that checks its content calls it as soon as the roots are set, so
    /// that the parse goes on while the rest of the engine starts. Reload or SetRoots drops it.
    void BeginReading();
    /// Loads and checks every content file: syntax, components, fields, types, named images, sounds and
    /// templates. Answers every error found.
    std::vector<ContentError> CheckAll();

    /// Errors reported since start (each is also logged).
    const std::vector<ContentError>& errors() const { return errors_; }
    void Report(ContentError e);
    /// Drops every cached file, so that the next use reads them again.
    void Reload();

    struct Impl;

private:
    Content();
    ~Content();
    std::filesystem::path contentDir_, genDir_;
    std::vector<ContentError> errors_;
    std::unique_ptr<Impl> impl_;
};

/// The values of every declared field of one component, taken once and given to others of its class.
/// Templates keep one per component, so that building a template again reads no YAML.
class FieldSnapshot {
public:
    FieldSnapshot();
    ~FieldSnapshot();
    FieldSnapshot(FieldSnapshot&&) noexcept;
    FieldSnapshot& operator=(FieldSnapshot&&) noexcept;
    static FieldSnapshot Take(Component& c);
    void ApplyTo(Component& c) const;

private:
    struct Values;
    std::unique_ptr<Values> values_;
};

/// Copies every declared field of one component (or record) into another of the same class.
void CopyFields(Component& from, Component& to);
/// The declared fields as a JSON object text, for the driver and the log console.
std::string InspectFields(Component& c);
std::string InspectFields(DataAsset& d);

}  // namespace engine
