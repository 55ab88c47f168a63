#include "battle/SafeArea.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "battle/Map.h"
#include "engine/content/Content.h"
#include "engine/core/Threads.h"
#include "battle/WaveMarkers.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "units/GunPoint.h"

namespace redoubt {

REGISTER_COMPONENT(HudReserve)

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr float kRoadStep = 0.5f;
constexpr float kRoadRadius = 0.4f;   // half the drawn asphalt
constexpr float kGunPointRadius = 0.45f;
constexpr float kHeroPointRadius = 0.35f;
constexpr float kBaseRadius = 0.8f;

bool Inside(Vec2 p, Vec2 c, Vec2 e) { return std::abs(p.x - c.x) <= e.x && std::abs(p.y - c.y) <= e.y; }

void AddRoad(std::vector<FieldMark>& out, const Path& path, Vec2 origin, Vec2 c, Vec2 e, const std::string& name) {
    const auto& pts = path.points;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vec2 a = origin + pts[i], b = origin + pts[i + 1];
        float len = glm::length(b - a);
        int n = std::max(1, int(std::ceil(len / kRoadStep)));
        for (int k = 0; k <= n; ++k) {
            if (k == n && i + 2 < pts.size()) continue;  // the next segment starts there
            Vec2 p = a + (b - a) * (float(k) / float(n));
            if (Inside(p, c, e)) out.push_back({p, kRoadRadius, name});
        }
    }
}

bool IsHeroPoint(const GameObject& o) {
    return o.Get<HeroPoint>() || (o.name.rfind("Hero", 0) == 0 && o.name != "HeroPointStart" && o.name != "HeroPoints");
}

// The distance from a point to a rectangle, 0 inside it.
float Distance(Vec2 p, const Rect& r) {
    float dx = std::max({r.x - p.x, 0.f, p.x - (r.x + r.w)});
    float dy = std::max({r.y - p.y, 0.f, p.y - (r.y + r.h)});
    return std::sqrt(dx * dx + dy * dy);
}

// How many marks the view hides, stopping at `stop` (so the answer is the same in any order of the marks).
// `firstHidden`, when given, is set to the index of the first hidden mark.
int CountHidden(const std::vector<FieldMark>& marks, const std::vector<Rect>& hud, Vec2 canvas, Vec2 center,
                float size, float margin, int stop, size_t* firstHidden = nullptr) {
    float ppu = canvas.y / (2 * size);
    int hidden = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const FieldMark& m = marks[i];
        Vec2 p{canvas.x / 2 + (m.at.x - center.x) * ppu, canvas.y / 2 - (m.at.y - center.y) * ppu};
        float r = m.radius * ppu + margin;
        bool off = p.x - r < 0 || p.y - r < 0 || p.x + r > canvas.x || p.y + r > canvas.y;
        if (!off)
            for (const Rect& h : hud)
                if (Distance(p, h) < r) {
                    off = true;
                    break;
                }
        if (off && hidden == 0 && firstHidden) *firstHidden = i;
        if (off && ++hidden >= stop) return hidden;
    }
    return hidden;
}

}  // namespace

std::vector<FieldMark> FieldMarks(GameObject& map, Vec2 c, Vec2 e) {
    std::vector<FieldMark> out;
    std::vector<Path*> paths;
    map.GetAllInChildren(paths, true);
    for (Path* p : paths) {
        if (p->movement == MovementType::air || p->movement == MovementType::underground) continue;
        engine::Vec3 o = p->transform().position();
        AddRoad(out, *p, {o.x, o.y}, c, e, p->gameObject().name);
    }
    std::vector<GunPoint*> guns;
    map.GetAllInChildren(guns, true);
    for (GunPoint* g : guns) out.push_back({g->transform().position2(), kGunPointRadius, g->gameObject().name});
    // Hero points are the children of "HeroPoints", else the map's children marked or named as such.
    std::vector<GameObject*> heroes;
    if (GameObject* hp = map.Find("HeroPoints")) heroes = hp->children();
    else
        for (GameObject* ch : map.children())
            if (IsHeroPoint(*ch)) heroes.push_back(ch);
    for (GameObject* h : heroes) out.push_back({h->transform.position2(), kHeroPointRadius, h->name});
    if (GameObject* base = map.Find("Base")) out.push_back({base->transform.position2(), kBaseRadius, "Base"});
    return out;
}

std::vector<Rect> HudRects(engine::Scene& scene, int boardsOrder) { return HudRects(engine::Canvas::All(scene), boardsOrder); }

std::vector<Rect> HudRects(const std::vector<engine::Canvas*>& canvases, int boardsOrder, bool reservedOnly) {
    std::vector<Rect> out;
    Vec2 canvasSize{0, 0};
    for (engine::Canvas* canvas : canvases) {
        if (canvas->sortOrder >= boardsOrder) continue;
        canvasSize = canvas->size();
        std::vector<engine::Graphic*> graphics;
        canvas->gameObject().GetAllInChildren(graphics, false);
        for (engine::Graphic* g : graphics) {
            if (reservedOnly) break;
            if (!g->enabled() || g->color.a <= 0.01f) continue;
            if (g->gameObject().GetInParent<DirectManager>()) continue;
            auto* rt = g->gameObject().Get<engine::RectTransform>();
            if (!rt) continue;
            Rect r = rt->rect();
            if (r.w <= 0 || r.h <= 0) continue;
            if (r.w >= canvasSize.x * 0.6f && r.h >= canvasSize.y * 0.6f) continue;
            out.push_back(r);
        }
        std::vector<HudReserve*> reserved;
        canvas->gameObject().GetAllInChildren(reserved, true);
        for (HudReserve* h : reserved) {
            GameObject& o = h->gameObject();
            auto* rt = o.Get<engine::RectTransform>();
            if (!rt) continue;
            if (o.activeInHierarchy()) {
                out.push_back(rt->rect());
                continue;
            }
            // Hidden: where it will stand in its parent, when that is laid out (or is the canvas).
            GameObject* parent = o.parent();
            if (parent == &canvas->gameObject()) out.push_back(rt->Compute({0, 0, canvasSize.x, canvasSize.y}));
            else if (auto* prt = parent ? parent->Get<engine::RectTransform>() : nullptr; prt && parent->activeInHierarchy())
                out.push_back(rt->Compute(prt->rect()));
        }
    }
    return out;
}

std::vector<const FieldMark*> HiddenMarks(const std::vector<FieldMark>& marks, const std::vector<Rect>& hud, Vec2 canvas,
                                          const FieldView& view, float margin) {
    std::vector<const FieldMark*> out;
    for (const FieldMark& m : marks)
        if (CountHidden({m}, hud, canvas, view.center, view.size, margin, 1)) out.push_back(&m);
    return out;
}

float Overhang(const FieldView& view, Vec2 canvas, const Rect& box) {
    if (box.w <= 0 || box.h <= 0 || view.size <= 0 || canvas.y <= 0) return 0;
    Vec2 half{view.size * canvas.x / canvas.y, view.size};
    Vec2 lo = view.center - half, hi = view.center + half;
    return std::max(0.f, box.x - lo.x) + std::max(0.f, hi.x - (box.x + box.w)) + std::max(0.f, box.y - lo.y) +
           std::max(0.f, hi.y - (box.y + box.h));
}

FieldView FrameField(const std::vector<FieldMark>& marks, const std::vector<Rect>& hud, Vec2 canvas, float minSize,
                     float maxSize, float margin, Rect art) {
    FieldView best{{0, 0}, maxSize, false};
    if (marks.empty() || canvas.x <= 0 || canvas.y <= 0 || minSize <= 0) return best;
    Vec2 lo = marks[0].at, hi = marks[0].at;
    for (const FieldMark& m : marks) lo = glm::min(lo, m.at - m.radius), hi = glm::max(hi, m.at + m.radius);
    Vec2 mid = (lo + hi) / 2.f;
    int fewest = int(marks.size()) + 1;
    // The marks in the order they are tried: one found hidden moves to the front, since the views near the
    // one that hid it mostly hide it too, and a view is settled by its first hidden mark.
    std::vector<FieldMark> tried = marks;
    // From the closest view outwards, 2 % a step; at each size the centres the marks leave on the canvas,
    // nearest the middle of the marks first.
    for (float size = std::min(minSize, maxSize);; size = std::min(size * 1.02f, maxSize)) {
        float ppu = canvas.y / (2 * size);
        Vec2 half{canvas.x / 2 / ppu, canvas.y / 2 / ppu};
        // Centres that keep the marks' box on the canvas; where the box is wider than the canvas, its middle.
        Vec2 cmin = hi - half, cmax = lo + half;
        std::vector<Vec2> centres;
        constexpr int kSteps = 12;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; j <= kSteps; ++j) {
                Vec2 t{float(i) / kSteps, float(j) / kSteps};
                Vec2 cc{cmin.x <= cmax.x ? cmin.x + (cmax.x - cmin.x) * t.x : mid.x,
                        cmin.y <= cmax.y ? cmin.y + (cmax.y - cmin.y) * t.y : mid.y};
                centres.push_back(cc);
            }
        // Views inside the picture first (by how little they show past it), then nearest the middle.
        struct Ranked {
            float overhang, distance;
            Vec2 centre;
        };
        std::vector<Ranked> ranked;
        ranked.reserve(centres.size());
        for (Vec2 c : centres) ranked.push_back({Overhang({c, size}, canvas, art), glm::length(c - mid), c});
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
            if (a.overhang != b.overhang) return a.overhang < b.overhang;
            return a.distance < b.distance;
        });
        for (size_t i = 0; i < ranked.size(); ++i) centres[i] = ranked[i].centre;
        // Below the largest size only a clear view counts, so the first hidden mark settles a centre.
        const bool largest = size >= maxSize * 0.9999f;
        for (Vec2 cc : centres) {
            size_t first = 0;
            int n = CountHidden(tried, hud, canvas, cc, size, margin, largest ? fewest : 1, &first);
            if (n == 0) return {cc, size, true};
            if (first > 0) std::rotate(tried.begin(), tried.begin() + std::ptrdiff_t(first), tried.begin() + std::ptrdiff_t(first) + 1);
            if (n < fewest && largest) fewest = n, best = {cc, size, false};
        }
        if (size >= maxSize) break;
    }
    return best;
}

const std::vector<Vec2>& SupportedScreens() {
    static const std::vector<Vec2> screens{{960, 600}, {960, 720}, {1280, 720}, {1680, 720}, {1920, 1080}};
    return screens;
}

void CheckSafeArea(engine::DataCheck& check, const std::vector<std::string>& maps) {
    // The battle scene's interface, built where nothing wakes, laid out at each shape in turn.
    engine::Scene scene("safe-area-check");
    scene.BeginBuild();
    if (!engine::Content::Get().LoadScene(scene, "GamePlay")) return;
    std::vector<engine::Canvas*> canvases;
    for (GameObject* root : scene.Roots()) {
        std::vector<engine::Canvas*> found;
        root->GetAllInChildren(found, true);
        canvases.insert(canvases.end(), found.begin(), found.end());
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
    struct Placed {
        std::string name;
        std::vector<FieldMark> marks;
    };
    std::vector<Placed> placed;
    for (const std::string& name : maps)
        if (GameObject* root = check.Build(name)) placed.push_back({name, FieldMarks(*root, {0, 0}, {10.24f, 7.68f})});
    // The interface laid out at each shape in turn, then every map framed at every shape: the framings
    // are apart from one another and most of what the check costs, so they run on threads together.
    struct Shape {
        Vec2 screen;
        std::vector<Rect> hud;
        Vec2 canvas;
        float fitted;
    };
    std::vector<Shape> shapes;
    for (Vec2 screen : SupportedScreens()) {
        engine::Canvas::layoutSize = screen;
        for (engine::Canvas* c : canvases) c->LayoutIfChanged();
        // The fitted size keeps the width of a 16:9 view of 5.76.
        shapes.push_back({screen, HudRects(canvases, 20, true), {screen.x * 720 / screen.y, 720},
                          5.76f * (1280.f / 720.f) / (screen.x / screen.y)});
    }
    engine::Canvas::layoutSize = {0, 0};
    std::vector<FieldView> views(shapes.size() * placed.size());
    engine::ParallelFor(views.size(), [&](size_t k) {
        const Shape& sh = shapes[k / placed.size()];
        views[k] = FrameField(placed[k % placed.size()].marks, sh.hud, sh.canvas, sh.fitted, 12);
    });
    for (size_t s = 0; s < shapes.size(); ++s) {
        const Vec2 screen = shapes[s].screen;
        const std::vector<Rect>& hud = shapes[s].hud;
        const Vec2 canvas = shapes[s].canvas;
        for (size_t i = 0; i < placed.size(); ++i) {
            const Placed& p = placed[i];
            const FieldView& view = views[s * placed.size() + i];
            if (view.clear) continue;
            auto hidden = HiddenMarks(p.marks, hud, canvas, view);
            if (hidden.empty()) continue;
            const FieldMark* m = hidden.front();
            if (check.FirstTime(fmt::format("safe-area:{}:{}", p.name, m->what)))
                check.ErrorIn(fmt::format("templates/{}.yaml", p.name), "children." + m->what,
                              fmt::format("{} of map {} at ({:.1f}, {:.1f}) falls under the battle's interface or off "
                                          "the screen at {}x{} in every view the camera may take",
                                          m->what, p.name, m->at.x, m->at.y, int(screen.x), int(screen.y)));
        }
    }
}

}  // namespace redoubt
