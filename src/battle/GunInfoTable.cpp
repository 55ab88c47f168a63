/*
 * Runs the panel that opens on a tapped gun: it shows the gun's figures and carries out upgrade,
 * sale, repair, hellfire, skill and targeting. SetGun leads to Setup, which places the panel,
 * caches the gun's components, subscribes to its events and fills the texts. After that the gun's
 * events and money changes refresh single parts, and button presses act on the cached components.
 * The gun is remembered by object id, and the controls that act on it check through GetGunObj that
 * it still exists. Update closes the panel when the gun is gone or a press lands outside.
 */
#include "battle/GunInfoTable.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "battle/BattleCamera.h"
#include "battle/GamePlay.h"
#include "battle/GunDisplays.h"
#include "battle/Health.h"
#include "battle/Map.h"
#include "battle/PhaseInput.h"
#include "battle/Pool.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Language.h"
#include "units/Gun.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/GunUpgrade.h"

namespace redoubt {

REGISTER_COMPONENT(GunInfoTable)

using engine::GameObject;
using engine::Vec2;

namespace {
// Without an argument the text is returned as it stands, with no formatting pass.
std::string Tr(const std::string& key, const std::string& arg = {}) {
    std::string t = language::LanguageManager::GetText(key);
    if (arg.empty()) return t;
    return language::Format(t, {arg});
}
}  // namespace

// ---- parts

GameObject* GunInfoTable::Part(const std::string& path) const { return path.empty() ? nullptr : gameObject().Find(path); }

void GunInfoTable::Show(const std::string& path, bool on) const {
    if (GameObject* o = Part(path)) o->SetActive(on);
}

void GunInfoTable::SetText(const std::string& path, const std::string& text) const {
    if (GameObject* o = Part(path))
        if (auto* t = o->Get<engine::Text>()) t->text = text;
}

// A negative alpha leaves the image's own alpha alone; the fill is held within 0 to 1.
void GunInfoTable::SetFill(const std::string& path, float fill, float alpha) const {
    if (GameObject* o = Part(path))
        if (auto* i = o->Get<engine::Image>()) {
            i->fillAmount = std::clamp(fill, 0.f, 1.f);
            if (alpha >= 0) i->color.a = alpha;
        }
}

// Takes the result of Part directly: a missing child and a child without the component both come
// out as null.
template <class T>
static T* Of(GameObject* o) {
    return o ? o->Get<T>() : nullptr;
}

// ---- creation and the static faces

void GunInfoTable::Awake() {
    instance_ = this;
    Show(UIUpgrade, false);
    Show(BodyUI, false);
    Show(ComfirmSell, false);
    std::vector<engine::Button*> all;
    gameObject().GetAllInChildren(all, true);
    for (engine::Button* b : all) {
        const std::string& name = b->gameObject().name;
        // The map is keyed by object name, so the first button found keeps the name and a later
        // one stays unbound.
        if (buttons.count(name)) {
            spdlog::error("GunInfoTable: two buttons are named '{}'", name);
            continue;
        }
        buttons[name] = b;
    }
    // These buttons are looked up in the whole scene, since they may sit outside the table; a name
    // already taken is left alone.
    for (const std::string& path : newBnts)
        if (auto* b = Of<engine::Button>(scene().Find(path)))
            if (!buttons.count(b->gameObject().name)) buttons[b->gameObject().name] = b;
    // Must come after both loops, because Bind attaches handlers only to names already in the map.
    Bind();
}

void GunInfoTable::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Appends handlers, so a second call would make each press act twice. A button absent from the map
// is skipped without a message.
void GunInfoTable::Bind() {
    auto on = [this](const char* name, std::function<void()> f) {
        if (auto it = buttons.find(name); it != buttons.end()) it->second->onClick.push_back(std::move(f));
    };
    on("ButtonUpgradeLevel", [this] { UpgradeLevel(); });
    // This press only opens the confirmation with the current price; the sale itself runs from
    // ButtonSellYes.
    on("ButtonSell", [this] {
        if (!gun) return;
        Show(ComfirmSell, true);
        if (gun_Data) SetText(ComfirmSell + "/Pay", Tr("gun_sell", std::to_string(gun_Data->costSell())));
    });
    on("ButtonSellYes", [this] { Sell(); });
    on("ButtonSellNo", [this] { Show(ComfirmSell, false); });
    on("ButtonFix", [this] { FixGun(); });
    on("ButtonHellFire", [this] { UseHellFire(); });
    on("ButtonSkill", [this] { UseSkill(); });
    on("ButtonInfo", [this] {
        if (GameObject* b = Part(BodyUI)) b->SetActive(!b->activeSelf());
    });
    if (auto* t = Of<engine::Toggle>(Part(autoHellFireToggle))) t->onChanged.push_back([this](bool) { ChangeAutoHellFire(); });
    if (auto* t = Of<engine::Toggle>(Part(autoSkillToggle))) t->onChanged.push_back([this](bool) { ChangeAutoSkill(); });
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay)))
        for (TypeFindTargetItem* item : d->Items())
            if (auto* b = item->Get<engine::Button>()) b->onClick.push_back([this, item] { ChangeTarget(*item); });
}

// While lockTable is set, requests to open another gun or to close the panel are both dropped.
void GunInfoTable::SetGun(GameObject* gunObj) {
    if (instance_ && !instance_->lockTable) instance_->Setup(gunObj);
}

// Looks the gun up by id on each call, so a gun destroyed since the panel opened gives null.
// Callers test this before using the cached component pointers, which would otherwise dangle.
GameObject* GunInfoTable::GetGunObj() {
    if (!instance_) return nullptr;
    GameObject* g = engine::Scene::Get(instance_->gunObj_);
    return g && !g->destroyed() ? g : nullptr;
}

engine::Button* GunInfoTable::GetButton(const std::string& buttonName) const {
    auto it = buttons.find(buttonName);
    return it == buttons.end() ? nullptr : it->second;
}

// Passing null, or a button that is not in the map, turns them all off.
void GunInfoTable::ActiveOnly(engine::Button* button) {
    for (auto& [name, b] : buttons) b->interactable = b == button;
}

void GunInfoTable::ActiveAll() {
    for (auto& [name, b] : buttons) b->interactable = true;
}

// ---- opening

void GunInfoTable::Setup(GameObject* gunObj) {
    Show(UIUpgrade, gunObj != nullptr);
    if (!gunObj) {
        Show(BodyUI, false);
        Show(ComfirmSell, false);
    }
    if (gunObj) Place(*gunObj);
    // The old gun's range must be hidden before gunObj_ is overwritten, because GetGunObj still
    // resolves to the old gun here. Opening the same gun again hides the range and shows it once
    // more below.
    if (GameObject* before = GetGunObj())
        if (auto* r = before->Get<IRangeDisplay>()) r->ShowRange(false);
    gunObj_ = gunObj ? gunObj->id() : engine::ObjectId{};
    // The pointers are replaced together, and a component the new gun lacks becomes null, so
    // nothing of the previous gun stays behind.
    gun = Of<Gun>(gunObj);
    gun_Data = Of<Gun_Data>(gunObj);
    base_Healthy = Of<Base_Healthy>(gunObj);
    gun_Upgrade = Of<Gun_Upgrade>(gunObj);
    gun_HellFire = Of<Gun_HellFire>(gunObj);
    gun_Skill = Of<Gun_Skill>(gunObj);
    gun_FindTarget = Of<Gun_FindTarget>(gunObj);
    gun_Attack = Of<Gun_Attack>(gunObj);
    database = gun_Data ? gun_Data->gunDatabase() : nullptr;
    // A gun set on its point by an item has no Gun of its own: it shows in the panel, but cannot be sold.
    if (!gunObj || !gun_Data) {
        gunObj_ = {};
        gun = nullptr;
        return;
    }
    // Comes before the money pass below, since it stores the priceUpgrade that OnMoney compares
    // with.
    GeneralSetup();
    if (auto it = buttons.find("ButtonSell"); it != buttons.end()) {
        // Its plate dims by itself; the icon and the price go grey with it, so the button reads as off.
        bool sellable = gun != nullptr;
        it->second->interactable = sellable;
        for (GameObject* c : it->second->gameObject().children())
            if (auto* g = c->Get<engine::Graphic>()) {
                g->grey = !sellable;
                g->tint = sellable ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0.45f};
            }
    }
    // One empty pip per level the gun kind has, under the filled ones.
    if (GameObject* back = Part(levelDisplay.empty() ? "" : levelDisplay + "Back")) {
        int n = database ? database->LevelCount() : 0;
        auto pips = back->children();
        for (size_t i = 0; i < pips.size(); ++i) pips[i]->SetActive(int(i) < n);
    }
    if (auto* r = gunObj->Get<IRangeDisplay>()) r->ShowRange(true);
    // The switches show the gun's own state: a gun that fires its hellfire by itself shows it on.
    if (auto* t = Of<engine::Toggle>(Part(autoHellFireToggle)); t && gun_HellFire) t->SetOn(gun_HellFire->AutoHellFire, false);
    Subscribe();
    if (base_Healthy) OnHpChanged(base_Healthy->currentHp(), base_Healthy->maxHp());
    // The bars start at rest: no upgrade progress, hellfire and skill full. A load already running
    // shows its real progress with its next event.
    OnUpgrade(0);
    OnHellFireLoading(1);
    OnHellFireAction(1);
    OnSkillLoading(1);
    OnSkillAction(1);
    OnMoney(GamePlay_Data::Money());
}

void GunInfoTable::Subscribe() {
    // Money is not tied to one gun, so a single handler serves the panel for as long as it lives
    // and does nothing while no gun is open.
    if (!moneySubscribed_) {
        moneySubscribed_ = true;
        GamePlay_Data::OnMoneyChanged() += [this](int money) {
            if (GetGunObj()) OnMoney(money);
        };
    }
    GameObject& g = gun_Data->gameObject();
    // Handlers stay on a gun after the panel moves on, so a gun is subscribed once only; otherwise
    // each reopening would add another set.
    if (std::find(subscribed_.begin(), subscribed_.end(), g.id()) != subscribed_.end()) return;
    subscribed_.push_back(g.id());
    GameObject* key = &g;
    // Checked when an event fires, not when it is attached, so a gun that is no longer shown
    // cannot overwrite the figures of the one that is.
    auto shown = [this, key] { return Shown(*key); };
    gun_Data->onLevelChanged += [this, shown](int) {
        // A new level brings a new price, so the affordability check follows the refreshed texts.
        if (shown()) GeneralSetup(), OnMoney(GamePlay_Data::Money());
    };
    if (gun_Upgrade) {
        gun_Upgrade->onUpgrade += [this, shown](float p) {
            if (shown()) OnUpgrade(p);
        };
        gun_Upgrade->onComplete += [this, shown] {
            if (shown()) SetFill(upgradeLoadBar, 0);
        };
    }
    if (gun_HellFire) {
        gun_HellFire->onHellFireLoading += [this, shown](float p) {
            if (shown()) OnHellFireLoading(p);
        };
        gun_HellFire->onHellFireAction += [this, shown](float p) {
            if (shown()) OnHellFireAction(p);
        };
        gun_HellFire->onHellFireChanged += [this, shown](bool v) {
            if (shown()) Show(hintHellFireObj, v);
        };
    }
    if (gun_Skill) {
        gun_Skill->onSkillLoading += [this, shown](float p) {
            if (shown()) OnSkillLoading(p);
        };
        gun_Skill->onSkillAction += [this, shown](float p) {
            if (shown()) OnSkillAction(p);
        };
    }
    if (base_Healthy)
        base_Healthy->onHpChanged += [this, shown](float cur, float max) {
            if (shown()) OnHpChanged(cur, max);
        };
    if (gun)
        gun->onRemoved += [this, shown] {
            // Closes through SetGun and so respects lockTable; if the lock holds, Update closes
            // the panel once the object is gone.
            if (shown()) SetGun(nullptr);
        };
}

// The distance from the circle's edge to the nearest point of the rectangle, negative when they
// overlap. For a 10 by 10 rectangle at the origin, centre (13, 14) and radius 2, dx is 3 and dy is
// 4, giving 5 - 2 = 3. A centre inside the rectangle gives -radius.
float RectCircleClearance(const engine::Rect& r, Vec2 c, float radius) {
    float dx = std::max({r.x - c.x, 0.f, c.x - (r.x + r.w)});
    float dy = std::max({r.y - c.y, 0.f, c.y - (r.y + r.h)});
    return std::sqrt(dx * dx + dy * dy) - radius;
}

// Returns where the panel's pivot goes. The first walk takes the best place that clears the whole
// ring by the gap; if there is none, a second walk weighs ring overlap against covered road while
// still clearing the gun. All lengths are in canvas units.
Vec2 PanelBesideRing(const engine::Rect& bounds, Vec2 size, Vec2 pivot, Vec2 centre, float radius, float gap,
                     const PanelKeepClear& keep) {
    // The pivot's allowed span per axis, as for any placement inside the bounds; a panel larger than the
    // bounds keeps to their low edge.
    Vec2 lo = Vec2{bounds.x, bounds.y} + size * pivot;
    // With bounds from 0 to 800, a width of 300 and a pivot of 0.5, the pivot may run from 150 to
    // 650.
    Vec2 hi = Vec2{bounds.x + bounds.w, bounds.y + bounds.h} - size * (Vec2{1, 1} - pivot);
    hi = glm::max(hi, lo);
    // A fine walk over the span: a few thousand rectangle-circle tests, once per tap.
    constexpr float kStep = 4;
    // Clamping each step to hi makes the far edge a candidate even when the span is no multiple of
    // the step. The breaks come after the visit, so a span of zero is still tried once.
    auto walk = [&](auto&& visit) {
        for (float y = lo.y;; y = std::min(y + kStep, hi.y)) {
            for (float x = lo.x;; x = std::min(x + kStep, hi.x)) {
                Vec2 at{x, y};
                visit(at, engine::Rect{x - size.x * pivot.x, y - size.y * pivot.y, size.x, size.y});
                if (x >= hi.x) break;
            }
            if (y >= hi.y) break;
        }
    };
    Vec2 best = lo;
    float bestScore = INFINITY;
    walk([&](Vec2 at, const engine::Rect& r) {
        if (RectCircleClearance(r, centre, radius) < gap) return;
        // Nearest the gun, a level side before above or below.
        Vec2 d = r.Center() - centre;
        // The weight 2.25 is 1.5 squared, so a place 100 above the gun scores the same as one 150
        // to its side.
        float score = d.x * d.x + 2.25f * d.y * d.y;
        // The strict comparison keeps the first of equal places, the one with the lower y and then
        // the lower x.
        if (score < bestScore) bestScore = score, best = at;
    });
    if (bestScore < INFINITY) return best;

    // No room beside the ring. A place that would cover the gun itself is taken only when every place does.
    Vec2 clearest = lo;
    float bestCost = INFINITY, bestClearance = -INFINITY;
    walk([&](Vec2 at, const engine::Rect& r) {
        float clearance = RectCircleClearance(r, centre, radius);
        // Recorded before the gun test below, so there is an answer even when every place comes
        // too close to the gun.
        if (clearance > bestClearance) bestClearance = clearance, clearest = at;
        if (RectCircleClearance(r, centre, keep.gunRadius) < gap) return;
        // The cost adds the overlap depth to the length of road covered. An overlap of 20 with 10
        // road points 8 units apart costs 20 + 80 = 100, so a slightly deeper overlap can win if
        // it leaves more road in view.
        float cost = -clearance;
        for (Vec2 p : keep.road)
            if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h) cost += keep.roadStep;
        if (cost < bestCost) bestCost = cost, best = at;
    });
    return bestCost < INFINITY ? best : clearest;
}

// Gathers the ring, the allowed bounds and the nearby road in canvas units, then lets
// PanelBesideRing choose the spot. Without a camera or canvas the gun counts as being at (0, 0),
// with no ring and no road.
void GunInfoTable::Place(GameObject& gunObj) {
    const engine::Vec3 w = gunObj.transform.position();
    engine::Camera* cam = CameraManager::GetCamera("main");
    if (!cam) cam = engine::Camera::main();
    GameObject* panel = Part(UIUpgrade);
    engine::Canvas* canvas = gameObject().GetInParent<engine::Canvas>();
    if (!panel) return;
    Vec2 v{0, 0};
    float radius = 0;
    if (!cam || !canvas) {
        spdlog::warn("MainCamera or CanvasRect is null.");
    } else {
        // Screen pixels divided by the canvas scale give canvas units, the measure used for the
        // panel's size and bounds.
        v = cam->WorldToScreen(Vec2{w.x, w.y}) / canvas->scale();
        // The ring's radius on the canvas: its drawn half-width, carried through the camera.
        if (auto* gun = gunObj.Get<Gun>())
            if (GameObject* ring = gunObj.Find(gun->rangerObj))
                if (auto* sprite = ring->Get<engine::Sprite>()) {
                    float world = sprite->WorldSize().x / 2;
                    Vec2 edge = cam->WorldToScreen(Vec2{w.x + world, w.y}) / canvas->scale();
                    radius = glm::length(edge - v);
                }
    }
    auto& pr = engine::RectTransform::Of(*panel);
    // Without a range object the bounds stay a single point at the gun. The allowed span then
    // shrinks to one place, with the panel's low corner on the gun.
    engine::Rect bounds{v.x, v.y, 0, 0};
    if (GameObject* range = Part(RangeUIUpgrade)) {
        // The layout is brought up to date before the rectangle is read, because Setup has only
        // just switched the panel on.
        if (canvas) canvas->LayoutIfChanged();
        bounds = engine::RectTransform::Of(*range).rect();
    }
    PanelKeepClear keep;
    if (cam && canvas) {
        auto toCanvas = [&](Vec2 world) { return cam->WorldToScreen(world) / canvas->scale(); };
        const Vec2 gun{w.x, w.y};
        keep.gunRadius = glm::length(toCanvas(gun + Vec2{gunClear, 0}) - v);
        // The roads' centre lines inside the ring, a point every quarter unit.
        constexpr float kRoadStep = 0.25f;
        // The canvas length of one road step, so that each covered point is charged as the stretch
        // of road it stands for.
        keep.roadStep = glm::length(toCanvas(gun + Vec2{kRoadStep, 0}) - v);
        for (const Lane* lane : Map::GetRoads())
            for (size_t i = 1; i < lane->size(); ++i) {
                Vec2 a{(*lane)[i - 1].x, (*lane)[i - 1].y}, b{(*lane)[i].x, (*lane)[i].y};
                // Cuts a segment into equal pieces no longer than a quarter unit: a length of 1.1
                // gives 5 pieces of 0.22. The minimum of 1 avoids dividing by zero when two points
                // coincide.
                int n = std::max(1, int(std::ceil(glm::length(b - a) / kRoadStep)));
                // The end point is left out because the next segment starts with it, and it would
                // otherwise be charged twice.
                for (int k = 0; k < n; ++k) {
                    Vec2 p = toCanvas(a + (b - a) * (float(k) / float(n)));
                    if (glm::length(p - v) <= radius) keep.road.push_back(p);
                }
            }
    }
    pr.anchor = engine::RectTransform::Anchor::none;
    // Both anchors sit on the parent's (0, 0) corner, so the pivot position returned below can be
    // used without an offset.
    pr.anchorMin = pr.anchorMax = {0, 0};
    pr.anchoredPosition = PanelBesideRing(bounds, pr.sizeDelta, pr.pivot, v, radius, ringGap, keep);
}

int GunInfoTable::PriceUpgrade() const {
    // Finishing an upgrade already under way costs half, with the fraction dropped: 75 becomes 37.
    if (gun_Upgrade && gun_Upgrade->upgrading) return int(float(priceUpgrade) * 0.5f);
    return priceUpgrade;
}

// Refreshes what depends on the gun's level: names, prices, both columns of figures, marks and
// locks. Returns early without a database, leaving the texts as they were.
void GunInfoTable::GeneralSetup() {
    if (!gun_Data || !database) return;
    SetText(nameText, database->gunName);
    SetText(sellText, Tr("gun_sell", std::to_string(gun_Data->costSell())));
    auto* button = Of<ButtonUpgradeGun>(Part(buttonUpgradeGun));
    std::unique_ptr<GunData> current = database->GetData(gun_Data->level), next;
    if (gun_Data->IsMaxLevel()) {
        SetText(upgradeText, Tr("gun_max"));
        SetText(priceUpgradeText, Tr("gun_max"));
        if (button) button->SetVisualMaxUpgrade(true);
        // At the top level the second column repeats the current figures instead of asking for a
        // level beyond the last.
        next = database->GetData(gun_Data->level);
    } else {
        next = database->GetData(gun_Data->level + 1);
        priceUpgrade = next ? next->price : 0;
        SetText(upgradeText, Tr("gun_upgrade"));
        SetText(priceUpgradeText, std::to_string(PriceUpgrade()));
        if (button) button->SetVisualMaxUpgrade(false);
    }
    if (current)
        if (auto* d = Of<GunPropertiesDisplay>(Part(gunPropertiesCurrent))) d->Setup(*current);
    if (next)
        if (auto* d = Of<GunPropertiesDisplay>(Part(gunPropertiesNext))) d->Setup(*next);
    if (auto* d = Of<GunRankDisplay>(Part(rankDisplay))) d->SetRank(database->rank());
    if (auto* d = Of<GunLevelDisplay>(Part(levelDisplay))) d->SetLevel(gun_Data->level);
    if (auto* d = Of<TypeTargetDisplay>(Part(targetDisplay)); d && current) d->Setup(current->typeTarget);
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay)); d && gun_FindTarget) {
        d->Setup(gun_FindTarget->typeFindTarget);
        d->ShowChosen(gun_FindTarget->typeFindTarget);
    }
    // The lock also shows when the gun has no such component at all.
    Show(lockSkillObj, !(gun_Skill && gun_Skill->IsUnlockSkill()));
    Show(lockHellFireObj, !(gun_HellFire && gun_HellFire->canAction()));
}

// ---- the gun's events

void GunInfoTable::OnHpChanged(float current, float max) {
    if (current < max) SetText(fixText, Tr("gun_fix", std::to_string(gun_Data ? gun_Data->costFix() : 0)));
    else SetText(fixText, Tr("gun_fullBlood"));
    // A maximum of zero gives an empty bar instead of a division by zero.
    SetFill(bloodBar, max > 0 ? current / max : 0);
}

void GunInfoTable::OnUpgrade(float progress) {
    SetFill(upgradeLoadBar, progress);
    if (gun_Data && !gun_Data->IsMaxLevel()) {
        SetText(upgradeText, Tr("gun_upgrade"));
        // The price is written again here because PriceUpgrade halves once the upgrade is running.
        SetText(priceUpgradeText, std::to_string(PriceUpgrade()));
        if (auto* b = Of<ButtonUpgradeGun>(Part(buttonUpgradeGun))) b->SetVisualMaxUpgrade(false);
    }
    // The halved price may now be within reach, so the button is judged again.
    OnMoney(GamePlay_Data::Money());
}

void GunInfoTable::OnMoney(int money) {
    // At the top level priceUpgrade may still hold an older value. That does no harm, as both
    // branches then clear canUpgrade and show the Max picture.
    bool max = !gun_Data || gun_Data->IsMaxLevel();
    auto* b = Of<ButtonUpgradeGun>(Part(buttonUpgradeGun));
    if (money < PriceUpgrade()) {
        canUpgrade = false;
        if (b) b->SetActiveState(max, false);
    } else {
        canUpgrade = !max;
        if (b) b->SetActiveState(true, !max);
    }
}

void GunInfoTable::OnHellFireLoading(float p) {
    SetFill(hellFireLoadBar, p, p < 1 ? 0.4f : 1.f);
    // The percentage is cut, not rounded, so 0.999 reads 99 and the ready text waits for a full 1.
    SetText(hellFireText, p < 1 ? Tr("gun_hellfireLoading", std::to_string(int(p * 100))) : Tr("gun_hellfire"));
    // The hint needs a progress of exactly 1, the value Setup passes, and a gun whose hellfire can
    // act.
    Show(hintHellFireObj, gun_HellFire && gun_HellFire->canAction() && p == 1);
}

void GunInfoTable::OnHellFireAction(float p) {
    SetFill(hellFireLoadBar, p);
    SetText(hellFireText, p < 1 ? Tr("gun_beingActivated") : Tr("gun_hellfire"));
}

void GunInfoTable::OnSkillLoading(float p) {
    SetFill(skillLoadBar, p);
    SetText(skillText, p < 1 ? Tr("gun_skillLoading", std::to_string(int(p * 100))) : Tr("gun_skill"));
}

void GunInfoTable::OnSkillAction(float p) {
    SetFill(skillLoadBar, p);
    SetText(skillText, p < 1 ? Tr("gun_beingActivated") : Tr("gun_skill"));
}

// ---- the controls

void GunInfoTable::UpgradeLevel() {
    if (!canUpgrade || !GetGunObj() || !gun_Data || gun_Data->IsMaxLevel() || !gun_Upgrade) return;
    // Read before the upgrade starts, since starting it halves what PriceUpgrade returns. With a
    // price of 100, the first press pays 100 and a second press during the upgrade pays 50 to
    // finish at once.
    int price = PriceUpgrade();
    if (GamePlay_Data::Money() < price) return;
    GamePlay_Data::SetMoney(GamePlay_Data::Money() - price);
    if (gun_Upgrade->upgrading) {
        gun_Upgrade->UpgradeNow();
    } else {
        // Only the start of an upgrade adds to the gun's cost; the payment to finish early does
        // not.
        gun_Data->cost += database ? database->price() : 0;
        gun_Upgrade->Upgrade();
    }
    Show(highlightUpgradeObj, true);
}

void GunInfoTable::Sell() {
    GameObject* g = GetGunObj();
    if (!g || !gun || !gun->pushOnLand || !gun_Data) return;
    // Taken before DestroyGun, because the removal can raise onRemoved, whose handler closes the
    // panel and clears gun_Data.
    int pay = gun_Data->costSell();
    gun->DestroyGun();
    GamePlay_Data::SetMoney(GamePlay_Data::Money() + pay);
    PlaySound("gun_sell");
}

void GunInfoTable::FixGun() {
    if (!GetGunObj() || !gun_Data || !base_Healthy) return;
    int price = gun_Data->costFix();
    float heal = base_Healthy->maxHp() - base_Healthy->currentHp();
    int money = GamePlay_Data::Money();
    // A wrecked gun takes no healing: it is not charged for a repair that cannot happen.
    if (heal <= 0 || !base_Healthy->IsLife()) return;
    // Light damage can round the price down to nothing: the repair is then free, not refused.
    if (price > 0 && money < price) {
        // Too little money buys a partial repair. With 50 health missing, a price of 100 and 40 in
        // hand, the heal is 50 * (1 - 60 / 100) = 20 and all 40 are spent.
        heal = heal * (1 - float(price - money) / float(price));
        price = money;
    }
    GamePlay_Data::SetMoney(money - price);
    base_Healthy->Heal(heal);
}

void GunInfoTable::UseHellFire() {
    if (!GetGunObj() || !gun_HellFire || !gun_HellFire->HasHellFire()) return;
    gun_HellFire->Action();
    Show(highlightHellFireObj, true);
    PlaySound("gun_hellFire");
}

void GunInfoTable::UseSkill() {
    if (!GetGunObj() || !gun_Skill) return;
    if (gun_Skill->HasSkill()) {
        gun_Skill->Action();
        Show(highlightSkillObj, true);
    } else if (!(database && database->IsUnlockSkill())) {
        // The notice appears only when the gun's database has no unlocked skill; an unlocked one
        // that cannot be used yet gives no response.
        Show(noticeUnlockSkill, true);
    }
}

void GunInfoTable::ChangeAutoHellFire() {
    auto* t = Of<engine::Toggle>(Part(autoHellFireToggle));
    // The switch writes straight to the gun, so each gun keeps its own setting after the panel
    // closes.
    if (GetGunObj() && gun_HellFire && t) gun_HellFire->AutoHellFire = t->isOn;
}

void GunInfoTable::ChangeAutoSkill() {
    auto* t = Of<engine::Toggle>(Part(autoSkillToggle));
    if (GetGunObj() && gun_Skill && t) gun_Skill->AutoSkill = t->isOn;
}

void GunInfoTable::ChangeTarget(TypeFindTargetItem& item) {
    if (!GetGunObj() || !gun_FindTarget) return;
    if (gun_FindTarget->typeFindTarget != item.typeFindTarget) {
        gun_FindTarget->typeFindTarget = item.typeFindTarget;
        // The target is dropped only on a real change of order; pressing the current choice again
        // leaves the gun on its target.
        if (gun_Attack) gun_Attack->ResetTarget();
    }
    if (auto* d = Of<TypeFindTargetDisplay>(Part(findTargetDisplay))) d->ShowChosen(item.typeFindTarget);
}

// ---- closing

void GunInfoTable::Update() {
    if (!GetGunObj()) {
        // An id that no longer resolves means the gun vanished while open. Setup is called
        // directly, past lockTable, so that the stale component pointers are cleared even while
        // the table is locked.
        if (gunObj_) Setup(nullptr);
        return;
    }
    bool down = PhaseInput::IsTouchDown();
    // A press outside the panel closes it through SetGun, so a locked table stays open.
    if (down && !PhaseInput::IsPointerOverGameObject(Part(UIUpgrade))) SetGun(nullptr);
}

}  // namespace redoubt
