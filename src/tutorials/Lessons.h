#pragma once
// What a player has been taught, kept in the saved progress: one key for each guided step of the first
// battle, one for the first battle's lesson as a whole, and one for each of the later lessons. A step
// whose key is set is skipped, so a player who left a lesson half way picks it up at the first step not
// yet done, and a player who has done them all is never guided again.
#include <string_view>

namespace redoubt {

struct Lessons {
    static constexpr std::string_view kSpaceShooter = "LessonSpaceShooter";  ///< the intro flight was flown
    static constexpr std::string_view kBuildGun = "LessonBuildGun";
    static constexpr std::string_view kCallWave = "LessonCallWave";
    static constexpr std::string_view kUpgradeGun = "LessonUpgradeGun";
    static constexpr std::string_view kHeroMove = "LessonHeroMove";
    static constexpr std::string_view kHeroSkill = "LessonHeroSkill";
    static constexpr std::string_view kItem = "LessonItem";
    static constexpr std::string_view kFirstBattle = "LessonFirstBattle";  ///< the closing line was heard
    static constexpr std::string_view kNewGun = "LessonNewGun";            ///< the burn gun's board was closed
    static constexpr std::string_view kLendHero = "LessonLendHero";        ///< the lent hero was introduced
    static constexpr std::string_view kHintRocket = "LessonHintRocket";    ///< a gun was built on stage 2
    static constexpr std::string_view kHintWave = "LessonHintWave";        ///< a pointed-at wave was called
    static constexpr std::string_view kMenuStage2 = "LessonMenuStage2";    ///< led into stage 2 from the menu
    static constexpr std::string_view kMenuStage3 = "LessonMenuStage3";    ///< led into stage 3 from the menu

    static bool Done(std::string_view key);
    static void Mark(std::string_view key);
};

}  // namespace redoubt
