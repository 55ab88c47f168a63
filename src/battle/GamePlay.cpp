/*
 * Runs one battle through components that find each other as siblings on one object or through
 * module-level references set in Awake and cleared in OnDestroy. Static setters store a number,
 * tell the listeners and, when lives reach 0, call the controller's end. The first call of the end
 * fixes the outcome; a coroutine then waits, pauses the battle and branches by game mode into
 * saving, uploading or leaving. The reasons to slow or stop time are separate flags, multiplied
 * into one factor whenever one changes. Screen parts are looked up by scene path at each use, and
 * the map is instantiated in Awake, ahead of the Start calls.
 */
#include "battle/GamePlay.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "battle/BattleLinks.h"
#include "battle/Map.h"
#include "battle/Screen.h"
#include "battle/Waves.h"
#include "engine/app/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "foundation/Catalog.h"
#include "foundation/Boards.h"
#include "foundation/CatalogLinks.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/SavePrefs.h"
#include "foundation/OnlineServices.h"
#include "foundation/QuestValue.h"
#include "foundation/Vip.h"
#include "proof/Proof.h"

namespace redoubt {

REGISTER_COMPONENT(GamePlay_Data)
REGISTER_COMPONENT(GamePlay_State)
REGISTER_COMPONENT(GamePlay_Controller)
REGISTER_COMPONENT(GamePlay_UIs)
REGISTER_COMPONENT(GamePlay_LoadMap)

using engine::GameObject;

namespace {
// One reference per component of the running battle. OnDestroy clears a reference only while it
// still points at the object being destroyed, so an old battle torn down after a new one has woken
// leaves the new one registered.
engine::Ref<GamePlay_Data> g_data;
engine::Ref<GamePlay_State> g_state;
engine::Ref<GamePlay_Controller> g_controller;
engine::Ref<GamePlay_UIs> g_uis;

// What a normal battle tells analytics: the stage played, won or lost, at its level, and the guns taken.
void LogEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    // With no analytics service the event is dropped silently, so callers need no test of their
    // own.
    if (auto& a = OnlineServices::Get().analytics) a->LogEvent(name, params);
}

// For what = param = "play" on stage 4 at level normal, the event is "play_stage_level_normal"
// with the parameter "stage_play_with_level_normal_param" = "4". Modes other than normal send
// nothing here.
void LogStageAtLevel(const std::string& what, const std::string& param, int stage, GameLevel level) {
    if (GameSetup::gameMode != GameMode::normal) return;
    std::string l = NameOf(level);
    LogEvent(what + "_stage_level_" + l, {{"stage_" + param + "_with_level_" + l + "_param", std::to_string(stage)}});
}

// Gives the On...Changed accessors something valid to return when no battle exists. There is one
// static per argument list, so the money, lives and enemy-count events share the same one.
template <class... A>
Multicast<A...>& Unbound() {
    // Without a battle, listeners go nowhere.
    static Multicast<A...> none;
    // Clearing on each call drops whatever was added through an earlier call, so listeners cannot
    // pile up in the static or be told of a later battle.
    none.Clear();
    return none;
}
}  // namespace

// ---- GamePlay_Data

GamePlay_Data* GamePlay_Data::Instance() { return g_data.Get(); }

// The wave count is static and outlives the scene, so it is reset here before the wave engine sets
// its own. The two links let catalog code add lives or money without knowing the battle; they go
// through the static setters, so clamping, callbacks and the defeat test apply to them too.
void GamePlay_Data::Awake() {
    g_data = this;
    maxWave_ = 0;
    gamePlay_Controller_ = Get<GamePlay_Controller>();
    auto& links = CatalogLinks::Get();
    links.addBattleLives = [](int n) { SetHealthy(Healthy() + n); };
    links.addBattleMoney = [](int n) { SetMoney(Money() + n); };
}

// The starting values go through the setters rather than straight into the fields, so listeners
// that subscribed during Awake receive them. Starting lives of 0 or less would end the battle at
// once.
void GamePlay_Data::Start() {
    SetMoney(GameSetup::Money());
    SetHealthy(GameSetup::Healthy());
    SetWaveCurrent(0);
    timeStart = engine::Time::time;
}

// The links are removed together with the instance, and left alone when another instance has taken
// over, because by then they are the ones its Awake installed.
void GamePlay_Data::OnDestroy() {
    if (g_data.Get() != this) return;
    g_data = {};
    auto& links = CatalogLinks::Get();
    links.addBattleLives = nullptr;
    links.addBattleMoney = nullptr;
}

int GamePlay_Data::Money() { return g_data ? g_data->money : 0; }

// A debt is not remembered: with 30 money, setting -20 stores and announces 0, and a later gain of
// 10 gives 10. Listeners are told even when the amount has not changed.
void GamePlay_Data::SetMoney(int value) {
    GamePlay_Data* d = g_data.Get();
    if (!d) return;
    d->money = std::max(value, 0);
    d->onMoneyChanged_.Invoke(d->money);
}

int GamePlay_Data::Healthy() { return g_data ? g_data->healthy : 0; }

// With 2 lives left and 5 lost, the value -3 is stored and announced as 0, then the end is called
// as a defeat. Listeners hear the 0 before the end is called. Further losses at 0 call the end
// again, which CallEndGame ignores, and lives added afterwards do not take the defeat back.
void GamePlay_Data::SetHealthy(int value) {
    GamePlay_Data* d = g_data.Get();
    if (!d) return;
    d->healthy = std::max(value, 0);
    d->onHealthyChanged_.Invoke(d->healthy);
    if (value <= 0) {
        GamePlay_Controller* c = d->gamePlay_Controller_ ? d->gamePlay_Controller_ : GamePlay_Controller::Instance();
        if (c) c->CallEndGame(false);
    }
}

int GamePlay_Data::WaveCurrent() { return g_data ? g_data->wave : 0; }

// Listeners get the wave count as it stands at this moment, which can still be 0 for the call made
// in Start. SetMaxWave tells nobody, so a new count reaches them with the next change of wave.
void GamePlay_Data::SetWaveCurrent(int value) {
    GamePlay_Data* d = g_data.Get();
    if (!d) return;
    d->wave = value;
    d->onWaveChanged_.Invoke(value, maxWave_);
}

int GamePlay_Data::CountEnemies() { return g_data ? g_data->countEnemies : 0; }

// Unlike money and lives, the count is stored as given, without a lower bound, so additions and
// subtractions have to balance.
void GamePlay_Data::SetCountEnemies(int value) {
    GamePlay_Data* d = g_data.Get();
    if (!d) return;
    d->countEnemies = value;
    d->onCountEnemiesChanged_.Invoke(value);
}

double GamePlay_Data::DurationPlay() { return g_data ? engine::Time::time - g_data->timeStart : 0; }

// The events belong to the battle's own component, so listeners must subscribe again for each
// battle. One that subscribes while no battle exists lands in the shared empty event and is not
// told of the battle that follows.
Multicast<int>& GamePlay_Data::OnMoneyChanged() { return g_data ? g_data->onMoneyChanged_ : Unbound<int>(); }
Multicast<int>& GamePlay_Data::OnHealthyChanged() { return g_data ? g_data->onHealthyChanged_ : Unbound<int>(); }
Multicast<int, int>& GamePlay_Data::OnWaveChanged() { return g_data ? g_data->onWaveChanged_ : Unbound<int, int>(); }
Multicast<int>& GamePlay_Data::OnCountEnemiesChanged() {
    return g_data ? g_data->onCountEnemiesChanged_ : Unbound<int>();
}

// ---- GamePlay_State

GamePlay_State* GamePlay_State::Instance() { return g_state.Get(); }

void GamePlay_State::Awake() { g_state = this; }

// The connection counts as present until the first event says otherwise, since the current state
// is not asked for here. An event whose payload is not a bool is ignored.
void GamePlay_State::Start() {
    EventDispatcher<>::AddEvent(EventID::InternetConnectionChanged,
                                Listener(this, "GamePlay_State.OnInternet", [this](const std::any& p) {
                                    if (const bool* online = PayloadAs<bool>(p)) SetIsInternetConnection(*online);
                                }));
}

// A state that is no longer the registered one leaves the time scale alone, because the scale then
// belongs to its successor.
void GamePlay_State::OnDestroy() {
    if (g_state.Get() != this) return;
    g_state = {};
    // The battle's factor goes with the battle: whatever comes next starts at full speed.
    SetBattleTimeScale(1);
}

// At speed 2 while placing a gun the factor is 2 × 0.3 = 0.6, and with slow motion as well 0.12.
// The stopping reasons are independent: closing the pause board does not restart time while a
// tutorial step or a lost connection still holds it.
float GamePlay_State::Factor() const {
    float f = speedGame;
    if (isPickGun) f *= 0.3f;
    if (isSlowMotion) f *= 0.2f;
    if (isPauseGame || isShowGunIntroduce || isTutorial || isShowWatchVideoPushHealthy || !isInternetConnection) f = 0;
    return f;
}

// After Free the setters still record their flags, but the time scale no longer follows them.
void GamePlay_State::ApplyTimeScale() {
    if (!isFree) SetBattleTimeScale(Factor());
}

// Without the flag, a later setter, such as the pause at the end of IEEndGame, would write 0 again
// while the battle is being left. No method here clears it.
void GamePlay_State::Free() {
    isFree = true;
    SetBattleTimeScale(1);
}

// ---- GamePlay_Controller

GamePlay_Controller* GamePlay_Controller::Instance() { return g_controller.Get(); }

bool GamePlay_Controller::EndCalled() {
    GamePlay_Controller* c = Instance();
    return c && c->callEndGame;
}

// Either sibling may be absent, which is why the methods below test both pointers before using
// them.
void GamePlay_Controller::Awake() {
    g_controller = this;
    gamePlay_State_ = Get<GamePlay_State>();
    gamePlay_UIs_ = Get<GamePlay_UIs>();
}

// The stage event filters itself by mode, while the gun events, one for each gun taken, are sent
// in whatever mode is played.
void GamePlay_Controller::Start() {
    LogStageAtLevel("play", "play", GameSetup::stageSelect, GameSetup::gameLevel);
    for (GunID gun : GameSetup::gunsUsed()) LogEvent("use_gun", {{"gunID_Used", NameOf(gun)}});
}

// Reports the moment of losing focus, not the state: one event per loss, however long the window
// stays in the background. It covers normal mode at normal level until the end is called. Without
// an engine the window counts as focused.
void GamePlay_Controller::Update() {
    engine::Engine* e = engine::Engine::Get();
    bool focused = !e || e->HasFocus();
    if (hadFocus_ && !focused && !callEndGame && GameSetup::gameMode == GameMode::normal &&
        GameSetup::gameLevel == GameLevel::normal)
        LogEvent("play_stage_" + std::to_string(GameSetup::stageSelect), {{"wave", std::to_string(GamePlay_Data::WaveCurrent())}});
    // Updated even when nothing was reported, so a loss that did not qualify is not reported in a
    // later frame.
    hadFocus_ = focused;
}

void GamePlay_Controller::OnDestroy() {
    if (g_controller.Get() == this) g_controller = {};
}

// ResumeGame undoes the same three things: flag, board and sounds. A pause made with ForcePause
// touches the flag alone and has to be lifted the same way, or ResumeGame would also close the
// settings board and resume the sounds.
void GamePlay_Controller::PauseGame() {
    if (gamePlay_State_) gamePlay_State_->SetIsPauseGame(true);
    if (gamePlay_UIs_) gamePlay_UIs_->OpenBoardSettings(true);
    PauseSounds(true);
}

void GamePlay_Controller::ResumeGame() {
    if (gamePlay_State_) gamePlay_State_->SetIsPauseGame(false);
    if (gamePlay_UIs_) gamePlay_UIs_->OpenBoardSettings(false);
    PauseSounds(false);
}

void GamePlay_Controller::ForcePause(bool pause) {
    if (gamePlay_State_) gamePlay_State_->SetIsPauseGame(pause);
}

void GamePlay_Controller::ChangeSpeedGame() {
    ChangeSpeedGame(gamePlay_State_ && gamePlay_State_->speedGame == 1 ? 2.f : 1.f);
}

void GamePlay_Controller::ChangeSpeedGame(float speed) {
    if (gamePlay_State_) gamePlay_State_->SetSpeedGame(speed);
    if (gamePlay_UIs_) gamePlay_UIs_->ActiveButtonSpeed(speed > 1);
}

// The map is asked again after the switch, so the button shows the state the map is really in.
void GamePlay_Controller::OnViewGame() {
    Map::HighLight(!Map::IsHighLight());
    if (gamePlay_UIs_) gamePlay_UIs_->ActiveButtonViewMap(Map::IsHighLight());
}

// The running routine is stopped first because its end would clear the flag too early: with 5 s
// asked for at 0 s and again at 4 s, the old one would end the slow motion at 5 s instead of 9 s.
void GamePlay_Controller::SlowMotion(float time) {
    StopRoutine(slowMotion_);
    slowMotion_ = StartRoutine(IESlowMotion(time));
}

// The wait is in real time because slow motion scales the battle's own clock: 2 s of battle time
// at factor 0.2 would last 10 s. It also runs on during a pause, so slow motion may be over when
// the battle resumes.
engine::Routine GamePlay_Controller::IESlowMotion(float time) {
    if (gamePlay_State_) gamePlay_State_->SetIsSlowMotion(true);
    co_await engine::RealSeconds(time);
    if (gamePlay_State_) gamePlay_State_->SetIsSlowMotion(false);
}

void GamePlay_Controller::CallSos() {
    if (gamePlay_UIs_) gamePlay_UIs_->ActiveSos();
}

void GamePlay_Controller::CallWarningBoss(const std::string& nameKey) {
    if (gamePlay_UIs_) gamePlay_UIs_->ActiveBossWarning(nameKey);
}

std::string GamePlay_Controller::WarningKey(EnemyID enemy) { return "bossWarning_" + NameOf(enemy); }

// Time stands still and the interface stays hidden until CloseGunIntroduce is called. One callback
// is kept, so a second introduction before the close replaces the first one's callback. The
// callback is stored even when there is no board to show.
void GamePlay_Controller::ShowGunIntroduce(GunID gun, std::function<void()> callback) {
    if (gamePlay_UIs_)
        if (GameObject* board = gamePlay_UIs_->OpenBoardNoticeNewGun(true))
            if (auto* notice = board->GetInChildren<INewGunBoard>(true))
                notice->Setup(ResourcesData::Instance().GetGunDatabase(gun));
    onCloseGunIntroduce_ = std::move(callback);
    if (gamePlay_State_) gamePlay_State_->SetIsShowGunIntroduce(true);
    if (gamePlay_UIs_) gamePlay_UIs_->SetActiveUI(false);
}

void GamePlay_Controller::CloseGunIntroduce() {
    if (gamePlay_UIs_) gamePlay_UIs_->OpenBoardNoticeNewGun(false);
    if (gamePlay_State_) gamePlay_State_->SetIsShowGunIntroduce(false);
    if (gamePlay_UIs_) gamePlay_UIs_->SetActiveUI(true);
    // Runs last, from a local variable, so that the callback may itself start another
    // introduction: its flag and hidden interface are not undone by this method, and the new
    // callback does not overwrite the function being run.
    if (auto cb = std::move(onCloseGunIntroduce_)) cb();
}

// The first caller decides. If the last wave is cleared and the base then falls to 0 during the
// closing seconds, the call with false returns here and the battle stays won.
void GamePlay_Controller::CallEndGame(bool won) {
    if (callEndGame) return;
    callEndGame = true;
    victory = won;
    StartRoutine(IEEndGame(won));
}

// The wait counts battle time, so it takes 1.5 real seconds at speed 2 and stands still while the
// factor is 0. The pause afterwards freezes the wave, the lives and the play time before the
// outcome is worked out.
engine::Routine GamePlay_Controller::IEEndGame(bool won) {
    StopMusic();
    // The outcome is fixed now; the battle still runs for three seconds.
    co_await engine::Seconds(3);
    if (gamePlay_State_) gamePlay_State_->SetIsPauseGame(true);
    switch (GameSetup::gameMode) {
        case GameMode::normal:
            if (won) Victory();
            else Defeat();
            break;
        case GameMode::tournament: UpdateTournament(); break;
        case GameMode::arena: UpdateArena(); break;
        case GameMode::tryHero: UpdateTryHero(); break;
        case GameMode::spaceShooter: break;
    }
    // For tournaments and the arena this means that the upload has been handed over; its answer
    // may still be on the way.
    finished = true;
}

// With 25 starting lives, 5 of them from VIP, and a margin of 8, the limits are 20 and 12: 20
// lives give 3 stars, 19 give 2 and 11 give 1. Bonus lives can thus be lost without costing a
// star.
int GamePlay_Controller::StarsFor(int lives) {
    int three = GameSetup::Healthy() - VipBenefit::current().healthyNormalAddition;
    int two = three - GameSetup::GetHealthy2Star(GameSetup::gameLevel);
    return lives >= three ? 3 : lives >= two ? 2 : 1;
}

// Reads the lives when the closing seconds are over, so losses during them still lower the stars.
// Rewards are granted and saved even when the victory board is missing from the scene.
void GamePlay_Controller::Victory() {
    const int stage = GameSetup::stageSelect;
    const GameLevel level = GameSetup::gameLevel;
    // The count, the quests, the stars, the stage, the experience and the gifts are saved as one.
    SaveBatch batch;
    GameDatas::SetCountPlayStage(stage, level, GameDatas::GetCountPlayStage(stage, level) + 1);
    QuestValue::SetCountStageWin(QuestValue::countStageWin() + 1);
    QuestValue::SetCountWinContinuousStage(QuestValue::countWinContinuousStage() + 1);

    stars = StarsFor(GamePlay_Data::Healthy());
    // The saved stars must be read before they are overwritten, since the gifts and the experience
    // bonus depend on whether this is a record. Saved 2 and now 3 is a record; saved 3 and now 3
    // is not, and a worse result keeps the old stars.
    int saved = GameDatas::GetStarsStage(stage, level);
    bool record = stars > saved;
    GameDatas::SetStarsStage(stage, level, std::max(saved, stars));
    // Replaying an old stage does not set progress back: winning stage 4 with stage 9 reached
    // keeps max(9, 5) = 9.
    GameDatas::SetStageCurrent(std::max(GameDatas::StageCurrent(), stage + 1));

    GiftList gifts, giftsVideo;
    if (const RewardsVictory* rewards = ResourcesData::Instance().GetRewardsVictory(stage)) {
        gifts = rewards->GetGifts(level, stars, record);
        giftsVideo = rewards->GetGiftsVideo(stars);
    }
    GameObject* board = gamePlay_UIs_ ? gamePlay_UIs_->OpenBoardVictory() : nullptr;

    int bonus = RewardsVictory::GetExpBonus(stage, level, stars, record);
    std::vector<HeroBefore> heroes;
    for (HeroID id : GameSetup::heroesUsed())
        if (const HeroDatabase* h = ResourcesData::Instance().GetHeroDatabase(id)) {
            // Level and experience are noted before the bonus is added, so the board receives each
            // hero as it was before the victory. Heroes without a catalog entry are skipped and
            // gain nothing.
            heroes.push_back({h, h->level(), h->exp()});
            h->SetExp(h->exp() + bonus);
        }
    // The ordinary gifts are granted here, before the board shows them. The video gifts are just
    // handed to the board and not granted by this method.
    for (auto& g : gifts)
        if (g) g->Use();
    if (board)
        if (auto* v = board->GetInChildren<IVictoryBoard>(true)) v->Setup(stars, heroes, gifts, giftsVideo);
    PlaySound("win");
    if (GameSetup::gameMode == GameMode::normal) LogEvent("win_stage", {{"stage_win_param", std::to_string(stage)}});
    LogStageAtLevel("win", "win", stage, level);
    spdlog::info("Victory on stage {} ({}): {} star(s), {} lives left", stage, NameOf(level), stars,
                 GamePlay_Data::Healthy());
}

// The winning streak starts again from 0. Stars, reached stage and the stage's play count stay as
// they were, as Victory alone changes them.
void GamePlay_Controller::Defeat() {
    QuestValue::SetCountWinContinuousStage(0);
    if (gamePlay_UIs_) gamePlay_UIs_->OpenBoardDefeat();
    PlaySound("lose");
    LogStageAtLevel("lose", "lose", GameSetup::stageSelect, GameSetup::gameLevel);
    spdlog::info("Defeat on stage {} ({}) in wave {}", GameSetup::stageSelect, NameOf(GameSetup::gameLevel),
                 GamePlay_Data::WaveCurrent());
}

// Wave and play time are read at the moment of the call. In Upload that is after the closing wait,
// so those 3 s are part of the time sent.
BattleResult GamePlay_Controller::MakeResult() {
    BattleResult r;
    r.heroesUsed = GameSetup::heroesUsed();
    r.id = GameDatas::playerID();
    r.playerName = GameDatas::playerName();
    r.vipLevel = GameDatas::playerLevel();
    r.avatar = GameDatas::playerAvartarIndex();
    r.countryCode = GameDatas::countryCode();
    r.wave = GamePlay_Data::WaveCurrent();
    r.time = GamePlay_Data::DurationPlay();
    return r;
}

namespace {
void Upload(const std::function<void(const BattleResult&, std::function<void(bool)>)>& upload, GamePlay_UIs* screen) {
    BattleResult r = GamePlay_Controller::MakeResult();
    // The answer may come after the player has left the battle (the request outlives its scene): then there is
    // no screen to show it on.
    auto show = [uis = engine::Ref<GamePlay_UIs>(screen), wave = r.wave, time = r.time](bool success) {
        GameObject* board = uis ? uis->OpenBoardTournamentStatistician() : nullptr;
        if (board)
            if (auto* b = board->GetInChildren<IResultBoard>(true)) b->Setup(success, wave, float(time));
    };
    // Without an uploader the board opens at once and reports a failure, so the player still sees
    // a result.
    if (upload) upload(r, show);
    else show(false);
}
}  // namespace

void GamePlay_Controller::UpdateTournament() { Upload(uploadTournament, gamePlay_UIs_); }

void GamePlay_Controller::UpdateArena() { Upload(uploadArena, gamePlay_UIs_); }

// The battle is paused when the menu is loaded; GamePlay_State sets the time scale back to 1 when
// its scene is destroyed.
void GamePlay_Controller::UpdateTryHero() { LoadScene("GameMenu"); }

// ---- GamePlay_UIs

GamePlay_UIs* GamePlay_UIs::Instance() { return g_uis.Get(); }

void GamePlay_UIs::Awake() { g_uis = this; }

void GamePlay_UIs::OnDestroy() {
    if (g_uis.Get() == this) g_uis = {};
}

// The search is repeated on each use, so parts created after the battle started are found too.
// Callers must expect null, for an empty path as for one that leads nowhere.
GameObject* GamePlay_UIs::Part(const std::string& path) const { return path.empty() ? nullptr : scene().Find(path); }

void GamePlay_UIs::Show(const std::string& path, bool on) const {
    if (GameObject* o = Part(path)) o->SetActive(on);
}

// Children beyond the second are left alone. With a single child, look 0 shows it and look 1 hides
// it.
void GamePlay_UIs::Look(const std::string& path, bool second) const {
    GameObject* o = Part(path);
    if (!o) return;
    const auto& ch = o->children();
    if (ch.size() > 0) ch[0]->SetActive(!second);
    if (ch.size() > 1) ch[1]->SetActive(second);
}

// The animator and the scene's own switch are both told when both exist; the flag records the wish
// even when neither does.
void GamePlay_UIs::SetActiveUI(bool value) {
    if (GameObject* o = Part(uiAnim))
        if (auto* a = o->Get<engine::Animator>()) a->Play(value ? "show" : "hide");
    // The screen's own switch of the interface, where the scene has one.
    if (BattleLinks::showHud) BattleLinks::showHud(value);
    activeUI = value;
}

void GamePlay_UIs::ActiveSos() {
    if (GameObject* o = Part(sosObj)) {
        // Switching it off first lets a repeated alert start afresh when the object is still on
        // from the previous one.
        o->SetActive(false);
        o->SetActive(true);
    }
}

void GamePlay_UIs::ActiveBossWarning(const std::string& nameKey) {
    GameObject* o = Part(bossWarningObj);
    if (!o) return;
    o->SetActive(false);
    o->SetActive(true);
    if (auto* b = o->GetInChildren<IBossBanner>(true)) b->Setup(nameKey);
}

// The numbers are read from the battle's data here, so the wave must be set before the banner is
// called up.
void GamePlay_UIs::ActiveWave() {
    GameObject* o = Part(waveObj);
    if (!o) return;
    o->SetActive(false);
    o->SetActive(true);
    if (auto* b = o->GetInChildren<IWaveBanner>(true)) b->SetWave(GamePlay_Data::WaveCurrent(), GamePlay_Data::MaxWave());
}

void GamePlay_UIs::ActiveOclockItem() { Show(oclock, true); }
void GamePlay_UIs::DisactiveOclockItem() { Show(oclock, false); }

void GamePlay_UIs::ShowSupplieTable(bool show) {
    // Returns for hiding as well as for showing, so on the first stage this method leaves the part
    // in whatever state the scene gave it.
    if (GameSetup::stageSelect <= 1) return;
    // The banner runs its own cycle where the scene has one; else the part is switched on or off.
    GameObject* o = Part(supplieTable);
    if (auto* banner = o ? o->Get<ISuppliesBanner>() : nullptr) banner->Show(show);
    else Show(supplieTable, show);
}

void GamePlay_UIs::OpenBoardSettings(bool open) { Show(boardPause, open); }
void GamePlay_UIs::OpenBoardSupplie(bool open) {
    // A board of the battle's board stack when the scene has one, else a part switched on and off.
    if (Board_UIs* stack = Board_UIs::Instance; stack && stack->boards().count(kBoardSupplies)) {
        if (open) stack->OpenBoard(kBoardSupplies);
        else stack->CloseBoard(kBoardSupplies);
        return;
    }
    Show(boardSupplie, open);
}
// Closing answers null, and so does opening when the path names nothing; ShowGunIntroduce then
// goes on without a board.
GameObject* GamePlay_UIs::OpenBoardNoticeNewGun(bool open) {
    // A board of the battle's board stack when the scene has one, else a part switched on and off.
    if (Board_UIs* stack = Board_UIs::Instance; stack && stack->boards().count(kBoardNoticeNewGun)) {
        if (open) return stack->OpenAndReturnBoard(kBoardNoticeNewGun);
        stack->CloseBoard(kBoardNoticeNewGun);
        return nullptr;
    }
    Show(boardNoticeNewGun, open);
    return open ? Part(boardNoticeNewGun) : nullptr;
}

GameObject* GamePlay_UIs::OpenBoardVictory() {
    Show(boardVictory, true);
    return Part(boardVictory);
}

GameObject* GamePlay_UIs::OpenBoardDefeat() {
    Show(boardDefeat, true);
    return Part(boardDefeat);
}

GameObject* GamePlay_UIs::OpenBoardTournamentStatistician() {
    Show(boardTournamentStatistician, true);
    return Part(boardTournamentStatistician);
}

void GamePlay_UIs::ActiveButtonSpeed(bool second) { Look(imageUISpeed, second); }
void GamePlay_UIs::ActiveButtonViewMap(bool second) { Look(imageUIViewMap, second); }

// ---- GamePlay_LoadMap

int GamePlay_LoadMap::MapStage(int stage) {
    if (stage <= 10) return stage;
    // The upper bound is exclusive, so the draw covers 3 to 10. Each call draws anew: two calls
    // for stage 14 may give two different maps, and a caller has to keep the answer. Without a
    // random service the map is that of stage 3.
    return engine::Services::random ? engine::Services::random->Range(3, 11) : 3;
}

// Lists the candidates without drawing, so asking does not advance the random stream. The bounds
// must be kept equal to those in MapStage.
std::vector<int> GamePlay_LoadMap::MapStages(int stage) {
    if (stage <= 10) return {stage};
    std::vector<int> out;
    for (int s = 3; s <= 10; ++s) out.push_back(s);
    return out;
}

// The hero trial has its own list of maps; the other three modes that place a map share one. An
// unknown stage and an entry without a map both fall through to the first entry in the list that
// names one. The result is empty if none does.
std::string GamePlay_LoadMap::MapTemplate(GameMode mode, int mapStage) {
    const ResourcesData& catalog = ResourcesData::Instance();
    const MapDatabase* entry = nullptr;
    const std::vector<MapDatabase>* list = nullptr;
    switch (mode) {
        case GameMode::normal:
        case GameMode::tournament:
        case GameMode::arena:
            entry = catalog.GetMapDatabase(mapStage);
            list = &catalog.GetMapDatabases();
            break;
        case GameMode::tryHero:
            entry = catalog.GetMapTryHeroDatabase(mapStage);
            list = &catalog.GetMapTryHeroDatabases();
            break;
        default: return {};
    }
    if (entry && !entry->mapSource.empty()) return entry->mapSource.name;
    for (auto& e : *list)
        if (!e.mapSource.empty()) return e.mapSource.name;
    return {};
}

void GamePlay_LoadMap::Awake() {
    int stage = MapStage(GameSetup::stageSelect);
    std::string name = MapTemplate(GameSetup::gameMode, stage);
    // A space shooter battle places no map by design, so an empty name is an error just in the
    // other modes.
    if (name.empty()) {
        if (GameSetup::gameMode != GameMode::spaceShooter)
            spdlog::error("GamePlay: no map for stage {} in {} mode", GameSetup::stageSelect, NameOf(GameSetup::gameMode));
        return;
    }
    // A path that leads nowhere falls back to this object, like an empty one, so the map is still
    // placed.
    GameObject* parent = screen.empty() ? &gameObject() : scene().Find(screen);
    if (!parent) parent = &gameObject();
    GameObject* m = engine::Content::Get().Instantiate(scene(), name, parent);
    if (!m) return;
    m->transform.SetLocalPosition({0, 0, 0});
    // A template without a Map component gets one here, so that the placed object has it in either
    // case.
    if (!m->Get<Map>()) m->Add<Map>();
    map_ = m->id();
    // The bosses that this stage's map carries come with it, before anything of the battle wakes.
    std::string table = DataSpawnEnemy::NameFor(GameSetup::gameMode, GameSetup::stageSelect);
    // The table is chosen by the selected stage, not by the drawn one: stage 14 fought on the map
    // of stage 6 still brings the bosses of stage 14. A stage without a table simply gets none.
    if (!table.empty() && engine::Content::Get().HasData(table))
        if (auto* waves = engine::Content::Get().Data<DataSpawnEnemy>(table))
            for (const engine::TemplateRef& boss : waves->bossSources)
                if (!boss.empty()) engine::Content::Get().Instantiate(scene(), boss.name, m);
}

// The map is kept as an id and looked up on request. It gives no map when Awake placed none.
GameObject* GamePlay_LoadMap::map() const { return engine::Scene::Get(map_); }

}  // namespace redoubt
