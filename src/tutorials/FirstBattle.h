#pragma once
// The first battle as a lesson, and the guided steps it adds to those of BattleSteps.h: walk a hero, use
// a hero's skill, drop an item. Stage 1 at the normal level of the normal mode plays it: an opening group
// marches in before any wave, the player builds a mini gun while the battle stands still, the map's own
// guns appear, the player calls the first waves, upgrades the mini gun as armour comes near, walks the
// hero, turns her skill on a tank that cannot die before it reaches the mini gun, and drops a bomber strike
// on the marker; the transport then lifts off and the battle runs on unguided to its closing line. Each
// guided step is skipped once its saved key says the player has done it (Lessons.h).
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "foundation/Ids.h"

namespace redoubt {

class GameTutorials_GunHandle;
class GameTutorials_NextWave;
class GameTutorials_TalkHandle;
class GunPoint;
class Hand;
class ItemTableItem;

class GameTutorials_HeroHandle : public engine::Component {
public:
    std::string hand = "Hints/Hand";
    FIELDS(hand)

    GameTutorials_TalkHandle* talkHandle = nullptr;

    engine::RoutineId SetDestination(int index, engine::Vec3 position);
    /// Leads the player to drag the slot's hero to a point of the battle world.
    engine::Routine IESetDestination(int index, engine::Vec3 position);
    engine::RoutineId UseSkill(int index, engine::Vec3 position);
    /// Leads the player to drag the slot's skill onto a hint point (`position` is already on the screen).
    engine::Routine IEUseSkill(int index, engine::Vec3 position);

    void Awake() override;
};

class GameTutorials_ItemsHandle : public engine::Component {
public:
    std::string hand = "Hints/Hand";
    FIELDS(hand)

    /// Readies the item bar for a later item lesson: one slot with the item, no uses, the bar hidden with
    /// its swap button shown but inactive, and uses that take nothing from the saved stock.
    ItemTableItem* ShowOnlyItem(ItemID itemID);
    engine::RoutineId UseItems(ItemID itemID, engine::Vec3 position);
    /// Leads the player to drag the item onto a point of the battle world; a drop farther than 3 away is
    /// cancelled and the step waits on.
    engine::Routine IEUseItems(ItemID itemID, engine::Vec3 position);
};

class Tutorial_Map1 : public engine::Component {
public:
    /// The map's gun points the build step lights, in order; the second is the mini gun's.
    std::vector<std::string> gunPoints{"GunPointMain", "GunPoint (2)", "GunPoint (5)",  "GunPoint (13)",
                                       "GunPoint (15)", "GunPoint (17)", "GunPoint (21)", "GunPoint (24)"};
    std::string miniGunPoint = "GunPoint (2)";
    int step = 0;  ///< The script's step under way (0 before it starts), for the driver and the tests.
    bool running = false;
    FIELDS(gunPoints, miniGunPoint, step, running)

    GameTutorials_GunHandle* gunHandle = nullptr;
    GameTutorials_NextWave* nextWave = nullptr;
    GameTutorials_HeroHandle* heroHandle = nullptr;
    GameTutorials_TalkHandle* talkHandle = nullptr;
    GameTutorials_ItemsHandle* itemsHandle = nullptr;
    bool pauseCallEnemiesBegin = false;

    static bool Runs();
    void Awake() override;
    void Start() override;
    /// A battle that ends in the middle of the lesson ends it: the hand, the speaker and the hold go away.
    void Update() override;

    engine::Routine IEAction();
    /// The opening group: 12 enemies on the first road, their motors kept in `motors`.
    engine::Routine IECallEnemiesBegin();
    engine::Routine IECheckEndGame();

private:
    /// Runs a guided step unless the player has done it, then marks it done.
    engine::Routine Guided(std::string_view key, engine::Routine routine);
    engine::Routine IEShipEnd();
    engine::RoutineId action_{};
    std::vector<engine::ObjectId> motors;  ///< The opening group sent so far; it outlives the script's steps.
};

/// Stage 5: a player fighting with one hero, who has not unlocked Dr. Lancer, gets him lent for the battle.
class Tutorial_Map5 : public engine::Component {
public:
    GameTutorials_TalkHandle* talkHandle = nullptr;
    bool lent = false;

    void Awake() override;
    void Start() override;
    engine::Routine IEAction();
};

}  // namespace redoubt
