#pragma once
// The controls: things the player presses, switches, drags and types into.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Pointer.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Where the interface's sounds go; the audio sets it. Null: silence.
struct UiSounds {
    static inline std::function<void(const SoundRef&)> play;
    static void Play(const SoundRef& s) {
        if (play && !s.empty()) play(s);
    }
};

/// A control the pointer works: tints its target graphic as it is pressed or disabled, and gives under
/// the pointer (its object shrinks to pressedScale and springs back). `actions` names what it does for
/// the driver, as "Class.Operation".
class Selectable : public Component, public IStyled, public IPointerDown, public IPointerUp, public IPointerEnter,
                   public IPointerExit {
public:
    std::string style;
    bool interactable = true;
    std::string target;  ///< The tinted graphic: a child path; empty: the object's own.
    Color normalColor{1, 1, 1, 1};
    Color hoverColor{1, 1, 1, 1};
    Color pressedColor{0.82f, 0.82f, 0.82f, 1};
    Color disabledColor{0.7f, 0.7f, 0.7f, 0.6f};
    bool greyWhenDisabled = true;
    float pressedScale = 0.92f;
    SoundRef clickSound;
    std::vector<std::string> actions;
    FIELDS(style, interactable, target, normalColor, hoverColor, pressedColor, disabledColor, greyWhenDisabled,
           pressedScale, clickSound, actions)

    /// Interactable here and in every group above, and active.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    Graphic* targetGraphic();

    void EnsureStyle() override;
    bool StyleApplied() const override { return style == appliedStyle_; }
    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

protected:
    bool pressed_ = false, hovered_ = false;
    float scale_ = 1, velocity_ = 0;

private:
    std::string appliedStyle_;
    mutable GroupsAbove groups_;
};

/// Does something when tapped: plays its click sound, then calls every onClick.
class Button final : public Selectable, public IPointerClick {
public:
    std::vector<std::function<void()>> onClick;
    void OnPointerClick(PointerEventData& e) override;
    /// What a tap does, also for code and tests.
    void Click();
};

/// On or off; each tap switches it. Its `checkmark` child shows while it is on.
class Toggle final : public Selectable, public IPointerClick {
public:
    bool isOn = false;
    std::string checkmark = "Check";
    FIELDS_EXTEND(Selectable, isOn, checkmark)

    std::vector<std::function<void(bool)>> onChanged;
    void SetOn(bool on, bool notify = true);
    void OnPointerClick(PointerEventData& e) override;
    void Update() override;
};

/// A value in a range, set by pressing or dragging along the control. The `fill` child's rectangle grows
/// to the value and the `handle` child sits at it.
class Slider final : public Selectable, public IBeginDrag, public IDrag {
public:
    float value = 0;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool vertical = false;  ///< Bottom to top; otherwise left to right.
    std::string fill = "Fill", handle = "Handle";
    FIELDS_EXTEND(Selectable, value, minValue, maxValue, wholeNumbers, vertical, fill, handle)

    Slider() { pressedScale = 1; }
    std::vector<std::function<void(float)>> onChanged;
    void SetValue(float v, bool notify = true);
    float normalized() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void LateUpdate() override;

private:
    void SetFromPointer(Vec2 screen);
};

/// A line of typed text. A tap focuses it; while focused it takes the typed text, Backspace removes the
/// last character and Return submits. Its `textChild` shows the text with a blinking caret; its
/// `placeholderChild` shows while it is empty. maxLength counts characters (0: no limit).
class TextInput final : public Selectable, public IPointerClick {
public:
    std::string text;
    std::string placeholder;
    int maxLength = 0;
    std::string textChild = "Text", placeholderChild = "Placeholder";
    FIELDS_EXTEND(Selectable, text, placeholder, maxLength, textChild, placeholderChild)

    TextInput() { pressedScale = 1; }
    std::vector<std::function<void(const std::string&)>> onChanged, onSubmit;
    bool focused() const { return focused_; }
    void Focus();
    void Blur();

    void OnPointerClick(PointerEventData& e) override;
    void Update() override;
    void OnDisable() override;

private:
    void Show();
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace engine
