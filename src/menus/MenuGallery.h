#pragma once
// The developer scene of the stage-select, hero, inventory and hero rank-up boards: one button each, with
// the gold and energy counters above, so the driver and the tests reach every board by pointer alone.
#include <string>

#include "engine/scene/Registry.h"

namespace redoubt::menus {

class MenuGallery : public engine::Component {
public:
    std::string selectStage = "Menu/Panel/SelectStage";
    std::string heroes = "Menu/Panel/Heroes";
    std::string inventory = "Menu/Panel/Inventory";
    std::string upRank = "Menu/Panel/UpRank";
    std::string goldValue = "Menu/Header/Gold/Value", energyValue = "Menu/Header/Energy/Value";
    FIELDS(selectStage, heroes, inventory, upRank, goldValue, energyValue)

    void Awake() override;
    void Update() override;
};

}  // namespace redoubt::menus
