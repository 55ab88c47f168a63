/*
 * Drives a game in fixed steps and owns what they work on: one scene, the renderer, input, sound
 * and the SDL window. Frame advances the game by one step, running the registered systems phase by
 * phase around the scene, and Render draws the result without moving the game on. RunWindow
 * repeats polling, as many Frames as real time calls for, and drawing; Step and Shot do the same
 * work without that loop. Init comes before them, and other code reaches the members through the
 * Services pointers, which hold as long as this engine lives.
 */
#include "engine/app/Engine.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Memory.h"
#include "engine/core/Services.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/Time.h"

namespace engine {
namespace {
// A local static is built on first use, so systems may register from static initialisers of other
// sources, whichever of them runs first.
std::vector<System>& Systems() {
    static std::vector<System> s;
    return s;
}
}  // namespace

// Keeps the list sorted by phase, then by order, so RunSystems needs only a filter. The sort is
// stable: systems with equal phase and order run in the order they were registered.
bool System::Register(System s) {
    auto& all = Systems();
    all.push_back(std::move(s));
    std::stable_sort(all.begin(), all.end(), [](const System& a, const System& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    return true;
}

// The seed is read from options_, the argument having been moved from, so options_ must be
// declared before random_ in the class. The empty scene spares the first Frame or scene change a
// null check.
Engine::Engine(EngineOptions options) : options_(std::move(options)), random_(options_.seed) {
    current_ = this;
    scene_ = std::make_unique<Scene>("Empty");
    renderer_.Resize(options_.width, options_.height);
    Services::engine = this;
    Services::renderer = &renderer_;
    Services::input = &input_;
    Services::random = &random_;
    Services::audio = audio_.get();
    Time::Reset();
}

// Order matters: Shutdown systems still see the scene, renderer and sound; the scene goes before
// the renderer it draws with; renderer_ lets go of the SDL renderer before that is destroyed; SDL
// itself quits last.
Engine::~Engine() {
    RunSystems(System::Shutdown);
    if (scene_) scene_->Clear();
    scene_.reset();
    renderer_.Attach(nullptr, renderer_.width(), renderer_.height());
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    audio_.reset();
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
    }
    // An engine built later has already taken over current_ and the Services, and they must stay
    // its own.
    if (current_ == this) {
        // The content's look-ups of sprites and sounds lean on this engine's tables.
        Content::Get().spriteExists = nullptr;
        Content::Get().soundExists = nullptr;
        current_ = nullptr;
        Services::engine = nullptr;
        Services::renderer = nullptr;
        Services::input = nullptr;
        Services::random = nullptr;
        Services::audio = nullptr;
    }
}

// On failure it answers false and leaves what was already opened to the destructor. The error text
// is optional.
bool Engine::Init(std::string* error) {
    // Without these two hints SDL also reports a touch as a mouse event and the reverse, and one
    // tap would arrive as two pointers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (options_.window) flags |= SDL_INIT_VIDEO;
    if (SDL_Init(flags) != 0) {
        if (error) *error = std::string("Cannot start SDL: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    IMG_Init(IMG_INIT_PNG);
    Content::Get().SetRoots(options_.contentDir, options_.genDir);
    if (options_.readContentAhead) Content::Get().BeginReading();
    renderer_.LoadAtlases(options_.genDir);
    Content::Get().spriteExists = [this](const std::string& n) { return renderer_.HasSprite(n); };
    audio_->Init(options_.audioDevice);
    audio_->LoadAll(options_.genDir);
    Content::Get().soundExists = [this](const std::string& n) { return audio_->Has(n); };
    if (options_.window) {
        Uint32 wflags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) wflags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.width, options_.height, wflags);
        if (!window_) {
            if (error) *error = std::string("Cannot open a window: ") + SDL_GetError();
            return false;
        }
        if (!options_.icon.empty()) {
            // A relative icon path is looked up below genDir. A missing icon only warns, since the
            // game runs without one.
            std::filesystem::path icon = options_.icon.is_absolute() ? options_.icon : options_.genDir / options_.icon;
            if (SDL_Surface* picture = IMG_Load(icon.string().c_str())) {
                SDL_SetWindowIcon(window_, picture);
                SDL_FreeSurface(picture);
            } else {
                spdlog::warn("No window icon at {}: {}", icon.string(), IMG_GetError());
            }
        }
        // No vertical sync: the loop below draws at 60 frames a second by its own clock.
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdlRenderer_) {
            if (error) *error = std::string("Cannot draw in the window: ") + SDL_GetError();
            return false;
        }
        int w, h, ww, wh;
        SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
        SDL_GetWindowSize(window_, &ww, &wh);
        // Pixels per window unit: an output 1600 wide in a window 800 wide gives 2. PollWindow
        // scales mouse positions by it.
        pixelRatio_ = ww > 0 ? float(w) / ww : 1;
        renderer_.Attach(sdlRenderer_, w, h);
    }
    // Pointer events reach the world's objects through physics picking when no interface is hit.
    if (!EventSystem::worldHit) EventSystem::worldHit = WorldPicker();
    RunSystems(System::Init);
    return true;
}

// Lets an engine started without a window draw all the same, into a hidden one. Video is started
// here because Init leaves it out in that case; with a renderer already there, nothing changes.
bool Engine::EnsureTarget(std::string* error) {
    if (sdlRenderer_) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("Cannot start video: ") + SDL_GetError();
        return false;
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), 0, 0, options_.width, options_.height, SDL_WINDOW_HIDDEN);
    if (!window_) {
        if (error) *error = std::string("Cannot make an offscreen target: ") + SDL_GetError();
        return false;
    }
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        if (error) *error = std::string("Cannot draw offscreen: ") + SDL_GetError();
        return false;
    }
    renderer_.Attach(sdlRenderer_, options_.width, options_.height);
    return true;
}

// Walks the shared list itself, so a system must not register another while it runs: growing and
// sorting the list would break the loop.
void Engine::RunSystems(System::Phase phase) {
    for (auto& s : Systems())
        if (s.phase == phase) s.run(*this);
}

// Only notes the name; Frame makes the change at its end, so the calling object is not destroyed
// under its own code. A second request in the same frame replaces the first.
void Engine::LoadScene(std::string name) { pendingScene_ = std::move(name); }

// Changes scene at once, so objects of the old scene that do not survive the change are gone when
// it returns. An unknown name leaves the current scene as it was.
bool Engine::LoadSceneNow(const std::string& name) {
    if (!Content::Get().HasScene(name)) {
        spdlog::error("There is no scene named '{}'", name);
        return false;
    }
    DoLoadScene(name);
    return true;
}

// Survivors move out first, or Clear would take them too. The old scene is emptied before the new
// one's content loads, so the two are not held in full together, and scene_ is already the new
// scene during that load.
void Engine::DoLoadScene(const std::string& name) {
    if (onSceneUnloading) onSceneUnloading(*scene_);
    auto next = std::make_unique<Scene>(name);
    scene_->MoveSurvivorsTo(*next);
    scene_->Clear();
    renderer_.UseCopies({});
    renderer_.ReleaseAtlasPages();
    ReturnFreedMemory();
    scene_ = std::move(next);
    Content::Get().LoadScene(*scene_, name);
    if (onSceneLoaded) onSceneLoaded(*scene_);
    spdlog::info("Scene '{}' loaded", name);
}

// Time advances first because input is stamped with it; input comes before the systems and the
// scene that react to it.
void Engine::Frame() {
    auto t0 = std::chrono::steady_clock::now();
    Time::Advance();
    input_.BeginFrame(Time::unscaledTime);
    RunSystems(System::AfterInput);
    RunSystems(System::BeforeUpdate);
    scene_->Frame();
    // Sound advances by the plain step, not by Time::deltaTime, which follows game time.
    audio_->Update(Time::kStep);
    RunSystems(System::AfterFrame);
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // Cleared before loading, so that a LoadScene called while the new scene loads is kept for
        // the next frame.
        pendingScene_.clear();
        if (Content::Get().HasScene(name)) DoLoadScene(name);
        else spdlog::error("There is no scene named '{}'", name);
    }
    lastFrameMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Rounds to the nearest whole frame: at 1/60 s a step, 0.1 s gives int(6 + 0.5) = 6 frames and
// 0.005 s gives int(0.3 + 0.5) = 0.
void Engine::Step(double seconds) {
    int frames = int(seconds / Time::kStep + 0.5);
    for (int i = 0; i < frames && !quit_; ++i) Frame();
}

// Does nothing without a target, and then the BeforeRender systems do not run either.
void Engine::Render() {
    if (!renderer_.attached()) return;
    RunSystems(System::BeforeRender);
    Color clear = RenderScene(renderer_, *scene_);
    renderer_.Flush(clear);
}

void Engine::Present() {
    if (sdlRenderer_) SDL_RenderPresent(sdlRenderer_);
}

bool Engine::Shot(const std::filesystem::path& file, std::string* error) {
    if (!EnsureTarget(error)) return false;
    Render();
    if (!renderer_.SavePng(file)) {
        if (error) *error = "Cannot write " + file.string();
        return false;
    }
    return true;
}

void Engine::ApplicationPause(bool paused) {
    // Works on a copy, so a listener may add or remove listeners while it is called; such changes
    // count from the next call. Empty functions are skipped because calling one throws.
    auto listeners = onApplicationPause;
    for (auto& f : listeners)
        if (f) f(paused);
}

void Engine::PollWindow() {
    SDL_Event ev;
    // Mouse events come in window units, the renderer works in pixels: at a ratio of 2, a click at
    // (100, 50) becomes (200, 100).
    auto pos = [&](float x, float y) { return Vec2{x * pixelRatio_, y * pixelRatio_}; };
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) ApplicationPause(true);
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED) ApplicationPause(false);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w, h, ww, wh;
                    SDL_GetRendererOutputSize(sdlRenderer_, &w, &h);
                    SDL_GetWindowSize(window_, &ww, &wh);
                    pixelRatio_ = ww > 0 ? float(w) / ww : 1;
                    renderer_.Resize(w, h);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    input_.Push({InputEvent::PointerDown, 0, pos(ev.button.x, ev.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    input_.Push({InputEvent::PointerUp, 0, pos(ev.button.x, ev.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID) input_.Push({InputEvent::PointerMove, 0, pos(ev.motion.x, ev.motion.y)});
                break;
            case SDL_MOUSEWHEEL: {
                InputEvent e{InputEvent::Wheel};
                e.wheel = ev.wheel.preciseY;
                input_.Push(e);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                InputEvent e{ev.type == SDL_FINGERDOWN ? InputEvent::PointerDown
                             : ev.type == SDL_FINGERUP ? InputEvent::PointerUp
                                                       : InputEvent::PointerMove};
                // Pointer 0 is the mouse, so fingers count from 1: finger id 1234 becomes 1 + 234
                // = 235.
                e.pointer = 1 + int(ev.tfinger.fingerId % 1000);
                // SDL gives finger positions as fractions of the window, so they scale by the
                // renderer's size and not by pixelRatio_: 0.5 of 1280 is 640.
                e.position = {ev.tfinger.x * renderer_.width(), ev.tfinger.y * renderer_.height()};
                input_.Push(e);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Drops the repeats the system sends for a held key, so one press gives one
                // KeyDown.
                if (!ev.key.repeat || ev.type == SDL_KEYUP) {
                    InputEvent e{ev.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp};
                    e.key = SDL_GetKeyName(ev.key.keysym.sym);
                    input_.Push(e);
                }
                break;
            case SDL_TEXTINPUT: {
                InputEvent e{InputEvent::Text};
                e.key = ev.text.text;
                input_.Push(e);
                break;
            }
            default: break;
        }
    }
}

// Real time collects in acc and is spent in whole steps; the rest carries over. At 1/60 s a step,
// 40 ms buys two Frames and leaves about 6.7 ms. A pass may run no Frame at all and still draw.
int Engine::RunWindow() {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    double acc = 0;
    while (!quit_) {
        PollWindow();
        auto now = clock::now();
        acc += std::chrono::duration<double>(now - last).count();
        last = now;
        // At most a quarter second of catching up, so a stall does not run away.
        acc = std::min(acc, 0.25);
        while (acc >= Time::kStep && !quit_) {
            Frame();
            acc -= Time::kStep;
        }
        Render();
        Present();
        // Sixty frames a second: sleep away what is left of this display frame.
        double spent = std::chrono::duration<double>(clock::now() - now).count();
        // The cast cuts to whole milliseconds, 11.67 to 11. Inexact sleep does not change the
        // game's speed, because acc measures the time that really passed.
        if (spent < Time::kStep) SDL_Delay(Uint32((Time::kStep - spent) * 1000));
    }
    return 0;
}

}  // namespace engine
