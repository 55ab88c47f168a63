#pragma once
// The menu scene's own components: the way from the world map into the stage-select board and back to
// the start scene, the checks that decide which boards open by themselves when the menu starts, the menu
// music, and the watch on the VIP level.
#include <any>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/AudioManager.h"
#include "foundation/Ids.h"

namespace redoubt {

class Board_UIs;

/// A board that lights the claim highlight of everything claimable on it.
struct IPingClaim {
    virtual ~IPingClaim() = default;
    virtual void PingClaim() = 0;
};

/// The menu's entry point from the world map into the stage-select board.
class GameMenu_Controller : public engine::Component {
public:
    static inline GameMenu_Controller* Instance = nullptr;
    Board_UIs* board_UIs() const;

    /// Sets up a normal battle on that stage and level and opens the stage-select board.
    static void SelectStage(int stage, GameLevel gameLevel);
    void OpenBoardSelectStage(int stage, GameLevel gameLevel);
    /// Back to the start scene.
    void LoadGameStart();

    void Awake() override;
    void OnDestroy() override;
};

/// The start-up checks, in their fixed order, and the further automatic boards.
class GameMenu_Notification : public engine::Component {
public:
    void Start() override;
    /// All five steps, each deciding on its own.
    void RunStartSequence();

    void NoticeFirstReward();
    /// Gives the first hero that is free and reachable; true when one was given.
    bool NoticeUnlockNewHero();
    void AutoPopQuest();
    void AutoPopRate();
    void AutoPopBoardThankYou();

    void AutoPopBeginerPack();
    void AutoPopTournament();
    void AutoPopArena();
    void AutoPopBoardHeroTry();
    void AutoPopMoreGame();
    void AutoPopMyrdexPack();
    void AutoPopSpecialPack();
    bool NoticeTournament();
    bool NoticeArena();
    void AutoPopBoardUpRankRaptor();
    void AutoPopDefeatBossPack();

private:
    /// With `guideSkill` the hand then leads to the hero's first skill point.
    void OpenBoardHero(HeroID hero, bool guideSkill = false);
    engine::Routine IEUpgrade(HeroID hero);
    engine::GameObject* Open(const char* board);
};

/// The menu music: a random piece of `audios`, then a random pause in [timeDelay.x, timeDelay.y], again.
class SoundTrack_Machine : public engine::Component {
public:
    std::vector<AudioPackClip> audios;
    engine::Vec2 timeDelay{0, 0};
    FIELDS(audios, timeDelay)
    int played = 0;  ///< Pieces started so far.
    void Start() override;

private:
    engine::Routine IESoundTrack();
};

/// Shows the VIP level-up panel when the player's VIP level rises while the menu is open.
class VIPUnlockCatcher : public engine::Component {
public:
    std::string boardUnlockVIP = "Popups/BoardUnlockVIP";  ///< A scene path.
    FIELDS(boardUnlockVIP)
    int vipLevel = 0;
    void Start() override;
    void OnPlayerExpCurrentChanged(const std::any& payload);
};

}  // namespace redoubt
