#pragma once
// The rank-up offer for the hero raptor ("BoardUpRankHero"): for a fixed amount of energy the hero rises
// at once to the level and rank of the board's target panel. The board compares the hero now and after the
// offer, shows the price and counts down to the offer's end.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/DateTime.h"
#include "foundation/Ids.h"

namespace redoubt {
class HeroDatabase;
}

namespace redoubt::menus {

/// One skill line of a panel.
class UpRankHeroInfoSkill : public engine::Component {
public:
    std::string image = "Icon", titleText = "Title", describeText = "Describe";
    FIELDS(image, titleText, describeText)
    void Setup(const engine::SpriteRef& icon, const std::string& title, const std::string& describe);
};

/// One hero panel at the level and rank it is set to show.
class UpRankHeroInfo : public engine::Component {
public:
    std::string image = "Portrait", rankDisplay = "Rank", specialSkill = "", basicDamage = "Skills/Basic",
                mainSkill = "Skills/Main", levelText = "Level";
    int level = 1;
    int rank = 1;
    FIELDS(image, rankDisplay, specialSkill, basicDamage, mainSkill, levelText, level, rank)
    void Setup(const HeroDatabase& hero);
};

class BoardUpRankHero : public BasicBoard {
public:
    std::string titleText = "Frame/TitlePlate/Title", durationText = "Frame/Body/Duration", energyText = "Frame/Body/Buy/Label",
                buyButton = "Frame/Body/Buy";
    std::vector<std::string> upRankHeroInfos{"Frame/Body/Now", "Frame/Body/After"};
    std::string heroInfoUpTo = "Frame/Body/After";
    std::string posHint;  ///< The menu button that reopens the board; the closing board flies into it.
    FIELDS_EXTEND(BasicBoard, titleText, durationText, energyText, buyButton, upRankHeroInfos, heroInfoUpTo, posHint)

    const HeroDatabase* database = nullptr;
    int eneryForUprade = 0;
    HeroID heroID = HeroID::raptor;

    int levelTo() const;
    int rankTo() const;

    void Awake() override;
    void OnBegin() override;
    void OnClose() override;
    void Setup(HeroID heroID);
    void BuyByEnergy();
    void UpLevel();

private:
    engine::Routine IECountTime(DateTime now, DateTime end);
    engine::RoutineId countTime_{};
};

}  // namespace redoubt::menus
