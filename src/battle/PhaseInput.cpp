/*
 * Answers questions about this frame's pointers from the engine's input and the interface raycast,
 * keeping no state but touchSupported. That flag picks the source: the mouse alone, or the fingers
 * alone. The interface questions share AnyHit, which casts at each of Positions() and lets the
 * caller judge the object hit. Without input or a scene the answers are false or empty.
 */
#include "battle/PhaseInput.h"

#include "engine/app/Engine.h"
#include "engine/core/Services.h"
#include "engine/ui/EventSystem.h"

namespace redoubt {

using engine::PointerPhase;

namespace {

// Id 0 is the mouse, so fingers start at 1.
bool IsFinger(const engine::Pointer& p) { return p.id >= 1; }

engine::Scene* CurrentScene() { return engine::Services::engine ? &engine::Services::engine->scene() : nullptr; }

template <class Accept>
bool AnyHit(Accept accept) {
    engine::Scene* scene = CurrentScene();
    if (!scene) return false;
    for (engine::Vec2 pos : PhaseInput::Positions())
        if (engine::GameObject* hit = engine::EventSystem::RaycastUi(*scene, pos); hit && accept(*hit)) return true;
    return false;
}

}  // namespace

bool PhaseInput::IsTouch(PointerPhase phase) {
    const engine::Input* input = engine::Services::input;
    if (!input) return false;
    if (!touchSupported) {
        const engine::Pointer* mouse = input->Get(0);
        if (!mouse) return false;
        switch (phase) {
            case PointerPhase::Began: return mouse->phase == PointerPhase::Began;
            // A held button answers for both phases, whether or not the mouse moves.
            case PointerPhase::Moved:
            case PointerPhase::Stationary: return mouse->down;
            case PointerPhase::Ended:
            case PointerPhase::Canceled: return mouse->phase == PointerPhase::Ended;
        }
        return false;
    }
    for (auto& p : input->pointers())
        if (IsFinger(p) && p.phase == phase) return true;
    return false;
}

std::vector<engine::Vec2> PhaseInput::Positions() {
    std::vector<engine::Vec2> out;
    const engine::Input* input = engine::Services::input;
    if (!input) return out;
    if (!touchSupported) {
        out.push_back(input->mousePosition());
        return out;
    }
    for (auto& p : input->pointers())
        if (IsFinger(p)) out.push_back(p.position);
    return out;
}

bool PhaseInput::IsPointerOverGameObject(const engine::GameObject* target) {
    if (!target) return false;
    return AnyHit([&](engine::GameObject& hit) {
        // Climbs from the object hit to its ancestors, so a label inside a button counts as the
        // button.
        for (const engine::GameObject* o = &hit; o; o = o->parent())
            if (o == target) return true;
        return false;
    });
}

bool PhaseInput::IsPointerOverGameObject() {
    return AnyHit([](engine::GameObject&) { return true; });
}

bool PhaseInput::IsPointerOverGameObject(uint32_t layerMask) {
    // Adding the layer's bit leaves the mask unchanged only if it was there: mask 4 accepts layer
    // 2, not layer 1. The range test comes first, as shifting by a negative count or by 32 is
    // undefined.
    return AnyHit([&](engine::GameObject& hit) { return hit.layer >= 0 && hit.layer < 32 && (layerMask | (1u << hit.layer)) == layerMask; });
}

}  // namespace redoubt
