#pragma once
// The guided steps of the battle: each leads the player through one action of the battle controls (build
// a gun from the bar, upgrade a built gun, call the offered wave), usually holding the battle's time
// while it waits, making only the one control usable, paying for the action, and pointing at the control
// with the hint hand. Scripts await the routines; the start methods run them on the step's own object.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"
#include "foundation/Ids.h"

namespace redoubt {

class GunPoint;
class Hand;
class GameTutorials_TalkHandle;

class GameTutorials_GunHandle : public engine::Component {
public:
    std::string hand = "Hints/Hand";  ///< Scene path of the hint hand.
    FIELDS(hand)

    GameTutorials_TalkHandle* talkHandle = nullptr;

    /// A soft hint at a gun's bar slot, without holding the battle: ends at the first touch.
    engine::RoutineId HintBuild(GunID gunID);
    engine::Routine IEHintBuild(GunID gunID);
    /// Only for a gun the battle has; otherwise nothing starts (a null id).
    engine::RoutineId BuildGun(GunID gunID, GunPoint* gunPoint, std::vector<GunPoint*> gunPoints);
    engine::Routine IEBuildGun(GunID gunID, GunPoint* gunPoint, std::vector<GunPoint*> gunPoints);
    engine::RoutineId UpgradeGun(GunPoint* gunPoint);
    engine::Routine IEUpgradeGun(GunPoint* gunPoint);

    /// The map's gun points that are taken or switched off.
    static int GetGunBuildingOn();
    static std::string GetTextBuildGun(GunID gunID);

    Hand* GetHand() const;
    void Awake() override;
};

class GameTutorials_NextWave : public engine::Component {
public:
    std::string hand = "Hints/Hand";
    FIELDS(hand)

    engine::RoutineId NextWave(bool force);
    /// Points at a wave marker while a wave is offered; without `force` any touch ends it too.
    engine::Routine IENextWave(bool force);
};

/// Waits on a scripted camera view until it has arrived.
engine::Routine WaitCameraView(engine::RoutineId view);

}  // namespace redoubt
