/*
 * Answers look-ups in the game's data catalog and feeds the saved progress the few facts it needs
 * from it. Units and items are listed by asset name, so their getters go through Resolve, which
 * loads a list on first use and keeps the pointers; stages, VIP levels, avatars and rewards are
 * records searched in place. Linking the saved progress happens during static initialisation, and
 * the linked functions ask Instance afresh on each call, so they follow a catalog swapped in
 * later.
 */
#include "foundation/Catalog.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/Settings.h"
#include "foundation/TextTags.h"

namespace redoubt {

namespace {
// Borrowed, not owned: a catalog set here must outlive its use, or be replaced with null first.
const ResourcesData* g_instance = nullptr;

template <class T, class Key, class Get>
const T* FirstOf(const std::vector<const T*>& list, Key key, Get get) {
    for (const T* e : list)
        if (get(*e) == key) return e;
    return nullptr;
}

const MapDatabase* MapOf(const std::vector<MapDatabase>& list, int stage) {
    for (auto& m : list)
        if (m.stage == stage) return &m;
    return nullptr;
}
}  // namespace

// Stars and the two-star margin are read for the same level, so text and done marks agree. With 2
// stars the tests 2 > 0 and 2 > 1 hold and 2 > 2 fails: the first two missions are done, the third
// is not.
std::vector<MapDatabase::Mission> MapDatabase::GetMissionDatas() const {
    auto& links = CatalogLinks::Get();
    GameLevel level = links.Level();
    int s = GameDatas::GetStarsStage(stage, level);
    return {
        {links.Text("stage_mission_1"), s > 0},
        {tags::FormatText(links.Text("stage_mission_2"), {tags::Number(links.Healthy2Star(level))}), s > 1},
        {links.Text("stage_mission_3"), s > 2},
    };
}

const ResourcesData& ResourcesData::Instance() {
    if (g_instance) return *g_instance;
    // The empty fallback is not remembered as the instance, so each later call asks the content
    // again.
    if (auto* r = engine::Content::Get().Data<ResourcesData>("ResourcesData")) return *r;
    static const ResourcesData empty;
    return empty;
}

void ResourcesData::SetInstance(const ResourcesData* catalog) { g_instance = catalog; }

void ResourcesData::LinkSavedProgress() {
    auto& links = GameDatas::links();
    links.stageCount = [] { return Instance().GetCountStage(); };
    links.openMap = [] { return GameSettings::OpenMap(); };
    links.raptorLevel = [] {
        // The hero entry is looked up when the level is asked for, not when the link is made; a
        // catalog without a raptor entry falls back to the level in the saved progress.
        const HeroDatabase* raptor = Instance().GetHeroDatabase(HeroID::raptor);
        return raptor ? raptor->level() : GameDatas::GetLevelHero(HeroID::raptor);
    };
}

namespace {
// The comma expression exists for its side effect: initialising this constant makes the links
// without an explicit call.
const bool kLinked = (ResourcesData::LinkSavedProgress(), true);
}  // namespace

template <class T>
const std::vector<const T*>& ResourcesData::Resolve(const std::vector<std::string>& names,
                                                    std::optional<std::vector<const T*>>& cache,
                                                    const char* what) const {
    // The cache is filled once per catalog object, so names added to the list afterwards are not
    // picked up. Names that fail to load or have another type are left out, which keeps null out
    // of the result but means a position in it need not match the position in the names.
    if (!cache) {
        cache.emplace();
        for (auto& name : names) {
            const engine::DataAsset* asset = engine::Content::Get().LoadData(name);
            if (!asset) continue;  // the content reported why
            if (auto* t = dynamic_cast<const T*>(asset)) cache->push_back(t);
            else spdlog::error("ResourcesData: '{}' is not {}", name, what);
        }
    }
    return *cache;
}

const std::vector<const HeroDatabase*>& ResourcesData::GetHeroDatabases() const {
    return Resolve(heroDatabases, heroes_, "a hero entry");
}
const std::vector<const EnemyDatabase*>& ResourcesData::GetEnemyDatabase() const {
    return Resolve(enemyDatabases, enemies_, "an enemy entry");
}
const std::vector<const GunDatabase*>& ResourcesData::GetGunDatabases() const {
    return Resolve(gunDatabases, guns_, "a gun entry");
}
const std::vector<const ItemDatabase*>& ResourcesData::GetItemDatabases() const {
    return Resolve(itemDatabases, items_, "an item entry");
}

const HeroDatabase* ResourcesData::GetHeroDatabase(HeroID id) const {
    return FirstOf(GetHeroDatabases(), id, [](auto& e) { return e.heroID; });
}
const EnemyDatabase* ResourcesData::GetEnemyDatabase(EnemyID id) const {
    return FirstOf(GetEnemyDatabase(), id, [](auto& e) { return e.enemyID; });
}
const GunDatabase* ResourcesData::GetGunDatabase(GunID id) const {
    return FirstOf(GetGunDatabases(), id, [](auto& e) { return e.gunID; });
}
const ItemDatabase* ResourcesData::GetItemDatabase(ItemID id) const {
    return FirstOf(GetItemDatabases(), id, [](auto& e) { return e.itemID; });
}

const MapDatabase* ResourcesData::GetMapDatabase(int stage) const { return MapOf(mapDatabases, stage); }
const MapDatabase* ResourcesData::GetMapTournamentNormalDatabase(int stage) const {
    return MapOf(mapTournamentNormalDatabases, stage);
}
const MapDatabase* ResourcesData::GetMapTryHeroDatabase(int stage) const { return MapOf(mapTryHeroDatabases, stage); }

const VIPDatabase* ResourcesData::GetVIPDatabase(int level) const {
    // Only the upper side is limited: with 5 records, level 9 becomes 4, and the record whose own
    // level is 4 is returned wherever it stands. An empty list turns the level into -1 or less.
    level = std::min(level, int(vipDatabases.size()) - 1);
    for (auto& v : vipDatabases)
        if (v.level == level) return &v;
    return nullptr;
}

const AvatarDatabase* ResourcesData::Avatars(int index) const {
    index = std::min(index, int(avatars.size()) - 1);
    for (auto& a : avatars)
        if (a.index == index) return &a;
    return nullptr;
}

const RewardsVictory* ResourcesData::GetRewardsVictory(int map) const {
    // Stages count from 1 and positions from 0, so with 3 records map 3 reads position 2, while 0
    // and 4 answer null.
    if (map < 1 || map > int(rewardsVictories.size())) return nullptr;
    return &rewardsVictories[size_t(map - 1)];
}

REGISTER_DATA(ResourcesData)
REGISTER_DATA(MapDatabase)
REGISTER_DATA(AvatarDatabase)

}  // namespace redoubt
