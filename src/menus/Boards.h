#pragma once
// Boards the menu opens by itself at start: the reward box of a reward notification that came due, the
// one-time thank-you present, and the VIP board with its level-up panel.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Gifts.h"

namespace redoubt {

/// Passes the board stack's calls on to a board's own component when the board's object also carries the
/// plain board (its close button and sounds), which the stack tells first.
inline void HookBoard(engine::Component& self, IBoard& board) {
    if (auto* basic = self.gameObject().Get<BasicBoard>()) {
        basic->onBegin = [&board] { board.OnBegin(); };
        basic->onClose = [&board] { board.OnClose(); };
    }
}

/// The reward box: a tap opens it; when it has opened, the presents of the notification that came due
/// are shown and granted, and the continue button follows two seconds later.
class BoardFirstReward : public engine::Component, public IBoard {
public:
    struct GiftPacks {
        std::vector<GiftPack> giftPacks;
        FIELDS(giftPacks)
    };
    std::vector<GiftPacks> allGiftPacks;
    engine::TemplateRef giftItemSource;
    std::string giftParent = "Frame/Body/Gifts";
    std::string buttonUnbox = "Frame/Body/Unbox";
    std::string buttonContinue = "Frame/Body/Continue";
    std::string box = "Frame/Body/Box";
    std::string stateUnbox = "open";
    FIELDS(allGiftPacks, giftItemSource, giftParent, buttonUnbox, buttonContinue, box, stateUnbox)

    std::vector<engine::GameObject*> giftItemObjs;
    bool claimedReward = false;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void Unbox();
    void GetReward();
    void ActiveContinue();
    void ClipAnimation_Complete(const std::string& animationName);

private:
    engine::GameObject* Part(const std::string& path) const;
    engine::Routine IEUnbox();
    engine::Routine IEContinue();
};

/// The thank-you present: `bonus` gold, once per saved game.
class BoardThankYou : public engine::Component, public IBoard {
public:
    std::string posHint;  ///< A scene path: the button that reopens the board.
    std::string rewardText = "Frame/Body/Reward";
    std::string buttonClaim = "Frame/Body/Claim";
    int bonus = 300;
    FIELDS(posHint, rewardText, buttonClaim, bonus)

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void Setup();
    void ClaimReward();
};

/// The VIP board: one row per level; the rows follow the player's VIP points themselves.
class BoardVIP : public engine::Component, public IBoard {
public:
    void OnBegin() override {}
    void OnClose() override {}
};

/// The "* line\n" list of a VIP level's benefits.
std::string VipBenefitText(int level);

/// One VIP level's row: its level is its index among its siblings plus 1.
class VIPItem : public engine::Component {
public:
    std::string titleText = "Title";
    std::string describeText = "Describe";
    std::string pointRequireText = "Require/Value";
    std::string vipIcon = "Icon";
    std::string pointRequireObj = "Require";
    std::string ownObj = "Own";
    std::string bgOwnObj = "OwnBack";
    FIELDS(titleText, describeText, pointRequireText, vipIcon, pointRequireObj, ownObj, bgOwnObj)

    int vipLevel() const;
    void Start() override;
    void Setup();
    void OnPlayerExpCurrentChanged(const std::any& payload);
};

/// The VIP level-up panel, shown over the menu for the level just reached.
class BoardUnlockVIP : public engine::Component {
public:
    std::string titleText = "Frame/Name";
    std::string describeText = "Frame/Describe";
    std::string vipIcon = "Frame/Icon";
    std::string close = "Frame/OK";
    FIELDS(titleText, describeText, vipIcon, close)
    void Awake() override;
    void Show();
};

}  // namespace redoubt
