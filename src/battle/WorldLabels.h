#pragma once
// Texts that belong to a place on the battlefield but are drawn by the interface: a label follows a
// world object (or stands on a world point) through every scroll and zoom of the camera. The battle
// scene has one canvas for them, under the interface.
#include <string>

#include "engine/scene/Registry.h"
#include "engine/ui/Graphic.h"

namespace redoubt {

/// The canvas of the battlefield's labels; labels are made under it.
class WorldLabels : public engine::Component {
public:
    static WorldLabels* Instance();
    /// A copy of the label template under the canvas, or null without a canvas or template.
    static engine::GameObject* Make(const std::string& templateName);

    void Awake() override;
    void OnDestroy() override;
};

/// Keeps its interface object over a world object (its children hidden while that object is off or
/// gone), or over a fixed world point when it follows none.
class WorldLabel : public engine::Component {
public:
    engine::Vec2 offset{0, 0};  ///< World units from the followed point.
    FIELDS(offset)

    void Follow(engine::GameObject* target);
    void Stand(engine::Vec2 world);
    /// Where it stands now, on the battlefield.
    engine::Vec2 worldPoint() const { return point_; }
    bool shown() const { return shown_; }
    void LateUpdate() override;

private:
    void Place();
    engine::ObjectId target_;
    bool follows_ = false, shown_ = true;
    engine::Vec2 point_{0, 0};
};

/// A floating text on the battlefield: set up with its text and colour, it rises and fades from its
/// world point; the pooled "TextPop" shows a gun's hellfire "+Power".
class TextPop : public engine::Component {
public:
    float rise = 0.5f;  ///< World units it rises over its life.
    float hold = 0.8f, fade = 0.4f;
    FIELDS(rise, hold, fade)

    void Setup(const std::string& text, engine::Color color);
    /// A pooled text at a world point; null without the label canvas.
    static engine::GameObject* Pop(const std::string& text, engine::Color color, engine::Vec2 world);
    void OnEnable() override;

private:
    engine::Routine IELife();
};

}  // namespace redoubt
