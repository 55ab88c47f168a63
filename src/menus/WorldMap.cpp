/*
 * Builds the scrolling map of stages and turns taps on it into a chosen stage and level. The table
 * creates the nodes, and each node draws itself from the saved progress when it starts; the node
 * of the current stage also plays the opening sequence. Focus goes through ViewTarget, which
 * releases the old node, moves the marker, selects the new node and scrolls to it. A focused node
 * lends its level buttons to the table's pivot, which follows the node, so those objects are kept
 * by id instead of by path. A tap on a level of the focused stage starts it after a short delay.
 */
#include "menus/WorldMap.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Effects.h"
#include "foundation/AudioManager.h"
#include "foundation/GameDatas.h"
#include "foundation/Language.h"
#include "foundation/Notices.h"
#include "foundation/ScrollWidgets.h"
#include "foundation/Widgets.h"
#include "menus/MenuScene.h"

namespace redoubt {

REGISTER_COMPONENT(StarsPreview)
REGISTER_COMPONENT(TargetConnection)
REGISTER_COMPONENT(StageLevel)
REGISTER_COMPONENT(StageTargetTable)
REGISTER_COMPONENT(StageTarget)
REGISTER_COMPONENT(BackgroundWorldMap)
REGISTER_COMPONENT(ScrollRectSelectTargetInit)
REGISTER_COMPONENT(ButtonLockStage)

using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

namespace {

// Accepts null, so callers can pass the result of a lookup for an optional part directly.
void Show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

GameObject* Child(const GameObject& from, const std::string& path) { return path.empty() ? nullptr : from.Find(path); }

GameLevel LevelAt(int i) { return static_cast<GameLevel>(i); }

/// The anchored position of an element, or its transform's offset for objects without a rectangle.
Vec2 Anchored(const GameObject& o) {
    if (auto* r = o.Get<RectTransform>()) return r->anchoredPosition;
    return {o.transform.localPosition().x, o.transform.localPosition().y};
}

/// The middle of an element in the canvas's units.
Vec2 Middle(const GameObject& o) {
    if (auto* r = o.Get<RectTransform>()) return r->rect().Center();
    return {o.transform.position().x, o.transform.position().y};
}

}  // namespace

// Each stage before this one counts for a factor that grows by one every five stages and stops at
// 9. Stage 4 needs 3 * 1 = 3 stars, stage 5 needs 4 * 2 = 8, stage 12 needs 11 * 3 = 33, stage 40
// needs 39 * 9 = 351. Stage 1 needs none.
int StarsToUnlockStage(int stage) { return (stage - 1) * (std::min(stage / 5, 8) + 1); }

StageOffer OfferOfStage(int stage, GameLevel level) {
    StageOffer o;
    o.reached = stage >= 1 && stage <= GameDatas::StageCurrent();
    o.stars = GameDatas::Stars();
    o.need = StarsToUnlockStage(stage);
    o.unlocked = GameDatas::IsUnlockStage(stage, level);
    return o;
}

// ---- stars

void StarsPreview::SetValue(int value) {
    for (size_t i = 0; i < starObjs.size(); ++i) Show(Child(gameObject(), starObjs[i]), int(i) < value);
}

// ---- trails

void TargetConnection::Connect(GameObject* s, GameObject* e) {
    // Ids are stored instead of pointers, so a node destroyed later is looked up as null and the
    // trail is left alone.
    start = s ? s->id() : engine::ObjectId{};
    end = e ? e->id() : engine::ObjectId{};
    Connect();
}

void TargetConnection::Connect() {
    GameObject* s = engine::Scene::Get(start);
    GameObject* e = engine::Scene::Get(end);
    auto* own = Get<RectTransform>();
    if (!s || !e || !own) return;
    // The trail lies in its parent node's space: from the node itself to the next node's anchored place.
    Vec2 a = Anchored(*e), b = Anchored(*s);
    lastStart_ = b;
    lastEnd_ = a;
    // LineConnect passes the next node as start and the trail's own node as end, so d points from
    // the own node to its neighbour. Both positions must be in the same parent's space for the
    // difference to hold.
    Vec2 d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The margin is kept free at both ends and the rest is divided by the spacing. With length
    // 200, margin 40 and spacing 20 that is 120 / 20 + 1 = 7 dots. A trail no longer than two
    // margins gets none.
    int n = length > 2 * margin ? int((length - 2 * margin) / spacing) + 1 : 0;
    // Two nodes at the same place give length 0; the fixed direction avoids a division by zero.
    Vec2 dir = length > 0 ? d / length : Vec2{1, 0};
    // A copy of the list, since new dots are added as children while the loop runs. Existing dots
    // are used again and surplus ones hidden, so repeated calls do not pile up objects.
    std::vector<GameObject*> dots = gameObject().children();
    for (int i = 0; i < std::max<int>(n, int(dots.size())); ++i) {
        GameObject* dot = i < int(dots.size()) ? dots[i] : nullptr;
        if (i >= n) {
            if (dot) dot->SetActive(false);
            continue;
        }
        if (!dot) {
            dot = scene().CreateObject("Dot", &gameObject());
            auto* r = dot->Add<RectTransform>();
            r->anchor = RectTransform::Anchor::center;
            r->sizeDelta = {dotSize, dotSize};
            auto* img = dot->Add<engine::Image>();
            img->shape = engine::Image::Shape::circle;
            img->raycastTarget = false;
            // A dark rim and a shadow to the lower right keep the trail legible on any world's ground.
            img->edgeColor = dotEdge;
            img->edgeWidth = 2;
            img->shadowColor = {0, 0, 0, 0.45f};
            img->shadowOffset = {2, 3};
        }
        dot->SetActive(true);
        // The dots are spread to fill the span exactly, so the real gap can exceed the spacing: a
        // span of 130 with 7 dots puts them about 21.7 apart. A single dot goes to the middle,
        // which also avoids dividing by n - 1 = 0.
        float t = margin + (n > 1 ? (length - 2 * margin) * float(i) / float(n - 1) : (length - 2 * margin) / 2);
        Vec2 p = dir * t;
        dot->Get<RectTransform>()->anchoredPosition = p;
        dot->Get<engine::Image>()->color = active_ ? ColorActive : ColorInActive;
    }
    shown_ = n;
}

void TargetConnection::SetColor(bool active) {
    // Remembered so that dots created by a later Connect take the same colour.
    active_ = active;
    for (GameObject* dot : gameObject().children())
        if (auto* img = dot->Get<engine::Image>()) img->color = active ? ColorActive : ColorInActive;
}

void TargetConnection::LateUpdate() {
    GameObject* s = engine::Scene::Get(start);
    GameObject* e = engine::Scene::Get(end);
    if (!s || !e) return;
    // The trail is laid again when either node has moved since the last Connect, for example after
    // SortTarget has placed the nodes anew.
    if (Anchored(*s) != lastStart_ || Anchored(*e) != lastEnd_) Connect();
}

// ---- level buttons

void StageLevel::Show(const std::string& path, bool on) const { redoubt::Show(Child(gameObject(), path), on); }

void StageLevel::Setup(bool isUnlock, int stars, GameLevel level) {
    Show(lockObj, !isUnlock);
    gameLevel = level;
    unlocked = isUnlock;
    if (stars > 2)
        Show(passObj, isUnlock);
    else
        Show(PlayObj, isUnlock);
    for (size_t i = 0; i < starObjs.size(); ++i) Show(starObjs[i], int(i) < stars);
}

void StageLevel::Ping() { Show(targetObj, true); }

// Returns false and changes nothing on a locked level; StageTarget::Select uses that answer to
// fall back to the level before it.
bool StageLevel::PingLoop(bool active) {
    if (!unlocked) return false;
    Show(targetLoopObj, active);
    Show(PlayObj, active);
    return true;
}

// ---- the table

void StageTargetTable::Awake() {
    // The nodes go before the focus brackets and the pivot, so the focused plates draw over every node.
    GameObject* focus = Child(gameObject(), targetSelected);
    GameObject* pivot = Child(gameObject(), Pivot);
    // With an empty source name nothing is created, and the collection below takes the nodes
    // already present under the table.
    for (size_t i = 0; i < nodes.size() && !nodeSource.name.empty(); ++i) {
        GameObject* node = engine::Content::Get().Instantiate(scene(), nodeSource.name, &gameObject());
        // Stopping at the first failure, rather than skipping it, keeps the created stage numbers
        // without gaps.
        if (!node) break;
        node->name = "Stage" + std::to_string(i + 1);
        if (auto* t = node->Get<StageTarget>()) t->stage = int(i + 1);
        if (auto* r = node->Get<RectTransform>()) r->anchoredPosition = nodes[i];
    }
    for (GameObject* o : {focus, pivot})
        if (o) {
            // Detaching and attaching again moves the object to the end of the children. The pivot
            // comes second in the list and so ends up last, above the focus brackets.
            o->SetParent(nullptr, false);
            o->SetParent(&gameObject(), false);
        }
    stageTargets.clear();
    std::vector<StageTarget*> all;
    gameObject().GetAllInChildren(all, true);
    // GetStageTarget finds stage n at index n - 1, so the nodes must be collected in stage order.
    stageTargets = all;
    scrollRect = gameObject().GetInParent<ScrollRectFixed>();
}

StageTarget* StageTargetTable::GetStageTarget(int stage) const {
    if (stage < 1 || stage > int(stageTargets.size())) return nullptr;
    return stageTargets[stage - 1];
}

// This is more than a test: when stars are short it also pushes the notice, so a caller can simply
// stop on false.
bool StageTargetTable::CheckEnoughStar(StageTarget* target) const {
    int need = StarsToUnlockStage(target->stage);
    if (GameDatas::Stars() >= need) return true;
    GameNoticePopup::PushNotice(language::Format(language::LanguageManager::GetText("notice_reqireStarUnlockStage"),
                                                 {std::to_string(need), std::to_string(target->stage), language::TextIcon::star}));
    return false;
}

void StageTargetTable::SelectTarget(StageTarget* target) {
    if (target && CheckEnoughStar(target)) ViewTarget(target);
}

void StageTargetTable::ViewTarget(StageTarget* target) {
    // A node that is already focused is ignored, so the marker, the scroll and the sound do not
    // start again. A node not yet opened by its Setup is refused too.
    if (!target || target == stageTarget || !target->open) return;
    if (stageTarget) stageTarget->Select(false);
    if (GameObject* marker = Child(gameObject(), targetSelected)) {
        if (auto* r = marker->Get<RectTransform>()) r->anchoredPosition = Anchored(target->gameObject());
        marker->SetActive(false);
        marker->SetActive(true);  // its pulse starts again where the focus lands
    }
    target->Select(true);
    stageTarget = target;
    Reveal(target);
    AudioManager::PlaySoundStatic("click_select");
}

void StageTargetTable::Reveal(StageTarget* target, bool glide) {
    if (!scrollRect || !target) return;
    auto* view = scrollRect->gameObject().Get<RectTransform>();
    auto* content = Get<RectTransform>();
    if (!view || !content) return;
    float viewWidth = view->rect().w;
    float x = Anchored(target->gameObject()).x;
    // Centres the node but keeps the content's edges out of the view. With a view of 1000 and
    // content of 3000 the range is -2000 to 0: a node at 1800 gives -1300, one at 200 would give
    // 300 and is held at 0, one at 2900 is held at -2000. Content narrower than the view makes
    // both bounds 0; the inner min also keeps the lower bound from passing the upper, which clamp
    // requires.
    float goal = std::clamp(viewWidth / 2 - x, std::min(0.f, viewWidth - content->sizeDelta.x), 0.f);
    if (glide)
        scrollRect->SetContentLocalPosition({goal, content->anchoredPosition.y, 0});
    else
        content->anchoredPosition.x = goal;
}

void StageTargetTable::SelectLevel(StageTarget* target, StageLevel* level) {
    if (!CheckEnoughStar(target)) return;
    // The first tap on a level of an unfocused stage just moves the focus there; a further tap is
    // needed to choose the level.
    if (target != stageTarget) {
        SelectTarget(target);
        return;
    }
    if (!level->unlocked) {
        AudioManager::PlaySoundStatic("click_fail");
        RefusalShake::Refuse(&level->gameObject());
        return;
    }
    level->Ping();
    // A second tap within the delay replaces the pending choice, so one stage is opened, not two.
    if (selectLevel_) StopRoutine(selectLevel_);
    selectLevel_ = StartRoutine(IESelectStage(target->stage, level->gameLevel));
}

engine::Routine StageTargetTable::IESelectStage(int stage, GameLevel level) {
    co_await engine::Seconds(0.3f);
    // Cleared once the wait is over, so a later tap does not try to stop a routine that has done
    // its work.
    selectLevel_ = {};
    GameMenu_Controller::SelectStage(stage, level);
    AudioManager::PlaySoundStatic("click_buttonSelectStage");
}

void StageTargetTable::SetInteractable(bool on) {
    interactable = on;
    if (auto* g = Get<engine::CanvasGroup>()) g->blocksRaycasts = on;
}

void StageTargetTable::SortTarget() {
    auto& kids = gameObject().children();
    int sign = 1;
    auto& rng = *engine::Services::random;
    for (size_t k = 1; k < kids.size(); ++k) {
        auto* prev = kids[k - 1]->Get<RectTransform>();
        auto* cur = kids[k]->Get<RectTransform>();
        if (!prev || !cur) continue;
        // The x position builds on the previous child, 300 to 400 further along, while y is
        // measured from zero and alternates in sign, which gives a zigzag. The first child keeps
        // its place and anchors the row.
        cur->anchoredPosition = {prev->anchoredPosition.x + float(rng.Range(300, 400)), float(sign * rng.Range(0, 350))};
        sign = -sign;
    }
}

void StageTargetTable::Update() {
    if (!stageTarget) return;
    // Following the node each frame keeps the borrowed level objects over it, since they sit at
    // the pivot's origin.
    if (GameObject* pivot = Child(gameObject(), Pivot))
        if (auto* r = pivot->Get<RectTransform>()) r->anchoredPosition = Anchored(stageTarget->gameObject());
}

// ---- a node

GameObject* StageTarget::Part(const std::string& path) const { return Child(gameObject(), path); }

void StageTarget::Awake() {
    mapTargetTable = gameObject().GetInParent<StageTargetTable>();
    // The ids are taken while the parts still lie under the node; once Reparent moves them to the
    // pivot, their paths from the node no longer resolve.
    if (GameObject* o = Part(levelObj)) levelObj_ = o->id();
    if (GameObject* o = Part(activeObj)) activeObj_ = o->id();
    if (GameObject* o = Part(currentObj)) currentObj_ = o->id();
    if (auto* b = Get<engine::Button>()) b->onClick.push_back([this] { Select(); });
    // The level buttons are bound here: while focused they lie under the table's pivot, not under the node.
    for (int i = 0; i < int(stageLevels.size()); ++i)
        if (StageLevel* l = StageLevelAt(i))
            if (auto* b = l->gameObject().Get<engine::Button>()) b->onClick.push_back([this, l] { SelectLevel(l); });
}

StageLevel* StageTarget::StageLevelAt(int i) const {
    if (i < 0 || i >= int(stageLevels.size())) return nullptr;
    GameObject* o = Part(stageLevels[i]);
    // When the buttons lie under the pivot, the search starts at the level object with the first
    // path segment removed: "Levels/Easy" becomes "Easy". A path without a slash stays whole,
    // because npos + 1 wraps to 0.
    if (!o) o = engine::Scene::Get(levelObj_) ? engine::Scene::Get(levelObj_)->Find(stageLevels[i].substr(stageLevels[i].find('/') + 1)) : nullptr;
    return o ? o->Get<StageLevel>() : nullptr;
}

StageLevel* StageTarget::GetStageLevel(GameLevel level) const {
    for (int i = 0; i < int(stageLevels.size()); ++i)
        if (StageLevel* l = StageLevelAt(i); l && l->gameLevel == level) return l;
    return nullptr;
}

void StageTarget::Select() {
    if (!mapTargetTable) return;
    // A stage not reached yet cannot be focused; a tap on it is answered where it was made (a stage short of
    // stars says so in its notice instead).
    if (!open && mapTargetTable->CheckEnoughStar(this)) {
        AudioManager::PlaySoundStatic("click_fail");
        RefusalShake::Refuse(&gameObject());
        return;
    }
    mapTargetTable->SelectTarget(this);
}

void StageTarget::Reparent(bool underPivot) {
    GameObject* pivot = mapTargetTable ? Child(mapTargetTable->gameObject(), mapTargetTable->Pivot) : nullptr;
    // Without a table or pivot the parts stay with the node, so focusing still works, just without
    // the raised drawing order.
    GameObject* parent = underPivot && pivot ? pivot : &gameObject();
    for (engine::ObjectId id : {levelObj_, activeObj_, currentObj_}) {
        GameObject* o = engine::Scene::Get(id);
        if (!o) continue;
        if (o->parent() != parent) o->SetParent(parent, false);
        // The local offset is reset because the pivot and the node share a position; an old offset
        // would shift the buttons.
        if (auto* r = o->Get<RectTransform>()) r->anchoredPosition = {0, 0};
    }
}

void StageTarget::Select(bool selected) {
    _selected = selected;
    GameObject* levels = engine::Scene::Get(levelObj_);
    GameObject* large = levels ? levels->Find("Large") : Part(levelLargeObj);
    GameObject* small = levels ? levels->Find("Small") : Part(levelSmallObj);
    Show(large, selected);
    Show(small, !selected);
    Reparent(selected);
    for (int i = 0; i < 3; ++i) {
        // The hint goes to the first level without stars. With stars 3, 0, 0 that is index 1; if
        // it is still locked, PingLoop returns false and index 0 takes the hint instead. When all
        // three levels have stars, nothing is hinted.
        if (GameDatas::GetStarsStage(stage, LevelAt(i)) != 0) continue;
        StageLevel* l = StageLevelAt(i);
        if (l && !l->PingLoop(selected))
            if (StageLevel* prev = StageLevelAt(std::max(i - 1, 0))) prev->PingLoop(selected);
        break;
    }
}

void StageTarget::SelectLevel(StageLevel* level) {
    if (mapTargetTable) mapTargetTable->SelectLevel(this, level);
    _selected = true;
    Reparent(true);
}

// The progress is a parameter, not read from the save, so that IEStart can first draw the map one
// stage behind. With 5 passed in, stage 4 shows as active, 5 as current and 6 as not reached.
void StageTarget::Setup(int stageCurrent) {
    for (auto& path : stageTexts)
        if (GameObject* o = Part(path))
            if (auto* t = o->Get<engine::Text>()) t->text = std::to_string(stage);
    Show(engine::Scene::Get(currentObj_), stage == stageCurrent);
    Show(engine::Scene::Get(activeObj_), stage < stageCurrent);
    Show(Part(inativeObj), stage > stageCurrent);
    Show(engine::Scene::Get(levelObj_), stage <= stageCurrent);
    open = stage <= stageCurrent;
    // Switched on before connecting, because LineConnect hides the trail again when no node
    // follows.
    if (GameObject* l = Part(line)) l->SetActive(true);
    LineConnect();
    for (int i = 0; i < 3; ++i)
        if (StageLevel* l = StageLevelAt(i))
            l->Setup(GameDatas::IsUnlockStage(stage, LevelAt(i)), GameDatas::GetStarsStage(stage, LevelAt(i)), LevelAt(i));
    GameObject* levels = engine::Scene::Get(levelObj_);
    for (int i = 0; i < int(starLevels.size()); ++i) {
        GameObject* o = Part(starLevels[i]);
        if (!o && levels) o = levels->Find(starLevels[i].substr(starLevels[i].find('/') + 1));
        if (auto* s = o ? o->Get<StarsPreview>() : nullptr) s->SetValue(GameDatas::GetStarsStage(stage, LevelAt(i)));
    }
    if (GameObject* l = Part(line))
        if (auto* c = l->Get<TargetConnection>()) c->SetColor(stageCurrent >= stage);
}

void StageTarget::LineConnect() {
    GameObject* l = Part(line);
    auto* c = l ? l->Get<TargetConnection>() : nullptr;
    GameObject* parent = gameObject().parent();
    if (!c || !parent) return;
    auto& sib = parent->children();
    // Sibling order decides which node comes next, so the nodes must stand in stage order under
    // their parent.
    auto it = std::find(sib.begin(), sib.end(), &gameObject());
    // The next node among the siblings (the pivot and the marker are not nodes).
    for (++it; it != sib.end(); ++it)
        if ((*it)->Get<StageTarget>()) {
            c->Connect(*it, &gameObject());
            return;
        }
    l->SetActive(false);
}

engine::RoutineId StageTarget::ShowUnlockNewLevel() { return StartRoutine(IEUnlockLevel()); }

// Counts down from index 2, so just the highest unlocked level plays its unlock. The flag stays
// set for another second, and the opening sequence waits on unlockingLevel before it moves on.
engine::Routine StageTarget::IEUnlockLevel() {
    unlocking_ = true;
    co_await engine::EndOfFrame();
    for (int i = 2; i >= 0; --i)
        if (StageLevel* l = StageLevelAt(i); l && l->unlocked) {
            l->ShowUnlock();
            break;
        }
    co_await engine::Seconds(1);
    unlocking_ = false;
}

void StageTarget::Start() { StartRoutine(IEStart()); }

engine::Routine StageTarget::IEStart() {
    int c = GameDatas::StageCurrent();
    StageTargetTable* table = mapTargetTable;
    if (stage != c) {
        Setup(c);
        co_return;
    }
    // A newly reached stage: with 6 saved as last shown and progress at 7, node 7 runs this once.
    // It draws itself as not reached, lets stage 6 take the focus and play its unlock, and then
    // opens itself below.
    if (GameDatas::StageUnlockCurrent() < c && stage > 2) {
        opening = true;
        // Saved before the sequence plays, so the next visit goes straight to the plain branch.
        GameDatas::SetStageUnlockCurrent(stage);
        if (table) table->SetInteractable(false);
        Setup(c - 1);
        StageTarget* previous = table ? table->GetStageTarget(c - 1) : nullptr;
        if (previous) {
            table->ViewTarget(previous);
            previous->ShowUnlockNewLevel();
            co_await engine::Until([previous] { return !previous->unlockingLevel(); });
        }
    } else if (stage == 2) {
        opening = true;
        if (table) table->SetInteractable(false);
        co_await engine::Seconds(1);
    } else {
        Setup(c);
        // Placed without a glide, so the map already stands at the current stage before the focus
        // arrives.
        if (table) table->Reveal(this, false);
        co_await engine::Seconds(0.5f);
        if (table) table->ViewTarget(this);
        co_return;
    }
    opening = false;
    // Both branches that switch input off continue to this point; the branch that leaves early has
    // not touched it.
    if (table) table->SetInteractable(true);
    // Setup(c - 1) left this node closed, and ViewTarget refuses closed nodes, so it has to be
    // drawn with the real progress before it can take the focus.
    Setup(c);
    co_await engine::Seconds(0.5f);
    if (table) table->ViewTarget(this);
}

// ---- the far ground

void BackgroundWorldMap::Start() {
    GameObject* t = scene().Find(target);
    // The target's position at the start is the zero point for the movement; without a target,
    // LateUpdate does nothing.
    startPos_ = t ? Anchored(*t) : Vec2{0, 0};
    base_ = transform().localPosition();
}

void BackgroundWorldMap::LateUpdate() {
    GameObject* t = scene().Find(target);
    if (!t) return;
    Vec2 p = Anchored(*t);
    // With intensity 0.001 and width 500, a target moved by -100 gives an offset of 0.1 and puts
    // the ground 50 units to the left. Reckoning from the start position each frame keeps errors
    // from adding up.
    engine::Vec3 offset{-(p.x - startPos_.x) * intensity, -(p.y - startPos_.y) * intensity, 0};
    if (auto* m = Get<ImageMaterial>()) m->mainOffset = offset;
    // Our images do not repeat their texture, so the offset moves the far ground itself.
    transform().SetLocalPosition(base_ - engine::Vec3{offset.x * width, offset.y * width, 0});
}

// ---- scroll start

void ScrollRectSelectTargetInit::Start() {
    if (GameDatas::StageCurrent() != 2) return;
    auto* scroll = Get<ScrollRectFixed>();
    GameObject* t = scene().Find(stageTarget);
    if (!scroll || !t) return;
    Vec2 view = Middle(gameObject());
    Vec2 node = Middle(*t);
    // Just the horizontal distance is passed on: a view centred at 500 and a node at 700 give
    // -196.
    scroll->Force(Vec2{view.x - node.x + 4, 0});
}

// ---- locked menu buttons

void ButtonLockStage::Start() {
    // Read once at the start, so the lock does not follow progress made while the button exists.
    // With LockStage 5, progress 4 is locked and 5 is open.
    isLocked = GameDatas::StageCurrent() < LockStage;
    GameObject* lock = Child(gameObject(), lockObj);
    Show(lock, isLocked);
    if (lock)
        if (auto* b = lock->Get<engine::Button>()) b->onClick.push_back([this] { OnClickLock(); });
}

void ButtonLockStage::OnClickLock() {
    GameNoticePopup::PushNotice(
        language::Format(language::LanguageManager::GetText("notice_unlockHeroByStage"), {std::to_string(LockStage)}));
}

}  // namespace redoubt
