#pragma once
// The engine: the window (or none), the fixed-step frame, the services, and scene loading by name.
// `redoubt` runs it in a window; `redoubt-drive` and the tests step it without one and draw only for a
// screenshot. Both run the same frames: a frame is always 1/60 s of simulated real time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/core/Version.h"

struct SDL_Window;

namespace engine {

struct EngineOptions {
    bool window = false;         ///< Open a window; otherwise draw only offscreen, on demand.
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool audioDevice = false;    ///< Play sound on the audio device; otherwise only keep the books.
    std::filesystem::path contentDir = engine::BuiltContentDir();
    std::filesystem::path genDir = engine::BuiltGenDir();
    /// The content will be checked once the engine is up: its files are parsed on threads from the moment
    /// their folder is known (Content::BeginReading), while atlases, sounds and the window start.
    bool readContentAhead = false;
    uint64_t seed = 1;
    std::string title = "Redoubt";
    /// The window's icon, a PNG; relative paths are in genDir. Empty or missing: the desktop's default.
    std::filesystem::path icon = "icons/redoubt-64.png";
};

/// A system the engine runs every frame at a fixed point, for every scene: the event system, physics.
/// Systems register themselves from their own source file with REGISTER_SYSTEM.
struct System {
    enum Phase : uint8_t {
        Init,           ///< Once, when the engine starts.
        AfterInput,     ///< After this frame's input is known: pointer routing.
        BeforeUpdate,   ///< Before Start and Update: physics, triggers.
        AfterFrame,     ///< After the scene's frame and its destruction.
        BeforeRender,   ///< Before drawing (layout).
        Shutdown,
    };
    Phase phase;
    int order = 0;
    std::function<void(class Engine&)> run;
    static bool Register(System s);
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;

    static Engine* Get() { return current_; }

    /// Starts SDL, loads the atlases and content roots; false with a message when it cannot.
    bool Init(std::string* error);
    const EngineOptions& options() const { return options_; }

    Scene& scene() { return *scene_; }
    /// Loads the scene at the end of this frame; objects marked to survive move into it.
    void LoadScene(std::string name);
    /// Loads the scene at once (between frames). False when content has no such scene.
    bool LoadSceneNow(const std::string& name);
    const std::string& pendingScene() const { return pendingScene_; }
    /// Called after every scene load (the new scene's objects exist, none has started).
    std::function<void(Scene&)> onSceneLoaded;
    /// Called before a scene unloads.
    std::function<void(Scene&)> onSceneUnloading;
    /// Called with true when the window is minimised (the game goes to the background) and with false when it
    /// is restored; listeners are added by the services that care.
    std::vector<std::function<void(bool paused)>> onApplicationPause;
    /// Tells the listeners of onApplicationPause.
    void ApplicationPause(bool paused);
    /// Whether the window has the keyboard focus; the window's focus events set it (headless: always true).
    bool HasFocus() const { return hasFocus_; }
    void SetFocus(bool focused) { hasFocus_ = focused; }

    /// Runs one fixed frame.
    void Frame();
    /// Runs frames for this much simulated real time.
    void Step(double seconds);
    /// Draws the current state into the window or the offscreen target.
    void Render();
    /// Shows what Render drew (and lets the renderer drop the frame's commands).
    void Present();
    /// The window's loop until the window closes; answers the exit code.
    int RunWindow();
    void Quit() { quit_ = true; }
    bool quitting() const { return quit_; }

    /// Draws the current frame offscreen (making the target on first use) and writes a PNG.
    bool Shot(const std::filesystem::path& file, std::string* error = nullptr);

    Input& input() { return input_; }
    Renderer& renderer() { return renderer_; }
    Random& random() { return random_; }
    Audio& audio() { return *audio_; }
    /// The pixel size the game lays out for (the window's drawable size).
    Vec2 screenSize() const { return {float(renderer_.width()), float(renderer_.height())}; }
    /// Milliseconds the last Frame() took.
    double lastFrameMs() const { return lastFrameMs_; }

private:
    bool hasFocus_ = true;
    void RunSystems(System::Phase phase);
    void PollWindow();
    bool EnsureTarget(std::string* error);
    void DoLoadScene(const std::string& name);

    static inline Engine* current_ = nullptr;
    EngineOptions options_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    Input input_;
    Renderer renderer_;
    Random random_;
    std::unique_ptr<Audio> audio_ = std::make_unique<Audio>();
    SDL_Window* window_ = nullptr;
    struct SDL_Renderer* sdlRenderer_ = nullptr;
    bool sdlStarted_ = false, quit_ = false;
    double lastFrameMs_ = 0;
    float pixelRatio_ = 1;
};

}  // namespace engine

#define REGISTER_SYSTEM(PHASE, ORDER, FN)                                              \
    static const bool REDOUBT_CAT(system_, __LINE__) = ::engine::System::Register( \
        ::engine::System{::engine::System::PHASE, ORDER, FN});
