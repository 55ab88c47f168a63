/*
 * Sells packages of heroes, gifts and currency for gold or energy, and shows how long the timed
 * ones last. Each panel fills itself from its gifts and price, and a press on its buy button goes
 * through one shared payment step that takes the price and then runs the panel's own grant. End
 * times and marks of past purchases live in the saved data, where boards, menu buttons and
 * countdowns read them separately. They are kept in step by events, so a change to an end time has
 * to be stored before its event is posted. Menu buttons switch their own object on or off from the
 * same saved state.
 */
#include "menus/Offers.h"

#include <algorithm>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/SavePrefs.h"
#include "foundation/TextTags.h"
#include "menus/HeroInventory.h"
#include "menus/MenuParts.h"

namespace redoubt {

REGISTER_COMPONENT(BeginerPackageTimer)
REGISTER_COMPONENT(BoardBeginer)
REGISTER_COMPONENT(RaptorBeginer)
REGISTER_COMPONENT(SattBeginer)
REGISTER_COMPONENT(BoardDefeatBoss)
REGISTER_COMPONENT(BoardDreamTeam)
REGISTER_COMPONENT(PackageOffer)
REGISTER_COMPONENT(BoardSpecialPackage)
REGISTER_COMPONENT(BoardMyrdexPackage)
REGISTER_COMPONENT(ButtonBeginerPackage)
REGISTER_COMPONENT(FreeNewHeroButton)
REGISTER_COMPONENT(ButtonDefeatBossPack)
REGISTER_COMPONENT(ButtonMyrdexPackage)
REGISTER_COMPONENT(ButtonThankYou)
REGISTER_COMPONENT(ButtonTournament)
REGISTER_COMPONENT(ButtonUpgradeRankHero)
REGISTER_COMPONENT(OfferCountdown)

using engine::GameObject;
using language::TextIcon;
using namespace menus;
using Bus = EventDispatcher<>;

namespace {

// The step by which the countdowns below move their own copy of the time.
constexpr TimeSpan kSecond{TimeSpan::kTicksPerSecond};

// A hero the catalog does not know counts as not owned.
bool Owned(HeroID hero) {
    const HeroDatabase* h = ResourcesData::Instance().GetHeroDatabase(hero);
    return h && h->unlocked();
}

std::string HeroName(HeroID hero) {
    const HeroDatabase* h = ResourcesData::Instance().GetHeroDatabase(hero);
    // A hero without a catalog entry still gets a name to show, made from the id.
    return h ? h->heroName : NameOf(hero);
}

/// Shows the price on a buy button and lets it be pressed only while the package is for sale.
void ShowPrice(GameObject& root, const std::string& button, const std::string& label, const Price& price) {
    SetText(root, label, price.Label());
    if (GameObject* b = OptionalPart(root, button))
        if (auto* btn = b->Get<engine::Button>()) btn->interactable = price.forSale();
}

void CloseBoard(const GameObject& board) {
    if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(board.name);
}

}  // namespace

// Time already past is shown as zero rather than as negative numbers. One day, two hours, three
// minutes and four seconds gives "1. 02:03:04" with `days`, and "01. 02:03:04" with `twoDigitDays`
// as well.
std::string CountdownText(TimeSpan left, bool days, bool twoDigitDays) {
    if (left.ticks < 0) left = {};
    if (days && twoDigitDays)
        return fmt::format("{:02}. {:02}:{:02}:{:02}", left.Days(), left.Hours(), left.Minutes(), left.Seconds());
    if (days) return fmt::format("{}. {:02}:{:02}:{:02}", left.Days(), left.Hours(), left.Minutes(), left.Seconds());
    return fmt::format("{:02}:{:02}:{:02}", left.Hours(), left.Minutes(), left.Seconds());
}

// ---- paying

std::string Price::Label() const {
    // A package that is not for sale shows a word in place of a price, and ShowPrice disables its
    // button by the same test.
    if (!forSale()) return Text("offer_notForSale");
    const std::string& icon = currency == Currency::gold ? TextIcon::gold : TextIcon::energy;
    return icon + " " + Extensions::GroupDigits(amount);
}

// Returns true only when the price was taken and the grant has run. A balance that is too small
// changes nothing but shows the notice and plays the failure sound; a price not for sale returns
// without either.
bool Purchase::Buy(const Price& price, const std::function<void()>& grant) {
    if (!price.forSale()) return false;
    SaveBatch batch;  // the price and everything it buys, as one
    if (price.currency == Currency::gold) {
        if (GameDatas::Gold() < price.amount) {
            GameNoticePopup::PushNoticeNotEnoughGold();
            Sound("click_fail");
            return false;
        }
        GameDatas::SetGold(GameDatas::Gold() - price.amount);
    } else {
        if (GameDatas::Energy() < price.amount) {
            GameNoticePopup::PushNoticeNotEnoughEnergy();
            Sound("click_fail");
            return false;
        }
        GameDatas::SetEnergy(GameDatas::Energy() - price.amount);
    }
    // The grant runs after the price is taken, so currency it gives is added to the reduced
    // balance: 1000 gold, a price of 300 and a bonus of 500 leave 1200. A grant must therefore
    // read the balance when it runs and not use one read earlier.
    grant();
    Sound("package_buy");
    return true;
}

// A pack that yields no gift is dropped, so the callers can use each entry without a null test.
GiftList GiftsOf(const std::vector<GiftPack>& packs) {
    GiftList gifts;
    for (const GiftPack& p : packs)
        if (auto g = p.GetGift()) gifts.push_back(std::move(g));
    return gifts;
}

// Each gift is put to use before its effect plays. Gold, energy and VIP points have effects that
// start from the given object; the other kinds share one that is built from the gift itself.
void GrantGifts(const GiftList& gifts, GameObject* from) {
    for (const auto& g : gifts) {
        g->Use();
        if (dynamic_cast<const GoldGift*>(g.get())) EffectManager::GoldPop(from);
        else if (dynamic_cast<const EnergyGift*>(g.get())) EffectManager::EnergyPop(from);
        else if (dynamic_cast<const VipPointGift*>(g.get())) EffectManager::VipPointPop(from);
        else EffectManager::GiftPop(*g);
    }
}

void ShowGiftCells(const GiftList& gifts, std::vector<GameObject*>& cells, const engine::TemplateRef& source, GameObject* parent) {
    // Without a parent or a template the cells are left as they are.
    if (!parent || source.empty()) return;
    // Switching the cells off returns them to TakeRow. If five were shown before and there are
    // three gifts now, three are filled again and two stay hidden.
    for (GameObject* c : cells)
        if (c) c->SetActive(false);
    for (const auto& g : gifts)
        if (GameObject* cell = TakeRow(cells, source, *parent))
            if (auto* preview = cell->GetInChildren<GiftPreview>(true)) preview->Setup(*g);
}

void FlyBoardInto(GameObject& board, const std::string& posHint) {
    GameObject* hint = posHint.empty() ? nullptr : board.scene().Find(posHint);
    // The board flies only towards something the player can see; with no target, or a hidden one,
    // it closes without the effect.
    if (!hint || !hint->activeInHierarchy()) return;
    // The frame is preferred to the whole board, which stands in when there is no part of that
    // name.
    GameObject* frame = OptionalPart(board, "Frame");
    EffectManager::BoardHint(frame ? frame : &board, hint);
}

// ---- the beginner timer

DateTime BeginerPackageTimer::timeLife() { return GameDatas::timeLifeBeginerPack(); }
void BeginerPackageTimer::SetTimeLife(DateTime value) { GameDatas::SetTimeLifeBeginerPack(value); }

// A zero end means the count has not begun, and that counts as running, so the offer can be shown
// before its timer is first enabled.
bool BeginerPackageTimer::running() {
    DateTime end = timeLife();
    return end.IsZero() || !(end < DateTime::Now());
}

void BeginerPackageTimer::Start() {
    Bus::AddEvent(EventID::TimeLifeBeginerChanged, {this, &BeginerPackageTimer::OnTimeLifeBeginerChanged});
}

void BeginerPackageTimer::OnEnable() {
    DateTime now = DateTime::Now();
    DateTime end = timeLife();
    TimeSpan life = TimeSpan::FromHours(kLifeHours);
    // An end further away than the full life cannot have been set by the present clock. It is
    // treated like one not yet set, and a full life starts now.
    if (end.IsZero() || end - now > life) {
        SetTimeLife(now + life);  // posts the change, which restarts the count while shown
        // Setting the time can reach listeners that switch this object off; the count then begins
        // when it is next enabled.
        if (!gameObject().activeInHierarchy()) return;
    }
    Restart();
}

void BeginerPackageTimer::OnTimeLifeBeginerChanged(const std::any&) {
    if (gameObject().activeInHierarchy()) Restart();
}

void BeginerPackageTimer::Restart() {
    // Stops the count under way, so that two of them do not write to the same text.
    StopAllRoutines();
    StartRoutine(IECountTime());
}

engine::Routine BeginerPackageTimer::IECountTime() {
    // The end is read once here, so a changed end takes effect through Restart, which begins a new
    // count.
    DateTime target = timeLife();
    DateTime now = DateTime::Now();
    while (now < target) {
        SetText(gameObject(), timeText, CountdownText(target - now, true));
        now = now + kSecond;
        co_await engine::Seconds(1);
    }
    SetText(gameObject(), timeText, CountdownText({}, true));
    // The count runs on waited seconds; the offer has ended for everyone who reads the clock only once the
    // clock says so too.
    co_await engine::Until([target] { return !(DateTime::Now() < target); });
    Bus::PostEvent(EventID::BeginerPackageEnded);
}

// ---- the beginner board and its packages

void BoardBeginer::OnBegin() {
    BasicBoard::OnBegin();
    // The panels hide themselves, so they are found whether shown or not.
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // Setup may switch a panel off, but the walk follows children whether they are active or
        // not, so the rest is still reached.
        for (auto& c : o.components())
            if (auto* pack = dynamic_cast<IBeginerPack*>(c.get())) pack->Setup();
        for (GameObject* ch : o.children()) walk(*ch);
    };
    walk(gameObject());
}

void BoardBeginer::OnClose() {
    BasicBoard::OnClose();
    FlyBoardInto(gameObject(), posHint);
}

void RaptorBeginer::Awake() {
    // Binding in Awake gives the button its handler once, however often Setup runs afterwards.
    Bind(gameObject(), buyButton, [this] { Buy(); });
    // Subscribed at creation: a panel hidden before it ever started still hears the unlock that brings it.
    Bus::AddEvent(EventID::BeginerPackageEnded, {this, &RaptorBeginer::OnBeginerPackageEnded});
    Bus::AddEvent(EventID::UnlockHeroChanged, {this, &RaptorBeginer::OnUnlockHeroChanged});
}

void RaptorBeginer::Setup() {
    SetText(gameObject(), energyText, std::to_string(energy));
    SetText(gameObject(), goldText, std::to_string(gold));
    ShowPrice(gameObject(), buyButton, priceText, price);
    // The panel removes itself once its hero is owned.
    gameObject().SetActive(!Owned(heroID));
}

void RaptorBeginer::Buy() {
    // Ownership and time are tested again at the press, since either may have changed while the
    // panel was open.
    if (Owned(heroID) || !BeginerPackageTimer::running()) return;
    GameObject* from = OptionalPart(gameObject(), buyButton);
    // Purchase::Buy runs the grant before it returns, so the lambda may hold the local `from` by
    // reference.
    Purchase::Buy(price, [&] {
        if (const HeroDatabase* h = ResourcesData::Instance().GetHeroDatabase(heroID)) h->Unlock();
        GameDatas::SetGold(GameDatas::Gold() + gold);
        GameDatas::SetEnergy(GameDatas::Energy() + energy);
        EffectManager::GoldPop(from);
        EffectManager::EnergyPop(from);
    });
}

void RaptorBeginer::OnBeginerPackageEnded(const std::any&) {
    if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard("BoardBeginer");
}

void SattBeginer::Awake() {
    Bind(gameObject(), buyButton, [this] { Buy(); });
    // Subscribed at creation: a panel hidden before it ever started still hears the unlock that brings it.
    Bus::AddEvent(EventID::BeginerPackageEnded, {this, &SattBeginer::OnBeginerPackageEnded});
    Bus::AddEvent(EventID::UnlockHeroChanged, {this, &SattBeginer::OnUnlockHeroChanged});
}

void SattBeginer::Setup() {
    SetText(gameObject(), titleText, Text("unlock") + " " + HeroName(heroID));
    ShowGiftCells(GiftsOf(giftPacks), cells, giftSource, OptionalPart(gameObject(), giftParent));
    ShowPrice(gameObject(), buyButton, priceText, price);
    // This package comes second: it appears once raptor is owned and goes when its own hero is.
    gameObject().SetActive(!Owned(heroID) && Owned(HeroID::raptor));
}

void SattBeginer::Buy() {
    // The same conditions as for showing the panel, plus a running timer, tested at the moment of
    // the press.
    if (Owned(heroID) || !Owned(HeroID::raptor) || !BeginerPackageTimer::running()) return;
    GameObject* from = OptionalPart(gameObject(), buyButton);
    Purchase::Buy(price, [&] {
        if (const HeroDatabase* h = ResourcesData::Instance().GetHeroDatabase(heroID)) h->Unlock();
        GrantGifts(GiftsOf(giftPacks), from);
    });
}

// Both package panels listen for the end and ask for the same board to be closed, so the board
// closes whichever of them is present.
void SattBeginer::OnBeginerPackageEnded(const std::any&) {
    if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard("BoardBeginer");
}

// ---- the defeat-boss package

namespace {
constexpr const char* kDefeatBossBought = "DefeatBossPackBoughtStage";
}

// The default of 0 means nothing was bought. It cannot be mistaken for a boss, because the
// start-up check looks at won stages from 10 on.
int BoardDefeatBoss::boughtStage() { return SavePrefs::GetInt(kDefeatBossBought, 0); }

void BoardDefeatBoss::Awake() {
    BasicBoard::Awake();
    Bind(gameObject(), buyButton, [this] { Buy(); });
}

void BoardDefeatBoss::OnBegin() {
    BasicBoard::OnBegin();
    // Set up at each opening, so that gifts, price and remaining time match the present state.
    Setup();
}

void BoardDefeatBoss::OnClose() {
    BasicBoard::OnClose();
    FlyBoardInto(gameObject(), posHint);
}

void BoardDefeatBoss::Setup() {
    ShowGiftCells(GiftsOf(giftPacks), pools, rewardItemSource, OptionalPart(gameObject(), rewardItemParent));
    ShowPrice(gameObject(), buyButton, priceText, price);
    DateTime end = GameDatas::timeLifeDefeatBossPack();
    DateTime now = DateTime::Now();
    // An end further away than the offer lasts comes from a clock set back: the offer keeps its length.
    if (end - now > TimeSpan::FromDays(kLifeDays)) {
        end = now + TimeSpan::FromDays(kLifeDays);
        // The shortened end is stored as well, so the button and the other countdown agree with
        // this board.
        GameDatas::SetTimeLifeDefeatBossPack(end);
    }
    // The board can open more than once, and a count left from an earlier opening would close it
    // at the old end.
    StopAllRoutines();
    StartRoutine(IECountTime(end));
}

engine::Routine BoardDefeatBoss::IECountTime(DateTime timeTarget) {
    DateTime now = DateTime::Now();
    while (now < timeTarget) {
        SetText(gameObject(), timeText, CountdownText(timeTarget - now, false));
        now = now + kSecond;
        co_await engine::Seconds(1);
    }
    // The board is on the stack once its opening is over: an offer already ended closes it a frame later.
    co_await engine::NextFrame();
    // The event lets the menu button look at the end time again, now that it has passed.
    Bus::PostEvent(EventID::DefeatBossPackageChanged);
    CloseBoard(gameObject());
}

void BoardDefeatBoss::Buy() {
    DateTime now = DateTime::Now();
    // The clock is read again here, because the shown countdown moves by waited seconds and can
    // differ from it.
    if (!(now < GameDatas::timeLifeDefeatBossPack())) return;
    GameObject* from = OptionalPart(gameObject(), buyButton);
    bool bought = Purchase::Buy(price, [&] {
        GrantGifts(GiftsOf(giftPacks), from);
        // One second back rather than `now` itself: the button hides only when the end lies
        // strictly before the present, so an end equal to `now` would still count as open at that
        // instant.
        GameDatas::SetTimeLifeDefeatBossPack(now - kSecond);  // the offer has ended
        // The same sum as the start-up check uses for the last stage won, so this boss's package
        // is not offered again. At stage 31 the value stored is 30.
        SavePrefs::SetInt(kDefeatBossBought, GameDatas::StageCurrent() - 1);
    });
    if (!bought) return;
    // Posted after the purchase is complete, so listeners find the offer already ended.
    Bus::PostEvent(EventID::DefeatBossPackageChanged);
    CloseBoard(gameObject());
}

// ---- the dream team

void BoardDreamTeam::Awake() {
    BasicBoard::Awake();
    Bind(gameObject(), buyButton, [this] { Buy(); });
}

// Setup can run both here and when the board begins. The hero cells are reused, so a second run
// adds no duplicates.
void BoardDreamTeam::Start() { Setup(); }

void BoardDreamTeam::OnBegin() {
    BasicBoard::OnBegin();
    Setup();
}

void BoardDreamTeam::OnClose() {
    BasicBoard::OnClose();
    FlyBoardInto(gameObject(), posHint);
}

bool BoardDreamTeam::soldOut() const {
    // With no heroes listed this is true as well, and the board then counts as sold out.
    return std::all_of(heroIDs.begin(), heroIDs.end(), [](HeroID h) { return Owned(h); });
}

void BoardDreamTeam::Setup() {
    GameObject& g = gameObject();
    SetText(g, bonusText, "+" + TextIcon::gold + " " + Extensions::GroupDigits(goldBonus));
    std::vector<std::string> names;
    for (HeroID h : heroIDs) names.push_back(HeroName(h));
    SetText(g, describeText, tags::FormatText(Text("notice_unlockDreamTeam"), names));
    if (GameObject* parent = OptionalPart(g, heroesParent); parent && !heroSource.empty()) {
        // Hidden cells go back to TakeRow, which hands them out again below before it makes new
        // ones.
        for (GameObject* c : heroCells) c->SetActive(false);
        for (HeroID h : heroIDs)
            if (GameObject* cell = TakeRow(heroCells, heroSource, *parent)) {
                // A hero not in the catalog still gets a cell and a name, but no portrait is set
                // for it.
                const HeroDatabase* hero = ResourcesData::Instance().GetHeroDatabase(h);
                if (hero) SetImage(*cell, "Portrait", hero->iconLarge);
                SetText(*cell, "Name", HeroName(h));
                if (GameObject* owned = OptionalPart(*cell, "Owned")) owned->SetActive(Owned(h));
            }
    }
    // Owning some of the heroes is not enough: the buy button stays until the last of them is
    // owned, and then gives way to the owned mark.
    bool sold = soldOut();
    Show(g, buyButton, !sold);
    if (GameObject* o = OptionalPart(g, ownedObj)) o->SetActive(sold);
    ShowPrice(g, buyButton, priceText, price);
}

void BoardDreamTeam::Buy() {
    if (soldOut()) return;
    GameObject* from = OptionalPart(gameObject(), buyButton);
    bool bought = Purchase::Buy(price, [&] {
        // The full price applies and the unlock runs over the whole list, even when some of the
        // heroes are owned already.
        for (HeroID h : heroIDs)
            if (const HeroDatabase* hero = ResourcesData::Instance().GetHeroDatabase(h)) hero->Unlock();
        GameDatas::SetGold(GameDatas::Gold() + goldBonus);
        EffectManager::GoldPop(from);
    });
    // Drawn again after a purchase, so the owned marks appear without reopening the board.
    if (bought) Setup();
}

// ---- a package sold once

void PackageOffer::Awake() { Bind(gameObject(), buyButton, [this] { Buy(); }); }

bool PackageOffer::soldOut() const {
    // With a key, the saved mark alone decides, whatever the package holds.
    if (!onceKey.empty()) return SavePrefs::GetInt(onceKey, 0) == 1;
    bool anyHero = false;
    for (const GiftPack& p : giftPacks) {
        auto g = p.GetGift();
        // A pack may yield no gift; the cast of a null pointer gives null, so it is passed over.
        if (auto* hero = dynamic_cast<const HeroGift*>(g.get())) {
            anyHero = true;
            if (!Owned(hero->heroID)) return false;
        }
    }
    // Without a key, a package is sold out when it holds at least one hero and the player owns
    // each hero in it. A package with gold alone has no hero to test and can be bought again and
    // again.
    return anyHero;
}

void PackageOffer::Setup() {
    GameObject& g = gameObject();
    ShowGiftCells(GiftsOf(giftPacks), cells, giftSource, OptionalPart(g, giftParent));
    bool sold = soldOut();
    if (GameObject* b = OptionalPart(g, buyButton)) b->SetActive(!sold);
    if (GameObject* o = OptionalPart(g, ownedObj)) o->SetActive(sold);
    ShowPrice(g, buyButton, priceText, price);
}

void PackageOffer::Buy() {
    if (soldOut()) return;
    GameObject* from = OptionalPart(gameObject(), buyButton);
    bool bought = Purchase::Buy(price, [&] {
        GrantGifts(GiftsOf(giftPacks), from);
        // The mark is set inside the grant, so it is saved in the same batch as the price and the
        // gifts.
        if (!onceKey.empty()) SavePrefs::SetInt(onceKey, 1);
    });
    if (bought) Setup();
}

void BoardSpecialPackage::OnClose() {
    BasicBoard::OnClose();
    FlyBoardInto(gameObject(), buttonShop);
}

void BoardMyrdexPackage::OnClose() {
    BasicBoard::OnClose();
    GameObject* own = buttonMyrdexPackage.empty() ? nullptr : scene().Find(buttonMyrdexPackage);
    // The package's own button is the target while it is visible; otherwise the board flies to the
    // shop button.
    FlyBoardInto(gameObject(), own && own->activeInHierarchy() ? buttonMyrdexPackage : buttonShop);
}

// ---- the buttons

void ButtonBeginerPackage::Start() {
    // Both subscriptions come before Setup, which may switch this button off.
    Bus::AddEvent(EventID::UnlockHeroChanged, {this, &ButtonBeginerPackage::OnUnlockHeroChanged});
    Bus::AddEvent(EventID::BeginerPackageEnded, {this, &ButtonBeginerPackage::OnBeginerPackageEnded});
    Setup();
}

void ButtonBeginerPackage::Setup() {
    bool raptor = Owned(HeroID::raptor);
    // The icon follows the order of sale: raptor until he is owned, then satt.
    SetImage(gameObject(), image, raptor ? iconSatt : iconRaptor);
    // An end not yet set counts as running, so the button can appear before the first countdown
    // has begun.
    gameObject().SetActive(BeginerPackageTimer::running() && !(raptor && Owned(HeroID::satt)));
}

void FreeNewHeroButton::Awake() {
    if (auto* b = gameObject().Get<engine::Button>()) b->onClick.push_back([this] { ShowHero(); });
}

void FreeNewHeroButton::ShowHero() {
    if (!Board_UIs::Instance) return;
    // The hero is selected on the board just opened; if no board comes back, nothing more happens.
    if (GameObject* board = Board_UIs::Instance->OpenAndReturnBoard("BoardHero"))
        if (auto* b = board->Get<menus::BoardHero>()) b->SelectHero(heroID);
}

void ButtonDefeatBossPack::Awake() {
    // Subscribed in Awake, before Setup can hide the button, so the event for a new offer reaches
    // it while it is hidden.
    Bus::AddEvent(EventID::DefeatBossPackageChanged, {this, &ButtonDefeatBossPack::OnDefeatBossPackageChanged});
    Setup();
}

// An end that was never set is zero and lies in the past, so the button stays hidden until a first
// offer is made.
void ButtonDefeatBossPack::Setup() { gameObject().SetActive(!(GameDatas::timeLifeDefeatBossPack() < DateTime::Now())); }

void ButtonMyrdexPackage::Start() {
    Bus::AddEvent(EventID::UnlockHeroChanged, {this, &ButtonMyrdexPackage::OnUnlockHeroChanged});
    Setup();
}

// Raptor is the condition, so the button listens for hero unlocks.
void ButtonMyrdexPackage::Setup() { gameObject().SetActive(Owned(HeroID::raptor)); }

void ButtonThankYou::Awake() {
    // The start-up check posts this event after storing the end time, so the button can appear
    // without the menu being loaded again.
    Bus::AddEvent(EventID::BoardThankYouChanged, {this, &ButtonThankYou::OnBoardThankYouChanged});
    Setup();
}

void ButtonThankYou::Setup() { gameObject().SetActive(!(GameDatas::timeLifeBoardThankYou() < DateTime::Now())); }

// Decided once, when the object starts; this button listens to no event.
void ButtonTournament::Start() { gameObject().SetActive(GameDatas::StageCurrent() >= GameDatas::StageUnlockTournament); }

void ButtonUpgradeRankHero::Awake() {
    Bus::AddEvent(EventID::BoardUpRankRaptorChanged, {this, &ButtonUpgradeRankHero::OnChanged});
    // Hero levels are watched along with the offer itself, so that a change in either is noticed.
    Bus::AddEvent(EventID::HeroLevelChanged, {this, &ButtonUpgradeRankHero::OnChanged});
    Setup();
}

void ButtonUpgradeRankHero::Setup() { gameObject().SetActive(GameDatas::openBoardUpRankRaptor()); }

DateTime OfferCountdown::End() const {
    switch (offer) {
        case Offer::thankYou: return GameDatas::timeLifeBoardThankYou();
        case Offer::upRankRaptor: return GameDatas::timeLifeBoardUpRankRaptor();
        // Leaves the switch for the return below, so the function gives a time on each path, even
        // for a value outside the listed ones.
        case Offer::defeatBoss: break;
    }
    return GameDatas::timeLifeDefeatBossPack();
}

void OfferCountdown::OnEnable() {
    // Each time the object is shown, the count begins again from the saved end and the present
    // clock, and an earlier count is stopped first.
    StopAllRoutines();
    StartRoutine(IECount());
}

engine::Routine OfferCountdown::IECount() {
    DateTime end = End();
    DateTime now = DateTime::Now();
    while (true) {
        // The text is written before the end is tested, so the last thing shown is zero: an end
        // two seconds away writes 2, 1 and 0, and then the routine stops.
        if (auto* t = gameObject().Get<engine::Text>()) t->text = CountdownText(end - now, days);
        if (!(now < end)) co_return;
        now = now + kSecond;
        co_await engine::Seconds(1);
    }
}

}  // namespace redoubt
