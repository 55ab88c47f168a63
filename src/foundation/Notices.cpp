/*
 * Puts messages to the player on screen through popups found in the current scene. A call on
 * GameNoticePopup opens a popup through PopupManager, then hands it the text and any actions; a
 * button press runs the stored action and hides the popup again. Start notices wait in one queue
 * for the whole process, and Update passes them on one at a time while the notice popup is free.
 * The busy overlay is separate and is reached through its static Instance; its static calls do
 * nothing while there is none.
 */
#include "foundation/Notices.h"

#include <spdlog/spdlog.h>

#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(Proccessing)
REGISTER_COMPONENT(BoardConfirm)
REGISTER_COMPONENT(BoardNotice)
REGISTER_COMPONENT(StartNotices)

using engine::GameObject;

namespace {

// Gives null for an empty path, a missing child or a child without a button, and logs nothing, so
// an optional button can simply be absent.
engine::Button* ButtonAt(GameObject& root, const std::string& path) {
    GameObject* o = path.empty() ? nullptr : root.Find(path);
    return o ? o->Get<engine::Button>() : nullptr;
}

// Unlike ButtonAt, a label that cannot be found is logged as an error, an empty path included; the
// text is then dropped.
void SetLabel(GameObject& root, const std::string& path, std::string_view text) {
    GameObject* o = path.empty() ? nullptr : root.Find(path);
    if (auto* t = o ? o->Get<engine::Text>() : nullptr) t->text = std::string(text);
    else spdlog::error("'{}' has no text at '{}'", root.Path(), path);
}

std::string Text(const std::string& key) { return language::LanguageManager::GetText(key); }

// Built on the first call, so a notice can be added before a StartNotices component exists.
std::vector<std::string>& StartQueue() {
    static std::vector<std::string> queue;
    return queue;
}

}  // namespace

// ---- StartNotices -------------------------------------------------------------------------------

void StartNotices::Add(std::string text) {
    // Empty texts are dropped, so the result of SavedValuesNotice can be passed in unchecked: with
    // nothing to report it is empty and queues nothing.
    if (!text.empty()) StartQueue().push_back(std::move(text));
}

const std::vector<std::string>& StartNotices::Pending() { return StartQueue(); }

void StartNotices::Clear() { StartQueue().clear(); }

std::string StartNotices::SavedValuesNotice(const platform::PreferencesStore::OpenReport& report) {
    using Problem = platform::PreferencesStore::OpenReport::Problem;
    switch (report.problem) {
        case Problem::none: return {};
        case Problem::setAside: return language::Format(Text("notice_savedDamaged"), {report.keptAs});
        case Problem::setAsideInMemory: return language::Format(Text("notice_savedDamagedNotSaved"), {report.keptAs});
        case Problem::damagedInMemory: return Text("notice_savedDamagedNotMoved");
        case Problem::readOnly: return Text("notice_savedReadOnly");
        case Problem::unopenable: return Text("notice_savedUnopenable");
    }
    // A value without a case above ends here and yields the empty text, which means no notice.
    return {};
}

void StartNotices::Update() {
    auto& queue = StartQueue();
    if (queue.empty() || !PopupManager::Instance) return;
    GameObject* popup = PopupManager::Instance->Registered("BoardNotice");
    // A notice that is still up holds back the rest of the queue. With two waiting, the second
    // stays queued until the popup showing the first is switched off.
    if (!popup || popup->activeSelf()) return;
    std::string text = std::move(queue.front());
    queue.erase(queue.begin());
    spdlog::info("Start notice: {}", text);
    GameNoticePopup::PushNotice(text);
}

// ---- Proccessing --------------------------------------------------------------------------------

void Proccessing::Awake() {
    Instance = this;
    if (auto* b = ButtonAt(gameObject(), button)) b->onClick.push_back([this] { ButtonAction(); });
}

void Proccessing::OnDestroy() {
    // Another overlay may have taken over Instance in its Awake before this one is destroyed; the
    // check keeps that newer pointer.
    if (Instance == this) Instance = nullptr;
}

GameObject* Proccessing::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void Proccessing::DisplayProccessing(bool active, std::optional<std::string> title) {
    Proccessing* p = Instance;
    if (!p) return;
    // The dots are added to a given title too: "Loading" shows as "Loading...". The label is
    // written when hiding as well, so a call with false and no title leaves the default text
    // behind.
    SetLabel(p->gameObject(), p->text, (title ? *title : language::LanguageManager::GetText("processing")) + "...");
    if (GameObject* b = p->Part(p->board)) b->SetActive(active);
}

void Proccessing::CallButton(std::string_view buttonName, std::function<void()> callback) {
    Proccessing* p = Instance;
    if (!p) return;
    if (GameObject* b = p->Part(p->button)) b->SetActive(true);
    SetLabel(p->gameObject(), p->buttonText, buttonName);
    p->callbackButton = std::move(callback);
}

void Proccessing::CancelButton() {
    if (Proccessing* p = Instance)
        if (GameObject* b = p->Part(p->button)) b->SetActive(false);
}

bool Proccessing::IsShown() {
    Proccessing* p = Instance;
    GameObject* b = p ? p->Part(p->board) : nullptr;
    // Asks about the whole hierarchy, so a board that is switched on under a hidden parent does
    // not count as shown.
    return b && b->activeInHierarchy();
}

void Proccessing::ButtonAction() {
    // The callback stays set after use.
    if (callbackButton) {
        // Runs a copy, because the callback may call CallButton, which assigns callbackButton and
        // would otherwise replace the function while it is running.
        auto cb = callbackButton;
        cb();
    }
    if (GameObject* b = Part(button)) b->SetActive(false);
}

// ---- BoardConfirm -------------------------------------------------------------------------------

void BoardConfirm::Awake() {
    if (auto* ok = ButtonAt(gameObject(), buttonOK)) ok->onClick.push_back([this] { OnConfirm(); });
    for (const std::string* path : {&buttonExit, &buttonCancel})
        if (auto* b = ButtonAt(gameObject(), *path)) b->onClick.push_back([this] { OnCancel(); });
}

namespace {
// Shows a popup; one that was already up comes in again, so that the new message is noticed.
void Show(GameObject& popup) {
    // Must be read before SetActive, after which it would be true in every case. Only a popup that
    // was already up needs the extra Open.
    bool wasShown = popup.activeSelf();
    popup.SetActive(true);
    if (auto* message = popup.Get<PopupMessage>(); message && wasShown) message->Open();
}
}  // namespace

void BoardConfirm::ShowNotice(std::string_view describe, std::function<void()> ok, std::function<void()> cancel,
                              bool mustFollow) {
    onOK = std::move(ok);
    onCancel = std::move(cancel);
    mustFollow_ = mustFollow;
    Show(gameObject());
    // Set on every call and in both directions, since the same popup serves all questions: a
    // compulsory one hides both buttons, and the next ordinary one has to bring them back.
    for (const std::string* path : {&buttonExit, &buttonCancel})
        if (GameObject* b = path->empty() ? nullptr : gameObject().Find(*path)) b->SetActive(!mustFollow);
    SetLabel(gameObject(), describeText, describe);
}

void BoardConfirm::OnConfirm() {
    // The caller's action first; the popup closes after it, even if the action showed it again.
    if (onOK) {
        // The action may ask another question through PushConfirm, which overwrites onOK; the copy
        // keeps the running function alive until it returns.
        auto action = onOK;
        action();
    }
    gameObject().SetActive(false);
}

void BoardConfirm::OnCancel() {
    if (onCancel) {
        auto action = onCancel;
        action();
    }
    gameObject().SetActive(false);
}

// ---- BoardNotice --------------------------------------------------------------------------------

void BoardNotice::Awake() {
    if (auto* b = ButtonAt(gameObject(), buttonClose)) b->onClick.push_back([this] { Close(); });
}

void BoardNotice::ShowNotice(std::string_view describe) {
    Show(gameObject());
    SetLabel(gameObject(), describeText, describe);
}

void BoardNotice::Close() { gameObject().SetActive(false); }

// ---- GameNoticePopup ----------------------------------------------------------------------------

void GameNoticePopup::PushNotice(std::string_view notice) {
    if (auto* n = PopupManager::OpenPopup<BoardNotice>("BoardNotice")) n->ShowNotice(notice);
    else spdlog::warn("No notice popup in this scene for: {}", notice);
}

void GameNoticePopup::PushConfirm(std::string_view notice, std::function<void()> onOK, std::function<void()> onCancel,
                                  bool mustFollow) {
    // Without the popup neither action runs and the caller is not told; the warning is the only
    // trace.
    if (auto* c = PopupManager::OpenPopup<BoardConfirm>("BoardConfirm"))
        c->ShowNotice(notice, std::move(onOK), std::move(onCancel), mustFollow);
    else spdlog::warn("No confirmation popup in this scene for: {}", notice);
}

void GameNoticePopup::PushNoticeNotEnoughGold() {
    // The icon's tag takes the place of {0} in the translated text, so each language decides where
    // the icon stands. The shop opens only if Board_UIs::Instance is set when OK is pressed, not
    // when the question is asked.
    PushConfirm(language::Format(Text("notice_notEnoughGold"), {language::TextIcon::gold}), [] {
        if (Board_UIs::Instance) Board_UIs::Instance->OpenTabShop("TabGold");
    });
}

void GameNoticePopup::PushNoticeNotEnoughEnergy() {
    PushConfirm(language::Format(Text("notice_notEnoughEnergy"), {language::TextIcon::energy}), [] {
        if (Board_UIs::Instance) Board_UIs::Instance->OpenTabShop("TabEnergy");
    });
}

void GameNoticePopup::PushConfirmWatchAds(std::function<void()> onOK) {
    if (GameDatas::removedAds()) {
        if (onOK) onOK();
        return;
    }
    // No cancel action is passed, so declining just hides the popup and onOK does not run.
    PushConfirm(Text("notice_confirmWatchAds"), std::move(onOK));
}

}  // namespace redoubt
