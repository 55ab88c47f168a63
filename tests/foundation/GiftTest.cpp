// Gifts: packs hand out copies, victory rewards scale by level and best, experience by stars, and each kind
// grants what it says.
#include "CatalogFixture.h"
#include "engine/app/Engine.h"
#include "engine/ui/Text.h"
#include "foundation/GiftScreens.h"

using namespace redoubt;

namespace catalog_test {
namespace {

// Writes a small catalogue of gift, hero and reward files, then checks what comes out of it: the
// lists a victory yields, the experience bonus, and the effect of Use() on the player's data.
// Files go in before anything is loaded, and the assets are given a count of 1 so that a grant
// writing back into a shared asset would show.
class GiftTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        Write("data/gifts/gold.yaml", "type: GoldGift\ncount: 1\n");
        Write("data/gifts/energy.yaml", "type: EnergyGift\ncount: 1\n");
        Write("data/gifts/vip.yaml", "type: VipPointGift\ncount: 1\n");
        Write("data/gifts/noAds.yaml", "type: RemovalAdsGift\n");
        Write("data/gifts/freeze.yaml", "type: ItemGift\nitemID: freeze\ncount: 1\n");
        Write("data/gifts/raptor.yaml", "type: HeroGift\nheroID: raptor\n");
        Write("data/heroes/raptor.yaml", "type: RaptorDatabase\nheroID: raptor\n");
        Write("data/ResourcesData.yaml", "type: ResourcesData\nheroDatabases: [heroes/raptor]\n");
        // The list is indexed by stars, the first entry serving one star and the second two. The
        // second entry has no one-time or video gifts, and three stars have no entry at all, which
        // the tests use as the empty case.
        Write("data/rewards.yaml", R"(type: RewardsVictory
giftForStars:
  - {giftVictories: [{gift: gifts/gold, count: 100}, {gift: gifts/energy, count: 10}, {gift: gifts/energy, count: 10}],
     giftVictoriesOneTime: [{gift: gifts/gold, count: 50}, {gift: gifts/freeze, count: 3}],
     giftVideos: [{gift: gifts/gold, count: 300}]}
  - {giftVictories: [{gift: gifts/gold, count: 3}]}
)");
        rewards = Load<RewardsVictory>("rewards");
        // A fatal failure here keeps the test bodies from running, so they may use the pointer
        // without checking it.
        ASSERT_TRUE(rewards);
    }
    // Reduces a gift list to type and count pairs, in order, so whole lists compare in one
    // expectation. An item's type is its path followed by the item ID, hence "gifts/freezefreeze".
    static std::vector<std::pair<std::string, int>> Counts(const GiftList& gifts) {
        std::vector<std::pair<std::string, int>> out;
        for (auto& g : gifts) out.emplace_back(g->GetGiftType(), g->count);
        return out;
    }
    const RewardsVictory* rewards = nullptr;
};

using Counted = std::vector<std::pair<std::string, int>>;

TEST_F(GiftTest, VictoryGiftsScaleByLevelAndBest) {
    // Normal level, a repeated one-star victory: the first energy gift gives a fifth, the second all.
    EXPECT_EQ(Counts(rewards->GetGifts(GameLevel::normal, 1, false)),
              (Counted{{"gifts/gold", 100}, {"gifts/energy", 2}, {"gifts/energy", 10}}));
    // A new best adds the one-time gifts, scaled too, and keeps the energy whole.
    EXPECT_EQ(Counts(rewards->GetGifts(GameLevel::hard, 1, true)),
              (Counted{{"gifts/gold", 140}, {"gifts/energy", 14}, {"gifts/energy", 14}, {"gifts/gold", 70},
                       {"gifts/freezefreeze", 4}}));
    // Very hard multiplies by 2.2, so 100 gold becomes 220; hard multiplies by 1.4.
    EXPECT_EQ(Counts(rewards->GetGifts(GameLevel::veryHard, 1, true))[0], (std::pair<std::string, int>{"gifts/gold", 220}));
    // 3 gold times 1.4 is 4.2, and the fraction is dropped. The freeze item above goes the same
    // way, from 3 to 4.
    EXPECT_EQ(Counts(rewards->GetGifts(GameLevel::hard, 2, false)), (Counted{{"gifts/gold", 4}}));  // 4.2
    // With only two entries in the file, a three-star victory gives an empty list instead of
    // failing, even for a new best.
    EXPECT_TRUE(rewards->GetGifts(GameLevel::normal, 3, true).empty());
    EXPECT_EQ(Counts(rewards->GetGiftsVideo(1)), (Counted{{"gifts/gold", 300}}));

    // The assets are untouched by all of it.
    EXPECT_EQ(Load<Gift>("gifts/gold")->count, 1);
    EXPECT_EQ(Load<Gift>("gifts/energy")->count, 1);
}

// A repeated victory earns a fifth of the first one's bonus: 2940 / 5 = 588 at stage 5, and 3420 /
// 5 = 684 at stage 10.
TEST_F(GiftTest, ExperienceBonusByStarsLevelAndStage) {
    struct Case {
        int stage;
        GameLevel level;
        int star;
        bool first;
        int exp;
    };
    const Case cases[] = {
        {5, GameLevel::normal, 3, true, 2940},   {5, GameLevel::veryHard, 3, true, 7740},
        {5, GameLevel::normal, 3, false, 588},   {1, GameLevel::normal, 1, true, 210},
        {10, GameLevel::hard, 2, true, 3420},    {10, GameLevel::hard, 2, false, 684},
        {70, GameLevel::veryHard, 1, true, 5840},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RewardsVictory::GetExpBonus(c.stage, c.level, c.star, c.first), c.exp)
            << "stage " << c.stage << " level " << int(c.level) << " stars " << c.star << " first " << c.first;
}

TEST_F(GiftTest, EachKindGrantsItsReward) {
    GiftPack{"gifts/gold", 250}.GetGift()->Use();
    GiftPack{"gifts/energy", 7}.GetGift()->Use();
    // Two packs of one item add up, 2 + 3 = 5, so a grant adds to the quantity held and does not
    // replace it.
    GiftPack{"gifts/freeze", 2}.GetGift()->Use();
    GiftPack{"gifts/freeze", 3}.GetGift()->Use();
    GiftPack{"gifts/vip", 300}.GetGift()->Use();
    // The count of 0 does not matter here: removing ads is a switch, not an amount.
    GiftPack{"gifts/noAds", 0}.GetGift()->Use();
    EXPECT_EQ(GameDatas::Gold(), 250);
    EXPECT_EQ(GameDatas::Energy(), 7);
    EXPECT_EQ(GameDatas::GetQuantityItem(ItemID::freeze), 5);
    EXPECT_EQ(GameDatas::playerLevel(), 1);
    EXPECT_TRUE(GameDatas::removedAds());
    // A path with no gift behind it yields null, so callers must check before calling Use().
    EXPECT_EQ((GiftPack{"gifts/none", 1}.GetGift()), nullptr);

    int lives = 0, money = 0;
    CatalogLinks::Get().addBattleLives = [&](int n) { lives += n; };
    CatalogLinks::Get().addBattleMoney = [&](int n) { money += n; };
    HpGift hp;
    hp.count = 3;
    hp.Use();
    MoneyGift cash;
    cash.count = 120;
    cash.Use();
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(money, 120);
}

TEST_F(GiftTest, AHeroGiftUnlocksOnce) {
    Listen({EventID::UnlockHeroChanged});
    auto gift = GiftPack{"gifts/raptor", 1}.GetGift();
    EXPECT_EQ(gift->GetGiftType(), "gifts/raptorraptor");
    gift->Use();
    // Set to 1 between the two uses so that the final 0 can only come from the second one. That
    // use still resets the counter, though the hero is already unlocked and no second event is
    // posted.
    GameDatas::SetCountPopBoardUpRankRaptor(1);
    gift->Use();
    EXPECT_TRUE(GameDatas::IsUnlockHero(HeroID::raptor));
    EXPECT_EQ(postedIds(), std::vector<EventID>{EventID::UnlockHeroChanged});
    EXPECT_EQ(GameDatas::countPopBoardUpRankRaptor(), 0);  // the up-rank offer restarted both times
}

// Adds a running engine to the gift catalogue, for components that need a scene to live in.
class GiftScreenTest : public GiftTest {
protected:
    void SetUp() override {
        GiftTest::SetUp();
        // The base set-up comes first because the engine options are built from folder_.
        engine::EngineOptions o;
        o.contentDir = folder_ / "content";
        o.genDir = folder_ / "gen";
        engine_ = std::make_unique<engine::Engine>(o);
        std::string error;
        ASSERT_TRUE(engine_->Init(&error)) << error;
    }
    void TearDown() override {
        // The engine goes before the base tears down. Left to the member's destructor, it would
        // outlive TearDown.
        engine_.reset();
        GiftTest::TearDown();
    }
    // Builds an object carrying one component of type T and returns that component. The component
    // is added before EndBuild, so it is in place when the build closes.
    template <class T>
    T* Make() {
        auto& scene = engine_->scene();
        scene.BeginBuild();
        engine::GameObject* o = scene.CreateObject("gift");
        T* t = o->Add<T>();
        scene.EndBuild(o);
        return t;
    }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(GiftScreenTest, PreviewShowsThePictureAndTheCountWithOrWithoutItsSign) {
    Write("templates/gifts/coins.yaml", "name: coins\n");
    auto* preview = Make<GiftPreview>();
    auto& scene = engine_->scene();
    // The label is attached in a build of its own, after the preview's has closed, so the preview
    // has to find its text later than that.
    scene.BeginBuild();
    engine::GameObject* label = scene.CreateObject("Count", &preview->gameObject());
    auto* text = label->Add<engine::Text>();
    scene.EndBuild(label);

    GoldGift g;
    g.count = 50;
    g.picture.name = "gifts/coins";
    // Setup fills the label and creates the picture as a child of the preview's object.
    preview->Setup(g);
    EXPECT_EQ(preview->countText(), "+50");
    EXPECT_EQ(text->text, "+50");
    ASSERT_TRUE(preview->picture());
    EXPECT_EQ(preview->picture()->parent(), &preview->gameObject());
    preview->showExtension = false;
    preview->Setup(g);
    EXPECT_EQ(text->text, "50");
    // A count of 0 shows an empty label, not "0", and an empty picture name removes the picture
    // left by the earlier Setup.
    g.count = 0;
    g.picture = {};
    preview->Setup(g);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(preview->picture(), nullptr);
}

TEST_F(GiftScreenTest, WatchedGiftsAreGrantedFromCopies) {
    std::vector<std::string> places;
    // Calls success at once, as if the video had been watched to the end, so each grant is
    // complete when the click returns.
    CatalogLinks::Get().showRewarded = [&](const std::string& place, std::function<void()> success) {
        places.push_back(place);
        success();
    };
    int flown = 0;
    CatalogLinks::Get().flyGift = [&](const Gift&, engine::Vec3) { ++flown; };

    auto* video = Make<GiftVideo>();
    GoldGift offer;
    offer.count = 40;
    video->Setup(offer);
    // Changed after Setup and before watching: the 40 gold granted proves that the later 1000
    // never reached the component.
    offer.count = 1000;  // the offer is the component's own copy
    video->WatchVideo();
    EXPECT_EQ(GameDatas::Gold(), 40);

    // Two supply buttons on one gift asset each grant their own count; the asset keeps its count of 1.
    auto* a = Make<RewardItemVideoSupplies>();
    auto* b = Make<RewardItemVideoSupplies>();
    // Both components name the same asset with different counts, so a count written into the asset
    // by one would leak into the other. Start is called by hand once the fields are set.
    a->gift = b->gift = "gifts/gold";
    a->count = 5;
    b->count = 7;
    int rewarded = 0;
    a->onRewarded.push_back([&] { ++rewarded; });
    a->Start();
    b->Start();
    a->OnClickWatchVideo();
    b->OnClickWatchVideo();
    // 40 from the video offer, then 5 and 7 from the two buttons, makes 52.
    EXPECT_EQ(GameDatas::Gold(), 52);
    // Only the first button has a callback, so the second one's reward leaves this at 1.
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(Load<Gift>("gifts/gold")->count, 1);
    EXPECT_EQ(places, (std::vector<std::string>{"gift_video", "supplies_video", "supplies_video"}));
    EXPECT_EQ(flown, 3);
}

}  // namespace
}  // namespace catalog_test
