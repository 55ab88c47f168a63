/*
 * Answers questions about the desktop from environment variables, the password database and the
 * file system, and hands links to xdg-open. Functions that read the environment pass the values on
 * to ones that work from their arguments, as SystemLanguage does with ParseLanguage and
 * PlayerFolder with ResolvePlayerFolder. Nothing is cached, so a changed variable counts from the
 * next call. A folder that cannot be examined is treated as missing, and the search moves on to
 * the next candidate.
 */
#include "platform/Device.h"

#include "platform/Process.h"

#include "engine/core/Version.h"

#include <spdlog/spdlog.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {
namespace {

// An unset variable and an empty one both give an empty view. The view points into the
// environment, so it holds only until that variable is changed.
std::string_view Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `s` is lowered, so `prefix` has to be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != prefix[i]) return false;
    return true;
}

std::string HomeFolder() {
    if (std::string_view home = Env("HOME"); !home.empty()) return std::string(home);
    passwd pw{};
    passwd* found = nullptr;
    char buf[4096];
    // A zero result with `found` null means the user has no entry, so both are checked. The folder
    // name may lie in `buf`, and is copied into the returned string before `buf` goes.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) return found->pw_dir;
    return {};
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

std::string Device::ParseLanguage(std::string_view lcAll, std::string_view lcMessages, std::string_view lang) {
    std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    // "ll", then optionally "_CC", ".charset" or "@modifier"; "C", "POSIX" and three-letter codes fall to English.
    size_t n = 0;
    while (n < locale.size() && IsAlpha(locale[n])) ++n;
    // "de_DE.UTF-8" stops at '_' with n = 2 and gives "de"; "de1" also has n = 2, but no separator
    // follows, so it gives "en".
    bool endsCode = n == locale.size() || std::string_view("_.@-").find(locale[n]) != std::string_view::npos;
    if (n != 2 || !endsCode) return "en";
    return {Lower(locale[0]), Lower(locale[1])};
}

std::string Device::SystemLanguage() { return ParseLanguage(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG")); }

std::string Device::DeviceName() {
    char buf[256] = {};
    // One byte less is offered than the buffer holds, so a name cut to fit still ends in a zero.
    if (gethostname(buf, sizeof buf - 1) != 0 || buf[0] == 0) return "unknown";
    return buf;
}

std::string Device::AppVersion() { return std::string(engine::Version()); }

fs::path Device::ResolvePlayerFolder(std::string_view xdgDataHome, std::string_view home) {
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') return fs::path(xdgDataHome) / "redoubt";
    // Without any home the game still runs, keeping its files beside the working folder.
    if (home.empty()) return "redoubt";
    return fs::path(home) / ".local" / "share" / "redoubt";
}

fs::path Device::PlayerFolder(const std::optional<fs::path>& override) {
    fs::path folder = override ? *override : ResolvePlayerFolder(Env("XDG_DATA_HOME"), HomeFolder());
    std::error_code ec;
    // The path is returned even when this fails, so getting one does not prove that the folder
    // exists.
    fs::create_directories(folder, ec);
    if (ec) spdlog::warn("Device: cannot create the player folder {}: {}", folder.string(), ec.message());
    return folder;
}

std::optional<fs::path> Device::ParseUserDirs(std::string_view text, std::string_view home) {
    constexpr std::string_view key = "XDG_PICTURES_DIR";
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view l = line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
        if (l.substr(0, key.size()) != key) continue;
        l.remove_prefix(key.size());
        // Passes over longer names that begin with the key, such as XDG_PICTURES_DIR_OLD.
        if (l.empty() || l.front() != '=') continue;
        l.remove_prefix(1);
        if (l.size() < 2 || l.front() != '"') continue;
        size_t close = l.find('"', 1);
        if (close == std::string_view::npos) continue;
        std::string_view value = l.substr(1, close - 1);

        std::string path;
        // With home "/home/user", "$HOME/Pictures" becomes "/home/user/Pictures". Malformed lines
        // were skipped above, but the first entry to get here decides, even if it yields nothing.
        if (value.substr(0, 5) == "$HOME") {
            if (home.empty()) return std::nullopt;
            path = std::string(home) + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            path = value;
        } else {
            return std::nullopt;
        }
        // An entry equal to the home folder itself means the user switched it off.
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        std::string homeTrimmed(home);
        while (homeTrimmed.size() > 1 && homeTrimmed.back() == '/') homeTrimmed.pop_back();
        if (path == homeTrimmed) return std::nullopt;
        return fs::path(path);
    }
    return std::nullopt;
}

fs::path Device::PicturesFolder() {
    if (std::string_view env = Env("XDG_PICTURES_DIR"); !env.empty() && env.front() == '/' && IsFolder(env))
        return fs::path(env);

    std::string home = HomeFolder();
    std::string_view configHome = Env("XDG_CONFIG_HOME");
    fs::path config = !configHome.empty() && configHome.front() == '/' ? fs::path(configHome)
                      : home.empty()                                    ? fs::path()
                                                                        : fs::path(home) / ".config";
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs");
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            if (auto dir = ParseUserDirs(text.str(), home); dir && IsFolder(*dir)) return *dir;
        }
    }
    if (!home.empty() && IsFolder(fs::path(home) / "Pictures")) return fs::path(home) / "Pictures";
    return PlayerFolder();
}

bool Device::IsOpenableUrl(std::string_view url) {
    if (url.size() > 8192) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (StartsWithNoCase(url, scheme)) return url.size() > scheme.size() && url[scheme.size()] != '/';
    return StartsWithNoCase(url, "mailto:") && url.size() > 7;
}

bool Device::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        spdlog::warn("Device: refused to open {:?}: only http, https and mailto links are opened",
                     url.substr(0, 200));
        return false;
    }

    // The check above guarantees that the argument begins with a scheme, so xdg-open cannot take
    // it for an option.
    return StartDetached({"xdg-open", url}, true, "Device");
}

}  // namespace platform
