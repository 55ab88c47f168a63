/*
 * Runs the small on-screen effects: icons that fly from a source to a counter, pooled cards and
 * texts that pop up, a shrinking hint ghost and a shake for refusals. The static EffectManager
 * calls work through Instance and do nothing without one. A flight goes from a pop method through
 * Burst and BonusEffect::Show to IEBurst, which launches one EffectMove a frame; each icon runs
 * the landing callback and switches itself off, which makes it free for reuse. Flights work in
 * canvas points, which PointOf computes. Routines hold object ids and look them up again after
 * each wait, as the objects may be gone by then.
 */
#include "foundation/Effects.h"

#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/anim/Ease.h"
#include "engine/content/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "foundation/Curves.h"
#include "foundation/AudioManager.h"
#include "foundation/CatalogLinks.h"
#include "foundation/GiftScreens.h"
#include "foundation/Gifts.h"
#include "foundation/Pooling.h"

namespace redoubt {

REGISTER_COMPONENT(EffectMove)
REGISTER_COMPONENT(BonusEffect)
REGISTER_COMPONENT(EffectManager)
REGISTER_COMPONENT(RefusalShake)
REGISTER_COMPONENT(GiftPop)
REGISTER_COMPONENT(TextPopGUI)
REGISTER_COMPONENT(HintBoard)
REGISTER_COMPONENT(PopAndFade)

using engine::GameObject;
using engine::ObjectId;
using engine::Scene;
using engine::Vec2;
using engine::Vec3;

float DualValue::Draw() const {
    auto* r = engine::Services::random;
    // Without a random service the first value is used, so the effect still runs.
    return r ? r->Range(value1, value2) : value1;
}

// ---- EffectMove ---------------------------------------------------------------------------------

void EffectMove::Move(Vec3 positionMediate, GameObject* end, float speed) {
    // Ends an earlier flight of the same icon; two routines would otherwise both write its
    // position.
    StopAllRoutines();
    StartRoutine(MoveControl(positionMediate, end ? end->id() : ObjectId{}, speed));
}

engine::Routine EffectMove::MoveControl(Vec3 mediate, ObjectId endId, float speed) {
    auto* image = gameObject().Get<engine::Image>();
    Vec3 target = transform().localPosition();
    if (GameObject* end = Scene::Get(endId)) target = EffectManager::PointOf(*end);
    // One point is used per frame, so the curve takes about 1 / speed seconds: speed 2 at 60
    // frames a second gives a step of 1/30, some 30 points and half a second. The step is fixed
    // here from the current frame's time.
    auto curve = Bezier::GetBezier({transform().localPosition(), mediate, target}, speed * engine::Time::unscaledDeltaTime);
    // The icon starts half transparent and is opaque halfway along the curve. A frame time of 0
    // gives an empty curve; grow then avoids dividing by zero and the chase below does all the
    // moving.
    float alpha = 0.5f, grow = curve.empty() ? 1.f : 1.f / float(curve.size());
    for (const Vec3& p : curve) {
        if (image) image->color = {1, 1, 1, std::min(alpha, 1.f)};
        transform().SetLocalPosition({p.x, p.y, transform().localPosition().z});
        alpha += grow;
        co_await engine::NextFrame();
    }
    if (image) image->color = {1, 1, 1, 1};
    // The curve ends a step short of the target, which may have moved: chase where it is now.
    while (true) {
        GameObject* end = Scene::Get(endId);
        if (end) target = EffectManager::PointOf(*end);
        Vec2 at{transform().localPosition().x, transform().localPosition().y};
        Vec2 goal{target.x, target.y};
        // A target that has vanished, or was never given, counts as reached: the icon lands where
        // it is and the callback still runs. It runs from a copy, so it may replace onEnd.
        if (glm::length(goal - at) <= 1e-5f || !end) {
            if (onEnd) {
                auto landed = onEnd;
                landed();
            }
            // An inactive icon is what TakeSeed looks for, so this hands it back.
            gameObject().SetActive(false);
            co_return;
        }
        at = engine::MoveTowards(at, goal, speed * 5 * unit * engine::Time::unscaledDeltaTime);
        transform().SetLocalPosition({at.x, at.y, transform().localPosition().z});
        co_await engine::NextFrame();
    }
}

// ---- BonusEffect --------------------------------------------------------------------------------

void BonusEffect::Show(GameObject* start, GameObject* target, const engine::SpriteRef& iconBonus,
                       std::function<void()> callBack) {
    // Each icon takes this callback at launch and runs it on landing, so one burst calls it up to
    // countSeed times.
    onEnd = std::move(callBack);
    if (!start) return;
    StartRoutine(IEBurst(start->id(), target ? target->id() : ObjectId{}, iconBonus));
}

int BonusEffect::Flying() const {
    int n = 0;
    // Icons switch themselves off on landing, so the active ones are those in flight.
    for (ObjectId id : listSeed)
        if (GameObject* s = Scene::Get(id); s && s->activeSelf()) ++n;
    return n;
}

GameObject* BonusEffect::TakeSeed() {
    for (ObjectId id : listSeed)
        if (GameObject* s = Scene::Get(id); s && !s->activeSelf()) return s;
    // None idle: a new icon, made once and reused for good.
    Scene& sc = scene();
    sc.BeginBuild();
    GameObject* s = sc.CreateObject("Seed", &gameObject());
    // An unknown layer name gives a negative index; layer 0 stands in for it.
    s->layer = std::max(0, engine::Layers::Physics("UI"));
    auto* rt = s->Add<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {iconSize, iconSize};
    auto* img = s->Add<engine::Image>();
    // Flying icons must not catch touches meant for the controls under them.
    img->raycastTarget = false;
    img->preserveAspect = true;
    s->Add<EffectMove>();
    // Made idle like a reused icon. The caller has to switch it on before asking for another, or
    // it would get the same one twice.
    s->SetActive(false);
    sc.EndBuild(s);
    listSeed.push_back(s->id());
    return s;
}

engine::Routine BonusEffect::IEBurst(ObjectId startId, ObjectId targetId, engine::SpriteRef icon) {
    auto* random = engine::Services::random;
    for (int i = 0; i < countSeed; ++i) {
        GameObject* start = Scene::Get(startId);
        // Without its source the burst stops launching; icons already in the air fly on.
        if (!start) co_return;
        Vec3 p = EffectManager::PointOf(*start);
        float rx = random ? random->Range(-0.5f, 0.5f) : 0.f, ry = random ? random->Range(-0.5f, 0.5f) : 0.f;
        rx *= unit, ry *= unit;
        GameObject* seed = TakeSeed();
        auto* move = seed->Get<EffectMove>();
        // The callback, the unit and the position below must be in place before Move, whose
        // routine reads the position as the start of the curve.
        move->onEnd = onEnd;
        move->unit = unit;
        seed->SetActive(true);
        seed->Get<engine::Image>()->image = icon;
        seed->transform.SetLocalPosition({p.x + rx, p.y + ry, p.z});
        float k = size.Draw();
        seed->transform.SetLocalScale({k, k});
        float a = float(random ? random->Range(0, 360) : 0) * engine::kDeg2Rad;
        // The middle control point lies on a circle of radius * unit around the icon at a random
        // angle, so each path bends its own way. At 90 degrees it differs from the icon's place
        // only in y.
        Vec3 bend{p.x + rx + radius * unit * std::cos(a), p.y + ry + radius * unit * std::sin(a), p.z};
        move->Move(bend, Scene::Get(targetId), speedSeed.Draw());
        co_await engine::NextFrame();
    }
}

// ---- EffectManager ------------------------------------------------------------------------------

void EffectManager::Awake() {
    Instance = this;
    // Other code can start a gift's flight through this hook without holding the manager.
    CatalogLinks::Get().flyGift = [](const Gift& gift, Vec3 from) { FlyGift(gift, from); };
    bonusEffect = gameObject().Get<BonusEffect>();
    if (!bonusEffect) spdlog::error("EffectManager on '{}' has no BonusEffect beside it", gameObject().Path());
}

void EffectManager::OnDestroy() {
    // Only the current instance clears the hook; an older manager destroyed after a newer one
    // awoke must leave the newer one's links in place.
    if (Instance != this) return;
    Instance = nullptr;
    CatalogLinks::Get().flyGift = nullptr;
}

Vec3 EffectManager::PointOf(const GameObject& o) {
    // Screen pixels per canvas point: on a screen twice the reference height, pixel 400 becomes
    // point 200.
    float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
    // An object on a canvas gives the centre of its rectangle. Others are seen through the main
    // camera, or give their raw position when there is none.
    if (auto* rt = o.Get<engine::RectTransform>(); rt && rt->canvas()) {
        Vec2 c = rt->screenRect().Center() / scale;
        return {c.x, c.y, 0};
    }
    Vec3 w = o.transform.position();
    if (engine::Camera* cam = engine::Camera::main()) {
        Vec2 s = cam->WorldToScreen(Vec2{w.x, w.y}) / scale;
        return {s.x, s.y, 0};
    }
    return {w.x, w.y, 0};
}

GameObject* EffectManager::Place(const std::string& path) const {
    // An empty path means that no place was set and passes silently; a path that finds nothing is
    // logged.
    if (path.empty()) return nullptr;
    GameObject* o = scene().Find(path);
    if (!o) spdlog::error("EffectManager: nothing at '{}'", path);
    return o;
}

void EffectManager::Burst(GameObject* from, GameObject* end, const std::string& endPath, const engine::SpriteRef& icon,
                          std::function<void()> landed) {
    if (!bonusEffect) return;
    // A target given by the caller wins over the configured path. If neither exists the icons
    // still fly out and back, and land at once.
    if (!end) end = Place(endPath);
    bonusEffect->Show(from, end, icon, std::move(landed));
}

void EffectManager::GoldPop(GameObject* from, GameObject* end) {
    EffectManager* m = Instance;
    if (!m) return;
    // The gate closes before the icons launch and opens when the first one lands. Later icons set
    // it again and repeat the sound.
    CounterGate::gold = false;
    m->Burst(from, end, m->goldTrans, m->goldIcon, [] {
        CounterGate::gold = true;
        AudioManager::PlaySoundStatic("gold");
    });
}

void EffectManager::EnergyPop(GameObject* from, GameObject* end) {
    EffectManager* m = Instance;
    if (!m) return;
    // Works like GoldPop but with its own gate, so the two flights don't open each other's. The
    // pops below use no gate.
    CounterGate::energy = false;
    m->Burst(from, end, m->energyTrans, m->energyIcon, [] {
        CounterGate::energy = true;
        AudioManager::PlaySoundStatic("energy");
    });
}

void EffectManager::VipPointPop(GameObject* from, GameObject* end) {
    if (EffectManager* m = Instance) m->Burst(from, end, m->vipPointTrans, m->vipPointIcon, [] { AudioManager::PlaySoundStatic("energy"); });
}

void EffectManager::BattlePassPointPop(GameObject* from, GameObject* end) {
    if (EffectManager* m = Instance)
        m->Burst(from, end, m->battlePassPointTrans, m->battlePassPointIcon, [] { AudioManager::PlaySoundStatic("energy"); });
}

void EffectManager::MoneyPop(GameObject* from, GameObject* end) {
    if (EffectManager* m = Instance) m->Burst(from, end, m->moneyTrans, m->moneyIcon, [] { AudioManager::PlaySoundStatic("money"); });
}

namespace {

/// A pooled copy under `parent` at its origin, scale 1; null without a pool or a template.
GameObject* PooledUnder(const engine::TemplateRef& source, GameObject* parent) {
    if (source.empty() || !parent) return nullptr;
    return PoolingManager::GetObjectPooled(source, *parent);
}

}  // namespace

GameObject* EffectManager::GiftPop(const Gift& gift, GameObject* parent) {
    EffectManager* m = Instance;
    if (!m) return nullptr;
    // Without a parent the card goes to the configured place, or under the manager when no path is
    // set. A path that finds nothing ends in a null card.
    if (!parent) parent = m->giftTrans.empty() ? &m->gameObject() : m->Place(m->giftTrans);
    GameObject* card = PooledUnder(m->giftPopSource, parent);
    // The qualified name is needed: inside EffectManager, plain GiftPop means this method and not
    // the component.
    if (card)
        if (auto* pop = card->Get<redoubt::GiftPop>()) pop->Setup(gift);
    return card;
}

GameObject* EffectManager::TextPop(std::string_view text, Vec2 position, GameObject* parent) {
    EffectManager* m = Instance;
    if (!m) return nullptr;
    if (!parent) parent = m->textTrans.empty() ? &m->gameObject() : m->Place(m->textTrans);
    GameObject* t = PooledUnder(m->textPopSource, parent);
    if (!t) return nullptr;
    Vec2 at = position;
    if (engine::Camera* cam = engine::Camera::main()) {
        float scale = engine::Canvas::ScreenSize().y / engine::Canvas::kReferenceHeight;
        // The position comes in world units and is turned into canvas points; without a camera it
        // is taken as a canvas point already.
        at = cam->WorldToScreen(position) / scale;
    }
    // Local positions count from the parent, so its own position is taken off: point 300 under a
    // parent at 100 becomes 200.
    Vec3 parentAt = t->parent() ? t->parent()->transform.position() : Vec3{0, 0, 0};
    t->transform.SetLocalPosition({at.x - parentAt.x, at.y - parentAt.y, 0});
    if (auto* label = t->Get<TextPopGUI>()) label->Setup(text);
    return t;
}

void EffectManager::BoardHint(GameObject* board, GameObject* posHint) {
    EffectManager* m = Instance;
    if (!m || !board || !PoolingManager::Instance()) return;
    GameObject* ghost = PoolingManager::GetObjectPooled(std::string(kBoardGhost));
    if (!ghost) return;
    // The ghost flies on the effect canvas.
    ghost->SetParent(&m->gameObject(), false);
    // Placed before Hint, because SetDestination records the current position as the start of the
    // move.
    ghost->transform.SetLocalPosition(PointOf(*board));
    if (auto* h = ghost->Get<HintBoard>()) h->Hint(posHint);
}

void EffectManager::FlyGift(const Gift& gift, Vec3 from) {
    EffectManager* m = Instance;
    if (!m) return;
    // The pops want an object to start from, so one empty anchor is kept and moved for every gift.
    // IEBurst reads its place for each icon, so a new call also shifts the icons of a burst still
    // launching.
    GameObject* anchor = Scene::Get(m->flyFrom_);
    if (!anchor) {
        anchor = m->scene().CreateObject("FlyFrom", &m->gameObject());
        m->flyFrom_ = anchor->id();
    }
    // PointOf sees an object without a rectangle through the main camera, or as a canvas point without one.
    anchor->transform.SetLocalPosition({from.x, from.y, 0});
    // The gift's class picks the flight; for any other kind nothing flies.
    if (dynamic_cast<const GoldGift*>(&gift)) GoldPop(anchor);
    else if (dynamic_cast<const EnergyGift*>(&gift)) EnergyPop(anchor);
    else if (dynamic_cast<const VipPointGift*>(&gift)) VipPointPop(anchor);
    else if (dynamic_cast<const BattlePassPointGift*>(&gift)) BattlePassPointPop(anchor);
    else if (dynamic_cast<const MoneyGift*>(&gift)) MoneyPop(anchor);
}

// ---- RefusalShake

void RefusalShake::Refuse(GameObject* target) {
    if (!target) return;
    auto* shake = target->Get<RefusalShake>();
    if (!shake) shake = target->Add<RefusalShake>();
    // The resting x is taken only when no shake is running. Refusing again in mid-shake would
    // otherwise record a displaced x, and the object would creep away.
    if (!shake->shaking_) shake->rest_ = target->transform.localPosition().x;
    shake->StopAllRoutines();
    shake->StartRoutine(shake->IEShake());
}

engine::Routine RefusalShake::IEShake() {
    shaking_ = true;
    for (float t = 0; t < seconds; t += float(engine::Time::unscaledDeltaTime)) {
        // The swing fades evenly, to half of distance at half time, while the sine turns at 40
        // radians a second, a little over six swings.
        float k = 1 - t / seconds;
        transform().SetLocalX(rest_ + distance * k * std::sin(t * 40.f));
        co_await engine::NextFrame();
    }
    // The last frame rarely ends on a zero of the sine, so the exact place is put back.
    transform().SetLocalX(rest_);
    shaking_ = false;
}

void RefusalShake::OnDisable() {
    // Switching the object off in mid-shake would leave it displaced, with shaking_ still set and
    // the next Refuse trusting an old rest_.
    if (!shaking_) return;
    transform().SetLocalX(rest_);
    shaking_ = false;
}

// ---- GiftPop, TextPopGUI, HintBoard -------------------------------------------------------------

void GiftPop::Setup(const Gift& gift) {
    if (auto* preview = gameObject().GetInChildren<GiftPreview>(true)) preview->Setup(gift);
}

void TextPopGUI::Awake() {
    // Keeps the id and not the pointer, so Setup finds nothing if the label has been destroyed.
    if (auto* t = gameObject().GetInChildren<engine::Text>(true)) text_ = t->gameObject().id();
}

void TextPopGUI::Setup(std::string_view text) {
    if (GameObject* o = Scene::Get(text_))
        if (auto* t = o->Get<engine::Text>()) t->text = std::string(text);
}

void HintBoard::Awake() {
    // Subscribed here and not in Hint, which runs on each reuse of the ghost and would add one
    // more listener every time.
    if (auto* pm = gameObject().Get<PointMovement>())
        pm->progress.push_back([this](float p) {
            // The ghost shrinks on its way: 6 at the start, 3.5 halfway and 1 at the goal.
            float k = (1 - p) * 5 + 1;
            transform().SetLocalScale({k, k});
        });
}

void HintBoard::Hint(GameObject* posHint) {
    auto* pm = gameObject().Get<PointMovement>();
    if (!pm || !posHint) {
        // With nowhere to go the ghost is hidden at once, as no arrival would ever hide it.
        gameObject().SetActive(false);
        return;
    }
    // The same size the listener gives at progress 0, so there is no jump before the first step.
    transform().SetLocalScale({6, 6});
    pm->SetDestination(EffectManager::PointOf(*posHint), [this] { gameObject().SetActive(false); });
}

// ---- PopAndFade ---------------------------------------------------------------------------------

void PopAndFade::OnEnable() { StartRoutine(IELife()); }

engine::Routine PopAndFade::IELife() {
    // The pool places a copy after switching it on: start from where it was put.
    co_await engine::NextFrame();
    auto* group = gameObject().Get<engine::CanvasGroup>();
    Vec3 from = transform().localPosition();
    float t = 0, total = hold + fade;
    while (t < total) {
        // Unscaled time keeps the effect running while game time is slowed or stopped.
        t += engine::Time::unscaledDeltaTime;
        float pop = engine::Evaluate(engine::Ease::BackOut, t / 0.2f);
        // Grows from popScale to 1 over the first 0.2 seconds; BackOut swings a little past 1
        // before settling.
        float k = popScale + (1 - popScale) * pop;
        transform().SetLocalScale({k, k});
        // Most of the way is covered early: at half the time QuadOut has reached three quarters of
        // rise.
        transform().SetLocalY(from.y - rise * engine::Evaluate(engine::Ease::QuadOut, t / total));
        // Opaque during hold, then fading evenly: with hold 1 and fade 0.5, alpha is 0.5 at 1.25
        // seconds. The lower bound keeps a fade of 0 from dividing by zero.
        if (group) group->alpha = t < hold ? 1.f : 1 - engine::Clamp01((t - hold) / std::max(fade, 1e-3f));
        co_await engine::NextFrame();
    }
    gameObject().SetActive(false);
}

}  // namespace redoubt
