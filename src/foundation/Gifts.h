#pragma once
// Rewards. Every reward of the game is a Gift: a small data asset that knows how many units it gives and
// what granting it changes. Reward lists hold GiftPacks (a gift's asset name and a count) and hand out fresh
// copies, so that counts are scaled on the copies and the assets stay as authored.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Ids.h"

namespace redoubt {

/// Declares Clone() for a gift kind: a member-wise copy of the same kind.
#define GIFT_CLONE(T) \
    std::unique_ptr<Gift> Clone() const override { return std::make_unique<T>(*this); }

class Gift : public engine::DataAsset {
public:
    int count = 0;                 ///< How many units the gift gives.
    engine::TemplateRef picture;   ///< What the gift preview shows.
    FIELDS(count, picture)

    virtual std::unique_ptr<Gift> Clone() const = 0;
    /// Grants the gift.
    virtual void Use() const {}
    /// The gift's kind as a text: the asset's name, and the identifier for hero and item gifts. Gifts of
    /// one type merge by adding their counts.
    virtual std::string GetGiftType() const { return assetName; }

    std::unique_ptr<Gift> CloneGift() const { return Clone(); }
};

/// Gold for the player.
class GoldGift final : public Gift {
public:
    GIFT_CLONE(GoldGift)
    void Use() const override;
};

/// Energy for the player.
class EnergyGift final : public Gift {
public:
    GIFT_CLONE(EnergyGift)
    void Use() const override;
};

/// A hero, unlocked unless it is owned already; the count does not matter.
class HeroGift final : public Gift {
public:
    HeroID heroID = HeroID::none;
    FIELDS_EXTEND(Gift, heroID)
    GIFT_CLONE(HeroGift)
    void Use() const override;
    std::string GetGiftType() const override;
};

/// Battlefield items added to those owned.
class ItemGift final : public Gift {
public:
    ItemID itemID = ItemID::clusterBomb;
    FIELDS_EXTEND(Gift, itemID)
    GIFT_CLONE(ItemGift)
    void Use() const override;
    std::string GetGiftType() const override;
};

/// Base lives for the running battle.
class HpGift final : public Gift {
public:
    GIFT_CLONE(HpGift)
    void Use() const override;
};

/// Money for the running battle.
class MoneyGift final : public Gift {
public:
    GIFT_CLONE(MoneyGift)
    void Use() const override;
};

/// VIP points, which may raise the player's level.
class VipPointGift final : public Gift {
public:
    GIFT_CLONE(VipPointGift)
    void Use() const override;
};

/// Battle-pass points, which may raise the battle-pass level.
class BattlePassPointGift final : public Gift {
public:
    GIFT_CLONE(BattlePassPointGift)
    void Use() const override;
};

/// Switches the advertisements off for good; the count does not matter.
class RemovalAdsGift final : public Gift {
public:
    GIFT_CLONE(RemovalAdsGift)
    void Use() const override;
};

/// A gift asset by name with the count a list gives of it.
struct GiftPack {
    std::string gift;  ///< The gift asset, e.g. "gifts/gold".
    int count = 0;
    FIELDS(gift, count)

    /// A fresh copy of the gift with the pack's count; null (and a logged error) when no gift has that name.
    std::unique_ptr<Gift> GetGift() const;
};

using GiftList = std::vector<std::unique_ptr<Gift>>;

/// The rewards of a victory with one star count.
struct GiftForStar {
    std::vector<GiftPack> giftVictories;         ///< Given on every such victory.
    std::vector<GiftPack> giftVictoriesOneTime;  ///< Given only with a new best star count.
    std::vector<GiftPack> giftVideos;            ///< Offered for watching an advertisement.
    int expBonus = 0;                            ///< Read by nothing; hero experience follows GetExpBonus.
    FIELDS(giftVictories, giftVictoriesOneTime, giftVideos, expBonus)
};

/// The victory rewards of one stage, by star count (index 0 for one star).
class RewardsVictory : public engine::DataAsset {
public:
    std::vector<GiftForStar> giftForStars;
    FIELDS(giftForStars)

    /// The gifts of a victory with `star` stars (1 to 3) at a level, counts × 1, 1.4 or 2.2 by the level;
    /// with the one-time gifts when `first` (a new best); without a new best the first energy gift gives a
    /// fifth of its count. Empty when the table has no entry for that star count.
    GiftList GetGifts(GameLevel gameLevel, int star, bool first) const;
    /// The gifts offered for an advertisement after such a victory, unscaled.
    GiftList GetGiftsVideo(int star) const;
    /// The experience each hero who fought earns: 0.2, 0.6 or 1.2 (by stars) × (500, 1000 or 1500 by level
    /// × (level index + 1) + 350 × stage + 200), and a fifth of it without a new best.
    static int GetExpBonus(int stage, GameLevel gameLevel, int star, bool first);
    static float LevelMultiplier(GameLevel gameLevel);
};

/// Supplies offered inside a battle; kept in the catalog, read by nothing.
class RewardsSupplies : public engine::DataAsset {
public:
    GiftPack giftGold;
    GiftPack giftHp;
    std::vector<GiftPack> giftItem;
    FIELDS(giftGold, giftHp, giftItem)
};

}  // namespace redoubt
