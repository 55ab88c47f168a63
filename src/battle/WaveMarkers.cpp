/*
 * Puts a marker on the screen's edge for each usable entrance of a waiting wave, and a panel with
 * a flowing lane line for the marker that is selected. CallDirect takes markers from a pool, fills
 * them, chains those on the same edges and places them; from then on each marker counts down and
 * re-places itself every frame. Taps and the call button meet in DirectShowEnemies::Show, which
 * moves the selection or calls the wave. Objects are kept as ids and looked up at each use, so one
 * that is gone is passed over. MapDirection stands apart and draws all roads with the same line
 * component.
 */
#include "battle/WaveMarkers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "battle/BattleCamera.h"
#include "battle/BattleLinks.h"
#include "battle/PhaseInput.h"
#include "battle/Pool.h"
#include "engine/content/Content.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "battle/BattleHud.h"
#include "battle/GameSetup.h"
#include "foundation/UnitData.h"

namespace redoubt {

REGISTER_COMPONENT(DirectManager)
REGISTER_COMPONENT(Direct)
REGISTER_COMPONENT(DirectShowEnemies)
REGISTER_COMPONENT(EnemyItem)
REGISTER_COMPONENT(DirectLine)
REGISTER_COMPONENT(MapDirection)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

engine::RectTransform* Rect(GameObject* o) { return o ? &engine::RectTransform::Of(*o) : nullptr; }

// With both anchors on the canvas origin and the pivot in the middle, anchoredPosition is the
// plain canvas position of the object's centre. CanvasPoint relies on this: it reads a true canvas
// point for objects that were placed here.
void PlaceAt(GameObject* o, Vec2 canvas) {
    if (auto* r = Rect(o)) {
        r->anchor = engine::RectTransform::Anchor::none;
        r->anchorMin = r->anchorMax = {0, 0};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = canvas;
    }
}

Vec2 CanvasPoint(GameObject* o) {
    auto* r = Rect(o);
    return r ? r->anchoredPosition : Vec2{0, 0};
}

// The canvas has a fixed height and a width that follows the screen's shape: at 1920 × 1080 and a
// reference height of 720 the scale is 1.5 and the canvas is 1280 × 720.
Vec2 CanvasSize() {
    Vec2 s = engine::Canvas::ScreenSize();
    float scale = s.y / engine::Canvas::kReferenceHeight;
    return {s.x / scale, engine::Canvas::kReferenceHeight};
}

}  // namespace

// ---- the manager

void DirectManager::Awake() { instance_ = this; }

void DirectManager::OnDestroy() {
    // The test matters when a newer manager has already taken the place: the old one's end must
    // not clear it.
    if (instance_ == this) instance_ = nullptr;
}

Vec2 DirectManager::ToCanvas(Vec3 world) const {
    engine::Camera* cam = CameraManager::GetCamera("main");
    if (!cam) return {world.x, world.y};
    Vec2 screen = cam->WorldToScreen(Vec2{world.x, world.y});
    Vec2 s = engine::Canvas::ScreenSize();
    // Pixels to canvas units, the same ratio as in CanvasSize: on a screen 1080 high, pixel (960,
    // 540) becomes (640, 360).
    return screen * (engine::Canvas::kReferenceHeight / s.y);
}

// On a 1280 × 720 canvas the default insets leave x from 44 to 1236 and y from 96 to 588, so
// (-100, 300) gives (44, 300). The insets must leave room between them, since std::clamp needs its
// low bound not above its high one.
Vec2 DirectManager::GetClosetPoint(Vec2 p) const {
    Vec2 size = CanvasSize();
    return {std::clamp(p.x, boundMin.x, size.x - boundMax.x), std::clamp(p.y, boundMin.y, size.y - boundMax.y)};
}

// Being inactive is what marks a pooled marker as free; Direct::TurnOff gives it back that way. A
// new one is made when none is free, and null comes back when there is no template or it can't be
// made.
GameObject* DirectManager::TakeMarker() {
    for (engine::ObjectId id : pool_)
        if (GameObject* o = engine::Scene::Get(id); o && !o->activeSelf()) {
            o->SetActive(true);
            return o;
        }
    if (directSource.empty()) return nullptr;
    GameObject* o = engine::Content::Get().Instantiate(scene(), directSource.name, &gameObject());
    if (o) pool_.push_back(o->id());
    return o;
}

std::vector<Direct*> DirectManager::markers() const {
    std::vector<Direct*> out;
    for (engine::ObjectId id : directObjs)
        if (GameObject* o = engine::Scene::Get(id))
            if (auto* d = o->Get<Direct>()) out.push_back(d);
    return out;
}

void DirectManager::CallDirect(const std::vector<WaveEntrance>& entrances) {
    // The last wave's markers go back to the pool first, so that TakeMarker can hand them out
    // again below.
    ClearDirect();
    // Set even if no entrance yields a marker, so ClearDirect still does its work then.
    action = true;
    std::vector<Direct*> edgeTopBottom, edgeSides;
    for (const WaveEntrance& e : entrances) {
        if (!e.lane || e.lane->empty()) continue;
        GameObject* o = TakeMarker();
        auto* d = o ? o->Get<Direct>() : nullptr;
        if (!d) continue;
        o->transform.SetLocalScale({1, 1});
        d->SetTime(GameSetup::timeNextWave());
        d->SetType(e.type);
        d->SetData(e.enemies);
        d->SetPath(*e.lane);
        // A pooled marker still carries its last wave's state; an old anchor would pull it toward
        // a marker it no longer belongs with.
        d->transAnchor = {};
        d->dirAnchor = {0, 0};
        d->Select(false);
        directObjs.push_back(o->id());
        Vec3 at = d->entrance;
        // In world units: an entrance at (3, 7) belongs to the top and bottom edges, one at (12,
        // 7) to the sides. The bounds are strict, so x = 10 counts as a side.
        bool topBottom = at.x > -10 && at.x < 10 && (at.y < -5 || at.y > 5);
        (topBottom ? edgeTopBottom : edgeSides).push_back(d);
    }
    std::stable_sort(edgeTopBottom.begin(), edgeTopBottom.end(),
                     [](Direct* a, Direct* b) { return a->entrance.x < b->entrance.x; });
    std::stable_sort(edgeSides.begin(), edgeSides.end(), [](Direct* a, Direct* b) { return a->entrance.y > b->entrance.y; });
    // Each marker hangs on the one before it in sorted order; the first has no anchor. The push
    // goes toward the middle of the map: after a marker at x = -6 the next is kept to its right,
    // after one at x = 4 to its left.
    for (size_t i = 1; i < edgeTopBottom.size(); ++i) {
        edgeTopBottom[i]->transAnchor = edgeTopBottom[i - 1]->gameObject().id();
        edgeTopBottom[i]->dirAnchor = {edgeTopBottom[i - 1]->entrance.x < 0 ? 1.f : -1.f, 0};
    }
    for (size_t i = 1; i < edgeSides.size(); ++i) {
        edgeSides[i]->transAnchor = edgeSides[i - 1]->gameObject().id();
        // Here y is still the world's, upwards: after a marker in the upper half the direction is
        // -1, which Place turns into further down the canvas.
        edgeSides[i]->dirAnchor = {0, edgeSides[i - 1]->entrance.y < 0 ? 1.f : -1.f};
    }
    // Placed in the order of their chains, so each finds its anchor already in place.
    directObjs.clear();
    for (Direct* d : edgeTopBottom) directObjs.push_back(d->gameObject().id());
    for (Direct* d : edgeSides) directObjs.push_back(d->gameObject().id());
    for (Direct* d : markers()) d->Place();
}

void DirectManager::ClearDirect() {
    if (directObjs.empty() && !action) return;
    action = false;
    // The panel closes while its marker is still active. direct() passes over an inactive marker,
    // so after TurnOff the highlight and scale would not be reset here.
    DirectShowEnemies::Show(nullptr);
    for (Direct* d : markers()) d->TurnOff();
    directObjs.clear();
}

// ---- one marker

void Direct::SetType(MovementType movement) {
    type = movement;
    size_t i = size_t(movement);
    // A movement type beyond the list takes the last icon: with three icons, value 3 shows the
    // third.
    if (GameObject* o = gameObject().Find(imageUI))
        if (auto* img = o->Get<engine::Image>(); img && !icons.empty()) img->image = icons[std::min(i, icons.size() - 1)];
}

void Direct::SetPath(const std::vector<Vec3>& lane) {
    // A copy, so the marker and its line do not depend on the wave's lane staying alive.
    points = lane;
    entrance = lane.empty() ? Vec3{0, 0, 0} : lane.front();
}

void Direct::Select(bool on) {
    selected = on;
    if (GameObject* s = gameObject().Find(selectObj)) s->SetActive(on);
    // The scale goes to the body alone; Place fits the arrow's distance to it separately.
    scale_ = on ? 1.f : 0.7f;
    if (GameObject* b = gameObject().Find(bodyObj)) b->transform.SetLocalScale({scale_, scale_});
}

void Direct::TurnOff() {
    transAnchor = {};
    selected = false;
    gameObject().SetActive(false);
}

Vec2 Direct::position() const { return CanvasPoint(&gameObject()); }

Vec2 Direct::target() const {
    DirectManager* m = DirectManager::Instance();
    return m ? m->ToCanvas(entrance) : Vec2{entrance.x, entrance.y};
}

bool Direct::arrowShown() const {
    GameObject* a = gameObject().Find(directionObj);
    return a && a->activeSelf();
}

float Direct::fill() const {
    GameObject* o = gameObject().Find(load);
    auto* img = o ? o->Get<engine::Image>() : nullptr;
    return img ? img->fillAmount : 0;
}

// Starts from the frame point nearest the entrance, moves it clear of the anchor marker, then
// points the arrow from there to the entrance. It is run again each frame, so the marker keeps up
// when the camera moves.
void Direct::Place() {
    DirectManager* m = DirectManager::Instance();
    if (!m) return;
    const float unit = m->unit;
    Vec2 p = target();
    Vec2 at = m->GetClosetPoint(p);
    if (GameObject* a = engine::Scene::Get(transAnchor); a && a->activeSelf()) {
        Vec2 anchor = CanvasPoint(a);
        // With a unit of 64 the gap is 76.8. For an anchor at y = 200 and a downward push, a
        // marker that wants y = 230 goes to 276.8, while one that wants 300 stays there.
        const float gap = 1.2f * unit;
        // dirAnchor is up-positive; the canvas runs downward.
        if (dirAnchor.y < 0) at.y = std::max(at.y, anchor.y + gap);
        if (dirAnchor.y > 0) at.y = std::min(at.y, anchor.y - gap);
        if (dirAnchor.x > 0) at.x = std::max(at.x, anchor.x + gap);
        if (dirAnchor.x < 0) at.x = std::min(at.x, anchor.x - gap);
    }
    PlaceAt(&gameObject(), at);

    GameObject* arrow = gameObject().Find(directionObj);
    if (!arrow) return;
    Vec2 d = p - at;
    float len = glm::length(d);
    // A marker within half a unit (32 by default) of its entrance needs no arrow. The early return
    // also keeps a zero length out of the division below.
    bool show = len > 0.5f * unit;
    if (arrow->activeSelf() != show) arrow->SetActive(show);
    if (!show) return;
    Vec2 dir = d / len;
    // The arrow moves in with the smaller body: 44 when selected, about 36.7 when not.
    float radius = arrowRadius * (selected ? 1.f : 75.f / 90.f);
    if (auto* r = Rect(arrow)) {
        r->anchor = engine::RectTransform::Anchor::center;
        r->anchoredPosition = dir * radius;
    }
    // Clockwise from up, on a canvas whose y runs down.
    float angle = std::atan2(dir.x, -dir.y) * 180.f / 3.14159265f;
    // Right is 90 degrees and octant 2; left is -90 and octant -2, which the next line wraps to 6,
    // since % keeps the sign in C++.
    int octant = int(std::lround(angle / 45.f));
    octant = ((octant % 8) + 8) % 8;
    if (auto* img = arrow->Get<engine::Image>(); img && arrows.size() == 8) img->image = arrows[size_t(octant)];
}

// The fill grows as time runs out: with 30 of 40 seconds left it is 0.25. This drives the picture
// alone; reaching zero does not call the wave here.
void Direct::Update() {
    if (t <= 0) return;
    t -= engine::Time::deltaTime;
    if (GameObject* o = gameObject().Find(load))
        if (auto* img = o->Get<engine::Image>()) img->fillAmount = time > 0 ? std::clamp(1 - t / time, 0.f, 1.f) : 1.f;
}

void Direct::LateUpdate() {
    // The first marker of a chain places itself; the others follow their anchors, which the manager's
    // order has placed first.
    Place();
}

void Direct::OnPointerClick(engine::PointerEventData& e) {
    e.used = true;
    PlaySound("click_select");
    DirectShowEnemies::Show(this);
}

// ---- the panel

void DirectShowEnemies::Awake() { instance_ = this; }

void DirectShowEnemies::Start() {
    // Hidden until a marker is selected; it starts shown so that it is reachable from the first frame.
    if (GameObject* b = gameObject().Find(buttonCall))
        if (auto* button = b->Get<engine::Button>()) button->onClick.push_back([] { Select(); });
    // If a marker was selected before Start ran, the panel stays open.
    if (!direct()) gameObject().SetActive(false);
}

void DirectShowEnemies::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

// Null as soon as the marker is switched off or gone, which is how LateUpdate learns that the
// panel must close.
Direct* DirectShowEnemies::direct() const {
    GameObject* o = engine::Scene::Get(direct_);
    return o && o->activeSelf() ? o->Get<Direct>() : nullptr;
}

// A different marker takes over the selection, null drops it, and the marker already selected
// calls the wave. The old selection is read first, because the cases are told apart by comparing
// with it.
void DirectShowEnemies::Show(Direct* d) {
    DirectShowEnemies* p = instance_;
    if (!p) return;
    Direct* selected = p->direct();
    if (selected) selected->Select(false);
    if (d) d->Select(true);
    if (d != selected) {
        p->direct_ = d ? d->gameObject().id() : engine::ObjectId{};
    } else if (d) {
        // The selection is dropped before the wave is called, so if the call leads back into Show,
        // it finds nothing selected and cannot call a second time.
        d->Select(false);
        p->direct_ = {};
        if (BattleLinks::callNextWave) BattleLinks::callNextWave();
        d = nullptr;
    }
    // Asks direct() again instead of using the argument, so the panel matches whatever is selected
    // after the call.
    p->Setup(p->direct());
}

void DirectShowEnemies::Select() {
    if (!instance_) return;
    // Passing the selected marker lands in Show's second-tap case, so the button calls the wave.
    if (Direct* d = instance_->direct()) Show(d);
}

// Counts active children, because Setup hides spare rows and leaves them in the list.
int DirectShowEnemies::rows() const {
    GameObject* list = gameObject().Find(enemyListTrans);
    if (!list) return 0;
    int n = 0;
    for (GameObject* c : list->children())
        if (c->activeSelf()) ++n;
    return n;
}

void DirectShowEnemies::Setup(Direct* d) {
    GameObject* line = engine::Scene::Get(line_);
    if (!d) {
        gameObject().SetActive(false);
        if (line) line->SetActive(false);
        line_ = {};
        return;
    }
    gameObject().SetActive(true);
    if (auto* anim = Get<HudAnim>()) anim->Play("Pop");
    justShown_ = true;
    GameObject* list = gameObject().Find(enemyListTrans);
    if (list)
        for (GameObject* c : list->children()) c->SetActive(false);
    std::vector<std::pair<const EnemyDatabase*, int>> kinds(d->enemyDatas.begin(), d->enemyDatas.end());
    // The map is ordered by pointer, which says nothing to the player, so the kinds are copied out
    // and sorted by health.
    std::stable_sort(kinds.begin(), kinds.end(), [](auto& a, auto& b) { return a.first->data.maxHp < b.first->data.maxHp; });
    size_t i = 0;
    for (auto& [db, count] : kinds) {
        GameObject* row = nullptr;
        if (list && i < list->children().size()) row = list->children()[i];
        else if (list && !enemyItemSource.empty())
            row = engine::Content::Get().Instantiate(scene(), enemyItemSource.name, list);
        ++i;
        if (!row) continue;
        row->SetActive(true);
        if (auto* item = row->Get<EnemyItem>()) item->Setup(db->smallIcon, count);
    }
    // The panel's height follows its rows.
    if (auto* r = Rect(&gameObject())) r->sizeDelta.y = 104 + 52 * float(std::max<size_t>(1, kinds.size()));
    if (!line) {
        DirectManager* m = DirectManager::Instance();
        if (m && !m->directLineSource.empty()) line = engine::Content::Get().Instantiate(scene(), m->directLineSource.name);
        line_ = line ? line->id() : engine::ObjectId{};
    }
    if (line) {
        line->SetActive(true);
        if (auto* l = line->Get<DirectLine>()) l->SetPath(d->points);
    }
    // Comes after the height is set, since Follow uses the panel's size to place it.
    Follow();
}

void DirectShowEnemies::Follow() {
    Direct* d = direct();
    auto* r = Rect(&gameObject());
    if (!d || !r) return;
    Vec2 at = d->position();
    Vec2 size = CanvasSize();
    Vec2 half = r->sizeDelta * 0.5f;
    const float gap = 44;
    // Measured from the screen's centre with y upwards. On a 1280 × 720 canvas a marker at (44,
    // 300) gives x = -596, beyond the quarter at -320, so the panel opens to its right. The sides
    // are tested first and win in the corners.
    Vec2 rel{at.x - size.x / 2, size.y / 2 - at.y};
    Vec2 p = at;
    if (rel.x < -size.x / 4) p.x = at.x + half.x + gap;
    else if (rel.x > size.x / 4) p.x = at.x - half.x - gap;
    else if (rel.y < -size.y / 4) p.y = at.y - half.y - gap;
    else if (rel.y > size.y / 4) p.y = at.y + half.y + gap;
    // Kept on the screen, below the counters.
    p.x = std::clamp(p.x, half.x + 8, size.x - half.x - 8);
    // With three kinds the panel is 260 high, so its centre stays between y = 202 and 582 on a
    // canvas 720 high.
    p.y = std::clamp(p.y, half.y + topClear, size.y - half.y - 8);
    PlaceAt(&gameObject(), p);
}

void DirectShowEnemies::LateUpdate() {
    if (!direct()) {
        Setup(nullptr);
        return;
    }
    Follow();
    // The release that opened the panel may still be seen in this frame; skipping one pass keeps
    // it from closing the panel at once.
    if (justShown_) {
        justShown_ = false;
        return;
    }
    if (PhaseInput::IsTouchUp() && !PhaseInput::IsPointerOverGameObject()) Show(nullptr);
}

// ---- a row

void EnemyItem::Setup(const engine::SpriteRef& iconSpr, int count) {
    if (GameObject* o = gameObject().Find(icon))
        if (auto* img = o->Get<engine::Image>()) img->image = iconSpr;
    if (GameObject* o = gameObject().Find(countText))
        if (auto* t = o->Get<engine::Text>()) t->text = fmt::format("x{}", count);
}

// ---- the lane line

void DirectLine::SetPath(const std::vector<Vec3>& points) {
    points_.clear();
    lengths_.clear();
    for (const Vec3& p : points) points_.push_back({p.x, p.y, p.z + 1});
    float total = 0;
    // lengths_[i] is the distance along the lane from its start to point i, flat in x and y:
    // points (0, 0), (3, 4), (3, 10) give 0, 5, 11. The first 0 is there even for an empty lane.
    lengths_.push_back(0);
    for (size_t i = 1; i < points_.size(); ++i) {
        total += glm::length(Vec2{points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y});
        lengths_.push_back(total);
    }
    offset_ = 0;
    // Lays the chevrons on the new lane at once, so those of the last lane are not left standing
    // until the next pass.
    LateUpdate();
}

void DirectLine::LateUpdate() {
    offset_ += speed * float(engine::Time::unscaledDeltaTime);
    // After one spacing each chevron stands where the next one began, so the jump back is not
    // seen: at 0.7 spacing an offset of 0.75 becomes 0.05.
    if (offset_ > spacing) offset_ = std::fmod(offset_, spacing);
    float total = lengths_.empty() ? 0 : lengths_.back();
    // A lane of 11 units at 0.7 spacing needs 15 + 1 = 16 chevrons. With the cap at 60, a lane
    // longer than about 42 units is marked over its first part. Chevrons beyond the need are kept
    // and switched off below.
    size_t need = spacing > 0 ? std::min<size_t>(size_t(most), size_t(total / spacing) + 1) : 0;
    while (marks_.size() < need) {
        GameObject* o = scene().CreateObject("Chevron", &gameObject());
        auto* s = o->Add<engine::Sprite>();
        s->image = chevron;
        s->sortingLayer = "Road";
        s->order = 50;
        marks_.push_back(o->id());
    }
    // Kept across the loop: s grows with k, so the search never has to go back. Starting at 1
    // keeps seg - 1 valid.
    size_t seg = 1;
    for (size_t k = 0; k < marks_.size(); ++k) {
        GameObject* o = engine::Scene::Get(marks_[k]);
        if (!o) continue;
        float s = offset_ + spacing * float(k);
        bool on = k < need && s < total && points_.size() > 1;
        if (o->activeSelf() != on) o->SetActive(on);
        if (!on) continue;
        while (seg + 1 < lengths_.size() && lengths_[seg] < s) ++seg;
        Vec3 a = points_[seg - 1], b = points_[seg];
        float span = lengths_[seg] - lengths_[seg - 1];
        // With lengths 0, 5, 11 and s = 8, seg is 2 and f is 3 / 6, halfway along the second
        // stretch. Two equal points make a span of 0, and f = 0 avoids the division.
        float f = span > 0 ? (s - lengths_[seg - 1]) / span : 0;
        o->transform.SetPosition(a + (b - a) * f);
        o->transform.SetLocalRotation(std::atan2(b.y - a.y, b.x - a.x) * 180.f / 3.14159265f);
        // Fades in at the entrance and out toward the base.
        if (auto* sp = o->Get<engine::Sprite>()) sp->color.a = std::clamp(std::min(s, total - s) / 1.5f, 0.f, 1.f);
    }
}

// ---- all roads at once

void MapDirection::Awake() { instance_ = this; }

void MapDirection::OnDestroy() {
    if (instance_ == this) instance_ = nullptr;
}

void MapDirection::Show() {
    std::vector<const Lane*> roads = Map::GetRoads();
    size_t i = 0;
    for (const Lane* road : roads) {
        // Skipped roads do not advance i, so the lines in use stay packed at the front of the
        // list.
        if (!road || road->size() < 2) continue;
        // A line that no longer exists is made anew and put back in its own slot.
        GameObject* line = i < lines.size() ? engine::Scene::Get(lines[i]) : nullptr;
        if (!line && !directLineSource.empty()) {
            line = engine::Content::Get().Instantiate(scene(), directLineSource.name);
            if (!line) return;
            if (i < lines.size()) lines[i] = line->id();
            else lines.push_back(line->id());
        }
        if (!line) return;
        ++i;
        line->SetActive(true);
        if (auto* l = line->Get<DirectLine>()) l->SetPath(*road);
    }
    // Lines left over from a showing with more roads are hidden and kept for the next one.
    for (; i < lines.size(); ++i)
        if (GameObject* o = engine::Scene::Get(lines[i])) o->SetActive(false);
}

void MapDirection::Hide() {
    for (engine::ObjectId id : lines)
        if (GameObject* o = engine::Scene::Get(id)) o->SetActive(false);
}

size_t MapDirection::shownLines() const {
    size_t n = 0;
    for (engine::ObjectId id : lines)
        if (GameObject* o = engine::Scene::Get(id); o && o->activeSelf()) ++n;
    return n;
}

}  // namespace redoubt
