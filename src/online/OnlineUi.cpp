/*
 * Passes each request to the scene's boards and notes it in one process-wide record, which is kept
 * even when no board can show it.
 */
#include "online/OnlineUi.h"

#include <spdlog/spdlog.h>

#include "foundation/Language.h"
#include "foundation/Notices.h"

namespace redoubt::onlineui {

Record& Recorded() {
    static Record r;
    return r;
}

void ResetRecord() { Recorded() = Record(); }

void Busy(bool active, std::optional<std::string> title) {
    auto& r = Recorded();
    // Counts changes from hidden to shown: two Busy(true) calls in a row add one. There is no
    // nesting, so a single Busy(false) ends both.
    if (active && !r.busy) ++r.busyShows;
    r.busy = active;
    Proccessing::DisplayProccessing(active, std::move(title));
}

bool BusyShown() { return Proccessing::Instance ? Proccessing::IsShown() : Recorded().busy; }

void Notice(const std::string& key) {
    NoticeText(Text(key));
    // Must follow NoticeText, which has just stored the translated text; the key reads the same in
    // every language.
    Recorded().lastNotice = key;
}

void NoticeText(const std::string& text) {
    auto& r = Recorded();
    r.lastNotice = text;
    ++r.notices;
    GameNoticePopup::PushNotice(text);
}

void Confirm(std::string_view text, std::function<void()> onOK, std::function<void()> onCancel, bool mustFollow) {
    auto& r = Recorded();
    r.lastConfirm = std::string(text);
    r.lastMustFollow = mustFollow;
    // Copied here because the originals are moved into the popup below.
    r.confirmOK = onOK;
    r.confirmCancel = onCancel;
    ++r.confirms;
    GameNoticePopup::PushConfirm(text, std::move(onOK), std::move(onCancel), mustFollow);
}

std::string Text(const std::string& key) { return language::LanguageManager::GetText(key); }

}  // namespace redoubt::onlineui
