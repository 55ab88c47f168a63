#pragma once
// Scene changes, the global time scale and the graphics quality.
//
// Every change of scene goes through LoadingManager::LoadScene(name): the time scale goes back to 1, a
// curtain closes over the screen with a door sound while the music fades out, and the next scene loads only
// when the curtain has closed. The next scene's curtain then opens. A scene whose file is missing from the
// build is said so plainly: in the log, on the closed curtain, and with a button into the first playable
// scene, so the game can always be played on.
#include <functional>
#include <string>
#include <utility>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// The global time scale: the battle's factor times a factor kept for advertisements, which stays 1.
class TimeGame {
public:
    static float TimeScale() { return timeScale_; }
    static void SetTimeScale(float v);
    static float TimeScaleAds() { return timeScaleAds_; }
    static void SetTimeScaleAds(float v);
    /// Writes the product to the engine's time scale.
    static void Reload();

private:
    static inline float timeScale_ = 1, timeScaleAds_ = 1;
};

/// The curtain of a scene; one per scene (a scene that has none is given one when it is asked to load
/// another). Its doors are the children `leftDoor` and `rightDoor`; closing and opening take real time.
class LoadingManager final : public engine::Component {
public:
    static constexpr const char* kTemplate = "ui/curtain";
    /// Where the game goes on when a scene is not in the build.
    static constexpr const char* kFallbackScene = "Proof";

    float closeSeconds = 0.5f;
    float openSeconds = 0.45f;
    std::string leftDoor = "Left", rightDoor = "Right";
    std::string emblem = "Emblem";    ///< Shown while the doors are shut.
    std::string touchTarget = "Touch";///< Moved to a touch while the curtain shows, and played there.
    std::string notice = "Notice";    ///< The panel that says a scene is missing.
    std::string sceneName;            ///< The scene to load once the curtain has closed.
    FIELDS(closeSeconds, openSeconds, leftDoor, rightDoor, emblem, touchTarget, notice, sceneName)

    static LoadingManager* Instance();
    /// The name of the scene that runs.
    static std::string sceneCurrent();
    /// Resets the time scale to 1, closes the curtain with "door_close" and fades the music; the scene loads
    /// once the curtain has shut. Asked again before that, the last name asked for is the one loaded.
    static void LoadScene(const std::string& name);
    /// Loads the running scene again the same way (in the menu, the game mode first goes back to normal).
    static void Reload();
    /// Set by the battle setup: what Reload does first in the menu scene.
    static inline std::function<void()> resetGameMode;

    /// Loads `sceneName`; called when the curtain has shut.
    void Load();
    /// The missing scene's notice: loads the first playable scene instead.
    void PlayFallback();

    enum class State { Hidden, Opening, Closing, Closed, Missing };
    State state() const { return state_; }
    /// Whether the scene loading now came in behind a shut curtain.
    static bool arrivingFlag() { return arriving_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    engine::Routine IEClose();
    engine::Routine IEOpen();
    void PlaceDoors(float shut);  ///< 0 open, 1 shut.
    void ShowMissing(const std::string& name);

    State state_ = State::Hidden;
    float shut_ = 0;
    static inline bool arriving_ = false;  ///< The next scene comes in behind a shut curtain.
};

/// Applies the saved graphics level by scaling the render resolution: 0.7 for level 1, 0.85 for level 2, full
/// for any other. Always of the resolution first seen, so factors never compound.
class GraphicManager final : public engine::Component {
public:
    /// The screen's resolution when it was first asked for.
    static std::pair<int, int> resolution();
    /// What a graphics level asks of the screen.
    static std::pair<int, int> SizeFor(int level);
    /// Where the scaled size goes; the window sets it. Until then the size is only kept and logged.
    static inline std::function<void(int width, int height)> applyScreen;
    /// The last size asked for.
    static std::pair<int, int> requested() { return requested_; }

    void Start() override;
    void OnGraphicChanged(int level);

private:
    static inline std::pair<int, int> res_{0, 0};
    static inline std::pair<int, int> requested_{0, 0};
};

}  // namespace redoubt
