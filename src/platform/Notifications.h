#pragma once
// Desktop notifications. The desktop shows them where it offers a notifier program (`notify-send`); the
// program is started with an argument vector, never through a shell, and nothing is shown without it.
// A notification asked for a later time waits in the game while it runs; one that falls due while the
// game is closed is the caller's to handle at the next start.
#include <functional>
#include <string>

namespace platform {

struct DesktopNotification {
    std::string channel;  ///< The category the desktop groups it under.
    std::string title;
    std::string body;
    bool urgent = false;
};

class Notifications {
public:
    /// Whether the desktop offers a notifier.
    static bool Available();
    /// Shows it now; false when no notifier could be started.
    static bool Show(const DesktopNotification& n);
    /// For tests: receives every notification instead of the desktop.
    static inline std::function<bool(const DesktopNotification&)> sink;
};

}  // namespace platform
