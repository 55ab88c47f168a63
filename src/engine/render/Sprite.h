#pragma once
#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Scene.h"

ENUM_NAMES(engine::Blend, alpha, additive, opaque)

namespace engine {

/// Draws one picture of an atlas at its object's transform. `flash` (0..1) brightens it towards white,
/// as on a hit; `frozen` tints it icy; `grey` draws the atlas's greyscale copy when there is one;
/// `uvOffset` scrolls the picture within its rectangle.
class Sprite : public Component, public Renderable {
public:
    SpriteRef image;
    Color color;
    std::string sortingLayer = "Default";
    int order = 0;
    Blend blend = Blend::Alpha;
    bool flipX = false, flipY = false;
    Vec2 fill{1, 1};   ///< The share of the picture drawn, from its left and top.
    Vec2 size{0, 0};   ///< Drawn size in world units; 0 keeps the picture's own.
    float flash = 0;
    bool frozen = false;
    bool grey = false;
    /// Scrolls the picture inside its own rectangle, wrapping round: fractions of the picture, x to the
    /// right, y downwards (a river's flow, a conveyor's belt).
    Vec2 uvOffset{0, 0};
    FIELDS(image, color, sortingLayer, order, blend, flipX, flipY, fill, size, flash, frozen, grey, uvOffset)

    void SetImage(std::string_view name);
    const SpriteFrame* frame();
    /// The drawn size in world units.
    Vec2 WorldSize();

    void OnEnable() override;
    void OnDisable() override;
    void Render(RenderContext& ctx) override;

private:
    const SpriteFrame* frame_ = nullptr;
    const SpriteFrame* greyFrame_ = nullptr;
    std::string resolved_;
    int layerIndex_ = 0;
    std::string layerName_;
};

/// The world camera: centred on its object, showing `orthoSize` world units above and below the centre.
/// Its position is kept inside `bounds` (when set) so the view never leaves the map.
class Camera : public Component {
public:
    float orthoSize = 3.6f;
    Color background = Color::Hex(0x1a1d22);
    Vec2 boundsMin{0, 0}, boundsMax{0, 0};  ///< The world rectangle the view stays in; equal: no bounds.
    FIELDS(orthoSize, background, boundsMin, boundsMax)

    static Camera* main();
    /// Every camera enabled on an active object, of any scene, in the order they were enabled.
    static const std::vector<Camera*>& Enabled();
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// Screen size in pixels the camera maps to (the window's drawable size, or the driver's).
    static Vec2 ScreenSize();
    float PixelsPerUnit() const;
    Affine WorldToScreen() const;
    Vec2 WorldToScreen(Vec2 world) const { return WorldToScreen().Apply(world); }
    Vec2 ScreenToWorld(Vec2 screen) const { return WorldToScreen().Inverse().Apply(screen); }
    /// Keeps the camera's centre where the view stays inside the bounds.
    void Clamp();
};

/// While its scene lasts, the sprites that the atlas of copies `atlas` holds are drawn from its pages
/// (`Renderer::UseCopies`): a battle that draws its whole field from one such page costs one call for it,
/// however its pictures cross. Asked once, when the object first wakes; the next scene draws from the
/// sprites' own pages again.
class DrawFromCopies : public Component {
public:
    std::string atlas;
    FIELDS(atlas)
    void Awake() override;
};

/// Queues every renderable of the scene: the world through the main camera, then the interface.
/// Answers the colour to clear to.
Color RenderScene(Renderer& r, Scene& scene);

}  // namespace engine
