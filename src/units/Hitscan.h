#pragma once
// What the guns that hit along a line of sight share: the line test that a barrier on the map stops, the
// chains of beams that jump from target to target, and the firing look of a gun head (barrel kick, muzzle
// flash, spin).
#include <functional>
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace redoubt {

class Base_FindTarget;
class Gun_Attack;
class Gun_Skill;

/// The point where a line from `from` to the target's aim point stops: the first collider of `barriers`
/// across it (with that collider's z; a map Barrier there plays its hit) or the aim point.
bool SightLine(engine::Scene& scene, engine::Vec2 from, engine::GameObject& target, uint32_t barriers,
               engine::Vec3* hitPoint);
/// A shot along the line of sight: a clear line deals `amount` to the target through its health, a blocked
/// one plays the barrier's hit. Answers whether the line was clear; `hitPoint` gets where the shot ended.
bool ShootAlongSight(engine::Component& shooter, engine::Vec2 from, engine::GameObject& target, uint32_t barriers,
                     float amount, engine::Vec3* hitPoint = nullptr);

/// The beam the mini guns hold on their target while their skill runs: taken from the pool into `beam` when
/// there is none, reconnected to the present target at every shot, cut at the first barrier, and kept while
/// `holds` answers true and the target lives; when it drops, `beam` is emptied.
void HoldSkillBeam(engine::Component& part, engine::ObjectId& beam, const engine::TemplateRef& source,
                   engine::GameObject& target, uint32_t barriers, std::function<bool()> holds);

/// While `skill` runs, a mini gun's shot also holds its skill beam on the target (for as long as the gun
/// acts and the skill runs) and deals `damage` along the line of sight.
void SkillBeamShot(engine::Component& part, engine::ObjectId& beam, const engine::TemplateRef& source,
                   engine::GameObject& target, uint32_t barriers, engine::Vec2 from, Gun_Attack* root,
                   Gun_Skill* skill, float damage);

/// Chains of beams from a gun: each chain begins at a primary target and may jump on to units close to the
/// last member. A member's beam lasts while the gun acts, its finder still accepts the member and, for the
/// first member, the member is in range; when it drops, the member and everyone after it leave the chain.
class BeamChains {
public:
    struct Chain {
        engine::ObjectId primary;
        std::vector<engine::ObjectId> members;
        std::vector<engine::ObjectId> beams;  ///< One per member; none yet: empty id.
    };

    /// Who owns the chains: the part's position, the finder, the gun's will to act, the beam template and
    /// the barrier layers; `onPrimaryLost` hears a first member whose beam dropped.
    engine::Component* part = nullptr;
    Base_FindTarget* finder = nullptr;
    std::function<bool()> canAction;
    engine::TemplateRef beamSource;
    uint32_t barriers = 0;
    std::function<void(engine::ObjectId primary)> onPrimaryLost;

    std::vector<Chain> chains;

    Chain* Find(engine::ObjectId primary);
    Chain& Add(engine::ObjectId primary);
    bool Has(engine::ObjectId primary) { return Find(primary) != nullptr; }
    /// Fills the chain up to `limit` members (never more than there are candidates) with the first
    /// candidates closer than `jump` to its last member, then walks it: each member is linked and hit from
    /// the one before (the first from the part), until a link is blocked.
    void Serve(Chain& chain, engine::GameObject& primary, int limit, float jump,
               const std::vector<engine::GameObject*>& candidates, float damage);
    /// Switches every beam off and forgets every chain.
    void Clear();
    /// Beams shown now.
    int BeamCount() const;

private:
    void Drop(engine::ObjectId primary, engine::ObjectId member);
    engine::Vec3 LinkStart(const Chain& c, size_t i) const;
};

/// The firing look of a gun head: while it attacks its barrel spins (when it has a spin), and each shot
/// kicks the barrel back and lights the muzzle for a moment.
class GunAnim : public engine::Component {
public:
    std::string barrel;        ///< Child path of the part that kicks back along its −x; may be empty.
    std::string muzzle;        ///< Child path of the muzzle flash; may be empty.
    float recoil = 0.06f;      ///< How far the barrel kicks, in its parent's units.
    float recoverTime = 0.08f; ///< Seconds it takes to come back.
    float flashTime = 0.05f;
    engine::TemplateRef smoke; ///< A wisp breathed out at the muzzle after some shots; may be empty.
    int smokeEvery = 6;
    engine::TemplateRef tracer;  ///< A beam flashed from the muzzle to where a round struck; may be empty.
    float tracerTime = 0.05f;
    FIELDS(barrel, muzzle, recoil, recoverTime, flashTime, smoke, smokeEvery, tracer, tracerTime)

    /// The animator's "attack" state.
    void SetBool(const std::string& name, bool value);
    bool attack() const { return attack_; }
    /// One shot's kick and flash.
    void Shot();
    /// The streak of one round from the muzzle to where it struck.
    void Trace(engine::Vec3 to);

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::GameObject* barrel_ = nullptr;
    engine::GameObject* muzzle_ = nullptr;
    engine::Vec3 barrelHome_{0, 0, 0};
    float kick_ = 0, flash_ = 0;
    int shots_ = 0;
    bool attack_ = false;
};

}  // namespace redoubt
