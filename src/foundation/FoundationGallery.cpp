/*
 * Hooks a demo scene's buttons to popups, a busy overlay, a board and a gold counter. Awake finds
 * each button by its path and attaches a handler; Update then polls the hangar board and moves the
 * shown gold towards the real amount. The reward button raises the real amount at once, while
 * CounterGate decides when the display may follow.
 */
#include "foundation/FoundationGallery.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Text.h"
#include "foundation/Boards.h"
#include "foundation/Effects.h"
#include "foundation/Notices.h"
#include "foundation/Language.h"

namespace redoubt {

REGISTER_COMPONENT(FoundationGallery)

using engine::GameObject;

void FoundationGallery::Bind(const std::string& path, std::function<void()> fn) {
    GameObject* o = gameObject().scene().Find(path);
    auto* b = o ? o->Get<engine::Button>() : nullptr;
    if (!b) {
        spdlog::error("FoundationGallery: no button at '{}'", path);
        return;
    }
    // Appended, so handlers the button already has keep running.
    b->onClick.push_back(std::move(fn));
}

void FoundationGallery::SetAnswer(const std::string& key) {
    if (GameObject* o = gameObject().scene().Find(answer))
        if (auto* t = o->Get<engine::Text>()) t->text = language::LanguageManager::GetText(key);
}

void FoundationGallery::Awake() {
    // Starts the counter at the real amount, so it doesn't count up from 0 on opening.
    shownGold = float(gold);
    Bind(notice, [] { GameNoticePopup::PushNotice(language::LanguageManager::GetText("gallery_noticeText")); });
    Bind(confirm, [this] {
        GameNoticePopup::PushConfirm(language::LanguageManager::GetText("gallery_confirmText"), [this] { SetAnswer("gallery_answerYes"); },
                                     [this] { SetAnswer("gallery_answerNo"); });
    });
    Bind(busy, [this] { StartRoutine(IEBusy()); });
    Bind(reward, [this] {
        gold += rewardGold;
        GameObject* from = gameObject().scene().Find(reward);
        EffectManager::GoldPop(from);
    });
    Bind(boards, [] {
        if (Board_UIs::Instance) Board_UIs::Instance->OpenBoard("BoardHangar");
    });
    Bind(noGold, [] { GameNoticePopup::PushNoticeNotEnoughGold(); });
}

// Cancel hides the overlay but does not end this routine, which waits out its real seconds and
// hides it again.
engine::Routine FoundationGallery::IEBusy() {
    Proccessing::DisplayProccessing(true);
    Proccessing::CallButton(language::LanguageManager::GetText("button_cancel"), [] { Proccessing::DisplayProccessing(false); });
    co_await engine::RealSeconds(busySeconds);
    Proccessing::CancelButton();
    Proccessing::DisplayProccessing(false);
}

void FoundationGallery::Update() {
    // The hangar, once closed (by its button or by Escape), leaves a ghost that flies into the button
    // that reopens it.
    if (GameObject* h = gameObject().scene().Find(hangar)) {
        bool open = Board_UIs::Instance && Board_UIs::Instance->IsBoardOpening(h);
        // Fires on the change from open to closed only; hangarOpen_ starts false, so a hangar
        // closed from the start leaves no ghost.
        if (hangarOpen_ && !open) EffectManager::BoardHint(h->Find("Frame") ? h->Find("Frame") : h, gameObject().scene().Find(boards));
        hangarOpen_ = open;
    }
    // The counter holds while a burst flies, then counts up over about half a second.
    if (CounterGate::gold && shownGold != float(gold)) {
        // A gap of 250 at 1/60 s moves by 25; the minimum of 1 lets the shrinking steps arrive. A
        // fall in gold shows at once.
        float step = std::max(1.f, std::fabs(float(gold) - shownGold) * engine::Time::unscaledDeltaTime * 6);
        shownGold = shownGold < float(gold) ? std::min(float(gold), shownGold + step) : float(gold);
    }
    if (GameObject* o = gameObject().scene().Find(goldValue))
        if (auto* t = o->Get<engine::Text>()) t->text = std::to_string(int(shownGold));
}

}  // namespace redoubt
