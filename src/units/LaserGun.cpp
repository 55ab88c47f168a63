/*
 * Lets a laser head burn several targets at once with lasting beams. Attack keeps a list of
 * primary targets and serves one chain for each; the chains hold the beams and report a lost
 * primary through the callback set in Awake, which takes it off the list. Idle has to end the
 * burst, since sound and beams last from one shot to the next.
 */
#include "units/LaserGun.h"

#include <algorithm>

#include "battle/FindTarget.h"
#include "battle/Hits.h"
#include "battle/Pool.h"
#include "engine/scene/Scene.h"

namespace redoubt {

REGISTER_COMPONENT(LaserGun_Attack)
REGISTER_COMPONENT(LaserGun_Skill)

using engine::GameObject;
using engine::ObjectId;

void LaserGun_Attack::Awake() {
    PartGunRotate_Attack::Awake();
    gun_FindTarget = gameObject().GetInParent<Gun_FindTarget>();
    gun_Skill = gameObject().GetInParent<Gun_Skill>();
    gun_Data = gameObject().GetInParent<Gun_Data>();
    chains.part = this;
    chains.finder = gun_FindTarget;
    chains.beamSource = laserSource;
    chains.barriers = LayerMaskOf(layerBarrier);
    chains.canAction = [this] { return gun_Attack && gun_Attack->canAction(); };
    chains.onPrimaryLost = [this](ObjectId p) {
        targetsActive.erase(std::remove(targetsActive.begin(), targetsActive.end(), p), targetsActive.end());
    };
}

int LaserGun_Attack::maxAttack() const {
    const auto* d = gun_Data ? dynamic_cast<const LaserGunData*>(gun_Data->currentData.get()) : nullptr;
    return d ? std::max(1, d->countSpread) : 1;
}

void LaserGun_Attack::Attack(GameObject&) {
    if (!gun_FindTarget) return;
    int max = maxAttack();
    std::vector<GameObject*> candidates = gun_FindTarget->FindTargets();
    if (int(targetsActive.size()) < max) {
        // Only the first `max` candidates are looked at, and those out of range or already held
        // are passed over: with max 3, A and B held and candidates A, B, C, the last place goes to
        // C.
        for (size_t i = 0; i < candidates.size() && i < size_t(max) && int(targetsActive.size()) < max; ++i) {
            GameObject* c = candidates[i];
            if (gun_FindTarget->TargetInRange(*c) &&
                std::find(targetsActive.begin(), targetsActive.end(), c->id()) == targetsActive.end())
                targetsActive.push_back(c->id());
        }
    }
    // While the skill runs a chain may grow to 2 members, the primary and one unit it jumps to.
    int limit = gun_Skill && gun_Skill->IsSkilling() ? 2 : 1;
    float amount = damage();
    // A copy: a beam that drops while its chain is served takes its primary out of the list.
    std::vector<ObjectId> primaries = targetsActive;
    for (ObjectId p : primaries) {
        GameObject* g = engine::Scene::Get(p);
        if (!g || std::find(targetsActive.begin(), targetsActive.end(), p) == targetsActive.end()) continue;
        chains.Serve(chains.Add(p), *g, limit, distanceSpread, candidates, amount);
    }
    if (laserAudioSource < 0) laserAudioSource = PlaySoundVoice("laser_shoots");
}

void LaserGun_Attack::StopSound() {
    redoubt::StopSound(laserAudioSource);
    laserAudioSource = -1;
}

void LaserGun_Attack::Idle() {
    StopSound();
    // Clear reports no lost primaries, so the list is emptied here as well.
    targetsActive.clear();
    chains.Clear();
}

}  // namespace redoubt
