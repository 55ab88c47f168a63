#pragma once
// Camera behaviours on top of scrolling and zoom: the battle's opening move, scripted views that fly the
// camera to a point while zooming, and shakes. The opening runs on battle time; views and shakes run on
// real time, so they keep their pace whatever the battle's speed.
#include "battle/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// The opening: starts zoomed in to 2/3 of the size, waits a second, grows back to the full view, then
/// shows the interface, gives back the controls and lets the battle begin (`complete`).
class Camera_ViewStart : public engine::Component, public IOpeningView {
public:
    float startFactor = 2.f / 3.f;
    float hold = 1;          ///< Battle seconds before the view grows.
    float suppliesDelay = 3; ///< Battle seconds from the end of the growth to the supplies bar.
    FIELDS(startFactor, hold, suppliesDelay)

    static Camera_ViewStart* Instance() { return instance_; }
    /// Whether the opening has ended; every battle sequence waits for it.
    bool complete = false;
    bool OpeningComplete() const override { return complete; }
    engine::Camera* cameraView = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine IEOpening();
    static inline Camera_ViewStart* instance_ = nullptr;
};

/// Scripted views: fly to a point while the size goes to 0.8 of the start size (in) or back to it (out).
class Camera_View : public engine::Component {
public:
    float zoomIn = 0.8f;
    FIELDS(zoomIn)

    static Camera_View* Instance() { return instance_; }
    float rootSize = 0;
    engine::Camera* cameraView = nullptr;

    /// Both answer the running routine; callers wait for it. Null without an instance.
    static engine::RoutineId ViewIn(engine::Vec3 position);
    static engine::RoutineId ViewOut(engine::Vec3 position);
    bool running() const { return running_; }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::RoutineId View(engine::Vec3 position, float size);
    engine::Routine IEView(engine::Vec3 position, float size);
    engine::RoutineId routine_{};
    bool running_ = false;
    static inline Camera_View* instance_ = nullptr;
};

/// Shakes the camera object (a child of the rig, so scrolling is never disturbed). Shakes asked for while
/// one runs run beside it; the first to end puts the offset back to zero.
class Camera_Vibrate : public engine::Component {
public:
    std::string cameraObj = "Main";
    float intensityDefault = 0.1f;
    FIELDS(cameraObj, intensityDefault)

    static Camera_Vibrate* Instance() { return instance_; }
    static void Vibrate(float time);
    static void Vibrate(float time, float intensity);
    void Action(float time, float intensity);
    int running() const { return running_; }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine IEVibrate(float time, float intensity);
    engine::GameObject* target_ = nullptr;
    int running_ = 0;
    static inline Camera_Vibrate* instance_ = nullptr;
};

/// On an effect: shakes the camera each time its object is switched on, after a delay of battle time.
class Vibrator : public engine::Component {
public:
    float timeDelay = 0;
    float timeVibrate = 0.3f;
    float sentensity = 0.1f;
    FIELDS(timeDelay, timeVibrate, sentensity)
    void OnEnable() override;

private:
    engine::Routine IEShake();
};

}  // namespace redoubt
