#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/scene/Time.h"
#include "engine/text/Font.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Theme.h"

namespace engine {
namespace {

/// What the router remembers of one pointer between frames. Objects are held by id, so one destroyed
/// meanwhile is noticed, never followed.
struct PointerState {
    int id = 0;
    ObjectId press, click, drag, hover;
    Vec2 pressPosition{0, 0};
    bool overUi = false;
    bool eligibleForClick = false;
    bool dragging = false;
    bool pressUpSent = false;
    bool ended = false;  // went up last frame; kept one frame for IsPointerOverUi
};

struct State {
    std::vector<PointerState> pointers;
    ObjectId selected;
    bool mouseOverUi = false;
    ObjectId mouseHover;
    float pinchStart = 0, pinchLast = 0;
    Vec2 pinchLastCenter{0, 0};
};

State& S() {
    static State s;
    return s;
}

/// Grows each time a handler is called. Routing runs no other code, so while it stands still the interface
/// is as the router last laid it out.
uint64_t handlerCalls = 0;

template <class I>
bool Takes(GameObject* o) {
    for (auto& c : o->components())
        if (!c->destroyed() && c->isActiveAndEnabled() && As<I>(c.get())) return true;
    return false;
}

/// The nearest object, from `o` up through its parents, with a component taking I.
template <class I, class J = I>
GameObject* Handler(GameObject* o) {
    for (; o; o = o->parent())
        if (!o->destroyed() && (Takes<I>(o) || Takes<J>(o))) return o;
    return nullptr;
}

/// Calls every component of `o` that takes I. A handler may add components: those added wait.
template <class I, class F>
void Send(GameObject* o, F&& f) {
    if (!o) return;
    std::vector<I*> targets;
    for (auto& c : o->components())
        if (!c->destroyed() && c->isActiveAndEnabled())
            if (auto* i = As<I>(c.get())) targets.push_back(i);
    if (!targets.empty()) ++handlerCalls;
    for (I* i : targets) f(*i);
}

GameObject* Live(ObjectId id) { return id ? Scene::Get(id) : nullptr; }
ObjectId Id(GameObject* o) { return o ? o->id() : ObjectId{}; }

PointerEventData Data(const Pointer& p, const PointerState& st) {
    PointerEventData e;
    e.pointer = p.id;
    e.position = p.position;
    e.pressPosition = st.pressPosition;
    e.delta = p.delta;
    e.pressed = Live(st.press);
    e.dragging = st.dragging;
    return e;
}

float Scale() { return Canvas::ScreenSize().y / Canvas::kReferenceHeight; }

void Hover(PointerState& st, GameObject* now, PointerEventData& e) {
    GameObject* old = Live(st.hover);
    if (old == now) return;
    st.hover = Id(now);
    if (old) Send<IPointerExit>(old, [&](IPointerExit& h) { h.OnPointerExit(e); });
    if (now) Send<IPointerEnter>(now, [&](IPointerEnter& h) { h.OnPointerEnter(e); });
}

GameObject* RaycastCanvases(Scene& scene, Vec2 screen, bool fresh);

/// The handler count at which routing last laid every canvas out, or kNotLaidOut while the frame's pointers
/// ask for a layout that nobody has looked at yet: the first look lays out (RoutedLook).
constexpr uint64_t kNotLaidOut = UINT64_MAX;
uint64_t routedLayout = kNotLaidOut;

/// The topmost interface object under a point, with the interface as it stands now: every canvas looked at
/// (and laid out where it changed) at the first look after the pointers moved or a handler ran, and as it
/// was at later looks.
GameObject* RoutedLook(Scene& scene, Vec2 screen) {
    if (routedLayout != handlerCalls) {
        for (Canvas* c : Canvas::All(scene)) c->LayoutIfChanged();
        routedLayout = handlerCalls;
    }
    return RaycastCanvases(scene, screen, false);
}

void Down(Scene& scene, const Pointer& p, PointerState& st) {
    GameObject* ui = RoutedLook(scene, p.position);
    GameObject* hit = ui;
    if (!hit && EventSystem::worldHit) hit = EventSystem::worldHit(p.position);
    st.overUi = ui != nullptr;
    st.pressPosition = p.position;
    st.eligibleForClick = true;
    st.dragging = st.pressUpSent = false;
    GameObject* down = Handler<IPointerDown>(hit);
    GameObject* click = Handler<IPointerClick>(hit);
    st.press = Id(down ? down : click);
    st.click = Id(click);
    st.drag = Id(Handler<IBeginDrag, IDrag>(hit));
    EventSystem::SetSelected(down ? down : click);
    PointerEventData e = Data(p, st);
    if (p.id != 0) Hover(st, Handler<IPointerEnter, IPointerExit>(hit), e);
    if (down) Send<IPointerDown>(down, [&](IPointerDown& h) { h.OnPointerDown(e); });
}

void Move(const Pointer& p, PointerState& st) {
    float threshold = EventSystem::dragThreshold * Scale();
    bool beyond = glm::length(p.position - st.pressPosition) >= threshold;
    if (beyond) st.eligibleForClick = false;
    GameObject* drag = Live(st.drag);
    if (!st.dragging && beyond && drag) {
        st.dragging = true;
        PointerEventData e = Data(p, st);
        // The drag takes the pointer: what was pressed lets go now, not at the end.
        if (GameObject* press = Live(st.press); press && press != drag) {
            Send<IPointerUp>(press, [&](IPointerUp& h) { h.OnPointerUp(e); });
            st.pressUpSent = true;
        }
        Send<IBeginDrag>(drag, [&](IBeginDrag& h) { h.OnBeginDrag(e); });
        Send<IDrag>(drag, [&](IDrag& h) { h.OnDrag(e); });
    } else if (st.dragging && drag && p.delta != Vec2{0, 0}) {
        PointerEventData e = Data(p, st);
        Send<IDrag>(drag, [&](IDrag& h) { h.OnDrag(e); });
    }
}

void Up(Scene& scene, const Pointer& p, PointerState& st, bool canClick) {
    PointerEventData e = Data(p, st);
    GameObject* press = Live(st.press);
    if (press && !st.pressUpSent) Send<IPointerUp>(press, [&](IPointerUp& h) { h.OnPointerUp(e); });
    auto under = [&] {
        GameObject* ui = RoutedLook(scene, p.position);
        return ui ? ui : EventSystem::worldHit ? EventSystem::worldHit(p.position) : nullptr;
    };
    if (canClick && st.eligibleForClick)
        if (GameObject* click = Live(st.click); click && Handler<IPointerClick>(under()) == click)
            Send<IPointerClick>(click, [&](IPointerClick& h) { h.OnPointerClick(e); });
    if (st.dragging)
        if (GameObject* drag = Live(st.drag)) Send<IEndDrag>(drag, [&](IEndDrag& h) { h.OnEndDrag(e); });
    st.dragging = false;
    if (p.id != 0) Hover(st, nullptr, e);
    st.ended = true;
}

void UpdatePinch(const Input& input) {
    State& s = S();
    auto& pinch = EventSystem::pinch;
    std::vector<const Pointer*> fingers;
    for (auto& p : input.pointers())
        if (p.id != 0 && p.down) fingers.push_back(&p);
    if (fingers.size() != 2) {
        pinch = {};
        return;
    }
    Vec2 a = fingers[0]->position, b = fingers[1]->position;
    float dist = std::max(1.f, glm::length(a - b));
    Vec2 center = (a + b) / 2.f;
    if (!pinch.active) {
        pinch.active = true;
        s.pinchStart = s.pinchLast = dist;
        s.pinchLastCenter = center;
        pinch.overUi = false;
        for (auto& st : s.pointers)
            if (st.id == fingers[0]->id || st.id == fingers[1]->id) {
                pinch.overUi = pinch.overUi || st.overUi;
                st.eligibleForClick = false;  // a pinch is no tap
            }
    }
    pinch.ratio = dist / s.pinchStart;
    pinch.frameRatio = dist / s.pinchLast;
    pinch.center = center;
    pinch.centerDelta = center - s.pinchLastCenter;
    s.pinchLast = dist;
    s.pinchLastCenter = center;
}

}  // namespace

void EventSystem::Reset() {
    S() = State{};
    pinch = {};
}

namespace {
// The topmost interface object under a point; `fresh` looks at every canvas first, else only at those not
// yet looked at in this frame (each laid out only where it changed).
GameObject* RaycastCanvases(Scene& scene, Vec2 screen, bool fresh) {
    auto canvases = Canvas::All(scene);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (fresh) (*it)->LayoutIfChanged();
        else (*it)->LayoutIfStale();
        if (GameObject* o = (*it)->Raycast(screen)) return o;
    }
    return nullptr;
}
}  // namespace

GameObject* EventSystem::RaycastUi(Scene& scene, Vec2 screen) { return RaycastCanvases(scene, screen, true); }

GameObject* EventSystem::Raycast(Scene& scene, Vec2 screen) {
    if (GameObject* o = RaycastUi(scene, screen)) return o;
    return worldHit ? worldHit(screen) : nullptr;
}

GameObject* EventSystem::selected() { return Live(S().selected); }
void EventSystem::SetSelected(GameObject* o) { S().selected = Id(o); }

bool EventSystem::IsPointerOverUi(int id) {
    for (auto& st : S().pointers)
        if (st.id == id) return st.overUi;
    return id == 0 && S().mouseOverUi;
}

void EventSystem::Process(Scene& scene, const Input& input) {
    State& s = S();
    std::erase_if(s.pointers, [](const PointerState& st) { return st.ended; });
    // Routing needs the layout only when a pointer or the wheel has something to route; a frame without
    // either leaves it to whoever reads a rectangle next. A pointer that moved, or the wheel, looks at the
    // interface as it is now: every canvas is looked at once, at the first look, and again before each
    // later look only if a handler has run since (a drag's handler runs before any look, so its frame looks
    // once, after it); a look lays a canvas out only where it has changed. Still pointers keep the layout of
    // the frame's start.
    bool moving = input.wheel() != 0;
    for (const Pointer& p : input.pointers()) moving = moving || p.phase != PointerPhase::Stationary;
    routedLayout = kNotLaidOut;
    if (!input.pointers().empty() && !moving) {
        for (Canvas* c : Canvas::All(scene)) c->LayoutIfStale();
        routedLayout = handlerCalls;
    }

    for (const Pointer& p : input.pointers()) {
        auto it = std::find_if(s.pointers.begin(), s.pointers.end(), [&](auto& st) { return st.id == p.id; });
        // Down and up within one frame is a tap all the same.
        bool tapped = p.phase == PointerPhase::Ended && it == s.pointers.end() && p.pressTime == Time::unscaledTime;
        if (p.phase == PointerPhase::Began || tapped) {
            if (it == s.pointers.end()) {
                s.pointers.push_back({});
                it = s.pointers.end() - 1;
            }
            *it = PointerState{};
            it->id = p.id;
            Down(scene, p, *it);
            if (!tapped) continue;
        }
        if (it == s.pointers.end()) continue;  // the hovering mouse, or a pointer from before a reset
        if (p.phase == PointerPhase::Moved || p.phase == PointerPhase::Ended) Move(p, *it);
        if (p.phase == PointerPhase::Ended) Up(scene, p, *it, true);
        if (p.phase == PointerPhase::Canceled) Up(scene, p, *it, false);
    }
    UpdatePinch(input);

    // The mouse hovers whether or not its button is down; the wheel goes to what is under it.
    const Pointer* m = input.Get(0);
    if (m || input.wheel() != 0) {
        Vec2 at = m ? m->position : input.mousePosition();
        // Unless a handler has run since the last look, the interface stands as it was laid out then.
        GameObject* ui = RoutedLook(scene, at);
        GameObject* hit = ui ? ui : (worldHit ? worldHit(at) : nullptr);
        PointerEventData e;
        e.position = at;
        if (m) {
            s.mouseOverUi = ui != nullptr;
            PointerState hover;
            hover.hover = s.mouseHover;
            Hover(hover, Handler<IPointerEnter, IPointerExit>(hit), e);
            s.mouseHover = hover.hover;
        }
        if (input.wheel() != 0)
            if (GameObject* target = Handler<IScroll>(hit))
                Send<IScroll>(target, [&](IScroll& h) { h.OnScroll(e, input.wheel()); });
    }
    // Pointers that moved without a look (a finger's drag) still leave the interface laid out this frame.
    if (routedLayout == kNotLaidOut && moving)
        for (Canvas* c : Canvas::All(scene)) c->LayoutIfChanged();
}

// Starts the font library with the engine, and routes pointers after each frame's input.
REGISTER_SYSTEM(Init, 0, [](Engine&) {
    Fonts::Get().Init();
    EventSystem::Reset();
    Theme::Get().Reload();
})
REGISTER_SYSTEM(AfterInput, 0, [](Engine& e) { EventSystem::Process(e.scene(), e.input()); })
REGISTER_SYSTEM(Shutdown, 0, [](Engine&) {
    Fonts::Get().ForgetTextures();
    EventSystem::Reset();
})

}  // namespace engine
