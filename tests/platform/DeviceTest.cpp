/*
 * Checks how Device reads the language, the player's folders and links from the environment. The
 * rules are first tested on plain strings through ParseLanguage, ResolvePlayerFolder,
 * ParseUserDirs and IsOpenableUrl, then some of them again through calls that use real variables,
 * folders and processes. Those tests work in a TempFolder declared before their EnvOverride, so
 * the variables are restored before the folder object is destroyed.
 */
#include "platform/Device.h"

#include "platform/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

using platform::Device;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class EnvOverride {
public:
    ~EnvOverride() {
        for (auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    // An empty optional unsets the variable, which is not the same as setting it to an empty
    // string.
    void Set(const std::string& name, const std::optional<std::string>& value) {
        // Only the first Set of a name saves the old value; a second one would otherwise save the
        // test's own value and restore that.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            // Copied into a string at once, because the pointer from getenv may not outlive the
            // setenv below.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DeviceTest, LanguageComesFromTheFirstSetLocaleVariable) {
    struct Case {
        const char *all, *messages, *lang, *expected;
    };
    // An empty string stands for a variable that isn't set, so the choice passes on to the next
    // column. Once a variable is chosen, a value without a usable code gives "en" and later
    // columns are not asked.
    const Case cases[] = {
        {"", "", "de_DE.UTF-8", "de"},
        {"", "", "pt_BR", "pt"},
        {"", "", "fr", "fr"},
        {"", "", "sr@latin", "sr"},
        {"", "", "EN_us.utf8", "en"},
        {"", "", "zh-CN", "zh"},
        {"", "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {"it_IT", "fr_FR", "de_DE", "it"},
        {"C", "", "de_DE.UTF-8", "en"},  // LC_ALL decides even when it says "C"
        {"", "", "C.UTF-8", "en"},
        {"", "", "POSIX", "en"},
        {"", "", "", "en"},
        {"", "", "fil_PH", "en"},  // no two-letter code
        {"", "", "german", "en"},
        {"", "", "d", "en"},
        {"", "", "1a_B", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device::ParseLanguage(c.all, c.messages, c.lang), c.expected)
            << c.all << " / " << c.messages << " / " << c.lang;
}

TEST(DeviceTest, PlayerFolderFollowsTheBaseDirectoryRules) {
    EXPECT_EQ(Device::ResolvePlayerFolder("/data", "/home/p"), fs::path("/data/redoubt"));
    EXPECT_EQ(Device::ResolvePlayerFolder("", "/home/p"), fs::path("/home/p/.local/share/redoubt"));
    // A relative base is ignored as if it were empty, so the home folder decides.
    EXPECT_EQ(Device::ResolvePlayerFolder("relative/data", "/home/p"), fs::path("/home/p/.local/share/redoubt"));
    EXPECT_EQ(Device::ResolvePlayerFolder("", ""), fs::path("redoubt"));

    TempFolder dir;
    EnvOverride env;
    env.Set("XDG_DATA_HOME", (dir / "share").string());
    EXPECT_EQ(Device::PlayerFolder(), dir / "share" / "redoubt");
    EXPECT_TRUE(fs::is_directory(dir / "share" / "redoubt"));
    // A folder given by the caller is used as it is, with no name added below it, and is created
    // with its parents.
    EXPECT_EQ(Device::PlayerFolder(dir / "given" / "deep"), dir / "given" / "deep");
    EXPECT_TRUE(fs::is_directory(dir / "given" / "deep"));
}

TEST(DeviceTest, UserDirsGivesThePicturesEntry) {
    struct Case {
        const char* text;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"  XDG_PICTURES_DIR=\"/srv/shots/\"", "/srv/shots"},
        {"XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},  // the home folder itself: switched off
        {"XDG_PICTURES_DIR=\"relative\"", std::nullopt},
        {"XDG_PICTURES_DIR=unquoted", std::nullopt},
        {"XDG_PICTURES_DIRX=\"$HOME/x\"\n#XDG_PICTURES_DIR=\"$HOME/y\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Device::ParseUserDirs(c.text, "/home/p"), c.expected) << c.text;
}

TEST(DeviceTest, PicturesFolderTakesTheFirstThatExists) {
    TempFolder dir;
    EnvOverride env;
    env.Set("HOME", (dir / "home").string());
    env.Set("XDG_DATA_HOME", (dir / "data").string());
    // Without this variable the lookup falls back to .config under HOME, where the test writes its
    // user-dirs.dirs. Values from the machine running the test would otherwise decide the result.
    // The checks then climb from the last fallback to the first choice, adding one folder or
    // setting at a time.
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    env.Set("XDG_PICTURES_DIR", std::nullopt);
    fs::create_directories(dir / "home" / ".config");

    EXPECT_EQ(Device::PicturesFolder(), dir / "data" / "redoubt");
    fs::create_directories(dir / "home" / "Pictures");
    EXPECT_EQ(Device::PicturesFolder(), dir / "home" / "Pictures");
    WriteBytes(dir / "home" / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(Device::PicturesFolder(), dir / "home" / "Pictures");  // listed, but missing
    fs::create_directories(dir / "home" / "Bilder");
    EXPECT_EQ(Device::PicturesFolder(), dir / "home" / "Bilder");
    fs::create_directories(dir / "shots");
    env.Set("XDG_PICTURES_DIR", (dir / "shots").string());
    EXPECT_EQ(Device::PicturesFolder(), dir / "shots");
}

TEST(DeviceTest, OnlyWebAndMailLinksAreOpenable) {
    for (const char* url : {"http://example.org", "https://example.org/a?b=c#d", "HTTPS://EXAMPLE.ORG",
                            "mailto:team@example.org?subject=Hello%20there"})
        EXPECT_TRUE(Device::IsOpenableUrl(url)) << url;
    // A known scheme isn't enough: something must follow it, a web link needs a host, and spaces
    // or line breaks anywhere refuse the link.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "ftp://example.org",
                            "example.org", "", "http://", "https:///etc/passwd", "mailto:", "-https://example.org",
                            "https://example.org/a b", "https://example.org/\n--help", " https://example.org"})
        EXPECT_FALSE(Device::IsOpenableUrl(url)) << url;
}

// A stand-in xdg-open on PATH records what it was given: refused links never reach it, and an accepted one
// arrives as one argument, untouched by any shell.
TEST(DeviceTest, OpenUrlSpawnsOnlyForAcceptedLinks) {
    TempFolder dir;
    fs::path record = dir / "record";
    fs::path script = dir / "xdg-open";
    // The script writes to a .tmp file and then renames it, so the wait below can't find a
    // half-written record.
    WriteBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.string() + ".tmp' && mv '" +
                           record.string() + ".tmp' '" + record.string() + "'\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    EnvOverride env;
    const char* path = std::getenv("PATH");
    env.Set("PATH", dir.path().string() + ":" + (path ? path : ""));

    EXPECT_FALSE(Device::OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(Device::OpenUrl("javascript:alert(1)"));
    // A wrongly started script would run on its own, so it gets time to leave a record before its
    // absence counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(record));

    const std::string url = "https://example.org/?q=$(touch%20x);echo&a='b'";
    ASSERT_TRUE(Device::OpenUrl(url));
    // Waits up to 100 x 50 ms = 5 seconds, but goes on as soon as the record appears.
    for (int i = 0; i < 100 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBytes(record), "1\n" + url + "\n");
}

TEST(DeviceTest, OpenUrlFailsWithoutXdgOpen) {
    TempFolder dir;
    EnvOverride env;
    // PATH holds nothing but an empty folder, so the link is acceptable and the false can come
    // only from the missing program.
    env.Set("PATH", dir.path().string());
    EXPECT_FALSE(Device::OpenUrl("https://example.org"));
}

}  // namespace
