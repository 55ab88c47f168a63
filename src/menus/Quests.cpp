/*
 * Turns quest records from the game's content into claimable rows and chests, and pays their
 * gifts. A record holds the target and the gifts, while its claimed flags and renewal time live in
 * the save under keys built from its type and name, and its progress is read from shared counters,
 * owned heroes or stage stars. The board switches tabs, a tab's generator renews its quests and
 * builds rows over several frames, and a row or chest grants its gifts and then sets the saved
 * flag. Renewal has to run before a claimed flag or a counter is trusted for the day, so the
 * generators and chests call `CheckQuest` first. Rows refresh through the `QuestItemChanged`
 * event, the quest-point bar through `QuestDailyChanged`.
 */
#include "menus/Quests.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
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
#include "foundation/GiftScreens.h"
#include "foundation/JsonParse.h"
#include "foundation/Language.h"
#include "foundation/OnlineServices.h"
#include "foundation/QuestValue.h"
#include "foundation/SavePrefs.h"
#include "foundation/Widgets.h"
#include "menus/MenuParts.h"

namespace redoubt {

REGISTER_DATA(QuestCompleteAllData)
REGISTER_DATA(QuestEarnGoldData)
REGISTER_DATA(QuestEarnNewStarData)
REGISTER_DATA(QuestKillEnemiesData)
REGISTER_DATA(QuestLoginData)
REGISTER_DATA(QuestUseGoldData)
REGISTER_DATA(QuestWinContinuousStageData)
REGISTER_DATA(QuestWinStageData)
REGISTER_DATA(QuestUseItemData)
REGISTER_DATA(QuestOwnHeroData)
REGISTER_DATA(Quest3StarStageData)
REGISTER_COMPONENT(BoardQuest)
REGISTER_COMPONENT(QuestGenerator)
REGISTER_COMPONENT(QuestItem)
REGISTER_COMPONENT(QuestTimer)
REGISTER_COMPONENT(ProgressRewards)
REGISTER_COMPONENT(RewardLocal)

using engine::GameObject;
using namespace menus;

namespace {

/// The next local midnight after `now`.
DateTime NextMidnight(DateTime now) {
    // Adding a day before cutting off the time of day keeps the result strictly later than `now`:
    // 23:30 on the 4th becomes 23:30 on the 5th, then 00:00 on the 5th. Exactly midnight gives the
    // midnight one day on.
    DateTime next = now + TimeSpan::FromDays(1);
    next.ticks -= next.ticks % TimeSpan::kTicksPerDay;
    return next;
}

using Bus = EventDispatcher<>;

/// Lower case in every language of the tables: ASCII, the accented Latin capitals and the Cyrillic ones
/// are folded; other characters, Chinese among them, stay as they are.
std::string LowerText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The byte is made unsigned because `std::tolower` is undefined for negative values, and
        // because the masks below compare the full 8 bits.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(std::tolower(c));
            continue;
        }
        // Only a two-byte UTF-8 character is decoded. A lead byte at the very end of the text,
        // with nothing after it, falls through and is copied as it is.
        if (i + 1 < text.size() && (c & 0xE0) == 0xC0) {
            unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            // Latin capitals and the main Cyrillic ones lie 0x20 below their small letters, and
            // 0xD7 is left out because it is the multiplication sign. The Cyrillic capitals from
            // 0x400 to 0x40F lie 0x50 below theirs, so 0x401 becomes 0x451.
            if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x410 && cp <= 0x42F)) cp += 0x20;
            else if (cp >= 0x400 && cp <= 0x40F) cp += 0x50;
            // Both bytes are rebuilt because folding can change the first one too: D0 A0 (0x420)
            // becomes D1 80 (0x440).
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
            ++i;
            continue;
        }
        // Bytes of longer characters come through here one at a time. Their continuation bytes
        // never match the two-byte test, so Chinese text is copied unchanged.
        out += char(c);
    }
    return out;
}

}  // namespace

// ---- the quest record

std::string QuestData::questName() const {
    // Drops the folders of the asset name, so "a/b/QuestData4" gives "QuestData4"; a name without
    // a slash is returned whole.
    auto slash = assetName.rfind('/');
    return slash == std::string::npos ? assetName : assetName.substr(slash + 1);
}

// The saved state hangs on the quest's type and its name without folders. Renaming the asset or
// changing its type starts it afresh, and two quests of one type with the same file name in
// different folders would share their flags.
std::string QuestData::Key(const char* prefix) const { return prefix + NameOf(questType) + questName(); }

bool QuestData::claimed() const { return SavePrefs::GetInt(Key("ClaimedQuest"), 0) == 1; }

void QuestData::SetClaimed(bool value) const {
    // Each call with true adds one to the complete-all count, even if the flag is already set, so
    // callers must check first that the quest is unclaimed. Clearing the flag does not take the
    // count back.
    if (value && questType == QuestType::daily) QuestValue::SetCountCompleteAll(QuestValue::countCompleteAll() + 1);
    SavePrefs::SetInt(Key("ClaimedQuest"), value ? 1 : 0);
}

bool QuestData::claimedByAds() const { return SavePrefs::GetInt(Key("ClaimedByAdsQuest"), 0) == 1; }
void QuestData::SetClaimedByAds(bool value) const { SavePrefs::SetInt(Key("ClaimedByAdsQuest"), value ? 1 : 0); }

// Reading can write: a quest without a usable time gets one saved here, despite the const.
// `CheckQuest` therefore does not reset a quest on first sight, because its new target lies in the
// future.
DateTime QuestData::dateTimeTarget() const {
    std::string text = SavePrefs::GetString(Key("DateTimeTarget"), "");
    DateTime saved = JsonParse::FromJson<DateTime>(text);
    if (text.empty() || saved.IsZero()) {
        // Missing, or damaged beyond reading: the next midnight, as for a quest seen for the first time,
        // so a broken value neither renews the quest early nor keeps it from renewing.
        if (!text.empty()) spdlog::warn("quest {}: unreadable renewal time '{}', set to the next midnight", assetName, text);
        SetDateTimeTarget(NextMidnight(DateTime::Now()));
        // The value is read back from the save, so the first call returns what later calls will
        // read.
        return JsonParse::FromJson<DateTime>(SavePrefs::GetString(Key("DateTimeTarget"), ""));
    }
    return saved;
}

void QuestData::SetDateTimeTarget(DateTime value) const { SavePrefs::SetString(Key("DateTimeTarget"), JsonParse::ToJson(value)); }

float QuestData::progress() const {
    // A target of zero or less counts as complete, which also avoids dividing by zero. Otherwise 2
    // of 5 gives 0.4, and 7 of 5 is held at 1.
    if (max <= 0) return 1;
    return std::clamp(float(current()) / float(max), 0.f, 1.f);
}

// Renews a daily quest whose target time has passed; other types keep their flags and counters for
// good. The next target is taken from the present, so after several days away there is one
// renewal, not one per missed day.
void QuestData::CheckQuest() const {
    if (questType != QuestType::daily) return;
    DateTime now = DateTime::Now();
    if (dateTimeTarget() < now) {
        // The new day and the cleared flags and count are saved as one: a new day saved alone would keep
        // the quest claimed until the next.
        SaveBatch batch;
        SetDateTimeTarget(NextMidnight(now));
        SetClaimed(false);
        SetClaimedByAds(false);
        // Resets the counter of the quest's kind, not one of its own: quests of the same kind read
        // the same value.
        OnResetQuest();
    }
}

void QuestData::Check(engine::DataCheck& check) const {
    if (max < 1) check.Error("max", "a quest's target is at least 1");
    if (questType == QuestType::none) check.Error("questType", "a quest belongs to a group");
    if (giftPacks.empty()) check.Error("giftPacks", "a quest gives something");
    for (size_t i = 0; i < giftPacks.size(); ++i)
        if (!engine::Content::Get().Data<Gift>(giftPacks[i].gift))
            check.Error(fmt::format("giftPacks[{}].gift", i), "no gift named '" + giftPacks[i].gift + "'");
}

std::string QuestCounterData::describe() const { return language::Format(Text(key()), {std::to_string(max)}); }

// `get` is a bare function name that the macro calls, while `reset` is a whole call with its
// argument, pasted after `QuestValue::`.
#define QUEST_KIND_IMPL(Name, textKey, get, reset)                      \
    int Name::current() const { return QuestValue::get(); }            \
    void Name::OnResetQuest() const { QuestValue::reset; }             \
    const char* Name::key() const { return textKey; }

// The login count restarts at 1 and the others at 0, since a renewal happens while the player is
// in the game and that day's login already counts.
QUEST_KIND_IMPL(QuestCompleteAllData, "describe_quest_countCompleteAll", countCompleteAll, SetCountCompleteAll(0))
QUEST_KIND_IMPL(QuestEarnGoldData, "describe_quest_countEarnGold", countEarnGoldQuest, SetCountEarnGoldQuest(0))
QUEST_KIND_IMPL(QuestEarnNewStarData, "describe_quest_countEarnNewStar", countEarnNewStar, SetCountEarnNewStar(0))
QUEST_KIND_IMPL(QuestKillEnemiesData, "describe_quest_countKillEnemies", countKillEnemies, SetCountKillEnemies(0))
QUEST_KIND_IMPL(QuestLoginData, "describe_quest_login", countLogin, SetCountLogin(1))
QUEST_KIND_IMPL(QuestUseGoldData, "describe_quest_countUseGold", countUseGold, SetCountUseGold(0))
QUEST_KIND_IMPL(QuestWinContinuousStageData, "describe_quest_countWinContinuousStage", countWinContinuousStage,
                SetCountWinContinuousStage(0))
QUEST_KIND_IMPL(QuestWinStageData, "describe_quest_countWinStage", countStageWin, SetCountStageWin(0))
QUEST_KIND_IMPL(QuestUseItemData, "describe_quest_countUseItem", countUseItem, SetCountUseItem(0))
#undef QUEST_KIND_IMPL

int QuestOwnHeroData::current() const {
    // Counted afresh from the hero records on each call, so there is no saved counter to keep in
    // step; empty entries are skipped.
    int n = 0;
    for (const HeroDatabase* h : ResourcesData::Instance().GetHeroDatabases())
        if (h && h->unlocked()) ++n;
    return n;
}

std::string Quest3StarStageData::describe() const {
    // The name of the level's enum value doubles as its key in the language tables, so renaming
    // the value breaks the lookup.
    std::string level = NameOf(gameLevel);
    std::string levelText = LowerText(Text(level));
    return language::Format(Text("describe_quest_3starStage"),
                            {Extensions::ForceColorText(stage, engine::Color(1.f, 235 / 255.f, 4 / 255.f, 1.f)), levelText});
}

int Quest3StarStageData::current() const { return GameDatas::GetStarsStage(stage, gameLevel); }

// Derives the stage from the asset name, three quests to a stage: QuestData1 to QuestData3 give 1,
// and QuestData7 gives (7 - 1) / 3 + 1 = 3. Progress and description use the `stage` field
// instead.
int Quest3StarStageData::GetStage() const {
    std::string name = questName();
    const std::string prefix = "QuestData";
    if (name.rfind(prefix, 0) != 0) return stage;
    // `std::stoi` throws when no digits follow the prefix or the number is too large; the `stage`
    // field is the answer then.
    try {
        int n = std::stoi(name.substr(prefix.size()));
        return (n - 1) / 3 + 1;
    } catch (...) {
        return stage;
    }
}

std::vector<const QuestData*> QuestDatas() { return ResourcesData::Instance().GetQuestDatas<QuestData>(); }

const QuestData* QuestByName(const std::string& name) {
    return name.empty() ? nullptr : engine::Content::Get().Data<QuestData>(name);
}

// ---- granting

void GrantGifts(const GiftList& gifts, GameObject* from, GameObject* popParent) {
    // Applies each gift before its effect starts. Gold, energy and battle-pass points fly from
    // `from`, and other gifts show a card under `popParent`. It opens no save batch itself, so
    // callers that need the gifts and a claimed flag saved together open one first.
    for (const auto& g : gifts) {
        if (!g) continue;
        g->Use();
        if (dynamic_cast<const GoldGift*>(g.get())) EffectManager::GoldPop(from);
        else if (dynamic_cast<const EnergyGift*>(g.get())) EffectManager::EnergyPop(from);
        else if (dynamic_cast<const BattlePassPointGift*>(g.get())) EffectManager::BattlePassPointPop(from);
        else EffectManager::GiftPop(*g, popParent);
    }
}

// ---- the board

void BoardQuest::Awake() {
    if (auto* basic = gameObject().Get<BasicBoard>()) {
        basic->onBegin = [this] { OnBegin(); };
        basic->onClose = [this] { OnClose(); };
    }
    // Button i selects tab i, so `ImageUIs` and `tabs` must list their paths in the same order.
    for (size_t i = 0; i < ImageUIs.size(); ++i)
        Bind(gameObject(), ImageUIs[i], [this, i] { SelectTab(int(i)); });
}

void BoardQuest::OnBegin() {
    SelectTab(0);
    // Rows built during an earlier opening may show old progress; the event makes them read it
    // again.
    Bus::PostEvent(EventID::QuestItemChanged);
}

void BoardQuest::SelectTab(int tabIndex) {
    // An index out of range goes to the nearest tab: with three tabs, 5 becomes 2 and -1 becomes
    // 0. The inner `max` keeps the upper bound from being -1 when there are no tabs.
    selected_ = std::clamp(tabIndex, 0, std::max(0, int(tabs.size()) - 1));
    for (size_t i = 0; i < tabs.size(); ++i) {
        GameObject* tab = Part(gameObject(), tabs[i]);
        if (!tab) continue;
        // The chosen tab is switched on before its `ITab` components hear `OnBegin`, so they start
        // on an active object.
        tab->SetActive(int(i) == selected_);
        if (int(i) == selected_)
            for (auto& c : tab->components())
                if (auto* t = dynamic_cast<ITab*>(c.get()); t && !c->destroyed()) t->OnBegin();
    }
    for (size_t i = 0; i < ImageUIs.size(); ++i)
        if (GameObject* b = Part(gameObject(), ImageUIs[i]))
            if (auto* ui = b->Get<ImageUI>()) ui->SetIndex(int(i) == selected_ ? 1 : 0);
}

void BoardQuest::OnClose() {
    if (GameObject* hint = scene().Find(posHint)) EffectManager::BoardHint(&gameObject(), hint);
}

void BoardQuest::PingClaim() {
    // Goes through every tab, not just the selected one, so that a claimable row is already
    // highlighted when the player switches to it.
    for (const std::string& path : tabs)
        if (GameObject* tab = Part(gameObject(), path))
            if (auto* g = tab->Get<QuestGenerator>()) g->PingClaim();
}

// ---- a tab

void QuestGenerator::Awake() { Generate(); }

void QuestGenerator::Generate() {
    std::vector<const QuestData*> quests;
    for (const QuestData* q : QuestDatas())
        if (q->questType == questType) quests.push_back(q);
    questItems.clear();
    // All renewals run before any quest is sorted. Quests can share a counter, so sorting during
    // this loop could judge one quest by a value that a later quest's renewal clears.
    for (const QuestData* q : quests) q->CheckQuest();
    std::vector<const QuestData*> ready, rest;
    for (const QuestData* q : quests) (q->canClaim() || q->canClaimByAds() ? ready : rest).push_back(q);
    // Old rows are hidden, not destroyed, and stay in the list that the two routines below pass to
    // `TakeRow`.
    for (GameObject* o : questItemObjs) o->SetActive(false);
    StartRoutine(IEGenerate(std::move(ready)));
    StartRoutine(IEGenerate(std::move(rest)));
}

// The list is taken by value because the routine outlives the call that started it; a reference to
// the caller's vector would dangle after the first wait.
engine::Routine QuestGenerator::IEGenerate(std::vector<const QuestData*> quests) {
    GameObject* parent = Part(gameObject(), questParent);
    if (!parent) co_return;
    for (const QuestData* quest : quests) {
        if (!quest->activate()) continue;
        GameObject* row = TakeRow(questItemObjs, questItemSource, *parent);
        if (!row) co_return;
        auto* item = row->Get<QuestItem>();
        if (!item) co_return;
        item->Setup(quest);
        // After a claim the row sets itself up again for the same quest, which updates its buttons
        // and hides it if the quest is no longer active.
        item->onClaim = [item, quest] { item->Setup(quest); };
        questItems.push_back(item);
        // `PingClaim` may have been called before this row existed, so the remembered flag is
        // applied to rows that arrive later. It must follow `Setup`, which turns the highlight
        // off.
        if (pinged_) item->PingClaim();
        // One row is built per frame, which spreads the cost of a long list.
        co_await engine::EndOfFrame();
    }
}

void QuestGenerator::PingClaim() {
    pinged_ = true;
    for (QuestItem* item : questItems) item->PingClaim();
}

// ---- a row

void QuestItem::Awake() {
    Bind(gameObject(), buttonClaim, [this] { Claim(); });
    Bind(gameObject(), buttonClaimByAds, [this] { ClaimByAds(); });
}

void QuestItem::Start() { Bus::AddEvent(EventID::QuestItemChanged, {this, &QuestItem::OnQuestItemChanged}); }

void QuestItem::OnQuestItemChanged(const std::any&) {
    // A hidden row keeps the quest of its last use, so the active check stops it from refreshing
    // for a quest it no longer shows.
    if (questData && gameObject().activeSelf()) Setup(questData);
}

// Fills the row from the quest's present state and can be repeated at any time. With no quest, or
// an inactive one, the row is only hidden and keeps its former quest and gifts.
void QuestItem::Setup(const QuestData* quest) {
    GameObject& g = gameObject();
    if (!quest || !quest->activate()) {
        g.SetActive(false);
        return;
    }
    questData = quest;
    // The rank is the row's place among its parent's children, counted from one: the first child
    // shows "01". Hidden siblings count too.
    int index = 0;
    if (GameObject* p = g.parent()) {
        auto& sib = p->children();
        index = int(std::find(sib.begin(), sib.end(), &g) - sib.begin());
    }
    SetText(g, rankText, fmt::format("{:02}", index + 1));
    SetText(g, describeText, quest->describe());
    // The shown progress stops at the target: 7 of 5 reads "5/5".
    SetText(g, progressText, fmt::format("{}/{}", std::min(quest->current(), quest->max), quest->max));
    if (GameObject* bar = OptionalPart(g, progress))
        if (auto* s = bar->Get<engine::Slider>()) s->SetValue(quest->progress(), false);

    for (GameObject* o : rewardObjs) o->SetActive(false);
    // This list is what a claim will pay. It is rebuilt together with the previews so that the two
    // match, and a gift is kept even if no preview could be made for it.
    gifts.clear();
    if (GameObject* parent = Part(g, rewardParent))
        for (const GiftPack& pack : quest->giftPacks) {
            auto gift = pack.GetGift();
            if (!gift) continue;
            GameObject* preview = TakeRow(rewardObjs, rewardSource, *parent);
            if (preview)
                if (auto* p = preview->GetInChildren<GiftPreview>(true)) p->Setup(*gift);
            gifts.push_back(std::move(gift));
        }
    Show(g, buttonClaim, quest->canClaim());
    Show(g, buttonClaimByAds, quest->canClaimByAds());
    Show(g, highlightClaimObj, false);
    int type = int(quest->questType);
    // The type's numeric value picks the icon, so the icons must follow the order of the enum; a
    // type beyond the list leaves the picture alone.
    if (type >= 0 && type < int(iconTypeQuests.size())) SetImage(g, iconTypeQuest, iconTypeQuests[type]);
}

void QuestItem::PingClaim() { Show(gameObject(), highlightClaimObj, true); }

void QuestItem::Claim() {
    SaveBatch batch;  // the rewards, the claimed flag and the quest point, as one
    // The button shows only while the quest can be claimed; a second press in the same frame, or one
    // from a stale row, pays nothing.
    if (!questData || !questData->canClaim()) return;
    // The quest is held in a local because the refreshes below run `Setup` on this row.
    const QuestData* quest = questData;
    // Granting comes before `onClaim` and the event, since both can lead to `Setup`, which empties
    // and refills `gifts`.
    GrantGifts(gifts, Part(gameObject(), buttonClaim));
    quest->SetClaimed(true);
    // If midnight passed while the row was on screen, the claim pays for the old day and the quest
    // is renewed at once.
    quest->CheckQuest();
    if (onClaim) onClaim();
    // A daily claim has raised the complete-all count, so other rows may have new progress to show
    // or have become claimable.
    Bus::PostEvent(EventID::QuestItemChanged);
    if (quest->questType == QuestType::daily) GameDatas::SetQuestPoint(GameDatas::QuestPoint() + 1);
    Sound("quest_claim");
}

void QuestItem::ClaimByAds() {
    if (!questData || !questData->canClaimByAds()) return;
    // With advertisements removed, the reward is paid at once without a video.
    if (GameDatas::removedAds()) {
        RewardClaimByAds();
        return;
    }
    const QuestData* quest = questData;
    // The answer may come after the board is gone, so the callback keeps the object's id and looks
    // it up again instead of holding a pointer. Rows are also reused, hence the check that this
    // one still shows the same quest.
    engine::ObjectId self_id = gameObject().id();
    OnlineServices::Get().ads->ShowRewarded("board_video", [self_id, quest] {
        GameObject* o = engine::Scene::Get(self_id);
        auto* self = o ? o->Get<QuestItem>() : nullptr;
        if (self && self->questData == quest) self->RewardClaimByAds();
    });
    OnlineServices::Get().analytics->LogEvent(GameDatas::removedAds() ? "watch_video_reward_removedAds" : "watch_video_reward",
                                              {{"videoID", "quest"}});
}

// Works like `Claim` but sets its own flag: it adds neither a quest point nor to the complete-all
// count.
void QuestItem::RewardClaimByAds() {
    SaveBatch batch;
    // Paid once: the advertisement's answer may come after the quest was renewed or claimed elsewhere.
    if (!questData || !questData->canClaimByAds()) return;
    const QuestData* quest = questData;
    GrantGifts(gifts, Part(gameObject(), buttonClaimByAds));
    quest->SetClaimedByAds(true);
    quest->CheckQuest();
    if (onClaim) onClaim();
    Bus::PostEvent(EventID::QuestItemChanged);
    Sound("quest_claim");
}

// ---- the countdown

void QuestTimer::OnEnable() {
    // Stops a countdown left from an earlier enabling, so that two never write the same text; the
    // target is worked out anew from the clock.
    StopAllRoutines();
    StartRoutine(IECountTime(NextMidnight(DateTime::Now())));
}

engine::Routine QuestTimer::IECountTime(DateTime target) {
    DateTime t = DateTime::Now();
    while (t < target) {
        TimeSpan left = target - t;
        if (auto* text = Get<engine::Text>())
            text->text = language::Format(Text("quest_resetAfter"),
                                          {fmt::format("{:02}:{:02}:{:02}", left.Hours(), left.Minutes(), left.Seconds())});
        // The clock is read once, and from then on `t` moves on by one second per wait. Starting
        // at 22:59:30 the text begins at 01:00:30; at the target the loop ends and the last text
        // stays.
        t = t + TimeSpan::FromSeconds(1);
        co_await engine::Seconds(1);
    }
}

// ---- the quest-point bar

void ProgressRewards::OnEnable() {
    Bus::AddEvent(EventID::QuestDailyChanged, {this, &ProgressRewards::Setup});
    // Points may have changed while the bar was disabled and not listening, so it is filled at
    // once.
    Setup();
}

void ProgressRewards::OnDisable() { Bus::RemoveEvent(EventID::QuestDailyChanged, {this, &ProgressRewards::Setup}); }

void ProgressRewards::Setup(const std::any&) {
    // The share of points earned, held at 1; a maximum of zero or less counts as a full bar. The
    // percentage drops its fraction, so 2 of 3 points shows 66%.
    float b = MaxQuestPoints > 0 ? float(GameDatas::QuestPoint()) / float(MaxQuestPoints) : 1.f;
    b = std::min(b, 1.f);
    SetText(gameObject(), ProgressText, std::to_string(int(b * 100)) + "%");
    if (GameObject* bar = OptionalPart(gameObject(), SliderUI))
        if (auto* s = bar->Get<engine::Slider>()) s->SetValue(b, false);
    float c = 0;
    for (const std::string& path : RewardLocals) {
        // Each chest needs another fifth of the bar, in list order: at half the points the first
        // two (0.2 and 0.4) can be taken and the third (0.6) cannot. As the share stops at 1, a
        // sixth chest could never open.
        c += 0.2f;
        if (GameObject* chest = Part(gameObject(), path))
            if (auto* r = chest->Get<RewardLocal>()) r->Setup(b >= c);
    }
}

// ---- a chest

void RewardLocal::Awake() {
    Bind(gameObject(), ClaimBnt, [this] { Claim(); });
}

void RewardLocal::Setup(bool isCanTake) {
    canTake = isCanTake;
    const QuestData* quest = QuestByName(data);
    gifts.clear();
    if (!quest) return;
    // Renewal comes before the claimed flag is read, or a chest taken yesterday would still look
    // taken today.
    quest->CheckQuest();
    for (const GiftPack& pack : quest->giftPacks)
        if (auto g = pack.GetGift()) gifts.push_back(std::move(g));
    GameObject* img = OptionalPart(gameObject(), ImageUI);
    // The member `ImageUI` is a path and hides the type of the same name inside this class, hence
    // the `redoubt::` in front of the type.
    auto* ui = img ? img->Get<redoubt::ImageUI>() : nullptr;
    if (quest->claimed()) {
        Show(gameObject(), Noti, false);
        if (ui) ui->SetIndex(1);
    } else {
        if (ui) ui->SetIndex(0);
        Show(gameObject(), Noti, isCanTake);
    }
    // The button is switched off only by a claim, so it can be pressed while points are still
    // short; `Claim` checks `canTake` itself.
    if (GameObject* b = OptionalPart(gameObject(), ClaimBnt))
        if (auto* button = b->Get<engine::Button>()) button->interactable = !quest->claimed();
}

void RewardLocal::Claim() {
    SaveBatch batch;
    const QuestData* quest = QuestByName(data);
    // The saved flag is read again at the press, so a second press pays nothing, while `canTake`
    // dates from the last `Setup`.
    if (!quest || quest->claimed() || !canTake) return;
    GrantGifts(gifts, &gameObject(), &gameObject());
    GameObject* img = OptionalPart(gameObject(), ImageUI);
    // The picture, badge and button are brought to the state `Setup` gives a claimed chest,
    // without waiting for the next refresh.
    if (auto* ui = img ? img->Get<redoubt::ImageUI>() : nullptr) ui->SetIndex(1);
    quest->SetClaimed(true);
    Show(gameObject(), Noti, false);
    if (GameObject* b = OptionalPart(gameObject(), ClaimBnt))
        if (auto* button = b->Get<engine::Button>()) button->interactable = false;
    Sound("chest_open");
}

}  // namespace redoubt
