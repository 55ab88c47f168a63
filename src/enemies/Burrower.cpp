/*
 * Drives a burrowing enemy through one endless routine that alternates surfacing and diving. The
 * routine's component owns two flags that the sibling components use: the data component reads
 * `underground` to choose the movement type, and the health component raises `forceUp` to cut a
 * dive short. Nothing moves until `Init` starts the routine.
 */
#include "enemies/Burrower.h"

#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "foundation/ClipAnimation.h"

namespace redoubt {

REGISTER_COMPONENT(TKT17_Action)
REGISTER_COMPONENT(TKT17_Data)
REGISTER_COMPONENT(TKT17_Healthy)

void TKT17_Action::Awake() {
    engine::GameObject* m = mound.empty() ? nullptr : gameObject().Find(mound);
    clipAnimation = (m ? *m : gameObject()).GetInChildren<ClipAnimation>(true);
    base_Data = Get<Base_Data>();
}

void TKT17_Action::Init() {
    // Without this, a second `Init` would leave two cycles running against each other.
    StopAllRoutines();
    forceUp = false;
    StartRoutine(IEAction());
}

void TKT17_Action::Puff() {
    if (dust.empty()) return;
    if (engine::GameObject* d = gameObject().Find(dust)) {
        // Switching off first makes dust still active from the last puff start anew.
        d->SetActive(false);
        d->SetActive(true);
    }
}

void TKT17_Action::Show(const std::string& path, bool on) {
    if (!path.empty())
        if (engine::GameObject* o = gameObject().Find(path)) o->SetActive(on);
}

void TKT17_Action::Apear() {
    // The flag still holds the previous state, so a first appearance from above ground is silent.
    if (underground) {
        Puff();
        PlaySound("burrow_up");
    }
    underground = false;
    if (clipAnimation) clipAnimation->SetAnimation(stateApear, 0.2f);
    Show(shadow, true);
    Show(mound, false);
}

void TKT17_Action::Disapear() {
    underground = true;
    Puff();
    Show(mound, true);
    if (clipAnimation) clipAnimation->SetAnimation(stateDisapear, 0.2f);
    Show(shadow, false);
    PlaySound("burrow_dive");
}

engine::Routine TKT17_Action::IEAction() {
    while (true) {
        // Read anew each cycle, so changed data takes effect at the next rise.
        const auto* e = dynamic_cast<const EnemyData*>(base_Data ? base_Data->currentData.get() : nullptr);
        Apear();
        co_await engine::Seconds(e ? e->timeApear : 3.f);
        Disapear();
        co_await engine::Seconds(2);
        // Drops hits taken above ground or during the first two seconds below.
        forceUp = false;
        // Unhit, with the fallback `under` of 2, the dive lasts 2 + 2 + 2 = 6 seconds.
        const double t = engine::Time::time + 2;
        const float under = e ? e->timeDisapear : 2.f;
        co_await engine::Until([this, t, under] { return engine::Time::time > t + under || forceUp; });
    }
}

void TKT17_Data::Awake() {
    Enemy_Data::Awake();
    tKT17_Action = Get<TKT17_Action>();
}

MovementType TKT17_Data::movementType() const {
    if (tKT17_Action && tKT17_Action->underground) return MovementType::underground;
    return Enemy_Data::movementType();
}

void TKT17_Healthy::Awake() {
    Enemy_Healthy::Awake();
    tKT17_Action = Get<TKT17_Action>();
}

void TKT17_Healthy::TakeDamage(engine::Component* taker, float loss) {
    Enemy_Healthy::TakeDamage(taker, loss);
    if (tKT17_Action) tKT17_Action->forceUp = true;
}

}  // namespace redoubt
