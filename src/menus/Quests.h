#pragma once
// Quests: data assets of the catalog (content/data/quests/), each in one group with a target count, a
// reward list and a kind that tells which saved counter it reads (QuestValue). A quest is claimed once and
// then, after a rewarded advertisement, once more for the same rewards; a daily quest renews at the first
// look after local midnight. The quest board shows one tab per group; claiming a daily quest earns a quest
// point, and the bar of quest points opens up to five chests.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"
#include "foundation/Ids.h"
#include "menus/MenuScene.h"

namespace redoubt {

class QuestData : public engine::DataAsset {
public:
    QuestType questType = QuestType::daily;
    std::vector<GiftPack> giftPacks;
    int max = 1;
    FIELDS(questType, giftPacks, max)

    virtual std::string describe() const = 0;
    virtual int current() const = 0;
    /// Sets the kind's counter back when a daily quest renews.
    virtual void OnResetQuest() const {}

    /// The asset's own name, without its folder: the saved keys carry it.
    std::string questName() const;
    bool claimed() const;
    /// Claiming a daily quest counts toward the quest of completing daily quests.
    void SetClaimed(bool value) const;
    bool claimedByAds() const;
    void SetClaimedByAds(bool value) const;
    /// The next renewal of a daily quest; the next local midnight when none is saved or the saved text
    /// cannot be read.
    DateTime dateTimeTarget() const;
    void SetDateTimeTarget(DateTime value) const;

    float progress() const;
    bool canClaim() const { return current() >= max && !claimed(); }
    bool canClaimByAds() const { return claimed() && !claimedByAds(); }
    /// Still shown on the board: not both claims taken.
    bool activate() const { return !(claimed() && claimedByAds()); }
    /// The daily renewal: once the target has passed, both claims are cleared and the counter reset.
    void CheckQuest() const;

    void Check(engine::DataCheck& check) const override;

protected:
    std::string Key(const char* prefix) const;
};

/// A quest whose text is a language key formatted with the target.
class QuestCounterData : public QuestData {
public:
    std::string describe() const override;

protected:
    virtual const char* key() const = 0;
};

#define QUEST_KIND(Name)                                   \
    class Name final : public QuestCounterData {           \
    public:                                                \
        int current() const override;                      \
        void OnResetQuest() const override;                \
                                                           \
    protected:                                             \
        const char* key() const override;                  \
    };

QUEST_KIND(QuestCompleteAllData)
QUEST_KIND(QuestEarnGoldData)
QUEST_KIND(QuestEarnNewStarData)
QUEST_KIND(QuestKillEnemiesData)
QUEST_KIND(QuestLoginData)
QUEST_KIND(QuestUseGoldData)
QUEST_KIND(QuestWinContinuousStageData)
QUEST_KIND(QuestWinStageData)
QUEST_KIND(QuestUseItemData)
#undef QUEST_KIND

/// The number of heroes owned.
class QuestOwnHeroData final : public QuestCounterData {
public:
    int current() const override;

protected:
    const char* key() const override { return "describe_quest_countOwnHero"; }
};

/// Three stars on one stage at one level.
class Quest3StarStageData final : public QuestData {
public:
    int stage = 1;
    GameLevel gameLevel = GameLevel::normal;
    FIELDS_EXTEND(QuestData, stage, gameLevel)

    std::string describe() const override;
    int current() const override;
    /// The stage a "QuestData{N}" asset stands for: (N - 1) / 3 + 1.
    int GetStage() const;
};

/// The quests of the catalog, in catalog order.
std::vector<const QuestData*> QuestDatas();
/// A quest asset by name (a chest's quest is not in the catalog's list); null when none.
const QuestData* QuestByName(const std::string& name);

/// The tab page of a board.
struct ITab {
    virtual ~ITab() = default;
    virtual void OnBegin() = 0;
};

class QuestItem;

/// The quest board: a tab per group, the quest-point bar with its chests, and the time to the renewal.
class BoardQuest : public engine::Component, public IBoard, public IPingClaim {
public:
    std::vector<std::string> tabs;      ///< Child paths of the tab pages, each with a QuestGenerator.
    std::vector<std::string> ImageUIs;  ///< Child paths of the tab buttons (ImageUI: 1 selected, 0 not).
    std::string posHint;                ///< A scene path: the menu button that reopens the board.
    FIELDS(tabs, ImageUIs, posHint)

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void SelectTab(int tabIndex);
    /// Lights the claim highlight of every row.
    void PingClaim() override;
    int selectedTab() const { return selected_; }

private:
    int selected_ = 0;
};

/// One tab of the quest board: the rows of one group, claimable ones first.
class QuestGenerator : public engine::Component, public ITab {
public:
    QuestType questType = QuestType::daily;
    engine::TemplateRef questItemSource;
    std::string questParent = "List/Content";
    FIELDS(questType, questItemSource, questParent)

    std::vector<engine::GameObject*> questItemObjs;
    std::vector<QuestItem*> questItems;

    void Awake() override;
    void OnBegin() override {}
    void Generate();
    /// Lights the highlight of every row, and of the rows still to come of a build under way.
    void PingClaim();

private:
    bool pinged_ = false;
    engine::Routine IEGenerate(std::vector<const QuestData*> quests);
};

/// One quest row: text, progress, rewards and the two claim buttons.
class QuestItem : public engine::Component {
public:
    std::string rankText = "Rank";
    std::string describeText = "Describe";
    std::string progressText = "Progress/Value";
    std::string progress = "Progress";
    std::string rewardParent = "Rewards";
    engine::TemplateRef rewardSource;
    std::string buttonClaim = "Claim";
    std::string buttonClaimByAds = "ClaimByAds";
    std::string highlightClaimObj = "Highlight";
    std::string iconTypeQuest = "Icon";
    std::vector<engine::SpriteRef> iconTypeQuests;  ///< By group: daily, battle, general, heroes.
    FIELDS(rankText, describeText, progressText, progress, rewardParent, rewardSource, buttonClaim, buttonClaimByAds,
           highlightClaimObj, iconTypeQuest, iconTypeQuests)

    std::function<void()> onClaim;
    std::vector<engine::GameObject*> rewardObjs;
    GiftList gifts;
    const QuestData* questData = nullptr;

    void Awake() override;
    void Start() override;
    void Setup(const QuestData* quest);
    void Claim();
    void ClaimByAds();
    void PingClaim();
    void OnQuestItemChanged(const std::any&);

private:
    void RewardClaimByAds();
};

/// Grants the gifts in order and flies each toward its counter from `from`.
void GrantGifts(const GiftList& gifts, engine::GameObject* from, engine::GameObject* popParent = nullptr);

/// The countdown to the next local midnight, when the daily quests renew.
class QuestTimer : public engine::Component {
public:
    void OnEnable() override;

private:
    engine::Routine IECountTime(DateTime target);
};

/// The quest-point bar: a full bar is `MaxQuestPoints`; the i-th chest opens at 20 x i percent.
class ProgressRewards : public engine::Component {
public:
    std::vector<std::string> RewardLocals;  ///< Child paths of the chests, in order.
    std::string SliderUI = "Bar";
    int MaxQuestPoints = 30;
    std::string ProgressText = "Percent";
    FIELDS(RewardLocals, SliderUI, MaxQuestPoints, ProgressText)

    void OnEnable() override;
    void OnDisable() override;
    void Setup(const std::any& = {});
};

/// A chest of the quest-point bar; its quest's claimed flag records that it was taken.
class RewardLocal : public engine::Component {
public:
    std::string data;  ///< The quest asset whose claimed flag the chest keeps.
    std::string ImageUI = "Chest";
    std::string Noti = "Dot";
    std::string ClaimBnt = "";
    FIELDS(data, ImageUI, Noti, ClaimBnt)

    GiftList gifts;
    bool canTake = false;

    void Awake() override;
    void Setup(bool isCanTake);
    void Claim();
};

}  // namespace redoubt
