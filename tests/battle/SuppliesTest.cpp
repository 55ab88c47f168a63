// The supplies banner and board in a real battle driven by pointer commands: the banner's coming and going,
// the board that holds the battle, and supplies that pay once for each video watched.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "battle/GamePlay.h"
#include "battle/ScrollingTexture.h"
#include "drive/Driver.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/Language.h"
#include "items/ItemTable.h"
#include "items/Supplies.h"
#include "support/DrivenBattle.h"

namespace redoubt {
namespace {

using json = nlohmann::json;
using engine::GameObject;

class SuppliesBattle : public DrivenGame {
protected:
    void SetUp() override { Open(4); }
    void Battle(int stage) {
        Send(fmt::format("battle normal {} normal", stage));
        Send("step 1");
    }
    using DrivenGame::Tap;
    void Tap(GameObject& o) { Tap(UiCenter(o)); }
    GameObject* Board() { return scene().Find("Stack/BoardSupplies"); }
    GameObject* Card(const char* name) { return scene().Find(std::string("Stack/BoardSupplies/Frame/Gifts/") + name); }
    bool BoardOpen() { return Board_UIs::Instance->IsBoardActive(SupplieTable::kBoard); }
};

TEST_F(SuppliesBattle, TheBannerComesAfterTheOpeningStaysTwentySecondsAndReturnsTenToThirtyLater) {
    Battle(3);
    SupplieTable* table = SupplieTable::Instance();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->shown());
    Send("step 9");  // the opening move, then its delay
    ASSERT_TRUE(table->shown());
    GameObject* banner = scene().Find("Hud/Supplies/Banner");
    EXPECT_TRUE(banner->activeInHierarchy());
    // One of the seven lines, in the player's language, running through the ticker.
    const std::string& key = table->line();
    ASSERT_EQ(key.rfind("noti_supplies_", 0), 0u);
    int line = std::stoi(key.substr(14));
    EXPECT_TRUE(line >= 1 && line <= 7) << key;
    EXPECT_EQ(scene().Find("Hud/Supplies/Banner/Ticker/Label")->Get<engine::Text>()->text,
              language::LanguageManager::GetText(key));
    EXPECT_NE(language::LanguageManager::GetText(key), key);

    // From a known start: out for 20 battle seconds, then away for 10 to 30.
    table->Show(true);
    Send("step 19.8");
    EXPECT_TRUE(table->shown());
    Send("step 0.4");
    EXPECT_FALSE(table->shown());
    Send("step 1");
    EXPECT_FALSE(banner->activeSelf()) << "faded out and put away";
    Send("step 8.6");
    EXPECT_FALSE(table->shown());
    for (int i = 0; i < 21 && !table->shown(); ++i) Send("step 1");
    EXPECT_TRUE(table->shown());
}

TEST_F(SuppliesBattle, TheBoardHoldsTheBattlePaysEachVideoOnceAndTheTappedBannerStaysAway) {
    GameDatas::SetItemsUsed({ItemID::bigBomb});
    Battle(3);
    // Videos are answered by the test: each request keeps its answer.
    std::vector<std::function<void()>> answers;
    std::vector<std::string> places;
    auto saved = CatalogLinks::Get().showRewarded;
    CatalogLinks::Get().showRewarded = [&](const std::string& place, std::function<void()> success) {
        places.push_back(place);
        answers.push_back(std::move(success));
    };
    Send("step 9");
    SupplieTable* table = SupplieTable::Instance();
    ASSERT_TRUE(table && table->shown());
    GamePlay_Controller::Instance()->ChangeSpeedGame(2.f);
    Send("step 0.5");  // the banner has come all the way in

    Tap(*scene().Find("Hud/Supplies/Banner"));
    ASSERT_TRUE(BoardOpen());
    EXPECT_TRUE(table->tapped());
    EXPECT_FALSE(table->shown());
    EXPECT_TRUE(GamePlay_State::Instance()->isPauseGame);
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    // The cards come in 0.2 s apart, in real time.
    auto* board = Board()->Get<BoardSupplies>();
    EXPECT_EQ(board->buttonsShown(), 1);
    Send("step 0.5");
    EXPECT_EQ(board->buttonsShown(), 3);

    // Money: each tap asks for a video, and each video, however often it answers, pays once.
    int money = GamePlay_Data::Money();
    Tap(*Card("Money"));
    Tap(*Card("Money"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(places[0], "supplies_video");
    answers[0]();
    answers[0]();
    EXPECT_EQ(GamePlay_Data::Money(), money + 300);
    answers[1]();
    EXPECT_EQ(GamePlay_Data::Money(), money + 600);
    answers.erase(answers.begin());

    // Lives, then the air strike, which the item bar takes in.
    int lives = GamePlay_Data::Healthy();
    Tap(*Card("Lives"));
    ASSERT_EQ(answers.size(), 2u);
    answers[1]();
    EXPECT_EQ(GamePlay_Data::Healthy(), lives + 5);
    int b52 = GameDatas::GetQuantityItem(ItemID::b52);
    Tap(*Card("AirStrike"));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::b52), b52);
    // Its answer comes late, after the board has gone: it still pays, once.
    Tap(*scene().Find("Stack/BoardSupplies/Frame/Later"));
    EXPECT_FALSE(BoardOpen());
    answers[2]();
    answers[2]();
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::b52), b52 + 1);
    ItemTableItem* slot = nullptr;
    for (auto* s : ItemTable::Instance()->Slots())
        if (s->database() && s->GetItemID() == ItemID::b52) slot = s;
    ASSERT_TRUE(slot) << "the bar shows the air strike";
    EXPECT_EQ(slot->count(), b52 + 1);

    // Closed, the battle goes on at the speed chosen; the banner does not come back by itself.
    EXPECT_FALSE(GamePlay_State::Instance()->isPauseGame);
    EXPECT_EQ(engine::Time::timeScale, 2.f);
    EXPECT_EQ(board->buttonsShown(), 0);
    Send("step 40");
    EXPECT_FALSE(table->shown());
    EXPECT_FALSE(scene().Find("Hud/Supplies/Banner")->activeSelf());
    CatalogLinks::Get().showRewarded = saved;
}

TEST_F(SuppliesBattle, TheJungleRiverFlowsAndItsOffsetStaysWrapped) {
    Battle(5);
    std::vector<UpdateUV*> flows = scene().FindObjectsOfType<UpdateUV>();
    ASSERT_FALSE(flows.empty());
    auto* sprite = flows[0]->Get<engine::Sprite>();
    engine::Vec2 before = sprite->uvOffset;
    Send("step 0.5");
    engine::Vec2 after = sprite->uvOffset;
    EXPECT_NE(before.x, after.x);
    for (UpdateUV* f : flows) {
        engine::Vec2 o = f->Get<engine::Sprite>()->uvOffset;
        EXPECT_TRUE(o.x >= 0 && o.x < 1 && o.y >= 0 && o.y < 1);
    }
}

}  // namespace
}  // namespace redoubt
