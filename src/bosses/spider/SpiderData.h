#pragma once
// The stats of a spider's pod: its own record (health, weapon damage and range), scaled at every spawn by
// the same factors as the spider that carries it, so a pod grows with the level and the stage as its boss does.
#include "battle/Enemy.h"

namespace redoubt {

class SpiderPartData : public Base_Data, public IMovementData, public IObjectInit {
public:
    MovementType movementType() const override { return MovementType::road; }
    /// A fresh copy of the record scaled by the spider's factors, then full health.
    void Init() override;
};

}  // namespace redoubt
