#pragma once
// What the game says while it works and what it asks: the busy overlay that covers the screen while a
// request runs, the notice the player dismisses, and the confirmation that runs the caller's action for
// the button pressed. GameNoticePopup is the front for notices and confirmations, with the ready-made
// prompts for too little gold or energy (both lead to the shop) and for watching an advertisement.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Registry.h"
#include "foundation/Singleton.h"
#include "platform/Preferences.h"

namespace redoubt {

/// The busy overlay: `board` covers the screen and takes every tap while it shows; it can carry one
/// action button (a cancel, say). Child paths name its parts.
class Proccessing : public engine::Component {
public:
    std::string board = "Board";
    std::string button = "Board/Panel/Action";
    std::string text = "Board/Panel/Text";
    std::string buttonText = "Board/Panel/Action/Label";
    FIELDS(board, button, text, buttonText)

    static inline Proccessing* Instance = nullptr;
    std::function<void()> callbackButton;

    /// Sets the text to "{0}..." with the title, or with the text of "processing" ("Processing") without
    /// one, then shows or hides the overlay.
    static void DisplayProccessing(bool active, std::optional<std::string> title = std::nullopt);
    /// Shows the action button labelled `buttonName`; pressing it runs `callback`, then hides the button.
    static void CallButton(std::string_view buttonName, std::function<void()> callback);
    static void CancelButton();
    /// Whether the overlay shows now.
    static bool IsShown();
    void ButtonAction();

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* Part(const std::string& path) const;
};

/// The confirmation popup: a message with an OK button and, unless the decision is compulsory, cancel
/// and close buttons. The caller's action runs first and the popup hides after it returns.
class BoardConfirm : public engine::Component {
public:
    std::string describeText = "Frame/Message";
    std::string buttonOK = "Frame/OK";
    std::string buttonExit = "Frame/Close";    ///< Either of these two may be absent.
    std::string buttonCancel = "Frame/Cancel";
    FIELDS(describeText, buttonOK, buttonExit, buttonCancel)

    std::function<void()> onOK, onCancel;

    void ShowNotice(std::string_view describe, std::function<void()> onOK, std::function<void()> onCancel,
                    bool mustFollow);
    void OnConfirm();
    void OnCancel();
    bool mustFollow() const { return mustFollow_; }

    void Awake() override;

private:
    bool mustFollow_ = false;
};

/// The notice popup: a message and the button that dismisses it.
class BoardNotice : public engine::Component {
public:
    std::string describeText = "Frame/Message";
    std::string buttonClose = "Frame/OK";
    FIELDS(describeText, buttonClose)

    void ShowNotice(std::string_view describe);
    void Close();

    void Awake() override;
};

/// What the start of a run must tell the player (a damaged file set aside, a new player made), shown one
/// notice after another in the first scene that has the notice popup, each once the one before is
/// dismissed. Lasts the whole run; what is added before it exists waits for it.
class StartNotices final : public LastingService<StartNotices> {
public:
    static void Add(std::string text);
    /// The notices not shown yet.
    static const std::vector<std::string>& Pending();
    /// Forgets what was not shown (a new game in the same process starts with none).
    static void Clear();
    /// The sentence for the player about a saved-values file that was damaged or out of reach, in the
    /// player's language; empty when the file was sound.
    static std::string SavedValuesNotice(const platform::PreferencesStore::OpenReport& report);

    void Update() override;
};

/// The shortcuts for notices and confirmations, through the scene's popups "BoardNotice" and
/// "BoardConfirm".
class GameNoticePopup {
public:
    static void PushNotice(std::string_view notice);
    static void PushConfirm(std::string_view notice, std::function<void()> onOK, std::function<void()> onCancel = nullptr,
                            bool mustFollow = false);
    /// "notice_notEnoughGold" with the gold icon; OK opens the shop on its gold tab.
    static void PushNoticeNotEnoughGold();
    /// "notice_notEnoughEnergy" with the energy icon; OK opens the shop on its energy tab.
    static void PushNoticeNotEnoughEnergy();
    /// With advertisements removed, runs `onOK` at once (nothing without one); otherwise asks first.
    static void PushConfirmWatchAds(std::function<void()> onOK);
};

}  // namespace redoubt
