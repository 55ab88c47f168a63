#pragma once
// The burrowing enemy: it walks its road like any enemy but dives under the ground and comes up again,
// over and over. Under the ground its movement type is `underground`, so only attackers that can reach
// below the ground find it; a hit of any kind brings it up early.
#include <string>

#include "battle/Enemy.h"

namespace redoubt {

class ClipAnimation;

/// The dive cycle: up for `timeApear` seconds, then under for 2 seconds in which hits are forgotten, then
/// under until `timeDisapear` more seconds have passed or a hit calls it up.
class TKT17_Action : public engine::Component, public IObjectInit {
public:
    std::string stateApear = "apear";
    std::string stateDisapear = "disapear";
    std::string shadow;  ///< Child path of what shows only above ground; may be empty.
    std::string mound;   ///< Child path of what shows only under the ground; may be empty.
    std::string dust;    ///< Child path of the dust thrown up at each dive and rise; may be empty.
    bool underground = false;
    bool forceUp = false;
    FIELDS(stateApear, stateDisapear, shadow, mound, dust, underground, forceUp)

    void Init() override;
    void Apear();
    void Disapear();
    void Awake() override;

private:
    engine::Routine IEAction();
    void Puff();
    void Show(const std::string& path, bool on);
    ClipAnimation* clipAnimation = nullptr;
    Base_Data* base_Data = nullptr;
};

/// The burrower's data: its movement type follows the dive.
class TKT17_Data : public Enemy_Data {
public:
    MovementType movementType() const override;
    void Awake() override;

private:
    TKT17_Action* tKT17_Action = nullptr;
};

/// The burrower's health: every hit, harmful or not, asks it to surface.
class TKT17_Healthy : public Enemy_Healthy {
public:
    void TakeDamage(engine::Component* taker, float loss) override;
    void Awake() override;

private:
    TKT17_Action* tKT17_Action = nullptr;
};

}  // namespace redoubt
