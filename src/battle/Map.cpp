/*
 * Turns road waypoints into walkable lanes and keeps the register through which the battle finds
 * roads, gun points and hero points. A Path rounds its corners into samples, resamples them evenly
 * in world space and fans them out into lanes, which it caches. Map collects pointers to those
 * cached lanes when it wakes, and its static methods answer through the one current map, giving
 * empty or default results when there is none. MapOverlay adds its roads to that same map, so the
 * map must have woken first. MapArt surrounds the background picture with mirrored copies.
 */
#include "battle/Map.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "battle/GameSetup.h"
#include "battle/Props.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "proof/Proof.h"

namespace redoubt {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

REGISTER_COMPONENT(Path)
REGISTER_COMPONENT(MapArt)
REGISTER_COMPONENT(HeroPoint)
REGISTER_COMPONENT(Map)
REGISTER_COMPONENT(MapOverlay)

// ---- Path

void Path::Awake() {
    // The samples may exist already, because GetPath builds them itself when a Map asks for the
    // lanes before this Path has woken.
    if (samples_.empty()) BuildSamples();
}

// Call this after changing the points, the lane settings or the transform: the samples and
// world-space lanes are cached, and nothing here notices such changes.
void Path::Rebuild() {
    BuildSamples();
    // Lanes already handed out are made again in place, so whoever holds them sees the new road.
    if (lanesMade_) {
        lanesMade_ = false;
        GetPath();
    }
}

void Path::BuildSamples() {
    samples_.clear();
    cumulative_.clear();
    if (points.empty()) return;
    samples_.push_back(points.front());
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Vec2 a = points[i - 1], b = points[i], c = points[i + 1];
        Vec2 in = b - a, out = c - b;
        float li = glm::length(in), lo = glm::length(out);
        if (li < 1e-5f || lo < 1e-5f) continue;
        in /= li, out /= lo;
        // The corner's arc starts `r` before the corner and ends `r` after it (a quadratic curve through
        // the corner as control point, which is what the picture's rounded joins draw).
        float r = std::min({cornerRadius, li / 2, lo / 2});
        // No arc takes more than half of a leg, so the arcs of neighbouring corners cannot
        // overlap. With legs of 10 and 1 and a cornerRadius of 0.9, r is 0.5.
        Vec2 p0 = b - in * r, p2 = b + out * r;
        const int steps = 10;
        for (int s = 0; s <= steps; ++s) {
            float t = float(s) / steps;
            Vec2 q = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * b + t * t * p2;
            samples_.push_back(q);
        }
    }
    if (points.size() > 1) samples_.push_back(points.back());
    // Entry i is the distance along the line to sample i. The values never decrease, which the
    // binary search in PointAt relies on.
    cumulative_.resize(samples_.size());
    cumulative_[0] = 0;
    for (size_t i = 1; i < samples_.size(); ++i)
        cumulative_[i] = cumulative_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
}

Vec2 Path::PointAt(float d, Vec2* direction) const {
    if (samples_.empty()) return {0, 0};
    if (samples_.size() == 1) {
        if (direction) *direction = {1, 0};
        return samples_[0];
    }
    d = std::clamp(d, 0.f, Length());
    // Finds the first sample beyond d, which ends the segment holding d. With distances 0, 2, 5
    // and d = 3 that is index 2, and t becomes 1/3. At d = 5 nothing lies beyond, so the clamp
    // below brings the index back to the last segment.
    size_t i = size_t(std::upper_bound(cumulative_.begin(), cumulative_.end(), d) - cumulative_.begin());
    i = std::clamp<size_t>(i, 1, samples_.size() - 1);
    float seg = cumulative_[i] - cumulative_[i - 1];
    // Two arcs that meet in the middle of a leg leave samples at the same place, so a segment can
    // have no length; t is then 0 instead of a division by zero.
    float t = seg > 0 ? (d - cumulative_[i - 1]) / seg : 0;
    Vec2 a = samples_[i - 1], b = samples_[i];
    if (direction) {
        Vec2 dir = b - a;
        float l = glm::length(dir);
        *direction = l > 0 ? dir / l : Vec2{1, 0};
    }
    return a + (b - a) * t;
}

std::vector<Vec3> Path::Resample(const std::vector<Vec3>& waypoints, float pointDistance) {
    std::vector<Vec3> line;
    // A spacing of 0 would never reach the goal and the loop would not end; the negated test also
    // turns away NaN.
    if (waypoints.empty() || !(pointDistance > 0)) return line;
    line.push_back(waypoints[0]);
    for (size_t i = 1; i < waypoints.size(); ++i) {
        Vec3 at = waypoints[i - 1];
        const Vec3 goal = waypoints[i];
        while (true) {
            Vec3 d = goal - at;
            float len = glm::length(d);
            // Landing exactly on the goal is what ends the loop. A run of 2.5 with spacing 1 gives
            // steps at 1, 2 and 2.5, and the next run starts afresh from there. A repeated
            // waypoint takes the first branch, so there is no division by its zero length.
            at = len <= pointDistance ? goal : at + d / len * pointDistance;
            line.push_back(at);
            if (at == goal) break;
        }
    }
    return line;
}

Lane Path::CreatePoint(const std::vector<Vec3>& line, float r, float s) {
    Lane lane;
    if (line.size() < 3) return lane;
    for (size_t j = 0; j < line.size(); ++j) {
        Vec3 d{0, 0, 0};
        // The direction at an inner point is the sum of the steps before and after it, so the
        // offset turns gradually through a bend; the two end points have just one step to go by.
        if (j + 1 < line.size()) d += line[j + 1] - line[j];
        if (j > 0) d += line[j] - line[j - 1];
        float len = glm::length(d);
        if (len > 0.00001f) {
            d.x /= len;
            d.y /= len;
        } else {
            d = {0, 0, 0};
        }
        // (-d.y, d.x) is the direction turned a quarter to the left: travelling along +x with s =
        // 1 moves the point up by r. The 0.2 test below measures from the last point kept, not the
        // last one seen.
        Vec3 p{line[j].x - s * d.y * r, line[j].y + s * d.x * r, line[j].z};
        if (lane.empty() || glm::length(p - lane.back()) > 0.2f) lane.push_back(p);
    }
    return lane;
}

Lanes Path::LanesOf(const std::vector<Vec3>& line, int countLand, float radius) {
    Lanes lanes;
    lanes.push_back(CreatePoint(line, 0, 0));
    if (countLand <= 2) return lanes;
    // k is the number of lanes on each side. A countLand of 5 with radius 0.6 gives k = 2 and
    // offsets of 0.2 and 0.4; a countLand of 4 gives k = 1, so three lanes.
    int k = (countLand - 1) / 2;
    for (int i = 1; i <= k; ++i) {
        float r = radius * float(i) / float(k + 1);
        lanes.push_back(CreatePoint(line, r, 1));
        lanes.push_back(CreatePoint(line, r, -1));
    }
    return lanes;
}

const Lanes& Path::GetPath() {
    if (lanesMade_) return lanes_;
    if (samples_.empty()) BuildSamples();
    // The road's own points are in the map's space; lanes are in the world's.
    std::vector<Vec3> waypoints;
    float z = transform().position().z;
    for (Vec2 p : samples_) waypoints.push_back(Vec3{transform().TransformPoint(p), z});
    lanes_ = LanesOf(Resample(waypoints, pointDistance), countLand, radius);
    lanesMade_ = true;
    return lanes_;
}

// ---- Map

namespace {
engine::Ref<Map> g_map;
const std::vector<const Lanes*> kNoLanes;
}  // namespace

Map* Map::Instance() { return g_map.Get(); }

void Map::Awake() {
    // The map that wakes last becomes the current one, which is why OnDestroy clears the reference
    // just when it still points to the map being destroyed.
    g_map = this;
    GameObject& root = gameObject();
    GameObject* holder = root.Find("Paths");
    std::vector<GameObject*> roads = holder ? holder->children() : root.children();
    for (GameObject* child : roads)
        if (auto* p = child->Get<Path>()) {
            paths_.push_back(p);
            // Stores the address of the Path's own lanes, not a copy, so a Rebuild shows up here.
            // The way and movement are read once; changing them later does not move the road to
            // another list.
            ways_[p->way][p->movement].push_back(&p->GetPath());
        }
    std::vector<GunPoint*> points;
    root.GetAllInChildren(points);
    for (GunPoint* g : points) {
        const std::string& name = g->gameObject().name;
        // The first gun point of a name wins. A later one is left out of the list too, so Apply
        // neither shows nor hides it.
        if (gunPointDictionary_.count(name)) {
            spdlog::error("Map {}: two gun points are named '{}'", root.name, name);
            continue;
        }
        gunPoints_.push_back(g);
        gunPointDictionary_[name] = g;
    }
    if (GameObject* hp = root.Find(heroPoints)) {
        for (GameObject* c : hp->children()) heroPoints_.push_back(c->id());
    } else {
        for (GameObject* c : root.children())
            if (c->Get<HeroPoint>() || c->name.rfind("Hero", 0) == 0) heroPoints_.push_back(c->id());
    }
}

// Replaces whatever activeGunPoint the content set and applies it to the registered points: stage
// 3 shows them, stage 4 does not.
void Map::Start() { ShowGunPoints(GameSetup::stageSelect < 4); }

void Map::OnDestroy() {
    if (g_map.Get() == this) g_map = {};
}

// Without a current map the road is dropped silently. Nothing checks for duplicates, so a road
// added twice is numbered twice.
void Map::AddRoad(Path& road) {
    Map* m = Instance();
    if (!m) return;
    m->paths_.push_back(&road);
    m->ways_[road.way][road.movement].push_back(&road.GetPath());
}

const Map::Ways& Map::GetPaths() {
    static const Ways none;
    Map* m = Instance();
    return m ? m->ways_ : none;
}

const std::vector<const Lanes*>& Map::GetPaths(WayType way, MovementType type) {
    // Looks up with find, since indexing would add empty entries to the map. A caller handed the
    // shared empty list must ask again to see roads added later.
    const Ways& w = GetPaths();
    auto a = w.find(way);
    if (a == w.end()) return kNoLanes;
    auto b = a->second.find(type);
    return b == a->second.end() ? kNoLanes : b->second;
}

// Roads of every movement type are included. LanesOf puts in a centre lane even when the line is
// too short, so a returned lane can itself be empty.
std::vector<const Lane*> Map::GetRoads() {
    std::vector<const Lane*> out;
    if (Map* m = Instance())
        for (Path* p : m->paths_)
            if (p->way == WayType::normal && !p->GetPath().empty()) out.push_back(&p->GetPath()[0]);
    return out;
}

// A highlight list overrides both flags; without one, either flag is enough to show all the
// points.
void Map::Apply() {
    for (auto& ref : gunPoints_) {
        GunPoint* g = ref.Get();
        if (!g) continue;
        bool show;
        if (highlightList_)
            show = std::any_of(highlighted_.begin(), highlighted_.end(), [&](auto& h) { return h.Get() == g; });
        else
            show = activeGunPoint || highLight;
        g->Active(show);
    }
}

void Map::ShowGunPoints(bool active) {
    if (Map* m = Instance()) {
        m->activeGunPoint = active;
        m->Apply();
    }
}

void Map::HighLight(bool active) {
    if (Map* m = Instance()) {
        m->highLight = active;
        m->Apply();
    }
}

bool Map::IsHighLight() {
    Map* m = Instance();
    return m && m->highLight;
}

void Map::HighLightGunPoint(const std::vector<GunPoint*>* list) {
    Map* m = Instance();
    if (!m) return;
    // An empty list is not the same as null: it hides every gun point, while null returns control
    // to the flags.
    m->highlightList_ = list != nullptr;
    m->highlighted_.clear();
    if (list)
        for (GunPoint* g : *list) m->highlighted_.push_back(g);
    m->Apply();
}

GunPoint* Map::GetGunPoint(const std::string& name) {
    Map* m = Instance();
    if (!m) return nullptr;
    auto it = m->gunPointDictionary_.find(name);
    if (it == m->gunPointDictionary_.end()) {
        spdlog::error("Map: no gun point named '{}'", name);
        return nullptr;
    }
    return it->second.Get();
}

std::vector<GunPoint*> Map::GetGunPoint() {
    std::vector<GunPoint*> out;
    if (Map* m = Instance())
        for (auto& r : m->gunPoints_)
            if (GunPoint* g = r.Get()) out.push_back(g);
    return out;
}

engine::Vec3 Map::GetHeroPoint(int index) {
    Map* m = Instance();
    // The origin stands for a missing point and looks the same as a real point placed there;
    // CountHeroPoints gives the valid range.
    if (!m || index < 0 || size_t(index) >= m->heroPoints_.size()) return {0, 0, 0};
    GameObject* o = engine::Scene::Get(m->heroPoints_[size_t(index)]);
    return o ? o->transform.position() : Vec3{0, 0, 0};
}

int Map::CountHeroPoints() {
    Map* m = Instance();
    return m ? int(m->heroPoints_.size()) : 0;
}

engine::Vec3 Map::GetHeroPointStart() {
    Map* m = Instance();
    if (m)
        if (GameObject* o = m->gameObject().Find(m->heroPointStart)) return o->transform.position();
    return {-20, 5, -5};
}

// ---- MapOverlay

GameObject* MapOverlay::PartFor(const GameObject& overlay, const std::string& mapName) {
    // Reads just the field and the children, so it also works on an overlay that has not woken.
    const MapOverlay* o = overlay.Get<MapOverlay>();
    GameObject* holder = overlay.Find(o ? o->parts : "Maps");
    return holder ? holder->Find(mapName) : nullptr;
}

std::vector<Path*> MapOverlay::RoadsOf(const GameObject& part) {
    std::vector<Path*> out;
    for (GameObject* c : part.children())
        if (auto* p = c->Get<Path>()) out.push_back(p);
    return out;
}

void MapOverlay::Awake() {
    GameObject* map = gameObject().parent();
    while (map && !map->Get<Map>()) map = map->parent();
    GameObject* holder = gameObject().Find(parts);
    GameObject* part = map ? PartFor(gameObject(), map->name) : nullptr;
    if (!part) spdlog::error("MapOverlay {}: no part for map {}", gameObject().name, map ? map->name : "(none)");
    // With no matching part, every part is switched off and just the shared children remain in
    // use.
    if (holder)
        for (GameObject* c : holder->children())
            if (c != part) c->SetActive(false);
    if (part)
        for (Path* road : RoadsOf(*part)) Map::AddRoad(*road);
    // The holder is skipped because it contains the parts of other maps; the chosen part is
    // registered on its own below.
    for (GameObject* c : gameObject().children())
        if (c != holder) Inviroment::Add(*c);
    if (part) Inviroment::Add(*part);
}

void MapArt::Awake() {
    GameObject* bg = gameObject().Find("Background");
    auto* picture = bg ? bg->Get<engine::Sprite>() : nullptr;
    if (!picture) return;
    Vec2 size = picture->WorldSize();
    if (size.x <= 0 || size.y <= 0) return;
    Vec2 scale = bg->transform.localScale();
    for (int ix = -1; ix <= 1; ++ix)
        for (int iy = -1; iy <= 1; ++iy) {
            if (ix == 0 && iy == 0) continue;
            // The copies are children of the background, so offsets are divided by its scale: a
            // world width of 20 at scale 2 needs a local step of 10.
            GameObject* o = scene().CreateObject("Mirror", bg);
            // Each neighbour is flipped across the edge it shares, so the ground meets itself at the seam.
            o->transform.SetLocalPosition({ix * size.x / scale.x, iy * size.y / scale.y, 0});
            auto* s = o->Add<engine::Sprite>();
            s->image = picture->image;
            s->sortingLayer = picture->sortingLayer;
            s->order = picture->order - 1;
            s->blend = picture->blend;
            s->color = picture->color;
            // Not-equal acts as a toggle: a side neighbour of a picture already flipped in x comes
            // out unflipped, and a corner copy toggles both axes.
            s->flipX = picture->flipX != (ix != 0);
            s->flipY = picture->flipY != (iy != 0);
        }
}

GameObject* Map::GetBackground() {
    Map* m = Instance();
    if (!m) return nullptr;
    // The id is looked up afresh on each call, so a background that has gone is searched for
    // again; a failed search is not remembered.
    if (GameObject* b = engine::Scene::Get(m->background_)) return b;
    GameObject* b = m->gameObject().Find("Inviroment/Background");
    if (b) m->background_ = b->id();
    return b;
}

}  // namespace redoubt
