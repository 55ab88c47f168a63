// Programs of the desktop are started without a shell: a program that exists starts, one that does not
// is refused, and shell syntax in an argument is passed on as text.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Process.h"

TEST(Process, StartsWhatExistsRefusesWhatDoesNotAndRunsNoShell) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "redoubt-process-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path made = dir / "made";
    fs::path injected = dir / "injected";

    EXPECT_FALSE(platform::StartDetached({(dir / "no-such-program").string()}, false, "test"));
    EXPECT_FALSE(platform::StartDetached({"no-such-program-anywhere"}, true, "test"));
    // touch gets one argument that holds a whole shell command; a shell would make the second file.
    std::string both = made.string() + "; touch " + injected.string();
    ASSERT_TRUE(platform::StartDetached({"touch", made.string(), both}, true, "test"));
    for (int i = 0; i < 200 && !fs::exists(made); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(made));
    EXPECT_FALSE(fs::exists(injected));
    fs::remove_all(dir);
}
