#pragma once
// A running stage-3 battle with money to spare, in which tests build guns from the gun bar by dragging and
// set still targets around them.
#include <algorithm>

#include "engine/core/Random.h"
#include "support/DrivenBattle.h"
#include "units/GunAttack.h"
#include "units/GunPowers.h"
#include "units/GunStates.h"
#include "units/LightBombGun.h"
#include "units/Projectiles.h"
#include "units/RocketChase.h"
#include "units/RocketGun.h"

class ProjectileGuns : public DrivenBattle {
protected:
    Plan Battle() const override { return {.guns = Loadout(), .rich = true}; }
    /// The guns on the battle's gun bar, as GunID numbers.
    virtual std::string Loadout() const { return "[0,3,9]"; }
    /// Steps frame by frame for up to that long (or until `upTo` launches) and tells the damage each rocket
    /// took at its launch, in order. A launch is a rocket in flight that was not in the last frame.
    std::vector<float> Launches(float seconds, size_t upTo = 1000) {
        std::vector<float> out;
        for (int i = 0; i <= int(seconds * 60) && out.size() < upTo; ++i) {
            if (i > 0) Send("step 0.0166");
            std::vector<engine::ObjectId> now;
            for (RocketChase* r : scene().FindObjectsOfType<RocketChase>()) {
                if (!r->gameObject().activeInHierarchy() || r->transform().position().z < -500) continue;
                now.push_back(r->gameObject().id());
                if (std::find(flying_.begin(), flying_.end(), now.back()) == flying_.end()) out.push_back(r->damage);
            }
            flying_ = now;
        }
        return out;
    }

    std::vector<engine::ObjectId> flying_;
};
