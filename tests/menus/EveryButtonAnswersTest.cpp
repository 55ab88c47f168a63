// Every board of the menu and of the battle, the gun and hero panels and the boss banners, opened one by one
// in every language the game ships at each screen shape it supports: every control a tap reaches there has
// something wired to it (a control that is only decoration must not take taps at all) and takes a fingertip's
// width of taps about its middle, and no text shown runs out of its box or is drawn under 14 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../foundation/FoundationDriver.h"
#include "QuietMenu.h"
#include "engine/core/Version.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "battle/GamePlay.h"
#include "battle/GunInfoTable.h"
#include "foundation/AudioManager.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "heroes/HeroInfoTable.h"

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

/// The visible texts that run out of their boxes (or split a word).
std::vector<std::string> OverflowingTexts(const nlohmann::json& texts) {
    std::vector<std::string> out;
    for (auto& t : texts)
        if (t.value("overflows", false)) out.push_back(t["path"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\"");
    return out;
}

/// The visible texts drawn smaller than a reader can read.
std::vector<std::string> TinyTexts(const nlohmann::json& texts) {
    std::vector<std::string> out;
    for (auto& t : texts)
        if (t["size"].get<float>() < 13.95f)
            out.push_back(t["path"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\" at " +
                          std::to_string(t["size"].get<float>()) + " px");
    return out;
}

/// The controls that a fingertip (44 pixels) laid on their middle may miss: the tap area is smaller, or
/// another control or something drawn over them takes a point of it, or the screen's edge cuts it. Of a
/// row that its list cuts, only the part that shows is tried.
std::vector<std::string> SmallControls(Driver& d) {
    std::vector<std::string> out;
    auto& scene = d.game().engine().scene();
    const float r = engine::Canvas::kMinTap / 2 - 0.5f;
    for (auto& b : engine::UiQuery::TappableControls(scene)) {
        engine::GameObject* o = engine::Scene::Get(b.id);
        if (!o) continue;
        auto& rt = engine::RectTransform::Of(*o);
        engine::Rect full = engine::Canvas::TapRect(rt.hitRect());
        engine::Rect inList = rt.clipped() ? engine::Intersect(full, rt.clip()) : full;
        bool cut = inList.w < full.w - 0.5f || inList.h < full.h - 0.5f;
        if (!cut && (b.size.x < engine::Canvas::kMinTap - 0.5f || b.size.y < engine::Canvas::kMinTap - 0.5f)) {
            out.push_back(b.path + " taps in " + std::to_string(b.size.x) + "x" + std::to_string(b.size.y) + " px");
            continue;
        }
        float rx = std::min(r, b.size.x / 2 - 1), ry = std::min(r, b.size.y / 2 - 1);
        for (engine::Vec2 step : {engine::Vec2{-rx, 0}, {rx, 0}, {0, -ry}, {0, ry}}) {
            engine::GameObject* taker = engine::EventSystem::RaycastUi(scene, b.screen + step);
            while (taker && !taker->Get<engine::Selectable>()) taker = taker->parent();
            if (taker != o) {
                out.push_back(b.path + " misses at " + std::to_string(int(step.x)) + "," + std::to_string(int(step.y)) +
                              (taker ? " (taken by " + taker->Path() + ")" : ""));
                break;
            }
        }
    }
    return out;
}

/// Whatever is wrong on the screen as it is now.
void ExpectScreenSound(Driver& d, const std::string& where) {
    for (auto& path : DeadControls(d)) ADD_FAILURE() << where << ": dead control " << path;
    for (auto& path : SmallControls(d)) ADD_FAILURE() << where << ": small control " << path;
    // Kept whole: a loop over a part of a temporary answer would read freed memory.
    nlohmann::json texts = Send(d, "texts")["texts"];
    EXPECT_FALSE(texts.empty()) << where << ": no text shows";
    for (auto& text : OverflowingTexts(texts)) ADD_FAILURE() << where << ": text overflows " << text;
    for (auto& text : TinyTexts(texts)) ADD_FAILURE() << where << ": tiny text " << text;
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

/// Builds a mini gun on the gun point nearest the screen's middle, by dragging it from the gun bar, opens
/// its panel with a tap, and looks at the screen.
void ExpectGunPanelSound(Driver& d, const std::string& where) {
    GamePlay_Data::SetMoney(100000);
    auto slots = Send(d, "find GunTableItem")["objects"];
    auto points = Send(d, "find GunPoint")["objects"];
    ASSERT_FALSE(slots.empty());
    ASSERT_FALSE(points.empty());
    engine::Vec2 middle = engine::Canvas::ScreenSize() / 2.f;
    auto at = [](const nlohmann::json& o) { return engine::Vec2{o["screen"][0].get<float>(), o["screen"][1].get<float>()}; };
    auto point = *std::min_element(points.begin(), points.end(), [&](auto& a, auto& b) {
        return glm::length(at(a) - middle) < glm::length(at(b) - middle);
    });
    engine::Vec2 from = at(slots[0]), to = at(point);
    Send(d, fmt::format("drag {} {} {} {}", from.x, from.y, to.x, to.y));
    Send(d, "step 1");
    Send(d, fmt::format("tap {} {}", to.x, to.y));
    Send(d, "step 0.5");
    ASSERT_TRUE(GunInfoTable::GetGunObj()) << where << ": the gun panel did not open";
    ExpectScreenSound(d, where + " gun panel");
}

/// Every language a table under content/text names in its header, in the order of the names.
std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> out;
    for (auto& file : std::filesystem::directory_iterator(engine::BuiltContentDir() / "text")) {
        if (file.path().extension() != ".tsv") continue;
        std::ifstream in(file.path());
        std::string header;
        std::getline(in, header);
        language::Table table;
        language::LanguageAssets::ParseTable(header, file.path().filename().string(), table);
        for (auto& [name, texts] : table)
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Shape {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};
const Shape kShapes[] = {{960, 600}, {960, 720}, {1280, 720}, {1680, 720}, {1920, 1080}};

/// One language at every shape, each shape a fresh game of its own.
class EveryButtonAnswers : public ::testing::TestWithParam<std::string> {
protected:
    const std::string& language() const { return GetParam(); }
    GameOptions Game(const std::string& what, Shape shape) const {
        GameOptions o = FreshGame("buttons-" + what + "-" + language() + "-" + shape.Name());
        o.width = shape.width;
        o.height = shape.height;
        return o;
    }
    /// Sets the saved language before the game launches, so every scene opens in it.
    void Speak(Driver& d) const { Send(d, "pref text " + std::string(language::LanguageManager::kSaveKey) + " " + language()); }
    std::string Where(const std::string& what, Shape shape) const { return what + " " + language() + " " + shape.Name(); }
};

/// Shows the boss banner with each boss's warning and looks at the screen.
void ExpectBossBannersSound(Driver& d, const std::string& where) {
    ASSERT_TRUE(GamePlay_Controller::Instance());
    const auto* assets = language::LanguageManager::Assets();
    ASSERT_TRUE(assets);
    std::vector<std::string> keys;
    for (auto& [key, text] : assets->DictionaryLanguage().at(assets->languageDefault))
        if (key.starts_with("bossWarning_")) keys.push_back(key);
    EXPECT_EQ(keys.size(), 5u) << "a warning for each of the five bosses";
    for (auto& key : keys) {
        GamePlay_Controller::Instance()->CallWarningBoss(key);
        Send(d, "step 0.5");
        ExpectScreenSound(d, where + " boss banner " + key);
    }
}

TEST_P(EveryButtonAnswers, OnEveryMenuBoardAtEveryScreenShape) {
    for (Shape shape : kShapes) {
        Driver d(Game("menu", shape));
        Speak(d);
        GameDatas::SetStarsStage(1, GameLevel::normal, 3);
        GameDatas::SetStageUnlockCurrent(2);
        QuietMenu(d, 2);
        ASSERT_EQ(language::LanguageManager::language(), language());
        GameDatas::SetGold(99999);
        GameDatas::SetEnergy(99999);
        ExpectEveryBoardSound(d, Where("menu", shape));
    }
}

TEST_P(EveryButtonAnswers, OnEveryBattleBoardAtEveryScreenShape) {
    for (Shape shape : kShapes) {
        Driver d(Game("battle", shape));
        Speak(d);
        Send(d, "battle normal 1 normal");
        Send(d, "step 3");
        ASSERT_EQ(language::LanguageManager::language(), language());
        ExpectEveryBoardSound(d, Where("battle", shape));
        ExpectGunPanelSound(d, Where("battle", shape));
        ExpectBossBannersSound(d, Where("battle", shape));
    }
}

TEST_P(EveryButtonAnswers, OnTheHeroPanelAtEveryScreenShape) {
    for (Shape shape : kShapes) {
        Driver d(Game("hero", shape));
        Speak(d);
        Send(d, "battle tryHero 1 normal zita");
        Send(d, "step 4");
        auto slots = Send(d, "find HeroUI")["objects"];
        ASSERT_FALSE(slots.empty());
        Send(d, fmt::format("tap {} {}", slots[0]["screen"][0].get<float>(), slots[0]["screen"][1].get<float>()));
        Send(d, "step 0.5");
        ASSERT_TRUE(HeroInfoTable::Instance() && HeroInfoTable::Instance()->heroObj()) << shape.Name();
        ExpectScreenSound(d, Where("hero panel", shape));
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryButtonAnswers, ::testing::ValuesIn(ShippedLanguages()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace redoubt::testing
