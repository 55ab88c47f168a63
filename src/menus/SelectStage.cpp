/*
 * Fills in the board shown before a battle and decides whether that battle may start. OnBegin
 * repairs the saved loadout, sets up the two pickers and then redraws title, stars, map and
 * missions from GameSetup, GameDatas and the catalog. Changes to the guns in use arrive as an
 * event and end up in hasGunSelected, which Play tests before it repairs the loadout again and
 * loads the battle scene. The plain inventory board shares the pickers and the way back closes
 * their detail panel.
 */
#include "menus/SelectStage.h"

#include <algorithm>
#include <fmt/format.h>

#include "battle/GameSetup.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SceneLoading.h"
#include "foundation/Widgets.h"
#include "menus/GunInventory.h"
#include "menus/ItemInventory.h"
#include "menus/Loadout.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(Mission)
REGISTER_COMPONENT(BackgroundGameLevel)
REGISTER_COMPONENT(BoardSelectStage)
REGISTER_COMPONENT(BoardInventory)

using engine::GameObject;

void Mission::Setup(const std::string& describe, bool passed) {
    SetText(gameObject(), describeText, describe);
    if (GameObject* t = OptionalPart(gameObject(), toggle))
        if (auto* tg = t->Get<engine::Toggle>()) tg->isOn = passed;
    // Needs both pictures in sprs; with fewer the row keeps the picture it has.
    if (GameObject* i = OptionalPart(gameObject(), imageUI))
        if (auto* img = i->Get<engine::Image>(); img && sprs.size() >= 2) img->image = sprs[passed ? 0 : 1];
}

void BackgroundGameLevel::SetLevel(GameLevel level) {
    auto* image = Get<engine::Image>();
    if (!image) return;
    size_t i = size_t(level);
    // A level with no matching colour leaves the tint as it was.
    if (i < colors.size()) image->color = colors[i];
}

void BoardSelectStage::Awake() {
    BasicBoard::Awake();
    gunInventory = Get<GunInventory>();
    itemInventory = Get<ItemInventory>();
    Bind(gameObject(), buttonPlay, [this] { Play(); });
}

void BoardSelectStage::Start() {
    EventDispatcher<>::AddEvent(EventID::GunsUsedChanged, Listener(this, &BoardSelectStage::OnGunsUsedChanged));
    // The event reports later changes, so the handler is called once by hand to take in the list
    // as it stands now.
    OnGunsUsedChanged(GameDatas::gunsUsed());
}

std::string BoardSelectStage::stageText() const { return Text("stage"); }

std::string BoardSelectStage::GetLevelText(GameLevel level) { return Text(NameOf(level)); }

void BoardSelectStage::OnBegin() {
    BasicBoard::OnBegin();
    // Runs before the pickers are set up, so the saved loadout is already repaired when they
    // start.
    Loadout::Repair();
    if (gunInventory) gunInventory->Setup();
    if (itemInventory) itemInventory->Setup();
    GameObject& g = gameObject();
    int stars = GameDatas::GetStarsStage(GameSetup::stageSelect, GameSetup::gameLevel);
    // With 2 stars won, indexes 0 and 1 are shown and index 2 is hidden.
    for (size_t i = 0; i < starObjs.size(); ++i) Show(g, starObjs[i], int(i) < stars);

    const ResourcesData& catalog = ResourcesData::Instance();
    const MapDatabase* map = nullptr;
    // A mode without a case leaves map null, which clears the preview below and leaves the mission
    // list empty.
    switch (GameSetup::gameMode) {
        case GameMode::normal: map = catalog.GetMapDatabase(GameSetup::stageSelect); break;
        case GameMode::tournament:
        case GameMode::arena: map = catalog.GetMapTournamentNormalDatabase(GameSetup::stageSelect); break;
        case GameMode::tryHero: map = catalog.GetMapTryHeroDatabase(GameSetup::stageSelect); break;
        default: break;
    }
    SetText(g, titleText, fmt::format("{} {} - {}", stageText(), GameSetup::stageSelect, GetLevelText(GameSetup::gameLevel)));
    if (GameObject* m = OptionalPart(g, mapPreview))
        if (auto* r = m->Get<GameObjectRenderer>()) r->SetTemplate(map ? map->backgroundPreview : engine::TemplateRef{});
    // Ten stages share a tint, and the tints repeat once used up. Stage 10 gives 9 / 10 = 0 and
    // stage 11 gives 10 / 10 = 1; with three tints, stage 31 gives 3 % 3 = 0. The max keeps stage
    // 0 on the first tint.
    if (GameObject* gr = OptionalPart(g, ground))
        if (auto* img = gr->Get<engine::Image>(); img && !worldTints.empty())
            img->color = worldTints[size_t(std::max(0, GameSetup::stageSelect - 1) / 10) % worldTints.size()];
    if (GameObject* b = OptionalPart(g, backgroundGameLevel))
        if (auto* bg = b->Get<BackgroundGameLevel>()) bg->SetLevel(GameSetup::gameLevel);

    std::vector<MapDatabase::Mission> list;
    if (GameSetup::gameMode == GameMode::normal && map) list = map->GetMissionDatas();
    for (size_t i = 0; i < missions.size(); ++i) {
        GameObject* row = OptionalPart(g, missions[i]);
        auto* m = row ? row->Get<Mission>() : nullptr;
        if (!m) continue;
        if (GameSetup::gameMode == GameMode::normal) {
            if (i < list.size()) m->Setup(list[i].text, list[i].done);
        } else {
            // Modes other than normal get a placeholder text and the passed look in each row.
            m->Setup("-----***-----", true);
        }
    }
}

void BoardSelectStage::OnGunsUsedChanged(const std::any& payload) {
    // The pointer form of any_cast gives null for a payload of another type instead of throwing,
    // and that counts as no gun selected. The type must match exactly, so a poster has to send a
    // std::vector<GunID>.
    const auto* list = std::any_cast<std::vector<GunID>>(&payload);
    hasGunSelected = list && !list->empty();
    // The button is greyed but keeps its handler, so a press without a gun still reaches Play and
    // gets the hint.
    if (GameObject* b = OptionalPart(gameObject(), buttonPlay))
        if (auto* img = b->Get<engine::Image>()) img->grey = !hasGunSelected;
}

void BoardSelectStage::Play() {
    // Set just before the scene load, so a second press while the battle loads does nothing.
    if (play) return;
    if (!hasGunSelected) {
        if (gunInventory) gunInventory->Hint();
        Sound("click_fail");
        return;
    }
    // The battle reads the saved loadout as it starts: make sure it holds nothing it cannot use.
    Loadout::Repair();
    // The list is read afresh because hasGunSelected was tested before the repair.
    if (GameDatas::gunsUsed().empty()) {
        if (gunInventory) gunInventory->Hint();
        return;
    }
    play = true;
    LoadingManager::LoadScene(kBattleScene);
}

namespace {

// Returns true only when an open panel was closed; a missing picker, a missing panel or a closed
// one gives false.
bool CloseDetail(GunInventory* guns) {
    GunInfomationDetail* d = guns ? guns->detail() : nullptr;
    if (!d || !d->isOpen()) return false;
    d->Close();
    return true;
}

}  // namespace

bool BoardSelectStage::OnBack() { return CloseDetail(gunInventory); }
bool BoardInventory::OnBack() { return CloseDetail(gunInventory); }

void BoardInventory::Awake() {
    BasicBoard::Awake();
    gunInventory = Get<GunInventory>();
    itemInventory = Get<ItemInventory>();
}

void BoardInventory::OnBegin() {
    BasicBoard::OnBegin();
    Loadout::Repair();
    if (gunInventory) gunInventory->Setup();
    if (itemInventory) itemInventory->Setup();
}

}  // namespace redoubt::menus
