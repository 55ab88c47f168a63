#pragma once
// The tournament board: one tab page per kind. Opening a page signs the player in when needed, checks the
// application's version, downloads the kind's branch and shows its results best first, whether it has
// not started, runs or has ended, and the time left. The first player to open a page more than 30
// minutes after the end closes the tournament: the best 50 get their places, the results are cleared and
// the next tournament is set up to open ten minutes later. From the page the player plays the
// tournament's stage, looks at the rewards by place, and claims the reward of the place reached last time.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Gifts.h"
#include "menus/Quests.h"
#include "online/tournament/TournamentRecords.h"

namespace redoubt {

class HeroDatabase;

/// A tab button: its image takes the active or the inactive colour.
class ButtonTab : public engine::Component {
public:
    std::vector<engine::Color> colors{{0.55f, 0.62f, 0.7f, 1}, {1, 1, 1, 1}};
    FIELDS(colors)
    void Activate(bool value);
};

/// One of the fixed heroes of the `myrdex` kind: its icon and the level it fights at.
class HeroRankDisplayItem : public engine::Component {
public:
    std::string icon = "Icon";
    std::string levelText = "Level";
    FIELDS(icon, levelText)
    void Setup(const HeroDatabase& database);
};

/// A result row: place or medal, flag, level badge, name, heroes, wave and time.
class PlayerRankItem : public engine::Component {
public:
    std::string rankIcon = "Medal";
    std::string rankText = "Place";
    std::string nameText = "Name";
    std::string waveText = "Wave";
    std::string timeText = "Time";
    std::string avatar = "Avatar";
    std::string vipIcon = "Vip";
    std::string borderMineObj = "Mine";
    std::vector<std::string> backgrounds{"BackMine", "BackGold", "BackSilver", "BackBronze", "Back"};
    std::vector<std::string> herosUsedItems{"Heroes/Hero1", "Heroes/Hero2", "Heroes/Hero3"};
    FIELDS(rankIcon, rankText, nameText, waveText, timeText, avatar, vipIcon, borderMineObj, backgrounds, herosUsedItems)

    std::string id;
    bool mine = false;
    int index = 0;
    int background = -1;  ///< The background shown.

    void Awake() override;
    void Setup(int rank, const PlayerRankStruct& data);
    void SetBackground(int index);
    void ShowProfile();
};

/// A row of the reward board: the place's medal, the gifts, and the player holding the place now.
class TournamentRewardItem : public engine::Component {
public:
    engine::TemplateRef rewardSource;
    std::string rewardParent = "Gifts";
    std::string playerNameText = "Name";
    std::string rankIcon = "Medal";
    std::vector<std::string> herosUsedItems{"Heroes/Hero1", "Heroes/Hero2", "Heroes/Hero3"};
    FIELDS(rewardSource, rewardParent, playerNameText, rankIcon, herosUsedItems)

    void Setup(const GiftList& gifts, const PlayerRankStruct* data, int topIndex);
    /// "Top 4", or "Top 6 - 50" for the rows beyond the fifth.
    static std::string TopLabel(int topIndex);

private:
    std::vector<engine::GameObject*> pool_;
};

/// The reward board of a page: one row per place, the last standing for places 6 to 50.
class BoardRewardTournament : public engine::Component {
public:
    std::string data = "RewardTournament";
    std::vector<std::string> tournamentRewardItems;
    std::string buttonClose = "Frame/Close";
    FIELDS(data, tournamentRewardItems, buttonClose)

    void Awake() override;
    void Setup(const std::vector<PlayerRankStruct>& top);
};

/// The board after a claim: the place reached and the gifts it brought (granted by the page).
class BoardNoticeRewardTournament : public engine::Component {
public:
    std::string rewardTournament = "RewardTournament";
    std::string describeText = "Frame/Describe";
    engine::TemplateRef giftItemSource;
    std::string giftItemParent = "Frame/Gifts";
    std::string buttonClose = "Frame/Close";
    FIELDS(rewardTournament, describeText, giftItemSource, giftItemParent, buttonClose)

    void Awake() override;
    void Setup(int topIndex);
    /// The line with the place large and cyan.
    static std::string DescribeText(int topIndex);

private:
    std::vector<engine::GameObject*> pool_;
};

/// A tournament page; NormalTournament and MyrdexTournament set its kind.
class TournamentPage : public engine::Component, public ITab {
public:
    engine::TemplateRef playerRankItemSource;
    std::string playerRankItemParent = "Results/List/Content";
    std::string list = "Results/List";
    std::string pinnedRow = "Results/Pinned";
    std::string noticeNoData = "Results/NoData";
    std::string progress = "Side/Progress";
    std::string durationText = "Side/Duration";
    std::string noticeText = "Side/Notice";
    std::string stageText = "Side/Stage";
    std::string buttonPlay = "Side/Play";
    std::string buttonClaim = "Side/Claim";
    std::string buttonReward = "Side/Rewards";
    std::string boardReward = "RewardPanel";        ///< A child of the board.
    std::string boardNoticeReward = "ClaimPanel";   ///< A child of the board.
    std::string rewardTournament = "RewardTournament";
    std::vector<std::string> heroesDisplay;          ///< `myrdex`: the cells of the two fixed heroes.
    FIELDS(playerRankItemSource, playerRankItemParent, list, pinnedRow, noticeNoData, progress, durationText, noticeText,
           stageText, buttonPlay, buttonClaim, buttonReward, boardReward, boardNoticeReward, rewardTournament, heroesDisplay)

    std::vector<PlayerRankStruct> playerDatas;  ///< The latest results that had any, best first.
    int stage = 0;
    bool started = false, ended = false;
    std::vector<HeroID> heroesUsed;
    /// Openings, and how far the last one got: "signin", "closed", "update", "offline", "shown", "reset".
    int openings = 0;
    std::string reached;
    bool claimable = false;

    virtual TournamentType kind() const = 0;
    bool canPlay() const { return started && !ended; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnBegin() override;
    void Play();
    void ClaimReward();
    void OpenBoardReward();

    /// The next tournament as a reset at `now` writes it.
    static TournamentSetup NewSetup(TournamentType kind, DateTime now);

private:
    void InitSetup();
    void OnGetData(int opening, TournamentData data);
    void GenerateSetup(int opening, const TournamentSetup& setup);
    void OnTime(int opening, const TournamentSetup& setup, DateTime now);
    void SetupReward(const std::map<std::string, int>& playerTops);
    void ResetTournament(DateTime now);
    void CloseBoard();
    void SetPlayLook(bool running);
    engine::Routine IEGeneratePlayers(std::vector<PlayerRankStruct> list);
    void GetTime(int opening, TournamentSetup setup);
    engine::Routine IECountTime(DateTime start, DateTime end);
    engine::GameObject* Board() const;

    std::vector<engine::GameObject*> rows_;
    engine::GameObject* ownRow_ = nullptr;
    engine::RoutineId building_, countTime_;
    struct TimeArrival {
        std::atomic<bool> loaded{false};
        DateTime time;
        int opening = 0;
        TournamentSetup setup;
    };
    std::shared_ptr<TimeArrival> time_;
    bool closePending_ = false;
};

class NormalTournament : public TournamentPage {
public:
    TournamentType kind() const override { return TournamentType::normal; }
};

class MyrdexTournament : public TournamentPage {
public:
    TournamentType kind() const override { return TournamentType::myrdex; }
};

class BoardTournament : public engine::Component, public IBoard {
public:
    std::vector<std::string> tabs;        ///< Child paths of the pages: `normal`, then `myrdex`.
    std::vector<std::string> buttonTabs;  ///< Child paths of their tab buttons.
    std::string posHint;                  ///< A scene path: the menu button the board flies to.
    FIELDS(tabs, buttonTabs, posHint)

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void SelectTab(int tabIndex);
    TournamentPage* Page(int index) const;
    /// Opens the chat popup on the room its chat button names.
    void JoinChat(const std::string& roomName);
};

/// The announcement of the tournaments, shown once they open to the player.
class BoardNoticeTournament : public engine::Component, public IBoard {
public:
    std::string posHint;
    std::string buttonView = "Frame/Body/View";
    FIELDS(posHint, buttonView)

    void Awake() override;
    void OnBegin() override {}
    void OnClose() override;
    void ViewGameMode();
};

/// The tournaments' card on the game-mode board: locked until the stage from which they open.
class GameModeTournamentItem : public engine::Component {
public:
    std::string lockObj = "Lock";
    std::string describeLockText = "Lock/Text";
    FIELDS(lockObj, describeLockText)
    bool unlocked() const;
    void Awake() override;
    void OnEnable() override { Setup(); }
    void Setup();
    void OpenBoardTournament();
};

}  // namespace redoubt
