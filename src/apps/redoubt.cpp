// redoubt: the game in a window.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Version.h"
#include "foundation/Game.h"

// Turns the command line into GameOptions, then takes one of three ways out: print the version,
// check the content, or run the game in its window. Both the check and play go through the same
// Game::Init, and only play goes on to Launch and RunWindow. A malformed size or server address
// ends with code 2, and a failed start, check or first scene with 1.
int main(int argc, char** argv) {
    CLI::App app{"Redoubt, a tower-defence game"};
    std::string data, size = "1280x720", server;
    bool fullscreen = false, version = false, checkContent = false, verbose = false;
    app.add_option("--data", data, "The player's folder (default: $XDG_DATA_HOME/redoubt)");
    app.add_option("--size", size, "The window size, WxH");
    app.add_flag("--fullscreen", fullscreen, "Fill the screen");
    app.add_option("--server", server, "A game server's base URL; without one the game plays offline");
    app.add_flag("--version", version, "Print the version and exit");
    app.add_flag("--check-content", checkContent, "Check all content, list every error, and exit");
    app.add_flag("-v,--verbose", verbose, "Log more");
    CLI11_PARSE(app, argc, argv);

    // Answered before the other values are looked at, so --version with --size abc still prints
    // the version and returns 0.
    if (version) {
        std::cout << "redoubt " << engine::Version() << "\n";
        return 0;
    }
    engine::Log::Init(verbose);
    redoubt::GameOptions o;
    if (!redoubt::ParseSize(size, o)) {
        std::cerr << "--size: expected WxH, from 320x240 to 16384x16384, not '" << size << "'\n";
        return 2;
    }
    if (!server.empty())
        if (std::string why = redoubt::CheckServerUrl(server); !why.empty()) {
            std::cerr << why << "\n";
            return 2;
        }
    o.data = data;
    o.server = server;
    o.fullscreen = fullscreen;
    o.window = !checkContent;
    o.audio = !checkContent;
    redoubt::Game game(o);
    std::string error;
    // The result is kept, not acted on here, because a check reports success as well as failure.
    const bool started = game.Init(&error);
    if (checkContent) {
        // The answer is all a check leaves: the process ends at once, without taking apart the engine and
        // the content it read, which the system frees faster.
        if (started) std::cout << "content: no errors\n";
        else std::cerr << error << "\n";
        // _Exit runs no destructors or exit handlers and need not flush streams, so without these
        // flushes output still buffered, as into a pipe, could be lost.
        std::cout.flush();
        std::cerr.flush();
        spdlog::default_logger()->flush();
        std::_Exit(started ? 0 : 1);
    }
    if (!started) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!game.Launch()) {
        std::cerr << "Cannot load the first scene\n";
        return 1;
    }
    return game.engine().RunWindow();
}
