#pragma once
// The arena's boards. "BoardArena" runs one chain each time it opens: sign-in, version check, the arena
// switch, closing the player's room when due, collecting a closing result with its reward, placing the
// player in a room, and then the room: its members best first with the promotion and demotion lines, the
// own row kept in view, the rank strip, the room line and the countdown. Play checks the ban list, uploads
// the profile and opens the loadout board for an arena battle on the room's map.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Gifts.h"
#include "online/arena/ArenaRecords.h"

namespace redoubt {

/// The rewards of the league: for each rank, six lists by place band.
class ArenaReward : public engine::DataAsset {
public:
    struct RewardRank {
        std::vector<GiftPack> top1, top2, top3, top4_10, top11_39, top40_50;
        FIELDS(top1, top2, top3, top4_10, top11_39, top40_50)
        const std::vector<GiftPack>& Band(int top) const;
    };
    std::vector<RewardRank> rewardRanks;  ///< Index rank - 1.
    FIELDS(rewardRanks)

    /// Fresh copies of the band's gifts for a place in a room of that rank; empty outside the ranks.
    GiftList GetGift(int rank, int top) const;
    void Check(engine::DataCheck& check) const override;
    static const ArenaReward* Get(const std::string& name = "ArenaReward");
};

/// One rank badge: its picture by rank, a lock while out of reach, full size while highlighted.
class ArenaRankUI : public engine::Component {
public:
    std::string lockObj = "Lock";
    std::vector<std::string> images{"Badge"};
    std::vector<engine::SpriteRef> sprites;  ///< Index rank - 1.
    FIELDS(lockObj, images, sprites)

    void Active(bool active);
    void Highlight(bool highlight);
    void SetRank(int rank);
};

/// The strip of the ten badges, slid so that the current rank sits in its middle.
class ArenaRankSort : public engine::Component {
public:
    std::string body = "Body";
    std::string rankText = "RankName";
    FIELDS(body, rankText)

    void SetRank(int rank);
    engine::Routine IESetRank(int rank);
    int rank() const { return rank_; }

private:
    int rank_ = 0;
};

/// A member's row: place or medal, flag, level badge, name, heroes, wave and time, and the mark of the
/// rank change the place would bring.
class ArenaPlayerItem : public engine::Component {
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
    std::vector<std::string> herosUsedItems{"Heroes/Hero1", "Heroes/Hero2"};
    std::vector<std::string> rankPlusObjs{"Up", "Down"};
    FIELDS(rankIcon, rankText, nameText, waveText, timeText, avatar, vipIcon, borderMineObj, backgrounds,
           herosUsedItems, rankPlusObjs)

    std::string id;
    bool mine = false;
    int index = 0;

    void Awake() override;
    void Setup(int place, int rankPlus, const Arena::RankData::Room::PlayerData& data);
    /// Opens the profile of the row's player.
    void ShowProfile();
};

/// The line between the promoted and the staying rows, or the staying and the demoted.
class ArenaBarrierItem : public engine::Component {
public:
    std::string describe = "Text";
    std::string upObj = "Up";
    std::string downObj = "Down";
    FIELDS(describe, upObj, downObj)
    void Setup(int rankPlus);
};

/// The panel of a collected result: old and new badge, the place, the gifts (already granted).
class BoardRewardArena : public engine::Component {
public:
    engine::TemplateRef giftItemSource;
    std::string giftItemParent = "Frame/Gifts";
    std::string ui = "Frame/Ranks/New";
    std::string uiOld = "Frame/Ranks/Old";
    std::string rankText = "Frame/RankName";
    std::string describeText = "Frame/Describe";
    std::string noticeText = "Frame/Notice";
    std::string arrow = "Frame/Ranks/Arrow";
    std::string buttonClose = "Frame/Claim";
    FIELDS(giftItemSource, giftItemParent, ui, uiOld, rankText, describeText, noticeText, arrow, buttonClose)

    void Awake() override;
    void Setup(int rank, int rankPlus, int top, GiftList gifts);
    void Close();
    void PlaySound(const std::string& soundName);
    const GiftList& gifts() const { return gifts_; }
    /// The state the panel played: "rank_up", "rank_noChange" or "rank_down".
    const std::string& state() const { return state_; }

private:
    engine::Routine IEShow(int rankPlus);
    GiftList gifts_;
    std::vector<engine::GameObject*> pools_;
    std::string state_;
};

/// The rules panel: six rules with the league's numbers, and per rank the rewards by place band.
class BoardInformationArena : public engine::Component {
public:
    std::string rulesText = "Frame/List/Content/Rules";
    std::string buttonClose = "Frame/Close";
    std::string reward = "ArenaReward";
    FIELDS(rulesText, buttonClose, reward)
    void Awake() override;
    void Setup();
    static std::string RulesText();
};

/// The heading of a rank's section in the rules panel; its rank is its section's place among its siblings.
class ArenaRankTitle : public engine::Component {
public:
    std::string ui = "Badge";
    std::string nameText = "Name";
    FIELDS(ui, nameText)
    int rank() const;
    void Awake() override { Setup(); }
    void Setup();
};

/// One place band of one rank in the rules panel.
class RewardInfomationItem : public engine::Component {
public:
    engine::TemplateRef giftItemSource;
    std::string giftItemParent = "Gifts";
    std::string titleText = "Title";
    int topX = 1, topY = 1;
    FIELDS(giftItemSource, giftItemParent, titleText, topX, topY)
    void Start() override { Setup(); }
    void Setup();
    static std::string Title(int topX, int topY);

private:
    std::vector<engine::GameObject*> pools_;
};

/// A fixed list of gifts in the rules panel: the best the league pays, shown above the ranks.
class RewardMaxInfomationItem : public engine::Component {
public:
    engine::TemplateRef giftItemSource;
    std::string giftItemParent = "Gifts";
    std::vector<GiftPack> giftPacks;
    FIELDS(giftItemSource, giftItemParent, giftPacks)
    void Start() override { Setup(); }
    void Setup();
    const GiftList& gifts() const { return gifts_; }

private:
    std::vector<engine::GameObject*> pools_;
    GiftList gifts_;
};

class BoardArena : public engine::Component, public IBoard {
public:
    engine::TemplateRef playerItemSource;
    engine::TemplateRef barrierItemSource;
    std::string playerItemParent = "Frame/Body/List/Content";
    std::string list = "Frame/Body/List";
    std::string pinnedRow = "Frame/Body/Pinned";
    std::string noticeNoData = "Frame/Body/NoData";
    std::string noticeText = "Frame/Body/Side/Notice";
    std::string roomText = "Frame/Body/Side/Room";
    std::string durationText = "Frame/Body/Side/Duration";
    std::string progress = "Frame/Body/Side/Progress";
    std::string buttonPlay = "Frame/Body/Side/Play";
    std::string buttonRules = "Frame/Body/Side/Rules";
    std::string rankSort = "Frame/Body/RankSort";
    std::string boardReward = "RewardPanel";
    std::string boardInformation = "InfoPanel";
    std::string arenaReward = "ArenaReward";
    FIELDS(playerItemSource, barrierItemSource, playerItemParent, list, pinnedRow, noticeNoData, noticeText, roomText,
           durationText, progress, buttonPlay, buttonRules, rankSort, boardReward, boardInformation, arenaReward)

    int stageSelected = 0;
    /// Openings of the chain, and how far the last one got ("closed", "update", "maintenance", "offline", "room").
    int chains = 0;
    std::string reached;

    void Awake() override;
    void LateUpdate() override;
    void OnBegin() override;
    void OnClose() override;
    void Play();
    /// The marks and barrier lines of a member list of n in a rank: for each row, its mark, and whether a
    /// barrier line follows it (+1 after the last promoted row, -1 before the first demoted one).
    struct Line {
        int rankPlus = 0;
        int barrierAfter = 0;
    };
    static std::vector<Line> Lines(int count, int rank);

private:
    void Step2SignIn(int chain);
    void Step3Version(int chain);
    void Step4Switch(int chain);
    void Step5CloseOut(int chain);
    void Step7Place(int chain, std::optional<Arena::RankData::Room::ResultData> result);
    void ShowRoom(int chain, std::optional<Arena::RankData::Room::ResultData> result, int rank, int room, int duration,
                  std::optional<Arena::RankData::RoomRecord> record);
    void ShowDisconnected();
    void Reset();
    void Close();
    void BuildList(const Arena::RankData::RoomRecord& record, int rank);
    engine::Routine IECountTime(DateTime start, DateTime end);
    engine::Routine IECancelOffer(int chain);
    bool Current(int chain) const { return chain == chains && shown_; }

    std::vector<engine::GameObject*> playerRows_, barrierRows_;
    engine::GameObject* ownRow_ = nullptr;
    engine::RoutineId countdown_, cancelOffer_;
    bool shown_ = false;
};

}  // namespace redoubt
