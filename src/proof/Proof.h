#pragma once
// The first playable scene: a gun built on a gun point shoots the enemies that walk the map's road to
// the base. Small on purpose; the battle proper grows out of the same engine pieces.
#include <vector>

#include "battle/Combat.h"
#include "battle/Map.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

/// An enemy that walks a road to its end, shows its health above it and breaks apart when killed.
class ProofEnemy : public engine::Component, public IHealthy, public IDamageable {
public:
    float speed = 0.9f;        ///< World units a second.
    float health = 60;
    std::string body = "Body";  ///< The child whose sprite flashes on a hit.
    std::string legs = "Legs";  ///< The child whose sprite steps through the walk frames.
    std::string bar = "Bar/Fill";
    engine::TemplateRef deathEffect;
    engine::TemplateRef wreck;  ///< Left on the road where it died.
    engine::SoundRef deathSound;
    std::vector<engine::SpriteRef> walkFrames;
    float walkFps = 10;
    FIELDS(speed, health, body, legs, bar, deathEffect, wreck, deathSound, walkFrames, walkFps)

    engine::Ref<Path> path;
    float distance = 0;
    float maxHealth = 0;

    static const std::vector<ProofEnemy*>& All();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    bool alive() const { return health > 0; }
    void TakeDamage(float amount);
    float GetCurrentHp() override { return health; }
    bool IsLife() override { return alive(); }
    void TakeDamage(engine::Component*, float loss) override { TakeDamage(loss); }

private:
    void Die();
    engine::Sprite* bodySprite_ = nullptr;
    engine::Sprite* legsSprite_ = nullptr;
    engine::Sprite* fill_ = nullptr;
    engine::GameObject* barRoot_ = nullptr;
    float flash_ = 0, walkClock_ = 0;
};

/// A gun that turns its head to the nearest enemy in range and fires bursts at it: the barrel recoils,
/// the muzzle flashes and a tracer streaks to the hit. It shoots whatever on the enemy layers is alive,
/// through the units' health.
class ProofGun : public engine::Component {
public:
    float range = 2.4f;
    float fireInterval = 0.14f;
    float damage = 7;
    float turnSpeed = 300;     ///< Degrees a second.
    float recoil = 0.06f;      ///< World units the barrel kicks back.
    engine::TemplateRef tracer;
    engine::TemplateRef hitEffect;
    engine::SoundRef fireSound;
    FIELDS(range, fireInterval, damage, turnSpeed, recoil, tracer, hitEffect, fireSound)

    void Start() override;
    void Update() override;
    engine::GameObject* target() const;
    int shots() const { return shots_; }

private:
    engine::Routine IEAttack();
    engine::GameObject* FindTarget();
    bool Shootable(engine::GameObject* o) const;
    engine::GameObject* head_ = nullptr;
    engine::GameObject* barrel_ = nullptr;
    engine::Sprite* muzzle_ = nullptr;
    engine::ObjectId target_;
    float kick_ = 0, muzzleTime_ = 0;
    int shots_ = 0;
};

/// A short streak from the muzzle to the hit that fades out, then removes itself.
class Tracer : public engine::Component {
public:
    float life = 0.07f;
    FIELDS(life)
    void Shoot(engine::Vec2 from, engine::Vec2 to);
    void Update() override;

private:
    float age_ = 0;
};

/// Lies where it was left, then fades and removes itself: wrecks, scorch marks.
class FadeAway : public engine::Component {
public:
    float delay = 3;
    float duration = 1.5f;
    FIELDS(delay, duration)
    void Update() override;

private:
    float age_ = 0;
};

/// Sends enemies down the map's first road at a steady pace.
class ProofSpawner : public engine::Component {
public:
    engine::TemplateRef enemy;
    float interval = 2.5f;
    float firstDelay = 1.5f;
    int count = 0;   ///< 0: without end.
    FIELDS(enemy, interval, firstDelay, count)
    void Start() override;
    int spawned() const { return spawned_; }

private:
    engine::Routine IESpawn();
    int spawned_ = 0;
};

/// The base at the end of the road: counts the lives it has left and the money the player has.
class ProofBase : public engine::Component {
public:
    int lives = 20;
    int money = 250;
    int killReward = 15;
    FIELDS(lives, money, killReward)
    int kills = 0;
    static ProofBase* Instance();
    void OnEnable() override;
    void OnDisable() override;
};


}  // namespace redoubt

namespace redoubt {

/// Lets the player look around the map: drag to pan, the wheel or a two-finger pinch to zoom. The camera's
/// own bounds keep the view on the map.
class CameraPan : public engine::Component {
public:
    float minSize = 3.2f;
    float maxSize = 5.76f;
    float dragThreshold = 10;  ///< Pixels a press moves before it pans.
    FIELDS(minSize, maxSize, dragThreshold)

    /// While set (a gun is being dragged, say), pointer movement does not pan.
    static inline bool held = false;
    void Update() override;

private:
    bool panning_ = false;
    float pinchStart_ = 0, sizeStart_ = 0;
};

}  // namespace redoubt

#include "engine/input/Pointer.h"
#include "units/GunPoint.h"

namespace redoubt {

/// The counters at the top of the screen: lives, money and enemies destroyed.
class ProofHud : public engine::Component {
public:
    std::string lives = "Stats/Lives";
    std::string money = "Stats/Money";
    std::string kills = "Stats/Kills";
    FIELDS(lives, money, kills)
    void LateUpdate() override;

private:
    int shown_[3] = {-1, -1, -1};
};

/// A card of the gun bar: drag it onto a free gun point to build the gun there, for its price. While it
/// is dragged, a ghost of the gun with its range follows the pointer and the gun point under it glows.
class BuildCard : public engine::Component, public engine::IBeginDrag, public engine::IDrag, public engine::IEndDrag {
public:
    engine::TemplateRef gun;
    int price = 100;
    engine::SpriteRef ghostImage;
    float range = 2.6f;
    float snapDistance = 0.7f;  ///< World units from a gun point within which a drop builds on it.
    engine::SoundRef buildSound;
    engine::SoundRef refuseSound;
    std::string priceLabel = "Price";
    FIELDS(gun, price, ghostImage, range, snapDistance, buildSound, refuseSound, priceLabel)

    void Start() override;
    void LateUpdate() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    bool dragging() const { return ghost_ != nullptr; }

private:
    GunPoint* PointNear(engine::Vec2 world) const;
    void MoveGhost(engine::Vec2 screen);
    void EndGhost();
    engine::GameObject* ghost_ = nullptr;
    GunPoint* over_ = nullptr;
};

}  // namespace redoubt

namespace redoubt {

/// Hands the proof's base and waves to the battle's interface: money and lives as the base holds them,
/// and waves that the next-wave button calls, each a fixed time after the last.
class ProofBattleLink : public engine::Component {
public:
    int waves = 10;
    float waveGap = 20;  ///< Battle seconds after a call before the next wave may be called.
    FIELDS(waves, waveGap)
    void Start() override;
    void LateUpdate() override;

private:
    engine::Routine IEWaves();
    void Call();
};

}  // namespace redoubt
