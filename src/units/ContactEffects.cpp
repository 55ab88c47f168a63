/*
 * Applies damage, burning, freezing and stunning to what enters a trigger, and grows the waves.
 * Each handler first tests the collider's layer, then asks its object for the interface the effect
 * needs and passes over objects lacking it. WaveSweep restarts its growth whenever it is enabled
 * and switches its object off at full size.
 */
#include "units/ContactEffects.h"

#include "battle/Hits.h"
#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/scene/Time.h"

namespace redoubt {

REGISTER_COMPONENT(DamageAttacker)
REGISTER_COMPONENT(BurnAttacker)
REGISTER_COMPONENT(FreezeAttacker)
REGISTER_COMPONENT(LightWave)

namespace {
bool InLayers(engine::Collider& other, const std::vector<std::string>& layers) {
    return engine::Layers::InMask(other.gameObject().layer, LayerMaskOf(layers));
}
}  // namespace

void DamageAttacker::OnTriggerEnter(engine::Collider& other) {
    if (!InLayers(other, layerTarget)) return;
    if (auto* d = other.gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
}

void BurnAttacker::OnTriggerEnter(engine::Collider& other) {
    if (!InLayers(other, layerTarget)) return;
    if (auto* b = other.gameObject().Get<IBurn>()) b->Burn(damageBurn, timeBurn);
}

void FreezeAttacker::OnTriggerEnter(engine::Collider& other) {
    if (!InLayers(other, layerTarget)) return;
    if (auto* f = other.gameObject().Get<IFreeze>()) f->Freeze(timeFreeze);
}

void LightWave::OnTriggerEnter(engine::Collider& other) {
    if (!InLayers(other, layerTarget)) return;
    if (auto* d = other.gameObject().Get<IDamageable>()) d->TakeDamage(this, damage);
    if (!hasStun) return;
    // Looked up apart from the damage, so an object without IDamageable can still be stunned.
    if (auto* s = other.gameObject().Get<IStun>()) s->Stun(timeStun);
}

std::vector<std::string> LayerNamesOf(uint32_t mask) {
    std::vector<std::string> out;
    const auto& names = engine::Layers::PhysicsNames();
    // Shifting a 32-bit mask by 32 or more is undefined, hence the bound. A mask of 5 yields names
    // 0 and 2.
    for (size_t i = 0; i < names.size() && i < 32; ++i)
        if ((mask >> i) & 1u) out.push_back(names[i]);
    return out;
}

}  // namespace redoubt

namespace redoubt {

REGISTER_COMPONENT(WaveSweep)

void WaveSweep::OnEnable() {
    t = 0;
    transform().SetLocalScale(engine::Vec2{startScale, startScale});
}

void WaveSweep::Update() {
    t += engine::Time::deltaTime;
    // A `time` of zero or less finishes on the first update instead of dividing by it.
    float k = time > 0 ? std::min(1.f, t / time) : 1.f;
    // Fast at first, slowing towards the end: halfway through, the factor is 0.75, so 0.2 to 4 has
    // already reached 3.05.
    float s = startScale + (endScale - startScale) * (1 - (1 - k) * (1 - k));
    transform().SetLocalScale(engine::Vec2{s, s});
    if (k >= 1) gameObject().SetActive(false);
}

}  // namespace redoubt
