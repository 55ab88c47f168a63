#pragma once
// The Crawler's four skills and its eggs. Each skill turns the body toward a gun or hero in reach, plays its
// animation and releases its attack at an authored event of it; the eggs are shells thrown onto a road at
// every dig, which land, incubate and hatch into ordinary enemies that walk on from there.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bosses/crawler/Crawler.h"

namespace redoubt {

/// Claws: turns until it faces the target's place exactly, then rakes with one of its claw states; the
/// claws hurt whatever they touch (the contact damage the brain sets up).
class Crawler_ClawAction : public Crawler_SkillAction {
public:
    std::vector<std::string> stateClaws{"claw_left", "claw_right"};
    engine::Vec2 posFire{0, 0};
    FIELDS_EXTEND(Crawler_SkillAction, stateClaws, posFire)

protected:
    engine::Routine IEAction() override;
};

/// What the three spits share: their animation, the event that releases the shot, the shot and the mouth.
class Crawler_SpitBase : public Crawler_SkillAction {
public:
    std::string stateSpit = "spit";
    std::string eventSpit = "spit";
    engine::TemplateRef bulletSource;
    std::string posAttack = "Body/Mouth";
    FIELDS_EXTEND(Crawler_SkillAction, stateSpit, eventSpit, bulletSource, posAttack)

    virtual float damage() const = 0;
    virtual void Fire() = 0;
    engine::Transform& Mouth() const;

    void Start() override;
    void OnDestroy() override;

protected:
    /// Turns toward the target's aim point until within a degree of it.
    engine::Routine IETurn(engine::ObjectId target, engine::Vec2 fallback);
    /// A pooled homing acid glob from the mouth toward `target` (none: it bursts where its flight ends).
    void FireChase(engine::GameObject* target, float damage);

private:
    int token_ = 0;
};

/// One acid glob that homes on the target.
class Crawler_SpitAction : public Crawler_SpitBase {
public:
    engine::ObjectId targetObj;
    float damage() const override;
    void Fire() override;

protected:
    engine::Routine IEAction() override;
};

/// A spray of globs: at the release, one each at the first six targets the finder lists.
class Crawler_MultiSpitAction : public Crawler_SpitBase {
public:
    engine::Vec2 posFire{0, 0};
    FIELDS_EXTEND(Crawler_SpitBase, posFire)

    static constexpr int kMaxShots = 6;
    float damage() const override;
    void Fire() override;

protected:
    engine::Routine IEAction() override;
};

/// A jet of lava that tracks the target while the spit plays and is released straight ahead of the mouth:
/// it passes through and burns every gun and hero on its way.
class Crawler_SpitLavaAction : public Crawler_SpitBase {
public:
    engine::Vec2 posFire{0, 0};
    float reach = 20;
    FIELDS_EXTEND(Crawler_SpitBase, posFire, reach)

    float damage() const override;
    void Fire() override;
    /// Where the jet flies: `reach` from the mouth, opposite to its up direction (the mouth itself when
    /// that direction has no length).
    engine::Vec3 JetEnd() const;

protected:
    engine::Routine IEAction() override;

private:
    engine::ObjectId target_;
};

/// Throws four egg shells from the Crawler onto a road near it.
class Crawler_ThrowEggs : public engine::Component {
public:
    engine::TemplateRef bulletEggSource;
    int count = 4;
    FIELDS(bulletEggSource, count)

    /// (lanes of a path, point index on them).
    using Landing = std::pair<const Lanes*, int>;
    void Fire();
    std::vector<Landing> FindRoadNearest(int count) const;
    /// The landings on one lane of `lanes`, as FindRoadNearest makes them from `from`, with `draw(lo, hi)`
    /// drawing an integer in [lo, hi).
    template <class Draw>
    static std::vector<Landing> Nearest(const Lanes* lanes, int lane, engine::Vec2 from, int count, Draw&& draw);
};

/// An egg shell in flight: lands on its point of the road and leaves an egg there.
class CrawlerEggsBullet : public engine::Component {
public:
    std::vector<engine::TemplateRef> eggSources;
    FIELDS(eggSources)

    void Fire(engine::Vec3 position, const Lanes* paths, int index);
    void Awake() override;

private:
    void Land();
    class PointMovement* pointMovement = nullptr;
    const Lanes* paths_ = nullptr;
    int index_ = 0;
};

/// An egg on the road: it incubates for `timeAction` seconds per hatchling and then hatches into
/// `countSpawn` enemies of `enemyID`, which walk the road on from two points ahead. It can be shot only
/// while it incubates; one destroyed sooner hatches nothing. An egg holds one place in the battle's enemy
/// count while it incubates, so that a battle is never won over eggs that are still to hatch.
class CrawlerEggs : public engine::Component, public IObjectInit, public IObjectDestroy, public IVisible {
public:
    EnemyID enemyID = EnemyID::tk_s1;
    float timeAction = 3;
    int countSpawn = 1;
    std::string load = "Load/Fill";  ///< Child path of the sprite whose fill shows the incubation left.
    int index = 0;
    bool isLoading = false;
    bool counted = false;
    FIELDS(enemyID, timeAction, countSpawn, load, index, isLoading, counted)

    const Lanes* paths = nullptr;

    void Init() override;
    void OnDestroyObject() override;
    bool IsVisible() override { return isLoading; }
    void Hatches();
    void Awake() override;

private:
    engine::Routine IEAction();
    void Uncount();
    Base_Healthy* base_Healthy = nullptr;
};

template <class Draw>
std::vector<Crawler_ThrowEggs::Landing> Crawler_ThrowEggs::Nearest(const Lanes* lanes, int lane, engine::Vec2 from,
                                                                  int count, Draw&& draw) {
    std::vector<Landing> out;
    if (!lanes || lane < 0 || lane >= int(lanes->size())) return out;
    const Lane& chosen = (*lanes)[size_t(lane)];
    // The lane without its last ten points, nearest first; each point keeps its index on the lane.
    std::vector<std::pair<float, int>> sorted;
    int keep = std::max(0, int(chosen.size()) - 10);
    for (int i = 0; i < keep; ++i) {
        engine::Vec2 p{chosen[size_t(i)].x, chosen[size_t(i)].y};
        sorted.push_back({glm::length(p - from), i});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (sorted.empty()) return out;
    for (int i = 0; i < count; ++i) {
        int a = draw(2, 4);
        int at = std::min(i + a, int(sorted.size()) - 1);
        out.push_back({lanes, sorted[size_t(at)].second});
    }
    return out;
}

}  // namespace redoubt
