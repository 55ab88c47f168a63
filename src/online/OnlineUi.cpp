#include "online/OnlineUi.h"

#include <spdlog/spdlog.h>

namespace redoubt::onlineui {

Record& Recorded() {
    static Record r;
    return r;
}

void ResetRecord() { Recorded() = Record(); }

void Busy(bool active, std::optional<std::string> title) {
    auto& r = Recorded();
    if (active && !r.busy) ++r.busyShows;
    r.busy = active;
    if (active) spdlog::debug("Busy: {}...", title.value_or("Processing"));
}

bool BusyShown() { return Recorded().busy; }

void Notice(const std::string& key) {
    auto& r = Recorded();
    r.lastNotice = key;
    ++r.notices;
    spdlog::info("Notice: {}", Text(key));
}

void Confirm(std::string_view text, std::function<void()> onOK, std::function<void()> onCancel, bool mustFollow) {
    auto& r = Recorded();
    r.lastConfirm = std::string(text);
    r.lastMustFollow = mustFollow;
    r.confirmOK = std::move(onOK);
    r.confirmCancel = std::move(onCancel);
    ++r.confirms;
    spdlog::info("Confirm: {}", text);
}

std::string Text(const std::string& key) { return key; }

}  // namespace redoubt::onlineui
