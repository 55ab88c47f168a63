#pragma once
// The battle pass: a season of 15 days in which battle-pass points raise a level, and every level reached
// lets the player take the free rewards and the elite rewards of its row, each once per season. Both lists
// are open to every player: the saved elite-track flag is cleared with each new season but gates no claim.
// The board lays the rows out side by side under a header widget with the level and the points; a preview
// at its right edge shows the next row with a free reward beyond those in view, and a countdown the time
// left.
// When the season has ended, the first look (at start-up or on opening the board) starts a new one.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Gifts.h"

namespace redoubt {

/// The rewards of one level of the pass.
struct BattlePassLevelRewards {
    std::vector<GiftPack> free;
    std::vector<GiftPack> elite;
    FIELDS(free, elite)
};

/// The season's reward table, level 1 first.
class BattlePassRewards : public engine::DataAsset {
public:
    std::vector<BattlePassLevelRewards> levels;
    FIELDS(levels)

    /// The table of the content, or null when it is missing.
    static const BattlePassRewards* Get();
    void Check(engine::DataCheck& check) const override;
};

/// The season rules on the saved progress.
namespace battlepass {
inline constexpr int kSeasonDays = 15;
/// Rows whose claimed flags a new season clears at least: the most the table may hold.
inline constexpr int kMaxLevels = 60;
/// With the season over by `now`, a new one: level, points and claims cleared, the end 15 days on. An end
/// further off than a whole season (a clock set back, a damaged save) is drawn in to 15 days from now,
/// keeping the season's progress. True when a new season began.
bool CheckSeason(DateTime now);
bool CanClaimFree(int level, const BattlePassLevelRewards& rewards);
bool CanClaimElite(int level, const BattlePassLevelRewards& rewards);
/// Some row of the table has a reward to take now.
bool AnyClaimable();
}  // namespace battlepass

/// One row of the board: a level with its free and elite rewards. Its level is its place among its
/// siblings plus 1.
class BattlePassRewardItem : public engine::Component {
public:
    std::vector<GiftPack> giftPacksFree;
    std::vector<GiftPack> giftPacksElite;
    engine::TemplateRef giftItemSource;
    std::string giftItemParentFree = "Free/Rewards";
    std::string giftItemParentElite = "Elite/Rewards";
    std::string freeClaimedObj = "Free/Claimed";
    std::string freeHighlightObj = "Free/Highlight";
    std::string eliteClaimedObj = "Elite/Claimed";
    std::string eliteHighlightObj = "Elite/Highlight";
    std::string levelActivate = "Badge/Reached";
    std::vector<std::string> levelLocked{"Badge/Lock", "Free/Lock", "Elite/Lock"};  ///< Shown until the level is reached.
    std::string levelText = "Badge/Level";
    std::string claimFreeButton = "Free/Highlight/Claim";
    std::string claimEliteButton = "Elite/Highlight/Claim";
    FIELDS(giftPacksFree, giftPacksElite, giftItemSource, giftItemParentFree, giftItemParentElite, freeClaimedObj,
           freeHighlightObj, eliteClaimedObj, eliteHighlightObj, levelActivate, levelLocked, levelText, claimFreeButton,
           claimEliteButton)

    int level() const;
    static int battlePassLevel();
    bool hasFreeReward() const { return !giftPacksFree.empty(); }
    bool freeClaimed() const;
    void SetFreeClaimed(bool value) const;
    bool eliteClaimed() const;
    void SetEliteClaimed(bool value) const;
    bool canClaimFree() const;
    bool canClaimElite() const;
    bool CanClaim() const { return canClaimElite() || canClaimFree(); }

    void Awake() override;
    void Start() override;
    void ClaimFree();
    void ClaimElite();
    void Claim(const std::vector<GiftPack>& packs);
    void Init();
    void Setup();
    void OnBattlePassChanged(const std::any&);

private:
    bool built_ = false;
    BattlePassLevelRewards Rewards() const { return {giftPacksFree, giftPacksElite}; }
};

/// The panel at the board's edge with the next row's rewards.
class BattlePassRewardPreview : public engine::Component {
public:
    engine::TemplateRef giftItemSource;
    std::string giftItemParentElite = "Elite/Rewards";
    std::string giftItemParentFree = "Free/Rewards";
    std::string levelText = "Badge/Level";
    FIELDS(giftItemSource, giftItemParentElite, giftItemParentFree, levelText)

    std::vector<engine::GameObject*> pool;
    const BattlePassRewardItem* shown = nullptr;
    void Setup(const BattlePassRewardItem* row);
};

/// The battle-pass board: the rows, made from the reward table, the preview and the season countdown.
class BoardBattlePass : public engine::Component, public IBoard {
public:
    std::string timeCountText = "Frame/Body/Top/Time";
    std::string previewPath = "Frame/Body/Preview";
    std::string rowsParent = "Frame/Body/List/Content";
    engine::TemplateRef rowSource;
    FIELDS(timeCountText, previewPath, rowsParent, rowSource)

    std::vector<BattlePassRewardItem*> allItems;
    std::vector<BattlePassRewardItem*> items;  ///< The rows with a free reward.
    BattlePassRewardItem* item = nullptr;      ///< The row in the preview.

    void Awake() override;
    void LateUpdate() override;
    void OnBegin() override;
    void OnClose() override;
    void Init();
    /// The season check alone, once per run at start-up.
    static void CheckInit();
    const std::vector<BattlePassRewardItem*>& GetItems() const { return allItems; }
    void ShowReward(BattlePassRewardItem* row);
    /// The preview choice: the row after the last row with a free reward left of the preview's middle.
    void ChoosePreview();
    BattlePassRewardPreview* preview() const;

private:
    engine::Routine IECountTime();
};

/// The header widget: the pass level and the points toward the next.
class BattlePassLevel : public engine::Component {
public:
    std::string levelText = "Level";
    std::string progressText = "Progress";
    std::string progressSlider = "Bar";
    FIELDS(levelText, progressText, progressSlider)

    void Start() override;
    void Setup(const std::any& = {});
};

}  // namespace redoubt
