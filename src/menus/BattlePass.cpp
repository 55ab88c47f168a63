/*
 * Runs the battle pass: its reward table, its season clock, the rows that pay rewards and the
 * board and header that show them. The board builds one row per table level, and a row's place
 * among its siblings is its level, which is also the number its claimed flags are saved under.
 * Level, points, flags and the season's end live in the save; rows and header redraw when the
 * level or point events arrive. CheckSeason starts a new season once the old one has ended, and it
 * runs at the first scene load, whenever the board opens and when its countdown runs out.
 */
#include "menus/BattlePass.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/app/Engine.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/Language.h"
#include "foundation/SavePrefs.h"
#include "menus/MenuParts.h"
#include "menus/Quests.h"

namespace redoubt {

using engine::GameObject;
using namespace menus;
using Bus = EventDispatcher<>;

REGISTER_DATA(BattlePassRewards)
REGISTER_COMPONENT(BattlePassRewardItem)
REGISTER_COMPONENT(BattlePassRewardPreview)
REGISTER_COMPONENT(BoardBattlePass)
REGISTER_COMPONENT(BattlePassLevel)

// ---- the reward table

const BattlePassRewards* BattlePassRewards::Get() {
    return engine::Content::Get().Data<BattlePassRewards>("BattlePassRewards");
}

void BattlePassRewards::Check(engine::DataCheck& check) const {
    if (levels.empty()) check.Error("levels", "the pass has at least one level");
    // CheckSeason clears the claimed flags of levels 1 to kMaxLevels only, so a row beyond that
    // would stay claimed in every later season.
    if (int(levels.size()) > battlepass::kMaxLevels)
        check.Error("levels", fmt::format("the pass has at most {} levels", battlepass::kMaxLevels));
    for (size_t i = 0; i < levels.size(); ++i) {
        // Reports each bad pack under its own path, such as levels[0].free[1].gift, and goes on,
        // so one check lists all the mistakes.
        auto check_list = [&](const std::vector<GiftPack>& packs, const char* list) {
            for (size_t j = 0; j < packs.size(); ++j) {
                std::string field = fmt::format("levels[{}].{}[{}]", i, list, j);
                if (!engine::Content::Get().Data<Gift>(packs[j].gift))
                    check.Error(field + ".gift", "no gift named '" + packs[j].gift + "'");
                if (packs[j].count < 1) check.Error(field + ".count", "a reward gives at least 1");
            }
        };
        check_list(levels[i].free, "free");
        check_list(levels[i].elite, "elite");
    }
}

// ---- the season

namespace battlepass {
namespace {
// A claimed flag is 1; any other value but 0 can only be a damaged save, and is taken as claimed, so that a
// reward is never paid twice.
bool Claimed(const char* form, int level) { return SavePrefs::GetInt(fmt::format(fmt::runtime(form), level), 0) != 0; }
}  // namespace

// Puts the saved season right and returns true only when a new one has begun. An end exactly equal
// to now still belongs to the running season.
bool CheckSeason(DateTime now) {
    DateTime end = GameDatas::timeBattlePass();
    DateTime latest = now + TimeSpan::FromDays(kSeasonDays);
    // A level below 1 or negative points cannot be reached by play; they are put right before anything
    // reads them.
    if (GameDatas::battlePassLevel() < 1) GameDatas::SetBattlePassLevel(1);
    if (GameDatas::battlePassPoint() < 0) GameDatas::SetBattlePassPoint(0);
    if (end < now) {
        // The new season clears every row the table may have, whatever level the save holds.
        for (int level = 1; level <= kMaxLevels; ++level) {
            GameDatas::SetBattlePassEliteClaimed(level, 0);
            GameDatas::SetBattlePassFreeClaimed(level, 0);
        }
        if (GameDatas::battlePassLevel() > kMaxLevels) GameDatas::SetBattlePassLevel(kMaxLevels);
        GameDatas::ResetBattlePass();
        GameDatas::SetTimeBattlePass(latest);
        return true;
    }
    // No season can end later than a full length from now, so an end further away, as after the
    // clock was set back, is pulled in to that limit.
    if (end > latest) GameDatas::SetTimeBattlePass(latest);
    return false;
}

// A level with no free gifts is never claimable, so it neither lights its row nor counts in
// AnyClaimable.
bool CanClaimFree(int level, const BattlePassLevelRewards& rewards) {
    return GameDatas::battlePassLevel() >= level && !Claimed("BattlePassFreeClaimedLevel{}", level) &&
           !rewards.free.empty();
}

bool CanClaimElite(int level, const BattlePassLevelRewards& rewards) {
    return GameDatas::battlePassLevel() >= level && !Claimed("BattlePassEliteClaimedLevel{}", level) &&
           !rewards.elite.empty();
}

bool AnyClaimable() {
    const BattlePassRewards* table = BattlePassRewards::Get();
    if (!table) return false;
    // Table entries count from 0 and levels from 1, so entry 0 is checked against the flags of
    // level 1.
    for (size_t i = 0; i < table->levels.size(); ++i)
        if (CanClaimFree(int(i) + 1, table->levels[i]) || CanClaimElite(int(i) + 1, table->levels[i])) return true;
    return false;
}
}  // namespace battlepass

// ---- a row

int BattlePassRewardItem::level() const {
    const GameObject& g = gameObject();
    if (const GameObject* p = g.parent()) {
        auto& sib = p->children();
        // The parent must hold nothing but rows, in level order: any other child placed before
        // them would shift the level, and with it the flags and rewards, of every row that
        // follows. A row without a parent reads as level 1.
        return int(std::find(sib.begin(), sib.end(), &g) - sib.begin()) + 1;
    }
    return 1;
}

int BattlePassRewardItem::battlePassLevel() { return GameDatas::battlePassLevel(); }

bool BattlePassRewardItem::freeClaimed() const { return battlepass::Claimed("BattlePassFreeClaimedLevel{}", level()); }
void BattlePassRewardItem::SetFreeClaimed(bool value) const { GameDatas::SetBattlePassFreeClaimed(level(), value ? 1 : 0); }
bool BattlePassRewardItem::eliteClaimed() const { return battlepass::Claimed("BattlePassEliteClaimedLevel{}", level()); }
void BattlePassRewardItem::SetEliteClaimed(bool value) const { GameDatas::SetBattlePassEliteClaimed(level(), value ? 1 : 0); }

bool BattlePassRewardItem::canClaimFree() const { return battlepass::CanClaimFree(level(), Rewards()); }
bool BattlePassRewardItem::canClaimElite() const { return battlepass::CanClaimElite(level(), Rewards()); }

void BattlePassRewardItem::Awake() {
    Bind(gameObject(), claimFreeButton, [this] { ClaimFree(); });
    Bind(gameObject(), claimEliteButton, [this] { ClaimElite(); });
}

// The first draw comes before the events are hooked up, so the row shows the saved state even if
// neither event is ever posted.
void BattlePassRewardItem::Start() {
    Init();
    Setup();
    Bus::AddEvent(EventID::BattlePassPointChanged, {this, &BattlePassRewardItem::OnBattlePassChanged});
    Bus::AddEvent(EventID::BattlePassLevelChanged, {this, &BattlePassRewardItem::OnBattlePassChanged});
}

void BattlePassRewardItem::Init() {
    // The gift previews are added as new children, so building twice would show each gift twice.
    if (built_) return;
    built_ = true;
    // A pack whose gift cannot be found, or whose preview cannot be made, is passed over and the
    // rest are still built.
    auto build = [this](const std::vector<GiftPack>& packs, const std::string& parentPath) {
        GameObject* parent = OptionalPart(gameObject(), parentPath);
        if (!parent) return;
        for (const GiftPack& pack : packs) {
            auto gift = pack.GetGift();
            if (!gift) continue;
            GameObject* made = engine::Content::Get().Instantiate(parent->scene(), giftItemSource.name, parent);
            if (!made) continue;
            if (auto* p = made->GetInChildren<GiftPreview>(true)) p->Setup(*gift);
        }
    };
    build(giftPacksElite, giftItemParentElite);
    build(giftPacksFree, giftItemParentFree);
}

// Redraws everything from the save and keeps nothing, so it can be called at any time. With the
// pass at level 3, the row of level 4 shows its locks and no highlight; at level 4 the locks go
// and each unclaimed list that has gifts lights up.
void BattlePassRewardItem::Setup() {
    GameObject& g = gameObject();
    bool reached = battlePassLevel() >= level();
    Show(g, eliteClaimedObj, eliteClaimed());
    Show(g, freeClaimedObj, freeClaimed());
    Show(g, eliteHighlightObj, canClaimElite());
    Show(g, freeHighlightObj, canClaimFree());
    Show(g, levelActivate, reached);
    for (const std::string& lock : levelLocked)
        if (OptionalPart(g, lock)) Show(g, lock, !reached);
    SetText(g, levelText, std::to_string(level()));
}

void BattlePassRewardItem::OnBattlePassChanged(const std::any&) {
    // The event can still reach a row that has already been destroyed, which must not touch its
    // parts.
    if (!destroyed()) Setup();
}

void BattlePassRewardItem::ClaimFree() {
    SaveBatch batch;  // the flag and the rewards, as one
    // The flag is saved before anything is paid: a second tap, or one from a row left over from an
    // ended season, finds the reward taken.
    if (!canClaimFree()) return;
    SetFreeClaimed(true);
    Claim(giftPacksFree);
    Setup();
}

void BattlePassRewardItem::ClaimElite() {
    SaveBatch batch;
    if (!canClaimElite()) return;
    SetEliteClaimed(true);
    Claim(giftPacksElite);
    Setup();
}

// Pays without checking anything: the caller must have tested the claim and saved its flag. Packs
// whose gift cannot be found are left out, and the rest are granted together.
void BattlePassRewardItem::Claim(const std::vector<GiftPack>& packs) {
    GiftList gifts;
    for (const GiftPack& pack : packs)
        if (auto g = pack.GetGift()) gifts.push_back(std::move(g));
    GrantGifts(gifts, &gameObject());
    Sound("pass_claim");
    Bus::PostEvent(EventID::BattlePassClaim);
}

// ---- the preview

void BattlePassRewardPreview::Setup(const BattlePassRewardItem* row) {
    shown = row;
    // With no row the preview keeps what it last showed.
    if (!row) return;
    SetText(gameObject(), levelText, std::to_string(row->level()));
    // Every pooled preview is put away first, since an inactive one is what fill takes as free.
    // Going from a row with three gifts to one with two reuses two and leaves the third hidden; a
    // new one is made only when none is free.
    for (GameObject* o : pool)
        if (o) o->SetActive(false);
    auto fill = [this](const std::vector<GiftPack>& packs, const std::string& parentPath) {
        GameObject* parent = OptionalPart(gameObject(), parentPath);
        if (!parent) return;
        for (const GiftPack& pack : packs) {
            auto gift = pack.GetGift();
            if (!gift) continue;
            // A pooled preview of the other list moves over; it goes last among its new siblings.
            GameObject* made = nullptr;
            for (GameObject* o : pool)
                if (o && !o->activeSelf()) {
                    made = o;
                    break;
                }
            if (made) {
                made->SetParent(parent, false);
                made->SetActive(true);
            } else {
                made = engine::Content::Get().Instantiate(parent->scene(), giftItemSource.name, parent);
                if (!made) continue;
                pool.push_back(made);
            }
            // A reused preview may carry a scale from its former place.
            made->transform.SetLocalScale({1, 1});
            if (auto* p = made->GetInChildren<GiftPreview>(true)) p->Setup(*gift);
        }
    };
    fill(row->giftPacksElite, giftItemParentElite);
    fill(row->giftPacksFree, giftItemParentFree);
}

// ---- the board

void BoardBattlePass::Awake() {
    // The board is not a BasicBoard itself but hooks into the one on the same object, whose
    // opening and closing then call it.
    if (auto* basic = gameObject().Get<BasicBoard>()) {
        basic->onBegin = [this] { OnBegin(); };
        basic->onClose = [this] { OnClose(); };
    }
    // The rows come from the reward table, one per level in order.
    if (GameObject* parent = Part(gameObject(), rowsParent)) {
        if (const BattlePassRewards* table = BattlePassRewards::Get())
            for (const BattlePassLevelRewards& rewards : table->levels) {
                GameObject* made = engine::Content::Get().Instantiate(scene(), rowSource.name, parent);
                // Stops instead of skipping: if the row for level 3 were missing, the row for
                // level 4 would stand third and pay its rewards under the flags of level 3.
                if (!made) break;
                // The new row is already counted among the children, so under an empty parent the
                // first is named Level1.
                made->name = fmt::format("Level{}", parent->children().size());
                if (auto* row = made->Get<BattlePassRewardItem>()) {
                    // The lists must be in place before the row's Init, which builds its previews
                    // from them only once.
                    row->giftPacksFree = rewards.free;
                    row->giftPacksElite = rewards.elite;
                }
            }
        // Two lists are kept: allItems for redrawing, and items, the rows with a free reward,
        // which are the only ones the preview chooses from.
        for (GameObject* c : parent->children())
            if (auto* row = c->Get<BattlePassRewardItem>()) {
                allItems.push_back(row);
                if (row->hasFreeReward()) items.push_back(row);
            }
    }
    if (!items.empty()) ShowReward(items.front());
}

BattlePassRewardPreview* BoardBattlePass::preview() const {
    GameObject* p = OptionalPart(gameObject(), previewPath);
    return p ? p->Get<BattlePassRewardPreview>() : nullptr;
}

void BoardBattlePass::OnBegin() { Init(); }

// The board closes in place: unlike the quest board it does not fly back to its menu button.
void BoardBattlePass::OnClose() {}

void BoardBattlePass::CheckInit() { battlepass::CheckSeason(DateTime::Now()); }

void BoardBattlePass::Init() {
    battlepass::CheckSeason(DateTime::Now());
    // The rows follow the reset through the level and point events; the claims cleared with it post
    // none, so every row is drawn again here.
    for (BattlePassRewardItem* row : allItems)
        if (row->gameObject().activeInHierarchy()) row->Setup();
    // Init runs at each opening and again at the end of the countdown, so the old countdown is
    // stopped to keep a single one writing the text.
    StopAllRoutines();
    StartRoutine(IECountTime());
}

// Advances its own copy of the time by a second per wait and does not read the clock again until
// Init. With 3 days, 4 hours, 5 minutes and 6 seconds left, the text gets 03.04:05:06.
engine::Routine BoardBattlePass::IECountTime() {
    DateTime target = GameDatas::timeBattlePass();
    DateTime t = DateTime::Now();
    while (t < target) {
        TimeSpan left = target - t;
        SetText(gameObject(), timeCountText,
                language::Format(Text("battlePass_endIn"),
                                 {fmt::format("{:02}.{:02}:{:02}:{:02}", left.Days(), left.Hours(), left.Minutes(), left.Seconds())}));
        t = t + TimeSpan::FromSeconds(1);
        co_await engine::Seconds(1);
    }
    Init();
}

void BoardBattlePass::LateUpdate() { ChoosePreview(); }

// Shows the row after the last one whose centre has passed to the left of the preview's centre,
// which relies on the rows running from left to right. With three rows in items and the first two
// past, last is 1 and the third is shown; with all three past, the index is held at the third.
// When none has passed, the preview stays as it is.
void BoardBattlePass::ChoosePreview() {
    GameObject* p = OptionalPart(gameObject(), previewPath);
    if (!p || items.empty()) return;
    float edge = engine::RectTransform::Of(*p).rect().Center().x;
    int last = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (engine::RectTransform::Of(items[i]->gameObject()).rect().Center().x < edge) last = int(i);
    if (last < 0) return;
    ShowReward(items[std::min(last + 1, int(items.size()) - 1)]);
}

void BoardBattlePass::ShowReward(BattlePassRewardItem* row) {
    // ChoosePreview asks every frame, so the preview is only refilled when the row really changes.
    if (row == item) return;
    item = row;
    if (BattlePassRewardPreview* pv = preview()) pv->Setup(row);
}

// ---- the header widget

void BattlePassLevel::Start() {
    // Drawn once by hand, because the events only report later changes.
    Setup();
    Bus::AddEvent(EventID::BattlePassPointChanged, {this, &BattlePassLevel::Setup});
    Bus::AddEvent(EventID::BattlePassLevelChanged, {this, &BattlePassLevel::Setup});
}

void BattlePassLevel::Setup(const std::any&) {
    if (destroyed()) return;
    int level = GameDatas::battlePassLevel(), points = GameDatas::battlePassPoint();
    int need = GameDatas::GetBattlePassPointForLevel(level);
    SetText(gameObject(), levelText, language::Format(Text("battlePass_level"), {std::to_string(level)}));
    SetText(gameObject(), progressText,
            language::Format(Text("battlePass_point"), {std::to_string(points), std::to_string(need), language::TextIcon::battlePassPoint}));
    // The bar takes the share of the points needed, so 30 of 120 gives 0.25, and points beyond the
    // need stop at 1. A level that needs no points shows a full bar and avoids a division by zero.
    if (GameObject* bar = OptionalPart(gameObject(), progressSlider))
        if (auto* s = bar->Get<engine::Slider>()) s->SetValue(need > 0 ? std::clamp(float(points) / float(need), 0.f, 1.f) : 1.f, false);
}

// The season check runs once per launch, when the first scene has loaded.
namespace {
void CheckSeasonOnFirstScene(engine::Engine& e) {
    // The handler set before is kept and called first on every scene load; replacing it outright
    // would silence whoever had set it.
    auto earlier = std::move(e.onSceneLoaded);
    // The flag is shared, so copies of the handler agree on whether the check has run.
    auto done = std::make_shared<bool>(false);
    e.onSceneLoaded = [earlier, done](engine::Scene& s) {
        if (earlier) earlier(s);
        if (*done) return;
        *done = true;
        BoardBattlePass::CheckInit();
    };
}
}  // namespace
REGISTER_SYSTEM(Init, 2, CheckSeasonOnFirstScene)

}  // namespace redoubt
