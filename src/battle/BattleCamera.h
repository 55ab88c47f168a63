#pragma once
// The battle camera: a rig that scrolls by dragging the map, zooms by pinching or the wheel, and keeps its
// view inside the map's box; the registry through which the battle finds its cameras; and the fit of the
// camera's size to the screen's shape.
//
// The rig carries the scrolling and zoom components; the camera is a child of it (so a shake of the child
// never disturbs scrolling). Sizes are half the visible height in world units; a view is `size` x aspect
// wide either side of its centre.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/SafeArea.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// Registers its camera under `id`: "main" for the battlefield, "ui" for the interface.
class CameraManager : public engine::Component {
public:
    std::string id = "main";
    FIELDS(id)
    static engine::Camera* GetCamera(const std::string& id);
    /// The registry id of a camera, or "" when it has none.
    static std::string IdOf(const engine::Camera* camera);
    void Awake() override;
    void OnDestroy() override;

private:
    static std::map<std::string, CameraManager*>& Registry();
};

/// Adapts the camera's size to the screen: the visible width stays the one the reference screen shows.
class CameraFit : public engine::Component {
public:
    engine::Vec2 resolution{1280, 720};
    FIELDS(resolution)
    void Awake() override;
};

/// The zoom's limits; `min` is authored as a fraction of the start size, `max` becomes the start size.
struct ZoomSize {
    float max = 1;
    float min = 0.6f;
    FIELDS(max, min)
};

class Camera_Zoom;

/// Scrolls the map by dragging it, coasting after release, and along the screen's edge while an object is
/// dragged onto the map. Stops over the interface, over blocking colliders and while any condition fails.
class Camera_Movement : public engine::Component {
public:
    /// The stages with the taller map.
    static inline std::vector<int> LevelsExtra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

    std::vector<std::string> layerBlock;  ///< Physics layers whose colliders or interface elements block.
    engine::Vec2 boundsCenter{0, 0};
    engine::Vec2 Normal{10.24f, 7.68f};   ///< The map box's extents on most stages.
    engine::Vec2 Special{10.24f, 10.24f}; ///< Its extents on the stages of `LevelsExtra`.
    float friction = 0.1f;
    float edgeSpeed = 10;                 ///< World units a second of edge scrolling (real time).
    std::string camera = "Main";          ///< The child carrying the camera.
    /// At the start, frames the map's roads and points clear of the interface (`FrameField`).
    bool frameField = false;
    float frameMaxSize = 12;              ///< The farthest view the framing may take.
    FIELDS(layerBlock, boundsCenter, Normal, Special, friction, edgeSpeed, camera, frameField, frameMaxSize)

    static Camera_Movement* Instance() { return instance_; }
    /// Scrolling and zoom are on: the instance exists and is enabled.
    static bool Active();
    static void SetActive(bool on);
    /// Puts the rig at the map's origin, keeping its z.
    static void SetCenter();

    /// Scrolling goes on only while every condition answers true.
    std::vector<std::function<bool()>> conditions;

    engine::Vec2 boundsExtents{10.24f, 7.68f};
    engine::Camera* cameraView = nullptr;
    Camera_Zoom* camera_Zoom = nullptr;
    engine::Vec3 position{0, 0, 0}, pushPosition{0, 0, 0};
    engine::Vec3 screenPos{0, 0, 0}, screenPosInBound{0, 0, 0}, screenPosOld{0, 0, 0}, direction{0, 0, 0};
    int touchCount = 0;
    bool holdMap = false, putMap = false;
    float speedMoveAdd = 0;
    bool coasting() const { return coasting_; }

    /// The nearest rig position at which a view of `size` (default: the current one) stays inside the box.
    engine::Vec3 GetPosInMap(engine::Vec3 p) const;
    engine::Vec3 GetPosInMap(engine::Vec3 p, float size) const;
    /// The pointer's world point through the battle camera.
    engine::Vec3 mousePosition() const;
    /// Flies smoothly to a position, accelerating by 10 units a second each frame.
    void SetSmoothPosition(engine::Vec3 target);
    void StopMove();
    /// Moves just far enough that the view covers the given box on each side where it sticks out.
    void SetPositionAnchorBounds(engine::Vec2 min, engine::Vec2 max);
    /// One frame's step towards the pointer when it lies outside the central part of the view.
    void MoveScreenToMouse();
    float speedMoveScreenToMouse = 5;

    /// Takes the closest view at which the map's roads, entrances, gun points, hero points and base are on
    /// the screen and clear of the interface, as the interface is laid out now, and widens the box the view
    /// keeps to so that it holds that view. Answers whether the view found is clear.
    bool FrameField();
    /// The view the framing took; its size is 0 before it ran.
    FieldView framed;

    /// Whether a layer-blocking collider or interface element, or a held drag, is under the pointer.
    static bool Blocked(engine::Scene& scene, uint32_t mask);
    uint32_t BlockMask() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    float Aspect() const;
    engine::Routine IEInertia();
    engine::Routine IESmooth(engine::Vec3 target);
    engine::RoutineId inertia_{}, smooth_{};
    bool coasting_ = false;
    static inline Camera_Movement* instance_ = nullptr;
};

/// Zooms the battle camera between its limits by a two-finger pinch about their spread, or by the wheel.
/// Zooming out follows twice as fast as zooming in; only the size changes, never the rig's position.
class Camera_Zoom : public engine::Component {
public:
    std::vector<std::string> layerBlock;
    float zoomScale = 1;
    ZoomSize zoomSize;
    float wheelStep = 0.88f;  ///< Size factor of one wheel notch towards the map.
    FIELDS(layerBlock, zoomScale, zoomSize, wheelStep)

    static Camera_Zoom* Instance() { return instance_; }
    static void SetActive(bool on);
    /// The battle camera at its largest zoom size.
    static void SetFullSize();

    std::vector<std::function<bool()>> conditions;
    engine::Camera* cameraView = nullptr;
    Camera_Movement* camera_Move = nullptr;
    float startSize = 0, dPush = 0;
    int touchCount = -1;
    float wheelTarget = 0;  ///< The size the wheel asks for; 0: none.

    /// Takes the limits from the camera's size; once, at start or when the opening move asks first.
    void Init();
    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    bool started_ = false;
    static inline Camera_Zoom* instance_ = nullptr;
};

}  // namespace redoubt
