#pragma once
// The menu's small boards: settings (volumes, graphics, links), the rating request and the store's
// rating invitation, feedback by mail, the language list, the game-mode chooser with the arena locked
// until stage 4, and the cross-promotion of our other games.
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Boards.h"

namespace redoubt {

/// Music and sound volume at once; the graphics level when the board closes.
class BoardSettings : public engine::Component, public IBoard {
public:
    std::string sliderMusic = "Frame/Body/Music/Slider";
    std::string sliderSound = "Frame/Body/Sound/Slider";
    std::string sliderGraphic = "Frame/Body/Graphic/Slider";
    FIELDS(sliderMusic, sliderSound, sliderGraphic)

    int graphic = 0;  ///< The level chosen while the board is open.

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnBegin() override { Setup(); }
    void OnClose() override {}
    void Setup();
    void GotoStore();
    void GotoFanpage();
    void GotoGroup();
    void RateUs();
    void SendMail();
    void OpenGiftCode();
    void SliderMusicValueChanged(float v);
    void SliderSoundValueChanged(float v);
    void SliderGraphicValueChanged(float v);
};

/// One to five stars; five send the player to the store, fewer to the feedback board.
class BoardRate : public engine::Component, public IBoard {
public:
    std::string buttonConfirm = "Frame/Body/Confirm";
    std::vector<std::string> stars{"Frame/Body/Stars/Star1/On", "Frame/Body/Stars/Star2/On", "Frame/Body/Stars/Star3/On",
                                   "Frame/Body/Stars/Star4/On", "Frame/Body/Stars/Star5/On"};
    FIELDS(buttonConfirm, stars)
    int star = 0;

    void Awake() override;
    void OnBegin() override { SetStar(0); }
    void OnClose() override {}
    void SetStar(int value);
    void Confirm();
};

class BoardRateStore : public engine::Component, public IBoard {
public:
    std::string buttonStore = "Frame/Body/Store";
    FIELDS(buttonStore)
    void Awake() override;
    void OnBegin() override {}
    void OnClose() override {}
    void GoToStore();
};

/// Buttons that open a mail to us on a topic: each child of `topics` is a button named after its topic.
class BoardFeedback : public engine::Component, public IBoard {
public:
    std::string topics = "Frame/Body/Topics";
    FIELDS(topics)
    void Awake() override;
    void OnBegin() override {}
    void OnClose() override {}
    void SendMail(const std::string& topic);
};

class LanguageItem;

/// The languages; choosing one reloads the menu in it.
class BoardLanguage : public engine::Component, public IBoard {
public:
    void OnBegin() override {}
    void OnClose() override {}
    void SelectLanguage(LanguageItem* item);
};

/// A language of the list, marked while it is the one in use.
class LanguageItem : public engine::Component {
public:
    std::string language;
    std::vector<engine::SpriteRef> sprites;  ///< 0: not in use, 1: in use.
    std::string image = "Back";
    FIELDS(language, sprites, image)
    std::string GetLanguage() const { return language; }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Setup();
};

class BoardGameMode : public engine::Component, public IBoard {
public:
    void OnBegin() override {}
    void OnClose() override {}
    void PlaySound(const std::string& soundName);
};

/// The arena's entry: locked until stage 4.
class GameModeArenaItem : public engine::Component {
public:
    std::string lockObj = "Lock";
    std::string describeLockText = "Lock/Text";
    FIELDS(lockObj, describeLockText)
    bool unlocked() const;
    void Awake() override;
    void Setup();
    void OpenBoardArena();
};

/// One of our other games, as the scene sets it.
struct AdsMoreGameStruct {
    std::string gameName;
    std::string urlAndroid;
    std::string urlIOS;
    engine::SpriteRef image;
    FIELDS(gameName, urlAndroid, urlIOS, image)
    const std::string& url() const { return urlAndroid; }
};

/// When the more-games board may pop by itself, and which game the banner shows.
class MoreGameSettings : public engine::DataAsset {
public:
    bool activate = true;
    int gameIndex = -1;       ///< -1: a random game each time
    double timeLoopPop = 240;  ///< minutes between two automatic pops
    int maxPop = 3;            ///< automatic pops per settings version
    int stageMinToTop = 6;
    int version = 1;
    FIELDS(activate, gameIndex, timeLoopPop, maxPop, stageMinToTop, version)

    /// The asset "MoreGameSettings", loaded once.
    static const MoreGameSettings& Instance();
    /// A newer version than the one seen last starts the pop count again.
    void Update() const;
};

class BoardMoreGame : public engine::Component, public IBoard {
public:
    std::string banner = "Frame/Body/Banner";
    std::string title = "Frame/Body/Name";
    std::string posHint;  ///< A scene path: the button that reopens the board.
    AdsMoreGameStruct game;
    FIELDS(banner, title, posHint, game)
    void Awake() override;
    void OnBegin() override {}
    void OnClose() override;
    void Setup(const AdsMoreGameStruct& g);
    void Select();
};

class MoreGameItem : public engine::Component {
public:
    std::string banner = "Banner";
    AdsMoreGameStruct game;
    FIELDS(banner, game)
    std::string gameName, url;
    void Awake() override;
    void Setup(const AdsMoreGameStruct& g);
    void Select();
};

/// The banner that shows one of `games` each time it is shown.
class AdsMoreGame : public engine::Component {
public:
    std::string banner = "Banner";
    std::vector<AdsMoreGameStruct> games;
    FIELDS(banner, games)
    std::string gameName, url;
    void Awake() override;
    void OnEnable() override;
    void Setup(const AdsMoreGameStruct& g);
    void Select();
};

}  // namespace redoubt
