#include "menus/RewardNotifications.h"

#include <spdlog/spdlog.h>

#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/SavePrefs.h"
#include "platform/Notifications.h"

namespace redoubt {

REGISTER_COMPONENT(NotificationBehavior)

void NotificationBehavior::Awake() { LastingService<NotificationBehavior>::Awake(); }

void NotificationBehavior::Start() {
    if (duplicate()) return;
    CheckAndSchedule(DateTime::Now());
    StartRoutine(IEDeliver());
}

void NotificationBehavior::CheckAndSchedule(DateTime now) {
    // The due reward, the cleared time and the next notification are saved as one: a game killed between
    // them would otherwise keep the reward's time cleared and schedule nothing ever again.
    SaveBatch batch;
    DateTime due = GameDatas::timeGetFirstReward();
    if (!due.IsZero() && due <= now) {
        GameDatas::SetTimeGetFirstReward(DateTime{});
        GameDatas::SetHasFirstReward(true);
        spdlog::info("Notifications: the reward notification of {} has come due", due.ToIso());
        if (GameDatas::countNoticeFirstReward() >= kCount) return;
    } else if (GameDatas::countNoticeFirstReward() != 0) {
        return;
    }
    Schedule(now);
}

void NotificationBehavior::Schedule(DateTime now) {
    SaveBatch batch;  // the time and the count, as one
    int count = GameDatas::countNoticeFirstReward();
    if (count < 0 || count >= kCount) return;
    DateTime fire = now + TimeSpan::FromHours(kDelayHours[count]);
    GameDatas::SetTimeGetFirstReward(fire);
    GameDatas::SetCountNoticeFirstReward(count + 1);
    shownOnDesktop = false;
}

engine::Routine NotificationBehavior::IEDeliver() {
    // Device-clock time, tested a few times a second: a run that lasts past the fire time shows it.
    while (true) {
        co_await engine::RealSeconds(0.5);
        DateTime due = GameDatas::timeGetFirstReward();
        if (shownOnDesktop || due.IsZero() || DateTime::Now() < due) continue;
        shownOnDesktop = true;
        platform::Notifications::Show({kChannel, language::LanguageManager::GetText("notification_firstRewardTitle"),
                                       language::LanguageManager::GetText("notification_firstRewardText"), true});
    }
}

}  // namespace redoubt
