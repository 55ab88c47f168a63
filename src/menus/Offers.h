#pragma once
// The menu's package offers and the buttons that exist only while an offer runs.
//
// A package is a handful of gifts sold for a price in the game's own currencies (`Price`); the store of a
// phone has no counterpart on the desktop, so a package the content gives no price shows as not for sale.
// `Purchase::Buy` is the one way a package is paid: the balance is checked first, and the price and every
// gift are saved as one.
//
// The offers run on the device clock: the beginner packages (raptor, then satt) for 48 hours from the first
// time their timer shows, the defeat-boss package for two days after a boss stage is won, and the thank-you
// gift and the raptor rank-up offer for the windows their own boards set.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"
#include "foundation/Ids.h"

namespace redoubt {

enum class Currency : uint8_t { none, gold, energy };

/// What a package costs; `none` is not for sale.
struct Price {
    Currency currency = Currency::none;
    int amount = 0;
    FIELDS(currency, amount)

    bool forSale() const { return currency != Currency::none && amount >= 0; }
    /// The price as a button shows it ("<gold> 4,500"), or the text of "offer_notForSale".
    std::string Label() const;
};

class Purchase {
public:
    /// Charges the price and runs `grant`, saved as one. With too little of the currency the not-enough
    /// prompt opens and nothing changes; a package not for sale changes nothing either. True when bought.
    static bool Buy(const Price& price, const std::function<void()>& grant);
};

/// Grants every gift, flying gold and energy from `from` and showing a card for the others.
void GrantGifts(const GiftList& gifts, engine::GameObject* from);
/// The gifts of a list of packs, skipping names no gift has.
GiftList GiftsOf(const std::vector<GiftPack>& packs);
/// Shows one gift card per gift under `parent`, reusing the board's own `cells`.
void ShowGiftCells(const GiftList& gifts, std::vector<engine::GameObject*>& cells, const engine::TemplateRef& source,
                   engine::GameObject* parent);
/// Flies the ghost of a closing board's frame into the scene object at `posHint`.
void FlyBoardInto(engine::GameObject& board, const std::string& posHint);

// ---- the beginner packages

/// The countdown of the beginner offer. The first time it shows it starts the 48 hours; an end time
/// more than 48 hours away (a clock set back, a damaged value) is brought back to 48 hours from now.
class BeginerPackageTimer : public engine::Component {
public:
    std::string timeText;  ///< A child path; empty: the text on this object.
    FIELDS(timeText)

    static constexpr double kLifeHours = 48;

    static DateTime timeLife();
    static void SetTimeLife(DateTime value);
    /// The offer runs while its end is unset (its timer has not shown yet) or not yet reached.
    static bool running();

    void Start() override;
    void OnEnable() override;
    void OnTimeLifeBeginerChanged(const std::any&);

private:
    void Restart();
    engine::Routine IECountTime();
};

struct IBeginerPack {
    virtual ~IBeginerPack() = default;
    virtual void Setup() = 0;
};

/// The beginner board: one package panel at a time, raptor's first and satt's once raptor is owned.
class BoardBeginer : public BasicBoard {
public:
    std::string posHint;  ///< A scene path: the menu button that reopens the board.
    FIELDS_EXTEND(BasicBoard, posHint)

    void OnBegin() override;
    void OnClose() override;
};

/// The package that brings raptor, with energy and gold.
class RaptorBeginer : public engine::Component, public IBeginerPack {
public:
    HeroID heroID = HeroID::raptor;
    std::string energyText = "Energy/Value", goldText = "Gold/Value", buyButton = "Buy", priceText = "Buy/Label";
    int energy = 0, gold = 0;
    Price price;
    FIELDS(energyText, goldText, buyButton, priceText, energy, gold, price)

    void Awake() override;
    void Setup() override;
    void Buy();
    void OnUnlockHeroChanged(const std::any&) { Setup(); }
    void OnBeginerPackageEnded(const std::any&);
};

/// The package that brings satt, offered once raptor is owned.
class SattBeginer : public engine::Component, public IBeginerPack {
public:
    HeroID heroID = HeroID::satt;
    std::string titleText = "Title", buyButton = "Buy", priceText = "Buy/Label", giftParent = "Gifts";
    std::vector<GiftPack> giftPacks;  ///< What comes with the hero.
    engine::TemplateRef giftSource;
    Price price;
    FIELDS(titleText, buyButton, priceText, giftParent, giftPacks, giftSource, price)

    std::vector<engine::GameObject*> cells;

    void Awake() override;
    void Setup() override;
    void Buy();
    void OnUnlockHeroChanged(const std::any&) { Setup(); }
    void OnBeginerPackageEnded(const std::any&);
};

// ---- the timed and special boards

/// The presents of the defeat-boss package and its countdown; the board closes itself at the end. A
/// package bought ends the offer, and the boss stage it was offered for is remembered so that the same
/// boss never sells it twice.
class BoardDefeatBoss : public BasicBoard {
public:
    engine::TemplateRef rewardItemSource;
    std::string rewardItemParent = "Frame/Body/Gifts";
    std::vector<GiftPack> giftPacks;
    std::string timeText = "Frame/Body/Time";
    std::string posHint;
    std::string buyButton = "Frame/Body/Buy", priceText = "Frame/Body/Buy/Label";
    Price price;
    FIELDS_EXTEND(BasicBoard, rewardItemSource, rewardItemParent, giftPacks, timeText, posHint, buyButton, priceText, price)

    static constexpr double kLifeDays = 2;
    /// The boss stage whose package was bought, saved.
    static int boughtStage();

    std::vector<engine::GameObject*> pools;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void Setup();
    void Buy();

private:
    engine::Routine IECountTime(DateTime timeTarget);
};

/// The dream team: several heroes and gold in one package; sold out once every hero is owned.
class BoardDreamTeam : public BasicBoard {
public:
    int goldBonus = 0;
    std::string bonusText = "Frame/Body/Bonus", describeText = "Frame/Body/Describe";
    std::vector<HeroID> heroIDs;
    std::string heroesParent = "Frame/Body/Heroes";
    engine::TemplateRef heroSource;
    std::string buyButton = "Frame/Body/Buy", priceText = "Frame/Body/Buy/Label", ownedObj = "Frame/Body/Owned";
    std::string posHint;
    Price price;
    FIELDS_EXTEND(BasicBoard, goldBonus, bonusText, describeText, heroIDs, heroesParent, heroSource, buyButton, priceText,
                  ownedObj, posHint, price)

    std::vector<engine::GameObject*> heroCells;

    void Awake() override;
    void Start() override;
    void OnBegin() override;
    void OnClose() override;
    void Setup();
    bool soldOut() const;
    void Buy();
};

/// A package of gifts sold once per saved game (`onceKey`) or until its heroes are owned; the special and
/// the second-tournament package boards carry one.
class PackageOffer : public engine::Component {
public:
    std::vector<GiftPack> giftPacks;
    Price price;
    std::string onceKey;  ///< Saved flag of a package sold once; empty: sold until its heroes are owned.
    std::string giftParent = "Gifts", buyButton = "Buy", priceText = "Buy/Label", ownedObj = "Owned";
    engine::TemplateRef giftSource;
    FIELDS(giftPacks, price, onceKey, giftParent, buyButton, priceText, ownedObj, giftSource)

    std::vector<engine::GameObject*> cells;

    void Awake() override;
    void OnEnable() override { Setup(); }
    void Setup();
    bool soldOut() const;
    void Buy();
};

/// The special package board; closing, it flies into the shop button.
class BoardSpecialPackage : public BasicBoard {
public:
    std::string buttonShop;
    FIELDS_EXTEND(BasicBoard, buttonShop)
    void OnClose() override;
};

/// The second tournament's package; closing, it flies into its menu button while that shows, else the shop's.
class BoardMyrdexPackage : public BasicBoard {
public:
    std::string buttonMyrdexPackage, buttonShop;
    FIELDS_EXTEND(BasicBoard, buttonMyrdexPackage, buttonShop)
    void OnClose() override;
};

// ---- the menu's offer buttons

/// Shown while the beginner offer runs and a beginner hero is still to be had; its picture is the hero on offer.
class ButtonBeginerPackage : public engine::Component {
public:
    std::string image = "Icon";
    engine::SpriteRef iconRaptor, iconSatt;
    FIELDS(image, iconRaptor, iconSatt)

    void Start() override;
    void Setup();
    void OnUnlockHeroChanged(const std::any&) { Setup(); }
    void OnBeginerPackageEnded(const std::any&) { Setup(); }
};

/// Opens the hero board on one hero.
class FreeNewHeroButton : public engine::Component {
public:
    HeroID heroID = HeroID::none;
    FIELDS(heroID)
    void Awake() override;
    void ShowHero();
};

/// Shown while the two-day defeat-boss offer runs.
class ButtonDefeatBossPack : public engine::Component {
public:
    void Awake() override;
    void Setup();
    void OnDefeatBossPackageChanged(const std::any&) { Setup(); }
};

/// Shown once raptor is owned.
class ButtonMyrdexPackage : public engine::Component {
public:
    void Start() override;
    void Setup();
    void OnUnlockHeroChanged(const std::any&) { Setup(); }
};

/// Shown during the day after the thank-you board first opened.
class ButtonThankYou : public engine::Component {
public:
    void Awake() override;
    void Setup();
    void OnBoardThankYouChanged(const std::any&) { Setup(); }
};

/// Shown once the tournaments are open; decided once per menu.
class ButtonTournament : public engine::Component {
public:
    void Start() override;
};

/// Shown while the raptor rank-up offer is open.
class ButtonUpgradeRankHero : public engine::Component {
public:
    void Awake() override;
    void Setup();
    void OnChanged(const std::any&) { Setup(); }
};

/// The countdown text of a timed offer's button: the hours, minutes and seconds to its end, the days too
/// with `days`. It only shows the time; its button decides whether the offer runs.
class OfferCountdown : public engine::Component {
public:
    enum class Offer : uint8_t { defeatBoss, thankYou, upRankRaptor };
    Offer offer = Offer::defeatBoss;
    bool days = false;
    FIELDS(offer, days)

    DateTime End() const;
    void OnEnable() override;

private:
    engine::Routine IECount();
};

/// A countdown text: "{d}. hh:mm:ss" with days ("dd. hh:mm:ss" with `twoDigitDays`), else "hh:mm:ss" of the
/// hours, minutes and seconds fields.
std::string CountdownText(TimeSpan left, bool days, bool twoDigitDays = false);

}  // namespace redoubt

ENUM_NAMES(redoubt::Currency, none, gold, energy)
ENUM_NAMES(redoubt::OfferCountdown::Offer, defeatBoss, thankYou, upRankRaptor)
