#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// What the game asks of the desktop it runs on: the player's language, the machine's name, where the player's
/// files and pictures go, and opening a web or mail link in the player's own program. The pure parts take their
/// inputs as arguments, so that they can be checked without touching the environment.
class Device {
public:
    Device() = delete;

    /// Two-letter lower-case language code of the locale, e.g. "de"; "en" when there is none or it is "C".
    static std::string SystemLanguage();
    /// The same from the three variables, the first non-empty of which decides, as the C library does.
    static std::string ParseLanguage(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

    /// The host name; "unknown" if the system will not tell.
    static std::string DeviceName();
    static std::string AppVersion();

    /// The folder for settings and saved games, created if missing: `override` when given, else
    /// $XDG_DATA_HOME/redoubt, else ~/.local/share/redoubt.
    static std::filesystem::path PlayerFolder(const std::optional<std::filesystem::path>& override = std::nullopt);
    /// The folder PlayerFolder() would use, from the variables given; nothing is created. An unset or relative
    /// XDG_DATA_HOME is ignored, as the base directory rules ask.
    static std::filesystem::path ResolvePlayerFolder(std::string_view xdgDataHome, std::string_view home);

    /// Where screenshots go: $XDG_PICTURES_DIR, the pictures entry of the user's folder list, or ~/Pictures,
    /// whichever names an existing folder first; else the player folder.
    static std::filesystem::path PicturesFolder();
    /// The XDG_PICTURES_DIR entry of a user-dirs.dirs file's text, with $HOME expanded; nullopt when absent.
    static std::optional<std::filesystem::path> ParseUserDirs(std::string_view text, std::string_view home);

    /// Hands an http, https or mailto link to xdg-open, without a shell between. Anything else is refused and
    /// logged. True when xdg-open was started; it is not waited for.
    static bool OpenUrl(const std::string& url);
    /// Whether OpenUrl would pass `url` on.
    static bool IsOpenableUrl(std::string_view url);
};

}  // namespace platform
