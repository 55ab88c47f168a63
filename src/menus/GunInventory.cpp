/*
 * Runs the gun side of the inventory board: the list of cells, the loadout slots, the two
 * information panels and the gold spent on unlocks and ranks. Taps on cells and slots go up to
 * GunInventory, which changes the saved loadout or the gun first and then has the widgets read
 * that state again. The selected cell and the detail panel's nextRank are shared state that
 * decides what the next tap does. The list is built one cell a frame, so other methods can run
 * while it is still partial.
 */
#include "menus/GunInventory.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Catalog.h"
#include "foundation/Effects.h"
#include "foundation/Extensions.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/Pooling.h"
#include "foundation/SavePrefs.h"
#include "menus/ItemInventory.h"
#include "menus/MenuParts.h"

namespace redoubt::menus {

REGISTER_COMPONENT(GunRankDisplay)
REGISTER_COMPONENT(GunPreview)
REGISTER_COMPONENT(SlideInventory)
REGISTER_COMPONENT(GunPropertyItem)
REGISTER_COMPONENT(GunProperty)
REGISTER_COMPONENT(GunInfomation)
REGISTER_COMPONENT(GunInfomationDetail)
REGISTER_COMPONENT(GunInventoryItem)
REGISTER_COMPONENT(GunInventoryTableItem)
REGISTER_COMPONENT(GunInventoryTable)
REGISTER_COMPONENT(LoadoutGhost)
REGISTER_COMPONENT(GunInventory)

using engine::GameObject;
using language::TextIcon;

namespace {

const engine::Color kGain{0, 1, 0, 1};

// One decimal in green markup, so a rise of 5 reads 5.0. The plus sign is left to the caller.
std::string Gain(float gain) { return Extensions::ForceColorText(fmt::format("{:.1f}", gain), kGain); }

}  // namespace

// ---- small widgets -----------------------------------------------------------------------------

void GunRankDisplay::SetRank(int r) {
    rank = r;
    int i = 0;
    // Counts children by position, including one without a Full part: rank 3 lights the stars at
    // 0, 1 and 2 and darkens the rest. A rank above the number of stars simply lights them all.
    for (GameObject* star : gameObject().children()) {
        if (GameObject* full = star->Find("Full")) full->SetActive(i < r);
        ++i;
    }
}

// Cards are refilled for other guns, so each part is switched both ways on every call instead of
// only on. An empty path field leaves its part out, and a price of 0 hides the price label.
void GunPreview::Setup(const engine::SpriteRef& iconSpr, int rank, int price) {
    GameObject& g = gameObject();
    if (auto* i = icon.empty() ? nullptr : ImageAt(g, icon)) {
        i->image = iconSpr;
        i->SetEnabled(!iconSpr.empty());
    }
    if (GameObject* r = rankDisplay.empty() ? nullptr : OptionalPart(g, rankDisplay)) {
        if (auto* d = r->Get<GunRankDisplay>()) d->SetRank(rank);
        r->SetActive(!iconSpr.empty());
    }
    if (GameObject* p = priceText.empty() ? nullptr : OptionalPart(g, priceText)) {
        if (auto* t = p->Get<engine::Text>()) t->text = fmt::format("{} {}", TextIcon::money, price);
        p->SetActive(price > 0);
    }
    if (GameObject* b = bg.empty() ? nullptr : OptionalPart(g, bg))
        if (auto* i = b->Get<engine::Image>()) i->grey = iconSpr.empty();
}

// ---- slider ------------------------------------------------------------------------------------

void SlideInventory::Awake() {
    GameObject& g = gameObject();
    if (OptionalPart(g, gunTab)) Bind(g, gunTab, [this] { Slide(1); });
    if (OptionalPart(g, itemTab)) Bind(g, itemTab, [this] { Slide(0); });
}

float SlideInventory::value() const {
    GameObject* s = OptionalPart(gameObject(), slider);
    auto* sl = s ? s->Get<engine::Slider>() : nullptr;
    // Without a slider the value counts as 1, so LateUpdate keeps the gun page in view.
    return sl ? sl->value : 1.f;
}

void SlideInventory::SetValue(float v) {
    if (GameObject* s = OptionalPart(gameObject(), slider))
        if (auto* sl = s->Get<engine::Slider>()) sl->value = std::clamp(v, 0.f, 1.f);
}

void SlideInventory::Slide(float to) {
    // A tap during a slide stops it and starts from the value reached so far, so the pages turn
    // round without a jump. Two routines left running would both write the slider.
    if (running_) StopRoutine(running_);
    running_ = StartRoutine(IESlide(value(), to));
}

engine::Routine SlideInventory::IESlide(float from, float to) {
    const float duration = 0.3f;
    for (float t = 0; t < duration; t += engine::Time::unscaledDeltaTime) {
        float k = t / duration;
        // Ease-out, fast first and slow at the end. Halfway in time, k = 0.5 gives 1 - 0.25 =
        // 0.75, so a slide from 0 to 1 already stands at 0.75.
        SetValue(from + (to - from) * (1 - (1 - k) * (1 - k)));
        co_await engine::NextFrame();
    }
    // The loop ends before k reaches 1; a last k of 0.95 gives 0.9975, still under the 0.999 at
    // which LateUpdate switches the item page off. Setting the exact target closes that gap.
    SetValue(to);
    running_ = {};
}

void SlideInventory::LateUpdate() {
    // The item page sits left of the gun page: value 1 shows guns, 0 items. A page out of view is off, so
    // neither its texts nor its buttons count.
    GameObject* p = OptionalPart(gameObject(), pages);
    if (!p || p->children().size() < 2) return;
    float v = value();
    GameObject* items = p->children()[0];
    GameObject* guns = p->children()[1];
    // Both pages move together and stay one page width apart. With pageWidth 920, a value of 0.25
    // puts the items at -230 and the guns at 690.
    engine::RectTransform::Of(*items).anchoredPosition.x = -v * pageWidth;
    engine::RectTransform::Of(*guns).anchoredPosition.x = (1 - v) * pageWidth;
    // The small margins absorb rounding at the two ends. Anywhere between them both pages are on,
    // so both can be seen during a slide.
    items->SetActive(v < 0.999f);
    guns->SetActive(v > 0.001f);
    // The lit tab changes at the halfway point, and exactly 0.5 counts as guns, so the two marks
    // are not lit together.
    if (GameObject* gt = OptionalPart(gameObject(), gunTab)) gt->Find("On") ? gt->Find("On")->SetActive(v >= 0.5f) : void();
    if (GameObject* it = OptionalPart(gameObject(), itemTab)) it->Find("On") ? it->Find("On")->SetActive(v < 0.5f) : void();
}

// ---- stat bar ----------------------------------------------------------------------------------

float GunPropertyItem::SetMaxValue(float v) {
    // The first match wins, so maxValues has to ascend. With 50, 100 and 200, a value of 50 picks
    // tier 0 and 75 picks tier 1 with the threshold 100.
    for (size_t i = 0; i < maxValues.size(); ++i)
        if (maxValues[i] >= v) {
            currentFillIndex = int(i);
            maxVale = maxValues[i];
            return maxVale;
        }
    // Above every tier: the bar stays on the tier in use and shows full.
    if (maxVale <= 0 && !maxValues.empty()) maxVale = maxValues[size_t(std::clamp(currentFillIndex, 0, int(maxValues.size()) - 1))];
    // A bar last set to 75 keeps the threshold 100 when 300 comes in; a fresh bar given 300
    // settles on tier 0 and 50. An empty maxValues leaves 0, which Setup checks before it divides.
    return maxVale;
}

void GunPropertyItem::Setup(float v) {
    GameObject& g = gameObject();
    for (auto& f : fillImages)
        if (auto* i = ImageAt(g, f)) i->fillAmount = 0;
    SetMaxValue(v);
    valueFill = maxVale > 0 ? std::min(v / maxVale, 1.f) : 1.f;
    if (GameObject* t = OptionalPart(g, Value))
        if (auto* tx = t->Get<engine::Text>()) tx->text = Number(v);
    // Setup can come again while the bar is still filling, and the old routine would go on writing
    // its own amounts to the same images.
    if (tween_) StopRoutine(tween_);
    tween_ = StartRoutine(IEFill(currentFillIndex - 1, currentFillIndex, valueFill));
}

// The tier below runs to full first, then the value's own tier grows. For 75 on tiers 50, 100 and
// 200 that is Fill1 to 1 in 0.3 s and Fill2 to 0.75 in 0.2 s. Tier 0 has nothing below it and
// takes the whole 0.5 s. Tiers further down stay at the 0 that Setup gave them.
engine::Routine GunPropertyItem::IEFill(int lower, int upper, float amount) {
    // An index without an image gives null. The stage then just waits out its time, so the timing
    // of the other stage does not change.
    auto fill = [this](int index) -> engine::Image* {
        if (index < 0 || index >= int(fillImages.size())) return nullptr;
        return ImageAt(gameObject(), fillImages[size_t(index)]);
    };
    // Captures nothing and takes its arguments by value: a coroutine keeps its parameters in its
    // own frame, but reads a lambda's captures through the closure object.
    auto run = [](engine::Image* img, float to, float seconds) -> engine::Routine {
        for (float t = 0; t < seconds; t += engine::Time::unscaledDeltaTime) {
            if (img) img->fillAmount = to * (t / seconds);
            co_await engine::NextFrame();
        }
        if (img) img->fillAmount = to;
    };
    if (lower >= 0) {
        co_await run(fill(lower), 1.f, 0.3f);
        co_await run(fill(upper), amount, 0.2f);
    } else {
        co_await run(fill(upper), amount, 0.5f);
    }
    tween_ = {};
}

// ---- level rows ---------------------------------------------------------------------------------

void GunProperty::Setup(const GunData& d) {
    GameObject& g = gameObject();
    SetText(g, damageText, Number(Extensions::Round(d.damage, 2)));
    SetText(g, speedAttackText, Number(Extensions::Round(d.speedAttack(), 2)));
    SetText(g, rangeText, Number(Extensions::Round(d.range, 2)));
    SetText(g, hpText, Number(Extensions::Round(d.maxHp, 2)));
}

void GunProperty::Setup(const GunData& d, const GunData& n) {
    GameObject& g = gameObject();
    // The gain is the rounded difference of the raw values, not the difference of the two rounded
    // ones, so its last digit can differ from a subtraction of the displayed figures.
    auto line = [](float now, float next) {
        // The text draws hex colours only, so the green of the gain is written out.
        return fmt::format("{} {}", Number(Extensions::Round(now, 2)),
                           Extensions::ForceColorText("+" + Number(Extensions::Round(next - now, 2)), engine::Color{0, 1, 0, 1}));
    };
    SetText(g, damageText, line(d.damage, n.damage));
    SetText(g, speedAttackText, line(d.speedAttack(), n.speedAttack()));
    SetText(g, rangeText, line(d.range, n.range));
    SetText(g, hpText, line(d.maxHp, n.maxHp));
}

// ---- information panel --------------------------------------------------------------------------

void GunInfomation::Setup(const GunDatabase& gun, int nextRank) {
    GameObject& g = gameObject();
    int rank = gun.rank();
    // The panel describes level 1 at the gun's own rank. Without data for it nothing has been
    // written yet, so the panel keeps its earlier content.
    auto data = gun.GetData(1, rank);
    if (!data) return;
    if (GameObject* p = OptionalPart(g, gunPreview))
        if (auto* gp = p->Get<GunPreview>()) gp->Setup(gun.iconOnTable, rank, gun.price());
    SetText(g, gunNameText, gun.gunName);
    if (GameObject* f = OptionalPart(g, iconFeatured))
        if (auto* i = f->Get<engine::Image>()) i->image = gun.iconFeatured.empty() ? gun.iconOnTable : gun.iconFeatured;
    if (GameObject* f = OptionalPart(g, largePreview))
        if (auto* i = f->Get<engine::Image>()) i->image = gun.largePreview.empty() ? gun.iconOnTable : gun.largePreview;
    if (GameObject* b = OptionalPart(g, bg))
        if (auto* i = b->Get<engine::Image>()) i->grey = !gun.unlocked();
    // The children are matched by name against the gun's movement types, so a child whose name
    // equals no type in the list is switched off.
    if (GameObject* t = OptionalPart(g, targetDisplay))
        for (GameObject* kind : t->children()) {
            bool shown = false;
            for (MovementType m : data->typeTarget) shown = shown || NameOf(m) == kind->name;
            kind->SetActive(shown);
        }
    // At the gun's own rank every figure is written and the bars restart. A preview of another
    // rank overwrites only the figures that change, so it relies on an earlier call for the same
    // gun at its own rank, which ShowGun makes on selection. The bars stay at the current rank
    // during a preview.
    if (nextRank == rank) {
        float speed = Extensions::Round(data->speedAttack(), 2);
        SetText(g, damageText, fmt::format("{} hp/atk", Number(data->damage)));
        SetText(g, healthyText, fmt::format("{} hp", Number(data->maxHp)));
        SetText(g, rangeText, fmt::format("{} m", Number(data->range)));
        SetText(g, speedAttackText, fmt::format("{} atk/s", Number(speed)));
        auto bar = [&](const std::string& path, float v) {
            if (GameObject* o = OptionalPart(g, path))
                if (auto* b = o->Get<GunPropertyItem>()) b->Setup(v);
        };
        bar(damageProperty, data->damage);
        bar(healthyProperty, data->maxHp);
        bar(speedAttackProperty, speed);
        return;
    }
    auto next = gun.GetData(1, nextRank);
    if (!next) return;
    // A gain of 0 leaves the plain figure standing. From 20 to 25 damage, the current value is
    // followed by a green 5.0.
    if (float gain = next->damage - data->damage; gain != 0)
        SetText(g, damageText, fmt::format("{} + {} hp/atk", Number(data->damage), Gain(gain)));
    if (float gain = next->maxHp - data->maxHp; gain != 0)
        SetText(g, healthyText, fmt::format("{} + {} hp", Number(data->maxHp), Gain(gain)));
    if (float gain = next->range - data->range; gain != 0)
        SetText(g, rangeText, fmt::format("{} + {} m", Number(data->range), Gain(gain)));
    // Speed is rounded before the subtraction, so a difference that vanishes in rounding counts as
    // no gain, and the first figure equals the one shown outside a preview.
    float now = Extensions::Round(data->speedAttack(), 2), then = Extensions::Round(next->speedAttack(), 2);
    if (float gain = then - now; gain != 0) SetText(g, speedAttackText, fmt::format("{} + {} atk/s", Number(now), Gain(gain)));
}

// ---- rank detail panel --------------------------------------------------------------------------

void GunInfomationDetail::Awake() {
    gunInventory = gameObject().GetInParent<GunInventory>();
    if (OptionalPart(gameObject(), closeButton)) Bind(gameObject(), closeButton, [this] { Close(); });
}

// Reads the panel's own switch, while ShowRankDisplay asks whether the panel is active in the
// whole hierarchy.
bool GunInfomationDetail::isOpen() const { return gameObject().activeSelf(); }

void GunInfomationDetail::Setup(const GunDatabase& gun, int next) {
    GameObject& g = gameObject();
    gunDatabase = &gun;
    // More than display state: UpgradeByGold buys only when this equals the gun's rank + 1, so
    // each call here settles whether the next press buys or previews.
    nextRank = next;
    int rank = gun.rank();
    SetImage(g, icon, gun.iconOnTable);
    SetText(g, gunNameText, gun.gunName);
    SetText(g, rankText, fmt::format("Rank. {}", next));
    SetText(g, gunSkillDescribeText, fmt::format("{}: {}", Text("specialSkill"), gun.skillDescribe()));
    if (GameObject* rows = OptionalPart(g, levels)) {
        int level = 1;
        for (GameObject* row : rows->children()) {
            auto* p = row->Get<GunProperty>();
            // A child without a GunProperty is passed over before the level is counted, so other
            // objects among the rows do not shift the numbering.
            if (!p) continue;
            if (next == rank) {
                if (auto d = gun.GetData(level)) p->Setup(*d);
            } else if (auto d = gun.GetData(level, rank), n = gun.GetData(level, next); d && n) {
                p->Setup(*d, *n);
            }
            // Rows past the gun's level count are hidden, so texts left in them from another gun
            // are not seen.
            row->SetActive(level <= gun.LevelCount());
            ++level;
        }
    }
    ShowRankDisplay(rank, next);
}

void GunInfomationDetail::Open() { gameObject().SetActive(true); }

void GunInfomationDetail::Close() {
    // Puts both panels back to the current rank before hiding. This also resets nextRank, so the
    // next press of the upgrade button previews again instead of buying.
    if (gunInventory && gunDatabase) gunInventory->SetupInfomation(gunDatabase->rank());
    gameObject().SetActive(false);
}

void GunInfomationDetail::ShowRankDisplay(int current, int next) {
    auto* stars = OptionalPart(gameObject(), rankDisplay) ? Part(gameObject(), rankDisplay)->Get<GunRankDisplay>() : nullptr;
    // With the panel off, the stars go straight to the result and no routine starts. To see them
    // step up, call Open before SetupInfomation, as UpgradeByGold does.
    if (!gameObject().activeInHierarchy()) {
        if (stars) stars->SetRank(next);
        return;
    }
    if (showRank_) StopRoutine(showRank_);
    showRank_ = StartRoutine(IEShowRank(current, next));
}

engine::Routine GunInfomationDetail::IEShowRank(int current, int next) {
    auto* stars = Part(gameObject(), rankDisplay) ? Part(gameObject(), rankDisplay)->Get<GunRankDisplay>() : nullptr;
    if (stars) stars->SetRank(current);
    co_await engine::RealSeconds(0.5);
    // From rank 2 to 3 the stars show 2 for half a second, then 3 with no further wait; the 0.2 s
    // pauses fall only between steps. With equal ranks the loop does not run.
    for (int r = current + 1; r <= next; ++r) {
        if (stars) stars->SetRank(r);
        if (r < next) co_await engine::RealSeconds(0.2);
    }
    // The skill text blinks once: it fades out and back in.
    if (auto* t = TextAt(gameObject(), gunSkillDescribeText)) {
        // Alpha is 1 at i = 0, 0 at i = 10 and 1 again at i = 20. It moves one step a frame, so
        // the length of the blink follows the frame rate.
        for (int i = 0; i <= 20; ++i) {
            t->color.a = std::fabs(1.f - float(i) / 10.f);
            co_await engine::NextFrame();
        }
        t->color.a = 1;
    }
    showRank_ = {};
}

// ---- list cell and slots -------------------------------------------------------------------------

GunInventory* GunInventoryItem::owner() const { return gameObject().GetInParent<GunInventory>(); }

void GunInventoryItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
}

// SetupGunList calls this again after each loadout, unlock or rank change, so it rewrites the
// whole cell and also takes away a hint left from before. Null makes an empty cell.
void GunInventoryItem::Setup(const GunDatabase* gun) {
    GameObject& g = gameObject();
    gunDatabase = gun;
    Show(g, highLightObj, false);
    auto* preview = Get<GunPreview>();
    // An empty cell shows a faint silhouette of a gun.
    if (GameObject* i = preview ? OptionalPart(g, preview->icon) : nullptr)
        if (auto* img = i->Get<engine::Image>()) {
            img->grey = !gun;
            img->color.a = gun ? 1.f : 0.3f;
        }
    if (gun) {
        if (preview) preview->Setup(gun->iconOnTable, gun->rank(), gun->price());
        Show(g, lockObj, !gun->unlocked());
        auto loadout = GameDatas::gunsUsed();
        used = std::find(loadout.begin(), loadout.end(), gun->gunID) != loadout.end();
        Show(g, usedObj, used);
        // Comes after used is set, because the tap-again mark depends on it: a selected cell keeps
        // its selection frame but loses that mark once its gun is in the loadout.
        Select(selecting);
    } else {
        if (preview) preview->Setup(iconAnonymos, 0, 0);
        Show(g, lockObj, true);
        used = false;
        Show(g, usedObj, false);
        Select(false);
    }
}

void GunInventoryItem::Select(bool selected) {
    GameObject& g = gameObject();
    selecting = selected;
    Show(g, selectObj, selected);
    Show(g, underSelectObj, selected);
    // Invites the second tap only where it can add something: the gun is owned and not yet in the
    // loadout.
    Show(g, selectHightlight, selected && gunDatabase && gunDatabase->unlocked() && !used);
}

void GunInventoryItem::Hint() { Show(gameObject(), highLightObj, true); }

void GunInventoryItem::OnSelect() {
    // Empty cells stop here. GunInventory::Select reads the gun of a non-null cell without
    // checking it, so this guard must stay.
    if (!gunDatabase) return;
    if (GunInventory* o = owner()) o->Select(this);
}

void GunInventoryTableItem::Awake() {
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { OnSelect(); });
}

void GunInventoryTableItem::Setup(const GunDatabase* gun) {
    gunDatabase = gun;
    Show(gameObject(), addObj, !gun);
    Show(gameObject(), highLightObj, false);
    if (auto* p = Get<GunPreview>()) {
        if (gun) p->Setup(gun->iconOnTable, gun->rank(), gun->price());
        else p->Setup({}, 0, 0);
    }
}

void GunInventoryTableItem::Hint() { Show(gameObject(), highLightObj, true); }

void GunInventoryTableItem::OnSelect() {
    if (auto* t = gameObject().GetInParent<GunInventoryTable>()) t->SelectGunTableItem(this);
}

void GunInventoryTable::Awake() {
    gunInventory = gameObject().GetInParent<GunInventory>();
    // Child order is slot order: Setup puts loadout entry i into slot i, and GetLastItem counts
    // the same way. Clearing first keeps a repeated call from listing slots twice.
    gunInventoryTableItems.clear();
    for (GameObject* c : gameObject().children())
        if (auto* s = c->Get<GunInventoryTableItem>()) gunInventoryTableItems.push_back(s);
}

void GunInventoryTable::Setup() {
    auto loadout = GameDatas::gunsUsed();
    // GetLastItem returns null when more guns are saved than there are slots, so the saved list is
    // brought down to the slot count here.
    if (loadout.size() > gunInventoryTableItems.size()) {
        loadout.resize(gunInventoryTableItems.size());
        GameDatas::SetGunsUsed(loadout);
    }
    for (size_t i = 0; i < gunInventoryTableItems.size(); ++i)
        gunInventoryTableItems[i]->Setup(i < loadout.size() ? ResourcesData::Instance().GetGunDatabase(loadout[i]) : nullptr);
}

void GunInventoryTable::Hint() {
    for (auto* s : gunInventoryTableItems) s->Hint();
}

// Finds the slot of the loadout's last entry by count: three saved guns give slot index 2.
// InsertGun must therefore save the new gun before it asks.
GunInventoryTableItem* GunInventoryTable::GetLastItem() {
    size_t n = GameDatas::gunsUsed().size();
    if (n == 0 || n > gunInventoryTableItems.size()) return nullptr;
    return gunInventoryTableItems[n - 1];
}

void GunInventoryTable::SelectGunTableItem(GunInventoryTableItem* slot) {
    if (!gunInventory) return;
    // The id goes by value, since RemoveGun refills the slots and replaces this slot's gunDatabase
    // while it runs.
    if (slot->gunDatabase) gunInventory->RemoveGun(slot->gunDatabase->gunID);
    else gunInventory->Hint();
}

// ---- ghost ----------------------------------------------------------------------------------------

void LoadoutGhost::Fly(const engine::SpriteRef& sprite, GameObject& from, GameObject& to, std::function<void()> onArrive) {
    SetImage(gameObject(), icon, sprite);
    engine::Vec3 p = EffectManager::PointOf(from);
    // The template is anchored at the top left of a stretched parent, so canvas points are its positions.
    engine::RectTransform::Of(gameObject()).anchoredPosition = {p.x, p.y};
    // The target travels as an id and is looked up again each frame, so a slot destroyed during
    // the flight ends the flight instead of leaving a dangling reference.
    StartRoutine(IEFly(to.id(), std::move(onArrive)));
}

engine::Routine LoadoutGhost::IEFly(engine::ObjectId toId, std::function<void()> onArrive) {
    auto& rt = engine::RectTransform::Of(gameObject());
    while (true) {
        GameObject* to = engine::Scene::Get(toId);
        if (!to) break;
        engine::Vec3 goal = EffectManager::PointOf(*to);
        engine::Vec2 at = rt.anchoredPosition, g{goal.x, goal.y};
        engine::Vec2 d = g - at;
        float len = std::sqrt(d.x * d.x + d.y * d.y), step = speed * engine::Time::unscaledDeltaTime;
        // Arrives when the remaining distance fits into this frame's step, so the ghost does not
        // overshoot and step / len stays below 1. At 2400 units a second and a frame of 1/60 s the
        // step is 40: a distance of 100 shrinks to 60, then 20, then snaps to the goal.
        if (len * len < 1e-10f || len <= step) {
            rt.anchoredPosition = g;
            break;
        }
        rt.anchoredPosition = at + d * (step / len);
        co_await engine::NextFrame();
    }
    // Runs even if the target has vanished, because InsertGun leaves refilling the slots to this
    // callback.
    if (onArrive) onArrive();
    gameObject().SetActive(false);
}

// ---- the picker -----------------------------------------------------------------------------------

void GunInventory::Awake() {
    GameObject& g = gameObject();
    itemInventory = Get<ItemInventory>();
    Bind(g, buttonUnlockByGold, [this] { UnlockByGold(); });
    Bind(g, buttonUpgradeByGold, [this] { UpgradeByGold(); });
    if (OptionalPart(g, buttonInfo)) Bind(g, buttonInfo, [this] { ShowInfomationDetail(); });
    if (GameObject* d = OptionalPart(g, gunInfomationDetail)) d->SetActive(false);
    // The information panel stays off until Select receives a cell; IEGenerateGunList does that
    // for the first gun when nothing is selected yet.
    ShowPanel(OptionalPart(g, gunInfomation), false);
    Show(g, medalObj, false);
    Show(g, highlightEffect, false);
    Show(g, unlockedEffect, false);
}

GunInventoryTable* GunInventory::table() const {
    GameObject* t = Part(gameObject(), gunInventoryTable);
    return t ? t->Get<GunInventoryTable>() : nullptr;
}

GunInfomationDetail* GunInventory::detail() const {
    GameObject* t = OptionalPart(gameObject(), gunInfomationDetail);
    return t ? t->Get<GunInfomationDetail>() : nullptr;
}

// Inside this class the string field SlideInventory hides the component type of the same name, so
// the type has to be written with its namespace.
redoubt::menus::SlideInventory* GunInventory::slide() const {
    GameObject* t = OptionalPart(gameObject(), SlideInventory);
    return t ? t->Get<redoubt::menus::SlideInventory>() : nullptr;
}

void GunInventory::Setup() {
    GunListSetup();
    if (auto* t = table()) t->Setup();
}

void GunInventory::GunListSetup() {
    gunDatabases.clear();
    for (const GunDatabase* gun : ResourcesData::Instance().GetGunDatabases())
        if (!gun->hiden) gunDatabases.push_back(gun);
    for (GameObject* o : itemObjs) o->SetActive(false);
    itemObjs.clear();
    // A generation still under way has to stop, or it would go on adding cells to itemObjs beside
    // the new one and break the match between cell index and gun index.
    if (generateGunList_) StopRoutine(generateGunList_);
    generateGunList_ = StartRoutine(IEGenerateGunList([this] { SetupGunList(); }));
}

// Appends in creation order. SetupGunList relies on that order, pairing itemObjs[i] with
// gunDatabases[i].
GameObject* GunInventory::GetItemObj() {
    GameObject* parent = Part(gameObject(), gunItemParent);
    if (!parent) return nullptr;
    GameObject* o = TakeRow(rows_, gunItemSource, *parent);
    if (!o) return nullptr;
    o->transform.SetLocalScale({1, 1});
    itemObjs.push_back(o);
    return o;
}

// One cell a frame spreads the work: 12 guns give 15 cells over 15 frames, the last three empty.
// The callback fills gunInventoryItems at the end, so hints and lookups by id may miss new cells
// before then.
engine::Routine GunInventory::IEGenerateGunList(std::function<void()> callBack) {
    generateGunListSuccess = false;
    size_t count = gunDatabases.size() + 3;
    for (size_t i = 0; i < count; ++i) {
        GameObject* o = GetItemObj();
        auto* cell = o ? o->Get<GunInventoryItem>() : nullptr;
        if (cell) {
            if (i < gunDatabases.size()) {
                cell->Setup(gunDatabases[i]);
                // Selects only when nothing is selected yet, so building the list again leaves the
                // current selection alone.
                if (!gunInventoryItem) Select(cell);
            } else {
                cell->Setup(nullptr);
            }
        }
        co_await engine::NextFrame();
    }
    generateGunListSuccess = true;
    generateGunList_ = {};
    if (callBack) callBack();
}

// Refreshes the existing cells in place from the saved state and creates none. Empty cells are
// kept out of gunInventoryItems, so Hint and GetGunInventoryItem go through gun cells only.
void GunInventory::SetupGunList() {
    gunInventoryItems.clear();
    for (size_t i = 0; i < itemObjs.size(); ++i) {
        auto* cell = itemObjs[i]->Get<GunInventoryItem>();
        if (!cell) continue;
        if (i < gunDatabases.size()) {
            cell->Setup(gunDatabases[i]);
            gunInventoryItems.push_back(cell);
        } else {
            cell->Setup(nullptr);
        }
    }
}

void GunInventory::Select(GunInventoryItem* cell) {
    // A null cell only hides the panel; gunInventoryItem still holds the last selection.
    ShowPanel(OptionalPart(gameObject(), gunInfomation), cell != nullptr);
    if (!cell) return;
    if (itemInventory) itemInventory->Select(nullptr);
    if (auto* s = slide()) s->Slide(1);
    // Must come before ShowGun, which makes this cell the selected one. After it, a first tap
    // would already pass as the second and put the gun into the loadout.
    if (cell->gunDatabase->unlocked() && cell == gunInventoryItem) {
        InsertGun(cell->gunDatabase->gunID);
        Sound("click_select");
    } else {
        Sound("click1");
    }
    ShowGun(cell);
}

void GunInventory::ShowGun(GunInventoryItem* cell) {
    if (gunInventoryItem && gunInventoryItem != cell) gunInventoryItem->Select(false);
    gunInventoryItem = cell;
    if (!cell || !cell->gunDatabase) return;
    cell->Select(true);
    // Passing the gun's own rank ends any preview, so after a change of gun the upgrade button
    // starts again with the preview.
    SetupInfomation(cell->gunDatabase->rank());
    SetupUI();
}

void GunInventory::SetupInfomation(int nextRank) {
    if (!gunInventoryItem || !gunInventoryItem->gunDatabase) return;
    const GunDatabase& gun = *gunInventoryItem->gunDatabase;
    if (GameObject* info = OptionalPart(gameObject(), gunInfomation))
        if (auto* i = info->Get<GunInfomation>()) i->Setup(gun, nextRank);
    if (auto* d = detail()) d->Setup(gun, nextRank);
}

void GunInventory::SetupUI() {
    if (!gunInventoryItem || !gunInventoryItem->gunDatabase) return;
    GameObject& g = gameObject();
    const GunDatabase& gun = *gunInventoryItem->gunDatabase;
    bool unlocked = gun.unlocked(), top = gun.IsMaxRank();
    // The three conditions exclude each other and cover each case, so one of unlock, upgrade and
    // maximum is shown at a time. Only the visible button's price is written below.
    Show(g, buttonUnlockByGold, !unlocked);
    Show(g, buttonUpgradeByGold, unlocked && !top);
    Show(g, maximumObj, unlocked && top);
    if (!unlocked) SetText(g, unlockPriceText, fmt::format("{}\n{} {}", Text("unlock"), TextIcon::gold, gun.priceUnlock));
    if (unlocked && !top)
        SetText(g, upgradePriceText, fmt::format("{}\n{} {}", Text("upgrade"), TextIcon::gold, gun.priceUpgradeRank()));
}

void GunInventory::Hint() {
    for (auto* cell : gunInventoryItems)
        if (!cell->used) cell->Hint();
}

GunInventoryItem* GunInventory::GetGunInventoryItem(GunID id) {
    for (auto* cell : gunInventoryItems)
        if (cell->gunDatabase && cell->gunDatabase->gunID == id) return cell;
    return nullptr;
}

void GunInventory::InsertGun(GunID id) {
    // Tested before the duplicate check, so with a full loadout a second tap on a gun already in
    // it also lights the slots.
    if (GameDatas::IsFullStackGuns()) {
        if (auto* t = table()) t->Hint();
        return;
    }
    auto loadout = GameDatas::gunsUsed();
    if (std::find(loadout.begin(), loadout.end(), id) != loadout.end()) return;
    // Saved before anything is redrawn, because both SetupGunList and GetLastItem read the saved
    // loadout.
    GameDatas::AddGunUsed(id);
    SetupGunList();
    GunInventoryTable* t = table();
    GunInventoryTableItem* target = t ? t->GetLastItem() : nullptr;
    GameObject* ghost = ghostSource.empty() ? nullptr : PoolingManager::GetObjectPooled(ghostSource, *Part(gameObject(), ghostParent));
    auto* fly = ghost ? ghost->Get<LoadoutGhost>() : nullptr;
    // No flight is possible, so the slots are filled at once. Otherwise they keep their old
    // content until the ghost lands and its callback fills them.
    if (!target || !fly || !gunInventoryItem) {
        if (ghost) ghost->SetActive(false);
        if (t) t->Setup();
        return;
    }
    const GunDatabase* gun = ResourcesData::Instance().GetGunDatabase(id);
    fly->Fly(gun ? gun->iconOnTable : engine::SpriteRef{}, gunInventoryItem->gameObject(), target->gameObject(), [t] { t->Setup(); });
}

void GunInventory::RemoveGun(GunID id) {
    GameDatas::RemoveGunUsed(id);
    SetupGunList();
    if (auto* t = table()) t->Setup();
    Sound("click1");
}

void GunInventory::UnlockByGold() {
    if (!gunInventoryItem || !gunInventoryItem->gunDatabase) return;
    const GunDatabase* gun = gunInventoryItem->gunDatabase;
    if (gun->unlocked()) return;
    // Checked before the question opens as well as after the answer, so a player short of gold
    // gets the notice instead of a question.
    if (GameDatas::Gold() < gun->priceUnlock) {
        GameNoticePopup::PushNoticeNotEnoughGold();
        return;
    }
    GameNoticePopup::PushConfirm(Text("notice_unlockGun") + fmt::format("\n{} {}", TextIcon::gold, gun->priceUnlock), [this, gun] {
        // The balance may have changed while the question was open.
        if (gun->unlocked()) return;
        if (GameDatas::Gold() < gun->priceUnlock) {
            GameNoticePopup::PushNoticeNotEnoughGold();
            return;
        }
        SaveBatch batch;  // the price and the gun, as one
        GameDatas::SetGold(GameDatas::Gold() - gun->priceUnlock);
        Unlock();
    });
}

void GunInventory::Unlock() {
    const GunDatabase* gun = gunInventoryItem->gunDatabase;
    gun->Unlock();
    // The list is redrawn first, which takes the lock off the cell; ShowGun then redraws the panel
    // and replaces the unlock button.
    SetupGunList();
    ShowGun(gunInventoryItem);
    Show(gameObject(), highlightEffect, true);
    Show(gameObject(), unlockedEffect, true);
    Sound("unlock_gun");
}

void GunInventory::UpgradeByGold() {
    SaveBatch batch;  // the price and the rank, as one
    if (!gunInventoryItem || !gunInventoryItem->gunDatabase) return;
    const GunDatabase* gun = gunInventoryItem->gunDatabase;
    if (!gun->unlocked() || gun->IsMaxRank()) return;
    GunInfomationDetail* d = detail();
    int rank = gun->rank();
    // Buying needs the detail panel open on the next rank. At rank 2 the first press opens it with
    // nextRank 3, and the second finds 3 == 2 + 1 and pays. Right after that the rank is 3 while
    // nextRank is still 3, so a quick third press previews rank 4 and does not buy it.
    if (d && d->isOpen() && d->nextRank == rank + 1) {
        int price = gun->priceUpgradeRank();
        if (GameDatas::Gold() < price) {
            GameNoticePopup::PushNoticeNotEnoughGold();
            Sound("click_fail");
            return;
        }
        GameDatas::SetGold(GameDatas::Gold() - price);
        gun->SetRank(rank + 1);
        SetupGunList();
        GunInventoryItem* cell = gunInventoryItem;
        // The cell and the slots show the new rank at once, but the information panel is redrawn
        // by this callback, after the medal has gone.
        ShowMedal(rank + 1, [this, cell] { ShowGun(cell); });
        if (auto* t = table()) t->Setup();
        Show(gameObject(), highlightEffect, true);
        Sound("gun_upgradeSuccess");
        return;
    }
    // Opened before SetupInfomation so that the panel is active when ShowRankDisplay runs and the
    // stars can step up.
    if (d) d->Open();
    SetupInfomation(rank + 1);
}

void GunInventory::ShowInfomationDetail() {
    if (!gunInventoryItem || !gunInventoryItem->gunDatabase) return;
    if (auto* d = detail()) {
        d->Open();
        SetupInfomation(gunInventoryItem->gunDatabase->rank());
    }
    Sound("click1");
}

void GunInventory::ShowMedal(int level, std::function<void()> callback) {
    GameObject* medal = Part(gameObject(), medalObj);
    // Without a medal the callback still has to run, since the caller's panel refresh depends on
    // it.
    if (!medal) {
        if (callback) callback();
        return;
    }
    onShowMedal = std::move(callback);
    medal->SetActive(true);
    // On the new rank's star of the panel's card.
    GameObject* info = OptionalPart(gameObject(), gunInfomation);
    GameObject* star = info ? info->Find(fmt::format("Card/Rank/Star{}", level)) : nullptr;
    if (star) {
        engine::Vec3 p = EffectManager::PointOf(*star);
        engine::Vec3 q = EffectManager::PointOf(*medal);
        // Shifts the medal by the distance between the two canvas points instead of assigning the
        // star's point, because the medal's position is local to its parent. This counts on local
        // units matching canvas units.
        medal->transform.SetLocalPosition({medal->transform.localPosition().x + p.x - q.x,
                                          medal->transform.localPosition().y + p.y - q.y, 0});
    }
    StartRoutine(IEMedal());
}

engine::Routine GunInventory::IEMedal() {
    GameObject* medal = Part(gameObject(), medalObj);
    if (!medal) co_return;
    // The medal lands on the star: big and faint, then settled, then it fades.
    for (int i = 0; i <= 24; ++i) {
        float k = float(i) / 24.f;
        // Shrinks from 2.2 to 1 with an ease-out: k = 0.5 gives 2.2 - 1.2 * 0.75 = 1.3. The 25
        // steps are frames, not seconds.
        float s = 2.2f - 1.2f * (1 - (1 - k) * (1 - k));
        medal->transform.SetLocalScale({s, s});
        co_await engine::NextFrame();
    }
    co_await engine::RealSeconds(0.35);
    medal->SetActive(false);
    medal->transform.SetLocalPosition({0, 0, 0});
    medal->transform.SetLocalScale({1, 1});
    if (onShowMedal) {
        // Taken out and cleared before the call, so a callback that shows another medal can store
        // its own without losing it here.
        auto f = std::move(onShowMedal);
        onShowMedal = nullptr;
        f();
    }
}

}  // namespace redoubt::menus

namespace redoubt::menus {

REGISTER_COMPONENT(FlashEffect)

void FlashEffect::OnEnable() { StartRoutine(IEFlash()); }

engine::Routine FlashEffect::IEFlash() {
    auto* image = Get<engine::Image>();
    auto* text = Get<engine::Text>();
    for (float t = 0; t < seconds; t += float(engine::Time::unscaledDeltaTime)) {
        float k = t / seconds;
        float s = 1 + grow * k;
        transform().SetLocalScale({s, s});
        // Rises from 0 to 1 in the first fifth and falls back over the rest. With seconds at 0.8,
        // the peak comes at 0.16 s, and k = 0.6 gives 1 - 0.4 / 0.8 = 0.5.
        float a = k < 0.2f ? k / 0.2f : 1 - (k - 0.2f) / 0.8f;
        if (image) image->color.a = a;
        if (text) text->color.a = a;
        co_await engine::NextFrame();
    }
    // Scale and alpha go back to their resting values before the object is switched off, so it is
    // not left enlarged and transparent.
    transform().SetLocalScale({1, 1});
    if (image) image->color.a = 1;
    if (text) text->color.a = 1;
    gameObject().SetActive(false);
}

}  // namespace redoubt::menus
