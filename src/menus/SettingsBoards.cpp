/*
 * Connects the buttons and sliders of the small menu boards to saved data, audio, outside links
 * and other boards. Handlers are attached in Awake through helpers that skip missing objects, and
 * boards open each other by name through Board_UIs. Volume changes go straight to the audio
 * manager, while the graphics level waits in a member until the settings board is disabled. The
 * items that advertise a game take its banner, name and link in Setup, and Select later opens that
 * link and logs the click.
 */
#include "menus/SettingsBoards.h"

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/AudioManager.h"
#include "foundation/Effects.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/SceneLoading.h"
#include "menus/Boards.h"
#include "menus/MenuScene.h"
#include "online/GameAnalytics.h"
#include "online/Links.h"

namespace redoubt {

REGISTER_COMPONENT(BoardSettings)
REGISTER_COMPONENT(BoardRate)
REGISTER_COMPONENT(BoardRateStore)
REGISTER_COMPONENT(BoardFeedback)
REGISTER_COMPONENT(BoardLanguage)
REGISTER_COMPONENT(LanguageItem)
REGISTER_COMPONENT(BoardGameMode)
REGISTER_COMPONENT(GameModeArenaItem)
REGISTER_COMPONENT(BoardMoreGame)
REGISTER_COMPONENT(MoreGameItem)
REGISTER_COMPONENT(AdsMoreGame)
REGISTER_DATA(MoreGameSettings)

using engine::GameObject;

namespace {

void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Adds to the button's handlers rather than replacing them, so binding the same action twice would
// run it twice per press. The callers bind in Awake for that reason to hold once per object. A
// missing object or button is skipped.
void Bind(GameObject* o, std::function<void()> fn) {
    if (auto* b = o ? o->Get<engine::Button>() : nullptr) b->onClick.push_back(std::move(fn));
}

void BindChild(const GameObject& root, const std::string& path, std::function<void()> fn) { Bind(root.Find(path), std::move(fn)); }

void OpenBoard(const char* name) {
    if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard(name);
}

// Closes by object name, so the board's object must carry the name Board_UIs knows it by.
void CloseOwn(const GameObject& board) {
    if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(board.name);
}

void SetBanner(const GameObject& root, const std::string& path, const AdsMoreGameStruct& g) {
    if (GameObject* o = root.Find(path))
        if (auto* img = o->Get<engine::Image>()) img->image = g.image;
}

}  // namespace

// ---- settings

void BoardSettings::Awake() {
    HookBoard(*this, *this);
    BindChild(gameObject(), "Frame/Body/Links/MoreGames", [this] { GotoStore(); });
    BindChild(gameObject(), "Frame/Body/Links/Fanpage", [this] { GotoFanpage(); });
    BindChild(gameObject(), "Frame/Body/Links/Group", [this] { GotoGroup(); });
    BindChild(gameObject(), "Frame/Body/Links/Rate", [this] { RateUs(); });
    BindChild(gameObject(), "Frame/Body/Links/Mail", [this] { SendMail(); });
    BindChild(gameObject(), "Frame/Body/Links/GiftCode", [this] { OpenGiftCode(); });
    BindChild(gameObject(), "Frame/Body/Language", [] { OpenBoard("BoardLanguage"); });
    BindChild(gameObject(), "Frame/Body/TitleScreen", [] {
        if (GameMenu_Controller::Instance) GameMenu_Controller::Instance->LoadGameStart();
    });
}

// Starts from the saved level, so OnDisable finds no difference unless the slider was moved in
// between.
void BoardSettings::OnEnable() { graphic = GameDatas::Graphic(); }

// Saves the level once, on the way out, and only if it differs. Sliding from 1 to 2 and back to 1
// writes nothing.
void BoardSettings::OnDisable() {
    if (graphic != GameDatas::Graphic()) GameDatas::SetGraphic(graphic);
}

// Runs at each OnBegin. The old handlers are cleared first, since otherwise one more would pile up
// on a slider with each opening, and the new one is added after the saved value is in place, so
// filling in the slider cannot call it.
void BoardSettings::Setup() {
    auto slider = [this](const std::string& path) -> engine::Slider* {
        GameObject* o = gameObject().Find(path);
        return o ? o->Get<engine::Slider>() : nullptr;
    };
    if (auto* s = slider(sliderMusic)) {
        s->onChanged.clear();
        s->SetValue(AudioManager::VolumeMusic(), false);
        s->onChanged.push_back([this](float v) { SliderMusicValueChanged(v); });
    }
    if (auto* s = slider(sliderSound)) {
        s->onChanged.clear();
        s->SetValue(AudioManager::VolumeSound(), false);
        s->onChanged.push_back([this](float v) { SliderSoundValueChanged(v); });
    }
    if (auto* s = slider(sliderGraphic)) {
        s->onChanged.clear();
        s->SetValue(float(GameDatas::Graphic()), false);
        s->onChanged.push_back([this](float v) { SliderGraphicValueChanged(v); });
    }
}

void BoardSettings::SliderMusicValueChanged(float v) { AudioManager::SetVolumeMusic(v); }
void BoardSettings::SliderSoundValueChanged(float v) { AudioManager::SetVolumeSound(v); }
// The cast drops the fraction, so 1.9 gives level 1. The value stays in the member until
// OnDisable.
void BoardSettings::SliderGraphicValueChanged(float v) { graphic = int(v); }
void BoardSettings::GotoStore() { OpenBoard("BoardMoreGame"); }
void BoardSettings::GotoFanpage() { Link::Open(Link::linkFanpage()); }
void BoardSettings::GotoGroup() { Link::Open(Link::linkGroup()); }
void BoardSettings::RateUs() { Link::Open(Link::linkGame()); }
void BoardSettings::SendMail() { OpenBoard("BoardFeedback"); }
void BoardSettings::OpenGiftCode() { OpenBoard("BoardGiftCode"); }

// ---- rating

void BoardRate::Awake() {
    HookBoard(*this, *this);
    for (int i = 0; i < int(stars.size()); ++i) {
        // The stored path names the lit star, and its parent is the button:
        // "Frame/Body/Stars/Star3/On" is cut at the last slash to "Frame/Body/Stars/Star3", which
        // calls SetStar(3). The index is captured by value, so each button keeps its own number.
        std::string button = stars[i].substr(0, stars[i].rfind('/'));
        BindChild(gameObject(), button, [this, i] { SetStar(i + 1); });
    }
    BindChild(gameObject(), buttonConfirm, [this] { Confirm(); });
}

// OnBegin passes 0, which puts out the stars and hides the confirm button until a star is picked.
// A value of 3 lights indexes 0 to 2.
void BoardRate::SetStar(int value) {
    star = value;
    Show(gameObject().Find(buttonConfirm), star > 0);
    for (int i = 0; i < int(stars.size()); ++i) Show(gameObject().Find(stars[i]), i < star);
}

// Four stars open the feedback board; five open the game's link and record the rating as done. The
// rating is logged either way.
void BoardRate::Confirm() {
    CloseOwn(gameObject());
    if (star < 5) {
        OpenBoard("BoardFeedback");
    } else {
        Link::Open(Link::linkGame());
        GameDatas::SetRateOnStore(true);
    }
    GameAnalytics::LogEventRate(star);
}

void BoardRateStore::Awake() { BindChild(gameObject(), buttonStore, [this] { GoToStore(); }); }

void BoardRateStore::GoToStore() {
    Link::Open(Link::linkGame());
    CloseOwn(gameObject());
    // Recorded on the press itself; nothing here checks that a rating was really given.
    GameDatas::SetRateOnStore(true);
    GameAnalytics::LogEventRateOnStore();
}

// ---- feedback

void BoardFeedback::Awake() {
    if (GameObject* list = gameObject().Find(topics))
        for (GameObject* button : list->children()) {
            // The object's name is the topic handed to the mail link, so renaming a button in the
            // scene changes the topic. The handler holds its own copy of the name.
            std::string topic = button->name;
            Bind(button, [this, topic] { SendMail(topic); });
        }
}

void BoardFeedback::SendMail(const std::string& topic) { Link::Open(Link::GetLinkMail(topic)); }

// ---- language

void LanguageItem::Awake() {
    if (auto* t = gameObject().GetInChildren<engine::Text>(true)) t->text = language;
    Bind(&gameObject(), [this] {
        // The board is looked up among the parents at the press, so the item needs no reference to
        // it. An item outside a BoardLanguage does nothing.
        for (GameObject* p = gameObject().parent(); p; p = p->parent())
            if (auto* board = p->Get<BoardLanguage>()) {
                board->SelectLanguage(this);
                return;
            }
    });
}

void LanguageItem::Start() {
    Setup();
    // Registered under this item's address, and the handler uses that address too. OnDestroy must
    // remove it, or a later language change would call into a destroyed item.
    language::LanguageManager::AddLanguageChanged(this, [this] { Setup(); });
}

void LanguageItem::OnDestroy() { language::LanguageManager::RemoveLanguageChanged(this); }

void LanguageItem::Setup() {
    // An empty image path means the picture is on the item's own object. Without a picture or both
    // sprites, the mark stays as it is.
    GameObject* o = image.empty() ? &gameObject() : gameObject().Find(image);
    auto* img = o ? o->Get<engine::Image>() : nullptr;
    if (!img || sprites.size() < 2) return;
    img->image = language::LanguageManager::language() == language ? sprites[1] : sprites[0];
}

void BoardLanguage::SelectLanguage(LanguageItem* item) {
    if (!item) return;
    // The language is set before the reload, so the menu is built again with the new one in place.
    language::LanguageManager::SetLanguage(item->GetLanguage());
    LoadingManager::Reload();
}

// ---- game modes

void BoardGameMode::PlaySound(const std::string& soundName) { AudioManager::PlaySoundStatic(soundName); }

// The limit itself counts as unlocked: with a limit of 4, stage 3 is locked and stage 4 is open.
bool GameModeArenaItem::unlocked() const { return GameDatas::StageCurrent() >= GameDatas::StageUnlockArena; }

void GameModeArenaItem::Awake() {
    Setup();
    Bind(&gameObject(), [this] { OpenBoardArena(); });
}

// Called from Awake, so the lock picture is set then, while OpenBoardArena asks unlocked() again
// at each press.
void GameModeArenaItem::Setup() {
    Show(gameObject().Find(lockObj), !unlocked());
    if (GameObject* o = gameObject().Find(describeLockText))
        if (auto* t = o->Get<engine::Text>())
            t->text = language::Format(language::LanguageManager::GetText("notice_requireUnlockArena"),
                                       {std::to_string(GameDatas::StageUnlockArena)});
}

void GameModeArenaItem::OpenBoardArena() {
    if (unlocked()) {
        OpenBoard("BoardArena");
        return;
    }
    // A locked press gives a sound and a shake and opens nothing.
    AudioManager::PlaySoundStatic("click_fail");
    RefusalShake::Refuse(&gameObject());
}

// ---- our other games

const MoreGameSettings& MoreGameSettings::Instance() {
    // Stands in when the asset cannot be found, so callers always get a usable reference holding
    // the default field values.
    static const MoreGameSettings fallback;
    const MoreGameSettings* s = engine::Content::Get().Data<MoreGameSettings>("MoreGameSettings");
    return s ? *s : fallback;
}

// With version 1 saved and version 2 in the asset, the pop count and time are reset and 2 is
// saved, so the next call returns at once. An equal or older asset leaves the counters alone.
void MoreGameSettings::Update() const {
    if (GameDatas::versionMoreGameSettings() >= version) return;
    GameDatas::SetCountPopMoreGame(0);
    GameDatas::SetTimePopMoreGame(DateTime{});
    GameDatas::SetVersionMoreGameSettings(version);
}

void BoardMoreGame::Awake() {
    HookBoard(*this, *this);
    BindChild(gameObject(), "Frame/Body/Play", [this] { Select(); });
    Setup(game);
}

void BoardMoreGame::Setup(const AdsMoreGameStruct& g) {
    // Kept so that Select opens the link of the game on show.
    game = g;
    SetBanner(gameObject(), banner, g);
    if (GameObject* o = gameObject().Find(title))
        if (auto* t = o->Get<engine::Text>()) t->text = g.gameName;
}

void BoardMoreGame::Select() {
    Link::Open(game.urlAndroid);
    GameAnalytics::LogEventClickMoreGame(game.gameName);
    CloseOwn(gameObject());
}

void BoardMoreGame::OnClose() {
    // The path is searched from the scene, not from this board, because the button it names lies
    // outside the board.
    if (GameObject* hint = scene().Find(posHint)) EffectManager::BoardHint(&gameObject(), hint);
}

void MoreGameItem::Awake() {
    Bind(&gameObject(), [this] { Select(); });
    Setup(game);
}

void MoreGameItem::Setup(const AdsMoreGameStruct& g) {
    SetBanner(gameObject(), banner, g);
    gameName = g.gameName;
    url = g.url();
}

void MoreGameItem::Select() {
    Link::Open(url);
    GameAnalytics::LogEventClickMoreGame(gameName);
}

void AdsMoreGame::Awake() { Bind(&gameObject(), [this] { Select(); }); }

// Picks anew each time the banner is enabled. An index inside the list fixes the game; -1 or an
// index past the end falls back to a random one, so with three games both -1 and 3 are random. An
// empty list returns first, as there would be nothing to pick from.
void AdsMoreGame::OnEnable() {
    if (games.empty()) return;
    int i = MoreGameSettings::Instance().gameIndex;
    if (i != -1 && i >= 0 && i < int(games.size()))
        Setup(games[i]);
    else
        Setup(games[engine::Services::random->Range(0, int(games.size()))]);
}

void AdsMoreGame::Setup(const AdsMoreGameStruct& g) {
    SetBanner(gameObject(), banner, g);
    gameName = g.gameName;
    url = g.url();
}

void AdsMoreGame::Select() {
    Link::Open(url);
    GameAnalytics::LogEventClickMoreGame(gameName);
}

}  // namespace redoubt
