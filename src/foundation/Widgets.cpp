/*
 * Drives small behaviours on interface objects: image effects, picture swaps, a key press that
 * clicks, fitted sizes, a ticker and a spinner. The effects meet in ImageMaterial, one value store
 * per object that is added on first need; timed routines and LateUpdate write to it. The engine's
 * hooks start the work: enabling an effect starts its routine, Update moves the ticker and polls
 * the key, Draw emits the spinner's quad. Measurements of drawn text are in screen pixels and are
 * divided by the canvas scale before they reach a rectangle.
 */
#include "foundation/Widgets.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace redoubt {

REGISTER_COMPONENT(ImageMaterial)
REGISTER_COMPONENT(TextureSlider)
REGISTER_COMPONENT(Shiny)
REGISTER_COMPONENT(HologramAnimUI)
REGISTER_COMPONENT(ImageSprite)
REGISTER_COMPONENT(ImageUI)
REGISTER_COMPONENT(GameObjectRenderer)
REGISTER_COMPONENT(UISortingGroup)
REGISTER_COMPONENT(UiSortingGroupCustom)
REGISTER_COMPONENT(ButtonKeyBoard)
REGISTER_COMPONENT(ButtonSizeFilter)
REGISTER_COMPONENT(MoveText)
REGISTER_COMPONENT(PanelBGBlur)
REGISTER_COMPONENT(ReverseChildren)
REGISTER_COMPONENT(CopyPath)
REGISTER_COMPONENT(Spinner)

using engine::GameObject;
using engine::Vec2;

namespace {

// Screen pixels per canvas unit: were the reference height 1000, a screen 2000 pixels high would
// give 2.
float CanvasScale() { return engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight; }

// An empty path means the object itself. A path that finds nothing gives null, so callers check
// before use.
GameObject* At(GameObject& self, const std::string& path) { return path.empty() ? &self : self.Find(path); }

// Adds the store when the object has none, so the effects on one object write to the same
// ImageMaterial whichever runs first.
ImageMaterial& MaterialOf(GameObject& o) {
    auto* m = o.Get<ImageMaterial>();
    return m ? *m : *o.Add<ImageMaterial>();
}

}  // namespace

// ---- ImageMaterial ------------------------------------------------------------------------------

void ImageMaterial::SetFloat(std::string_view name, float value) {
    // Values are kept under whatever name is given, but only "_EffectAmount" also reaches the
    // Image: 0.5 greys it, 0.49 gives the colour back.
    values_[std::string(name)] = value;
    if (name == "_EffectAmount")
        if (auto* img = gameObject().Get<engine::Image>()) img->grey = value >= 0.5f;
}

// A name that was never set reads as 0, the same as one set to 0.
float ImageMaterial::GetFloat(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.f : it->second;
}

// ---- TextureSlider ------------------------------------------------------------------------------

void TextureSlider::OnEnable() { StartRoutine(IESlide()); }

// The goal is counted from the present offset, so offsets add up: two moves to the right end at
// 1.0. At speed 1 a move of 0.5 takes half a second. The inner loop ends only when the offset
// equals the goal exactly.
engine::Routine TextureSlider::IESlide() {
    ImageMaterial& m = MaterialOf(gameObject());
    m.mainOffset = {0, 0, 0};
    co_await engine::Seconds(5);
    while (true) {
        // The upper bound is exclusive, so the draw is 0 or 1. Without a random service the slide
        // goes towards plus every time.
        bool left = engine::Services::random && engine::Services::random->Range(0, 2) == 0;
        float goal = m.mainOffset.x + (left ? -0.5f : 0.5f);
        while (m.mainOffset.x != goal) {
            m.mainOffset.x = engine::MoveTowards(m.mainOffset.x, goal, speed * engine::Time::deltaTime);
            co_await engine::NextFrame();
        }
        co_await engine::Seconds(5);
    }
}

// ---- Shiny --------------------------------------------------------------------------------------

void Shiny::OnEnable() {
    shineLocation = 0;
    Show();
    // The earlier sweep is stopped before a new one starts; otherwise enabling the object again
    // could leave two routines writing shineLocation.
    StopRoutine(routine_);
    routine_ = StartRoutine(IEShine());
}

void Shiny::Show() {
    MaterialOf(gameObject()).SetFloat("_ShineLocation", shineLocation);
    GameObject* shine = gameObject().Find("Shine");
    if (!shine) return;
    // Location 0 is the resting state, so the glint is hidden between sweeps and on a sweep's
    // first frame.
    shine->SetActive(shineLocation > 0);
    // The glint crosses the image from just outside its left edge to just outside its right.
    if (auto* own = gameObject().Get<engine::RectTransform>()) {
        // With an image 200 wide and a glint 40 wide, x runs from -120 at location 0, through 0 at
        // 0.5, towards 120 at 1.
        float w = own->rect().w;
        auto& rt = engine::RectTransform::Of(*shine);
        rt.anchoredPosition.x = (shineLocation - 0.5f) * (w + rt.sizeDelta.x);
    }
}

engine::Routine Shiny::IEShine() {
    while (true) {
        // Without a random service the wait falls back to timeRepeat, even when randomShine is
        // set.
        double wait = randomShine && engine::Services::random ? engine::Services::random->Range(5, 10) : timeRepeat;
        co_await engine::RealSeconds(wait);
        // The step is per frame, not per second, so the sweep's duration follows the frame rate:
        // about 25 frames at speedLight 1, about 13 at 2. speedLight must be above 0 for the loop
        // to end.
        for (float light = 0; light < 1; light += 0.04f * speedLight) {
            shineLocation = light;
            Show();
            co_await engine::NextFrame();
        }
        shineLocation = 0;
        Show();
    }
}

// ---- HologramAnimUI -----------------------------------------------------------------------------

void HologramAnimUI::LateUpdate() {
    // Both values are written every frame, so anything else set under these two names lasts only
    // until the next LateUpdate.
    ImageMaterial& m = MaterialOf(gameObject());
    m.SetFloat("_HologramBlend", BlendHologram);
    m.SetFloat("_HandDrawnAmount", HandDraw);
}

// ---- ImageSprite, ImageUI -----------------------------------------------------------------------

void ImageSprite::Setup(const engine::SpriteRef& icon) {
    if (GameObject* o = At(gameObject(), image))
        if (auto* img = o->Get<engine::Image>()) img->image = icon;
}

engine::Image* ImageUI::Target() const {
    GameObject* o = At(gameObject(), image);
    return o ? o->Get<engine::Image>() : nullptr;
}

// Valid indexes run from 0 to the list's size less one: of three pictures, 2 is the last and 3 is
// refused. A refused index is logged and the present picture stays.
void ImageUI::SetIndex(int index) {
    if (index < 0 || size_t(index) >= sprs.size()) {
        spdlog::error("ImageUI on '{}': no picture {} of {}", gameObject().Path(), index, sprs.size());
        return;
    }
    if (auto* img = Target()) img->image = sprs[size_t(index)];
}

void ImageUI::SetNativeSize() {
    auto* img = Target();
    if (!img) return;
    // Without a frame to measure, the rectangle keeps its size.
    if (const engine::SpriteFrame* f = img->frame()) img->rectTransform().sizeDelta = f->size;
}

// ---- GameObjectRenderer -------------------------------------------------------------------------

void GameObjectRenderer::Awake() {
    // Skipped when a copy already lives, so a SetTemplate call made before Awake is not repeated.
    if (!source.empty() && !engine::Scene::Get(copy_)) SetTemplate(source);
}

// The copy is held by id and looked up on each call. Null is a normal answer, for instance when no
// template is set.
GameObject* GameObjectRenderer::gameObjectRenderer() const { return engine::Scene::Get(copy_); }

void GameObjectRenderer::SetTemplate(const engine::TemplateRef& t) {
    source = t;
    if (GameObject* old = engine::Scene::Get(copy_)) old->Destroy();
    // The id is cleared before the early returns, so an empty template or a failed instantiation
    // leaves no reference to the old copy.
    copy_ = {};
    if (t.empty()) return;
    GameObject* copy = engine::Content::Get().Instantiate(scene(), t.name, &gameObject());
    if (!copy) return;
    copy->transform.SetLocalPosition({0, 0, 0});
    copy->transform.SetLocalScale({1, 1});
    copy->layer = gameObject().layer;
    copy_ = copy->id();
}

// ---- UISortingGroup -----------------------------------------------------------------------------

void UISortingGroup::UpdateLayer() {
    if (auto* c = gameObject().GetInParent<engine::Canvas>()) Apply(c->sortOrder);
}

// The sprites found all get the same order, which replaces any differences between them. Sprites
// added later keep their own until the next call.
void UISortingGroup::Apply(int order) {
    sortingOrder = order;
    std::vector<engine::Sprite*> sprites;
    gameObject().GetAllInChildren(sprites, true);
    for (auto* s : sprites) s->order = order;
}

// ---- ButtonKeyBoard -----------------------------------------------------------------------------

void ButtonKeyBoard::Update() {
    auto* input = engine::Services::input;
    if (!input || !input->KeyDown(keyCode)) return;
    GameObject* o = At(gameObject(), button);
    auto* b = o ? o->Get<engine::Button>() : nullptr;
    if (!b || !b->IsInteractable()) return;
    Vec2 at = b->gameObject().Get<engine::RectTransform>()->screenRect().Center();
    // The topmost element at the button's centre is often a child such as its label, so the walk
    // goes up the parents until it meets the button. If a panel covers the centre, the walk misses
    // the button and nothing is pressed.
    GameObject* hit = engine::EventSystem::RaycastUi(scene(), at);
    for (GameObject* h = hit; h; h = h->parent())
        if (h == o) {
            b->Click();
            return;
        }
}

// ---- ButtonSizeFilter ---------------------------------------------------------------------------

void ButtonSizeFilter::Update() {
    auto* own = gameObject().Get<engine::RectTransform>();
    engine::Text* label = nullptr;
    // The first child whose subtree holds a Text supplies the label; a Text on this object itself
    // is not considered.
    for (GameObject* ch : gameObject().children())
        if ((label = ch->GetInChildren<engine::Text>())) break;
    if (!own || !label) return;
    engine::Rect r = label->textRect();
    float s = CanvasScale();
    // At scale 2 with the default offset and minimum, text 300 pixels wide gives 150 + 40 = 190,
    // while text 60 wide gives 70 and is raised to 120.
    own->sizeDelta = {std::max(r.w / s + offset.x, minSize.x), std::max(r.h / s + offset.y, minSize.y)};
}

// ---- MoveText -----------------------------------------------------------------------------------

void MoveText::Setup() {
    auto* rt = gameObject().Get<engine::RectTransform>();
    auto* label = gameObject().Get<engine::Text>();
    if (!rt || !label) return;
    const float s = CanvasScale();
    const engine::Rect drawn = label->textRect();
    textWidth = drawn.w / s;
    // The strip the line runs through is the parent's rectangle (the mask that cuts it), or its own.
    GameObject* up = gameObject().parent();
    auto* strip = up ? up->Get<engine::RectTransform>() : nullptr;
    const engine::Rect box = strip ? strip->rect() : rt->rect();
    maskWidth = box.w;
    // Where the first letter stands when the element sits at x = 0: its rectangle's left edge plus the
    // text's own lead inside it (none for a left-aligned line).
    const float lead = std::max(0.f, (drawn.x - rt->screenRect().x) / s);
    // The element is put at x = 0 just for the measurement, so the two limits below can be used
    // directly as anchored positions.
    const float was = rt->anchoredPosition.x;
    rt->anchoredPosition.x = 0;
    const float left = (strip ? rt->Compute(box) : rt->rect()).x + lead;
    rt->anchoredPosition.x = was;
    // The line comes in whole from the strip's right edge and starts again once it has left by the left.
    startX_ = box.x + box.w - left;
    // For a strip from -200 to 200, text 100 wide and left at -50, the start is 250 and the end
    // -250: a run of 500, strip plus text.
    endX_ = box.x - textWidth - left;
    rt->anchoredPosition.x = startX_;
}

// The limits are those of the last Setup, so a changed text or strip needs Setup again.
void MoveText::Update() {
    auto* rt = gameObject().Get<engine::RectTransform>();
    if (!rt) return;
    rt->anchoredPosition.x -= speed * engine::Time::deltaTime;
    if (rt->anchoredPosition.x <= endX_) rt->anchoredPosition.x = startX_;
}

// ---- ReverseChildren ----------------------------------------------------------------------------

void ReverseChildren::ReverseChildOrder() {
    // This is a copy, because SetParent changes the child list while the loop runs.
    std::vector<GameObject*> kids = gameObject().children();
    if (kids.size() < 2) return;
    // Moving each child to the end, from the second last back to the first, reverses them.
    for (size_t i = kids.size() - 1; i-- > 0;) {
        // A, B, C becomes A, C, B and then C, B, A. The last child never has to move.
        kids[i]->SetParent(nullptr, false);
        kids[i]->SetParent(&gameObject(), false);
    }
    spdlog::info("Đã đảo ngược {} phần tử con của {}!", kids.size(), gameObject().name);
}

// ---- Spinner ------------------------------------------------------------------------------------

float Spinner::Angle() const {
    if (steps <= 0) return 0;
    double turns = engine::Time::unscaledTime * turnsPerSecond;
    // With 12 steps and one turn a second, 1.3 s gives 15.6, cut to 15; that is 3 steps into the
    // second turn, or 90 degrees.
    double step = std::floor(turns * steps);
    return float(std::fmod(step, double(steps)) * 360.0 / steps);
}

void Spinner::Draw(engine::UiBatch& b) {
    auto* ren = engine::Services::renderer;
    const engine::SpriteFrame* f = ren && !image.empty() ? ren->Sprite(image.name) : nullptr;
    if (!f) return;
    engine::Rect r = rectTransform().screenRect();
    // The smaller side makes the quad square, so the picture is not stretched as it turns.
    float side = std::min(r.w, r.h);
    Vec2 c = r.Center();
    Vec2 ts = ren->TextureSize(f->texture);
    float a = Angle() * engine::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    engine::Color col = Final(color);
    const Vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const float us[4] = {f->src.x, f->src.x + f->src.w, f->src.x + f->src.w, f->src.x};
    const float vs[4] = {f->src.y, f->src.y, f->src.y + f->src.h, f->src.y + f->src.h};
    engine::Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 p = corners[i] * side;
        Vec2 q{c.x + p.x * cs - p.y * sn, c.y + p.x * sn + p.y * cs};
        // Frame coordinates are in texture pixels; dividing by the texture's size brings them to
        // the 0 to 1 range.
        v[i] = engine::MakeVertex(q, col, us[i] / ts.x, vs[i] / ts.y);
    }
    // Two triangles share the diagonal from corner 0 to corner 2.
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    b.Triangles(f->texture, v, 4, idx, 6);
}

}  // namespace redoubt
