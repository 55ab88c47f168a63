/*
 * Drives the reward box, the thank-you present, the VIP rows and the VIP level-up panel, which
 * find their parts by path. Opening the box ends in ClipAnimation_Complete whether a clip or the
 * coded routine played, and the gifts are granted from there. The claimedReward flag then ties the
 * grant to the closing effects and is cleared for the next opening. The thank-you present instead
 * reads a saved flag, and Setup redraws it after a claim. The VIP rows redraw on the player's
 * experience event and share VipBenefitText with the level-up panel.
 */
#include "menus/Boards.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Extensions.h"
#include "foundation/AudioManager.h"
#include "foundation/Catalog.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Effects.h"
#include "foundation/Events.h"
#include "foundation/GameDatas.h"
#include "foundation/GiftScreens.h"
#include "foundation/Language.h"
#include "foundation/Pooling.h"
#include "foundation/Vip.h"
#include "foundation/SavePrefs.h"

namespace redoubt {

REGISTER_COMPONENT(BoardFirstReward)
REGISTER_COMPONENT(BoardThankYou)
REGISTER_COMPONENT(BoardVIP)
REGISTER_COMPONENT(VIPItem)
REGISTER_COMPONENT(BoardUnlockVIP)

using engine::GameObject;

namespace {

// Accepts null, so callers can pass the result of a Find straight in and a layout may lack the
// part.
void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

// Prefers a text on the object itself and falls back to one found among its children, so a path
// may name either a label or the frame around it.
void SetText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->Get<engine::Text>())
        t->text = text;
    else if (auto* c = o->GetInChildren<engine::Text>(true))
        c->text = text;
}

// Adds to the button's handlers instead of replacing them. A second call for the same button would
// therefore run the action twice per tap, which is why binding is done in Awake and not in
// OnBegin.
void Bind(GameObject* o, std::function<void()> fn) {
    if (auto* b = o ? o->Get<engine::Button>() : nullptr) b->onClick.push_back(std::move(fn));
}

}  // namespace

// ---- the reward box

GameObject* BoardFirstReward::Part(const std::string& path) const { return gameObject().Find(path); }

void BoardFirstReward::Awake() {
    HookBoard(*this, *this);
    Bind(Part(buttonUnbox), [this] { Unbox(); });
    Bind(Part(buttonContinue), [this] {
        if (Board_UIs::Instance) Board_UIs::Instance->CloseBoard(gameObject().name);
    });
    if (GameObject* b = Part(box))
        if (auto* clip = b->Get<ClipAnimation>()) clip->Complete.Add([this](const std::string& n) { ClipAnimation_Complete(n); });
}

// Puts the box back to its unopened state. The coded opening leaves it hidden and enlarged, so
// both visibility and scale are reset. Gift cells are hidden, not destroyed, because GetReward
// takes hidden cells as free ones.
void BoardFirstReward::OnBegin() {
    Show(Part(buttonUnbox), true);
    Show(Part(buttonContinue), false);
    for (GameObject* o : giftItemObjs) o->SetActive(false);
    if (GameObject* b = Part(box)) {
        b->SetActive(true);
        b->transform.SetLocalScale({1, 1});
    }
    claimedReward = false;
}

// The button goes first so that a second tap can't start another opening. A clip that starts
// reports its end through the handler added in Awake; in the other case IEUnbox makes the same
// call itself.
void BoardFirstReward::Unbox() {
    Show(Part(buttonUnbox), false);
    GameObject* b = Part(box);
    auto* clip = b ? b->Get<ClipAnimation>() : nullptr;
    if (clip && clip->SetAnimation(stateUnbox, 0.2f)) return;
    // Without an animation of its own the box shakes and bursts open in code, and completes the same way.
    StartRoutine(IEUnbox());
}

// Runs over 36 frames, not a fixed time. Shake and scale grow with t: at i = 18, t is 0.5, the
// shake reaches at most 3 units and the scale is 1.09. With no box the loop is skipped and the
// reward follows at once.
engine::Routine BoardFirstReward::IEUnbox() {
    GameObject* b = Part(box);
    for (int i = 0; i < 36 && b; ++i) {
        float t = float(i) / 36.f;
        float shake = std::sin(float(i) * 1.9f) * 6.f * t;
        b->transform.SetLocalPosition({shake, 0, 0});
        b->transform.SetLocalScale({1 + 0.18f * t, 1 + 0.18f * t});
        co_await engine::NextFrame();
    }
    if (b) {
        b->transform.SetLocalPosition({0, 0, 0});
        b->SetActive(false);
    }
    ClipAnimation_Complete(stateUnbox);
}

// Other clips on the box complete here too, so only the opening state leads to the reward.
void BoardFirstReward::ClipAnimation_Complete(const std::string& animationName) {
    if (animationName == stateUnbox) GetReward();
}

void BoardFirstReward::GetReward() {
    SaveBatch batch;  // every gift of the box, as one
    if (claimedReward || allGiftPacks.empty()) return;
    int count = GameDatas::countNoticeFirstReward();
    // The notice count starts at 1 and the list at 0. With three sets, count 2 gives index 1,
    // count 0 is held at 0, and count 7 at 2, the last set.
    int index = std::clamp(count - 1, 0, int(allGiftPacks.size()) - 1);
    GameObject* parent = Part(giftParent);
    for (const GiftPack& pack : allGiftPacks[index].giftPacks) {
        std::unique_ptr<Gift> gift = pack.GetGift();
        if (!gift) continue;
        GameObject* cell = nullptr;
        // Cells left over from an earlier opening are used up before new ones are made. Activating
        // a cell below takes it out of this search for the next gift.
        for (GameObject* o : giftItemObjs)
            if (!o->activeSelf()) {
                cell = o;
                break;
            }
        if (!cell) {
            cell = engine::Content::Get().Instantiate(scene(), giftItemSource.name, parent);
            if (!cell) break;
            giftItemObjs.push_back(cell);
        }
        cell->SetActive(true);
        if (parent && cell->parent() != parent) cell->SetParent(parent, false);
        cell->transform.SetLocalScale({1, 1});
        if (auto* p = cell->GetInChildren<GiftPreview>(true)) p->Setup(*gift);
        gift->Use();
    }
    Show(Part(buttonUnbox), false);
    // From here a repeated completion can't grant again, and OnClose knows there is something to
    // celebrate.
    claimedReward = true;
    AudioManager::PlaySoundStatic("show_reward");
    StartRoutine(IEContinue());
}

engine::Routine BoardFirstReward::IEContinue() {
    co_await engine::Seconds(2);
    ActiveContinue();
}

void BoardFirstReward::ActiveContinue() { Show(Part(buttonContinue), true); }

// Closing a box that was never opened plays no effects. The effects start at the gift area, or at
// the board itself when that part is missing.
void BoardFirstReward::OnClose() {
    if (!claimedReward) return;
    GameObject* from = Part(giftParent);
    EffectManager::GoldPop(from ? from : &gameObject());
    EffectManager::EnergyPop(from ? from : &gameObject());
    claimedReward = false;
}

// ---- thank you

void BoardThankYou::Awake() {
    HookBoard(*this, *this);
    Bind(gameObject().Find(buttonClaim), [this] { ClaimReward(); });
}

void BoardThankYou::OnBegin() { Setup(); }

// Shows the claim button only while the saved flag is unset, so calling this again after a claim
// is enough to remove it.
void BoardThankYou::Setup() {
    SetText(gameObject().Find(rewardText), language::TextIcon::gold + "+" + std::to_string(bonus));
    Show(gameObject().Find(buttonClaim), !GameDatas::claimedBoardThankYou());
}

void BoardThankYou::ClaimReward() {
    // Gold and flag belong to one batch, so the save doesn't get the bonus without the mark that
    // it was taken. The flag is tested again here, whatever the button shows.
    SaveBatch batch;
    if (GameDatas::claimedBoardThankYou()) return;
    GameDatas::SetGold(GameDatas::Gold() + bonus);
    EffectManager::GoldPop(gameObject().Find(buttonClaim));
    GameDatas::SetClaimedBoardThankYou(true);
    Setup();
}

// The hint needs the button named by posHint in the scene; without it the board closes with no
// hint.
void BoardThankYou::OnClose() {
    if (GameObject* hint = scene().Find(posHint)) EffectManager::BoardHint(&gameObject(), hint);
}

// ---- VIP

std::string VipBenefitText(int level) {
    // A level without a database entry gives an empty string, which clears the label it is set on.
    std::string out;
    if (const VIPDatabase* vip = ResourcesData::Instance().GetVIPDatabase(level))
        for (const std::string& line : vip->describes()) out += "* " + line + "\n";
    return out;
}

// The level comes from the order in the hierarchy: the third child is level 3. Any extra sibling
// placed before a row shifts the levels after it.
int VIPItem::vipLevel() const {
    GameObject* parent = gameObject().parent();
    if (!parent) return 1;
    auto& sib = parent->children();
    return int(std::find(sib.begin(), sib.end(), &gameObject()) - sib.begin()) + 1;
}

void VIPItem::Start() {
    Setup();
    EventDispatcher<>::AddEvent(EventID::PlayerExpCurrentChanged, {this, &VIPItem::OnPlayerExpCurrentChanged});
}

void VIPItem::OnPlayerExpCurrentChanged(const std::any&) { Setup(); }

// Safe to repeat, since each part is set from the current player level. When the level has no
// entry, the texts are blanked but the icon keeps its picture.
void VIPItem::Setup() {
    int level = vipLevel();
    const VIPDatabase* vip = ResourcesData::Instance().GetVIPDatabase(level);
    SetText(gameObject().Find(titleText), vip ? vip->vipName() : "");
    SetText(gameObject().Find(describeText), VipBenefitText(level));
    if (GameObject* icon = gameObject().Find(vipIcon))
        if (auto* img = icon->Get<engine::Image>(); img && vip) img->image = vip->icon;
    // Reaching a level also owns the rows below it: at player level 3, rows 1 to 3 show as owned
    // and row 4 shows its requirement, looked up with level - 1 = 3.
    bool owned = GameDatas::playerLevel() >= level;
    Show(gameObject().Find(pointRequireObj), !owned);
    Show(gameObject().Find(ownObj), owned);
    Show(gameObject().Find(bgOwnObj), owned);
    if (!owned)
        SetText(gameObject().Find(pointRequireText), language::TextIcon::vipPoint + " " + Extensions::GroupDigits(GameDatas::ExpPlayerForLevel(level - 1)));
}

void BoardUnlockVIP::Awake() {
    Bind(gameObject().Find(close), [this] { gameObject().SetActive(false); });
}

// Reads the player level at the moment of the call, so the new level has to be stored before the
// panel is shown. Within this class the name Show means this method and hides the helper above.
void BoardUnlockVIP::Show() {
    gameObject().SetActive(true);
    AudioManager::PlaySoundStatic("vip_unlock");
    int level = GameDatas::playerLevel();
    const VIPDatabase* vip = ResourcesData::Instance().GetVIPDatabase(level);
    SetText(gameObject().Find(titleText), vip ? vip->vipName() : "");
    SetText(gameObject().Find(describeText), VipBenefitText(level));
    if (GameObject* icon = gameObject().Find(vipIcon))
        if (auto* img = icon->Get<engine::Image>(); img && vip) img->image = vip->icon;
}

}  // namespace redoubt
