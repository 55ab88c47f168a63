// redoubt-drive: the whole game without a window, one command a line on standard input, one JSON
// answer a line on standard output. Logs go to standard error.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "drive/Driver.h"

int main(int argc, char** argv) {
    CLI::App app{"Redoubt's headless driver"};
    std::string data, clock, size = "1280x720", server;
    uint64_t seed = 1;
    app.add_option("--data", data, "The player's folder (default: a fresh temporary one)");
    app.add_option("--seed", seed, "The seed of the game's random stream");
    app.add_option("--clock", clock, "Start the wall clock here (UTC), moving only with the frames");
    app.add_option("--size", size, "The screen size in pixels, WxH");
    app.add_option("--server", server, "A game server's base URL");
    CLI11_PARSE(app, argc, argv);

    // The driver draws offscreen and plays no sound.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    redoubt::GameOptions o;
    if (!redoubt::ParseSize(size, o)) {
        std::cerr << "--size: expected WxH, at least 320x240\n";
        return 2;
    }
    std::filesystem::path temp;
    if (data.empty()) {
        std::random_device rd;
        temp = std::filesystem::temp_directory_path() / ("redoubt-drive-" + std::to_string(rd()));
        o.data = temp;
    } else {
        o.data = data;
    }
    o.seed = seed;
    if (!clock.empty()) o.clock = clock;
    o.server = server;
    int code = 0;
    {
        redoubt::Driver driver(o);
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::cout << driver.Execute(line) << std::endl;
        }
    }
    if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
    }
    return code;
}
