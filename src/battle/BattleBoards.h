#pragma once
// The boards that end or hold a battle: the victory board with its stars and heroes' experience, the
// reward board after it, the statistics board of tournament and arena battles, the defeat board and the
// pause board. They are parts of the battle's screen, switched on and off by the controller; their
// counts and animations run in real time, so they play while the battle stands still.
#include <functional>
#include <string>
#include <vector>

#include "battle/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"
#include "foundation/Boards.h"
#include "foundation/Gifts.h"

namespace redoubt {

class GunDatabase;
class HeroDatabase;

/// Requests an interstitial advertisement for a place before a board leaves the battle; unset, the
/// request goes to the game's advertising service.
struct BattleBoardLinks {
    static inline std::function<void(const std::string& place)> showInterstitial;
};

/// A row of stars: star i is lit when i < `stars`. `Action` lights them one by one (0.5 s, then 0.4 s
/// apart) and, after 0.5 s more, shows the victory board's heroes.
class StarsDisplay : public engine::Component {
public:
    std::vector<std::string> starObjs = {"Star0", "Star1", "Star2"};  ///< Each with a child "Full".
    int stars = 0;
    engine::SoundRef starSound;
    FIELDS(starObjs, stars, starSound)

    void ForceAction();
    void Action();
    /// How many stars are lit now.
    int lit() const;

private:
    engine::Routine IEStars();
    void Light(size_t i, bool on);
};

/// One hero's experience bar on the victory board: from its level and experience before the victory it
/// fills up through every level gained (100 a frame), then to its experience now (50 a frame).
class HeroProcessItem : public engine::Component {
public:
    std::string icon = "Icon", progressBar = "Bar/Fill", levelText = "Level", levelHightligtText = "LevelUp",
                progressText = "Bar/Text", HeroName = "Name";
    FIELDS(icon, progressBar, levelText, levelHightligtText, progressText, HeroName)

    const HeroDatabase* heroDatabase = nullptr;
    int levelOld = 0, expOld = 0;

    void Setup(const HeroDatabase* database, int level, int exp);
    void Action();
    bool done() const { return done_; }

private:
    engine::Routine IEProcess();
    void Show(int level, int exp, int maxExp);
    bool done_ = false;
};

/// A number that counts up on a board's opening: each step shows the number with a click, the end plays
/// the victory sound. `SetNumber` and `End` are the steps; `CountTo` runs them on real time.
class SummaryCountdown : public engine::Component {
public:
    std::string numberText = "Number";  ///< Child path of the text; empty: this object's own.
    std::string format = "{0}";
    float step = 0.08f;  ///< Real seconds between two steps.
    int maxSteps = 12;
    FIELDS(numberText, format, step, maxSteps)

    void SetNumber(int n);
    void End();
    /// Counts from 0 to `target` in at most `maxSteps` steps, then ends.
    void CountTo(int target);
    int number() const { return number_; }
    bool ended() const { return ended_; }

private:
    engine::Routine IECount(int target);
    int number_ = 0;
    bool ended_ = false;
};

/// The victory board. The controller sets it up with the stars, the heroes before their experience and
/// the gifts; it counts the stars in and then the heroes; "Continue" hands over to the reward board.
class BoardVictory : public engine::Component, public IVictoryBoard {
public:
    std::string starsDisplay = "Frame/Stars", starsDisplayReward, heroObj = "Frame/Heroes",
                boardReward = "../BoardReward", buttonContinue = "Frame/Continue";
    std::string summary;  ///< A SummaryCountdown counting up the lives the base kept; empty: none.
    engine::TemplateRef heroProcessSource;
    float popDelay = 0.35f;  ///< Real seconds from the board's arrival to the first star's count.
    FIELDS(starsDisplay, starsDisplayReward, heroObj, boardReward, buttonContinue, summary, heroProcessSource, popDelay)

    void Setup(int stars, const std::vector<HeroBefore>& heroes, const GiftList& gifts,
               const GiftList& giftsVideo) override;
    void PopStars();
    void ShowHero();
    void Continue();
    int stars() const { return stars_; }

    void Start() override;
    void OnEnable() override;

private:
    engine::Routine IEPop();
    engine::GameObject* Part(const std::string& path) const;
    GiftList gifts_, giftsVideo_;
    std::vector<engine::ObjectId> heroProcessItems_;
    int stars_ = 0;
};

/// The gifts of a victory, already granted, and the ones a video would add; play again or back to the
/// menu. The first stage of a normal battle offers neither the replay nor videos.
class BoardReward : public engine::Component {
public:
    engine::TemplateRef giftItemObjSource, giftVideoItemObjSource;
    std::string buttonPlayAgain = "Frame/PlayAgain", buttonContinue = "Frame/Continue", giftParent = "Frame/Gifts";
    float continueX = 150;  ///< Where the way on stands beside the replay; alone, it is centred.
    FIELDS(giftItemObjSource, giftVideoItemObjSource, buttonPlayAgain, buttonContinue, giftParent, continueX)

    void Setup(const GiftList& gifts, const GiftList& giftsVideo);
    void PlayAgain();
    void Continue();
    int rows() const;

    void Start() override;

private:
    engine::Routine IELayout();
    GiftList gifts_, giftsVideo_;
};

/// What a tournament or arena battle reached, and whether it was uploaded.
class BoardTournamentStatistician : public engine::Component, public IResultBoard {
public:
    std::string noticeText = "Frame/Notice", waveText = "Frame/Wave", timeText = "Frame/Time",
                buttonContinue = "Frame/Continue";
    FIELDS(noticeText, waveText, timeText, buttonContinue)

    void Setup(bool success, int wave, float time) override;
    void Continue();
    void OnEnable() override;
    void Start() override;
};

/// The defeat board: gifts for watching a video, play again, or back to the menu.
class BoardDefeat : public engine::Component {
public:
    engine::TemplateRef giftVideoItemObjSource;
    std::string giftParent = "Frame/Gifts", buttonPlayAgain = "Frame/PlayAgain", buttonQuit = "Frame/Quit";
    std::vector<GiftPack> giftsVideo;
    FIELDS(giftVideoItemObjSource, giftParent, buttonPlayAgain, buttonQuit, giftsVideo)

    void PlayAgain();
    void Quit();
    void OnEnable() override;
    void Start() override;

private:
    engine::Routine IELayout();
};

/// The pause board: the music and sound volumes, resume, play again and quit.
class BoardPause : public engine::Component {
public:
    std::string sliderMusic = "Frame/Music/Slider", sliderSound = "Frame/Sound/Slider",
                buttonResume = "Frame/Resume", buttonPlayAgain = "Frame/PlayAgain", buttonQuit = "Frame/Quit";
    FIELDS(sliderMusic, sliderSound, buttonResume, buttonPlayAgain, buttonQuit)

    void PlayAgain();
    void Quit();
    void Start() override;
};

/// The board that introduces a gun newly at hand: its large picture, its name and what it does. It is a
/// board of the battle's board stack; the controller holds the battle and hides the interface while it
/// shows, and its button closes it through the controller.
class BoardNoticeNewGun : public engine::Component, public IBoard, public IBoardBack, public INewGunBoard {
public:
    std::string icon = "Frame/Picture", gunName = "Frame/Name", describe = "Frame/Describe", buttonOK = "Frame/OK";
    FIELDS(icon, gunName, describe, buttonOK)

    void Setup(const GunDatabase* database) override;
    const GunDatabase* gun() const { return gun_; }
    void OnBegin() override {}
    void OnClose() override {}
    /// Escape goes on with the battle as the button does, so the battle is never left held.
    bool OnBack() override;
    void Start() override;

private:
    const GunDatabase* gun_ = nullptr;
};

}  // namespace redoubt
