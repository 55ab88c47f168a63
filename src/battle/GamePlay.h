#pragma once
// One battle from its first frame to its last: its running numbers, what slows or stops its time, the
// controller that ends it once, the references to its screen, and the placing of its map.
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"
#include "battle/GameSetup.h"
#include "engine/input/Pointer.h"

namespace redoubt {

class GamePlay_Controller;
class GamePlay_State;
class GamePlay_UIs;

/// The running battle's money and base lives (never below 0), the wave under way, the enemies alive and the
/// start time. Each change is told through the battle's own callbacks (not the game-wide bus); lives falling
/// to 0 end the battle as a defeat. Everything is static and reads the battle scene's one instance; without
/// a battle the values read 0 and setting them does nothing.
class GamePlay_Data : public engine::Component {
public:
    int money = 0;
    int healthy = 0;
    int wave = 0;
    int countEnemies = 0;
    double timeStart = 0;
    FIELDS(money, healthy, wave, countEnemies, timeStart)

    static GamePlay_Data* Instance();

    static int Money();
    static void SetMoney(int value);
    static int Healthy();
    static void SetHealthy(int value);
    static int WaveCurrent();
    static void SetWaveCurrent(int value);
    /// The number of waves of the loaded wave table: 0 from the load of the battle scene until the wave
    /// engine has loaded its table.
    static int MaxWave() { return maxWave_; }
    static void SetMaxWave(int value) { maxWave_ = value; }
    /// Every spawner adds 1 for each enemy it puts on the field, every death or exit subtracts 1.
    static int CountEnemies();
    static void SetCountEnemies(int value);
    /// Scaled game time since the battle started: paused time does not count, double speed counts double.
    static double DurationPlay();

    static Multicast<int>& OnMoneyChanged();
    static Multicast<int>& OnHealthyChanged();
    static Multicast<int, int>& OnWaveChanged();
    static Multicast<int>& OnCountEnemiesChanged();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Multicast<int> onMoneyChanged_, onHealthyChanged_, onCountEnemiesChanged_;
    Multicast<int, int> onWaveChanged_;
    GamePlay_Controller* gamePlay_Controller_ = nullptr;
    static inline int maxWave_ = 0;
};

/// Every reason that slows or stops the battle's time, turned into the battle's factor of the time scale:
/// the chosen speed (1 or 2), × 0.3 while a gun is being placed, × 0.2 in slow motion, and 0 while paused,
/// introducing a new gun, offering extra lives, held by a tutorial step or offline.
class GamePlay_State : public engine::Component {
public:
    bool isFree = false;
    bool isPickGun = false;
    bool isPauseGame = false;
    bool isShowGunIntroduce = false;
    bool isShowWatchVideoPushHealthy = false;
    float speedGame = 1;
    bool isSlowMotion = false;
    bool isTutorial = false;
    bool isInternetConnection = true;
    FIELDS(isFree, isPickGun, isPauseGame, isShowGunIntroduce, isShowWatchVideoPushHealthy, speedGame, isSlowMotion,
           isTutorial, isInternetConnection)

    static GamePlay_State* Instance();

    void SetIsPickGun(bool v) { isPickGun = v, ApplyTimeScale(); }
    void SetIsPauseGame(bool v) { isPauseGame = v, ApplyTimeScale(); }
    void SetIsShowGunIntroduce(bool v) { isShowGunIntroduce = v, ApplyTimeScale(); }
    void SetIsShowWatchVideoPushHealthy(bool v) { isShowWatchVideoPushHealthy = v, ApplyTimeScale(); }
    void SetSpeedGame(float v) { speedGame = v, ApplyTimeScale(); }
    void SetIsSlowMotion(bool v) { isSlowMotion = v, ApplyTimeScale(); }
    void SetIsTutorial(bool v) { isTutorial = v, ApplyTimeScale(); }
    void SetIsInternetConnection(bool v) { isInternetConnection = v, ApplyTimeScale(); }

    /// The product of the factors; what ApplyTimeScale writes.
    float Factor() const;
    /// Writes the factor into the global time scale, unless freed.
    void ApplyTimeScale();
    /// Leaves the time scale at 1 for good: the boards call it before they leave or reload the battle.
    void Free();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

/// A battle's result as tournaments and the arena keep it.
struct BattleResult {
    std::vector<HeroID> heroesUsed;
    std::string id;
    std::string playerName;
    int vipLevel = 0;
    int avatar = 0;
    CountryCode countryCode = CountryCode::none;
    int wave = 0;
    double time = 0;
};

/// The battle's one controller: pause, speed, slow motion, the alerts, the new-gun introduction, and the end
/// of the battle, which it calls once whoever asks (the lives at 0, the wave engine after the last wave):
/// after 3 s of battle time it pauses and, in a normal battle, saves the outcome (victory count, stars,
/// next stage, gifts, hero experience) and opens the victory or defeat board; tournaments and the arena
/// upload the wave reached; a hero trial goes back to the menu.
class GamePlay_Controller : public engine::Component {
public:
    bool callEndGame = false;  ///< The end has been called; later calls change nothing.
    bool victory = false;      ///< The outcome the end was called with.
    bool finished = false;     ///< The 3 s have passed and the outcome has been dealt with.
    int stars = 0;             ///< Of a won normal battle.
    FIELDS(callEndGame, victory, finished, stars)

    /// Uploads a tournament or arena result and answers whether it went through; until the online services
    /// set them, every upload fails.
    static inline std::function<void(const BattleResult&, std::function<void(bool)>)> uploadTournament, uploadArena;

    static GamePlay_Controller* Instance();
    /// Whether a battle is running and its end has been called: its outcome is fixed, nothing more enters it.
    static bool EndCalled();

    void PauseGame();
    void ResumeGame();
    /// The pause flag alone: no board, no sound.
    void ForcePause(bool pause);
    /// Speed 2 when it is exactly 1, else 1.
    void ChangeSpeedGame();
    void ChangeSpeedGame(float speed);
    void OnViewGame();
    /// Slow motion for `time` seconds of real time, replacing one under way.
    void SlowMotion(float time);
    void CallSos();
    /// Shows the boss banner with the text of the language key `nameKey` (`WarningKey` of a boss kind).
    void CallWarningBoss(const std::string& nameKey);
    /// The language key of a boss kind's name on its warning: "bossWarning_spider_t1".
    static std::string WarningKey(EnemyID enemy);
    void ShowGunIntroduce(GunID gun, std::function<void()> callback);
    void CloseGunIntroduce();
    void CallEndGame(bool victory);

    /// The stars of a victory with `lives` left: 3 at or above the lives of the level without the VIP
    /// bonus, 2 at or above that less the two-star margin, else 1.
    static int StarsFor(int lives);
    static BattleResult MakeResult();

    void Awake() override;
    void Start() override;
    /// Tells analytics the stage and wave whenever the window loses the focus during the battle; the
    /// battle goes on.
    void Update() override;
    void OnDestroy() override;

private:
    bool hadFocus_ = true;
    engine::Routine IEEndGame(bool victory);
    engine::Routine IESlowMotion(float time);
    void Victory();
    void Defeat();
    void UpdateTournament();
    void UpdateArena();
    void UpdateTryHero();

    GamePlay_State* gamePlay_State_ = nullptr;
    GamePlay_UIs* gamePlay_UIs_ = nullptr;
    std::function<void()> onCloseGunIntroduce_;
    engine::RoutineId slowMotion_;
};

/// The battle's screen as the controller and the wave engine use it: its boards, banners and buttons, each
/// named by its path in the scene (empty or missing: that part is not there).
class GamePlay_UIs : public engine::Component {
public:
    std::string boardPause, boardVictory, boardDefeat, boardTournamentStatistician, boardSupplie, boardNoticeNewGun;
    std::string sosObj, waveObj, bossWarningObj, oclock, supplieTable;
    /// Buttons of two looks: the first child shows look 0, the second look 1.
    std::string imageUIViewMap, imageUISpeed;
    std::string uiAnim;  ///< The HUD's animator, with the states "show" and "hide".
    bool activeUI = true;
    FIELDS(boardPause, boardVictory, boardDefeat, boardTournamentStatistician, boardSupplie, boardNoticeNewGun,
           sosObj, waveObj, bossWarningObj, oclock, supplieTable, imageUIViewMap, imageUISpeed, uiAnim, activeUI)

    static GamePlay_UIs* Instance();

    void SetActiveUI(bool value);
    void ActiveSos();
    void ActiveBossWarning(const std::string& nameKey);
    /// The wave banner with the wave under way and the wave count.
    void ActiveWave();
    void ActiveOclockItem();
    void DisactiveOclockItem();
    /// Only on stages above 1.
    void ShowSupplieTable(bool show);
    void OpenBoardSettings(bool open);
    void OpenBoardSupplie(bool open);
    static constexpr const char* kBoardNoticeNewGun = "BoardNoticeNewGun";
    static constexpr const char* kBoardSupplies = "BoardSupplies";
    /// Opens (and answers) or closes the new-gun board.
    engine::GameObject* OpenBoardNoticeNewGun(bool open);
    engine::GameObject* OpenBoardVictory();
    engine::GameObject* OpenBoardDefeat();
    engine::GameObject* OpenBoardTournamentStatistician();
    void ActiveButtonSpeed(bool second);
    void ActiveButtonViewMap(bool second);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* Part(const std::string& path) const;
    void Show(const std::string& path, bool on) const;
    void Look(const std::string& path, bool second) const;
};

/// Places the stage's map under `screen` when it is created, before anything of the battle starts. Stages
/// above 10 are fought on a map drawn at random from stages 3 to 10 (the wave table, the scaling and the
/// stars still follow the stage itself); a stage whose entry names no map is fought on the first map.
class GamePlay_LoadMap : public engine::Component {
public:
    std::string screen;  ///< Scene path of the map's parent; empty: this object.
    FIELDS(screen)

    /// The stage whose map a battle on `stage` uses; draws from the game's random stream above 10.
    static int MapStage(int stage);
    /// Every stage whose map a battle on `stage` may draw: the stage itself up to 10, else 3 to 10.
    static std::vector<int> MapStages(int stage);
    /// The map template of a stage for a mode, with the first map's fallback; empty when the mode places
    /// no map.
    static std::string MapTemplate(GameMode mode, int mapStage);

    void Awake() override;
    engine::GameObject* map() const;

private:
    engine::ObjectId map_;
};

}  // namespace redoubt
