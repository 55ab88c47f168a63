#pragma once
// The fixed points of a battle map where guns are built: free, occupied (a gun or an item stands on it) or
// switched off. Some points build a gun of their own when the battle starts, and on the hard level of a
// normal battle some are switched off.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

/// A point where a gun can be built. `root` is its marker, which the map shows while the player is
/// placing a gun (an occupied point always keeps it); the three looks show a free, an occupied and a
/// switched-off point.
class GunPoint : public engine::Component {
public:
    std::string root = "Marker";        ///< Child path of the point's marker.
    std::string normalObj = "Marker/Free";
    std::string putGunObj = "Marker/Taken";
    std::string deactivateObj = "Off";
    bool activate = true;               ///< The point accepts a build.
    FIELDS(root, normalObj, putGunObj, deactivateObj, activate)

    /// What stands on the point: a gun or an item; null when free.
    engine::GameObject* gun() const;
    /// Whether the marker is shown.
    bool active() const;
    void Activate(bool value);
    /// Something stands on the point, or it is switched off.
    bool IsDeactivate() const { return gun() != nullptr || !activate; }
    bool occupied() const { return gun() != nullptr; }
    /// Shows the marker; hides it only while nothing stands on the point.
    void Active(bool active);
    /// Puts an object on the point (moved there, made its child, with the build smoke and sound), or frees
    /// the point with null.
    void SetGun(engine::GameObject* gunObj);
    /// Lights the marker fully while a gun hovers over the point.
    void SetHighlight(bool on);

    /// Builds a plain object from a template on the point, without any price: for scenes that show a
    /// gun standing on a point. False when the point is taken.
    bool Build(const std::string& gunTemplate);

    static std::vector<GunPoint*> All(engine::Scene& scene);

    void Awake() override;
    void LateUpdate() override;

private:
    void Show(const std::string& path, bool on) const;
    engine::GameObject* Part(const std::string& path) const;
    engine::ObjectId gun_;
    bool highlight_ = false;
};

/// Builds a gun on the point beside it when the battle starts (with `buildAwake`), or when asked; the gun is
/// paid from the battle's money like one the player drags there, then raised to `levelInit`.
class GunPointBuilder : public engine::Component {
public:
    GunID gunID = GunID::none;
    int levelInit = 1;
    bool buildAwake = true;
    FIELDS(gunID, levelInit, buildAwake)

    /// Nothing when the point is taken or switched off.
    void Build();
    void Awake() override;
    void Start() override;

private:
    GunPoint* gunPoint = nullptr;
};

/// An authoring aid for laying points out; it does nothing in the game.
class GunPointDrawer : public engine::Component {
public:
    engine::TemplateRef gunPointSource;
    float size = 0.5f;
    FIELDS(gunPointSource, size)
};

/// Switches the point beside it off on the hard level of a normal battle (not very hard, not other modes).
class GunPoint_DeactivateHardMode : public engine::Component {
public:
    bool deactivate = false;
    FIELDS(deactivate)
    void Start() override;
};

}  // namespace redoubt
