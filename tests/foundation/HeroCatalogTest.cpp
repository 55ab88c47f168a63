// Hero entries: experience curves, stats at a level, skill points, forced levels, unlocks and texts.
#include "CatalogFixture.h"

using namespace redoubt;

namespace catalog_test {
namespace {

// Writes one entry for each hero before each test. Scarlett has the fullest record and serves most
// tests; the others carry just the fields in which their own rules show.
class HeroCatalogTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        // heroData is the record at level 1, and the fields ending in ForLevel are what one
        // further level adds. The three unlock levels belong to intrinsics 1, 2 and 3 in that
        // order.
        Write("data/heroes/scarlett.yaml", R"(type: ScarlettDatabase
heroID: scarlett
levelUnlockIntrinsics: [5, 15, 30]
iconIntrinsics: [a, b, c]
maxSkill: 2
stageUnlock: 3
hpForLevel: 40
damageForLevel: 2.5
damageRocketMainSkillForLevel: 30
heroData: {maxHp: 900, damage: 28, timeAttack: 0.5, damageRocketMainSkill: 400, percentageIntrinsic1: 20,
           xDamageRocketIntrinsic1: 2, xDamageSpreadIntrinsic2: 0.5, timeLoadIntrinsic3: 8, damageBombIntrinsic3: 250,
           maxBombIntrinsic3: 3}
)");
        // Two values of the main skill grow here, the hit by 20 and the burn by 5 for each skill
        // level.
        Write("data/heroes/smaugs.yaml", R"(type: SmaugsDatabase
heroID: smaugs
damageMainForLevel: 20
damageBurnMainForLevel: 5
heroData: {damageMainSkill: 300, timeBurnMainSkill: 4, damageBurnMainSkill: 60, xGoldKillEnemyIntrinsic3: 1.3}
)");
        Write("data/heroes/zita.yaml", R"(type: ZitaDatabase
heroID: zita
maxSkill: 2
levelUnlockIntrinsics: [5, 15, 30]
heroData: {countBombIntrinsic1: 1}
)");
        Write("data/heroes/raptor.yaml", "type: RaptorDatabase\nheroID: raptor\n");
        Write("data/heroes/drLancer.yaml", "type: DrLancerDatabase\nheroID: drLancer\nheroData: {timeFreezeMainSkill: 3}\n");
        for (const char* h : {"satt", "loxus", "ben"}) {
            // Builds the class name from the hero id by raising its first letter: satt becomes
            // SattDatabase. toupper returns an int, hence the conversion back to char.
            std::string cls = std::string(1, char(std::toupper(h[0]))) + (h + 1) + "Database";
            Write(std::string("data/heroes/") + h + ".yaml", "type: " + cls + "\nheroID: " + h + "\n");
        }
        scarlett = Load<ScarlettDatabase>("heroes/scarlett");
        ASSERT_TRUE(scarlett);
    }
    const ScarlettDatabase* scarlett = nullptr;
};

// Scarlett, Loxus and Ben share 12 × level² + 850 × level + 850, so level 2 needs 48 + 1700 + 850
// = 2598. Raptor's terms are 20 × level² + 1200 × level + 1200, which gives 2420 at level 1.
TEST_F(HeroCatalogTest, ExperienceCurvesOfEveryHero) {
    struct Case {
        const char* hero;
        int level, need;
    };
    const Case cases[] = {
        {"scarlett", 0, 850}, {"scarlett", 1, 1712}, {"scarlett", 2, 2598}, {"loxus", 0, 850}, {"loxus", 1, 1712},
        {"loxus", 2, 2598},   {"ben", 0, 850},       {"ben", 1, 1712},      {"ben", 2, 2598},  {"raptor", 1, 2420},
        {"smaugs", 1, 2018},  {"zita", 1, 3272},     {"satt", 1, 3272},     {"drLancer", 1, 1642},
        {"scarlett", 20, 12 * 400 + 850 * 20 + 850}, {"raptor", 10, 2000 + 12000 + 1200},
    };
    for (const Case& c : cases) {
        // Loaded through the base type. The entries hold no curve numbers, so each curve comes
        // from the hero's own class.
        auto* h = Load<HeroDatabase>(std::string("heroes/") + c.hero);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->ExpForLevel(c.level), c.need) << c.hero << " at " << c.level;
    }
}

// Each stat follows its own counter: damage the basic strength level, health the hero level and
// the rocket the main skill level.
TEST_F(HeroCatalogTest, StatsAtALevelWithSkillLevels) {
    scarlett->SetLevel(11);
    scarlett->SetLevelBasicStrength(4);
    scarlett->SetLevelMainSkill(3);
    auto d = scarlett->DataAt(11);
    EXPECT_FLOAT_EQ(d->damage, 28 + 2.5f * 4);
    // Health counts levels above the first: level 11 adds 40 ten times and gives 1300. Skill
    // levels count in full, so 3 adds 30 three times.
    EXPECT_FLOAT_EQ(d->maxHp, 900 + 40 * 10);
    EXPECT_FLOAT_EQ(d->damageRocketMainSkill, 400 + 30 * 3);
    EXPECT_FLOAT_EQ(d->damageBombIntrinsic3, 250);  // intrinsics are not scaled
    EXPECT_FLOAT_EQ(d->timeAttack, 0.5f);
    // Without an argument the current level is used, here 11.
    EXPECT_FLOAT_EQ(scarlett->GetData()->maxHp, 1300);
    // Every call is a new copy; the entry keeps its level-1 record.
    d->damage = 1;
    EXPECT_FLOAT_EQ(scarlett->DataAt(11)->damage, 38);
    EXPECT_FLOAT_EQ(scarlett->heroData.damage, 28);
    EXPECT_FLOAT_EQ(scarlett->heroData.maxHp, 900);

    auto* smaugs = Load<SmaugsDatabase>("heroes/smaugs");
    smaugs->SetLevelMainSkill(2);
    auto s = smaugs->DataAt(1);
    // Skill level 2 adds 2 × 20 to the hit and, below, 2 × 5 to the burn.
    EXPECT_FLOAT_EQ(s->damageMainSkill, 340);
    EXPECT_FLOAT_EQ(s->damageBurnMainSkill, 70);
}

TEST_F(HeroCatalogTest, SkillPointsAndCapsFollowLevelAndRank) {
    scarlett->SetLevel(5);
    scarlett->SetLevelBasicStrength(2);
    scarlett->SetLevelMainSkill(1);
    // Each level is worth one point: 5 levels less 2 for strength and 1 for the main skill leave
    // 2.
    EXPECT_EQ(scarlett->pointsUpgradeSkill(), 2);
    EXPECT_FALSE(scarlett->hasPointUpgrade());  // not owned
    scarlett->Unlock();
    EXPECT_TRUE(scarlett->hasPointUpgrade());

    // At rank 1 the level cap is 20 and the skill cap half of it. Rank 2 doubles both, so the same
    // level 20 is no longer the maximum.
    scarlett->SetLevel(20);
    EXPECT_TRUE(scarlett->IsMaxLevel());
    EXPECT_EQ(scarlett->levelMax(), 20);
    EXPECT_EQ(scarlett->levelMaxSkill(), 10);
    EXPECT_FALSE(scarlett->IsMaxRank());
    scarlett->SetRank(2);
    EXPECT_FALSE(scarlett->IsMaxLevel());
    EXPECT_EQ(scarlett->levelMax(), 40);
    EXPECT_EQ(scarlett->levelMaxSkill(), 20);
    scarlett->SetRank(3);
    EXPECT_TRUE(scarlett->IsMaxRank());

    // An intrinsic opens at exactly its level.
    scarlett->SetLevel(14);
    EXPECT_TRUE(scarlett->IsUnlockIntrinsic(1));
    EXPECT_FALSE(scarlett->IsUnlockIntrinsic(2));
    scarlett->SetLevel(15);
    EXPECT_TRUE(scarlett->IsUnlockIntrinsic(2));
    // There are three intrinsics; a number past them reads as locked.
    EXPECT_FALSE(scarlett->IsUnlockIntrinsic(4));
    // Intrinsics are numbered from 1, so number 2 takes the second icon of the list.
    EXPECT_EQ(scarlett->GetIntrinsicIcon(2).name, "b");
    // An intrinsic level that was never set reads 1, unlike the main skill, which starts at 0.
    EXPECT_EQ(scarlett->GetLevelIntrinsic(2), 1);
    scarlett->SetLevelIntrinsic(2, 3);
    EXPECT_EQ(scarlett->GetLevelIntrinsic(2), 3);

    // Zita's skill charges grow by her intrinsic-1 bombs once it opens.
    auto* zita = Load<ZitaDatabase>("heroes/zita");
    zita->SetLevel(4);
    EXPECT_EQ(zita->GetMaxSkill(), 2);
    zita->SetLevel(5);
    // The 2 charges of maxSkill plus countBombIntrinsic1, which is 1, from the opening level 5 on.
    EXPECT_EQ(zita->GetMaxSkill(), 3);
}

// A level is passed only when experience is greater than its need, and that need is then taken
// off. The rest is compared with the next level's need in the same call.
TEST_F(HeroCatalogTest, ExperiencePassesLevelsWhileItExceedsTheNeed) {
    scarlett->SetLevel(1);
    Listen({EventID::PointsUpgradeSkillHeroChanged, EventID::HeroLevelChanged});
    scarlett->SetExp(1712);  // exactly the need of level 1: no level
    EXPECT_EQ(scarlett->level(), 1);
    EXPECT_EQ(scarlett->exp(), 1712);
    EXPECT_TRUE(posted().empty());

    scarlett->SetExp(1713);
    EXPECT_EQ(scarlett->level(), 2);
    // 1713 less the 1712 that level 1 needs.
    EXPECT_EQ(scarlett->exp(), 1);
    // The order matters to listeners: the skill points are announced before the level.
    EXPECT_EQ(postedIds(), (std::vector<EventID>{EventID::PointsUpgradeSkillHeroChanged, EventID::HeroLevelChanged}));

    // Enough for several levels, past the rank's cap of 20: the rest stays.
    ClearPosted();
    scarlett->SetLevel(19);
    // Drops whatever SetLevel posted, so the count at the end covers SetExp alone.
    ClearPosted();
    // 21332 for level 19 and 22650 for level 20, plus 7 that cannot pay for level 21.
    int need = scarlett->ExpForLevel(19) + scarlett->ExpForLevel(20) + 7;
    scarlett->SetExp(need);
    // One above levelMax at rank 1: SetExp does not stop at the cap.
    EXPECT_EQ(scarlett->level(), 21);
    EXPECT_EQ(scarlett->exp(), 7);
    // Two events for each of the two levels passed.
    EXPECT_EQ(posted().size(), 4u);
}

// Forced values exist only while reading. A hero trial forces both skills to 10 in any scene shown
// here, and the hero level to 20 in battle. The fixed-hero tournament forces the hero level alone,
// in battle or while its board is open.
TEST_F(HeroCatalogTest, TrialsAndTheFixedHeroTournamentForceLevels) {
    scarlett->SetLevel(3);
    scarlett->SetLevelBasicStrength(1);
    auto& links = CatalogLinks::Get();
    std::string scene = "GameMenu";
    // The links read these locals by reference, so assigning scene, mode or a flag later changes
    // what the catalog sees at its next read.
    links.activeScene = [&] { return scene; };
    GameMode mode = GameMode::tryHero;
    links.gameMode = [&] { return mode; };

    EXPECT_EQ(scarlett->level(), 3);  // outside the battle only the skills read 10
    EXPECT_EQ(scarlett->levelBasicStrength(), 10);
    EXPECT_EQ(scarlett->levelMainSkill(), 10);
    scene = "GamePlay";
    EXPECT_EQ(scarlett->level(), 20);
    // The strength is the forced 10, not the saved 1, so damage is 28 + 25 = 53.
    EXPECT_FLOAT_EQ(scarlett->DataAt(20)->damage, 28 + 2.5f * 10);

    mode = GameMode::tournament;
    bool myrdex = false, boardOpen = false;
    links.myrdexTournament = [&] { return myrdex; };
    links.boardOpen = [&](std::string_view b) { return boardOpen && b == "BoardTournament"; };
    // Tournament mode in battle is not enough; the level stays as saved until the tournament is
    // the fixed-hero one.
    EXPECT_EQ(scarlett->level(), 3);
    myrdex = true;
    EXPECT_EQ(scarlett->level(), 20);
    scene = "GameMenu";
    EXPECT_EQ(scarlett->level(), 3);
    // In the menu the open board takes the place of the battle scene, so the forced level shows
    // there too.
    boardOpen = true;
    EXPECT_EQ(scarlett->level(), 20);
    // The tournament leaves the skills as saved, unlike the trial above.
    EXPECT_EQ(scarlett->levelBasicStrength(), 1);
    // The store still holds 3 after all the forced reads.
    EXPECT_EQ(GameDatas::GetLevelHero(HeroID::scarlett), 3);
}

TEST_F(HeroCatalogTest, UnlockAnnouncesOnceAndRaptorRestartsItsOfferEachTime) {
    Listen({EventID::UnlockHeroChanged, EventID::PointsUpgradeSkillHeroChanged});
    EXPECT_FALSE(scarlett->canUnlock());  // stage 3 is needed
    GameDatas::SetStageCurrent(3);
    // Reaching the stage named by stageUnlock is enough; it need not be passed.
    EXPECT_TRUE(scarlett->canUnlock());
    scarlett->Unlock();
    EXPECT_TRUE(scarlett->unlocked());
    ASSERT_EQ(postedIds(), (std::vector<EventID>{EventID::UnlockHeroChanged, EventID::PointsUpgradeSkillHeroChanged}));
    EXPECT_EQ(std::any_cast<HeroID>(posted()[0].payload), HeroID::scarlett);
    // The flag tells whether the hero now has a point to spend. It depends on ownership, so the
    // points event goes out with the unlock although the level did not change.
    auto points = std::any_cast<std::pair<HeroID, bool>>(posted()[1].payload);
    EXPECT_EQ(points, std::make_pair(HeroID::scarlett, true));  // owned now, with the point of level 1
    ClearPosted();
    scarlett->Unlock();
    EXPECT_TRUE(posted().empty());

    auto* raptor = Load<RaptorDatabase>("heroes/raptor");
    // Starts from 2 so that the reset to 0 by Unlock can be seen.
    GameDatas::SetCountPopBoardUpRankRaptor(2);
    raptor->Unlock();
    DateTime pop = GameDatas::timePopBoardUpRankRaptor();
    EXPECT_EQ(GameDatas::countPopBoardUpRankRaptor(), 0);
    // The offer pops up 15 minutes after the unlock. The tolerance of 5 seconds covers the time
    // that passes before Now is read again here.
    EXPECT_NEAR((pop - DateTime::Now()).TotalSeconds(), 15 * 60, 5);
    // The end is counted from the pop time, not from the unlock, so the three days come out exact.
    EXPECT_EQ((GameDatas::timeLifeBoardUpRankRaptor() - pop).TotalSeconds(), 3 * 86400);
    GameDatas::SetCountPopBoardUpRankRaptor(2);
    ClearPosted();
    raptor->Unlock();  // owned: no events, but the offer starts again
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(GameDatas::countPopBoardUpRankRaptor(), 0);
}

// Damage values share one colour and times another, while a plain count such as the 3 bombs has
// none.
TEST_F(HeroCatalogTest, TextsCarryTheirValuesInTheirColours) {
    // The text keys use the hero id in lower case: drLancer looks up
    // drlancer_sortDescribeMainSkill.
    Texts({{"scarlett_describeMainSkill", "Rockets deal {0}."},
           {"scarlett_describeIntrinsic1", "{0}% super rockets at {1}%"},
           {"scarlett_describeIntrinsic3", "{0}|{1}|{2}"},
           {"hero_describeBasicStrength", "Hits for {0}"},
           {"hero_describeToUnlockIntrinsic", "Opens at level {0}"},
           {"drlancer_sortDescribeMainSkill", "Freeze {0}"},
           {"smaugs_describeIntrinsic3", "+{0}%"}});
    scarlett->SetLevelMainSkill(2);
    // 400 + 2 × 30: the text shows the value at the saved skill level.
    EXPECT_EQ(scarlett->GetDescribeMainSkill(), "Rockets deal <color=#FF6400FF>460</color>.");
    EXPECT_EQ(scarlett->GetSortDescribePropertyMainSkill(1), "<color=#FF6400FF>460 dmg</color>");
    // The first value is already a percentage and shows as it is; the second is a factor, so 2
    // becomes 200.
    EXPECT_EQ(scarlett->GetDescribeIntrinsic(1), "<color=#FF0000FF>20</color>% super rockets at <color=#FF6400FF>200</color>%");
    EXPECT_EQ(scarlett->GetDescribeIntrinsic(3), "<color=#FF99DCFF>8</color>|<color=#FF6400FF>250</color>|3");
    // Numbers outside 1 to 3 give an empty text instead of a key.
    EXPECT_EQ(scarlett->GetDescribeIntrinsic(4), "");
    EXPECT_EQ(scarlett->GetIntrinsicName(0), "");
    // The keys asked for here are not in the table above and come back as themselves, which shows
    // exactly which key each method builds.
    EXPECT_EQ(scarlett->GetIntrinsicName(2), "scarlett_nameIntrinsic2");
    EXPECT_EQ(scarlett->GetNameMainSkill(), "scarlett_mainSkillName");
    EXPECT_EQ(scarlett->nameSpecialSkill(), "scarlett_nameSpecialSkill");
    // Strength was never raised, so this is the plain 28 of the record.
    EXPECT_EQ(scarlett->GetDescribeBasicStrength(), "Hits for <color=#FF6400FF>28</color>");
    EXPECT_EQ(scarlett->GetDescribeToUnlockIntrinsic(3), "Opens at level 30");

    auto* lancer = Load<DrLancerDatabase>("heroes/drLancer");
    EXPECT_EQ(lancer->GetSortDescribeMainSkill(1), "Freeze <color=#FF99DCFF>3</color>");
    // The property form adds the unit inside the colour; the sentence form above leaves it out.
    EXPECT_EQ(lancer->GetSortDescribePropertyMainSkill(1), "<color=#FF99DCFF>3 s</color>");

    // (1.3 - 1) × 100 is just under 30 in single precision: the gold bonus shows its whole part.
    auto* smaugs = Load<SmaugsDatabase>("heroes/smaugs");
    EXPECT_EQ(smaugs->GetDescribeIntrinsic(3), "+<color=#FFEB04FF>29</color>%");
    // The hit and the whole burn together: 300 + 60 × 4 seconds = 540, at skill level 0.
    EXPECT_EQ(smaugs->GetSortDescribePropertyMainSkill(1), "<color=#FF6400FF>540 dmg</color>");
}

}  // namespace
}  // namespace catalog_test
