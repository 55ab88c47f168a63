#pragma once
// The reward notifications that bring the player back: up to ten, one pending at a time, each promising a
// reward. Once a run, as the first scene starts (the start scene, or the menu in a launch straight into it),
// it checks whether the pending one has fallen due; if so, the first-reward board is due at the menu's start
// and the next notification is scheduled. The first start of the game schedules the first one. While the game
// runs, a pending notification that falls due is shown on the desktop where it offers notifications.
#include "engine/scene/Registry.h"
#include "foundation/DateTime.h"
#include "foundation/Singleton.h"

namespace redoubt {

class NotificationBehavior final : public LastingService<NotificationBehavior> {
public:
    static constexpr const char* kChannel = "first_reward";
    static constexpr int kCount = 10;
    /// Hours from one scheduling to the notification, by the number scheduled before it.
    static constexpr double kDelayHours[kCount] = {1.5, 5, 24, 48, 48, 48, 48, 48, 48, 48};

    bool shownOnDesktop = false;  ///< The pending notification of this run has been shown.

    void Awake() override;
    void Start() override;
    /// The check of a run: marks a due notification and schedules the next one.
    void CheckAndSchedule(DateTime now);
    void Schedule(DateTime now);

private:
    engine::Routine IEDeliver();
};

}  // namespace redoubt
