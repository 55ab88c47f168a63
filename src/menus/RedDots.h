#pragma once
// Red dots on the menu's buttons: a dot listens for one event of the bus and shows while its payload says
// that something waits to be claimed or spent there. GameMenu_Notice posts the first values when the menu
// starts and again whenever what they depend on changes.
#include <any>

#include "engine/scene/Registry.h"
#include "foundation/Events.h"
#include "foundation/Ids.h"

namespace redoubt {

class GameMenu_Notice : public engine::Component {
public:
    std::string battlePassItems;  ///< A scene path: the rows of battle-pass rewards, when the menu has them.
    FIELDS(battlePassItems)

    void Start() override;
    void PushNoticeUpgradeHero(bool separate);
    void PushNoticeClaimQuest();
    void PushNoticeClaimQuest(QuestType type);
    void PushNoticeWatchAdsReward();
    void PushNoticeClaimBattlePass();
    void OnPointsUpgradeSkillHeroChanged(const std::any& payload);
    void OnQuestItemChanged(const std::any& payload);
    void OnTimeAdsRewardChanged(const std::any& payload);
    void OnBattlePassChanged(const std::any& payload);
};

/// A red dot: its first child, shown exactly while the last payload of its event was true.
class NoticeNode : public engine::Component {
public:
    EventID eventID = EventID::None;
    FIELDS(eventID)

    void Awake() override;
    virtual void OnEvent(const std::any& payload);
    bool shown() const;

protected:
    void ShowDot(bool on);
    engine::ObjectId body_;
};

/// A dot for one hero's unspent skill points (`none`: any hero).
class NoticeNodeHero : public NoticeNode {
public:
    HeroID heroID = HeroID::none;
    FIELDS_EXTEND(NoticeNode, heroID)
    void OnEvent(const std::any& payload) override;
};

/// A dot for one group's claimable quests (`none`: any group).
class NoticeNodeQuest : public NoticeNode {
public:
    QuestType questType = QuestType::none;
    FIELDS_EXTEND(NoticeNode, questType)
    void OnEvent(const std::any& payload) override;
};

}  // namespace redoubt
