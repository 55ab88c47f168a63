/*
 * Runs the shop: its tabs, the gold offers with their rewarded video, and the energy, item and
 * daily sale entries. Purchases check the gold, take the price and add the goods inside one
 * SaveBatch, so payment and goods are saved together. The video offer moves through a saved claim
 * count and a saved lock time; UISetup turns that state into either a watch button or a countdown
 * and posts it as an event. Item counts and the sale button follow events from the bus.
 */
#include "menus/Shop.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/OnlineServices.h"
#include "foundation/Vip.h"
#include "foundation/SavePrefs.h"
#include "menus/MenuParts.h"

namespace redoubt {

REGISTER_COMPONENT(BoardShop)
REGISTER_COMPONENT(TabShop)
REGISTER_COMPONENT(GoldShopItemBase)
REGISTER_COMPONENT(GoldShopItemVideo)
REGISTER_COMPONENT(EnergyShopItem)
REGISTER_COMPONENT(ItemShopItem)
REGISTER_COMPONENT(DailySaleButton)

using engine::GameObject;
using language::TextIcon;
using namespace menus;
using Bus = EventDispatcher<>;

// ---- the board and its tabs

void BoardShop::Awake() {
    // The board's opening and closing arrive through the BasicBoard on the same object; without
    // one, OnBegin is not hooked up and no tab is chosen on opening.
    if (auto* basic = gameObject().Get<BasicBoard>()) {
        basic->onBegin = [this] { OnBegin(); };
        basic->onClose = [this] { OnClose(); };
    }
    // Buttons and pages are paired by index, up to the end of the shorter list. The page's name is
    // captured, because SetTab chooses by name.
    for (size_t i = 0; i < tabShops.size() && i < tabs.size(); ++i) {
        GameObject* page = Part(gameObject(), tabs[i]);
        std::string name = page ? page->name : "";
        Bind(gameObject(), tabShops[i], [this, name] { SetTab(name); });
    }
}

void BoardShop::OnBegin() { SetTab("TabGold"); }

// Goes through all pages, so showing one also hides the others. A name that matches no page hides
// them all and leaves each tab unselected.
void BoardShop::SetTab(std::string_view tabName) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        GameObject* page = Part(gameObject(), tabs[i]);
        bool on = page && page->name == tabName;
        if (page) page->SetActive(on);
        if (i < tabShops.size())
            if (GameObject* b = Part(gameObject(), tabShops[i]))
                if (auto* t = b->Get<TabShop>()) t->Select(on);
    }
}

std::string BoardShop::currentTab() const {
    for (const std::string& path : tabs)
        if (GameObject* page = OptionalPart(gameObject(), path); page && page->activeSelf()) return page->name;
    return "";
}

void TabShop::Select(bool selected) {
    Show(gameObject(), mask, selected);
    if (auto* t = TextAt(gameObject(), text)) t->color = selected ? colorSelected : colorNormal;
}

// ---- gold offers

int GoldShopItemBase::Bonus() const {
    // The VIP ratio is added on top of the base and the fraction is dropped: a bonus of 50 at a
    // ratio of 0.25 gives 62.5, so 62.
    return int(std::trunc((1.f + VipBenefit::current().ratioValueGoldShop) * float(bonus)));
}

void GoldShopItemBase::Awake() { UpdateBonus(); }

void GoldShopItemBase::UpdateBonus() {
    int b = Bonus();
    // An item with a separate VIP text shows the two amounts apart; otherwise both go into the
    // gold text. The number is the same, since a claim pays as many VIP points as gold.
    if (!vipPointText.empty() && OptionalPart(gameObject(), vipPointText)) {
        SetText(gameObject(), goldText, TextIcon::gold + " " + Extensions::GroupDigits(b));
        SetText(gameObject(), vipPointText, TextIcon::vipPoint + " " + Extensions::GroupDigits(b));
    } else {
        SetText(gameObject(), goldText, TextIcon::gold + " " + Extensions::GroupDigits(b) + "  " + TextIcon::vipPoint + " " + Extensions::GroupDigits(b));
    }
}

void GoldShopItemBase::ClaimReward() {
    SaveBatch batch;
    // Read once, so gold and experience grow by the same amount.
    int b = Bonus();
    GameDatas::SetGold(GameDatas::Gold() + b);
    GameDatas::SetPlayerExpCurrent(GameDatas::playerExpCurrent() + b);
    EffectManager::GoldPop(&gameObject());
    EffectManager::VipPointPop(&gameObject());
}

// ---- the video offer

DateTime GoldShopItemVideo::lockEnd() {
    DateTime end = GameDatas::timeTargetWatchVideoGoldShop();
    DateTime now = DateTime::Now();
    // A lock can never have more than kLockHours left. If the device clock is set back a day, the
    // saved end lies a day too far off; it is cut to now plus kLockHours and saved again.
    if (end - now > TimeSpan::FromHours(kLockHours)) {
        end = now + TimeSpan::FromHours(kLockHours);
        GameDatas::SetTimeTargetWatchVideoGoldShop(end);
    }
    return end;
}

int GoldShopItemVideo::Bonus() const {
    // A damaged count never lowers the offer below its base.
    return GoldShopItemBase::Bonus() + 10 * std::clamp(GameDatas::countClaimVideoGoldShop(), 0, 4);
}

void GoldShopItemVideo::Awake() {
    GoldShopItemBase::Awake();
    Bind(gameObject(), buttonWatchVideo, [this] { WatchVideo(); });
}

void GoldShopItemVideo::OnEnable() { UISetup(); }

void GoldShopItemVideo::PushNotice() { Bus::PostEvent(EventID::WatchVideoShopChanged, canClaim()); }

void GoldShopItemVideo::WatchVideo() {
    if (!canClaim()) return;
    // The object's id is captured instead of a pointer, because the player may leave the shop
    // before the advertisement answers. The lookup then gives null and the claim is dropped.
    engine::ObjectId self = gameObject().id();
    GameNoticePopup::PushConfirmWatchAds([self] {
        auto again = [self]() -> GoldShopItemVideo* {
            GameObject* o = engine::Scene::Get(self);
            return o ? o->Get<GoldShopItemVideo>() : nullptr;
        };
        OnlineServices::Get().ads->ShowRewarded("shop", [again] {
            if (auto* me = again()) me->Claim();
        });
        // Logged once the player has confirmed, whether or not a reward follows.
        OnlineServices::Get().analytics->LogEvent(
            GameDatas::removedAds() ? "watch_video_reward_removedAds" : "watch_video_reward", {{"videoID", "shop"}});
    });
}

void GoldShopItemVideo::Claim() {
    SaveBatch batch;  // the gold and the offer's count, as one
    // A late answer of the advertisement after the offer locked pays nothing.
    if (!canClaim()) return;
    ClaimReward();
    // The fifth claim of a round takes the count from 4 to 5, which starts the lock and sets the
    // count back to 0 for the next round. A negative saved count is treated as 0.
    int count = std::max(0, GameDatas::countClaimVideoGoldShop()) + 1;
    if (count > 4) {
        GameDatas::SetTimeTargetWatchVideoGoldShop(DateTime::Now() + TimeSpan::FromHours(kLockHours));
        count = 0;
    }
    // Saved before the refresh below, which reads the offer's state again.
    GameDatas::SetCountClaimVideoGoldShop(count);
    Sound("shop_buy");
    UpdateBonus();
    UISetup();
}

void GoldShopItemVideo::UISetup() {
    bool claimable = canClaim();
    Show(gameObject(), buttonWatchVideo, claimable);
    if (claimable) {
        SetText(gameObject(), titleText, Text("shop_rewardAds"));
    } else {
        // Stops the earlier countdown, so that two of them never write the title at once.
        StopAllRoutines();
        StartRoutine(IECountTime());
    }
    PushNotice();
}

engine::Routine GoldShopItemVideo::IECountTime() {
    DateTime lock = lockEnd();
    while (true) {
        // The time left is worked out from the clock on each pass, not counted down, so a late
        // wake-up causes no drift. With 1 hour, 5 minutes and 9 seconds left the title reads
        // 01:05:09.
        DateTime now = DateTime::Now();
        if (!(now < lock)) break;
        TimeSpan left = lock - now;
        SetText(gameObject(), titleText, fmt::format("{:02}:{:02}:{:02}", left.Hours(), left.Minutes(), left.Seconds()));
        co_await engine::RealSeconds(1);
    }
    // Once the lock has passed, this brings the watch button back and posts the new state.
    UISetup();
}

// ---- energy and items

void EnergyShopItem::Awake() {
    SetText(gameObject(), energyText, TextIcon::energy + " " + std::to_string(bonus));
    SetText(gameObject(), priceText, TextIcon::gold + " " + std::to_string(price));
    Bind(gameObject(), buyButton, [this] { Buy(); });
}

void EnergyShopItem::Buy() {
    SaveBatch batch;  // the price and what it buys, as one
    // Gold equal to the price is enough and leaves 0. The check comes before any change, so a
    // refusal alters nothing.
    if (GameDatas::Gold() < price) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        return;
    }
    GameDatas::SetGold(GameDatas::Gold() - price);
    GameDatas::SetEnergy(GameDatas::Energy() + bonus);
    EffectManager::EnergyPop(&gameObject());
    Sound("shop_buy");
}

namespace {
const ItemDatabase* ItemOf(const std::string& name) {
    return name.empty() ? nullptr : engine::Content::Get().Data<ItemDatabase>(name);
}
}  // namespace

void ItemShopItem::Awake() {
    Bind(gameObject(), buyButton, [this] { Buy(); });
    const ItemDatabase* item = ItemOf(itemDatabase);
    if (!item) {
        // Without an item the texts are blanked and no event is subscribed to. The button stays
        // bound, but Buy looks the item up again and returns.
        for (const std::string* path : {&itemName, &ownText, &priceText, &describeText}) SetText(gameObject(), *path, "");
        return;
    }
    if (auto* img = ImageAt(gameObject(), icon)) img->image = item->icon;
    SetText(gameObject(), itemName, item->itemName);
    WriteOwn(item->quantity());
    SetText(gameObject(), priceText, TextIcon::gold + " " + std::to_string(item->price));
    SetText(gameObject(), describeText, item->describe());
    Bus::AddEvent(EventID::ItemChanged, {this, &ItemShopItem::OnItemChanged});
}

void ItemShopItem::WriteOwn(int quantity) {
    SetText(gameObject(), ownText,
            language::Format(Text("own"), {Extensions::ForceColorText(quantity, engine::Color(0.f, 1.f, 0.f, 1.f))}));
}

void ItemShopItem::Buy() {
    SaveBatch batch;
    const ItemDatabase* item = ItemOf(itemDatabase);
    if (!item) return;
    if (GameDatas::Gold() < item->price) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        return;
    }
    GameDatas::SetGold(GameDatas::Gold() - item->price);
    // The count on display is not written here; that is left to OnItemChanged.
    item->SetQuantity(item->quantity() + 1);
    Sound("shop_buy");
}

void ItemShopItem::OnItemChanged(const std::any& payload) {
    const ItemDatabase* item = ItemOf(itemDatabase);
    // The event carries an item and its new quantity and may concern another item, so the id is
    // compared first. A payload of another type is ignored.
    if (auto* p = std::any_cast<std::pair<ItemID, int>>(&payload); p && item && p->first == item->itemID) WriteOwn(p->second);
}

// ---- the daily sale

void DailySaleButton::Awake() {
    Setup();
    Bus::AddEvent(EventID::DailySaleChanged, {this, &DailySaleButton::OnDailySaleChanged});
}

// Hidden while the saved time lies in the future and shown from that moment on, the exact instant
// included.
void DailySaleButton::Setup() { gameObject().SetActive(!(GameDatas::timePopDailySale() > DateTime::Now())); }

void DailySaleButton::OnDailySaleChanged(const std::any&) { Setup(); }

}  // namespace redoubt
