#pragma once
// The data catalog: every unit, stage, reward, VIP level and avatar of the game, reached through one data
// asset, "ResourcesData" (content/data/ResourcesData.yaml).
//
// Heroes, enemies, guns and items are data assets of their own, listed by name (content/data/heroes/,
// enemies/, guns/, items/); stages, rewards, VIP levels and avatars are records inside the catalog. A
// look-up by identifier answers the first entry in list order with that identifier, or null.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "foundation/GunCatalog.h"
#include "foundation/Gifts.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Vip.h"

namespace redoubt {

/// One stage of a map list: the battle map's template and the preview on the world map.
class MapDatabase : public engine::DataAsset {
public:
    int stage = 0;
    engine::TemplateRef mapSource;
    engine::TemplateRef backgroundPreview;
    FIELDS(stage, mapSource, backgroundPreview)

    struct Mission {
        std::string text;
        bool done = false;
    };
    /// The three star missions of the stage at the level set up for the next battle: win, win while
    /// losing no more than the two-star margin of lives, win without losing a life; each done when the
    /// stage's stars at that level exceed its index.
    virtual std::vector<Mission> GetMissionDatas() const;
};

/// One avatar the player profile offers: a national flag.
class AvatarDatabase : public engine::DataAsset {
public:
    int index = 0;
    engine::SpriteRef avatar;
    redoubt::HeroID HeroID = redoubt::HeroID::none;
    bool UnlockAwake = true;  ///< Every flag can be chosen from the start.
    std::string flag;  ///< The flag's image name: a country's two-letter code in lower case, or a region's.
    FIELDS(index, avatar, HeroID, UnlockAwake, flag)
};

class ResourcesData : public engine::DataAsset {
public:
    std::vector<std::string> heroDatabases;  ///< Names of HeroDatabase assets.
    std::vector<std::string> enemyDatabases;
    std::vector<std::string> gunDatabases;
    GunDataAll gunDataAll;
    std::vector<std::string> itemDatabases;
    std::vector<RewardsVictory> rewardsVictories;  ///< One per stage, in stage order.
    std::vector<MapDatabase> mapDatabases;         ///< The stages of the world map.
    std::vector<MapDatabase> mapTournamentNormalDatabases;
    std::vector<MapDatabase> mapTryHeroDatabases;
    std::vector<std::string> questDatas;  ///< Names of quest assets.
    std::vector<VIPDatabase> vipDatabases;
    std::vector<AvatarDatabase> avatars;
    FIELDS(heroDatabases, enemyDatabases, gunDatabases, gunDataAll, itemDatabases, rewardsVictories, mapDatabases,
           mapTournamentNormalDatabases, mapTryHeroDatabases, questDatas, vipDatabases, avatars)

    /// The loaded catalog: the one set with SetInstance, else the asset "ResourcesData", loaded on first
    /// use (an empty catalog, after a logged error, when it cannot be loaded).
    static const ResourcesData& Instance();
    /// Makes a catalog the one Instance answers (null: back to the asset).
    static void SetInstance(const ResourcesData* catalog);
    /// Tells the saved progress what it takes from the catalog and the settings: the number of stages,
    /// the open-map switch and the level of the hero raptor. Done once at start; again after a reset.
    static void LinkSavedProgress();

    const HeroDatabase* GetHeroDatabase(HeroID id) const;
    const EnemyDatabase* GetEnemyDatabase(EnemyID id) const;
    const GunDatabase* GetGunDatabase(GunID id) const;
    const ItemDatabase* GetItemDatabase(ItemID id) const;
    const MapDatabase* GetMapDatabase(int stage) const;
    const MapDatabase* GetMapTournamentNormalDatabase(int stage) const;
    const MapDatabase* GetMapTryHeroDatabase(int stage) const;
    /// The entry of that level; a level above the last entry's position asks for the last position.
    const VIPDatabase* GetVIPDatabase(int level) const;
    /// The avatar of that index; an index above the last position asks for the last position.
    const AvatarDatabase* Avatars(int index) const;
    /// The rewards of a stage, by position (stage 1 is the first); null outside the list.
    const RewardsVictory* GetRewardsVictory(int map) const;

    const std::vector<const HeroDatabase*>& GetHeroDatabases() const;
    const std::vector<const EnemyDatabase*>& GetEnemyDatabase() const;
    const std::vector<const GunDatabase*>& GetGunDatabases() const;
    const GunDataAll& GetGunDataAll() const { return gunDataAll; }
    const std::vector<const ItemDatabase*>& GetItemDatabases() const;
    const std::vector<MapDatabase>& GetMapDatabases() const { return mapDatabases; }
    const std::vector<MapDatabase>& GetMapTournamentNormalDatabases() const { return mapTournamentNormalDatabases; }
    const std::vector<MapDatabase>& GetMapTryHeroDatabases() const { return mapTryHeroDatabases; }
    /// The quests, as the class that quests are made of (the menus' quest record).
    template <class Quest>
    std::vector<const Quest*> GetQuestDatas() const {
        std::vector<const Quest*> out;
        for (auto& name : questDatas)
            if (auto* q = engine::Content::Get().Data<Quest>(name)) out.push_back(q);
        return out;
    }
    const std::vector<VIPDatabase>& GetVIPDatabases() const { return vipDatabases; }
    const std::vector<AvatarDatabase>& ListAvatars() const { return avatars; }

    /// The number of world-map stages: the highest stage there is.
    int GetCountStage() const { return int(mapDatabases.size()); }
    int GetCountStageTournament() const { return int(mapTournamentNormalDatabases.size()); }

private:
    template <class T>
    const std::vector<const T*>& Resolve(const std::vector<std::string>& names,
                                         std::optional<std::vector<const T*>>& cache, const char* what) const;
    mutable std::optional<std::vector<const HeroDatabase*>> heroes_;
    mutable std::optional<std::vector<const EnemyDatabase*>> enemies_;
    mutable std::optional<std::vector<const GunDatabase*>> guns_;
    mutable std::optional<std::vector<const ItemDatabase*>> items_;
};

}  // namespace redoubt
