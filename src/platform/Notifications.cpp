/*
 * Each call searches PATH afresh for the notifier and starts it as a detached process. A sink,
 * when set, is asked first, so tests need no notifier.
 */
#include "platform/Notifications.h"

#include "platform/Process.h"

#include <spdlog/spdlog.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

constexpr const char* kNotifier = "notify-send";

/// The notifier's full path on PATH, or empty.
std::string FindNotifier() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry, as in "/bin::/usr/bin", would otherwise become "/notify-send" at the
        // root.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + kNotifier;
        struct stat st {};
        // Directories can pass the X_OK test too, so S_ISREG rules them out.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool Notifications::Available() { return sink || !FindNotifier().empty(); }

bool Notifications::Show(const DesktopNotification& n) {
    if (sink) return sink(n);
    std::string program = FindNotifier();
    if (program.empty()) {
        spdlog::info("Notifications: the desktop offers no notifier; '{}' is not shown", n.title);
        return false;
    }
    // The "--" ends the options, so a title such as "-5 gold" is read as text.
    std::vector<std::string> args = {program, "--app-name=Redoubt", "--category=" + n.channel,
                                      std::string("--urgency=") + (n.urgent ? "critical" : "normal"), "--", n.title, n.body};
    return StartDetached(args, false, "Notifications");
}

}  // namespace platform
