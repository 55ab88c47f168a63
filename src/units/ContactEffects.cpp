#include "units/ContactEffects.h"

#include "battle/Hits.h"
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(DamageAttacker)

void DamageAttacker::OnTriggerEnter(engine::Collider& other) {
    if (!engine::Layers::InMask(other.gameObject().layer, LayerMaskOf(layerTarget))) return;
    if (auto* d = other.gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
}

std::vector<std::string> LayerNamesOf(uint32_t mask) {
    std::vector<std::string> out;
    const auto& names = engine::Layers::PhysicsNames();
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if ((mask >> i) & 1u) out.push_back(names[i]);
    return out;
}

}  // namespace redoubt

namespace redoubt {

REGISTER_COMPONENT(WaveSweep)

void WaveSweep::OnEnable() {
    t = 0;
    transform().localScale = engine::Vec2{startScale, startScale};
}

void WaveSweep::Update() {
    t += engine::Time::deltaTime;
    float k = time > 0 ? std::min(1.f, t / time) : 1.f;
    float s = startScale + (endScale - startScale) * (1 - (1 - k) * (1 - k));
    transform().localScale = engine::Vec2{s, s};
    if (k >= 1) gameObject().SetActive(false);
}

}  // namespace redoubt
