/*
 * Runs a ladder of rewarded videos and the reserve box that fills beside it. A finished video
 * reaches the step's OnVideoWatched, which grants the gifts, adds the box's share and saves the
 * next step or the lock; saving the step posts an event that makes the board draw every step and
 * node again. No running state is kept for the ladder or the box: both read the saved values in
 * GameDatas whenever they draw, and their countdowns end by calling Setup, which decides afresh
 * from the clock. The bars only animate towards the numbers the box hands them.
 */
#include "menus/AdsReward.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/Language.h"
#include "foundation/OnlineServices.h"
#include "foundation/SavePrefs.h"
#include "menus/MenuParts.h"
#include "menus/Offers.h"

namespace redoubt {

REGISTER_COMPONENT(BoardAdsReward)
REGISTER_COMPONENT(AdsRewardItem)
REGISTER_COMPONENT(AdsRewardNode)
REGISTER_COMPONENT(AdsRewardBoxReserve)
REGISTER_COMPONENT(AdsRewardReserveProcess)

using engine::GameObject;
using namespace menus;

namespace {
constexpr TimeSpan kSecond{TimeSpan::kTicksPerSecond};
// One whole ladder fills an empty box exactly to its default limits: 3 x 100 = 300 gold and 3 x
// 2000 = 6000 energy.
constexpr int kBoxGold = 100, kBoxEnergy = 2000;

// Walks depth first, a parent before its children, so the results stand in hierarchy order. The
// board relies on that: an item's place in the list is its step number.
template <class T>
void Collect(GameObject& o, std::vector<T*>& out) {
    if (auto* t = o.Get<T>()) out.push_back(t);
    for (GameObject* c : o.children()) Collect(*c, out);
}
}  // namespace

// ---- the board

int BoardAdsReward::index() {
    int i = GameDatas::indexAdsReward();
    return i >= 1 && i <= kSteps ? i : 1;
}

DateTime BoardAdsReward::timeTarget() { return GameDatas::timeAdsReward(); }

bool BoardAdsReward::open() {
    DateTime now = DateTime::Now();
    DateTime lock = GameDatas::timeAdsReward();
    if (lock - now > TimeSpan::FromHours(kLockHours)) GameDatas::SetTimeAdsReward(now + TimeSpan::FromHours(kLockHours));
    // Read again from the save, since the line above may just have shortened the lock. A lock that
    // ends exactly now still counts as closed.
    return GameDatas::timeAdsReward() < now;
}

void BoardAdsReward::Awake() {
    BasicBoard::Awake();
    Collect(gameObject(), adsRewardItems);
    Collect(gameObject(), adsRewardNodes);
}

void BoardAdsReward::Start() {
    EventDispatcher<>::AddEvent(EventID::IndexAdsRewardChanged, {this, &BoardAdsReward::OnIndexChanged});
}

void BoardAdsReward::OnBegin() {
    BasicBoard::OnBegin();
    Setup();
}

void BoardAdsReward::OnClose() {
    BasicBoard::OnClose();
    FlyBoardInto(gameObject(), posHint);
}

// Turns the saved step into a state for each row. With step 2 current and the ladder open, the
// three steps get -1, 0 and 1; while it is locked all get 1, so no watch button shows. Nodes pair
// with items by position, and a missing node is skipped.
void BoardAdsReward::Setup() {
    bool isOpen = open();
    int current = index();
    for (size_t p = 0; p < adsRewardItems.size(); ++p) {
        int state = !isOpen ? 1 : int(p) < current - 1 ? -1 : int(p) == current - 1 ? 0 : 1;
        adsRewardItems[p]->Setup(state);
        if (p < adsRewardNodes.size()) adsRewardNodes[p]->Setup(state, p + 1 < adsRewardNodes.size());
    }
    // A countdown still running would write over the text set below, and a second one beside it
    // would write the same label twice.
    StopAllRoutines();
    if (isOpen) SetText(gameObject(), timeResetText, Text("watchAds"));
    else StartRoutine(IECountTime());
    EventDispatcher<>::PostEvent(EventID::AdsRewardChanged, isOpen);
}

// Counts with its own copy of the time, moved on a second per wait, so a device clock changed
// meanwhile has no effect on the text. The closing Setup reads the real clock and either opens the
// ladder or starts a new countdown.
engine::Routine BoardAdsReward::IECountTime() {
    DateTime end = timeTarget();
    DateTime kept = DateTime::Now();
    while (kept < end) {
        SetText(gameObject(), timeResetText, Text("adsReward_resetAfter") + " " + CountdownText(end - kept, false));
        kept = kept + kSecond;
        co_await engine::Seconds(1);
    }
    Setup();
}

// ---- a step

int AdsRewardItem::step() const {
    // Falls back to 1 when there is no board above or the board's list does not hold this item.
    auto* board = gameObject().GetInParent<BoardAdsReward>();
    if (!board) return 1;
    auto& items = board->adsRewardItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? 1 : int(it - items.begin()) + 1;
}

void AdsRewardItem::Awake() { Bind(gameObject(), buttonWatch, [this] { WatchVideo(); }); }

void AdsRewardItem::Start() {
    GameObject* parent = OptionalPart(gameObject(), giftItemParent);
    if (!parent || giftItemSource.empty()) return;
    std::vector<GameObject*> cells;
    ShowGiftCells(GiftsOf(giftPacks), cells, giftItemSource, parent);
}

void AdsRewardItem::Setup(int s) {
    state = s;
    Show(gameObject(), watchedObj, s == -1);
    Show(gameObject(), buttonWatch, s == 0);
}

void AdsRewardItem::OnWatchVideo() {
    engine::ObjectId self = gameObject().id();
    // The answer may come after the item has been destroyed, so the callback keeps the object's id
    // instead of a pointer and looks it up again; if the object is gone, nothing is paid.
    OnlineServices::Get().ads->ShowRewarded("board_video", [self] {
        GameObject* o = engine::Scene::Get(self);
        if (auto* me = o ? o->Get<AdsRewardItem>() : nullptr) me->OnVideoWatched();
    });
    // Logged when the video is asked for, not when it has been watched.
    OnlineServices::Get().analytics->LogEvent(
        GameDatas::removedAds() ? "watch_video_reward_removedAds" : "watch_video_reward", {{"videoID", "board_video"}});
}

void AdsRewardItem::OnVideoWatched() {
    // A late or repeated answer for a step already paid, or one that comes after the ladder locked, pays nothing.
    if (!BoardAdsReward::open() || BoardAdsReward::index() != step()) return;
    GameObject* store = boxReserve.empty() ? nullptr : scene().Find(boxReserve);
    auto* box = store ? store->Get<AdsRewardBoxReserve>() : nullptr;
    {
        SaveBatch batch;  // the gifts, the box's share and the next step, as one
        GrantGifts(GiftsOf(giftPacks), &gameObject());
        if (box) {
            box->AddGold(kBoxGold);
            box->AddEnergy(kBoxEnergy);
        } else {
            AdsRewardBoxReserve::SetGoldStore(AdsRewardBoxReserve::goldStore() + kBoxGold);
            AdsRewardBoxReserve::SetEnergyStore(AdsRewardBoxReserve::energyStore() + kBoxEnergy);
        }
        int next = BoardAdsReward::index() + 1;
        if (next > BoardAdsReward::kSteps) {
            // The lock must be saved before the step. After step 3, next is 4, so the lock is set
            // and next becomes 1; if the step were saved first, the redraw it triggers would find
            // the ladder still open and offer step 1 at once.
            GameDatas::SetTimeAdsReward(DateTime::Now() + TimeSpan::FromHours(BoardAdsReward::kLockHours));
            next = 1;
        }
        GameDatas::SetIndexAdsReward(next);  // posts the change, which sets the board up again
    }
    if (!goldStore.empty()) EffectManager::GoldPop(&gameObject(), scene().Find(goldStore));
    if (!energyStore.empty()) EffectManager::EnergyPop(&gameObject(), scene().Find(energyStore));
    Sound("ads_reward_claim");
}

// ---- a node

void AdsRewardNode::Setup(int state, bool hasNext) {
    Show(gameObject(), lockObj, state == 1);
    Show(gameObject(), normalObj, state != 1);
    // The line belongs to the gap after a watched node, so the last node, having no next, never
    // shows one.
    if (GameObject* l = OptionalPart(gameObject(), line)) l->SetActive(state == -1 && hasNext);
}

// ---- the reserve box

int AdsRewardBoxReserve::goldStore() { return GameDatas::adsRewardGoldStore(); }
void AdsRewardBoxReserve::SetGoldStore(int v) { GameDatas::SetAdsRewardGoldStore(v); }
int AdsRewardBoxReserve::energyStore() { return GameDatas::adsRewardEnergyStore(); }
void AdsRewardBoxReserve::SetEnergyStore(int v) { GameDatas::SetAdsRewardEnergyStore(v); }

// Both stores must be at their limit: 300 gold with 4000 energy is not full, and the two-day life
// has not begun.
bool AdsRewardBoxReserve::full() const { return energyStore() >= maxEnergy && goldStore() >= maxGold; }

void AdsRewardBoxReserve::Awake() { Bind(gameObject(), buttonBuy, [this] { Claim(); }); }

// Anything above the limit is lost: 250 + 100 is stored as 300. The earlier fullness is remembered
// so that adding to a box already full does not restart its life.
void AdsRewardBoxReserve::AddGold(int value) {
    bool was = full();
    SetGoldStore(std::clamp(goldStore() + value, 0, maxGold));
    // Must come before Setup, which would otherwise compare the newly full box with the life of an
    // earlier filling and could empty it at once.
    if (!was && full()) UpdateTimeTarget();
    Setup();
}

void AdsRewardBoxReserve::AddEnergy(int value) {
    bool was = full();
    SetEnergyStore(std::clamp(energyStore() + value, 0, maxEnergy));
    // Whichever store reaches its limit last starts the life; when a video completes both, gold is
    // added first, so it happens here.
    if (!was && full()) UpdateTimeTarget();
    Setup();
}

void AdsRewardBoxReserve::UpdateTimeTarget() { GameDatas::SetTimeLifeBoxReserve(DateTime::Now() + TimeSpan::FromDays(kLifeDays)); }

AdsRewardReserveProcess* AdsRewardBoxReserve::Bar(const std::string& path) const {
    GameObject* o = OptionalPart(gameObject(), path);
    return o ? o->Get<AdsRewardReserveProcess>() : nullptr;
}

void AdsRewardBoxReserve::Setup() {
    DateTime now = DateTime::Now();
    // Damaged stores never show below empty or above the limits.
    if (goldStore() < 0 || goldStore() > maxGold) SetGoldStore(std::clamp(goldStore(), 0, maxGold));
    if (energyStore() < 0 || energyStore() > maxEnergy) SetEnergyStore(std::clamp(energyStore(), 0, maxEnergy));
    // The second pass is for a box whose life has run out: the first empties it and goes round
    // again, and the second draws the empty bars, hides the full mark and returns.
    for (int pass = 0; pass < 2; ++pass) {
        Show(gameObject(), buttonBuy, goldStore() > 0 || energyStore() > 0);
        if (auto* b = Bar(gold)) b->SetValue(goldStore(), maxGold);
        if (auto* b = Bar(energy)) b->SetValue(energyStore(), maxEnergy);
        bool isFull = full();
        Show(gameObject(), resetObj, isFull);
        if (!isFull) return;
        // A life further away than two days was written under a clock since set back.
        if (GameDatas::timeLifeBoxReserve() - now > TimeSpan::FromDays(kLifeDays))
            GameDatas::SetTimeLifeBoxReserve(now + TimeSpan::FromDays(kLifeDays));
        if (now > GameDatas::timeLifeBoxReserve()) {
            SaveBatch batch;
            SetGoldStore(0);
            SetEnergyStore(0);
            continue;
        }
        // Setup runs on enabling and after each change, so the earlier countdown is stopped before
        // a new one starts.
        StopAllRoutines();
        StartRoutine(IECountTime());
        return;
    }
}

engine::Routine AdsRewardBoxReserve::IECountTime() {
    DateTime end = GameDatas::timeLifeBoxReserve();
    DateTime kept = DateTime::Now();
    while (kept < end) {
        SetText(gameObject(), timeResetText, Text("adsReward_resetAfter") + " " + CountdownText(end - kept, true, true));
        kept = kept + kSecond;
        co_await engine::Seconds(1);
    }
    Setup();
}

// The amounts are copied first because GetReward empties the stores before it plays the effects,
// which still need to know what was there.
void AdsRewardBoxReserve::Claim() {
    goldBonus = goldStore();
    energyBonus = energyStore();
    if (goldBonus <= 0 && energyBonus <= 0) return;
    GetReward();
}

void AdsRewardBoxReserve::GetReward() {
    {
        SaveBatch batch;  // the purse and the emptied box, as one
        GameDatas::SetGold(GameDatas::Gold() + goldBonus);
        GameDatas::SetEnergy(GameDatas::Energy() + energyBonus);
        SetGoldStore(0);
        SetEnergyStore(0);
    }
    if (goldBonus > 0) EffectManager::GoldPop(OptionalPart(gameObject(), gold));
    if (energyBonus > 0) EffectManager::EnergyPop(OptionalPart(gameObject(), energy));
    Sound("reserve_claim");
    Setup();
}

// ---- a bar

void AdsRewardReserveProcess::SetValue(int current, int max) {
    // An inactive bar takes its value at once, without the climb.
    if (!gameObject().activeInHierarchy()) {
        DisplayValue(current, max);
        return;
    }
    StopAllRoutines();
    StartRoutine(IESetValue(current, max));
}

void AdsRewardReserveProcess::DisplayValue(int current, int max) {
    oldValue = current;
    SetText(gameObject(), countText, fmt::format("{}/{}", current, max));
    if (auto* img = ImageAt(gameObject(), bar)) img->fillAmount = max > 0 ? std::clamp(float(current) / float(max), 0.f, 1.f) : 0.f;
}

// Climbs from the value on show in about twenty frames: from 0 to 2000 the gap is 100, giving
// twenty steps of 100. Differences below 40 move by 1 a frame, so 30 takes thirty frames. As
// DisplayValue keeps oldValue up to date, a climb cut short by a new SetValue goes on from where
// it stood.
engine::Routine AdsRewardReserveProcess::IESetValue(int current, int max) {
    int shown = oldValue;
    DisplayValue(shown, max);
    co_await engine::RealSeconds(1);
    int gap = std::abs(current - oldValue) / 20;
    int stepSize = gap >= 2 ? gap : 1;
    while (oldValue != current) {
        int d = current - oldValue;
        // The last step lands exactly on the target; stepping past it would make the loop swing
        // around the value without ending.
        int next = std::abs(d) <= stepSize ? current : oldValue + (d > 0 ? stepSize : -stepSize);
        DisplayValue(next, max);
        co_await engine::NextFrame();
    }
    DisplayValue(current, max);
}

}  // namespace redoubt
