/*
 * Decides which boards open by themselves when the menu starts, and runs the menu's music and the
 * watch on the VIP level. The start-up checks run one after another, each testing saved progress,
 * saved times or the mode of the last battle, and opening its board through the shared board
 * manager. Checks that repeat keep their next time or a count in the saved data, so the limits
 * hold across menu starts. The controller passes a chosen stage on through the static battle
 * setup, which the checks also read to learn what the player has come back from.
 */
#include "menus/MenuScene.h"
#include "foundation/OnlineServices.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "battle/GameSetup.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/audio/Audio.h"
#include "foundation/Boards.h"
#include "foundation/Catalog.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/HeroCatalog.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/SceneLoading.h"
#include "foundation/Settings.h"
#include "foundation/TimeOnline.h"
#include "menus/Boards.h"
#include "menus/HeroInventory.h"
#include "menus/Offers.h"
#include "menus/SettingsBoards.h"
#include "tutorials/MenuSteps.h"

namespace redoubt {

REGISTER_COMPONENT(GameMenu_Controller)
REGISTER_COMPONENT(GameMenu_Notification)
REGISTER_COMPONENT(SoundTrack_Machine)
REGISTER_COMPONENT(VIPUnlockCatcher)

using engine::GameObject;

// ---- the controller

Board_UIs* GameMenu_Controller::board_UIs() const { return Board_UIs::Instance; }

void GameMenu_Controller::Awake() { Instance = this; }

void GameMenu_Controller::OnDestroy() {
    // A controller that woke later may already have taken the place, and clearing it without this
    // test would drop the newer one.
    if (Instance == this) Instance = nullptr;
}

// Does nothing while no controller is awake.
void GameMenu_Controller::SelectStage(int stage, GameLevel gameLevel) {
    if (Instance) Instance->OpenBoardSelectStage(stage, gameLevel);
}

void GameMenu_Controller::OpenBoardSelectStage(int stage, GameLevel gameLevel) {
    // The setup is filled before the board opens, so the chosen stage and level are in place by
    // then.
    GameSetup::stageSelect = stage;
    GameSetup::gameLevel = gameLevel;
    GameSetup::gameMode = GameMode::normal;
    if (Board_UIs* b = board_UIs()) b->OpenBoard("BoardSelectStage");
}

void GameMenu_Controller::LoadGameStart() {
    // The ads service may be absent; the start scene is loaded either way.
    if (auto& ads = OnlineServices::Get().ads) ads->ShowInterstitial("GameLoadStart");
    LoadingManager::LoadScene("GameLoadStart");
}

// ---- start-up checks

GameObject* GameMenu_Notification::Open(const char* board) {
    // Null when there is no board manager, so callers that use the returned board test it first.
    return Board_UIs::Instance ? Board_UIs::Instance->OpenAndReturnBoard(board) : nullptr;
}

void GameMenu_Notification::Start() { RunStartSequence(); }

// The checks don't exclude each other, so one menu start can open several boards. The three that
// follow a battle compare the same game mode with different values, and the one that matches sets
// it back to normal, so at most one of them opens its board.
void GameMenu_Notification::RunStartSequence() {
    NoticeFirstReward();
    NoticeUnlockNewHero();
    AutoPopQuest();
    AutoPopRate();
    AutoPopBoardThankYou();
    // Back from a hero trial, the hero board opens on the hero tried, and the game mode is normal again, so
    // the heroes show their saved levels rather than the trial's.
    AutoPopBoardHeroTry();
    // Back from an arena battle, the arena board opens again.
    AutoPopArena();
    // Back from a tournament battle, the tournament board opens again; the tournaments announce themselves
    // once the stage that opens them is reached.
    AutoPopTournament();
    NoticeTournament();
    // The offers that come with progress: the raptor rank-up, the beginner packages, the package after a
    // boss, the fair tournament's and the special package.
    AutoPopBoardUpRankRaptor();
    AutoPopBeginerPack();
    AutoPopDefeatBossPack();
    AutoPopMyrdexPack();
    AutoPopSpecialPack();
}

void GameMenu_Notification::NoticeFirstReward() {
    if (!GameDatas::hasFirstReward()) return;
    // Cleared before the board opens, so the reward is announced once.
    GameDatas::SetHasFirstReward(false);
    Open("BoardFirstReward");
}

// Takes the first hero in catalog order that is still locked, can be unlocked and costs no gold.
// One call gives one hero; a second one that qualifies waits for the next call.
bool GameMenu_Notification::NoticeUnlockNewHero() {
    const HeroDatabase* hero = nullptr;
    for (const HeroDatabase* h : ResourcesData::Instance().GetHeroDatabases())
        if (h && !h->unlocked() && h->canUnlock() && h->goldUnlock == 0) {
            hero = h;
            break;
        }
    if (!hero) return false;
    HeroID id = hero->heroID;
    // The hero is unlocked and put into the lineup before the notice appears, so the gift does not
    // depend on how the player answers it.
    hero->Unlock();
    GameDatas::AddHeroUsed(id);
    std::string text = language::Format(language::LanguageManager::GetText("notice_openNewHero"), {hero->heroName});
    if (auto* popup = PopupManager::OpenPopup<menus::BoardNoticeUnlockHero>("BoardConfirmUnlockHero")) {
        popup->ShowNotice(text, [this, id] { OpenBoardHero(id, true); }, nullptr, false);
        popup->SetHero(id);
    } else {
        // When the hero popup cannot be opened, the general notice carries the same text and the
        // same way to the hero board.
        GameNoticePopup::PushConfirm(text, [this, id] { OpenBoardHero(id, true); });
    }
    return true;
}

void GameMenu_Notification::OpenBoardHero(HeroID hero, bool guideSkill) {
    GameObject* board = Open("BoardHero");
    if (!board) return;
    if (auto* b = board->Get<menus::BoardHero>()) b->SelectHero(hero);
    if (guideSkill) StartRoutine(IEUpgrade(hero));
}

// With no hand in the scene the routine ends without doing anything.
engine::Routine GameMenu_Notification::IEUpgrade(HeroID hero) {
    // The new hero's first skill point, shown by the hand.
    if (GameTutorial_Menu_HeroHandle* handle = GameTutorial_Menu_HeroHandle::Instance) co_await handle->IEUpgradeSkill(hero);
}

void GameMenu_Notification::AutoPopQuest() {
    // Both limits must hold: the stage has reached StagePopQuest and StageUnlockCurrent is still
    // below 7.
    if (GameDatas::StageCurrent() < GameDatas::StagePopQuest || GameDatas::StageUnlockCurrent() >= 7) return;
    GameObject* board = Open("BoardQuest");
    if (!board) return;
    // The cast finds pinging components whatever their class, but just those on the board object
    // itself, not on its children.
    for (auto& c : board->components())
        if (auto* p = dynamic_cast<IPingClaim*>(c.get())) p->PingClaim();
}

void GameMenu_Notification::AutoPopRate() {
    if (GameDatas::rateOnStore()) return;
    DateTime now = DateTime::Now();
    if (GameDatas::StageCurrent() >= GameDatas::StagePopRate && GameDatas::timePopRate() < now) {
        Open("BoardRate");
        // Menu starts within the next two hours pass the rating board over. Once rateOnStore is
        // set, the method returns before it looks at the time.
        GameDatas::SetTimePopRate(now + TimeSpan::FromHours(2));
    }
}

void GameMenu_Notification::AutoPopBoardThankYou() {
    DateTime now = TimeOnline::Value();
    double hours = (now - GameDatas::timeFirstOpen()).TotalSeconds() / 3600.0;
    // A zero end time means the board has not been offered yet. With a TimeOutShowAds of 24, for
    // example, it opens once more than 22 hours have passed since the first start.
    if (hours > GameSettings::TimeOutShowAds() - 2 && GameDatas::timeLifeBoardThankYou().IsZero()) {
        // Stored before the event is posted, because ButtonThankYou decides from this time whether
        // to show. It also makes the zero test above fail from now on, so the board opens by
        // itself once.
        GameDatas::SetTimeLifeBoardThankYou(now + TimeSpan::FromDays(1));
        EventDispatcher<>::PostEvent(EventID::BoardThankYouChanged);
        Open("BoardThankYou");
    }
}

void GameMenu_Notification::AutoPopBeginerPack() {
    DateTime now = DateTime::Now();
    int s = GameDatas::StageCurrent();
    // Owning one of the two heroes still leaves the other's package to offer, so the board stops
    // opening only when both are owned.
    bool bothOwned = GameDatas::IsUnlockHero(HeroID::raptor) && GameDatas::IsUnlockHero(HeroID::satt);
    if (s >= GameDatas::StagePopBeginerPack.first && s <= GameDatas::StagePopBeginerPack.second &&
        GameDatas::timePopBeginerPack() < now && !(GameDatas::timeLifeBeginerPack() < now) && !bothOwned) {
        GameDatas::SetTimePopBeginerPack(now + TimeSpan::FromHours(1.5));
        Open("BoardBeginer");
    }
}

void GameMenu_Notification::AutoPopTournament() {
    if (GameSetup::gameMode != GameMode::tournament) return;
    // Set back before the board opens; otherwise the next menu start would take the player to be
    // back from a tournament again.
    GameSetup::gameMode = GameMode::normal;
    Open("BoardTournament");
}

void GameMenu_Notification::AutoPopArena() {
    if (GameSetup::gameMode != GameMode::arena) return;
    GameSetup::gameMode = GameMode::normal;
    Open("BoardArena");
}

void GameMenu_Notification::AutoPopBoardHeroTry() {
    if (GameSetup::gameMode != GameMode::tryHero) return;
    GameSetup::gameMode = GameMode::normal;
    // When no trial hero is recorded, the board is asked to select HeroID::none.
    HeroID hero = GameSetup::heroesUsedTryhero.empty() ? HeroID::none : GameSetup::heroesUsedTryhero[0];
    OpenBoardHero(hero);
}

void GameMenu_Notification::AutoPopMoreGame() {
    const MoreGameSettings& settings = MoreGameSettings::Instance();
    // Read before Update, so a change Update makes to the switch counts from the next call on.
    bool activate = settings.activate;
    settings.Update();
    if (!activate || GameDatas::StageCurrent() < settings.stageMinToTop) return;
    DateTime now = DateTime::Now();
    if (GameDatas::countPopMoreGame() < settings.maxPop && GameDatas::timePopMoreGame() < now) {
        Open("BoardMoreGame");
        GameDatas::SetTimePopMoreGame(now + TimeSpan::FromMinutes(settings.timeLoopPop));
        GameDatas::SetCountPopMoreGame(GameDatas::countPopMoreGame() + 1);
    }
}

void GameMenu_Notification::AutoPopMyrdexPack() {
    int s = GameDatas::StageCurrent();
    // No time or count is kept for this board, so it opens at each menu start while the current
    // stage is one of these five.
    if (s == 10 || s == 15 || s == 20 || s == 25 || s == 30) Open("BoardMyrdexPackage");
}

void GameMenu_Notification::AutoPopSpecialPack() {
    DateTime now = DateTime::Now();
    // Starting from a count of 0, the first three openings set no wait. The fourth raises the
    // count to 4 and sets a wait of one day, as do the fifth to seventh; at a count of 7 the board
    // no longer opens.
    if (GameDatas::StageCurrent() >= 30 && GameDatas::timePopSpecialPack() < now && GameDatas::countPopSpecialPack() <= 6) {
        Open("BoardSpecialPackage");
        GameDatas::SetCountPopSpecialPack(GameDatas::countPopSpecialPack() + 1);
        if (GameDatas::countPopSpecialPack() > 3) GameDatas::SetTimePopSpecialPack(now + TimeSpan::FromDays(1));
    }
}

bool GameMenu_Notification::NoticeTournament() {
    // Nothing here records that the notice was shown, so it comes back at each menu start until
    // StageUnlockCurrent reaches 4.
    if (GameDatas::StageCurrent() >= GameDatas::StageUnlockTournament && GameDatas::StageUnlockCurrent() < 4) {
        Open("BoardNoticeTournament");
        return true;
    }
    return false;
}

bool GameMenu_Notification::NoticeArena() {
    // This asks for the exact stage, where the tournament notice accepts any later one too.
    if (GameDatas::StageCurrent() == GameDatas::StageUnlockArena && GameDatas::StageUnlockCurrent() < 4) {
        Open("BoardGameMode");
        return true;
    }
    return false;
}

void GameMenu_Notification::AutoPopBoardUpRankRaptor() {
    if (!GameDatas::popBoardUpRankRaptor()) return;
    // The next time and the count are stored before the board opens.
    GameDatas::SetTimePopBoardUpRankRaptor(DateTime::Now() + TimeSpan::FromHours(6));
    GameDatas::SetCountPopBoardUpRankRaptor(GameDatas::countPopBoardUpRankRaptor() + 1);
    Open("BoardUpRankHero");
}

void GameMenu_Notification::AutoPopDefeatBossPack() {
    DateTime now = DateTime::Now();
    // The current stage is the one after the last won. At stage 21 the last won is 20, a multiple
    // of ten, and the package is offered; at stage 22 it is 21, and nothing opens. While the
    // player stays at 21 without buying, the offer returns after its two days have passed.
    int won = GameDatas::StageCurrent() - 1;
    // A boss whose package was bought offers it no more.
    if (GameDatas::timeLifeDefeatBossPack() < now && won >= 10 && won <= 60 && won % 10 == 0 &&
        BoardDefeatBoss::boughtStage() != won) {
        // The end must be stored first: the board counts down to it, and the button reads it when
        // the event arrives.
        GameDatas::SetTimeLifeDefeatBossPack(now + TimeSpan::FromDays(2));
        Open("BoardDefeatBoss");
        EventDispatcher<>::PostEvent(EventID::DefeatBossPackageChanged);
    }
}

// ---- music

void SoundTrack_Machine::Start() {
    // An empty list has no piece to draw, so the loop is not started.
    if (!audios.empty()) StartRoutine(IESoundTrack());
}

engine::Routine SoundTrack_Machine::IESoundTrack() {
    while (true) {
        // Each draw is independent, so a piece may follow itself.
        const AudioPackClip& clip = audios[engine::Services::random->Range(0, int(audios.size()))];
        AudioManager::PlayMusicStatic(&clip);
        ++played;
        double length = engine::Services::audio ? engine::Services::audio->Length(clip.audioClip.name) : 0;
        double pause = engine::Services::random->Range(timeDelay.x, timeDelay.y);
        // A piece of unknown length still waits a moment, so the loop never spins within a frame.
        co_await engine::Seconds(std::max(length, 1.0) + pause);
    }
}

// ---- VIP level

void VIPUnlockCatcher::Start() {
    // The level at the start is the baseline, so a level reached earlier does not bring up the
    // panel.
    vipLevel = GameDatas::playerLevel();
    EventDispatcher<>::AddEvent(EventID::PlayerExpCurrentChanged, {this, &VIPUnlockCatcher::OnPlayerExpCurrentChanged});
}

void VIPUnlockCatcher::OnPlayerExpCurrentChanged(const std::any&) {
    // Experience can change without the level rising. A gain that crosses several levels at once
    // shows the panel once.
    if (GameDatas::playerLevel() <= vipLevel) return;
    vipLevel = GameDatas::playerLevel();
    if (GameObject* o = scene().Find(boardUnlockVIP))
        if (auto* b = o->Get<BoardUnlockVIP>()) b->Show();
}

}  // namespace redoubt
