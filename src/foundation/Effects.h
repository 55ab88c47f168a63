#pragma once
// Reward effects: a swarm of small icons bursts out where a reward was earned and flies along curves to
// the counter that will show it; the counter counts up only once the first icon lands, and each landing
// sounds the currency's clink. The same service shows pooled gift cards, floating texts, and the ghost
// of a closing board that shrinks into the button that reopens it.
//
// Everything flies on the effect canvas, in its units (1280x720 reference, y down). A place may be an
// interface element (the middle of its drawn rectangle) or a world object (through the main camera).
// Lengths that the rules give in world units are `unit` canvas units each.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"

namespace redoubt {

class Gift;

/// Whether the header's counters may count up: a gold or energy burst holds its counter from the
/// moment it starts until its first icon lands.
struct CounterGate {
    static inline bool gold = true;
    static inline bool energy = true;
};

/// A range from value1 to value2.
struct DualValue {
    float value1 = 0, value2 = 0;
    FIELDS(value1, value2)
    /// A value drawn uniformly from the range, from the game's random stream.
    float Draw() const;
};

/// One flying icon.
class EffectMove : public engine::Component {
public:
    std::function<void()> onEnd;
    float unit = 100;  ///< Canvas units per world unit.

    /// Flies along the curve through its position, `positionMediate` and where `end` is now, sampled at
    /// speed × the frame's real time; then chases `end` straight at speed × 5 units a second, and on
    /// reaching it runs `onEnd` and switches itself off.
    void Move(engine::Vec3 positionMediate, engine::GameObject* end, float speed);

private:
    engine::Routine MoveControl(engine::Vec3 mediate, engine::ObjectId end, float speed);
};

/// The burst: `countSeed` icons, one a frame, each from a point near the start out along a curve that
/// bends `radius` away in a random direction.
class BonusEffect : public engine::Component {
public:
    float radius = 1;
    int countSeed = 50;
    DualValue speedSeed{0.9f, 1.3f};  ///< Must stay above 0: it sets the sampling step of each curve.
    DualValue size{0.8f, 1.1f};
    float unit = 100;      ///< Canvas units per world unit.
    float iconSize = 44;   ///< Canvas units, before `size`.
    FIELDS(radius, countSeed, speedSeed, size, unit, iconSize)

    /// The landing action of the burst now flying: each icon takes the one current when it is launched.
    std::function<void()> onEnd;
    std::vector<engine::ObjectId> listSeed;

    void Show(engine::GameObject* start, engine::GameObject* target, const engine::SpriteRef& iconBonus,
              std::function<void()> callBack);
    /// Icons in flight now.
    int Flying() const;

private:
    engine::Routine IEBurst(engine::ObjectId start, engine::ObjectId target, engine::SpriteRef icon);
    engine::GameObject* TakeSeed();
};

/// The scene's reward effects. Counter places are scene paths; sources are templates.
class EffectManager : public engine::Component {
public:
    std::string goldTrans;
    engine::SpriteRef goldIcon;
    std::string energyTrans;
    engine::SpriteRef energyIcon;
    std::string vipPointTrans;
    engine::SpriteRef vipPointIcon;
    std::string battlePassPointTrans;
    engine::SpriteRef battlePassPointIcon;
    std::string moneyTrans;
    engine::SpriteRef moneyIcon;
    std::string giftTrans;
    engine::TemplateRef giftPopSource;
    std::string textTrans;
    engine::TemplateRef textPopSource;
    FIELDS(goldTrans, goldIcon, energyTrans, energyIcon, vipPointTrans, vipPointIcon, battlePassPointTrans,
           battlePassPointIcon, moneyTrans, moneyIcon, giftTrans, giftPopSource, textTrans, textPopSource)

    /// The name the scene's pool knows the board ghost's template by.
    static constexpr const char* kBoardGhost = "BoardGhost";

    static inline EffectManager* Instance = nullptr;
    BonusEffect* bonusEffect = nullptr;

    // The bursts; without an end, to the counter of that currency. Each does nothing without a manager.
    static void GoldPop(engine::GameObject* from, engine::GameObject* end = nullptr);
    static void EnergyPop(engine::GameObject* from, engine::GameObject* end = nullptr);
    static void VipPointPop(engine::GameObject* from, engine::GameObject* end = nullptr);
    static void BattlePassPointPop(engine::GameObject* from, engine::GameObject* end = nullptr);
    static void MoneyPop(engine::GameObject* from, engine::GameObject* end = nullptr);
    /// A pooled gift card showing the gift, under `parent` (the gift place without one); the cards, the
    /// texts and the ghost come from the scene's pool, and without one nothing shows.
    static engine::GameObject* GiftPop(const Gift& gift, engine::GameObject* parent = nullptr);
    /// A pooled floating text at a world position (a canvas point when there is no camera).
    static engine::GameObject* TextPop(std::string_view text, engine::Vec2 position, engine::GameObject* parent = nullptr);
    /// The ghost of `board` flying into `posHint` as it shrinks; nothing when the pool has no "BoardGhost".
    static void BoardHint(engine::GameObject* board, engine::GameObject* posHint);

    /// The burst of a gift just granted, by its kind (gold, energy, VIP and battle-pass points, battle
    /// money), from a world point (a canvas point when there is no camera); other gifts fly nowhere.
    static void FlyGift(const Gift& gift, engine::Vec3 from);
    /// Where an object is on the effect canvas, in canvas units.
    static engine::Vec3 PointOf(const engine::GameObject& o);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* Place(const std::string& path) const;
    void Burst(engine::GameObject* from, engine::GameObject* end, const std::string& endPath,
               const engine::SpriteRef& icon, std::function<void()> landed);
    engine::ObjectId flyFrom_;  ///< Where a granted gift's burst leaves from.
};

/// The gift card: shows a gift through the gift preview on it or among its children.
class GiftPop : public engine::Component {
public:
    void Setup(const Gift& gift);
};

/// The floating text: its label is the first text among its children.
class TextPopGUI : public engine::Component {
public:
    void Awake() override;
    void Setup(std::string_view text);

private:
    engine::ObjectId text_;
};

/// The ghost of a closing board: flies with its PointMovement to the button that reopens the board,
/// shrinking from six times its size to its own, then switches itself off.
class HintBoard : public engine::Component {
public:
    void Awake() override;
    void Hint(engine::GameObject* posHint);
};

/// The "no" of a control that cannot be used yet: a short side-to-side shake of its object, in real time, so
/// that a tap on a locked stage or mode is answered where the finger is. It moves the object's own offset
/// (drawn on top of its layout), which it gives back as it was.
class RefusalShake : public engine::Component {
public:
    float distance = 7;  ///< canvas or world units at the start; it dies away
    float seconds = 0.36f;
    FIELDS(distance, seconds)

    /// Shakes `target` (a shake already running starts again); nothing without a target.
    static void Refuse(engine::GameObject* target);
    void OnDisable() override;

private:
    engine::Routine IEShake();
    bool shaking_ = false;
    float rest_ = 0;
};

/// Makes a pooled card or text pop in, drift up by `rise` canvas units, hold, fade and switch itself off
/// (back to its pool), in real time.
class PopAndFade : public engine::Component {
public:
    float rise = 36;
    float popScale = 0.6f;
    float hold = 0.9f;
    float fade = 0.35f;
    FIELDS(rise, popScale, hold, fade)

    void OnEnable() override;

private:
    engine::Routine IELife();
};

}  // namespace redoubt
