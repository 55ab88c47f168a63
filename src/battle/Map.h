#pragma once
// The map of a battle: its roads with their lanes, the points where guns are built and where heroes stand.
#include <map>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/Registry.h"

namespace redoubt {

enum class MovementType { road, air, sea, underground };
enum class WayType { normal, special };

/// A lane: points from the entrance to the base. A path's lanes come centre first.
using Lane = std::vector<engine::Vec3>;
using Lanes = std::vector<Lane>;

/// A road as the map draws it: its own waypoints, with every corner rounded by `cornerRadius` exactly as
/// the map's picture rounds it, so that what walks the road stays on the picture's road. Distances are
/// world units along the rounded line.
///
/// Enemies walk its lanes: the rounded line resampled every `pointDistance` (each waypoint of the rounded
/// line kept, what is left of a run not carried into the next), then offset to both sides into
/// 1 + 2k lanes, k = (countLand - 1) / 2, at ±radius × i / (k + 1) for i = 1..k, in the order centre,
/// +1, -1, +2, -2 (+ is to the left of the direction of travel). Points of a lane closer than 0.2 to the
/// one before are dropped, which thins the inside of sharp bends.
class Path : public engine::Component {
public:
    MovementType movement = MovementType::road;
    WayType way = WayType::normal;
    std::vector<engine::Vec2> points;
    float cornerRadius = 0.9f;
    float pointDistance = 1;  ///< Spacing of the resampled centre line; must be above 0.
    float radius = 0.5f;      ///< Half-width of the lane fan; the default keeps the side lanes on the asphalt the map draws.
    int countLand = 3;        ///< Lanes wanted; an even count gives one fewer.
    FIELDS(movement, way, points, cornerRadius, pointDistance, radius, countLand)

    void Awake() override;
    float Length() const { return cumulative_.empty() ? 0 : cumulative_.back(); }
    /// The place at a distance along the road (clamped to its ends) and the direction of travel there.
    engine::Vec2 PointAt(float distance, engine::Vec2* direction = nullptr) const;
    /// The rounded line, sampled finely; rebuilt when the points change.
    const std::vector<engine::Vec2>& Samples() const { return samples_; }
    void Rebuild();

    /// The lanes, in world coordinates, computed on first use and kept.
    const Lanes& GetPath();
    int countRandomRoad() const { return countLand; }
    int noise() const { return (countLand - 1) / 2 + 1; }

    /// The centre line resampled from a polyline of waypoints.
    static std::vector<engine::Vec3> Resample(const std::vector<engine::Vec3>& waypoints, float pointDistance);
    /// A line offset sideways by r × s (s = +1 left, -1 right, 0 the line itself); empty for fewer than 3
    /// points.
    static Lane CreatePoint(const std::vector<engine::Vec3>& line, float r, float s);
    /// All lanes of a centre line.
    static Lanes LanesOf(const std::vector<engine::Vec3>& line, int countLand, float radius);

private:
    void BuildSamples();
    std::vector<engine::Vec2> samples_;
    std::vector<float> cumulative_;
    Lanes lanes_;
    bool lanesMade_ = false;
};

/// Marks the map template for the build's map painter: which world's ground and rocks to draw. In play it
/// rings the painted picture (its child "Background") with eight mirror images of it, so a view that
/// reaches past the picture's edge on a screen of another shape shows the same ground running on, never a
/// bare edge; the mirrors share the picture's page and cost no memory.
class MapArt : public engine::Component {
public:
    std::string world = "desert";
    int seed = 1;
    FIELDS(world, seed)

    void Awake() override;
};

/// Marks a point where a hero may stand.
class HeroPoint : public engine::Component {};

class GunPoint;

/// The registry of the battle's map, on its root: the roads by way type and movement type, the gun points
/// and the hero points. Roads are the Path components of the children of "Paths" (of the map's own
/// children when it has no such child), in child order, then those a `MapOverlay` adds: the wave tables
/// number them in that order. Hero points are the children of "HeroPoints", else the children with a
/// HeroPoint or named "Hero...".
class Map : public engine::Component {
public:
    std::string heroPoints = "HeroPoints";
    std::string heroPointStart = "HeroPointStart";
    bool activeGunPoint = false, highLight = false;
    FIELDS(heroPoints, heroPointStart, activeGunPoint, highLight)

    using Ways = std::map<WayType, std::map<MovementType, std::vector<const Lanes*>>>;

    static Map* Instance();

    static const Ways& GetPaths();
    /// The lanes of one way and movement type; empty when the map has none.
    static const std::vector<const Lanes*>& GetPaths(WayType way, MovementType type);
    /// The centre lane of every normal road, in child order.
    static std::vector<const Lane*> GetRoads();
    static void ShowGunPoints(bool active);
    static void HighLight(bool active);
    static bool IsHighLight();
    /// Only these gun points are shown while the list is set; null goes back to the normal rule.
    static void HighLightGunPoint(const std::vector<GunPoint*>* list);
    static GunPoint* GetGunPoint(const std::string& name);
    static std::vector<GunPoint*> GetGunPoint();
    static engine::Vec3 GetHeroPoint(int index);
    static int CountHeroPoints();
    static engine::Vec3 GetHeroPointStart();
    /// The object "Background" under "Inviroment", looked up once.
    static engine::GameObject* GetBackground();
    /// Adds a road laid over the map after it woke (`MapOverlay`), numbered after the map's own.
    static void AddRoad(Path& road);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Apply();
    Ways ways_;
    std::vector<Path*> paths_;
    std::vector<engine::Ref<GunPoint>> gunPoints_;
    std::map<std::string, engine::Ref<GunPoint>> gunPointDictionary_;
    std::vector<engine::ObjectId> heroPoints_;
    std::vector<engine::Ref<GunPoint>> highlighted_;
    bool highlightList_ = false;
    engine::ObjectId background_;
};

/// What a boss source lays over whichever map the stage draws: under its child "Maps", one part per map it
/// may be fought on, named as that map's root ("Map03"), holding the roads the map lacks and the objects the
/// battle looks up by name (tagged "Inviroment"); its other children are shared by every map. Waking under
/// a map, it keeps that map's part, switches the others off, adds the part's roads to the map after the
/// map's own, and registers the tagged objects of the part and of the shared children with the map's
/// `Inviroment`. The wave table's check reads the part's roads as the map's (`PartFor`).
class MapOverlay : public engine::Component {
public:
    std::string parts = "Maps";
    FIELDS(parts)

    void Awake() override;
    /// The part of an overlay for a map root's name; null when it has none.
    static engine::GameObject* PartFor(const engine::GameObject& overlay, const std::string& mapName);
    /// The roads of a part: the Path components of its children.
    static std::vector<Path*> RoadsOf(const engine::GameObject& part);
};

}  // namespace redoubt

ENUM_NAMES(redoubt::MovementType, road, air, sea, underground)
ENUM_NAMES(redoubt::WayType, normal, special)
