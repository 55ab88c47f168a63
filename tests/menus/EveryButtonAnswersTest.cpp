// Every board of the menu and of the battle, opened one by one at each screen shape the game supports:
// every control a tap reaches there has something wired to it (a control that is only decoration must not
// take taps at all), and no text shown runs out of its box.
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

/// The visible texts that run out of their boxes.
std::vector<std::string> OverflowingTexts(Driver& d) {
    std::vector<std::string> out;
    for (auto& t : Send(d, "texts")["texts"])
        if (t.value("overflows", false)) out.push_back(t["path"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\"");
    return out;
}

/// Whatever is wrong on the screen as it is now.
void ExpectScreenSound(Driver& d, const std::string& where) {
    for (auto& path : DeadControls(d)) ADD_FAILURE() << where << ": dead control " << path;
    for (auto& text : OverflowingTexts(d)) ADD_FAILURE() << where << ": text overflows " << text;
}

/// Opens each board of the scene's stack and each of its popups alone, and looks at each.
void ExpectEveryBoardSound(Driver& d, const std::string& where) {
    ExpectScreenSound(d, where + " screen");
    ASSERT_TRUE(Board_UIs::Instance);
    std::vector<std::string> boards;
    for (auto& [name, id] : Board_UIs::Instance->boards()) boards.push_back(name);
    ASSERT_FALSE(boards.empty()) << where;
    for (auto& name : boards) {
        Board_UIs::Instance->OpenBoard(name);
        Send(d, "step 1");
        ExpectScreenSound(d, where + " " + name);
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
        ExpectScreenSound(d, where + " popup " + name);
        p->SetActive(false);
        Send(d, "step 0.3");
    }
}

struct Shape {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Shape kShapes[] = {{960, 600}, {960, 720}, {1280, 720}, {1680, 720}, {1920, 1080}};

TEST(EveryButtonAnswers, OnEveryMenuBoardAtEveryScreenShape) {
    for (Shape shape : kShapes) {
        GameOptions o = FreshGame("buttons-menu-" + shape.Name());
        o.width = shape.width;
        o.height = shape.height;
        Driver d(o);
        GameDatas::SetStarsStage(1, GameLevel::normal, 3);
        GameDatas::SetStageUnlockCurrent(2);
        QuietMenu(d, 2);
        GameDatas::SetGold(99999);
        GameDatas::SetEnergy(99999);
        ExpectEveryBoardSound(d, "menu " + shape.Name());
    }
}

TEST(EveryButtonAnswers, OnEveryBattleBoardAtEveryScreenShape) {
    for (Shape shape : kShapes) {
        GameOptions o = FreshGame("buttons-battle-" + shape.Name());
        o.width = shape.width;
        o.height = shape.height;
        Driver d(o);
        Send(d, "battle normal 1 normal");
        Send(d, "step 3");
        ExpectEveryBoardSound(d, "battle " + shape.Name());
    }
}

}  // namespace
}  // namespace redoubt::testing
