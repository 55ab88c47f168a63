// Every board of the menu and of the battle, opened one by one at each screen shape: every control a tap
// reaches there has something wired to it. A control that is only decoration must not take taps at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../foundation/FoundationDriver.h"
#include "QuietMenu.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiQuery.h"
#include "foundation/AudioManager.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"

namespace redoubt::testing {
namespace {

/// Whether the control does anything when tapped, switched or dragged.
bool Answers(engine::GameObject& o) {
    // A component of the object's own that takes the tap itself (a gun card, a hero command).
    for (auto* c : o.GetAll<engine::IPointerClick>())
        if (!dynamic_cast<engine::Selectable*>(c)) return true;
    // A click sound alone does nothing.
    size_t sounds = o.GetAll<ButtonSounds>().size();
    if (auto* b = o.Get<engine::Button>()) return b->onClick.size() > sounds;
    if (auto* t = o.Get<engine::Toggle>()) return t->onChanged.size() > sounds;
    if (auto* s = o.Get<engine::Slider>()) return !s->onChanged.empty();
    return true;  // a text field takes what is typed
}

/// The paths of the controls a tap reaches now that answer nothing.
std::vector<std::string> DeadControls(Driver& d) {
    std::vector<std::string> dead;
    auto& scene = d.game().engine().scene();
    for (auto& b : engine::UiQuery::TappableControls(scene))
        if (engine::GameObject* o = scene.Find(b.path); o && !Answers(*o)) dead.push_back(b.path);
    return dead;
}

/// Opens each board of the scene's stack and each of its popups alone, and lists what is dead on each.
void ExpectEveryControlAnswers(Driver& d, const std::string& where) {
    for (auto& path : DeadControls(d)) ADD_FAILURE() << where << " screen: " << path;
    ASSERT_TRUE(Board_UIs::Instance);
    std::vector<std::string> boards;
    for (auto& [name, id] : Board_UIs::Instance->boards()) boards.push_back(name);
    ASSERT_FALSE(boards.empty()) << where;
    for (auto& name : boards) {
        Board_UIs::Instance->OpenBoard(name);
        Send(d, "step 1");
        for (auto& path : DeadControls(d)) ADD_FAILURE() << where << " " << name << ": " << path;
        for (auto& n : Board_UIs::Instance->StackNames()) Board_UIs::Instance->CloseBoard(n);
        Send(d, "step 0.5");
    }
    ASSERT_TRUE(PopupManager::Instance);
    std::vector<std::string> popups;
    for (auto& [name, id] : PopupManager::Instance->popups()) popups.push_back(name);
    for (auto& name : popups) {
        engine::GameObject* p = PopupManager::Instance->Registered(name);
        ASSERT_TRUE(p) << name;
        p->SetActive(true);
        Send(d, "step 0.6");
        for (auto& path : DeadControls(d)) ADD_FAILURE() << where << " popup " << name << ": " << path;
        p->SetActive(false);
        Send(d, "step 0.3");
    }
}

TEST(EveryButtonAnswers, OnEveryMenuBoardAtEveryScreenShape) {
    for (int width : {960, 1280, 1680}) {
        GameOptions o = FreshGame("buttons-menu-" + std::to_string(width));
        o.width = width;
        Driver d(o);
        GameDatas::SetStarsStage(1, GameLevel::normal, 3);
        GameDatas::SetStageUnlockCurrent(2);
        QuietMenu(d, 2);
        GameDatas::SetGold(99999);
        GameDatas::SetEnergy(99999);
        ExpectEveryControlAnswers(d, "menu " + std::to_string(width) + "x720");
    }
}

TEST(EveryButtonAnswers, OnEveryBattleBoardAtEveryScreenShape) {
    for (int width : {960, 1280, 1680}) {
        GameOptions o = FreshGame("buttons-battle-" + std::to_string(width));
        o.width = width;
        Driver d(o);
        Send(d, "battle normal 1 normal");
        Send(d, "step 3");
        ExpectEveryControlAnswers(d, "battle " + std::to_string(width) + "x720");
    }
}

}  // namespace
}  // namespace redoubt::testing
