/*
 * Drives the boards that end or interrupt a battle. On victory, Setup stores the result, and
 * switching the board on starts a chain in real time: the stars light up, the last wait of
 * StarsDisplay calls ShowHero on the board above it, and the heroes' bars fill. Continue then
 * passes the gifts to the reward board, which lays them out one by one. Buttons that leave the
 * battle go through Leave, while resuming and closing the new gun's board go through
 * GamePlay_Controller. Parts are found by path, and a part that isn't found is skipped.
 */
#include "battle/BattleBoards.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "battle/BattleHud.h"
#include "battle/BattleLinks.h"
#include "battle/GamePlay.h"
#include "battle/Pool.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Wiring.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Extensions.h"
#include "foundation/GiftScreens.h"
#include "foundation/GunCatalog.h"
#include "foundation/OnlineServices.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(StarsDisplay)
REGISTER_COMPONENT(HeroProcessItem)
REGISTER_COMPONENT(BoardVictory)
REGISTER_COMPONENT(BoardReward)
REGISTER_COMPONENT(BoardTournamentStatistician)
REGISTER_COMPONENT(BoardDefeat)
REGISTER_COMPONENT(BoardPause)
REGISTER_COMPONENT(BoardNoticeNewGun)
REGISTER_COMPONENT(SummaryCountdown)

using engine::GameObject;
using engine::SetText;
using engine::OnClick;

namespace {

void Pop(GameObject* o) {
    // A missing object or one without a HudAnim is left as it is, so the pop is optional.
    if (!o) return;
    if (auto* a = o->Get<HudAnim>()) a->Play("Pop");
}

/// An end board takes the whole screen: the battle's interface goes while it shows.
void HideHud() {
    if (BattleLinks::showHud) BattleLinks::showHud(false);
}

void Interstitial(const std::string& place) {
    // The hook, when set, replaces the advertising service; with neither there, nothing is shown.
    if (BattleBoardLinks::showInterstitial) BattleBoardLinks::showInterstitial(place);
    else if (auto& ads = OnlineServices::Get().ads) ads->ShowInterstitial(place);
}

/// Leaves the battle: the interstitial of the place (if any), the time scale back to 1 for good, then the
/// scene through the curtain. Only the first request counts: a second tap, or a tap on another board's
/// button while the curtain closes, changes nothing.
void Leave(const std::string& scene, const std::string& interstitial = "") {
    GamePlay_State* s = GamePlay_State::Instance();
    // Tested before the interstitial, so a repeated request doesn't ask for another advertisement
    // either.
    if (s && s->isFree) return;
    if (!interstitial.empty()) Interstitial(interstitial);
    if (s) s->Free();
    LoadScene(scene);
}

GameObject* MakeRow(engine::Component& owner, const engine::TemplateRef& source, GameObject* parent) {
    // Null means that no row was made; callers test for it and go on with the next one.
    if (source.empty() || !parent) return nullptr;
    GameObject* row = engine::Content::Get().Instantiate(owner.scene(), source.name, parent);
    if (row) row->transform.SetLocalScale({1, 1});
    return row;
}

/// A grid of `n` cells centred as one row (a grid centres the block of the columns it fits otherwise).
void CenterRow(GameObject* parent, size_t n) {
    if (!parent || n == 0) return;
    if (auto* g = parent->Get<engine::LayoutGroup>()) {
        float room = engine::RectTransform::Of(*parent).sizeDelta.x;
        // n cells take n * cell + (n - 1) * spacing, hence the spacing added to the room. With
        // room 500, cells of 100 and spacing 20 this is 520 / 120, so 4 fit: three gifts get 3
        // columns, six get 4 and wrap. The minimum of 1 covers a room narrower than a cell.
        int fits = std::max(1, int((room + g->spacing) / (g->cellSize.x + g->spacing)));
        g->columns = std::min(int(n), fits);
    }
}

// Clones each gift, so the boards own their lists independently of the caller. Null entries are
// dropped here, which lets BoardReward::IELayout dereference every entry without a test.
GiftList Copy(const GiftList& list) {
    GiftList out;
    for (auto& g : list)
        if (g) out.push_back(g->CloneGift());
    return out;
}

}  // namespace

// ---- stars

void StarsDisplay::Light(size_t i, bool on) {
    if (i >= starObjs.size()) return;
    if (GameObject* s = gameObject().Find(starObjs[i]))
        if (GameObject* full = s->Find("Full")) full->SetActive(on);
}

// Reads the star objects themselves, not `stars`, so during the animation it tells how many have
// been lit so far.
int StarsDisplay::lit() const {
    int n = 0;
    for (const std::string& name : starObjs)
        if (GameObject* s = gameObject().Find(name))
            if (GameObject* full = s->Find("Full"); full && full->activeSelf()) ++n;
    return n;
}

void StarsDisplay::ForceAction() {
    for (size_t i = 0; i < starObjs.size(); ++i) Light(i, int(i) < stars);
}

void StarsDisplay::Action() {
    for (size_t i = 0; i < starObjs.size(); ++i) Light(i, false);
    // A second call restarts the row from dark; without this, two sequences would light the stars
    // and call ShowHero twice.
    StopAllRoutines();
    StartRoutine(IEStars());
}

engine::Routine StarsDisplay::IEStars() {
    co_await engine::RealSeconds(0.5);
    for (size_t i = 0; i < starObjs.size(); ++i) {
        if (int(i) < stars) {
            Light(i, true);
            if (GameObject* s = gameObject().Find(starObjs[i])) Pop(s);
            if (!starSound.empty()) AudioManager::PlaySoundStatic(starSound.name, true);
        }
        // Unlit stars take their time too, so the length doesn't depend on the result: three stars
        // take 0.5 + 3 * 0.4 + 0.5 = 2.2 s, whether one or all of them are lit.
        co_await engine::RealSeconds(0.4);
    }
    co_await engine::RealSeconds(0.5);
    // The nearest BoardVictory above gets the call. A row placed elsewhere finds none and just
    // ends.
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* v = p->Get<BoardVictory>()) {
            v->ShowHero();
            break;
        }
}

// ---- a hero's experience

void HeroProcessItem::Setup(const HeroDatabase* database, int level, int exp) {
    // Takes the level and experience from before the victory; the database itself is read for the
    // new values only when IEProcess runs. A null database leaves the row's parts untouched.
    heroDatabase = database;
    levelOld = level;
    expOld = exp;
    if (!database) return;
    if (GameObject* o = gameObject().Find(icon))
        if (auto* img = o->Get<engine::Image>()) img->image = database->avatar;
    SetText(gameObject().Find(HeroName), database->heroName);
    if (GameObject* o = gameObject().Find(levelHightligtText)) o->SetActive(false);
    Show(level, exp, database->ExpForLevel(level));
}

void HeroProcessItem::Show(int level, int exp, int maxExp) {
    SetText(gameObject().Find(levelText), fmt::format("Lv {}", level));
    SetText(gameObject().Find(progressText), fmt::format("{}/{}", exp, maxExp));
    // A level that needs no experience shows a full bar, which also avoids dividing by 0.
    // Otherwise 150 of 600 fills 0.25, and anything past the maximum stays at 1.
    if (GameObject* o = gameObject().Find(progressBar))
        if (auto* img = o->Get<engine::Image>()) img->fillAmount = maxExp > 0 ? std::clamp(float(exp) / float(maxExp), 0.f, 1.f) : 1.f;
}

void HeroProcessItem::Action() {
    gameObject().SetActive(true);
    // Reset before the routine starts, because without a hero the routine sets it to true without
    // waiting.
    done_ = false;
    StopAllRoutines();
    StartRoutine(IEProcess());
    AudioManager::PlaySoundStatic("hero_exp_increase");
}

engine::Routine HeroProcessItem::IEProcess() {
    if (!heroDatabase) {
        done_ = true;
        co_return;
    }
    // The gain is already in the database, so these are the values to end on; the bar only catches
    // up with them.
    const int levelTarget = heroDatabase->level(), expTarget = heroDatabase->exp();
    int level = levelOld, exp = expOld;
    Show(level, exp, heroDatabase->ExpForLevel(level));
    AudioManager::PlaySoundStatic("increase_exp_hero");
    // With level 2 at 250 of 400 and a target of level 3 at 120, the bar shows 350 and 400, rises
    // to level 3 at 0, then shows 50, 100 and 120: five frames. Steps are per frame, so the
    // duration follows the frame rate.
    while (level < levelTarget) {
        int maxExp = heroDatabase->ExpForLevel(level);
        while (exp < maxExp) {
            co_await engine::NextFrame();
            // Clipped to the maximum, so the bar is seen full before the level changes.
            exp = std::min(maxExp, exp + 100);
            Show(level, exp, maxExp);
        }
        level += 1;
        exp = 0;
        if (GameObject* o = gameObject().Find(levelHightligtText)) {
            o->SetActive(true);
            SetText(o, fmt::format("Level {}!", level));
            Pop(o);
        }
        AudioManager::PlaySoundStatic("upgrade_level_hero");
    }
    // From here the level is the hero's current one, so its own requirement serves for the rest.
    int maxExp = heroDatabase->expForLevel();
    Show(level, exp, maxExp);
    while (exp < expTarget) {
        co_await engine::NextFrame();
        exp = std::min(expTarget, exp + 50);
        Show(level, exp, maxExp);
    }
    done_ = true;
}

// ---- victory

GameObject* BoardVictory::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void BoardVictory::Start() { OnClick(Part(buttonContinue), [this] { Continue(); }); }

void BoardVictory::OnEnable() {
    HideHud();
    // The heroes stay hidden until the star row has finished and calls ShowHero.
    if (GameObject* h = Part(heroObj)) h->SetActive(false);
    StopAllRoutines();
    StartRoutine(IEPop());
}

engine::Routine BoardVictory::IEPop() {
    // Shows 0 during the delay; SetNumber makes no click for 0.
    if (GameObject* o = Part(summary))
        if (auto* c = o->Get<SummaryCountdown>()) c->SetNumber(0);
    co_await engine::RealSeconds(popDelay);
    PopStars();
    // The count of lives runs alongside the stars, and neither waits for the other.
    if (GameObject* o = Part(summary))
        if (auto* c = o->Get<SummaryCountdown>()) c->CountTo(GamePlay_Data::Healthy());
}

// ---- the count on the victory board

void SummaryCountdown::SetNumber(int n) {
    number_ = n;
    GameObject* o = numberText.empty() ? &gameObject() : gameObject().Find(numberText);
    SetText(o, language::Format(format, {std::to_string(n)}));
    if (n > 0) AudioManager::PlaySoundStatic("click1");
}

void SummaryCountdown::End() {
    ended_ = true;
    AudioManager::PlaySoundStatic("win");
}

void SummaryCountdown::CountTo(int target) {
    ended_ = false;
    StopAllRoutines();
    // A negative target counts as 0, which still runs one silent step and then End, so `ended`
    // becomes true in that case too.
    StartRoutine(IECount(std::max(0, target)));
}

engine::Routine SummaryCountdown::IECount(int target) {
    // Small targets go up by one a step; larger ones are spread over maxSteps.
    int steps = std::max(1, std::min(target, maxSteps));
    for (int i = 1; i <= steps; ++i) {
        co_await engine::RealSeconds(step);
        // Multiplying before dividing spreads the rounding and makes the last step exactly the
        // target. For 20 in 12 steps it shows 1, 3, 5, 6, 8, 10, 11, 13, 15, 16, 18 and 20.
        SetNumber(target * i / steps);
    }
    co_await engine::RealSeconds(step);
    End();
}

void BoardVictory::Setup(int stars, const std::vector<HeroBefore>& heroes, const GiftList& gifts,
                         const GiftList& giftsVideo) {
    stars_ = stars;
    gifts_ = Copy(gifts);
    giftsVideo_ = Copy(giftsVideo);
    // Rows of an earlier Setup go first, or the heroes would be listed twice. They are held by id,
    // so one already destroyed is simply not found.
    for (engine::ObjectId id : heroProcessItems_)
        if (GameObject* o = engine::Scene::Get(id)) o->Destroy();
    heroProcessItems_.clear();
    for (const std::string& path : {starsDisplay, starsDisplayReward})
        if (GameObject* o = Part(path))
            if (auto* s = o->Get<StarsDisplay>()) s->stars = stars;
    // This row shows its result at once, while the main one waits for PopStars.
    if (GameObject* o = Part(starsDisplayReward))
        if (auto* s = o->Get<StarsDisplay>()) s->ForceAction();
    GameObject* parent = Part(heroObj);
    for (const HeroBefore& h : heroes)
        if (GameObject* row = MakeRow(*this, heroProcessSource, parent)) {
            if (auto* item = row->Get<HeroProcessItem>()) item->Setup(h.hero, h.level, h.exp);
            heroProcessItems_.push_back(row->id());
        }
}

void BoardVictory::PopStars() {
    if (GameObject* o = Part(starsDisplay))
        if (auto* s = o->Get<StarsDisplay>()) s->Action();
    if (GameObject* o = Part(starsDisplayReward))
        if (auto* s = o->Get<StarsDisplay>()) s->ForceAction();
}

void BoardVictory::ShowHero() {
    if (GameObject* h = Part(heroObj)) h->SetActive(true);
    for (engine::ObjectId id : heroProcessItems_)
        if (GameObject* o = engine::Scene::Get(id))
            if (auto* item = o->Get<HeroProcessItem>()) item->Action();
}

// Closes this board even when no reward board is found. Setup of the reward board takes its own
// clones, so the lists here stay intact.
void BoardVictory::Continue() {
    GameObject* reward = boardReward.empty() ? nullptr : scene().Find(boardReward);
    gameObject().SetActive(false);
    if (!reward) return;
    reward->SetActive(true);
    if (auto* r = reward->Get<BoardReward>()) r->Setup(gifts_, giftsVideo_);
}

// ---- rewards

void BoardReward::Start() {
    OnClick(gameObject().Find(buttonPlayAgain), [this] { PlayAgain(); });
    OnClick(gameObject().Find(buttonContinue), [this] { Continue(); });
}

void BoardReward::Setup(const GiftList& gifts, const GiftList& giftsVideo) {
    gifts_ = Copy(gifts);
    giftsVideo_ = Copy(giftsVideo);
    // On the first stage the replay button goes, the continue button moves from continueX to 0,
    // and the video gifts are dropped before the layout counts them.
    bool firstStage = GameSetup::IsStage1Normal();
    if (GameObject* b = gameObject().Find(buttonPlayAgain)) b->SetActive(!firstStage);
    // Alone, the way on stands in the middle.
    if (GameObject* b = gameObject().Find(buttonContinue))
        engine::RectTransform::Of(*b).anchoredPosition.x = firstStage ? 0.f : continueX;
    if (firstStage) giftsVideo_.clear();
    // A layout still running would go on walking lists that have just been replaced, so it has to
    // stop before a new one starts.
    StopAllRoutines();
    StartRoutine(IELayout());
}

engine::Routine BoardReward::IELayout() {
    GameObject* parent = gameObject().Find(giftParent);
    // Walks a copy of the children, so destroying them can't disturb the loop.
    if (parent)
        for (GameObject* c : std::vector<GameObject*>(parent->children())) c->Destroy();
    AudioManager::PlaySoundStatic("show_reward");
    // Both lists share one grid, so the columns are set for their sum before the first row
    // appears.
    CenterRow(parent, gifts_.size() + giftsVideo_.size());
    for (auto& g : gifts_) {
        if (GameObject* row = MakeRow(*this, giftItemObjSource, parent))
            if (auto* p = row->Get<GiftPreview>()) p->Setup(*g);
        co_await engine::RealSeconds(0.2);
    }
    for (auto& g : giftsVideo_) {
        if (GameObject* row = MakeRow(*this, giftVideoItemObjSource, parent))
            if (auto* v = row->Get<GiftVideo>()) v->Setup(*g);
        co_await engine::RealSeconds(0.2);
    }
}

// Rows arrive 0.2 s apart, so the number grows while the layout runs.
int BoardReward::rows() const {
    GameObject* parent = gameObject().Find(giftParent);
    return parent ? int(parent->children().size()) : 0;
}

void BoardReward::PlayAgain() { Leave("GamePlay", "PlayAgain"); }

void BoardReward::Continue() { Leave("GameMenu"); }

// ---- tournament and arena

void BoardTournamentStatistician::OnEnable() { HideHud(); }

void BoardTournamentStatistician::Start() { OnClick(gameObject().Find(buttonContinue), [this] { Continue(); }); }

void BoardTournamentStatistician::Setup(bool success, int wave, float time) {
    SetText(gameObject().Find(noticeText), fmt::format("Data update {}", success ? "sucess" : "fail"));
    SetText(gameObject().Find(waveText), fmt::format("Wave: {}", wave));
    // A negative time shows as 0, and fractions are cut off: 75.9 counts as 75 s.
    SetText(gameObject().Find(timeText),
            fmt::format("Time: {}", Extensions::GetDisplay(std::chrono::seconds(long(std::max(0.f, time))))));
}

void BoardTournamentStatistician::Continue() { Leave("GameMenu"); }

// ---- defeat

void BoardDefeat::OnEnable() { HideHud(); }

void BoardDefeat::Start() {
    OnClick(gameObject().Find(buttonPlayAgain), [this] { PlayAgain(); });
    OnClick(gameObject().Find(buttonQuit), [this] { Quit(); });
    // The gifts come from the board's own field, not from a Setup call, so they are laid out once,
    // in Start.
    StartRoutine(IELayout());
}

engine::Routine BoardDefeat::IELayout() {
    GameObject* parent = gameObject().Find(giftParent);
    CenterRow(parent, giftsVideo.size());
    for (const GiftPack& pack : giftsVideo) {
        // The gift lives only until the end of this statement, before the wait. A pack that yields
        // none adds no row but still counts for the columns and takes its 0.2 s.
        if (std::unique_ptr<Gift> gift = pack.GetGift())
            if (GameObject* row = MakeRow(*this, giftVideoItemObjSource, parent))
                if (auto* v = row->Get<GiftVideo>()) v->Setup(*gift);
        co_await engine::RealSeconds(0.2);
    }
}

void BoardDefeat::PlayAgain() { Leave("GamePlay", "PlayAgain"); }

void BoardDefeat::Quit() { Leave("GameMenu"); }

// ---- pause

void BoardPause::Start() {
    if (GameObject* o = gameObject().Find(sliderMusic))
        if (auto* s = o->Get<engine::Slider>()) {
            // The slider takes the present volume before its handler is added, so setting it up
            // can't write the volume back.
            s->SetValue(AudioManager::VolumeMusic(), false);
            s->onChanged.push_back([](float v) { AudioManager::SetVolumeMusic(v); });
        }
    if (GameObject* o = gameObject().Find(sliderSound))
        if (auto* s = o->Get<engine::Slider>()) {
            s->SetValue(AudioManager::VolumeSound(), false);
            s->onChanged.push_back([](float v) { AudioManager::SetVolumeSound(v); });
        }
    // Resuming is left to the controller; the other two buttons leave the battle.
    OnClick(gameObject().Find(buttonResume), [] {
        if (auto* c = GamePlay_Controller::Instance()) c->ResumeGame();
    });
    OnClick(gameObject().Find(buttonPlayAgain), [this] { PlayAgain(); });
    OnClick(gameObject().Find(buttonQuit), [this] { Quit(); });
}

void BoardPause::PlayAgain() { Leave("GamePlay", "PlayAgain"); }

void BoardPause::Quit() { Leave("GameMenu", "Quit"); }

// ---- the new gun

void BoardNoticeNewGun::Start() {
    OnClick(gameObject().Find(buttonOK), [] {
        if (auto* c = GamePlay_Controller::Instance()) c->CloseGunIntroduce();
    });
}

// Closes through the controller just as the button does, and returns true whether or not there is
// a controller.
bool BoardNoticeNewGun::OnBack() {
    if (auto* c = GamePlay_Controller::Instance()) c->CloseGunIntroduce();
    return true;
}

void BoardNoticeNewGun::Setup(const GunDatabase* database) {
    // Stored even when null, so `gun` matches the last call, while the picture and texts keep what
    // they showed before.
    gun_ = database;
    if (!database) return;
    // The large introduction picture is preferred; a gun without one shows its table icon.
    if (GameObject* o = gameObject().Find(icon))
        if (auto* i = o->Get<engine::Image>())
            i->image = database->largePreviewIntroduce.empty() ? database->iconOnTable : database->largePreviewIntroduce;
    SetText(gameObject().Find(gunName), database->gunName);
    SetText(gameObject().Find(describe), database->describe());
}

}  // namespace redoubt
