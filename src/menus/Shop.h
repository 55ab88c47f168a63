#pragma once
// The shop: tabs of offers paid with gold or with a rewarded advertisement. Energy and battlefield items
// cost gold; a video pays gold that grows by 10 with each claim of a cycle of five, after which the offer
// locks for five hours. Every gold reward of the shop gives as many VIP points. A purchase with too little
// gold shows the not-enough-gold prompt and changes nothing.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"

namespace redoubt {

/// The shop board; its tab pages are known by their object names ("TabGold", "TabEnergy", "TabItem").
class BoardShop : public engine::Component, public IBoard, public IBoardTabs {
public:
    std::vector<std::string> tabs;      ///< Child paths of the pages.
    std::vector<std::string> tabShops;  ///< Child paths of the tab buttons, in the same order.
    FIELDS(tabs, tabShops)

    void Awake() override;
    void OnBegin() override;
    void OnClose() override {}
    void SetTab(std::string_view tabName) override;
    /// The name of the page shown.
    std::string currentTab() const;

private:
    bool tabSetOnOpen_ = false;
};

/// A tab button: its mask shows on the selected tab, its label takes the selected colour.
class TabShop : public engine::Component {
public:
    std::string mask = "Mask";
    std::string text = "Label";
    engine::Color colorNormal{0.62f, 0.74f, 0.86f, 1};
    engine::Color colorSelected{1, 0.81f, 0.29f, 1};
    FIELDS(mask, text, colorNormal, colorSelected)

    void Select(bool selected);
};


/// A gold offer: `bonus` gold, more with the VIP gold benefit, and as many VIP points.
class GoldShopItemBase : public engine::Component {
public:
    std::string goldText = "Gold";
    std::string vipPointText = "Vip";  ///< Empty: gold and points share `goldText`.
    int bonus = 100;
    FIELDS(goldText, vipPointText, bonus)

    virtual int Bonus() const;
    virtual void ClaimReward();
    void UpdateBonus();
    void Awake() override;
};

/// The video offer: gold for a watched advertisement, growing through a cycle of five claims.
class GoldShopItemVideo : public GoldShopItemBase, public IPopup {
public:
    std::string titleText = "Title";
    std::string buttonWatchVideo = "Watch";
    FIELDS_EXTEND(GoldShopItemBase, titleText, buttonWatchVideo)

    static constexpr double kLockHours = 5;

    /// The end of the lock that follows a cycle. An end further away than the lock lasts was written under
    /// a clock since set back; it is brought back to five hours from now.
    static DateTime lockEnd();
    static bool claimable() { return DateTime::Now() > lockEnd(); }

    int Bonus() const override;
    bool canClaim() const { return claimable(); }
    void Awake() override;
    void OnEnable() override;
    void InitPopup() override { PushNotice(); }
    void PushNotice();
    void WatchVideo();
    void Claim();
    void UISetup();

private:
    engine::Routine IECountTime();
};

/// Energy for gold.
class EnergyShopItem : public engine::Component {
public:
    std::string energyText = "Energy";
    std::string priceText = "Buy/Label";
    std::string buyButton = "Buy";
    int bonus = 50;
    int price = 100;
    FIELDS(energyText, priceText, buyButton, bonus, price)

    void Awake() override;
    void Buy();
};

/// One battlefield item for gold, with the number owned.
class ItemShopItem : public engine::Component {
public:
    std::string itemDatabase;  ///< The item asset ("items/freeze"); empty: none.
    std::string icon = "Icon";
    std::string itemName = "Name";
    std::string ownText = "Own";
    std::string priceText = "Buy/Label";
    std::string describeText = "Describe";
    std::string buyButton = "Buy";
    FIELDS(itemDatabase, icon, itemName, ownText, priceText, describeText, buyButton)

    void Awake() override;
    void Buy();
    void OnItemChanged(const std::any& payload);

private:
    void WriteOwn(int quantity);
};

/// The daily-sale button: shown once its saved time has passed.
class DailySaleButton : public engine::Component {
public:
    void Awake() override;
    void Setup();
    void OnDailySaleChanged(const std::any&);
};

}  // namespace redoubt
