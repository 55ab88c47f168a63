/*
 * Places interface labels over points in the world and runs short floating texts. `WorldLabels` is
 * the canvas they hang under and must be awake before `Make` or `Pop` can produce anything. A
 * `WorldLabel` turns its world point into canvas units in each `LateUpdate`, and `TextPop`
 * animates by changing that label's `offset`, its own scale and its group's alpha.
 */
#include "battle/WorldLabels.h"

#include <algorithm>

#include "engine/anim/Ease.h"
#include "engine/content/Content.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "foundation/Pooling.h"

namespace redoubt {

REGISTER_COMPONENT(WorldLabels)
REGISTER_COMPONENT(WorldLabel)
REGISTER_COMPONENT(TextPop)

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {
WorldLabels* instance = nullptr;
constexpr const char* kTextPop = "battle/world_text";
}  // namespace

// ---- the canvas

WorldLabels* WorldLabels::Instance() { return instance; }

void WorldLabels::Awake() { instance = this; }

void WorldLabels::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Null when no canvas is awake or the template cannot be made. The scale is set to 1 after
// parenting.
GameObject* WorldLabels::Make(const std::string& templateName) {
    if (!instance) return nullptr;
    GameObject* o = engine::Content::Get().Instantiate(instance->scene(), templateName, &instance->gameObject());
    if (o) o->transform.SetLocalScale({1, 1});
    return o;
}

// ---- one label

void WorldLabel::Follow(GameObject* target) {
    // The id is kept, not the pointer, so a target destroyed later is looked up as null instead of
    // being left dangling.
    target_ = target ? target->id() : engine::ObjectId{};
    follows_ = target != nullptr;
    Place();
}

void WorldLabel::Stand(Vec2 world) {
    follows_ = false;
    point_ = world;
    Place();
}

void WorldLabel::LateUpdate() { Place(); }

void WorldLabel::Place() {
    bool show = true;
    if (follows_) {
        GameObject* t = engine::Scene::Get(target_);
        // When the target is gone or inactive the label hides; if it is gone, `point_` keeps its
        // last position.
        show = t && t->activeInHierarchy();
        if (t) point_ = t->transform.position2();
    }
    if (show != shown_) {
        shown_ = show;
        // Only the children are switched, so the label's own object stays active and can show them
        // again.
        for (GameObject* c : gameObject().children()) c->SetActive(show);
    }
    Vec2 at = point_ + offset;
    if (engine::Camera* cam = engine::Camera::main()) {
        // Converts pixels to canvas units: on a screen twice the reference height, pixel 600
        // becomes 300.
        float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
        at = cam->WorldToScreen(at) / scale;
    }
    Vec3 parentAt = gameObject().parent() ? gameObject().parent()->transform.position() : Vec3{0, 0, 0};
    transform().SetLocalPosition({at.x - parentAt.x, at.y - parentAt.y, 0});
}

// ---- floating text

void TextPop::Setup(const std::string& text, engine::Color color) {
    if (auto* t = gameObject().GetInChildren<engine::Text>(true)) {
        t->text = text;
        t->color = color;
    }
}

GameObject* TextPop::Pop(const std::string& text, engine::Color color, Vec2 world) {
    WorldLabels* labels = WorldLabels::Instance();
    if (!labels || !PoolingManager::Instance()) return nullptr;
    GameObject* o = PoolingManager::GetObjectPooled(engine::TemplateRef{kTextPop}, labels->gameObject());
    if (!o) return nullptr;
    if (auto* pop = o->Get<TextPop>()) pop->Setup(text, color);
    if (auto* label = o->Get<WorldLabel>()) {
        // A reused copy still holds the offset of its last rise, so it is cleared before `Stand`
        // places the label.
        label->offset = {0, 0};
        label->Stand(world);
    }
    return o;
}

// Pooled texts are enabled again and again; stopping old routines first keeps two lives from
// animating one text.
void TextPop::OnEnable() {
    StopAllRoutines();
    StartRoutine(IELife());
}

engine::Routine TextPop::IELife() {
    auto* label = Get<WorldLabel>();
    auto* group = Get<engine::CanvasGroup>();
    float t = 0, total = hold + fade;
    while (t < total) {
        float k = engine::Evaluate(engine::Ease::BackOut, std::min(1.f, t / 0.2f));
        transform().SetLocalScale({0.6f + 0.4f * k, 0.6f + 0.4f * k});
        if (label) label->offset = {0, rise * engine::Evaluate(engine::Ease::QuadOut, t / total)};
        // With `hold` 1 and `fade` 0.5, alpha is 1 until t = 1, 0.5 at t = 1.25 and near 0 at the
        // end. The `max` avoids dividing by a zero fade.
        if (group) group->alpha = t < hold ? 1.f : 1 - std::clamp((t - hold) / std::max(fade, 1e-3f), 0.f, 1.f);
        co_await engine::NextFrame();
        t += engine::Time::deltaTime;
    }
    gameObject().SetActive(false);
}

}  // namespace redoubt
