// The saved progress: defaults of a fresh store, keys and forms, the events of the setters (and whether they
// post before or after storing), the level ladders, stage rules, loadout caps, offers, and a restart.
#include <functional>
#include <nlohmann/json.hpp>

#include "SavedFixture.h"
#include "drive/Driver.h"
#include "foundation/JsonParse.h"
#include "foundation/QuestValue.h"

using namespace redoubt;

namespace {

using Bus = EventDispatcher<>;

// Works on the store that SavedStore provides, and adds a recorder for posts and a set number of
// stages.
class GameDatasTest : public SavedStore {
protected:
    /// Records every post of the id from now on, with what the store held at that moment.
    struct Heard {
        int posts = 0;
        std::any payload;
        // Read during the post itself. If it holds the old value the setter posts before it
        // stores, and if it holds the new one the setter stores first.
        std::string storedThen;
    };
    Heard& Listen(EventID id, std::function<std::string()> stored = {}) {
        // A map keeps its elements in place when others are added, so the reference the listener
        // captures stays valid while further ids are listened to.
        auto& h = heard_[int(id)];
        // Listening to the same id again reuses the record and starts it afresh. The bus must be
        // cleared before that, or the earlier listener would count into the same record a second
        // time.
        h = {};
        Bus::AddEvent(id, {&h, "record", [&h, stored](const std::any& p) {
                               ++h.posts;
                               h.payload = p;
                               if (stored) h.storedThen = stored();
                           }});
        return h;
    }
    void StageCount(int n) {
        // The count is captured by value, because the link is called long after this method has
        // returned.
        GameDatas::links().stageCount = [n] { return n; };
    }
    std::map<int, Heard> heard_;
};

TEST_F(GameDatasTest, AFreshStoreHoldsTheStartingProgress) {
    struct Case {
        const char* what;
        int read, expected;
    };
    // The number of stages comes through a link, so it must be set before any getter that depends
    // on it is read.
    StageCount(12);
    // The getters run while this array is built, one after the other on an untouched store. The
    // loop below merely compares the results.
    const Case cases[] = {
        {"Gold", GameDatas::Gold(), 0},
        {"Energy", GameDatas::Energy(), 0},
        {"StageCurrent", GameDatas::StageCurrent(), 1},
        {"StageUnlockCurrent", GameDatas::StageUnlockCurrent(), 0},
        {"Stars", GameDatas::Stars(), 0},
        {"playerLevel", GameDatas::playerLevel(), 0},
        {"playerExpCurrent", GameDatas::playerExpCurrent(), 0},
        {"QuestPoint", GameDatas::QuestPoint(), 0},
        {"Graphic", GameDatas::Graphic(), 3},
        {"battlePassLevel", GameDatas::battlePassLevel(), 1},
        {"battlePassPoint", GameDatas::battlePassPoint(), 0},
        {"playerAvartarIndex", GameDatas::playerAvartarIndex(), 0},
        {"countryCode", int(GameDatas::countryCode()), 0},
        {"dayClaimGift", GameDatas::dayClaimGift(), 1},
        {"indexAdsReward", GameDatas::indexAdsReward(), 1},
        {"countClaimVideoGoldShop", GameDatas::countClaimVideoGoldShop(), 0},
        {"adsRewardGoldStore", GameDatas::adsRewardGoldStore(), 0},
        {"countPopBoardUpRankRaptor", GameDatas::countPopBoardUpRankRaptor(), 0},
        {"versionMoreGameSettings", GameDatas::versionMoreGameSettings(), 0},
        {"removedAds", GameDatas::removedAds(), 0},
        {"rateOnStore", GameDatas::rateOnStore(), 0},
        {"hasFirstReward", GameDatas::hasFirstReward(), 0},
        {"claimedBoardThankYou", GameDatas::claimedBoardThankYou(), 0},
        {"IsEliteBattlePass", GameDatas::IsEliteBattlePass(), 0},
        {"GetQuantityItem(b52)", GameDatas::GetQuantityItem(ItemID::b52), 0},
        {"GetLevelSkillHero(zita, MainSkill, 0)", GameDatas::GetLevelSkillHero(HeroID::zita, "MainSkill", 0), 0},
        {"GetLevelSkillHero(zita, Intrinsic1, 1)", GameDatas::GetLevelSkillHero(HeroID::zita, "Intrinsic1", 1), 1},
        {"countLogin", QuestValue::countLogin(), 1},
        {"countEarnGoldQuest", QuestValue::countEarnGoldQuest(), 0},
    };
    // The text names the getter in the failure message, since one loop checks them all.
    for (auto& c : cases) EXPECT_EQ(c.read, c.expected) << c.what;
    // Goes through the whole enum, so a gun added later is held to the same starting values.
    for (int g = 0; g < EnumCount<GunID>(); ++g) {
        EXPECT_EQ(GameDatas::GetRankGun(GunID(g)), 1);
        EXPECT_FALSE(GameDatas::IsUnlockGun(GunID(g)));
    }
    for (int h = 0; h < EnumCount<HeroID>(); ++h) {
        EXPECT_EQ(GameDatas::GetRankHero(HeroID(h)), 1);
        EXPECT_EQ(GameDatas::GetLevelHero(HeroID(h)), 1);
        EXPECT_EQ(GameDatas::GetExpHero(HeroID(h)), 1);
        EXPECT_FALSE(GameDatas::IsUnlockHero(HeroID(h)));
    }
    EXPECT_EQ(GameDatas::gunsUsed(), (std::vector<GunID>{GunID::miniGun, GunID::rocketGun}));
    EXPECT_EQ(GameDatas::heroesUsed(), std::vector<HeroID>{HeroID::scarlett});
    EXPECT_EQ(GameDatas::itemsUsed(), (std::vector<ItemID>{ItemID::freeBomb, ItemID::freeB52}));
    // The first stage is open without stars, since there is no stage before it that could have
    // earned them. The second waits for stars on the first.
    EXPECT_TRUE(GameDatas::IsUnlockStage(1, GameLevel::normal));
    EXPECT_FALSE(GameDatas::IsUnlockStage(2, GameLevel::normal));
    EXPECT_EQ(GameDatas::playerName(), "");
    EXPECT_EQ(GameDatas::playerID(), "");
    EXPECT_EQ(GameDatas::noteBackup(), "");
    // Every date reads as the zero date, earlier than any real time.
    for (auto date : {GameDatas::timeBattlePass(), GameDatas::dateClaimGift(), GameDatas::timePopRate(),
                      GameDatas::timeLifeBeginerPack(), GameDatas::timeAdsReward(), GameDatas::timeFirstOpen(),
                      GameDatas::timeLifeBoardUpRankRaptor(), GameDatas::timePopMoreGame()}) {
        // A date that was never written compares as long past, which other rules rely on, such as
        // the pop time of the raptor offer.
        EXPECT_TRUE(date.IsZero());
        EXPECT_LT(date, DateTime::UtcNow());
    }
    EXPECT_TRUE(store().Keys().empty()) << "reading writes nothing";
}

TEST_F(GameDatasTest, KeysCarryMemberNamesAndValuesTakeTheirForms) {
    StageCount(12);
    struct Case {
        std::function<void()> write;
        const char* key;
        // The scrambled form is compared after decoding, so the table can show readable numbers.
        std::string value;  // a scrambled number as its decoded integer; a plain text as it stands
        bool scrambled;
    };
    const Case cases[] = {
        {[] { GameDatas::SetStarsStage(3, GameLevel::hard, 2); }, "StarsLevelhardStage3", "2", true},
        {[] { GameDatas::SetCountPlayStage(2, GameLevel::veryHard, 5); }, "CountPlayNormalModeStage2LevelveryHard", "5", true},
        {[] { GameDatas::UnlockGun(GunID::laserGun); }, "UnlockGunlaserGun", "1", true},
        {[] { GameDatas::SetRankGun(GunID::miniGun, 4); }, "RankGunminiGun", "4", true},
        {[] { GameDatas::UnlockHero(HeroID::raptor); }, "UnlockHeroraptor", "1", true},
        {[] { GameDatas::SetExpHero(HeroID::ben, 900); }, "ExpHeroben", "900", true},
        {[] { GameDatas::SetLevelSkillHero(HeroID::zita, "MainSkill", 4); }, "LevelSkillMainSkillHerozita", "4", true},
        {[] { GameDatas::SetQuantityItem(ItemID::freeBomb, 3); }, "QuantityItemfreeBomb", "3", true},
        {[] { GameDatas::SetBattlePassEliteClaimed(3, 1); }, "BattlePassEliteClaimedLevel3", "1", true},
        {[] { GameDatas::SetIsEliteBattlePass(true); }, "IsBattlePassElite", "1", true},
        {[] { GameDatas::SetPlayerAvartarIndex(6); }, "AvatarIndex", "6", true},
        {[] { GameDatas::SetCountryCode(CountryCode::AX); }, "CountryCode", "249", true},
        {[] { GameDatas::SetRemovedAds(true); }, "RemovedAds", "1", true},
        {[] { GameDatas::SetPlayerName("Ada"); }, "PlayerName", "Ada", false},
        {[] { GameDatas::SetNoteBackup("07/01/2030"); }, "DateBackup", "07/01/2030", false},
        {[] { GameDatas::AddGunUsed(GunID::laserGun); }, "GunsUsed", "[0,3,2]", false},
        {[] { GameDatas::AddHeroUsed(HeroID::ben); }, "HeroesUsed", "[0,8]", false},
        {[] { GameDatas::RemoveItemUsed(ItemID::freeBomb); }, "ItemsUsed", "[9]", false},
        {[] { GameDatas::SetTimeFirstOpen(*DateTime::FromParts(2030, 1, 7, 12, 0, 0, 0, DateKind::Utc)); },
         "TimeFirstOpen", "\"2030-01-07T12:00:00Z\"", false},
        {[] { GameDatas::SetTimePopRate(DateTime{}); }, "TimePopRate", "", false},
    };
    // The writes run in order on one store. The list cases start from the defaults: adding
    // laserGun, number 2, to miniGun and rocketGun, 0 and 3, gives "[0,3,2]".
    for (auto& c : cases) {
        c.write();
        if (c.scrambled) {
            // Numbers have their key scrambled as well as their value, so the readable key must
            // not be present.
            EXPECT_FALSE(store().HasKey(c.key)) << c.key;
            // The cast to string_view picks the encoding for texts, as the other overload takes a
            // number.
            std::string text = store().GetString(EncodingData::Encode(std::string_view(c.key)));
            auto v = EncodingData::Decode(text);
            // Decoding can fail and then yields no value. The test stops here, before the result
            // is dereferenced.
            ASSERT_TRUE(v) << c.key << " holds " << text;
            EXPECT_EQ(std::to_string(EncodingData::ToInt(*v)), c.value) << c.key;
        } else {
            // Tells an empty text that was stored from a key that was never written. The zero date
            // in the last case has such an empty text.
            ASSERT_TRUE(store().HasKey(c.key)) << c.key;
            EXPECT_EQ(store().GetString(c.key), c.value) << c.key;
        }
    }
}

TEST_F(GameDatasTest, SettersPostTheirEventsBeforeOrAfterStoring) {
    using I = std::function<std::string()>;
    // Wraps a getter for whole numbers into a reader that gives text, so that numbers, names and
    // dates share one type in the table.
    auto num = [](int (*get)()) -> I { return [get] { return std::to_string(get()); }; };
    struct Case {
        const char* what;
        EventID id;
        std::function<void()> set;
        I stored;              // the value the store holds, read by the listener
        std::string expected;  // what it read: the old value when the post comes first
        std::function<bool(const std::any&)> payload;
    };
    // PayloadAs gives null when the payload has another type, so this checks the type as well as
    // the value. A setter that posted a bool where an int is due would fail here and not crash.
    auto isInt = [](int v) { return [v](const std::any& p) { return PayloadAs<int>(p) && *PayloadAs<int>(p) == v; }; };
    auto isBool = [](bool v) { return [v](const std::any& p) { return PayloadAs<bool>(p) && *PayloadAs<bool>(p) == v; }; };
    auto none = [](const std::any& p) { return !p.has_value(); };
    DateTime lock = *DateTime::FromParts(2030, 1, 8, 0, 0, 0, 0, DateKind::Utc);
    // Level 4 is the starting point for the level case below, which raises it to 5. The elite case
    // comes after that one and expects 5 as its payload, so the order of the two matters.
    GameDatas::SetBattlePassLevel(4);
    // Drops whatever listens so far, so that the loop starts with an empty table.
    Bus::Clear();
    const Case cases[] = {
        {"Gold", EventID::GoldChanged, [] { GameDatas::SetGold(250); }, num(GameDatas::Gold), "250", isInt(250)},
        {"Energy", EventID::EnergyChanged, [] { GameDatas::SetEnergy(7); }, num(GameDatas::Energy), "0", isInt(7)},
        {"Graphic", EventID::GraphicChanged, [] { GameDatas::SetGraphic(1); }, num(GameDatas::Graphic), "3", isInt(1)},
        {"QuestPoint", EventID::QuestDailyChanged, [] { GameDatas::SetQuestPoint(40); }, num(GameDatas::QuestPoint), "40",
         isInt(40)},
        {"avatar", EventID::AvatarChanged, [] { GameDatas::SetPlayerAvartarIndex(2); }, num(GameDatas::playerAvartarIndex),
         "0", isInt(2)},
        {"name", EventID::PlayerNameChanged, [] { GameDatas::SetPlayerName("Bo"); }, GameDatas::playerName, "",
         [](const std::any& p) { return PayloadAs<std::string>(p) && *PayloadAs<std::string>(p) == "Bo"; }},
        {"country", EventID::CountryCodeChanged, [] { GameDatas::SetCountryCode(CountryCode::FR); },
         [] { return std::to_string(int(GameDatas::countryCode())); }, "0",
         [](const std::any& p) { return PayloadAs<CountryCode>(p) && *PayloadAs<CountryCode>(p) == CountryCode::FR; }},
        {"item", EventID::ItemChanged, [] { GameDatas::SetQuantityItem(ItemID::saw, 4); },
         [] { return std::to_string(GameDatas::GetQuantityItem(ItemID::saw)); }, "0",
         [](const std::any& p) {
             // The item's payload is a pair of the item and its new quantity, so one event serves
             // all items.
             auto* v = PayloadAs<std::pair<ItemID, int>>(p);
             return v && *v == std::pair<ItemID, int>{ItemID::saw, 4};
         }},
        {"battle-pass level", EventID::BattlePassLevelChanged, [] { GameDatas::SetBattlePassLevel(5); },
         num(GameDatas::battlePassLevel), "5", isInt(5)},
        {"elite", EventID::BattlePassLevelChanged, [] { GameDatas::SetIsEliteBattlePass(true); },
         [] { return std::to_string(GameDatas::IsEliteBattlePass()); }, "1", isInt(5)},
        {"ads step 3", EventID::IndexAdsRewardChanged, [] { GameDatas::SetIndexAdsReward(3); },
         num(GameDatas::indexAdsReward), "3", isBool(false)},
        {"ads step 2", EventID::IndexAdsRewardChanged, [] { GameDatas::SetIndexAdsReward(2); },
         num(GameDatas::indexAdsReward), "2", isBool(true)},
        {"ads lock", EventID::TimeAdsRewardChanged, [lock] { GameDatas::SetTimeAdsReward(lock); },
         [] { return GameDatas::timeAdsReward().ToIso(); }, "2030-01-08T00:00:00Z",
         [lock](const std::any& p) { return PayloadAs<DateTime>(p) && *PayloadAs<DateTime>(p) == lock; }},
        {"beginner offer", EventID::TimeLifeBeginerChanged, [lock] { GameDatas::SetTimeLifeBeginerPack(lock); },
         [] { return GameDatas::timeLifeBeginerPack().ToIso(); }, "2030-01-08T00:00:00Z", none},
        {"ads removed", EventID::RemoveAdsChanged, [] { GameDatas::SetRemovedAds(true); },
         [] { return std::to_string(GameDatas::removedAds()); }, "1", none},
    };
    for (auto& c : cases) {
        // The bus is emptied on every round because some ids come up twice, such as
        // BattlePassLevelChanged, and the earlier round's listener would count along.
        Bus::Clear();
        Heard& h = Listen(c.id, c.stored);
        // The listener must already be in place here, since the post happens inside the setter.
        c.set();
        EXPECT_EQ(h.posts, 1) << c.what;
        // Gold is stored before its post and so reads "250", while Energy is posted first and
        // still reads "0". A listener that goes back to the store gets a different answer for the
        // two.
        EXPECT_EQ(h.storedThen, c.expected) << c.what;
        EXPECT_TRUE(c.payload(h.payload)) << c.what;
    }
    // These post nothing.
    Bus::Clear();
    int posts = 0;
    // One counter listens to each id from 1 up to the end of the enum, so a post under an
    // unexpected id is noticed too.
    for (int id = 1; id < EnumCount<EventID>(); ++id)
        Bus::AddEvent(EventID(id), {&posts, "any", [&](const std::any&) { ++posts; }});
    GameDatas::SetRankGun(GunID::burnGun, 3);
    GameDatas::UnlockHero(HeroID::satt);
    GameDatas::SetLevelHero(HeroID::satt, 4);
    GameDatas::SetStarsStage(1, GameLevel::normal, 3);
    GameDatas::AddHeroUsed(HeroID::satt);
    GameDatas::AddItemUsed(ItemID::saw);
    GameDatas::SetGunsUsed({GunID::healGun});
    GameDatas::SetDayClaimGift(2);
    GameDatas::SetTimeLifeDefeatBossPack(lock);
    EXPECT_EQ(posts, 0);
}

TEST_F(GameDatasTest, GoldChangesFeedTheQuestCounters) {
    // From 0 to 100 counts as 100 earned.
    GameDatas::SetGold(100);
    // From 100 to 60 counts as 40 used and leaves the earned total alone.
    GameDatas::SetGold(60);
    EXPECT_EQ(QuestValue::countUseGold(), 40);
    EXPECT_EQ(QuestValue::countEarnGoldQuest(), 100);
    // From 60 back to 100 earns another 40, which makes 140. The counter adds up the rises and
    // does not follow the balance.
    GameDatas::SetGold(100);
    EXPECT_EQ(QuestValue::countEarnGoldQuest(), 140);
    // Storing the same amount is neither a gain nor a use, so both counters stay.
    GameDatas::SetGold(100);
    EXPECT_EQ(QuestValue::countEarnGoldQuest(), 140);
    EXPECT_EQ(QuestValue::countUseGold(), 40);
}

TEST_F(GameDatasTest, VipPointsPassALevelOnReachingTheNeedAndBattlePassPointsOnlyOnPassingIt) {
    // The first step is 750 and each later one is half as large again, with fractions cut off: 300
    // + 750 = 1050, then + 1125 = 2175, then + 1687.5 = 3862.
    const int needs[] = {300, 1050, 2175, 3862, 6393, 10190, 15885};
    for (int level = 0; level < 7; ++level) EXPECT_EQ(GameDatas::ExpPlayerForLevel(level), needs[level]) << level;
    EXPECT_EQ(GameDatas::GetBattlePassPointForLevel(1), 75);
    EXPECT_EQ(GameDatas::GetBattlePassPointForLevel(2), 100);

    struct Vip {
        int points, level, rest;
    };
    // Each level's need is taken off before the next is compared. 1349 less 300 leaves 1049, one
    // short of 1050, so it stays at level 1, while 1350 reaches level 2 with nothing left. 3525 is
    // 300 + 1050 + 2175.
    for (Vip c : {Vip{299, 0, 299}, Vip{300, 1, 0}, Vip{1349, 1, 1049}, Vip{1350, 2, 0}, Vip{3525, 3, 0}}) {
        // Each round starts from level 0, since the level reached in the round before stays in the
        // store and would change the need.
        GameDatas::SetPlayerLevel(0);
        Bus::Clear();
        Heard& h = Listen(EventID::PlayerExpCurrentChanged);
        GameDatas::SetPlayerExpCurrent(c.points);
        EXPECT_EQ(GameDatas::playerLevel(), c.level) << c.points;
        EXPECT_EQ(GameDatas::playerExpCurrent(), c.rest) << c.points;
        // Listeners are told the points left after the levels are paid, not the amount that was
        // handed to the setter.
        EXPECT_EQ(*PayloadAs<int>(h.payload), c.rest);
    }

    struct Pass {
        int points, level, rest, raises;
    };
    // Here the points must exceed the need: 75 stays at level 1, 76 moves on with 1 left. 500 pays
    // 75, 100, 125 and 150 and keeps 50 at level 5. 450 pays the first three and keeps 150, which
    // equals the need of level 4 and so does not pass it.
    for (Pass c : {Pass{75, 1, 75, 0}, Pass{76, 2, 1, 1}, Pass{500, 5, 50, 4}, Pass{450, 4, 150, 3}}) {
        GameDatas::SetBattlePassLevel(1);
        // Cleared after the level is set back to 1, so that this reset is not counted among the
        // raises.
        Bus::Clear();
        Heard& levels = Listen(EventID::BattlePassLevelChanged);
        Heard& points = Listen(EventID::BattlePassPointChanged);
        GameDatas::SetBattlePassPoint(c.points);
        EXPECT_EQ(GameDatas::battlePassLevel(), c.level) << c.points;
        EXPECT_EQ(GameDatas::battlePassPoint(), c.rest) << c.points;
        // The level event comes once for each level passed, so 500 points post it four times.
        EXPECT_EQ(levels.posts, c.raises) << c.points;
        // The points event comes once however many levels are passed, and it carries what is left
        // at the end.
        EXPECT_EQ(points.posts, 1);
        EXPECT_EQ(*PayloadAs<int>(points.payload), c.rest);
    }
}

TEST_F(GameDatasTest, ResettingTheBattlePassClearsItsClaimsAndPostsThroughEachSetter) {
    GameDatas::SetBattlePassLevel(3);
    GameDatas::SetBattlePassPoint(40);
    GameDatas::SetIsEliteBattlePass(true);
    // Claims go one level beyond the level reached, so the test can show where the clearing stops.
    for (int level = 1; level <= 4; ++level) {
        GameDatas::SetBattlePassEliteClaimed(level, 1);
        GameDatas::SetBattlePassFreeClaimed(level, 1);
    }
    // The set-up above posts as well. The listeners come after it and hear the reset alone.
    Bus::Clear();
    Heard& levels = Listen(EventID::BattlePassLevelChanged);
    Heard& points = Listen(EventID::BattlePassPointChanged);
    GameDatas::ResetBattlePass();
    for (int level = 1; level <= 3; ++level) {
        EXPECT_FALSE(GameDatas::GetBattlePassEliteClaimed(level));
        EXPECT_FALSE(GameDatas::GetBattlePassFreeClaimed(level));
    }
    EXPECT_TRUE(GameDatas::GetBattlePassFreeClaimed(4)) << "only the levels reached are cleared";
    EXPECT_EQ(GameDatas::battlePassLevel(), 1);
    EXPECT_EQ(GameDatas::battlePassPoint(), 0);
    EXPECT_FALSE(GameDatas::IsEliteBattlePass());
    // The level setter and the elite setter both post this id, so one reset is heard twice.
    EXPECT_EQ(levels.posts, 2);
    EXPECT_EQ(points.posts, 1);
}

TEST_F(GameDatasTest, TheCurrentStageStepsPastAWonStageOncePerReadUpToTheLast) {
    StageCount(6);
    GameDatas::SetStageCurrent(4);
    GameDatas::SetStarsStage(4, GameLevel::normal, 1);
    // Stage 4 has a star, so the read itself moves on to stage 5.
    EXPECT_EQ(GameDatas::StageCurrent(), 5);
    // The step is written back by the getter, so reading the current stage can change the store.
    // The value is encoded as a float.
    EXPECT_EQ(store().GetString(EncodingData::Encode(std::string_view("StageCurrent"))), EncodingData::Encode(5.0f));
    EXPECT_EQ(GameDatas::StageCurrent(), 5) << "stage 5 has no stars";

    GameDatas::SetStarsStage(5, GameLevel::normal, 2);
    // The last stage gets stars too, so that the reads below would run past the end if nothing
    // held them.
    GameDatas::SetStarsStage(6, GameLevel::normal, 3);
    EXPECT_EQ(GameDatas::StageCurrent(), 6);
    EXPECT_EQ(GameDatas::StageCurrent(), 6) << "never past the last stage, even when it has stars";
    EXPECT_EQ(GameDatas::StageCurrent(), 6);

    GameDatas::SetStageUnlockCurrent(9);
    // The stored 9 lies beyond the six stages, so the getter answers with the last one.
    EXPECT_EQ(GameDatas::StageUnlockCurrent(), 6);

    // With every stage open, the defaults are the last stage and 3 stars everywhere.
    GameDatas::links().openMap = [] { return true; };
    // Stored values come before defaults, so the store is emptied to let the defaults for an open
    // map show.
    SavePrefs::DeleteAll();
    EXPECT_EQ(GameDatas::StageCurrent(), 6);
    EXPECT_EQ(GameDatas::StageUnlockCurrent(), 6);
    EXPECT_EQ(GameDatas::GetStarsStage(2, GameLevel::veryHard), 3);
    // Six stages, three difficulty levels and three stars each make 54.
    EXPECT_EQ(GameDatas::Stars(), 6 * 3 * 3);
}

TEST_F(GameDatasTest, StagesOpenByTheStarsOfTheStageBeforeOrOfTheLevelBelow) {
    StageCount(10);
    // Two stars are enough to open the next stage on the same level, but not to open the same
    // stage on the level above.
    GameDatas::SetStarsStage(3, GameLevel::normal, 2);
    EXPECT_TRUE(GameDatas::IsUnlockStage(4, GameLevel::normal));
    EXPECT_FALSE(GameDatas::IsUnlockStage(5, GameLevel::normal));
    EXPECT_FALSE(GameDatas::IsUnlockStage(3, GameLevel::hard)) << "hard needs exactly 3 normal stars";
    GameDatas::SetStarsStage(3, GameLevel::normal, 3);
    EXPECT_TRUE(GameDatas::IsUnlockStage(3, GameLevel::hard));
    // Very hard looks at the stars earned on hard, which are still missing, and not at the normal
    // ones.
    EXPECT_FALSE(GameDatas::IsUnlockStage(3, GameLevel::veryHard));
    GameDatas::SetStarsStage(3, GameLevel::hard, 3);
    EXPECT_TRUE(GameDatas::IsUnlockStage(3, GameLevel::veryHard));
    // Three stars on normal and three on hard. Setting normal from 2 to 3 replaces the old number
    // and does not add to it.
    EXPECT_EQ(GameDatas::Stars(), 6);
    // Only a rise of the total counts as new stars: 2, then 1 more, then 3 at hard.
    EXPECT_EQ(QuestValue::countEarnNewStar(), 6);
    // A worse result lowers what is stored for the stage, but the count of new stars does not go
    // back.
    GameDatas::SetStarsStage(3, GameLevel::hard, 1);
    EXPECT_EQ(QuestValue::countEarnNewStar(), 6);
}

TEST_F(GameDatasTest, LoadoutListsKeepTheirCapsAndOnlyGunsPost) {
    Heard& guns = Listen(EventID::GunsUsedChanged);
    GameDatas::AddGunUsed(GunID::laserGun);
    ASSERT_EQ(guns.posts, 1);
    // The payload is the whole list after the change, with the new gun at the end behind the two
    // defaults.
    EXPECT_EQ(*PayloadAs<std::vector<GunID>>(guns.payload), (std::vector<GunID>{GunID::miniGun, GunID::rocketGun, GunID::laserGun}));
    {
        LogWatch log;
        GameDatas::AddGunUsed(GunID::laserGun);
        EXPECT_EQ(log.Count("The gun laserGun has exits"), 1);
        // A gun that is already in the list is refused with a log line, and listeners hear nothing
        // of it.
        EXPECT_EQ(guns.posts, 1);
    }
    GameDatas::AddGunUsed(GunID::burnGun);
    // The fifth gun, counting the two a fresh store starts with, which fills the list.
    GameDatas::AddGunUsed(GunID::healGun);
    EXPECT_TRUE(GameDatas::IsFullStackGuns());
    {
        LogWatch log;
        GameDatas::AddGunUsed(GunID::sLightGun);
        EXPECT_EQ(log.Count("Full stack guns"), 1);
        // One post for each of the three guns that were accepted. The refused one adds none.
        EXPECT_EQ(guns.posts, 3);
        EXPECT_EQ(GameDatas::gunsUsed().size(), 5u);
    }
    GameDatas::RemoveGunUsed(GunID::sLightGun);
    EXPECT_EQ(guns.posts, 4) << "removing a gun that is not there still stores and posts";
    GameDatas::RemoveGunUsed(GunID::miniGun);
    // The others keep their order, so the second gun moves up to the front.
    EXPECT_EQ(GameDatas::gunsUsed().front(), GunID::rocketGun);

    {
        LogWatch log;
        GameDatas::AddHeroUsed(HeroID::scarlett);
        GameDatas::AddHeroUsed(HeroID::zita);
        // The list holds two heroes, and scarlett and zita fill it. The repeated scarlett before
        // did not take up a place.
        GameDatas::AddHeroUsed(HeroID::ben);
        EXPECT_EQ(log.Count("The hero scarlett has exits"), 1);
        EXPECT_EQ(log.Count("Full stack hero"), 1);
        EXPECT_EQ(GameDatas::heroesUsed(), (std::vector<HeroID>{HeroID::scarlett, HeroID::zita}));
    }
    {
        LogWatch log;
        // Starts from freeBomb and freeB52. The repeated freeB52 is refused, the next four fill
        // the list to six, and energyWave finds no room.
        for (ItemID i : {ItemID::freeB52, ItemID::b52, ItemID::saw, ItemID::freeze, ItemID::bigBomb, ItemID::energyWave})
            GameDatas::AddItemUsed(i);
        EXPECT_EQ(log.Count("The item freeB52 has exits"), 1);
        EXPECT_EQ(log.Count("Full stack items"), 1);
        EXPECT_TRUE(GameDatas::IsFullStackItems());
        EXPECT_EQ(GameDatas::itemsUsed().size(), 6u);
    }
    // A returned list is a copy; an empty text is an empty list.
    auto list = GameDatas::heroesUsed();
    // Changes the caller's copy. Progress changes through the setters, so the next read still
    // gives two heroes.
    list.clear();
    EXPECT_EQ(GameDatas::heroesUsed().size(), 2u);
    // An empty text under an existing key is a stored empty list. The default with scarlett
    // applies when the key is absent.
    SavePrefs::SetString("HeroesUsed", "");
    EXPECT_TRUE(GameDatas::heroesUsed().empty());
}

TEST_F(GameDatasTest, DatesSurviveAsJsonAndTheZeroDateAsAnEmptyText) {
    // The date has a fraction of a second, so a form that kept whole seconds would fail the
    // comparison of ticks.
    DateTime utc = *DateTime::FromParts(2031, 3, 4, 5, 6, 7, 8'900'000, DateKind::Utc);
    DateTime local = utc;
    local.kind = DateKind::Local;
    // An offset of seven hours. The ticks equal those of the UTC date, so the kind and the offset
    // must be stored as well to tell the two apart.
    local.offsetMinutes = 420;
    // The zero date comes last, because the check after the loop looks at the text it leaves
    // behind.
    for (DateTime d : {utc, local, DateTime{}}) {
        GameDatas::SetTimeSave("TimeX", d);
        DateTime back = GameDatas::GetTimeSave("TimeX");
        EXPECT_EQ(back.ticks, d.ticks);
        EXPECT_EQ(back.kind, d.kind);
        EXPECT_EQ(back.offsetMinutes, d.offsetMinutes);
    }
    // The fallback "missing" would come back if the key did not exist, so this shows that an empty
    // text was really stored.
    EXPECT_EQ(store().GetString("TimeX", "missing"), "");
}

TEST_F(GameDatasTest, TheRaptorOfferOpensInItsLastThreeDaysBelowLevelTwelveAndPopsThreeTimes) {
    struct Case {
        double daysLeft;
        int level;
        bool open;
    };
    // The offer needs both a deadline ahead but less than three days away and a hero below level
    // 12. Four days is too early and -0.01, about a quarter of an hour ago, too late. 2.99 keeps
    // clear of the exact limit, as the clock moves on between setting and reading.
    const Case cases[] = {{2, 11, true}, {2, 12, false}, {4, 1, false}, {-0.01, 1, false}, {2.99, 1, true}};
    for (auto& c : cases) {
        GameDatas::SetTimeLifeBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromDays(c.daysLeft));
        GameDatas::SetLevelHero(HeroID::raptor, c.level);
        EXPECT_EQ(GameDatas::openBoardUpRankRaptor(), c.open) << c.daysLeft << " days, level " << c.level;
    }
    // An open offer is needed first, so that the checks below depend on the pop time and the count
    // alone.
    GameDatas::SetTimeLifeBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromDays(2));
    GameDatas::SetLevelHero(HeroID::raptor, 3);
    EXPECT_TRUE(GameDatas::popBoardUpRankRaptor()) << "a pop time never written has passed";
    // A pop time still ahead holds the board back even though the offer is open.
    GameDatas::SetTimePopBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromHours(1));
    EXPECT_FALSE(GameDatas::popBoardUpRankRaptor());
    GameDatas::SetTimePopBoardUpRankRaptor(DateTime::Now() - TimeSpan::FromHours(1));
    // Two pops so far leave room for a third. With the count at 3 the board stays away, although
    // the time has passed.
    GameDatas::SetCountPopBoardUpRankRaptor(2);
    EXPECT_TRUE(GameDatas::popBoardUpRankRaptor());
    GameDatas::SetCountPopBoardUpRankRaptor(3);
    EXPECT_FALSE(GameDatas::popBoardUpRankRaptor());
    // The hero's level comes from its catalog entry once that is linked.
    GameDatas::SetCountPopBoardUpRankRaptor(0);
    // Once linked, this level counts in place of the saved one. The saved level is still 3, which
    // would keep the offer open, but 20 is over the limit.
    GameDatas::links().raptorLevel = [] { return 20; };
    EXPECT_FALSE(GameDatas::openBoardUpRankRaptor());
}

TEST_F(GameDatasTest, TheFirstOpenIsRecordedOnceFromNetworkTime) {
    DateTime first = *DateTime::FromParts(2030, 1, 7, 12, 0, 0, 0, DateKind::Utc);
    // The date is captured by reference, so moving it forward below also moves the time the link
    // reports.
    GameDatas::links().networkTime = [&] { return first; };
    StaticInitial::Init();
    EXPECT_EQ(GameDatas::timeFirstOpen(), first);
    first = first + TimeSpan::FromDays(1);
    // The network time is now a day later, so a second recording would give the 8th.
    StaticInitial::Init();
    EXPECT_EQ(GameDatas::timeFirstOpen().Day(), 7) << "a second launch keeps the first";
}

TEST_F(GameDatasTest, ProgressSurvivesARestartScrambled) {
    GameDatas::SetGold(123456);
    GameDatas::SetRankGun(GunID::sRocketGun, 5);
    GameDatas::AddGunUsed(GunID::sRocketGun);
    // The store is opened again, so the values below come from what was written and not from
    // memory.
    Reopen();
    for (auto& key : store().Keys()) {
        EXPECT_EQ(key.find("Gold"), std::string::npos) << "no plain number key: " << key;
        // Looks for the amount in each stored text, so it would be found under whatever key it
        // stood.
        EXPECT_EQ(store().GetString(key).find("123456"), std::string::npos) << key;
    }
    std::string raw = store().GetString("R29sZA==");
    EXPECT_EQ(raw.size(), 8u);
    // The amount goes through a float, which holds whole numbers exactly up to 16,777,216, so
    // 123456 comes back unchanged.
    EXPECT_EQ(raw, EncodingData::Encode(123456.0f));
    EXPECT_EQ(GameDatas::Gold(), 123456);
    EXPECT_EQ(GameDatas::GetRankGun(GunID::sRocketGun), 5);
    // The lists are saved as plain text, so this covers the other form next to the two scrambled
    // numbers.
    EXPECT_EQ(GameDatas::gunsUsed().back(), GunID::sRocketGun);
}

TEST(GameDatasDriverTest, TheDriversPrefCommandGoesThroughTheSavedForms) {
    GameOptions o;
    o.data = std::filesystem::temp_directory_path() / ("saved-driver-" + std::to_string(::getpid()));
    // The process id may have been used before, and values left in that folder would break the
    // first check, which expects Gold to be unset.
    std::filesystem::remove_all(o.data);
    using nlohmann::json;
    {
        // The inner block ends this driver before the next one opens the same folder, as closing
        // and starting the game again would.
        Driver d(o);
        auto ask = [&](const std::string& c) { return json::parse(d.Execute(c)); };
        // A value that was never written is answered as null, which tells it apart from a stored
        // 0.
        EXPECT_TRUE(ask("pref int Gold")["value"].is_null());
        EXPECT_EQ(ask("pref int Gold 1250")["value"], 1250);
        // The command stores the number under the scrambled key, as the game does, so the plain
        // key stays absent.
        EXPECT_FALSE(d.game().prefs().HasKey("Gold"));
        EXPECT_EQ(GameDatas::Gold(), 1250);
        EXPECT_EQ(ask("pref text GunsUsed [1]")["value"], "[1]");
        // The text given to the command is what the game parses as its list, and number 1 is
        // sMiniGun.
        EXPECT_EQ(GameDatas::gunsUsed(), std::vector<GunID>{GunID::sMiniGun});
        EXPECT_FLOAT_EQ(ask("pref float VolumeMusic 0.5")["value"].get<float>(), 0.5f);
        EXPECT_EQ(SavePrefs::GetFloat("VolumeMusic", 1), 0.5f);
        // A legacy plain number reads through as the game reads it.
        d.game().prefs().SetInt("Energy", 40);
        EXPECT_EQ(ask("pref int Energy")["value"], 40);
        // The number does not fit a 32-bit int, so the command is refused. Gold keeps its 1250, as
        // the last check of the test confirms.
        EXPECT_FALSE(ask("pref int Gold 99999999999")["ok"].get<bool>());
    }
    // A new driver with the same options reads the same folder, so the amount has to come from the
    // saved file.
    Driver again(o);
    EXPECT_EQ(json::parse(again.Execute("pref int Gold"))["value"], 1250);
    std::filesystem::remove_all(o.data);
}

}  // namespace
