/*
 * Fills the rank-up offer board, sells the offer for energy and runs its countdown. Opening calls
 * Setup, which loads the hero's data, lets the panels draw themselves, sums the price and starts
 * the timer. The goal level and rank are read from the panel at heroInfoUpTo, so what the board
 * displays and what it grants come from the same fields. Buying pays first, then UpLevel raises
 * the hero and hands over to the hero board; a timer that runs out closes the board instead.
 */
#include "menus/UpRankHero.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/TextTags.h"
#include "foundation/SavePrefs.h"
#include "menus/HeroInventory.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(UpRankHeroInfoSkill)
REGISTER_COMPONENT(UpRankHeroInfo)
REGISTER_COMPONENT(BoardUpRankHero)

using engine::GameObject;

void UpRankHeroInfoSkill::Setup(const engine::SpriteRef& icon, const std::string& title, const std::string& describe) {
    SetImage(gameObject(), image, icon);
    SetText(gameObject(), titleText, title);
    SetText(gameObject(), describeText, describe);
}

void UpRankHeroInfo::Setup(const HeroDatabase& hero) {
    GameObject& g = gameObject();
    // The portrait follows the panel's own level, not the hero's, so two panels for one hero can
    // differ: 19 takes iconLarge, 20 takes iconLargeSpecial.
    SetImage(g, image, level < 20 ? hero.iconLarge : hero.iconLargeSpecial);
    if (GameObject* r = OptionalPart(g, rankDisplay))
        if (auto* d = r->Get<HeroRankDisplay>()) d->Setup(rank, hero.rankMax);
    if (OptionalPart(g, levelText)) SetText(g, levelText, fmt::format("{} {}", Text("level"), level));
    if (GameObject* s = specialSkill.empty() ? nullptr : OptionalPart(g, specialSkill))
        if (auto* line = s->Get<UpRankHeroInfoSkill>()) line->Setup(hero.iconSpecialSkill, hero.nameSpecialSkill(), "");
    // The skill levels the panel assumes (half its level, halves to even) stand only while the texts are
    // read; the player's own levels are put back at once.
    int assumed = int(std::nearbyint(float(level) * 0.5f));
    // Both levels are read before either setter runs, so the restores write back the player's
    // values. For a panel level of 20 the assumed level is 10; for 5 the half is 2.5 and becomes
    // 2, for 7 it is 3.5 and becomes 4.
    int savedBasic = hero.levelBasicStrength(), savedMain = hero.levelMainSkill();
    if (GameObject* b = OptionalPart(g, basicDamage))
        if (auto* line = b->Get<UpRankHeroInfoSkill>()) {
            hero.SetLevelBasicStrength(assumed);
            line->Setup(StrengthIcon(hero), hero.GetNameBasicStrength(),
                        hero.GetSortDescribePropertyBasicStrength(level));
            hero.SetLevelBasicStrength(savedBasic);
        }
    if (GameObject* m = OptionalPart(g, mainSkill))
        if (auto* line = m->Get<UpRankHeroInfoSkill>()) {
            hero.SetLevelMainSkill(assumed);
            line->Setup(SkillIcon(hero), hero.GetNameMainSkill(), hero.GetSortDescribePropertyMainSkill(level));
            hero.SetLevelMainSkill(savedMain);
        }
}

// Without the panel the goal is 1. UpLevel takes the larger of old and new level, so this fallback
// cannot lower the hero.
int BoardUpRankHero::levelTo() const {
    GameObject* p = OptionalPart(gameObject(), heroInfoUpTo);
    auto* i = p ? p->Get<UpRankHeroInfo>() : nullptr;
    return i ? i->level : 1;
}

int BoardUpRankHero::rankTo() const {
    GameObject* p = OptionalPart(gameObject(), heroInfoUpTo);
    auto* i = p ? p->Get<UpRankHeroInfo>() : nullptr;
    return i ? i->rank : 1;
}

void BoardUpRankHero::Awake() {
    BasicBoard::Awake();
    Bind(gameObject(), buyButton, [this] { BuyByEnergy(); });
}

void BoardUpRankHero::OnBegin() {
    BasicBoard::OnBegin();
    Setup(HeroID::raptor);
}

void BoardUpRankHero::OnClose() {
    BasicBoard::OnClose();
    // A timer left running would go on writing to a closed board. When the timer itself closes the
    // board, the id is already empty here.
    if (countTime_) StopRoutine(countTime_);
    countTime_ = {};
    GameObject* hint = posHint.empty() ? nullptr : scene().Find(posHint);
    if (hint) EffectManager::BoardHint(OptionalPart(gameObject(), "Frame") ? Part(gameObject(), "Frame") : &gameObject(), hint);
}

void BoardUpRankHero::Setup(HeroID id) {
    heroID = id;
    GameObject& g = gameObject();
    SetText(g, titleText, tags::FormatText(Text("upToLevel"), {std::to_string(levelTo())}));
    database = ResourcesData::Instance().GetHeroDatabase(id);
    if (!database) return;
    for (const std::string& path : upRankHeroInfos)
        if (GameObject* p = OptionalPart(g, path))
            if (auto* info = p->Get<UpRankHeroInfo>()) info->Setup(*database);
    eneryForUprade = 0;
    // The price runs from the present level up to, but not including, the goal: from 3 to 5 it
    // adds ExpForLevel(3) and ExpForLevel(4). A hero at or above the goal level gives 0.
    for (int l = database->level(); l < levelTo(); ++l) eneryForUprade += database->ExpForLevel(l);
    SetText(g, energyText, fmt::format("{} {}", language::TextIcon::energy, eneryForUprade));
    if (countTime_) StopRoutine(countTime_);
    countTime_ = StartRoutine(IECountTime(DateTime::Now(), GameDatas::timeLifeBoardUpRankRaptor()));
}

void BoardUpRankHero::BuyByEnergy() {
    SaveBatch batch;  // the price and the rank, as one
    // Energy equal to the price is enough; a refusal returns before energy, level or rank is
    // written.
    if (GameDatas::Energy() < eneryForUprade) {
        GameNoticePopup::PushNoticeNotEnoughEnergy();
        Sound("click_fail");
        return;
    }
    GameDatas::SetEnergy(GameDatas::Energy() - eneryForUprade);
    UpLevel();
}

void BoardUpRankHero::UpLevel() {
    if (!database) return;
    // The larger value wins, so a hero who already passed the goal in rank or level keeps what it
    // has.
    database->SetRank(std::max(database->rank(), rankTo()));
    database->SetLevel(std::max(database->level(), levelTo()));
    EventDispatcher<>::PostEvent(EventID::BoardUpRankRaptorChanged);
    if (!Board_UIs::Instance) return;
    Board_UIs::Instance->CloseBoard(gameObject().name);
    if (auto* board = Board_UIs::Instance->OpenAndReturnBoard("BoardHero"))
        if (auto* bh = board->Get<BoardHero>()) bh->SelectHero(heroID);
}

engine::Routine BoardUpRankHero::IECountTime(DateTime now, DateTime end) {
    // The board is on the stack once its opening is over: an offer already ended closes it a frame later.
    co_await engine::NextFrame();
    while (true) {
        if (now >= end) {
            EventDispatcher<>::PostEvent(EventID::BoardUpRankRaptorChanged);
            // The id is cleared before the board closes, so OnClose does not try to stop the
            // routine that is closing it.
            countTime_ = {};
            if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(gameObject().name);
            co_return;
        }
        // Integer division drops the started second: 2.7 seconds left shows as 2.
        auto left = std::chrono::seconds((end - now).ticks / TimeSpan::kTicksPerSecond);
        SetText(gameObject(), durationText, Text("endIn") + ": " + Extensions::GetDisplay(left));
        // The countdown advances its own copy of the time by one second per real-time wait and
        // does not read the clock again.
        now = now + TimeSpan{TimeSpan::kTicksPerSecond};
        co_await engine::RealSeconds(1);
    }
}

}  // namespace redoubt::menus
