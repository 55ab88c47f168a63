/*
 * Grants each kind of gift by changing saved progress or the running battle, and builds the reward
 * lists of a victory. A list starts from GiftPacks: GetGift clones the named asset and puts the
 * pack's count on the clone, and the victory code then scales that clone. Nothing is granted while
 * a list is built; that happens when Use is called on its gifts.
 */
#include "foundation/Gifts.h"

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "foundation/Catalog.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"

namespace redoubt {

void GoldGift::Use() const { GameDatas::SetGold(GameDatas::Gold() + count); }
void EnergyGift::Use() const { GameDatas::SetEnergy(GameDatas::Energy() + count); }

void HeroGift::Use() const {
    if (const HeroDatabase* hero = ResourcesData::Instance().GetHeroDatabase(heroID)) hero->Unlock();
    else spdlog::error("{}: no hero {} in the catalog", assetName, NameOf(heroID));
}
std::string HeroGift::GetGiftType() const { return assetName + NameOf(heroID); }

void ItemGift::Use() const { GameDatas::SetQuantityItem(itemID, GameDatas::GetQuantityItem(itemID) + count); }
std::string ItemGift::GetGiftType() const { return assetName + NameOf(itemID); }

void HpGift::Use() const {
    // Battle gifts act through links, so without a handler set the gift changes nothing.
    if (auto& add = CatalogLinks::Get().addBattleLives) add(count);
}
void MoneyGift::Use() const {
    if (auto& add = CatalogLinks::Get().addBattleMoney) add(count);
}
void VipPointGift::Use() const { GameDatas::SetPlayerExpCurrent(GameDatas::playerExpCurrent() + count); }
void BattlePassPointGift::Use() const { GameDatas::SetBattlePassPoint(GameDatas::battlePassPoint() + count); }
void RemovalAdsGift::Use() const { GameDatas::SetRemovedAds(true); }

std::unique_ptr<Gift> GiftPack::GetGift() const {
    const Gift* asset = engine::Content::Get().Data<Gift>(gift);
    if (!asset) {
        spdlog::error("no gift named '{}'", gift);
        return nullptr;
    }
    // The asset is shared by the packs that name it, so the count goes on the clone.
    auto copy = asset->CloneGift();
    copy->count = count;
    return copy;
}

float RewardsVictory::LevelMultiplier(GameLevel gameLevel) {
    switch (gameLevel) {
        case GameLevel::normal: return 1.0f;
        case GameLevel::hard: return 1.4f;
        case GameLevel::veryHard: return 2.2f;
    }
    // Reached only by a value outside the three levels, which leaves counts unscaled.
    return 1.0f;
}

namespace {
void AddScaled(GiftList& out, const std::vector<GiftPack>& packs, float m) {
    for (auto& pack : packs)
        if (auto g = pack.GetGift()) {
            // The cast drops the fraction: 7 units at 2.2 give 15. A pack whose asset is missing
            // is skipped.
            g->count = int(m * float(g->count));
            out.push_back(std::move(g));
        }
}
}  // namespace

GiftList RewardsVictory::GetGifts(GameLevel gameLevel, int star, bool first) const {
    GiftList out;
    if (star < 1 || star > int(giftForStars.size())) {
        spdlog::error("{}: no rewards for {} stars", assetName, star);
        return out;
    }
    const GiftForStar& rewards = giftForStars[size_t(star - 1)];
    float m = LevelMultiplier(gameLevel);
    AddScaled(out, rewards.giftVictories, m);
    if (first) AddScaled(out, rewards.giftVictoriesOneTime, m);
    else
        for (auto& g : out)
            if (dynamic_cast<EnergyGift*>(g.get())) {
                // The cut comes after the level scaling and truncates again: 10 energy at veryHard
                // becomes 22, then 4. The break leaves later energy gifts whole.
                g->count = int(float(g->count) * 0.2f);
                break;
            }
    return out;
}

GiftList RewardsVictory::GetGiftsVideo(int star) const {
    GiftList out;
    if (star < 1 || star > int(giftForStars.size())) return out;
    for (auto& pack : giftForStars[size_t(star - 1)].giftVideos)
        if (auto g = pack.GetGift()) out.push_back(std::move(g));
    return out;
}

int RewardsVictory::GetExpBonus(int stage, GameLevel gameLevel, int star, bool first) {
    static constexpr float kStar[] = {0.2f, 0.6f, 1.2f};
    static constexpr float kBase[] = {500, 1000, 1500};
    int index = int(gameLevel);
    if (star < 1 || star > 3 || index < 0 || index > 2) return 0;
    float s = kStar[star - 1];
    float b = kBase[index];
    // With stage 10, level index 1 and 2 stars this is 0.6 × (1000 × 2 + 3500 + 200) = 3420;
    // without a new best the return gives 684.
    int x = int(s * (b * float(index + 1) + 350.0f * float(stage) + 200.0f));
    return first ? int(float(x) * 1.0f) : int(float(x) * 0.2f);
}

REGISTER_DATA(GoldGift)
REGISTER_DATA(EnergyGift)
REGISTER_DATA(HeroGift)
REGISTER_DATA(ItemGift)
REGISTER_DATA(HpGift)
REGISTER_DATA(MoneyGift)
REGISTER_DATA(VipPointGift)
REGISTER_DATA(BattlePassPointGift)
REGISTER_DATA(RemovalAdsGift)
REGISTER_DATA(RewardsVictory)
REGISTER_DATA(RewardsSupplies)

}  // namespace redoubt
