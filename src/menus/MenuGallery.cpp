#include "menus/MenuGallery.h"

#include "battle/GameSetup.h"
#include "engine/scene/Scene.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(MenuGallery)

namespace {

void Open(const char* board) {
    if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard(board);
}

}  // namespace

void MenuGallery::Awake() {
    engine::GameObject& root = *scene().Find("Menu");
    auto rel = [](const std::string& path) { return path.substr(path.find('/') + 1); };
    Bind(root, rel(selectStage), [] {
        // The furthest stage reached, at the normal level: what the world map hands over for it.
        GameSetup::gameMode = GameMode::normal;
        GameSetup::stageSelect = GameDatas::StageCurrent();
        GameSetup::gameLevel = GameLevel::normal;
        Open("BoardSelectStage");
    });
    Bind(root, rel(heroes), [] { Open("BoardHero"); });
    Bind(root, rel(inventory), [] { Open("BoardInventory"); });
    Bind(root, rel(upRank), [] {
        // The offer runs for three days from raptor's unlock; here it starts whenever it is not running.
        if (DateTime::Now() >= GameDatas::timeLifeBoardUpRankRaptor())
            GameDatas::SetTimeLifeBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromDays(3) - TimeSpan::FromMinutes(1));
        Open("BoardUpRankHero");
    });
}

void MenuGallery::Update() {
    if (engine::GameObject* g = scene().Find(goldValue)) SetText(*g, "", std::to_string(GameDatas::Gold()));
    if (engine::GameObject* e = scene().Find(energyValue)) SetText(*e, "", std::to_string(GameDatas::Energy()));
}

}  // namespace redoubt::menus
