/*
 * Runs the daily gift board and its day cells. Opening it reads the network time into timeNow,
 * repairs the saved day and claim time, fills the cells and then shows either the claim button or
 * a countdown. Later decisions compare that stored time with the saved claim time, so timeNow has
 * to be set before the other steps run. A claim saves the next day and time, grants the cell's
 * present and opens the board afresh, while a finished countdown moves timeNow forward and
 * redraws.
 */
#include "menus/DailyGift.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/SavePrefs.h"
#include "foundation/TimeOnline.h"
#include "foundation/Vip.h"
#include "menus/MenuParts.h"
#include "menus/Offers.h"

namespace redoubt {

REGISTER_COMPONENT(BoardDailyGift)
REGISTER_COMPONENT(DailyGiftItem)

using engine::GameObject;
using namespace menus;

namespace {
constexpr TimeSpan kSecond{TimeSpan::kTicksPerSecond};
// The brighter colour marks days already claimed as well as the current one; kDayLater is for days
// still to come.
const engine::Color kDayNow{1, 0.81f, 0.29f, 1};
const engine::Color kDayLater{0.62f, 0.74f, 0.86f, 1};
}  // namespace

// ---- the board

DateTime BoardDailyGift::NextClaimTime(DateTime time) {
    // Adds a day, cuts the time back to midnight and adds 8 hours. A claim on the 4th at 21:30
    // becomes the 5th at 21:30, then 00:00, then 08:00. The wait thus runs from just over 8 hours
    // for a late claim to 32 for one at midnight.
    DateTime next = time + TimeSpan::FromDays(1);
    DateTime midnight = next;
    midnight.ticks = next.ticks - next.ticks % TimeSpan::kTicksPerDay;
    midnight.ticks += 8 * TimeSpan::kTicksPerHour;
    return midnight;
}

// Compares the stored timeNow, not a running clock, so time passing alone doesn't change the
// answer. The test is strict: at exactly the claim time the present is still locked.
bool BoardDailyGift::canClaim() const { return timeNow > GameDatas::dateClaimGift(); }

// Children without the cell component are skipped here, yet DailyGiftItem::day() counts all
// siblings. List position and day number agree only while the cells come first and unbroken under
// their parent.
std::vector<DailyGiftItem*> BoardDailyGift::Items() const {
    std::vector<DailyGiftItem*> items;
    if (GameObject* parent = OptionalPart(gameObject(), cells))
        for (GameObject* c : parent->children())
            if (auto* item = c->Get<DailyGiftItem>()) items.push_back(item);
    return items;
}

int BoardDailyGift::dayCount() const { return int(Items().size()); }

void BoardDailyGift::Awake() {
    BasicBoard::Awake();
    if (OptionalPart(gameObject(), claimButton)) Bind(gameObject(), claimButton, [this] { Claim(); });
    // An empty button path makes the cell itself the button. Each of these buttons claims the
    // saved day, whichever cell was tapped.
    for (DailyGiftItem* item : Items())
        if (GameObject* b = item->button.empty() ? &item->gameObject() : OptionalPart(item->gameObject(), item->button))
            if (auto* btn = b->Get<engine::Button>()) btn->onClick.push_back([this] { Claim(); });
}

void BoardDailyGift::OnBegin() {
    BasicBoard::OnBegin();
    if (!InternetConnection::IsReachable()) {
        // The name is copied into the callback, so closing doesn't depend on this object when the
        // notice is answered. Returning here leaves timeNow and the cells as they were.
        std::string name = gameObject().name;
        auto close = [name] {
            if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(name);
        };
        GameNoticePopup::PushConfirm(Text("notice_requireIntenet"), close, close);
        return;
    }
    // The order matters: CheckGift and canClaim read timeNow, and the cells are drawn from the day
    // that CheckGift may have corrected.
    timeNow = TimeOnline::Value();
    CheckGift();
    ListGiftSetup();
    UISetup();
}

void BoardDailyGift::OnClose() {
    BasicBoard::OnClose();
    StopAllRoutines();
    FlyBoardInto(gameObject(), posHint);
}

void BoardDailyGift::PushNotice() { EventDispatcher<>::PostEvent(EventID::DailyGiftChanged, canClaim()); }

// With seven cells, a saved day of 0 or 8 becomes 1; Claim relies on this to wrap the cycle. The
// time check is skipped for a zero timeNow, which would otherwise pull a valid claim time far into
// the past and unlock the present.
void BoardDailyGift::CheckGift() {
    int day = GameDatas::dayClaimGift();
    if (day < 1 || day > dayCount()) GameDatas::SetDayClaimGift(1);
    // The latest a claim can set is 08:00 of the day after it; a claim time beyond 08:00 of the day after
    // now was written under a clock that has since gone back, and would lock the gift for longer than a day.
    if (!timeNow.IsZero() && GameDatas::dateClaimGift() > NextClaimTime(timeNow))
        GameDatas::SetDateClaimGift(NextClaimTime(timeNow));
}

// GetGift supplies the gift anew on each redraw. A cell beyond the end of giftPacks gets none and
// shows no present.
void BoardDailyGift::ListGiftSetup() {
    std::vector<DailyGiftItem*> items = Items();
    int day = GameDatas::dayClaimGift();
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->Setup(i < giftPacks.size() ? giftPacks[i].GetGift() : nullptr, day);
}

void BoardDailyGift::UISetup() {
    // Stops a countdown still running from an earlier setup, so that two don't write the same
    // label.
    StopAllRoutines();
    bool claimable = canClaim();
    if (GameObject* t = OptionalPart(gameObject(), timeCountText)) t->SetActive(!claimable);
    if (GameObject* b = OptionalPart(gameObject(), claimButton)) b->SetActive(claimable);
    if (!claimable) StartRoutine(IECountTime());
    PushNotice();
}

// Counts a local copy forward one second per wait without asking the clock again, so timeNow stays
// put until the end.
engine::Routine BoardDailyGift::IECountTime() {
    DateTime target = GameDatas::dateClaimGift();
    DateTime counted = timeNow;
    while (counted < target) {
        TimeSpan left = target - counted;
        SetText(gameObject(), timeCountText, Text("dailyGift_claimAfter") + " " + CountdownText(left, false));
        counted = counted + kSecond;
        co_await engine::Seconds(1);
    }
    // The count has reached the claim time: the board's time moves there too (network time again, but never
    // before the claim time), so the present shows as claimable and no count starts again.
    DateTime fresh = InternetConnection::IsReachable() ? TimeOnline::Value() : DateTime::Now();
    // The extra second satisfies the strict test in canClaim. With a target of 08:00:00 and a
    // fresh reading of 07:59:58, timeNow becomes 08:00:01.
    timeNow = fresh > target ? fresh : target + kSecond;
    ListGiftSetup();
    UISetup();
}

void BoardDailyGift::Claim() {
    if (!canClaim()) return;
    int day = GameDatas::dayClaimGift();
    // The cell is found by the day read before it moves on, so the present granted is the one for
    // the day being claimed.
    DailyGiftItem* cell = nullptr;
    for (DailyGiftItem* item : Items())
        if (item->day() == day) cell = item;
    {
        SaveBatch batch;  // the day, the claim time and the present, as one
        GameDatas::SetDayClaimGift(day + 1);
        // Brings day + 1 back to 1 after the last cell, before the new claim time is stored.
        CheckGift();
        GameDatas::SetDateClaimGift(NextClaimTime(timeNow));
        if (cell) cell->Claim();
    }
    Sound("daily_claim");
    // Comes after the grant because opening again replaces the gift in every cell. It also reads
    // the time anew and starts the countdown to the next claim.
    OnBegin();
}

// ---- a day cell

int DailyGiftItem::day() const {
    GameObject* parent = gameObject().parent();
    if (!parent) return 1;
    const auto& siblings = parent->children();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == &gameObject()) return int(i) + 1;
    return 1;
}

void DailyGiftItem::Setup(std::unique_ptr<Gift> g, int dayClaim) {
    gift = std::move(g);
    // Doubles the count before the preview and Claim use it, so the amount shown is the amount
    // granted: 50 becomes 100.
    if (gift && VipBenefit::current().x2ValueDailyGift) gift->count *= 2;
    int d = day();
    SetText(gameObject(), dayText, language::Format(Text("dailyGift_day"), {std::to_string(d)}));
    auto* preview = gameObject().GetInChildren<GiftPreview>(true);
    if (preview) {
        preview->gameObject().SetActive(UsePreview && gift);
        if (UsePreview && gift) preview->Setup(*gift);
    }
    // With dayClaim 3, cells 1 and 2 show the check, cell 3 the target mark, and later cells
    // neither. Once the cycle wraps to 1, no cell is checked.
    if (GameObject* a = OptionalPart(gameObject(), approvedObj)) a->SetActive(d < dayClaim);
    // A day claimed shows its check in place of the present.
    if (preview)
        if (GameObject* picture = preview->picture()) picture->SetActive(!(d < dayClaim));
    if (GameObject* t = OptionalPart(gameObject(), targetObj)) {
        t->SetActive(d == dayClaim);
        if (auto* anim = t->Get<engine::Animator>(); anim && d == dayClaim) anim->Play("FadeUi", true);
    }
    if (auto* text = TextAt(gameObject(), dayText)) text->color = d > dayClaim ? kDayLater : kDayNow;
}

// Grants the present, then picks the effect by its kind: gold and energy burst from this cell,
// anything else uses the general gift effect. A cell without a gift does nothing.
void DailyGiftItem::Claim() {
    if (!gift) return;
    gift->Use();
    if (dynamic_cast<const GoldGift*>(gift.get())) EffectManager::GoldPop(&gameObject());
    else if (dynamic_cast<const EnergyGift*>(gift.get())) EffectManager::EnergyPop(&gameObject());
    else EffectManager::GiftPop(*gift);
}

// Goes through the board instead of claiming directly, so the time check and the saving of the
// next day still apply.
void DailyGiftItem::OnclickClaim() {
    if (auto* board = gameObject().GetInParent<BoardDailyGift>()) board->Claim();
}

}  // namespace redoubt
