/*
 * Runs the hero screen: the list of cells, the chosen hero's portrait, skills and intrinsics, the
 * buttons that spend gold or energy, and the picker for a full lineup. HeroInventory is the hub:
 * cells call up to it through GetInParent, and it pushes a HeroDatabase or its values down to the
 * parts with their Setup methods. The shared state is the chosen cell, from which hero() derives
 * the hero that actions work on. Actions write the saved data first and then redraw from it.
 * BoardHero builds the list when the board opens, and until a cell is chosen the actions have no
 * hero and do nothing to the save.
 */
#include "menus/HeroInventory.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "battle/GameSetup.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Pooling.h"
#include "foundation/TextTags.h"
#include "foundation/Vip.h"
#include "foundation/SavePrefs.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(HeroRankDisplay)
REGISTER_COMPONENT(HeroPreview)
REGISTER_COMPONENT(PopupInfoSkillHero)
REGISTER_COMPONENT(IconBloom)
REGISTER_COMPONENT(HeroInventorySkill)
REGISTER_COMPONENT(HeroInventoryIntrinsic)
REGISTER_COMPONENT(HeroInventoryItem)
REGISTER_COMPONENT(HeroUsedTableItem)
REGISTER_COMPONENT(HeroUsedTable)
REGISTER_COMPONENT(HeroInventory)
REGISTER_COMPONENT(BoardHero)
REGISTER_COMPONENT(BoardNoticeUnlockHero)

using engine::GameObject;

namespace {

bool InLineup(HeroID id) {
    auto l = GameDatas::heroesUsed();
    return std::find(l.begin(), l.end(), id) != l.end();
}

/// Opens the info popup at the path under the inventory the row belongs to, beside the row, with the
/// skill's name and description.
void ShowSkillInfo(const GameObject& row, const std::string& popup, const std::string& name,
                   const std::string& describe, engine::Vec3 offset) {
    // The popup belongs to the inventory, not to the row, so the search starts there. A row
    // outside an inventory, an empty path or a missing popup ends the call without a sound.
    auto* inv = row.GetInParent<HeroInventory>();
    GameObject* o = inv && !popup.empty() ? inv->gameObject().Find(popup) : nullptr;
    auto* p = o ? o->Get<PopupInfoSkillHero>() : nullptr;
    if (!p) return;
    p->gameObject().SetActive(true);
    p->Setup(name, describe, EffectManager::PointOf(row), offset);
    Sound("click1");
}

}  // namespace

engine::SpriteRef StrengthIcon(const HeroDatabase& h) {
    return h.iconBasicStrength.empty() ? engine::SpriteRef{"menus/skill_strength"} : h.iconBasicStrength;
}
engine::SpriteRef SkillIcon(const HeroDatabase& h) { return h.iconSkill.empty() ? engine::SpriteRef{"menus/skill_main"} : h.iconSkill; }
engine::SpriteRef IntrinsicIcon(const HeroDatabase& h, int index) {
    engine::SpriteRef own = h.GetIntrinsicIcon(index);
    // The stock pictures are numbered 1 to 3, so an index of 5 falls back to "menus/intrinsic_3".
    return own.empty() ? engine::SpriteRef{"menus/intrinsic_" + std::to_string(std::clamp(index, 1, 3))} : own;
}

// ---- rank stars and portrait ------------------------------------------------------------------------

void HeroRankDisplay::Setup(const HeroDatabase& hero) { Setup(hero.rank(), hero.rankMax); }

// The children are the star slots, in order. With current 2, max 4 and five slots, four are
// visible and the first two are filled; a max above the number of slots shows just the slots there
// are.
void HeroRankDisplay::Setup(int current, int max) {
    int i = 0;
    for (GameObject* slot : gameObject().children()) {
        slot->SetActive(i < max);
        if (GameObject* full = slot->Find("Full")) full->SetActive(i < current);
        ++i;
    }
}

void HeroPreview::Setup(const HeroDatabase& hero) {
    GameObject& g = gameObject();
    SetImage(g, icon, hero.IconLarge());
    SetImage(g, iconGray, hero.IconLarge());
    SetText(g, heroNameText, hero.heroName);
    DisplayExp(hero);
    bool locked = !hero.unlocked();
    Show(g, lockObj, locked);
    Show(g, grayObj, locked);
    // ShowHero also runs this Setup to refresh the screen, so a locked hero sounds on a redraw as
    // well as on a new choice.
    if (locked) Sound("hero_locked");
}

void HeroPreview::ShowUnlockAnimation() {
    // The hero is already unlocked in the save by now, and the last Setup hid the lock, so it has
    // to be switched on again to be seen opening.
    Show(gameObject(), lockObj, true);
    StartRoutine(IEUnlock());
    Sound("hero_unlock");
}

engine::Routine HeroPreview::IEUnlock() {
    // The lock springs open: it grows and fades away.
    GameObject* lock = Part(gameObject(), lockObj);
    if (!lock) co_return;
    // Thirty-one frames take k from 0 to 1. At i = 15 the lock has 1.5 times its size and half its
    // opacity. The fade reaches the lock's own images and those of its direct children, not deeper
    // ones.
    for (int i = 0; i <= 30; ++i) {
        float k = float(i) / 30.f;
        lock->transform.SetLocalScale({1 + k, 1 + k});
        for (auto* img : lock->GetAll<engine::Image>()) img->color.a = 1 - k;
        for (GameObject* c : lock->children())
            for (auto* img : c->GetAll<engine::Image>()) img->color.a = 1 - k;
        co_await engine::NextFrame();
    }
    lock->SetActive(false);
    // Size and opacity are restored once the lock is hidden; otherwise the next locked hero would
    // get a lock that is twice as large and fully transparent.
    lock->transform.SetLocalScale({1, 1});
    for (auto* img : lock->GetAll<engine::Image>()) img->color.a = 1;
    for (GameObject* c : lock->children())
        for (auto* img : c->GetAll<engine::Image>()) img->color.a = 1;
}

void HeroPreview::PingHero() { StartRoutine(IEPingHero()); }

// Swells the portrait to 1.05 and back. The rate is 10 * 0.05 = 0.5 a second, so each way takes
// about a tenth of a second of real time. The min and max make it end at exactly 1, so repeated
// pings leave no drift in the size.
engine::Routine HeroPreview::IEPingHero() {
    GameObject* p = OptionalPart(gameObject(), previewObj);
    if (!p) co_return;
    float s = 1;
    while (s < 1.05f) {
        s = std::min(1.05f, s + 10 * float(engine::Time::unscaledDeltaTime) * 0.05f);
        p->transform.SetLocalScale({s, s});
        co_await engine::NextFrame();
    }
    while (s > 1) {
        s = std::max(1.f, s - 10 * float(engine::Time::unscaledDeltaTime) * 0.05f);
        p->transform.SetLocalScale({s, s});
        co_await engine::NextFrame();
    }
}

// Two counts at once would write to the same labels in turn, so the earlier one is stopped first.
void HeroPreview::DisplayExp(const HeroDatabase& hero) {
    if (displayExp_) StopRoutine(displayExp_);
    displayExp_ = StartRoutine(IEDisplayExp(&hero));
}

// Draws level and experience, counting up first when the same hero has gained a level. `level`,
// `exp` and `database` remember what was drawn last; the old values are copied out before they are
// replaced. The hero comes as a pointer that is used across frames and kept afterwards, so the
// entry must outlive the routine.
engine::Routine HeroPreview::IEDisplayExp(const HeroDatabase* hero) {
    GameObject& g = gameObject();
    int levelOld = level, expOld = exp;
    bool same = database == hero;
    int expMax = hero->ExpForLevel(std::max(1, levelOld));
    level = hero->level();
    exp = hero->exp();
    database = hero;
    auto draw = [&](int lv, int e, int max) {
        SetText(g, heroLevelText, fmt::format("{} {}", Text("level"), lv));
        SetText(g, expProgressText, fmt::format("{}/{}", e, max));
        // A max of 0 gives an empty bar instead of a division by zero.
        if (auto* bar = ImageAt(g, expBar)) bar->fillAmount = max > 0 ? std::clamp(float(e) / float(max), 0.f, 1.f) : 0.f;
    };
    if (same && (levelOld != level || expOld != exp)) {
        // Runs just when the level differs, since levelOld stays fixed in the loop; a change of
        // experience alone goes straight to the final draw. Leaving level 3 at 40 of 200, the step
        // is 20: the bar shows 40, 60 and so on to 180, and then the new level is drawn. The step
        // is at least 1, so a small expMax still finishes.
        while (expOld != expMax && levelOld != level) {
            draw(levelOld, expOld, expMax);
            int step = std::max(1, expMax / 10);
            expOld = expOld < expMax ? std::min(expMax, expOld + step) : std::max(expMax, expOld - step);
            co_await engine::NextFrame();
        }
    }
    draw(level, exp, hero->ExpForLevel(level));
    displayExp_ = {};
}

// ---- information popup and glow --------------------------------------------------------------------

void PopupInfoSkillHero::Awake() {
    // A tap anywhere on its cover closes it.
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { gameObject().SetActive(false); });
}

void PopupInfoSkillHero::Setup(const std::string& title, const std::string& describe, engine::Vec3 position,
                               engine::Vec3 offset) {
    GameObject& g = gameObject();
    SetText(g, titleText, title);
    SetText(g, describeText, describe);
    GameObject* b = Part(g, board);
    if (!b) return;
    // Offsets are in tenths of the board's own width to the side of the row.
    auto& rt = engine::RectTransform::Of(*b);
    float w = rt.sizeDelta.x, h = rt.sizeDelta.y;
    // The canvas has a fixed reference height, so its width in the same units follows from the
    // screen's aspect ratio.
    float screenW = engine::Canvas::kReferenceHeight * engine::Canvas::ScreenSize().x / engine::Canvas::ScreenSize().y;
    // An offset of 10 is half the board: the skill rows' -10 moves a board 400 wide by 200 units
    // to the left, and the intrinsic rows' -7 moves it by 140.
    float x = position.x + offset.x * w / 20.f, y = position.y + offset.y * h / 20.f;
    // Keeps 8 units free at the edges. std::clamp needs its low bound not to exceed the high one,
    // so the board must be at least 16 units narrower and lower than the screen.
    x = std::clamp(x, w / 2 + 8, screenW - w / 2 - 8);
    y = std::clamp(y, h / 2 + 8, engine::Canvas::kReferenceHeight - h / 2 - 8);
    rt.anchoredPosition = {x, y};
}

// Plays the dip and rise with the picture the icon already has, so nothing but the glow changes.
void IconBloom::Highlight() {
    auto* img = Get<engine::Image>();
    ChangeSprite(img ? img->image : engine::SpriteRef{});
}

// A new call replaces the running one, and a sprite that had not been swapped in yet is dropped.
// `bloom` keeps its value, so the glow goes on from its present strength without a jump.
void IconBloom::ChangeSprite(const engine::SpriteRef& sprite) {
    StopAllRoutines();
    StartRoutine(IEAction(sprite));
}

void IconBloom::Apply() {
    // The glow: the icon brightens as the strength rises above 0 and dims below it.
    if (auto* img = Get<engine::Image>()) {
        // Maps the strength from -1..10 to 0..1. At -1 the icon has blue 0.6 and opacity 0.35; at
        // 10 it has its full colour.
        float k = std::clamp((bloom + 1) / 11.f, 0.f, 1.f);
        img->color = {1, 1, 0.6f + 0.4f * k, 0.35f + 0.65f * k};
    }
}

engine::Routine IconBloom::IEAction(engine::SpriteRef sprite) {
    while (bloom > -1) {
        float rate = bloom > 1 ? 50.f : 10.f;
        bloom = std::max(-1.f, bloom - rate * float(engine::Time::deltaTime));
        Apply();
        co_await engine::NextFrame();
    }
    if (auto* img = Get<engine::Image>(); img && !sprite.empty()) img->image = sprite;
    while (bloom < 10) {
        float rate = bloom < 1 ? 10.f : 50.f;
        bloom = std::min(10.f, bloom + rate * float(engine::Time::deltaTime));
        Apply();
        co_await engine::NextFrame();
    }
}

// ---- skill and intrinsic rows ----------------------------------------------------------------------

void HeroInventorySkill::Awake() {
    // The button is bound once to the method, not to the stored callback, so each Setup can
    // replace `onUpgrade` without binding again.
    Bind(gameObject(), upgradeButton, [this] { Upgrade(); });
    Bind(gameObject(), infoButton, [this] { ShowInfo(); });
    Show(gameObject(), upgradeHighlightObj, false);
}

void HeroInventorySkill::Setup(const engine::SpriteRef& iconSpr, int level, const std::string& name, const std::string& desc,
                               const std::string& sortDescribe, bool activeUpgrade, std::function<void()> upgrade) {
    GameObject& g = gameObject();
    skillName = name;
    describe = desc;
    onUpgrade = std::move(upgrade);
    // Ten levels make one rank: level 10 is rank 1 and level 11 is rank 2. Level 0 also gives 1,
    // because -1 / 10 is 0 in integer division.
    SetText(g, rankText, std::to_string((level - 1) / 10 + 1));
    SetText(g, nameText, name);
    SetImage(g, icon, iconSpr);
    // Dots filled within the rank. Level 13 fills 3; level 20 would give 0, so it is turned into a
    // full row of 10, while level 0 keeps no dots.
    int n = level % 10;
    if (level > 0 && n == 0) n = 10;
    if (GameObject* dots = Part(g, pointParent)) {
        int i = 0;
        for (GameObject* dot : dots->children()) {
            if (GameObject* full = dot->Find("Full")) full->SetActive(i < n);
            ++i;
        }
    }
    SetText(g, describeText, sortDescribe);
    Show(g, maskUpgrade, !activeUpgrade);
}

void HeroInventorySkill::Upgrade() {
    // The callback is empty until the first Setup, and calling an empty std::function throws.
    if (onUpgrade) onUpgrade();
}

void HeroInventorySkill::ShowInfo() {
    ShowSkillInfo(gameObject(), popupInfoSkillHero, skillName, describe, {-10, 0, 0});
}

void HeroInventorySkill::Highlight() {
    Show(gameObject(), upgradeHighlightObj, true);
    if (GameObject* i = OptionalPart(gameObject(), icon))
        if (auto* b = i->Get<IconBloom>()) b->Highlight();
}

void HeroInventoryIntrinsic::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { ShowInfo(); });
}

void HeroInventoryIntrinsic::Setup(const std::string& name, const std::string& desc, const engine::SpriteRef& iconSpr,
                                   const std::string& describeToUnlock, bool unlocked, int level) {
    GameObject& g = gameObject();
    skillName = name;
    describe = desc;
    SetText(g, nameText, name);
    SetImage(g, icon, iconSpr);
    SetText(g, describeToUnlockText, describeToUnlock);
    SetText(g, levelText, fmt::format("Lv. {}", level));
    // Written for both states, because the same row is reused for the next hero: grey and lock
    // must also be taken away again.
    if (auto* i = ImageAt(g, icon)) i->grey = !unlocked;
    if (GameObject* b = OptionalPart(g, background))
        if (auto* i = b->Get<engine::Image>()) i->grey = !unlocked;
    Show(g, activeObj, unlocked);
    Show(g, lockObj, !unlocked);
}

void HeroInventoryIntrinsic::ShowInfo() {
    ShowSkillInfo(gameObject(), popupInfoSkillHero, skillName, describe, {-7, 0, 0});
}

// ---- list cell ---------------------------------------------------------------------------------------

void HeroInventoryItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
    // One subscription for the cell's life in the scene: pooled cells are set up many times.
    EventDispatcher<>::AddEvent(EventID::HeroLevelChanged, Listener(this, &HeroInventoryItem::UpdateLeevelText));
    EventDispatcher<>::AddEvent(EventID::PointsUpgradeSkillHeroChanged, Listener(this, &HeroInventoryItem::OnPointsChanged));
}

void HeroInventoryItem::Setup(const HeroDatabase* hero) {
    GameObject& g = gameObject();
    heroDatabase = hero;
    // An empty cell shows a faint silhouette.
    if (auto* img = ImageAt(g, icon)) {
        // Colour and opacity are set for a filled and an empty cell alike, since a pooled cell may
        // last have been the other kind.
        img->grey = !hero;
        img->color.a = hero ? 1.f : 0.3f;
    }
    if (hero) {
        bool unlocked = hero->unlocked();
        Show(g, usedObj, InLineup(hero->heroID));
        Show(g, lockObj, !unlocked);
        SetImage(g, icon, hero->avatar);
        SetImage(g, iconGray, hero->avatar);
        // Both images carry the same avatar, and exactly one of the two is shown.
        Show(g, icon, unlocked);
        Show(g, iconGray, !unlocked);
        SetText(g, noticeUnlockText, hero->canUnlock() ? "" : tags::FormatText(Text("locked"), {std::to_string(hero->stageUnlock)}));
        SetText(g, levelText, unlocked ? fmt::format("Lv.{}", hero->level()) : "");
        // Cleared before the post below. OnPointsChanged is what switches this mark on, so
        // clearing it later could wipe out an answer to that post.
        Show(g, noticeNode, false);
        hero->PostEventPointUpgradeChanged();
    } else {
        Show(g, usedObj, false);
        Show(g, lockObj, true);
        SetImage(g, icon, iconAnonymous);
        Show(g, icon, true);
        Show(g, iconGray, false);
        SetText(g, noticeUnlockText, "");
        SetText(g, levelText, "");
        Show(g, noticeNode, false);
    }
}

// The payload is ignored: the cell reads its own hero's level again, whichever hero the event was
// about. A locked hero shows no level.
void HeroInventoryItem::UpdateLeevelText(const std::any&) {
    if (!heroDatabase) return;
    SetText(gameObject(), levelText, heroDatabase->unlocked() ? fmt::format("Lv.{}", heroDatabase->level()) : "");
}

void HeroInventoryItem::OnPointsChanged(const std::any& payload) {
    // The payload must be exactly a pair of HeroID and bool. Cells hear this event for other
    // heroes too, so the id decides whether it concerns this one.
    const auto* p = std::any_cast<std::pair<HeroID, bool>>(&payload);
    if (!p || !heroDatabase || p->first != heroDatabase->heroID) return;
    Show(gameObject(), noticeNode, p->second);
}

void HeroInventoryItem::Select(bool selected) { Show(gameObject(), selectObj, selected); }

// Empty cells at the end of the list have no hero and ignore the tap. The choice goes through the
// inventory because it also has to unmark the cell chosen before.
void HeroInventoryItem::OnSelect() {
    if (!heroDatabase) return;
    if (auto* inv = gameObject().GetInParent<HeroInventory>()) inv->Select(this);
}

// ---- lineup picker -------------------------------------------------------------------------------------

void HeroUsedTableItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
}

void HeroUsedTableItem::OnSelect() {
    if (auto* t = gameObject().GetInParent<HeroUsedTable>()) t->Select(this);
}

void HeroUsedTable::Awake() {
    // The button is optional, so it is looked up before binding. Closing this way never runs the
    // callback, and the lineup stays as it was.
    if (OptionalPart(gameObject(), closeButton)) Bind(gameObject(), closeButton, [this] { gameObject().SetActive(false); });
}

// Shows one row for each hero in the lineup and keeps the callback for the row that is tapped.
// Rows match the lineup by position: with two heroes and three rows the third is hidden. A hero
// missing from the catalogue hides its row without shifting the ones after it.
void HeroUsedTable::Open(std::function<void(HeroID)> cb) {
    gameObject().SetActive(true);
    callBack = std::move(cb);
    auto lineup = GameDatas::heroesUsed();
    GameObject* list = Part(gameObject(), rows);
    if (!list) return;
    size_t i = 0;
    for (GameObject* row : list->children()) {
        auto* r = row->Get<HeroUsedTableItem>();
        if (!r) continue;
        const HeroDatabase* h = i < lineup.size() ? ResourcesData::Instance().GetHeroDatabase(lineup[i]) : nullptr;
        row->SetActive(h != nullptr);
        if (h) {
            r->heroID = h->heroID;
            SetImage(*row, r->icon, h->iconInventory);
            SetText(*row, r->nameText, h->heroName);
        }
        ++i;
    }
}

void HeroUsedTable::Select(HeroUsedTableItem* row) {
    // The callback gets the hero to be replaced; the table closes after it has returned.
    if (callBack) callBack(row->heroID);
    gameObject().SetActive(false);
}

// ---- the inventory ---------------------------------------------------------------------------------------

void HeroInventory::Awake() {
    GameObject& g = gameObject();
    Bind(g, buttonUnlockByGold, [this] { UnlockByGold(); });
    Bind(g, buttonTry, [this] { Try(); });
    Bind(g, buttonUpgrade, [this] { Upgrade(); });
    Bind(g, buttonUpgradeRank, [this] { UpgradeRank(); });
    Bind(g, buttonSelect, [this] { UseHero(); });
    Bind(g, buttonRemove, [this] { RemoveHero(); });
    Bind(g, buttonReset, [this] { ResetLevelSkill(); });
    if (GameObject* t = OptionalPart(g, heroUsedTable)) t->SetActive(false);
}

// Null until a cell has been shown. ShowHero refuses empty cells, so the chosen cell had a hero
// when it was chosen.
const HeroDatabase* HeroInventory::hero() const { return heroInventoryItem ? heroInventoryItem->heroDatabase : nullptr; }

// Rebuilds the list from the catalogue. The old cells are switched off and forgotten, and a build
// still in progress is stopped, so that two builds cannot both add to `itemObjs`.
void HeroInventory::HeroListSetup() {
    heroDatabases = ResourcesData::Instance().GetHeroDatabases();
    for (GameObject* o : itemObjs) o->SetActive(false);
    itemObjs.clear();
    if (generateHeroList_) StopRoutine(generateHeroList_);
    generateHeroList_ = StartRoutine(IEGenerateHeroList([this] { SetupHeroList(); }));
}

engine::Routine HeroInventory::IEGenerateHeroList(std::function<void()> callBack) {
    generateHeroesListSuccess = false;
    GameObject* parent = Part(gameObject(), heroItemParent);
    // Three empty cells follow the heroes: 12 heroes make 15 cells. Cells are added in catalogue
    // order, so itemObjs[i] belongs to heroDatabases[i], and SetupHeroList relies on that.
    for (size_t i = 0; parent && i < heroDatabases.size() + 3; ++i) {
        GameObject* o = TakeRow(rows_, heroItemSource, *parent);
        if (!o) break;
        o->transform.SetLocalScale({1, 1});
        itemObjs.push_back(o);
        auto* cell = o->Get<HeroInventoryItem>();
        if (!cell) continue;
        // A cell from the pool may still carry the mark of an earlier choice. It is cleared before
        // ShowHero marks the right one.
        cell->Select(false);
        if (i < heroDatabases.size()) {
            cell->Setup(heroDatabases[i]);
            // Opens the list on the hero shown last or asked for through SelectHero. An id that
            // matches no hero leaves the choice as it was.
            if (heroDatabases[i]->heroID == heroIDInit) ShowHero(cell);
        } else {
            cell->Setup(nullptr);
        }
    }
    generateHeroesListSuccess = true;
    if (callBack) callBack();
    // HeroListSetup stores the handle after StartRoutine returns. If the routine starts running at
    // once, this wait keeps the handle from being cleared before it is stored.
    co_await engine::NextFrame();
    generateHeroList_ = {};
}

// Refreshes the existing cells in place, without taking new ones, after an unlock or a change of
// lineup. `heroInventoryItems` ends up with the hero cells and leaves out the empty ones.
void HeroInventory::SetupHeroList() {
    heroInventoryItems.clear();
    for (size_t i = 0; i < itemObjs.size(); ++i) {
        auto* cell = itemObjs[i]->Get<HeroInventoryItem>();
        if (!cell) continue;
        if (i < heroDatabases.size()) {
            cell->Setup(heroDatabases[i]);
            heroInventoryItems.push_back(cell);
        } else {
            cell->Setup(nullptr);
        }
    }
}

void HeroInventory::Select(HeroInventoryItem* cell) {
    ShowHero(cell);
    Sound("select_heroInventoryItem");
}

HeroInventoryItem* HeroInventory::GetHeroInventoryItem(HeroID id) {
    for (auto* c : heroInventoryItems)
        if (c->heroDatabase && c->heroDatabase->heroID == id) return c;
    return nullptr;
}

// Makes a cell the chosen one and redraws everything about its hero. Actions call it again with
// the same cell to refresh the screen after a change.
void HeroInventory::ShowHero(HeroInventoryItem* cell) {
    if (!cell || !cell->heroDatabase) return;
    const HeroDatabase& h = *cell->heroDatabase;
    GameObject& g = gameObject();
    if (GameObject* p = OptionalPart(g, heroPreview))
        if (auto* hp = p->Get<HeroPreview>()) hp->Setup(h);
    if (GameObject* r = OptionalPart(g, heroRankDisplay))
        if (auto* rd = r->Get<HeroRankDisplay>()) rd->Setup(h);
    if (heroInventoryItem && heroInventoryItem != cell) heroInventoryItem->Select(false);
    cell->Select(true);
    // Must be set before the three setups below, as they read the hero through hero().
    // `heroIDInit` lets the next rebuild open on the same hero.
    heroInventoryItem = cell;
    heroIDInit = h.heroID;
    UISetup();
    SkillSetup();
    IntrinsicSetup();
}

int HeroInventory::expForUpgradeLevel() const {
    const HeroDatabase* h = hero();
    if (!h) return 0;
    float k = 1.f - VipBenefit::current().ratioReducePriceUpgradeHero;
    // The price is the experience still missing, less the VIP discount, rounded down. With 200
    // needed, 50 earned and a ratio of 0.25 it is 0.75 * 150 = 112.5, so 112 energy.
    return int(k * float(h->expForLevel() - h->exp()));
}

void HeroInventory::UISetup() {
    const HeroDatabase* h = hero();
    if (!h) return;
    GameObject& g = gameObject();
    bool unlocked = h->unlocked(), inLineup = InLineup(h->heroID), maxLevel = h->IsMaxLevel();
    // A locked hero gets Try, and the gold button once it can be unlocked. An unlocked one gets
    // Upgrade or, at its top level, Upgrade Rank, together with either Select or Remove.
    Show(g, buttonUnlockByGold, h->canUnlock() && !unlocked);
    Show(g, buttonTry, !unlocked);
    Show(g, buttonUpgrade, unlocked && !maxLevel);
    Show(g, buttonUpgradeRank, unlocked && maxLevel);
    Show(g, buttonSelect, unlocked && !inLineup);
    Show(g, buttonRemove, unlocked && inLineup);
    SetText(g, upgradeText, maxLevel ? "MAX" : fmt::format("{}\n<sprite name=\"energy\"> {}", Text("upgrade"), expForUpgradeLevel()));
    // The rank price is the plain catalogue price; the VIP discount applies to levels.
    SetText(g, upgradeRankText,
            h->IsMaxRank() ? "MAX" : fmt::format("{}\n<sprite name=\"gold\"> {}", Text("upgrade_rank"), h->goldUpgradeRank));
    SetText(g, unlockByGoldText, fmt::format("{}\n<sprite name=\"gold\"> {}", Text("unlock"), h->goldUnlock));
    Show(g, noticeUnlock, !h->canUnlock());
    SetText(g, noticeUnlockText, h->canUnlock() ? "" : tags::FormatText(Text("notice_unlockHeroByStage"), {std::to_string(h->stageUnlock)}));
}

void HeroInventory::SkillSetup() {
    const HeroDatabase* h = hero();
    if (!h) return;
    GameObject& g = gameObject();
    // Both skills draw on the same points. A row is open for upgrading when the hero is unlocked,
    // a point is left and that skill is below its maximum. The callbacks look the hero up again
    // when tapped, so they act on the one shown at that time.
    bool usable = h->unlocked() && h->pointsUpgradeSkill() > 0;
    if (GameObject* b = OptionalPart(g, basicSkill))
        if (auto* s = b->Get<HeroInventorySkill>())
            s->Setup(StrengthIcon(*h), h->levelBasicStrength(), h->GetNameBasicStrength(),
                     h->GetDescribeBasicStrength(), h->GetSortDescribeBasicStrength(),
                     usable && h->levelBasicStrength() < h->levelMaxSkill(), [this] { UpgradeBasicStrength(); });
    if (GameObject* m = OptionalPart(g, mainSkill))
        if (auto* s = m->Get<HeroInventorySkill>())
            s->Setup(SkillIcon(*h), h->levelMainSkill(), h->GetNameMainSkill(), h->GetDescribeMainSkill(),
                     h->GetSortDescribeMainSkill(h->level()), usable && h->levelMainSkill() < h->levelMaxSkill(),
                     [this] { UpgradeMainSkill(); });
    SetText(g, pointsUpgradeSkillText, std::to_string(h->pointsUpgradeSkill()));
}

void HeroInventory::IntrinsicSetup() {
    const HeroDatabase* h = hero();
    if (!h) return;
    for (size_t i = 0; i < heroInventoryIntrinsics.size(); ++i) {
        GameObject* row = OptionalPart(gameObject(), heroInventoryIntrinsics[i]);
        auto* r = row ? row->Get<HeroInventoryIntrinsic>() : nullptr;
        // Intrinsics are numbered from 1, while the list of row paths starts at 0. A missing row
        // is skipped and the others keep their numbers.
        int index = int(i) + 1;
        if (r)
            r->Setup(h->GetIntrinsicName(index), h->GetDescribeIntrinsic(index), IntrinsicIcon(*h, index),
                     h->GetDescribeToUnlockIntrinsic(index), h->IsUnlockIntrinsic(index), h->GetLevelIntrinsic(index));
    }
}

void HeroInventory::UnlockByGold() {
    SaveBatch batch;  // the price and what it buys, as one
    const HeroDatabase* h = hero();
    if (!h || h->unlocked()) return;
    // Having exactly the price is enough: 500 gold buys a hero for 500.
    if (GameDatas::Gold() < h->goldUnlock) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        Sound("click_fail");
        return;
    }
    GameDatas::SetGold(GameDatas::Gold() - h->goldUnlock);
    h->Unlock();
    // The cells are redrawn first so that the lock leaves the list, then the panel. The animation
    // comes last, because the portrait's Setup hides the lock it needs.
    SetupHeroList();
    ShowHero(heroInventoryItem);
    if (GameObject* p = OptionalPart(gameObject(), heroPreview))
        if (auto* hp = p->Get<HeroPreview>()) hp->ShowUnlockAnimation();
}

void HeroInventory::NoticeUpgradeRank() {
    const HeroDatabase* h = hero();
    // Below the top rank the player is told to raise the rank, which is the way past the level
    // limit; at the top rank, that the maximum is reached.
    GameNoticePopup::PushNotice(Text(h && h->IsMaxRank() ? "notice_getMaxLevel" : "notice_upgradeHeroRank"));
}

void HeroInventory::Upgrade() {
    // Groups the energy, the level and the experience into one save, as for the unlock.
    SaveBatch batch;
    const HeroDatabase* h = hero();
    if (!h || !h->unlocked()) return;
    if (h->IsMaxLevel()) {
        NoticeUpgradeRank();
        Sound("click_fail");
        return;
    }
    // Taken before the level and experience change, since the price is worked out from both.
    int price = expForUpgradeLevel();
    if (GameDatas::Energy() < price) {
        GameNoticePopup::PushNoticeNotEnoughEnergy();
        Sound("click_fail");
        return;
    }
    GameDatas::SetEnergy(GameDatas::Energy() - price);
    h->SetLevel(h->level() + 1);
    // The price covered the experience that was missing, so the new level starts from 0.
    h->SetExp(0);
    ShowHero(heroInventoryItem);
    for (const std::string& path : {basicSkill, mainSkill})
        if (GameObject* s = OptionalPart(gameObject(), path))
            if (auto* row = s->Get<HeroInventorySkill>()) row->Highlight();
    Sound("upgrade_level_hero");
}

void HeroInventory::UpgradeRank() {
    SaveBatch batch;
    const HeroDatabase* h = hero();
    if (!h || !h->unlocked()) return;
    if (h->IsMaxRank()) {
        GameNoticePopup::PushNotice(Text("notice_getMaxLevel"));
        Sound("click_fail");
        return;
    }
    if (GameDatas::Gold() < h->goldUpgradeRank) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        Sound("click_fail");
        return;
    }
    GameDatas::SetGold(GameDatas::Gold() - h->goldUpgradeRank);
    // The rank goes up first, and then the level moves past the one at which Upgrade stopped.
    h->SetRank(h->rank() + 1);
    h->SetLevel(h->level() + 1);
    h->SetExp(0);
    ShowHero(heroInventoryItem);
    // After ShowHero, so both rows already hold the new hero data when their icons flash.
    for (const std::string& path : {basicSkill, mainSkill})
        if (GameObject* s = OptionalPart(gameObject(), path))
            if (auto* row = s->Get<HeroInventorySkill>()) row->Highlight();
    Sound("upgrade_level_hero");
}

void HeroInventory::UpgradeBasicStrength() { UpgradeSkill(true); }
void HeroInventory::UpgradeMainSkill() { UpgradeSkill(false); }

// Raises one of the two skills by a level. The maximum is tested before the points, so a full
// skill gets the notice about rank even with no points left. No point counter is written here; the
// count is read again from the hero when the rows are redrawn.
void HeroInventory::UpgradeSkill(bool basic) {
    const HeroDatabase* h = hero();
    if (!h) return;
    int level = basic ? h->levelBasicStrength() : h->levelMainSkill();
    if (level >= h->levelMaxSkill()) {
        NoticeUpgradeRank();
        Sound("click_fail");
        return;
    }
    // Just the notice depends on the points. The test below stops a locked hero as well, with the
    // sound alone if it still has points.
    if (h->pointsUpgradeSkill() <= 0) GameNoticePopup::PushNotice(Text("notice_upgradeHeroLevel"));
    if (!h->unlocked() || h->pointsUpgradeSkill() <= 0) {
        Sound("click_fail");
        return;
    }
    if (basic) h->SetLevelBasicStrength(level + 1);
    else h->SetLevelMainSkill(level + 1);
    GameObject* preview = OptionalPart(gameObject(), heroPreview);
    if (preview) {
        // Read after the level was written, so the text that pops up describes the new level.
        std::string line = basic ? h->GetSortDescribeBasicStrength() : h->GetSortDescribeMainSkill(h->level());
        EffectManager::TextPop(line, engine::Vec2(EffectManager::PointOf(*preview)));
        if (auto* hp = preview->Get<HeroPreview>()) hp->PingHero();
    }
    SkillSetup();
    Sound("upgrade_skill_hero");
}

// Sets both skills to level 0, drawn as rank 1 without dots. As in UpgradeSkill no point counter
// is written; ShowHero reads the count again.
void HeroInventory::ResetLevelSkill() {
    const HeroDatabase* h = hero();
    if (!h) return;
    h->SetLevelBasicStrength(0);
    h->SetLevelMainSkill(0);
    ShowHero(heroInventoryItem);
    Sound("reset_skillPoint_hero");
}

void HeroInventory::InsertHero(HeroID id) {
    // Refreshes the whole list, not one cell, because after a swap the mark has to leave the
    // replaced hero too.
    GameDatas::AddHeroUsed(id);
    SetupHeroList();
    ShowHero(heroInventoryItem);
    Sound("select_hero");
}

// The lineup holds two heroes. With fewer the hero joins at once; otherwise the picker asks which
// one makes room.
void HeroInventory::UseHero() {
    const HeroDatabase* h = hero();
    if (!h || !h->unlocked()) return;
    if (GameDatas::heroesUsed().size() < 2) {
        InsertHero(h->heroID);
        return;
    }
    GameObject* t = OptionalPart(gameObject(), heroUsedTable);
    auto* table = t ? t->Get<HeroUsedTable>() : nullptr;
    if (!table) return;
    // The id is copied for the callback, which runs later, when the player taps a row. The
    // replaced hero is removed before the new one is added, so the lineup does not go above two.
    HeroID shown = h->heroID;
    table->Open([this, shown](HeroID replaced) {
        GameDatas::RemoveHeroUsed(replaced);
        InsertHero(shown);
    });
}

void HeroInventory::RemoveHero() {
    if (const HeroDatabase* h = hero()) RemoveHero(h->heroID);
}

// Redraws the cells to clear the lineup mark, then the panel, where Select takes the place of
// Remove.
void HeroInventory::RemoveHero(HeroID id) {
    GameDatas::RemoveHeroUsed(id);
    SetupHeroList();
    ShowHero(heroInventoryItem);
    Sound("click1");
}

// Prepares a trial battle at stage 1 on normal difficulty. The hero goes into its own trial list,
// so the saved lineup is left alone and a locked hero can be tried. The settings are written
// before the stage board opens.
void HeroInventory::Try() {
    const HeroDatabase* h = hero();
    if (!h) return;
    GameSetup::gameMode = GameMode::tryHero;
    GameSetup::stageSelect = 1;
    GameSetup::heroesUsedTryhero = {h->heroID};
    GameSetup::gameLevel = GameLevel::normal;
    if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardSelectStage");
}

// ---- the board -------------------------------------------------------------------------------------------

void BoardHero::Awake() {
    BasicBoard::Awake();
    // The inventory sits on the board's own object. It may be missing, and the methods below test
    // for that.
    heroInventory = Get<HeroInventory>();
}

void BoardHero::OnBegin() {
    BasicBoard::OnBegin();
    // The list is built anew each time the board begins, so changes made elsewhere show up.
    if (heroInventory) heroInventory->HeroListSetup();
}

void BoardHero::SelectHero(HeroID heroID) {
    if (!heroInventory) return;
    // Set before the rebuild, which looks for this id while it fills the cells.
    heroInventory->heroIDInit = heroID;
    heroInventory->HeroListSetup();
}

// Closes one open popup per press, the skill info before the picker, and returns true when it did.
// False means there was nothing to close here. The info popup is found by a fixed path, which must
// agree with the one the rows use to open it.
bool BoardHero::OnBack() {
    if (!heroInventory) return false;
    for (const std::string& path : {std::string("SkillInfo"), heroInventory->heroUsedTable}) {
        GameObject* o = OptionalPart(gameObject(), path);
        if (o && o->activeSelf()) {
            o->SetActive(false);
            return true;
        }
    }
    return false;
}

void BoardNoticeUnlockHero::SetHero(HeroID) {}

}  // namespace redoubt::menus
