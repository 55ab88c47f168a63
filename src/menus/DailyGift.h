#pragma once
// The daily gift: one cell per day of a repeating cycle, one present a day on network time. After a claim
// the next present waits until 08:00 of the following day; the day to claim moves on by one and starts
// again at day 1 after the last. The VIP benefit doubles every present. Without a connection the board only
// offers to close.
#include <memory>
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"

namespace redoubt {

class BoardDailyGift : public BasicBoard, public IPopup {
public:
    std::vector<GiftPack> giftPacks;  ///< The present of each day, the first for day 1.
    std::string timeCountText = "Frame/Body/Countdown";
    std::string cells = "Frame/Body/Days";  ///< The day cells are the children of this part.
    std::string claimButton = "Frame/Body/Claim";  ///< Shown while the present can be claimed.
    std::string posHint;
    FIELDS_EXTEND(BasicBoard, giftPacks, timeCountText, cells, claimButton, posHint)

    /// The network time read when the board last opened; the zero date until then.
    DateTime timeNow;

    bool canClaim() const;
    int dayCount() const;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void InitPopup() override { PushNotice(); }
    void PushNotice();
    void Claim();
    /// A saved day outside the cycle starts it again at day 1, and a claim time further ahead than a claim
    /// can set (a clock set back) comes back to 08:00 of the day after now.
    void CheckGift();
    void ListGiftSetup();
    void UISetup();

    /// 08:00 of the day after `time`.
    static DateTime NextClaimTime(DateTime time);

private:
    std::vector<class DailyGiftItem*> Items() const;
    engine::Routine IECountTime();
};

/// One day cell; its day is its index among its siblings plus 1.
class DailyGiftItem : public engine::Component {
public:
    std::string dayText = "Day", approvedObj = "Claimed", targetObj = "Target", button = "";
    bool UsePreview = true;
    FIELDS(dayText, approvedObj, targetObj, button, UsePreview)

    std::unique_ptr<Gift> gift;

    int day() const;
    void Setup(std::unique_ptr<Gift> gift, int dayClaim);
    void Claim();
    void OnclickClaim();
};

}  // namespace redoubt
