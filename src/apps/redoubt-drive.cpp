// redoubt-drive: the whole game without a window, one command a line on standard input, one JSON
// answer a line on standard output. Logs go to standard error.
#include <CLI/CLI.hpp>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "drive/Driver.h"

namespace {
volatile std::sig_atomic_t g_signal = 0;
void OnSignal(int sig) { g_signal = sig; }
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Redoubt's headless driver"};
    std::string data, clock, size = "1280x720", server;
    std::string seedText = "1";
    app.add_option("--data", data, "The player's folder (default: a fresh temporary one)");
    app.add_option("--seed", seedText, "The seed of the game's random stream, 0 to 18446744073709551615");
    app.add_option("--clock", clock, "Start the wall clock here (UTC), moving only with the frames");
    app.add_option("--size", size, "The screen size in pixels, WxH");
    app.add_option("--server", server, "A game server's base URL");
    CLI11_PARSE(app, argc, argv);

    // SIGINT and SIGTERM end the driver between commands, or at once while it waits for one: the handler
    // restarts no read, so the wait for input ends. Installed before the engine starts, it is kept as it is.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // The driver draws offscreen and plays no sound.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    redoubt::GameOptions o;
    uint64_t seed = 1;
    if (!redoubt::ParseSeed(seedText, seed)) {
        std::cerr << "--seed: expected a whole number from 0 to 18446744073709551615, not '" << seedText << "'\n";
        return 2;
    }
    if (!redoubt::ParseSize(size, o)) {
        std::cerr << "--size: expected WxH, from 320x240 to 16384x16384, not '" << size << "'\n";
        return 2;
    }
    if (!server.empty())
        if (std::string why = redoubt::CheckServerUrl(server); !why.empty()) {
            std::cerr << why << "\n";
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
        while (!g_signal && std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line[0] == '#') continue;
            std::cout << driver.Execute(line) << std::endl;
        }
    }
    if (g_signal) code = 128 + int(g_signal);
    if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
    }
    return code;
}
