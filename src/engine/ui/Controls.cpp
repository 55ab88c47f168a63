/*
 * Pointer and keyboard events change a control's state here, and the per-frame updates then show
 * that state through tints, scale, anchors and child objects. Selectable holds the shared part:
 * pressed and hovered flags, the check for being interactable, and the spring. The other controls
 * build on it and call its handlers first where they override them. Values may also be written
 * directly, since the updates read them afresh, but only the setters and the pointer or typing
 * paths call the change handlers. Those lists are copied before the calls, so a handler may alter
 * the list it came from.
 */
#include "engine/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Services.h"
#include "engine/scene/Time.h"
#include "engine/text/Utf8.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/Theme.h"

namespace engine {

REGISTER_COMPONENT(Button)
REGISTER_COMPONENT(Toggle)
REGISTER_COMPONENT(Slider)
REGISTER_COMPONENT(TextInput)

// ---- Selectable ---------------------------------------------------------------------------------

void Selectable::Awake() { RectTransform::Of(gameObject()); }

// Records the name before applying it, so an empty style also counts as applied and StyleApplied
// stops asking for a layout. Clearing the style leaves the look the last one gave.
void Selectable::EnsureStyle() {
    if (style == appliedStyle_) return;
    appliedStyle_ = style;
    if (!style.empty()) Theme::Get().ApplyStyle(*this, style);
}

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The groups above, read now: a control asks every frame, and that need not lay the interface out.
    return !gameObject().Get<RectTransform>() || groups_.Interactable(gameObject());
}

// Null when the path finds nothing or the object has no Graphic, so callers test the result.
Graphic* Selectable::targetGraphic() {
    GameObject* o = target.empty() ? &gameObject() : gameObject().Find(target);
    return o ? o->Get<Graphic>() : nullptr;
}

// The router sends nothing to a disabled component, so the exit or release that would clear these
// flags may never arrive. The scale is reset too, or the control could come back half shrunk.
void Selectable::OnDisable() {
    pressed_ = hovered_ = false;
    scale_ = 1;
    velocity_ = 0;
    transform().SetLocalScale({1, 1});
}

void Selectable::Update() {
    bool on = IsInteractable();
    // A press lost this way does not return when the control becomes interactable again under a
    // held pointer.
    if (!on) pressed_ = false;
    // Held but slid off, it shows as let go (and a release there will not click).
    bool down = pressed_ && hovered_;
    if (Graphic* g = targetGraphic()) {
        g->tint = !on ? disabledColor : down ? pressedColor : hovered_ ? hoverColor : normalColor;
        if (greyWhenDisabled) g->grey = !on;
    }
    // The give: a stiff, lightly damped spring towards the pressed or the rest scale.
    float goal = down ? pressedScale : 1.f;
    // Velocity is tested as well because the spring overshoots: it can pass through the goal while
    // still moving.
    if (std::fabs(goal - scale_) > 1e-4f || std::fabs(velocity_) > 1e-4f) {
        float dt = Time::unscaledDeltaTime;
        // Velocity is updated before scale. Pressed from rest at dt 1/60 with goal 0.92, velocity
        // becomes -0.08 * 900 / 60 = -1.2 and scale 0.98; the next frame gives -1.5 and 0.955.
        velocity_ += ((goal - scale_) * 900.f - velocity_ * 30.f) * dt;
        scale_ += velocity_ * dt;
        // Landing exactly on the goal makes the outer test fail from then on, so a resting control
        // stops writing its scale.
        if (std::fabs(goal - scale_) < 1e-4f && std::fabs(velocity_) < 1e-3f) scale_ = goal, velocity_ = 0;
        transform().SetLocalScale({scale_, scale_});
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::OnPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { hovered_ = false; }

// ---- Button -------------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) {
    // Only the tap is checked; Click called from code runs even when the control is not
    // interactable.
    if (IsInteractable()) Click();
}

void Button::Click() {
    UiSounds::Play(clickSound);
    // A handler may add handlers (or destroy this button's board): call the ones there were.
    auto handlers = onClick;
    for (auto& h : handlers)
        if (h) h();
}

// ---- Toggle -------------------------------------------------------------------------------------

void Toggle::SetOn(bool on, bool notify) {
    // Setting the present state calls no handler, and isOn is stored first so handlers already
    // read the new one.
    if (isOn == on) return;
    isOn = on;
    if (notify) {
        auto handlers = onChanged;
        for (auto& h : handlers)
            if (h) h(on);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    UiSounds::Play(clickSound);
    SetOn(!isOn);
}

void Toggle::Update() {
    Selectable::Update();
    if (GameObject* mark = gameObject().Find(checkmark); mark && mark->activeSelf() != isOn) mark->SetActive(isOn);
}

// ---- Slider -------------------------------------------------------------------------------------

float Slider::normalized() const {
    // An empty or reversed range gives 0 and avoids dividing by zero.
    return maxValue > minValue ? Clamp01((value - minValue) / (maxValue - minValue)) : 0.f;
}

void Slider::SetValue(float v, bool notify) {
    // std::clamp needs its bounds in order, hence the min and max for a reversed range.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    // Compared after rounding, so a drag within one whole step stays quiet: 3.2 and 3.4 both
    // become 3.
    if (v == value) return;
    value = v;
    if (notify) {
        auto handlers = onChanged;
        for (auto& h : handlers)
            if (h) h(v);
    }
}

void Slider::SetFromPointer(Vec2 p) {
    if (!IsInteractable()) return;
    Rect r = RectTransform::Of(gameObject()).hitRect();
    // Screen y grows downwards, so a vertical slider flips it: with r.y 100 and r.h 200, a pointer
    // at 150 gives 0.75, or 7.5 in a range of 0 to 10. A rectangle without size gives the minimum.
    float t = vertical ? (r.h > 0 ? 1 - (p.y - r.y) / r.h : 0) : (r.w > 0 ? (p.x - r.x) / r.w : 0);
    SetValue(minValue + Clamp01(t) * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    SetFromPointer(e.position);
}
void Slider::OnBeginDrag(PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

void Slider::LateUpdate() {
    float t = normalized();
    if (GameObject* f = gameObject().Find(fill)) {
        RectTransform& rt = RectTransform::Of(*f);
        // A named anchor would override the anchorMin and anchorMax set below.
        rt.anchor = RectTransform::Anchor::none;
        // At t 0.25 the vertical fill spans 0.75 to 1, the bottom quarter.
        if (vertical) rt.anchorMin = {0, 1 - t}, rt.anchorMax = {1, 1};
        else rt.anchorMin = {0, 0}, rt.anchorMax = {t, 1};
    }
    if (GameObject* h = gameObject().Find(handle)) {
        RectTransform& rt = RectTransform::Of(*h);
        rt.anchor = RectTransform::Anchor::none;
        rt.pivot = {0.5f, 0.5f};
        rt.anchoredPosition = {0, 0};
        if (vertical) rt.anchorMin = rt.anchorMax = {0.5f, 1 - t};
        else rt.anchorMin = rt.anchorMax = {t, 0.5f};
    }
}

// ---- TextInput ----------------------------------------------------------------------------------

void TextInput::Focus() {
    if (!IsInteractable()) return;
    focused_ = true;
    focusTime_ = Time::unscaledTime;
    // Update drops the focus of a field that is not the selected object, so selecting is part of
    // focusing.
    EventSystem::SetSelected(&gameObject());
    Show();
}

void TextInput::Blur() {
    focused_ = false;
    Show();
}

void TextInput::OnPointerClick(PointerEventData&) { Focus(); }

void TextInput::OnDisable() {
    Selectable::OnDisable();
    focused_ = false;
}

void TextInput::Update() {
    Selectable::Update();
    // Pressing elsewhere changes the selection in the router, which is how a field loses focus
    // without a Blur call.
    if (focused_ && (EventSystem::selected() != &gameObject() || !IsInteractable())) focused_ = false;
    if (focused_ && Services::input) {
        bool changed = false;
        std::string submitted;
        bool submit = false;
        // The frame's events in their order: typing and deleting may interleave.
        for (const InputEvent& e : Services::input->events()) {
            if (e.kind == InputEvent::Text) {
                for (size_t i = 0; i < e.key.size();) {
                    size_t at = i;
                    char32_t c = utf8::Next(e.key, i);
                    if (c < 0x20) continue;
                    // The limit counts characters, not bytes, and drops only the rest of this
                    // event: with maxLength 5, "abcd" plus "xyz" gives "abcdx". A later Backspace
                    // in the same frame makes room again.
                    if (maxLength > 0 && utf8::Count(text) >= size_t(maxLength)) break;
                    text.append(e.key, at, i - at);
                    changed = true;
                }
            } else if (e.kind == InputEvent::KeyDown && e.key == "Backspace" && !text.empty()) {
                utf8::PopBack(text);
                changed = true;
            } else if (e.kind == InputEvent::KeyDown && (e.key == "Return" || e.key == "Keypad Enter")) {
                submit = true;
            }
        }
        if (changed) {
            focusTime_ = Time::unscaledTime;  // the caret shows while typing
            auto handlers = onChanged;
            for (auto& h : handlers)
                if (h) h(text);
        }
        // Submitting waits until every event of the frame is applied and onChanged has run, so
        // onSubmit receives the final text.
        if (submit) {
            auto handlers = onSubmit;
            for (auto& h : handlers)
                if (h) h(text);
            focused_ = false;
            EventSystem::SetSelected(nullptr);
        }
    }
    Show();
}

void TextInput::Show() {
    GameObject* t = gameObject().Find(textChild);
    GameObject* ph = gameObject().Find(placeholderChild);
    if (Text* label = t ? t->Get<Text>() : nullptr) {
        label->richText = false;
        label->text = text;
        // The caret blinks twice a second, and is on from the moment of focus or typing.
        label->showCaret = focused_ && std::fmod(Time::unscaledTime - focusTime_, 1.0) < 0.5;
    }
    if (Text* p = ph ? ph->Get<Text>() : nullptr) {
        // An empty placeholder keeps whatever text the child already has.
        if (!placeholder.empty()) p->text = placeholder;
        if (ph->activeSelf() != text.empty()) ph->SetActive(text.empty());
    }
}

}  // namespace engine
