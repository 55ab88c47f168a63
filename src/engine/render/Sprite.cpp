/*
 * Turns a scene into queued draws: RenderScene takes its view from the main camera, or a fixed one
 * without it, and has the scene's renderables queue themselves through a world or an interface
 * context. Sprites are on that list while enabled and look their pictures up by name when these
 * are needed. Cameras share two file-wide variables, the main camera and the list of enabled ones.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Services.h"

namespace engine {

REGISTER_COMPONENT(Sprite)
REGISTER_COMPONENT(Camera)
REGISTER_COMPONENT(DrawFromCopies)

void DrawFromCopies::Awake() {
    if (Services::renderer) Services::renderer->UseCopies(atlas);
}

void Sprite::SetImage(std::string_view name) {
    image.name = std::string(name);
    frame_ = nullptr;
}

// The name is compared on each call because image can change without SetImage. A picture that was
// not found is looked up again on the next call.
const SpriteFrame* Sprite::frame() {
    if (resolved_ != image.name || (!frame_ && Services::renderer)) {
        resolved_ = image.name;
        frame_ = Services::renderer ? Services::renderer->Sprite(image.name) : nullptr;
        greyFrame_ = Services::renderer ? Services::renderer->Sprite(image.name + "#grey") : nullptr;
    }
    return frame_;
}

Vec2 Sprite::WorldSize() {
    if (size.x > 0 && size.y > 0) return size;
    const SpriteFrame* f = frame();
    Vec2 s = f ? f->size / 100.f : Vec2{0, 0};
    return s * transform().lossyScale();
}

void Sprite::OnEnable() { scene().AddRenderable(this); }
void Sprite::OnDisable() { scene().RemoveRenderable(this); }

void Sprite::Render(RenderContext& ctx) {
    const SpriteFrame* f = frame();
    if (!f || color.a <= 0) return;
    // The layer is looked up again only when its name changes; a negative answer counts as layer
    // 0.
    if (layerName_ != sortingLayer) {
        layerName_ = sortingLayer;
        layerIndex_ = std::max(0, Layers::Sorting(sortingLayer));
    }
    Vec3 p = transform().position();
    SortKey key{layerIndex_, order, p.z, 0};
    Affine world = transform().World();
    const Vec2* sz = (size.x > 0 && size.y > 0) ? &size : nullptr;
    const SpriteFrame& pic = (grey && greyFrame_) ? *greyFrame_ : *f;
    Color c = color;
    if (frozen) c = c * Color(0.62f, 0.85f, 1.f, 1.f);
    ctx.DrawSprite(pic, world, c, blend, key, fill, flipX, flipY, sz, uvOffset);
    // Flash and frost are a second, additive pass of the same picture.
    float glow = std::clamp(flash, 0.f, 1.f);
    if (glow > 0 || frozen) {
        // Frost and flash add up: frozen with a flash of 0.5 gives (0.65, 0.8, 0.95). The key is
        // that of the first pass, so the order of queuing puts this one on top.
        Color add = frozen ? Color(0.15f, 0.3f, 0.45f, c.a) : Color(0, 0, 0, c.a);
        add.r += glow, add.g += glow, add.b += glow;
        ctx.DrawSprite(pic, world, add, Blend::Additive, key, fill, flipX, flipY, sz, uvOffset);
    }
}

// ---- Camera -------------------------------------------------------------------------------------

namespace {
Camera* gMain = nullptr;
std::vector<Camera*> gEnabled;
}

Camera* Camera::main() { return gMain; }
const std::vector<Camera*>& Camera::Enabled() { return gEnabled; }
void Camera::OnEnable() {
    if (!gMain) gMain = this;
    gEnabled.push_back(this);
}
void Camera::OnDisable() {
    // From here main() answers null until a camera is next enabled.
    if (gMain == this) gMain = nullptr;
    std::erase(gEnabled, this);
}

void Camera::LateUpdate() { Clamp(); }

Vec2 Camera::ScreenSize() {
    if (Services::renderer) return {float(Services::renderer->width()), float(Services::renderer->height())};
    return {1280, 720};
}

// With 720 pixels of height and an orthoSize of 3.6 this is 720 / 7.2 = 100.
float Camera::PixelsPerUnit() const { return ScreenSize().y / (2 * orthoSize); }

Affine Camera::WorldToScreen() const {
    Vec2 screen = ScreenSize();
    float ppu = PixelsPerUnit();
    Vec3 c = transform().position();
    // x: (wx - cx) * ppu + W/2; y: H/2 - (wy - cy) * ppu.
    return {ppu, 0, 0, -ppu, screen.x / 2 - c.x * ppu, screen.y / 2 + c.y * ppu};
}

void Camera::Clamp() {
    if (boundsMax.x <= boundsMin.x || boundsMax.y <= boundsMin.y) return;
    Vec2 screen = ScreenSize();
    float halfH = orthoSize, halfW = orthoSize * screen.x / screen.y;
    Vec3 p = transform().localPosition();
    // A view larger than the bounds makes lo exceed hi, which std::clamp does not allow, so it is
    // centred instead. With bounds from 0 to 20 and a half width of 6.4, x stays between 6.4 and
    // 13.6.
    auto clamp1 = [](float v, float lo, float hi) { return lo > hi ? (lo + hi) / 2 : std::clamp(v, lo, hi); };
    p.x = clamp1(p.x, boundsMin.x + halfW, boundsMax.x - halfW);
    p.y = clamp1(p.y, boundsMin.y + halfH, boundsMax.y - halfH);
    transform().SetLocalPosition(p);
}

Color RenderScene(Renderer& r, Scene& scene) {
    Camera* cam = Camera::main();
    // gMain is shared between scenes, so it may belong to another one.
    if (cam && &cam->scene() != &scene) cam = nullptr;
    Affine view = cam ? cam->WorldToScreen() : Affine{100, 0, 0, -100, r.width() / 2.f, r.height() / 2.f};
    RenderContext world(r, view, cam ? cam->PixelsPerUnit() : 100);
    RenderContext ui(r, {}, 1);
    ui.ui = true;
    for (auto* item : scene.renderables()) item->Render(item->IsUi() ? ui : world);
    return cam ? cam->background : Color::Hex(0x15181d);
}

}  // namespace engine
