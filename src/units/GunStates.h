#pragma once
// What enemies do to a gun: shoot it (it takes no damage while a hellfire runs, and is removed when knocked
// down), hack it (it turns on guns and heroes at half damage) and switch it off (it stops acting). Hacking
// and switching off stack: every call adds its own timer, and the state lasts until the last runs out.
#include "battle/Health.h"

namespace redoubt {

class Gun;
class Gun_HellFire;

struct IDizzy {
    virtual ~IDizzy() = default;
    virtual void Dizzy(float time) = 0;
};
struct IDeactivate {
    virtual ~IDeactivate() = default;
    virtual void Deactivate(float time) = 0;
};

/// A gun's health: immune while its hellfire runs.
class Gun_Healthy : public Base_Healthy {
public:
    void TakeDamage(engine::Component* taker, float loss) override;
    void Awake() override;

private:
    Gun_HellFire* gun_HellFire = nullptr;
};

/// Removes the gun when it is knocked down; nothing is paid back.
class Gun_Destroy : public engine::Component {
public:
    void Awake() override;
    void Start() override;

private:
    Gun* gun = nullptr;
    Base_Healthy* base_Healthy = nullptr;
};

/// A stacked, timed state of a gun shown by a pooled effect on it while it lasts.
class GunStackedState : public engine::Component, public IObjectDestroy {
public:
    engine::TemplateRef effSource;
    FIELDS(effSource)

    int count = 0;
    /// Ends one stack.
    void End();
    void OnDestroyObject() override;

protected:
    void Add(float time);
    virtual void OnFirst() {}
    virtual void OnLast() {}
    engine::ObjectId effect;
    bool on_ = false;
};

/// Hacked: the gun's finder looks at guns and heroes and its damage is halved.
class Gun_Dizzy : public GunStackedState, public IDizzy {
public:
    void Dizzy(float time) override { Add(time); }
    bool IsDizzy() const { return count > 0; }

protected:
    void OnFirst() override;
    void OnLast() override;
};

/// Switched off: the gun neither attacks nor fires its hellfire or skill.
class Gun_Deactivate : public GunStackedState, public IDeactivate {
public:
    void Deactivate(float time) override { Add(time); }
    bool IsDeactivate() const { return count > 0; }
};

}  // namespace redoubt
