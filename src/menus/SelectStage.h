#pragma once
// The last board before a battle started from the menu ("BoardSelectStage"): the battle that GameSetup
// describes, the stars won there, the stage's map and its three star missions, and the gun and item
// pickers. Its play button loads the battle through the loading curtain. Every route into a battle writes
// GameSetup first and then opens this board; the board never writes GameSetup.
//
// "BoardInventory" carries the same two pickers without a play button.
#include <any>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Ids.h"

namespace redoubt::menus {

class GunInventory;
class ItemInventory;

/// One star-mission row: its text, a tick when passed, and the row picture (0 passed, 1 not).
class Mission : public engine::Component {
public:
    std::string toggle = "Tick", describeText = "Text";
    std::vector<engine::SpriteRef> sprs;
    std::string imageUI = "Icon";
    FIELDS(toggle, describeText, sprs, imageUI)
    void Setup(const std::string& describe, bool passed);
};

/// A background tinted by difficulty.
class BackgroundGameLevel : public engine::Component {
public:
    std::vector<engine::Color> colors;
    FIELDS(colors)
    void SetLevel(GameLevel level);
};

class BoardSelectStage : public BasicBoard, public IBoardBack {
public:
    std::string buttonPlay = "Frame/Body/Top/Play";
    std::string titleText = "Frame/TitlePlate/Title";
    std::string mapPreview = "Frame/Body/Top/Preview/Map";
    std::string backgroundGameLevel = "Frame/Body/Top/Preview";
    std::vector<std::string> starObjs{"Frame/Body/Top/Preview/Stars/Star1/Full", "Frame/Body/Top/Preview/Stars/Star2/Full",
                                      "Frame/Body/Top/Preview/Stars/Star3/Full"};
    std::vector<std::string> missions{"Frame/Body/Top/Missions/Mission1", "Frame/Body/Top/Missions/Mission2",
                                      "Frame/Body/Top/Missions/Mission3"};
    /// The drawn ground under a map record's own preview, tinted by the stage's world (ten stages each).
    std::string ground = "Frame/Body/Top/Preview/Ground";
    std::vector<engine::Color> worldTints;
    FIELDS_EXTEND(BasicBoard, buttonPlay, titleText, mapPreview, backgroundGameLevel, starObjs, missions, ground, worldTints)

    GunInventory* gunInventory = nullptr;
    ItemInventory* itemInventory = nullptr;
    bool play = false;
    bool hasGunSelected = false;

    void Awake() override;
    void Start() override;
    void OnBegin() override;
    void Play();
    /// Escape closes the gun levels panel first.
    bool OnBack() override;
    void OnGunsUsedChanged(const std::any& paramter);
    std::string stageText() const;
    static std::string GetLevelText(GameLevel gameLevel);

    /// The scene the play button loads.
    static constexpr const char* kBattleScene = "GamePlay";
};

class BoardInventory : public BasicBoard, public IBoardBack {
public:
    GunInventory* gunInventory = nullptr;
    ItemInventory* itemInventory = nullptr;
    void Awake() override;
    void OnBegin() override;
    bool OnBack() override;
};

}  // namespace redoubt::menus
