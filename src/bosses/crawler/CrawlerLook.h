#pragma once
// How the Crawler looks and sounds while its brain works: every state its animation starts also moves its
// bones (the skeleton clip of the same name), the dust and dirt of each dig, the holes left in the ground,
// and the plates, legs and claws that break off as it loses health.
#include <string>
#include <vector>

#include "battle/Combat.h"

namespace engine {
class SkeletonAnimator;
}

namespace redoubt {

class ClipAnimation;
class Base_Healthy;

/// A part that breaks off once the Crawler's health falls below `below` (a share of its maximum).
struct CrawlerBreakPart {
    std::string path;
    float below = 0.5f;
    engine::TemplateRef debris;  ///< Thrown off where the part was; may be empty.
    FIELDS(path, below, debris)
};

class Crawler_Look : public engine::Component, public IObjectInit {
public:
    std::string idle = "idle";
    /// States that go back to `idle` when their clip completes.
    std::vector<std::string> toIdle{"apear", "claw_left", "claw_right", "spit"};
    std::string stateHide = "hide", stateApear = "apear";
    std::string dust = "Dust";       ///< Child path of the dust thrown up at each dig; may be empty.
    std::string bar = "Bar";         ///< Child path of the health bar, put away while it is under the ground.
    engine::TemplateRef holeSource;  ///< Left at every hole of the map.
    std::vector<CrawlerBreakPart> parts;
    std::string hitSound = "crawler_hit";  ///< Played on hits, at most every `hitSoundGap` seconds.
    float hitSoundGap = 0.3f;
    FIELDS(idle, toIdle, stateHide, stateApear, dust, bar, holeSource, parts, hitSound, hitSoundGap)

    void Init() override;
    /// Breaks off every part whose threshold lies above `share`; answers how many broke.
    int BreakParts(float share);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnState(const std::string& state);
    void OnComplete(const std::string& state);
    ClipAnimation* clipAnimation = nullptr;
    engine::SkeletonAnimator* skeleton = nullptr;
    Base_Healthy* base_Healthy = nullptr;
    int startToken_ = 0, completeToken_ = 0;
    std::vector<engine::ObjectId> holes_;
    double lastHitSound_ = -1e9;
};

}  // namespace redoubt
