#pragma once
// What the online layer shows the player: the busy overlay while a request runs, notices and
// confirmations with texts of the language tables. The online code calls these few functions; they hand
// on to the board framework's overlay and popups (Proccessing, GameNoticePopup) and to the language tables
// (LanguageManager) of the scene.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace redoubt::onlineui {

/// Shows or hides the busy overlay with "{title}..." ("Processing..." without a title).
void Busy(bool active, std::optional<std::string> title = std::nullopt);
/// Whether the busy overlay shows.
bool BusyShown();
/// The notice of a language key.
void Notice(const std::string& key);
/// A notice of a fixed text, shown as it stands in every language.
void NoticeText(const std::string& text);
/// A confirmation of a text; `mustFollow` leaves only its OK button.
void Confirm(std::string_view text, std::function<void()> onOK, std::function<void()> onCancel, bool mustFollow);
/// The text of a language key in the current language.
std::string Text(const std::string& key);

/// What was asked for, whether or not the scene has the boards to show it (tests read it).
struct Record {
    int busyShows = 0;
    bool busy = false;
    std::string lastNotice;     ///< the key, or the fixed text
    std::string lastConfirm;    ///< the text
    bool lastMustFollow = false;
    std::function<void()> confirmOK, confirmCancel;
    int notices = 0, confirms = 0;
};
Record& Recorded();
void ResetRecord();

}  // namespace redoubt::onlineui
