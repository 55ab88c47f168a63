/*
 * Reacts to events and does no work per frame. Start hooks the animation's start and complete
 * events, which lead to OnState and OnComplete, and the health component's events, which lead to
 * BreakParts and the hit sound. Init switches the parts back on, so the same object can serve
 * another life. The animation, skeleton and health components are looked up in Awake, and each may
 * be missing.
 */
#include "bosses/crawler/CrawlerLook.h"

#include <algorithm>

#include "battle/Health.h"
#include "battle/Pool.h"
#include "battle/Props.h"
#include "battle/Screen.h"
#include "bosses/crawler/Crawler.h"
#include "engine/anim/Skeleton.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"
#include "foundation/Pooling.h"

namespace redoubt {

REGISTER_COMPONENT(Crawler_Look)

using engine::GameObject;

void Crawler_Look::Awake() {
    clipAnimation = gameObject().GetInChildren<ClipAnimation>(true);
    skeleton = gameObject().GetInChildren<engine::SkeletonAnimator>(true);
    base_Healthy = Get<Base_Healthy>();
}

void Crawler_Look::Start() {
    if (clipAnimation) {
        startToken_ = clipAnimation->Start.Add([this](const std::string& s) { OnState(s); });
        completeToken_ = clipAnimation->Complete.Add([this](const std::string& s) { OnComplete(s); });
    }
    if (base_Healthy) {
        // A hit that takes health to zero breaks nothing here, and a maximum of zero is never
        // divided by. At 400 of 1000 the share is 0.4, so a part with `below` 0.5 breaks and one
        // with 0.3 stays.
        base_Healthy->onHpChanged += [this](float hp, float max) {
            if (max > 0 && hp > 0) BreakParts(hp / max);
        };
        base_Healthy->onTakeDamage += [this] {
            if (hitSound.empty() || engine::Time::time - lastHitSound_ < hitSoundGap) return;
            lastHitSound_ = engine::Time::time;
            PlaySound(hitSound);
        };
    }
    // The holes are there from the start of the battle, long before anything comes out of them.
    if (!holeSource.empty())
        for (const engine::Vec3& at : Crawler_Action::HolesOf(Inviroment::GetObject("CrawlerHoleFlags")))
            if (GameObject* h = PoolingManager::GetObjectPooled(holeSource, engine::Vec3{at.x, at.y, 5})) holes_.push_back(h->id());
}

void Crawler_Look::OnDestroy() {
    // The handlers hold `this`, so they must not outlive this component. If the animation was
    // destroyed first there is nothing left to remove them from.
    if (clipAnimation && !clipAnimation->destroyed()) {
        clipAnimation->Start.Remove(startToken_);
        clipAnimation->Complete.Remove(completeToken_);
    }
}

void Crawler_Look::Init() {
    for (const CrawlerBreakPart& p : parts)
        if (GameObject* o = gameObject().Find(p.path)) o->SetActive(true);
}

int Crawler_Look::BreakParts(float share) {
    int broke = 0;
    for (const CrawlerBreakPart& p : parts) {
        GameObject* o = gameObject().Find(p.path);
        // An inactive part counts as already broken, so it breaks once until Init. A share equal
        // to `below` does not break it yet.
        if (!o || !o->activeSelf() || share >= p.below) continue;
        if (!p.debris.empty()) {
            engine::Vec3 at = o->transform.position();
            if (GameObject* d = PoolingManager::GetObjectPooled(p.debris, engine::Vec3{at.x, at.y, at.z - 0.5f}))
                d->transform.SetRotation(o->transform.rotation());
        }
        o->SetActive(false);
        ++broke;
    }
    if (broke) {
        PlaySound("crawler_break");
        if (auto* shake = FindScreenPart<ICameraShake>()) shake->Vibrate(0.5f, 0.06f);
    }
    return broke;
}

void Crawler_Look::OnState(const std::string& state) {
    if (skeleton) skeleton->Play("crawler_" + state, true);
    if (state == stateHide && !bar.empty())
        if (GameObject* b = gameObject().Find(bar)) b->SetActive(false);
    if ((state == stateHide || state == stateApear) && !dust.empty())
        if (GameObject* d = gameObject().Find(dust)) {
            // Off first, so that switching it on is a change even when the dust is still on from
            // the dig before.
            d->SetActive(false);
            d->SetActive(true);
        }
}

void Crawler_Look::OnComplete(const std::string& state) {
    // Up again: the bar shows as it would after any hit.
    if (state == stateApear && base_Healthy && !bar.empty())
        if (GameObject* b = gameObject().Find(bar))
            if (auto* blood = b->Get<BloodBar>()) blood->OnHpChanged(base_Healthy->currentHp(), base_Healthy->maxHp());
    if (clipAnimation && std::find(toIdle.begin(), toIdle.end(), state) != toIdle.end())
        clipAnimation->SetAnimation(idle, 0.2f);
}

}  // namespace redoubt
