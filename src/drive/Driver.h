#pragma once
// The whole game without a window, one command a line, one JSON answer a line (see docs/driver.md).
// Tests use this class directly; redoubt-drive wraps it around standard input and output.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Game.h"

namespace redoubt {

class Driver {
public:
    explicit Driver(GameOptions options);
    ~Driver();

    /// Runs one command line; answers one line of JSON.
    std::string Execute(const std::string& line);

    Game& game() { return *game_; }
    bool launched() const { return game_ && game_->launched(); }
    /// A command handler: the words after the command, and the answer object to fill. Throwing
    /// std::runtime_error answers {"ok":false,"error":...}.
    struct Reply;
    using Handler = std::function<void(const std::vector<std::string>& args, const std::string& rest, Reply& reply)>;
    /// Adds or replaces a command: later parts of the game add theirs.
    static void AddCommand(const std::string& name, Handler h);

    // Gestures, each over a few frames, through the same input path as the window.
    void Press(float x, float y);
    void Move(float x, float y);
    void Release();
    void Tap(float x, float y);
    void Drag(float x1, float y1, float x2, float y2);
    /// Launches the game if it has not been (start-up services run), without changing scene.
    void EnsureLaunched(const std::string& scene = "");
    /// Plays the running battle by taps until it ends (and its outcome has been dealt with) or wave
    /// `untilWave` starts (0: to the end) or the base's lives fall below `leastLives`, for at most an hour.
    void AutoPlay(int untilWave, int leastLives = 0);
    /// A hash of every active object's name, place, rotation, scale and fields.
    uint64_t StateHash();

private:
    void Frame();
    GameOptions options_;
    std::unique_ptr<Game> game_;
    std::string initError_;
    bool pressed_ = false;
    float px_ = 0, py_ = 0;
};

}  // namespace redoubt
