/*
 * Turns the state of heroes, quests, the ad reward and the battle pass into posts on the event
 * bus, and switches dots on or off from those posts. GameMenu_Notice recomputes a value from
 * current data on each push and keeps no copy of it. The dots subscribe in Awake, while the first
 * posts wait for Start. Hero and quest posts pair a key with a bool, and the subclass dots filter
 * by that key before handing the bool to NoticeNode.
 */
#include "menus/RedDots.h"

#include "engine/scene/Scene.h"
#include "foundation/Catalog.h"
#include "foundation/DateTime.h"
#include "foundation/GameDatas.h"
#include "foundation/HeroCatalog.h"
#include "menus/BattlePass.h"
#include "menus/Quests.h"
#include "menus/Shop.h"

namespace redoubt {

REGISTER_COMPONENT(GameMenu_Notice)
REGISTER_COMPONENT(NoticeNode)
REGISTER_COMPONENT(NoticeNodeHero)
REGISTER_COMPONENT(NoticeNodeQuest)

// ---- the posts

void GameMenu_Notice::Start() {
    // Runs before the subscription below, so nothing posted on that event during this first pass
    // re-enters the handler.
    PushNoticeUpgradeHero(true);
    EventDispatcher<>::AddEvent(EventID::PointsUpgradeSkillHeroChanged, {this, &GameMenu_Notice::OnPointsUpgradeSkillHeroChanged});
    PushNoticeClaimQuest();
    for (EventID id : {EventID::QuestItemChanged, EventID::GoldChanged, EventID::UnlockHeroChanged})
        EventDispatcher<>::AddEvent(id, {this, &GameMenu_Notice::OnQuestItemChanged});
    PushNoticeWatchAdsReward();
    EventDispatcher<>::AddEvent(EventID::TimeAdsRewardChanged, {this, &GameMenu_Notice::OnTimeAdsRewardChanged});
    PushNoticeClaimBattlePass();
    for (EventID id : {EventID::BattlePassLevelChanged, EventID::BattlePassPointChanged, EventID::BattlePassClaim})
        EventDispatcher<>::AddEvent(id, {this, &GameMenu_Notice::OnBattlePassChanged});
    // The shop's video gold, before the shop board has ever been opened.
    EventDispatcher<>::PostEvent(EventID::WatchVideoShopChanged, GoldShopItemVideo::claimable());
}

void GameMenu_Notice::PushNoticeUpgradeHero(bool separate) {
    bool any = false;
    for (const HeroDatabase* h : ResourcesData::Instance().GetHeroDatabases()) {
        if (!h) continue;
        if (separate) h->PostEventPointUpgradeChanged();
        // No early exit once one hero has points: with `separate` set, the remaining heroes must
        // still post their own state.
        any = any || h->hasPointUpgrade();
    }
    EventDispatcher<>::PostEvent(EventID::PointsUpgradeSkillHeroChanged, std::pair<HeroID, bool>{HeroID::none, any});
}

void GameMenu_Notice::OnPointsUpgradeSkillHeroChanged(const std::any& payload) {
    auto* p = std::any_cast<std::pair<HeroID, bool>>(&payload);
    // The total goes out on the same event this handler listens to, keyed `none`. Ignoring that
    // key ends the recursion: a post for one hero triggers one total, and the total triggers
    // nothing.
    if (p && p->first != HeroID::none) PushNoticeUpgradeHero(false);
}

void GameMenu_Notice::PushNoticeClaimQuest() {
    for (QuestType t : {QuestType::none, QuestType::daily, QuestType::battle, QuestType::general, QuestType::heroes})
        PushNoticeClaimQuest(t);
}

void GameMenu_Notice::PushNoticeClaimQuest(QuestType type) {
    bool flag = false;
    for (const QuestData* q : QuestDatas()) {
        if (type != QuestType::none && q->questType != type) continue;
        // Must precede the claim tests, since a renewal clears both claims and resets the counter.
        // As a separate statement it also runs for matching quests after `flag` is already true.
        q->CheckQuest();
        flag = flag || q->canClaim() || q->canClaimByAds();
    }
    EventDispatcher<>::PostEvent(EventID::QuestChanged, std::pair<QuestType, bool>{type, flag});
}

void GameMenu_Notice::OnQuestItemChanged(const std::any&) { PushNoticeClaimQuest(); }

void GameMenu_Notice::PushNoticeWatchAdsReward() {
    EventDispatcher<>::PostEvent(EventID::AdsRewardChanged, GameDatas::timeAdsReward() < DateTime::Now());
}

void GameMenu_Notice::OnTimeAdsRewardChanged(const std::any&) { PushNoticeWatchAdsReward(); }

void GameMenu_Notice::PushNoticeClaimBattlePass() {
    // The rows stand for the levels of the reward table; the board may not have been opened yet, so the
    // table itself is asked.
    EventDispatcher<>::PostEvent(EventID::ClaimBattlePassChanged, battlepass::AnyClaimable());
}

void GameMenu_Notice::OnBattlePassChanged(const std::any&) { PushNoticeClaimBattlePass(); }

// ---- the dots

void NoticeNode::Awake() {
    // An id is kept instead of a pointer and looked up on each use, so a missing child makes
    // ShowDot do nothing and shown() return false.
    if (!gameObject().children().empty()) body_ = gameObject().children().front()->id();
    EventDispatcher<>::AddEvent(eventID, Listener(this, "OnEvent", [this](const std::any& p) { OnEvent(p); }));
}

void NoticeNode::ShowDot(bool on) {
    if (engine::GameObject* b = engine::Scene::Get(body_)) b->SetActive(on);
}

bool NoticeNode::shown() const {
    engine::GameObject* b = engine::Scene::Get(body_);
    return b && b->activeSelf();
}

void NoticeNode::OnEvent(const std::any& payload) {
    if (auto* v = std::any_cast<bool>(&payload)) ShowDot(*v);
}

void NoticeNodeHero::OnEvent(const std::any& payload) {
    // Keys match exactly, so a `none` dot reacts only to the total. The bool is rewrapped as the
    // plain payload the base expects.
    if (auto* p = std::any_cast<std::pair<HeroID, bool>>(&payload); p && p->first == heroID) NoticeNode::OnEvent(p->second);
}

void NoticeNodeQuest::OnEvent(const std::any& payload) {
    if (auto* p = std::any_cast<std::pair<QuestType, bool>>(&payload); p && p->first == questType) NoticeNode::OnEvent(p->second);
}

}  // namespace redoubt
