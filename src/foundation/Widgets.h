#pragma once
// Small parts the menus and the battle's interface put on their controls: picture helpers, a held copy
// of a template, image effects (a shine sweep, a sliding texture, a hologram's values, a frozen
// backdrop), a keyboard key that presses a button, a button that fits its text, a ticker, a busy
// spinner, and an editing command that reverses children.
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/ui/Graphic.h"

namespace redoubt {

/// The per-image values of its look: the shader values other effects write ("_EffectAmount" greys
/// the image from 0.5 up) and the offset of its texture.
class ImageMaterial : public engine::Component {
public:
    engine::Vec3 mainOffset{0, 0, 0};
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

private:
    std::map<std::string, float, std::less<>> values_;
};

/// Slides its image's texture sideways: after 5 s, half a texture at `speed` units a second one way or
/// the other at random, then again 5 s after each arrival; game time.
class TextureSlider : public engine::Component {
public:
    float speed = 1;
    FIELDS(speed)
    void OnEnable() override;

private:
    engine::Routine IESlide();
};

/// A light sweeping across its image now and then: every 5 to 9 whole seconds of real time (or every
/// `timeRepeat` without `randomShine`) the location runs from 0 towards 1 in steps of 0.04 × speedLight
/// a frame, then back to 0. A child "Shine" shows where the light is.
class Shiny : public engine::Component {
public:
    bool randomShine = true;
    float speedLight = 1;
    float timeRepeat = 6;
    FIELDS(randomShine, speedLight, timeRepeat)

    float shineLocation = 0;  ///< "_ShineLocation".
    void OnEnable() override;

private:
    void Show();
    engine::Routine IEShine();
    engine::RoutineId routine_;
};

/// Passes two values the object's animations drive into its image's look after each frame.
class HologramAnimUI : public engine::Component {
public:
    float BlendHologram = 0;
    float HandDraw = 0;
    FIELDS(BlendHologram, HandDraw)
    void LateUpdate() override;
};

/// Shows a picture on an image: its own, or the one at `image`.
class ImageSprite : public engine::Component {
public:
    std::string image;  ///< A child path; empty: this object.
    FIELDS(image)
    void Setup(const engine::SpriteRef& icon);
};

/// An image with a list of pictures to choose from by index.
class ImageUI : public engine::Component {
public:
    std::vector<engine::SpriteRef> sprs;
    std::string image;  ///< A child path; empty: this object.
    FIELDS(sprs, image)
    void SetIndex(int index);
    /// Sizes the image to its picture's own size.
    void SetNativeSize();

private:
    engine::Image* Target() const;
};

/// Holds one copy of a template as its child (at its origin, scale 1, on its layer); setting another
/// template replaces the copy at the end of the frame.
class GameObjectRenderer : public engine::Component {
public:
    engine::TemplateRef source;
    FIELDS(source)

    void SetTemplate(const engine::TemplateRef& t);
    engine::GameObject* gameObjectRenderer() const;
    void Awake() override;

private:
    engine::ObjectId copy_;
};

/// Puts world sprites inside an interface element at its canvas's depth.
class UISortingGroup : public engine::Component {
public:
    int sortingOrder = 0;
    void Start() override { UpdateLayer(); }
    void UpdateLayer();

protected:
    void Apply(int order);
};

class UiSortingGroupCustom : public UISortingGroup {
public:
    using UISortingGroup::UpdateLayer;
    void UpdateLayer(int ID) { Apply(ID); }
};

/// Presses its button when a key goes down, as a tap in the button's middle would: not while something
/// covers it, nor while it cannot be pressed.
class ButtonKeyBoard : public engine::Component {
public:
    std::string keyCode = "Escape";  ///< The key's name ("Escape", "Return", "Space", "A").
    std::string button;             ///< A child path; empty: this object.
    FIELDS(keyCode, button)
    void Update() override;
};

/// Keeps its rectangle as large as its label's text plus `offset`, and never under `minSize`.
class ButtonSizeFilter : public engine::Component {
public:
    engine::Vec2 minSize{120, 60};
    engine::Vec2 offset{40, 16};
    FIELDS(minSize, offset)
    void Update() override;
};

/// A ticker: its text runs right to left through its parent's rectangle (the strip whose mask cuts it) at
/// `speed` canvas units a second of game time: it comes in from the strip's right edge, leaves past its
/// left edge and comes in again.
class MoveText : public engine::Component {
public:
    float speed = 100;
    FIELDS(speed)
    float textWidth = 0, maskWidth = 0;

    /// Measures the text and the rectangle again and starts from the right.
    void Setup();
    void Start() override { Setup(); }
    void Update() override;

private:
    float startX_ = 0, endX_ = 0;  ///< The element's x as the line comes in and once it has gone.
};

/// Marks a board's backdrop. The engine keeps no copy of the screen to freeze and blur, so the
/// backdrop is the frosted image beside this marker.
class PanelBGBlur : public engine::Component {};

/// Reverses the order of its children (an editing command); logs what it did.
class ReverseChildren : public engine::Component {
public:
    void ReverseChildOrder();
};

/// A marker with nothing of its own.
class CopyPath : public engine::Component {};

/// The busy spinner: its picture turned a step at a time, `steps` steps to a turn, `turnsPerSecond`
/// turns a second of real time.
class Spinner : public engine::Graphic {
public:
    engine::SpriteRef image;
    int steps = 12;
    float turnsPerSecond = 1;
    FIELDS_EXTEND(Graphic, image, steps, turnsPerSecond)

    Spinner() { raycastTarget = false; }
    float Angle() const;  ///< Degrees, clockwise on screen.
    void Draw(engine::UiBatch& batch) override;
};

}  // namespace redoubt
