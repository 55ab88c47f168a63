// Draws a map's background: lit ground noise, the roads along their waypoints, rocks and the world's own
// ground features scattered by the seed where they leave the roads, gun points and base clear, and a vignette.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string>

#include "MapArt.h"

namespace {

constexpr double kCornerRadius = 90;  // of the road's bends
constexpr double kRoadHalf = 52;      // half the width of the road with its dusty edge
constexpr double kPadRadius = 48;
constexpr double kBaseRadius = 105;

/// A small deterministic generator, so the same seed draws the same map with every standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform(double a, double b) { return a + (b - a) * double(Next() >> 11) / double(1ull << 53); }
    int Int(int a, int b) { return a + int(Next() % uint64_t(b - a + 1)); }

private:
    uint64_t s_;
};

std::string F(double v) { return fmt::format("{:.1f}", v); }

P Lerp(P a, P b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// A road as straight runs joined by quadratic bends: each bend starts and ends up to kCornerRadius before
/// and after its waypoint, never past the middle of a run.
struct Bend {
    P from, corner, to;
};

std::vector<Bend> Bends(const std::vector<P>& pts) {
    std::vector<Bend> bends;
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        P a = pts[i - 1], c = pts[i], b = pts[i + 1];
        double la = Dist(a, c), lb = Dist(c, b);
        if (la < 1e-6 || lb < 1e-6) continue;
        double r = std::min({kCornerRadius, la / 2, lb / 2});
        bends.push_back({Lerp(c, a, r / la), c, Lerp(c, b, r / lb)});
    }
    return bends;
}

std::string RoadD(const std::vector<P>& pts) {
    std::string d = "M" + F(pts.front().x) + " " + F(pts.front().y);
    for (const Bend& b : Bends(pts))
        d += "L" + F(b.from.x) + " " + F(b.from.y) + "Q" + F(b.corner.x) + " " + F(b.corner.y) + " " + F(b.to.x) +
             " " + F(b.to.y);
    return d + "L" + F(pts.back().x) + " " + F(pts.back().y);
}

/// Points along the road as drawn, a few pixels apart.
std::vector<P> SampleRoad(const std::vector<P>& pts) {
    std::vector<P> out;
    auto line = [&](P a, P b) {
        int n = std::max(1, int(Dist(a, b) / 8));
        for (int i = 0; i < n; ++i) out.push_back(Lerp(a, b, double(i) / n));
    };
    P at = pts.front();
    for (const Bend& b : Bends(pts)) {
        line(at, b.from);
        for (int i = 0; i < 12; ++i) {
            double t = i / 12.0;
            out.push_back(Lerp(Lerp(b.from, b.corner, t), Lerp(b.corner, b.to, t), t));
        }
        at = b.to;
    }
    line(at, pts.back());
    out.push_back(pts.back());
    return out;
}

/// Where scattered things may not go: the roads, and a disc around each gun point and base.
class Keepout {
public:
    explicit Keepout(const MapSpec& map) {
        for (const auto& road : map.roads)
            for (P p : SampleRoad(road)) discs_.push_back({p, kRoadHalf});
        for (P p : map.pads) discs_.push_back({p, kPadRadius});
        for (P p : map.bases) discs_.push_back({p, kBaseRadius});
    }
    /// True when the ellipse, grown by margin, touches no kept-out disc.
    bool Clear(P c, double rx, double ry, double margin) const {
        for (const auto& [p, r] : discs_) {
            double ex = (p.x - c.x) / (rx + r + margin), ey = (p.y - c.y) / (ry + r + margin);
            if (ex * ex + ey * ey < 1) return false;
        }
        return true;
    }
    void Add(P c, double r) { discs_.push_back({c, r}); }

private:
    std::vector<std::pair<P, double>> discs_;
};

struct Blob {
    P c;
    double rx, ry;
};

/// Up to `count` ellipses of the given sizes, each clear of the keep-out and then kept out itself.
std::vector<Blob> Scatter(Rng& rng, Keepout& keep, const MapSpec& map, int count, double rmin, double rmax,
                          double squash, double margin, int tries = 400) {
    std::vector<Blob> out;
    for (int t = 0; t < tries && int(out.size()) < count; ++t) {
        double rx = rng.Uniform(rmin, rmax), ry = rx * rng.Uniform(squash, 1.0);
        if (rng.Next() & 1) std::swap(rx, ry);
        P c{rng.Uniform(-rx * .4, map.width + rx * .4), rng.Uniform(-ry * .4, map.height + ry * .4)};
        if (!keep.Clear(c, rx, ry, margin)) continue;
        out.push_back({c, rx, ry});
        keep.Add(c, std::min(rx, ry) * .7);
    }
    return out;
}

/// Like Scatter, with every centre close to an edge of the map, so that cliffs wall the field in.
std::vector<Blob> ScatterAtEdges(Rng& rng, Keepout& keep, const MapSpec& map, int count, double rmin, double rmax,
                                 double squash, double margin) {
    std::vector<Blob> out;
    for (int t = 0; t < 600 && int(out.size()) < count; ++t) {
        double rx = rng.Uniform(rmin, rmax), ry = rx * rng.Uniform(squash, 1.0);
        int edge = rng.Int(0, 3);
        if (edge >= 2) std::swap(rx, ry);  // flat along the edge it leans on
        double inset = rng.Uniform(-.3, .25);
        P c = edge == 0   ? P{rng.Uniform(0, map.width), inset * ry}
              : edge == 1 ? P{rng.Uniform(0, map.width), map.height - inset * ry}
              : edge == 2 ? P{inset * rx, rng.Uniform(0, map.height)}
                          : P{map.width - inset * rx, rng.Uniform(0, map.height)};
        if (!keep.Clear(c, rx, ry, margin)) continue;
        out.push_back({c, rx, ry});
        keep.Add(c, std::min(rx, ry) * .7);
    }
    return out;
}

std::string Ellipse(const Blob& b, const std::string& extra = "") {
    if (std::abs(b.rx - b.ry) < 0.5)
        return "<circle cx=\"" + F(b.c.x) + "\" cy=\"" + F(b.c.y) + "\" r=\"" + F(b.rx) + "\"" + extra + "/>";
    return "<ellipse cx=\"" + F(b.c.x) + "\" cy=\"" + F(b.c.y) + "\" rx=\"" + F(b.rx) + "\" ry=\"" + F(b.ry) + "\"" +
           extra + "/>";
}

/// A filter that turns shapes into lit, rough-edged relief with a drop shadow, as for rocks.
std::string LitFilter(const std::string& id, const MapSpec& map, const char* colour, double freq, double displace,
                      double blur, double relief, double shadow, int seed, double brightness = 1) {
    return fmt::format(
        R"~(<filter id="{0}" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{1}" height="{2}" color-interpolation-filters="sRGB">)~"
        R"~(<feTurbulence type="fractalNoise" baseFrequency="{3}" numOctaves="5" seed="{4}" result="noise"/>)~"
        R"~(<feDisplacementMap in="SourceAlpha" in2="noise" scale="{5}" xChannelSelector="R" yChannelSelector="G" result="shape"/>)~"
        R"~(<feGaussianBlur stdDeviation="{6}"/><feComposite in2="noise" operator="arithmetic" k2=".75" k3=".3"/>)~"
        R"~(<feDiffuseLighting surfaceScale="{7}" diffuseConstant="{13}" lighting-color="{8}"><feDistantLight azimuth="225" elevation="46"/></feDiffuseLighting>)~"
        R"~(<feComposite in2="shape" operator="in" result="lit"/>)~"
        R"~(<feGaussianBlur in="shape" stdDeviation="{9}"/><feOffset dx="{10}" dy="{11}"/>)~"
        R"~(<feComponentTransfer><feFuncA type="linear" slope="{12}"/></feComponentTransfer>)~"
        R"~(<feMerge><feMergeNode/><feMergeNode in="lit"/></feMerge></filter>)~",
        id, map.width + 200, map.height + 200, freq, seed, displace, blur, relief, colour, blur * .7, F(displace * .22),
        F(displace * .31), shadow, brightness);
}

}  // namespace

std::string DrawMap(const MapSpec& map) {
    const World& w = *map.world;
    Rng rng(map.seed);
    int W = map.width, H = map.height;
    int noiseSeed = int(map.seed % 1000);
    std::string s = fmt::format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)~", W, H);
    s += "\n<defs>\n";
    s += fmt::format(
        R"~(<filter id="ground" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">)~"
        R"~(<feTurbulence type="fractalNoise" baseFrequency="{0} {1}" numOctaves="6" seed="{2}"/>)~"
        R"~(<feDiffuseLighting surfaceScale="{3}" diffuseConstant="1.08" lighting-color="{4}"><feDistantLight azimuth="225" elevation="52"/></feDiffuseLighting></filter>)~",
        w.frequency, w.frequency * 1.6, noiseSeed, w.relief, w.ground);
    s += "\n";
    // Fine grit, so that the ground holds up when the camera comes close.
    s += fmt::format(
        R"~(<filter id="grit" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">)~"
        R"~(<feTurbulence type="fractalNoise" baseFrequency=".09" numOctaves="3" seed="{0}"/>)~"
        R"~(<feDiffuseLighting surfaceScale="2.2" lighting-color="#fff"><feDistantLight azimuth="225" elevation="55"/></feDiffuseLighting></filter>)~",
        noiseSeed + 1);
    s += "\n";
    s += fmt::format(
        R"~(<filter id="rough" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{0}" height="{1}">)~"
        R"~(<feTurbulence type="fractalNoise" baseFrequency=".03" numOctaves="3" seed="{2}"/>)~"
        R"~(<feDisplacementMap in="SourceGraphic" scale="16" xChannelSelector="R" yChannelSelector="G"/></filter>)~",
        W + 200, H + 200, noiseSeed + 2);
    s += "\n" + LitFilter("cliff", map, w.rock, .025, 42, 9, 34, .55, noiseSeed + 3) + "\n";
    s += LitFilter("pebble", map, w.rock, .2, 5, 1.5, 5, .5, noiseSeed + 5) + "\n";
    s += fmt::format(R"~(<radialGradient id="vignette" r=".75"><stop offset=".55" stop-opacity="0"/><stop offset="1" stop-color="{}" stop-opacity=".6"/></radialGradient>)~",
                     w.vignette);
    s += "\n";
    for (size_t i = 0; i < map.roads.size(); ++i)
        if (map.roads[i].size() >= 2) s += fmt::format(R"~(<path id="road{}" d="{}"/>)~", i, RoadD(map.roads[i])) + "\n";

    Keepout keep(map);
    std::string features, overRoad;
    switch (w.feature) {
    case Feature::None:
        break;
    case Feature::Drifts: {
        s += LitFilter("drift", map, w.featureColour, .012, 60, 16, 9, .18, noiseSeed + 4, 1.35) + "\n";
        features += "<g filter=\"url(#drift)\" opacity=\".85\">";
        Keepout anywhere{MapSpec{}};
        for (const Blob& b : Scatter(rng, anywhere, map, 9, 90, 230, .35, 0)) features += Ellipse(b);
        features += "</g>\n";
        break;
    }
    case Feature::Canopy: {
        s += LitFilter("canopy", map, w.featureColour, .07, 24, 5, 14, .6, noiseSeed + 4) + "\n";
        overRoad += "<g filter=\"url(#canopy)\">";
        for (const Blob& clump : Scatter(rng, keep, map, 9, 70, 130, .6, 30)) {
            int n = rng.Int(6, 12);
            for (int i = 0; i < n; ++i) {
                double a = rng.Uniform(0, 6.2832), d = rng.Uniform(0, 1);
                double r = rng.Uniform(24, 44);
                overRoad += Ellipse({{clump.c.x + std::cos(a) * d * clump.rx, clump.c.y + std::sin(a) * d * clump.ry}, r, r});
            }
        }
        overRoad += "</g>\n";
        break;
    }
    case Feature::Pools: {
        s += fmt::format(
            R"~(<filter id="pool" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{0}" height="{1}">)~"
            R"~(<feTurbulence type="fractalNoise" baseFrequency=".018" numOctaves="4" seed="{2}" result="n"/>)~"
            R"~(<feDisplacementMap in="SourceGraphic" in2="n" scale="34" xChannelSelector="R" yChannelSelector="G" result="shape"/>)~"
            R"~(<feGaussianBlur in="shape" stdDeviation="16" result="glow"/><feMerge><feMergeNode in="glow"/><feMergeNode in="shape"/></feMerge></filter>)~",
            W + 200, H + 200, noiseSeed + 4);
        s += fmt::format(
            R"~(<radialGradient id="poolfill"><stop stop-color="#fff8d0"/><stop offset=".3" stop-color="{0}"/>)~"
            R"~(<stop offset=".8" stop-color="{0}" stop-opacity=".85"/><stop offset="1" stop-color="#140806"/></radialGradient>)~",
            w.featureColour);
        s += "\n";
        features += "<g filter=\"url(#pool)\" stroke=\"#160a08\" stroke-width=\"7\" stroke-opacity=\".8\" fill=\"url(#poolfill)\">";
        for (const Blob& b : Scatter(rng, keep, map, 8, 40, 110, .45, 30)) features += Ellipse(b);
        features += "</g>\n";
        break;
    }
    case Feature::Craters: {
        s += R"~(<linearGradient id="craterIn" x2="1" y2="1"><stop stop-opacity=".6"/><stop offset=".55" stop-opacity=".18"/><stop offset="1" stop-color="#fff" stop-opacity=".3"/></linearGradient>)~"
             R"~(<linearGradient id="craterRim" x2="1" y2="1"><stop stop-color="#fff" stop-opacity=".55"/><stop offset=".5" stop-color="#fff" stop-opacity="0"/><stop offset="1" stop-opacity=".55"/></linearGradient>)~"
             "\n";
        features += "<g filter=\"url(#rough)\" fill=\"url(#craterIn)\" stroke=\"url(#craterRim)\">";
        for (const Blob& b : Scatter(rng, keep, map, 16, 14, 95, .85, 18)) {
            features += Ellipse(b, " stroke-width=\"" + F(std::max(3.0, b.rx * .22)) + "\"");
        }
        features += "</g>\n";
        break;
    }
    }
    s += "</defs>\n";
    s += fmt::format(R"~(<rect width="{}" height="{}" filter="url(#ground)"/>)~", W, H) + "\n";
    s += fmt::format(R"~(<rect width="{}" height="{}" filter="url(#grit)" opacity=".09" style="mix-blend-mode:overlay"/>)~", W, H) + "\n";
    s += features;

    // Roads: every layer of every road before the next layer, so that roads that meet merge cleanly.
    auto layer = [&](const std::string& attrs) {
        std::string g;
        for (size_t i = 0; i < map.roads.size(); ++i)
            if (map.roads[i].size() >= 2) g += fmt::format(R"~(<use href="#road{}" {}/>)~", i, attrs);
        return g;
    };
    s += R"~(<g fill="none" stroke-linejoin="round"><g filter="url(#rough)">)~";
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".5" stroke-width="104")~", w.dust));
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".75" stroke-width="90")~", w.border));
    s += "</g>\n";
    s += layer(R"~(stroke="#242126" stroke-width="76")~");
    s += layer(R"~(stroke="#e7b23c" stroke-width="70" stroke-dasharray="22 22" opacity=".7")~");
    s += layer(R"~(stroke="#45414a" stroke-width="65")~");
    s += layer(R"~(stroke="#3b3840" stroke-width="24" opacity=".5")~");
    s += layer(R"~(stroke="#242126" stroke-width="65" stroke-dasharray="2 58" opacity=".6")~");
    s += "</g>\n";

    // Rocks: cliffs along the edges, then boulders and small stones wherever there is room.
    std::string rocks;
    for (const Blob& b : ScatterAtEdges(rng, keep, map, 7, 150, 260, .45, 40)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, 5, 90, 160, .5, 40)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, 8, 45, 85, .55, 36)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, 14, 14, 30, .75, 28)) rocks += Ellipse(b);
    s += "<g filter=\"url(#cliff)\">" + rocks + "</g>\n";
    std::string pebbles;
    for (const Blob& b : Scatter(rng, keep, map, 90, 3, 8, .6, 10, 900)) pebbles += Ellipse(b);
    s += "<g filter=\"url(#pebble)\">" + pebbles + "</g>\n";
    s += overRoad;
    s += fmt::format(R"~(<rect width="{}" height="{}" fill="url(#vignette)"/>)~", W, H) + "\n</svg>\n";
    return s;
}
