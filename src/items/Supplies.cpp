/*
 * Runs a banner that comes and goes during the battle, and the gift board it opens. After the
 * first Show(true), showing the banner schedules its hiding and hiding schedules its return, until
 * a tap ends the cycle. Show and OnClick only set the wanted state, and Update moves the banner
 * towards it. The board pauses the battle while open, reveals its buttons one after another and
 * passes a b52 reward on to the item bar.
 */
#include "items/Supplies.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/GamePlay.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Wiring.h"
#include "foundation/AudioManager.h"
#include "foundation/GiftScreens.h"
#include "foundation/Gifts.h"
#include "foundation/Language.h"
#include "foundation/Widgets.h"
#include "items/ItemTable.h"

namespace redoubt {

REGISTER_COMPONENT(SupplieTable)
REGISTER_COMPONENT(BoardSupplies)

using engine::GameObject;

namespace {

engine::Ref<SupplieTable> g_table;

bool BattleOver() { return GamePlay_Controller::EndCalled(); }

}  // namespace

// ---- the banner

SupplieTable* SupplieTable::Instance() { return g_table.Get(); }

void SupplieTable::Awake() { g_table = this; }

void SupplieTable::OnDestroy() {
    if (g_table.Get() == this) g_table = {};
}

GameObject* SupplieTable::Banner() const { return gameObject().Find(tableSupplie); }

void SupplieTable::Start() {
    GameObject* banner = Banner();
    if (!banner) return;
    // The resting place, read before Update starts adding the slide offset to it.
    place_ = engine::RectTransform::Of(*banner).anchoredPosition;
    // Out of sight until shown: the banner's coming in makes it visible.
    auto* group = banner->Get<engine::CanvasGroup>();
    if (!group) group = banner->Add<engine::CanvasGroup>();
    group->alpha = 0;
    engine::OnClick(banner, [this] { OnClick(); });
    // Show may have been called before Start ran; such a banner has to stay active.
    if (!shown_) banner->SetActive(false);
}

void SupplieTable::Show(bool show) {
    GameObject* banner = Banner();
    // Only one timer may be pending. A leftover hide timer could otherwise close a banner that was
    // just shown again.
    StopRoutine(cycle_);
    shown_ = show;
    if (show) {
        // Update skips an inactive banner, so it must be switched on here for the slide to begin.
        if (banner) banner->SetActive(true);
        line_ = fmt::format("noti_supplies_{}", engine::Rng().Range(1, std::max(1, lines) + 1));
        if (GameObject* text = gameObject().Find(textSup)) {
            engine::SetText(text, language::LanguageManager::GetText(line_));
            // The ticker is set up after the new text is in place, so it works with the line now
            // showing.
            if (auto* ticker = text->Get<MoveText>()) ticker->Setup();
        }
        cycle_ = StartRoutine(IEHide());
    } else if (!tapped_) {
        // Once tapped, the banner comes back only when asked, never by itself.
        cycle_ = StartRoutine(IEShowAgain(engine::Rng().Range(hideTime.x, hideTime.y)));
    }
}

engine::Routine SupplieTable::IEHide() {
    co_await engine::Seconds(showTime);
    Show(false);
}

engine::Routine SupplieTable::IEShowAgain(float wait) {
    co_await engine::Seconds(wait);
    Show(true);
}

void SupplieTable::OnClick() {
    // A banner on its way out, or a battle already decided, opens nothing.
    if (!shown_ || BattleOver()) return;
    tapped_ = true;
    // Without this the hide timer would still fire behind the open board.
    StopRoutine(cycle_);
    shown_ = false;
    if (Board_UIs* stack = Board_UIs::Instance) stack->OpenBoard(kBoard);
}

void SupplieTable::Update() {
    GameObject* banner = Banner();
    if (!banner || !banner->activeSelf()) return;
    float target = shown_ ? 1.f : 0.f;
    // Only the fully shown state may leave early. A hidden banner at 0 has to go on to the last
    // line, which switches it off.
    if (look_ == target && look_ == 1) return;
    // An animTime of zero gives a full step, so the banner jumps to its place in one frame.
    float stepBy = animTime > 0 ? engine::Time::unscaledDeltaTime / animTime : 1.f;
    look_ = look_ < target ? std::min(target, look_ + stepBy) : std::max(target, look_ - stepBy);
    // At look_ 0.5, k is 0.75, so a quarter of the slide distance is left.
    float k = 1 - (1 - look_) * (1 - look_);  // eases out on the way in
    if (auto* group = banner->Get<engine::CanvasGroup>()) {
        group->alpha = look_;
        // Follows the wanted state and not the fade, so a banner on its way out stops taking taps
        // at once.
        group->interactable = group->blocksRaycasts = shown_;
    }
    engine::RectTransform::Of(*banner).anchoredPosition = place_ + slideFrom * (1 - k);
    if (look_ == 0 && !shown_) banner->SetActive(false);
}

// ---- the board

GameObject* BoardSupplies::Button(size_t i) const { return i < buttonGift.size() ? gameObject().Find(buttonGift[i]) : nullptr; }

void BoardSupplies::Awake() {
    for (size_t i = 0; i < buttonGift.size(); ++i) {
        GameObject* b = Button(i);
        auto* video = b ? b->Get<RewardItemVideoSupplies>() : nullptr;
        if (!video) continue;
        engine::OnClick(b, [video] { video->OnClickWatchVideo(); });
        engine::SetText(b->Find(amountText), fmt::format("+{}", video->count));
        // An air strike is an item: the item bar must take it in as it arrives.
        if (auto* item = engine::Content::Get().Data<ItemGift>(video->gift); item && item->itemID == ItemID::b52)
            video->onRewarded.push_back([this] { OnB52Get(); });
    }
    for (const std::string& path : buttonClose) engine::OnClick(gameObject().Find(path), [this] { Close(); });
}

void BoardSupplies::OnBegin() {
    if (auto* c = GamePlay_Controller::Instance()) c->ForcePause(true);
    AudioManager::PlaySoundStatic("show_reward");
    // All buttons go dark first, since the reveal only ever switches them on.
    for (size_t i = 0; i < buttonGift.size(); ++i)
        if (GameObject* b = Button(i)) b->SetActive(false);
    StopRoutine(reveal_);
    reveal_ = StartRoutine(IEReveal());
}

engine::Routine BoardSupplies::IEReveal() {
    for (size_t i = 0; i < buttonGift.size(); ++i) {
        if (GameObject* b = Button(i)) b->SetActive(true);
        // Real time, as the battle has just been paused. No wait follows the last button: three of
        // them appear at 0, 1 and 2 steps.
        if (i + 1 < buttonGift.size()) co_await engine::RealSeconds(step);
    }
}

void BoardSupplies::OnClose() {
    // Stopped before the buttons are hidden, or a reveal still running would switch some back on.
    StopRoutine(reveal_);
    for (size_t i = 0; i < buttonGift.size(); ++i)
        if (GameObject* b = Button(i)) b->SetActive(false);
    // The board shares the pause flag with the pause board: closing it lets the battle go on, unless the
    // battle has ended meanwhile and the end boards hold it.
    if (auto* c = GamePlay_Controller::Instance(); c && !c->callEndGame) c->ForcePause(false);
}

void BoardSupplies::OnB52Get() {
    // A battle without an item bar has nothing to refresh.
    if (ItemTable* bar = ItemTable::Instance()) bar->Refresh();
}

void BoardSupplies::Close() {
    if (Board_UIs* stack = Board_UIs::Instance) stack->CloseBoard(SupplieTable::kBoard);
}

int BoardSupplies::buttonsShown() const {
    int n = 0;
    // Counts a button by its own switch, so it shows how far the reveal has come.
    for (size_t i = 0; i < buttonGift.size(); ++i)
        if (GameObject* b = Button(i); b && b->activeSelf()) ++n;
    return n;
}

}  // namespace redoubt
