// Draws a map's background: lit ground noise, the rivers and roads along their waypoints, rocks and the world's
// own ground features scattered by the seed where they leave the roads, rivers, pads and base clear, and a
// vignette.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string>

#include "MapArt.h"

namespace {

// Builds one SVG document as a string: filters, gradients and paths are defined first, then
// painted in document order, so later groups cover earlier ones. Waypoint lists go through one
// bend routine that serves both the path text and the sampled points, which keeps the blocked area
// on the drawn curve. Scattering shares one random generator and, apart from a few soft overlays,
// one growing list of blocked discs, so the world's feature must be placed before the rocks, and
// adding or reordering a draw moves what follows. Groups find their filters and paths by id text
// alone, so an id must be defined whenever it is used.
constexpr double kCornerRadius = 90;  // of the road's bends
// Matches the widest road stroke in DrawMap, 104 across; widen one and the other has to follow, or
// rocks will sit on the dust.
constexpr double kRoadHalf = 52;      // half the width of the road with its dusty edge
constexpr double kRiverHalf = 78;     // half the width of a river with its banks
constexpr double kPadRadius = 48;
constexpr double kBaseRadius = 105;

/// A small deterministic generator, so the same seed draws the same map with every standard library.
class Rng {
public:
    // The multiplier is odd, so different seeds keep different states modulo 2^64, and the added
    // constant keeps seed 0 from starting at state 0. Unsigned overflow wraps by definition.
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // One SplitMix64 step: the state advances by a fixed odd amount, and the shifts and
    // multiplications mix a copy of it, so the output is never fed back into the state.
    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Takes the top 53 bits, as many as a double holds exactly, and divides by 2^53 for a fraction
    // from 0 up to but not including 1. Uses one draw whatever the range.
    double Uniform(double a, double b) { return a + (b - a) * double(Next() >> 11) / double(1ull << 53); }
    // Both ends are included: Int(0, 3) takes the remainder by 4 and gives 0 to 3. Needs b >= a,
    // since b = a - 1 would divide by zero.
    int Int(int a, int b) { return a + int(Next() % uint64_t(b - a + 1)); }

private:
    uint64_t s_;
};

// One decimal is enough for pixel coordinates and keeps the file short. fmt ignores the locale
// here, so the separator stays a point, as SVG requires.
std::string F(double v) { return fmt::format("{:.1f}", v); }

P Lerp(P a, P b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Dist(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// A road as straight runs joined by quadratic bends: each bend starts and ends up to kCornerRadius before
/// and after its waypoint, never past the middle of a run.
struct Bend {
    // The corner is the waypoint itself and serves as the control point of the quadratic curve, so
    // the curve bends towards it without passing through it.
    P from, corner, to;
};

// Gives one bend per inner waypoint, and none for a path of two points or fewer. With runs of 100
// and 400 the radius is min(90, 50, 200) = 50. As each bend takes at most half of a run, the two
// bends sharing a run cannot overlap.
std::vector<Bend> Bends(const std::vector<P>& pts) {
    std::vector<Bend> bends;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty list.
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        P a = pts[i - 1], c = pts[i], b = pts[i + 1];
        double la = Dist(a, c), lb = Dist(c, b);
        // A run of no length has no direction, and r / la or r / lb below would divide by zero.
        if (la < 1e-6 || lb < 1e-6) continue;
        double r = std::min({kCornerRadius, la / 2, lb / 2});
        bends.push_back({Lerp(c, a, r / la), c, Lerp(c, b, r / lb)});
    }
    return bends;
}

// Writes the path data for a road or river; pts must not be empty. For (0,0), (200,0), (200,200)
// the radius is 90, which gives M0.0 0.0 L110.0 0.0 Q200.0 0.0 200.0 90.0 L200.0 200.0, without
// the spaces before the letters.
std::string RoadD(const std::vector<P>& pts) {
    std::string d = "M" + F(pts.front().x) + " " + F(pts.front().y);
    for (const Bend& b : Bends(pts))
        d += "L" + F(b.from.x) + " " + F(b.from.y) + "Q" + F(b.corner.x) + " " + F(b.corner.y) + " " + F(b.to.x) +
             " " + F(b.to.y);
    return d + "L" + F(pts.back().x) + " " + F(pts.back().y);
}

/// Points along the road as drawn, a few pixels apart.
std::vector<P> SampleRoad(const std::vector<P>& pts) {
    // Walks the same bends as RoadD, so the samples follow the painted curve and not the sharp
    // corners of the waypoints. Needs at least one point.
    std::vector<P> out;
    auto line = [&](P a, P b) {
        // Rounding the step count down makes steps of 8 to just under 16 pixels on runs of 8 or
        // more: 100 pixels give 12 steps of 8.3. The end point is left out because the next piece
        // starts there.
        int n = std::max(1, int(Dist(a, b) / 8));
        for (int i = 0; i < n; ++i) out.push_back(Lerp(a, b, double(i) / n));
    };
    P at = pts.front();
    for (const Bend& b : Bends(pts)) {
        line(at, b.from);
        // Evaluates the quadratic curve by repeated interpolation at 12 values of t. It stops
        // before t = 1, since the line that follows begins at b.to.
        for (int i = 0; i < 12; ++i) {
            double t = i / 12.0;
            out.push_back(Lerp(Lerp(b.from, b.corner, t), Lerp(b.corner, b.to, t), t));
        }
        at = b.to;
    }
    line(at, pts.back());
    // Both kinds of piece leave out their end, so the last waypoint has to be added by hand.
    out.push_back(pts.back());
    return out;
}

/// Where scattered things may not go: the roads and rivers, and a disc around each pad and base.
class Keepout {
public:
    // Turns each path into a chain of overlapping discs, so one distance test covers roads,
    // rivers, pads and bases alike. It reads the untrimmed roads; a stretch shared by two of them
    // is merely covered twice.
    explicit Keepout(const MapSpec& map) {
        for (const auto& road : map.roads)
            for (P p : SampleRoad(road)) discs_.push_back({p, kRoadHalf});
        for (const auto& river : map.rivers)
            for (P p : SampleRoad(river)) discs_.push_back({p, kRiverHalf});
        for (P p : map.pads) discs_.push_back({p, kPadRadius});
        for (P p : map.bases) discs_.push_back({p, kBaseRadius});
    }
    /// True when the ellipse, grown by margin, touches no kept-out disc.
    bool Clear(P c, double rx, double ry, double margin) const {
        // Adds the disc's radius and the margin to both half-axes, then asks whether the disc's
        // centre lies inside that larger ellipse. With rx 100, a road disc of 52 and margin 30 the
        // half-axis is 182: a road point 150 to the side gives 0.68 and blocks, one 190 away gives
        // 1.09 and does not.
        for (const auto& [p, r] : discs_) {
            double ex = (p.x - c.x) / (rx + r + margin), ey = (p.y - c.y) / (ry + r + margin);
            if (ex * ex + ey * ey < 1) return false;
        }
        return true;
    }
    // The scatter functions call this for each shape they place, which is how later shapes,
    // including those of later calls, keep their distance.
    void Add(P c, double r) { discs_.push_back({c, r}); }

private:
    std::vector<std::pair<P, double>> discs_;
};

/// The roads as they are drawn: a road whose last points repeat the end of a road before it (a second
/// entrance that merges into the first) stops at the first shared point, so the shared stretch is drawn once
/// and its kerb dashes stay in step.
std::vector<std::vector<P>> DrawnRoads(const std::vector<std::vector<P>>& roads) {
    // Half a pixel of tolerance, so that waypoints need not be equal to the last bit to count as
    // shared.
    auto same = [](P a, P b) { return Dist(a, b) < 0.5; };
    std::vector<std::vector<P>> out;
    for (size_t i = 0; i < roads.size(); ++i) {
        std::vector<P> r = roads[i];
        size_t keep = r.size();
        for (size_t j = 0; j < i; ++j) {
            const auto& o = roads[j];
            // Counts matching points backwards from both ends. For A B C D and then E F C D, n is
            // 2 and keep is 4 - 2 + 1 = 3, so the second road becomes E F C and ends on the first
            // shared point. A single shared end needs no cut, as the roads already meet there.
            size_t n = 0;
            while (n < r.size() && n < o.size() && same(r[r.size() - 1 - n], o[o.size() - 1 - n])) ++n;
            if (n >= 2) keep = std::min(keep, r.size() - n + 1);
        }
        // A road that repeats an earlier one completely would shrink to one point; two are kept so
        // that RoadD still has a line to draw. Roads are expected to come in with at least two
        // points, as resize would pad a shorter one.
        r.resize(std::max<size_t>(keep, 2));
        out.push_back(std::move(r));
    }
    return out;
}

// An axis-aligned ellipse: rx and ry are half-widths, and either may be the longer one.
struct Blob {
    P c;
    double rx, ry;
};

/// Up to `count` ellipses of the given sizes, each clear of the keep-out and then kept out itself.
std::vector<Blob> Scatter(Rng& rng, Keepout& keep, const MapSpec& map, int count, double rmin, double rmax,
                          double squash, double margin, int tries = 400) {
    // Works by rejection: it draws a random ellipse, tests it and throws it away if blocked. On a
    // crowded map the tries run out first and fewer than count come back, so callers must not rely
    // on the number.
    std::vector<Blob> out;
    // AreaScale can raise the number of tries but never lower it below the one given.
    tries = int(tries * std::max(1.0, AreaScale(map)));
    for (int t = 0; t < tries && int(out.size()) < count; ++t) {
        double rx = rng.Uniform(rmin, rmax), ry = rx * rng.Uniform(squash, 1.0);
        // ry is at most rx up to here; swapping on a coin toss makes about half of the shapes tall
        // instead of wide.
        if (rng.Next() & 1) std::swap(rx, ry);
        // Centres may lie up to 0.4 of a radius outside the map, so some shapes are cut off by its
        // edge. A braced list evaluates from left to right, which fixes that x is drawn before y.
        P c{rng.Uniform(-rx * .4, map.width + rx * .4), rng.Uniform(-ry * .4, map.height + ry * .4)};
        if (!keep.Clear(c, rx, ry, margin)) continue;
        out.push_back({c, rx, ry});
        // Blocks a disc of only 0.7 of the smaller radius. A shape of 100 by 50 blocks 35 pixels
        // round its centre, so neighbours may come close to its long ends or overlap them; the
        // caller's margin sets the real spacing.
        keep.Add(c, std::min(rx, ry) * .7);
    }
    return out;
}

/// Like Scatter, with every centre close to an edge of the map, so that cliffs wall the field in.
std::vector<Blob> ScatterAtEdges(Rng& rng, Keepout& keep, const MapSpec& map, int count, double rmin, double rmax,
                                 double squash, double margin) {
    std::vector<Blob> out;
    const int tries = int(600 * std::max(1.0, AreaScale(map)));
    for (int t = 0; t < tries && int(out.size()) < count; ++t) {
        double rx = rng.Uniform(rmin, rmax), ry = rx * rng.Uniform(squash, 1.0);
        // 0 is the top edge, 1 the bottom, 2 the left and 3 the right.
        int edge = rng.Int(0, 3);
        if (edge >= 2) std::swap(rx, ry);  // flat along the edge it leans on
        // A fraction of the radius that points into the map; negative values put the centre
        // outside. At the top edge with ry = 100 the centre lies between y = -30 and y = 25, so
        // the shape reaches 70 to 125 pixels into the field.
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

// Nearly round shapes become a circle, which takes less text. Whatever is passed as extra must
// start with a space, because it follows the last attribute directly.
std::string Ellipse(const Blob& b, const std::string& extra = "") {
    if (std::abs(b.rx - b.ry) < 0.5)
        return "<circle cx=\"" + F(b.c.x) + "\" cy=\"" + F(b.c.y) + "\" r=\"" + F(b.rx) + "\"" + extra + "/>";
    return "<ellipse cx=\"" + F(b.c.x) + "\" cy=\"" + F(b.c.y) + "\" rx=\"" + F(b.rx) + "\" ry=\"" + F(b.ry) + "\"" +
           extra + "/>";
}

/// A filter that turns shapes into lit, rough-edged relief with a drop shadow, as for rocks.
std::string LitFilter(const std::string& id, const MapSpec& map, const char* colour, double freq, double displace,
                      double blur, double relief, double shadow, int seed, double brightness = 1) {
    // Noise displaces the outline into the shape; its blurred alpha plus some noise becomes a
    // height map, which is lit and cut back to the shape, then laid over a blurred, offset copy as
    // the shadow. Only SourceAlpha is read, so a shape's own fill colour does not show. The region
    // reaches 100 pixels past the map so that shapes across the edge are not clipped early. The
    // light comes from the upper left, hence the positive shadow offsets: a displacement of 42
    // gives 9.2 and 13.0.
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

/// A jagged line wandering from `from` in roughly the direction `angle`, for cracks.
std::string Crack(Rng& rng, P from, double angle, double length) {
    // The path begins with its own M, so callers can join several cracks into one d attribute.
    std::string d = "M" + F(from.x) + " " + F(from.y);
    P at = from;
    // Each step is 14 to 30 pixels and turns by up to 0.6 radians from the last heading, so the
    // line drifts and does not just jitter. The last step may overshoot length by less than 30.
    for (double done = 0; done < length;) {
        double step = rng.Uniform(14, 30);
        angle += rng.Uniform(-.6, .6);
        at = {at.x + std::cos(angle) * step, at.y + std::sin(angle) * step};
        d += "L" + F(at.x) + " " + F(at.y);
        done += step;
    }
    return d;
}

/// The world's own ground feature: `under` is drawn on the ground below the roads, `over` above the rocks.
void DrawFeature(const MapSpec& map, Rng& rng, Keepout& keep, int noiseSeed, std::string& defs, std::string& under,
                 std::string& over) {
    const World& w = *map.world;
    int W = map.width, H = map.height;
    // Never less than one, so a world with a feature tries for at least one of each kind even at a
    // small amount: 4 * 0.1 rounds to 0 and becomes 1.
    auto count = [&](int n) { return std::max(1, int(std::lround(n * w.amount * AreaScale(map)))); };
    // Defines the ids pool and poolfill as well as drawing, so it may run only once per map. The
    // filter ragges the outline and lays a blurred copy beneath it as the glow.
    auto pools = [&](int n, double rmin, double rmax) {
        defs += fmt::format(
            R"~(<filter id="pool" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{0}" height="{1}">)~"
            R"~(<feTurbulence type="fractalNoise" baseFrequency=".018" numOctaves="4" seed="{2}" result="n"/>)~"
            R"~(<feDisplacementMap in="SourceGraphic" in2="n" scale="34" xChannelSelector="R" yChannelSelector="G" result="shape"/>)~"
            R"~(<feGaussianBlur in="shape" stdDeviation="16" result="glow"/><feMerge><feMergeNode in="glow"/><feMergeNode in="shape"/></feMerge></filter>)~",
            W + 200, H + 200, noiseSeed + 4);
        defs += fmt::format(
            R"~(<radialGradient id="poolfill"><stop stop-color="#fff8d0"/><stop offset=".3" stop-color="{0}"/>)~"
            R"~(<stop offset=".8" stop-color="{0}" stop-opacity=".85"/><stop offset="1" stop-color="#140806"/></radialGradient>)~",
            w.featureColour);
        defs += "\n";
        under += "<g filter=\"url(#pool)\" stroke=\"#160a08\" stroke-width=\"7\" stroke-opacity=\".8\" fill=\"url(#poolfill)\">";
        for (const Blob& b : Scatter(rng, keep, map, n, rmin, rmax, .45, 30)) under += Ellipse(b);
        under += "</g>\n";
    };
    // Craters are drawn as height: a flat floor, a raised rim and its outer slope, lit like the ground.
    auto craters = [&](int n, double rmin, double rmax) {
        // The gradient's alpha is the height: 0.3 on the floor out to half the radius, 1 at the
        // rim at 0.8, and 0 at the outside. The light is the same as in the ground filter, so
        // level parts match their surroundings. The mask multiplies alpha by 8, which makes
        // everything above 1/8 solid and leaves only a narrow soft edge.
        defs += fmt::format(
            R"~(<radialGradient id="craterHeight"><stop stop-opacity=".3"/><stop offset=".5" stop-opacity=".3"/><stop offset=".8"/><stop offset="1" stop-opacity="0"/></radialGradient>)~"
            R"~(<filter id="crater" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{0}" height="{1}" color-interpolation-filters="sRGB">)~"
            R"~(<feTurbulence type="fractalNoise" baseFrequency=".04" numOctaves="3" seed="{2}" result="n"/>)~"
            R"~(<feDisplacementMap in="SourceGraphic" in2="n" scale="10" xChannelSelector="R" yChannelSelector="G"/>)~"
            R"~(<feGaussianBlur stdDeviation="3" result="height"/>)~"
            R"~(<feDiffuseLighting in="height" surfaceScale="20" diffuseConstant="1.08" lighting-color="{3}" result="lit"><feDistantLight azimuth="225" elevation="52"/></feDiffuseLighting>)~"
            R"~(<feComponentTransfer in="height" result="mask"><feFuncA type="linear" slope="8"/></feComponentTransfer>)~"
            R"~(<feComposite in="lit" in2="mask" operator="in"/></filter>)~"
            "\n",
            W + 200, H + 200, noiseSeed + 6, w.ground);
        // The fill opacity scales that height: a smaller radius of 16 gives .25 + 16/110 = .395,
        // written as 0.4, and from 82.5 upwards it is capped at 1.
        under += "<g filter=\"url(#crater)\" fill=\"url(#craterHeight)\">";
        // small craters are shallow: the height scales with the size
        for (const Blob& b : Scatter(rng, keep, map, n, rmin, rmax, .8, 18))
            under += Ellipse(b, " fill-opacity=\"" + F(std::min(1.0, .25 + std::min(b.rx, b.ry) / 110)) + "\"");
        under += "</g>\n";
    };
    switch (w.feature) {
    case Feature::None:
        break;
    case Feature::Drifts: {
        // frozen ponds: pale ice with a glint and cracks, then soft drifts of snow over everything
        defs += R"~(<radialGradient id="ice" cx=".4" cy=".38" r=".7"><stop stop-color="#f4fcff"/><stop offset=".5" stop-color="#bfe4f6"/><stop offset="1" stop-color="#7fb6d8"/></radialGradient>)~"
                "\n";
        // The rough filter used here is defined by DrawMap, not by this function.
        under += "<g filter=\"url(#rough)\">";
        for (const Blob& b : Scatter(rng, keep, map, count(4), 70, 150, .5, 30)) {
            under += Ellipse(b, " fill=\"url(#ice)\" stroke=\"#5a8aac\" stroke-width=\"5\" stroke-opacity=\".6\"");
            std::string cracks;
            for (int i = 0; i < 4; ++i)
                cracks += Crack(rng, {b.c.x + rng.Uniform(-.4, .4) * b.rx, b.c.y + rng.Uniform(-.4, .4) * b.ry},
                                rng.Uniform(0, 6.28), std::min(b.rx, b.ry) * .9);
            under += "<path d=\"" + cracks + "\" fill=\"none\" stroke=\"#fff\" stroke-opacity=\".7\" stroke-width=\"2\"/>";
        }
        under += "</g>\n";
        defs += LitFilter("drift", map, w.featureColour, .012, 60, 16, 9, .18, noiseSeed + 4, 1.35) + "\n";
        under += "<g filter=\"url(#drift)\" opacity=\".85\">";
        // A separate keep-out that knows nothing of this map's roads or ponds, so drifts may lie
        // across them. Drifts register only here and therefore do not hold back the rocks placed
        // later.
        Keepout anywhere{MapSpec{}};
        for (const Blob& b : Scatter(rng, anywhere, map, count(9), 90, 230, .35, 0)) under += Ellipse(b);
        under += "</g>\n";
        break;
    }
    case Feature::Canopy: {
        // Woods wall the field in along its edges; smaller stands and single trees grow wherever there is room.
        defs += LitFilter("canopy", map, w.featureColour, .07, 24, 5, 14, .6, noiseSeed + 4) + "\n";
        over += "<g filter=\"url(#canopy)\">";
        // Fills an ellipse with round treetops. Only the ellipse's disc was blocked, not the
        // single trees, and a tree near the rim sticks out by up to its own radius.
        auto clump = [&](const Blob& c, int nmin, int nmax, double rmin, double rmax) {
            int n = rng.Int(nmin, nmax);
            for (int i = 0; i < n; ++i) {
                // The square root spreads trees evenly over the area; a plain uniform distance
                // would crowd them in the middle.
                double a = rng.Uniform(0, 6.2832), d = std::sqrt(rng.Uniform(0, 1));
                double r = rng.Uniform(rmin, rmax);
                over += Ellipse({{c.c.x + std::cos(a) * d * c.rx, c.c.y + std::sin(a) * d * c.ry}, r, r});
            }
        };
        // Largest first: big woods need the most free room, and smaller stands still fit into the
        // gaps they leave.
        for (const Blob& c : ScatterAtEdges(rng, keep, map, count(9), 110, 200, .5, 30)) clump(c, 14, 24, 28, 50);
        for (const Blob& c : Scatter(rng, keep, map, count(7), 60, 120, .6, 30)) clump(c, 6, 12, 22, 40);
        for (const Blob& c : Scatter(rng, keep, map, count(10), 22, 34, .8, 24)) clump(c, 2, 3, 18, 28);
        over += "</g>\n";
        break;
    }
    case Feature::Pools: {
        // the ground stained round the pools, then the pools and the puddles between them
        defs += fmt::format(R"~(<filter id="stain" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{}" height="{}"><feGaussianBlur stdDeviation="26"/></filter>)~",
                            W + 200, H + 200) + "\n";
        under += "<g filter=\"url(#stain)\" fill=\"" + std::string(w.featureColour) + "\" opacity=\".14\">";
        Keepout anywhere{MapSpec{}};
        for (const Blob& b : Scatter(rng, anywhere, map, count(9), 80, 200, .4, 0)) under += Ellipse(b);
        under += "</g>\n";
        // Has to come before the puddles below, which reuse the pool filter and fill and avoid the
        // pools through keep.
        pools(count(8), 40, 110);
        under += "<g filter=\"url(#pool)\" stroke=\"#160a08\" stroke-width=\"5\" stroke-opacity=\".7\" fill=\"url(#poolfill)\" opacity=\".85\">";
        for (const Blob& b : Scatter(rng, keep, map, count(12), 12, 28, .5, 20)) under += Ellipse(b);
        under += "</g>\n";
        break;
    }
    case Feature::Lava: {
        // a web of glowing cracks through the dark rock, then the pools they feed
        std::string cracks;
        // Cracks are not tested against the keep-out. They may run under roads and rivers, which
        // are painted later.
        for (int i = 0; i < count(16); ++i)
            cracks += Crack(rng, {rng.Uniform(0, W), rng.Uniform(0, H)}, rng.Uniform(0, 6.28), rng.Uniform(120, 360));
        defs += R"~(<filter id="crackglow" x="-.1" y="-.1" width="1.2" height="1.2"><feGaussianBlur stdDeviation="6"/></filter>)~"
                "\n";
        under += "<g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" filter=\"url(#rough)\">";
        // The same path is stroked four times, each narrower than the last: a blurred glow of 26,
        // a dark edge of 10, the feature colour at 5.5 and a bright core of 1.8.
        under += "<path d=\"" + cracks + "\" stroke=\"" + std::string(w.featureColour) + "\" stroke-width=\"26\" stroke-opacity=\".5\" filter=\"url(#crackglow)\"/>";
        under += "<path d=\"" + cracks + "\" stroke=\"#1a0a06\" stroke-width=\"10\"/>";
        under += "<path d=\"" + cracks + "\" stroke=\"" + std::string(w.featureColour) + "\" stroke-width=\"5.5\"/>";
        under += "<path d=\"" + cracks + "\" stroke=\"#ffe6a0\" stroke-width=\"1.8\"/></g>\n";
        pools(count(9), 45, 120);
        break;
    }
    case Feature::Crystals: {
        pools(count(6), 35, 90);
        // clusters of shards, lit from the upper left, each on a glow of its own light
        defs += fmt::format(
            R"~(<linearGradient id="shard" x2="1" y2="1"><stop stop-color="#f4feff"/><stop offset=".45" stop-color="{}"/><stop offset="1" stop-color="#2a2a80"/></linearGradient>)~"
            R"~(<radialGradient id="shardglow"><stop stop-color="{}" stop-opacity=".45"/><stop offset="1" stop-color="{}" stop-opacity="0"/></radialGradient>)~"
            R"~(<filter id="shardshadow" x="-.5" y="-.5" width="2" height="2"><feGaussianBlur in="SourceAlpha" stdDeviation="3"/><feOffset dx="5" dy="8"/><feComponentTransfer><feFuncA type="linear" slope=".5"/></feComponentTransfer><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>)~"
            "\n",
            w.featureColour, w.featureColour, w.featureColour);
        // Collected apart because they go to different depths: the glow lies on the ground below
        // the roads, the shards above the rocks.
        std::string glow, shards;
        for (const Blob& c : Scatter(rng, keep, map, count(12), 40, 90, .7, 24)) {
            glow += Ellipse({c.c, c.rx * 1.6, c.rx * 1.6}, " fill=\"url(#shardglow)\"");
            int n = rng.Int(4, 8);
            for (int i = 0; i < n; ++i) {
                // Each shard is a kite from b to tip, widest at 30% of its length, where s1 and s2
                // stand off by wd to either side. With b at the origin, a = 0, l = 50 and wd = 10,
                // the tip is (50, 0) and the sides are (15, 10) and (15, -10).
                double a = rng.Uniform(-3.14, 3.14), l = rng.Uniform(.5, 1.1) * c.rx, wd = l * rng.Uniform(.16, .26);
                P b{c.c.x + rng.Uniform(-.15, .15) * c.rx, c.c.y + rng.Uniform(-.15, .15) * c.ry};
                P tip{b.x + std::cos(a) * l, b.y + std::sin(a) * l};
                P s1{b.x + std::cos(a) * l * .3 - std::sin(a) * wd, b.y + std::sin(a) * l * .3 + std::cos(a) * wd};
                P s2{b.x + std::cos(a) * l * .3 + std::sin(a) * wd, b.y + std::sin(a) * l * .3 - std::cos(a) * wd};
                shards += "<path d=\"M" + F(b.x) + " " + F(b.y) + "L" + F(s1.x) + " " + F(s1.y) + "L" + F(tip.x) + " " +
                          F(tip.y) + "L" + F(s2.x) + " " + F(s2.y) + "z\"/>";
            }
        }
        under += "<g>" + glow + "</g>\n";
        over += "<g filter=\"url(#shardshadow)\" fill=\"url(#shard)\" stroke=\"#141a4a\" stroke-width=\"2\" stroke-linejoin=\"round\">" + shards + "</g>\n";
        break;
    }
    case Feature::Craters:
        craters(count(18), 16, 120);
        break;
    case Feature::Embers: {
        craters(count(10), 16, 90);
        // soot blown across the ground, and embers still glowing in it
        defs += fmt::format(R"~(<filter id="soot" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{}" height="{}"><feGaussianBlur stdDeviation="22"/></filter>)~",
                            W + 200, H + 200) + "\n";
        under += "<g filter=\"url(#soot)\" fill=\"#0a0a0a\" opacity=\".3\">";
        Keepout anywhere{MapSpec{}};
        for (const Blob& b : Scatter(rng, anywhere, map, count(8), 70, 180, .3, 0)) under += Ellipse(b);
        under += "</g>\n";
        defs += R"~(<filter id="ember" x="-2" y="-2" width="5" height="5"><feGaussianBlur stdDeviation="2.5" result="b"/><feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>)~"
                "\n";
        std::string embers;
        // The higher limit of 900 tries suits the large count. Embers join keep like any other
        // shape, so rocks placed later stay off them.
        for (const Blob& b : Scatter(rng, keep, map, count(70), 1.5, 3.5, .8, 6, 900)) embers += Ellipse(b);
        over += "<g filter=\"url(#ember)\" fill=\"" + std::string(w.featureColour) + "\">" + embers + "</g>\n";
        break;
    }
    }
}

/// A river along each sea path: muddy banks, a pale wash at the water's edge, the water darkening towards
/// the middle, and the light rippling on it.
std::string DrawRivers(const MapSpec& map) {
    // Besides saving work, this avoids naming the deep and ripples filters, which DrawMap defines
    // only when there are rivers.
    if (map.rivers.empty()) return "";
    const World& w = *map.world;
    std::string s;
    // Paints every river with the same stroke before the next layer begins, so rivers that meet
    // flow together without a bank between them. The river ids must already stand in the defs.
    auto layer = [&](const std::string& attrs) {
        std::string g;
        for (size_t i = 0; i < map.rivers.size(); ++i) g += fmt::format(R"~(<use href="#river{}" {}/>)~", i, attrs);
        return g;
    };
    // Only the banks and the wash are inside the rough group. The water is stroked after it
    // closes, with a smooth edge, and at 114 against 120 it leaves about 3 pixels of wash on each
    // side.
    s += R"~(<g fill="none" stroke-linejoin="round" stroke-linecap="round"><g filter="url(#rough)">)~";
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".55" stroke-width="160")~", w.dust));
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".85" stroke-width="138")~", w.border));
    s += layer(R"~(stroke="#e8f4f0" stroke-opacity=".45" stroke-width="120")~");
    s += "</g>\n";
    s += layer(fmt::format(R"~(stroke="{}" stroke-width="114")~", w.water));
    s += "<g filter=\"url(#deep)\">" + layer(R"~(stroke="#04141c" stroke-opacity=".45" stroke-width="62")~") + "</g>";
    // The white stroke is only a mask: the filter replaces it with its own creases wherever the
    // stroke has alpha.
    s += "<g filter=\"url(#ripples)\" opacity=\".3\">" + layer(R"~(stroke="#fff" stroke-width="110")~") + "</g>";
    s += "</g>\n";
    return s;
}

}  // namespace

// Needs map.world to be set, as it is dereferenced at once, and at least one point in every road
// and river.
std::string DrawMap(const MapSpec& map) {
    const World& w = *map.world;
    Rng rng(map.seed);
    int W = map.width, H = map.height;
    // Kept small as a seed for feTurbulence; the offsets 1 to 7 added below give the filters
    // different noise. Seeds 12 and 1012 share their noise textures but still scatter differently,
    // because rng takes the whole seed.
    int noiseSeed = int(map.seed % 1000);
    std::string s = fmt::format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" viewBox="0 0 {0} {1}">)~", W, H);
    s += "\n<defs>\n";
    // The filter makes its own picture and ignores the rectangle it is applied to, which only sets
    // the area. The vertical frequency is 1.6 times the horizontal one, so the ground's grain is
    // stretched sideways.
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
    // Ragges whatever it is applied to: a scale of 16 moves each pixel by at most 8 in either
    // direction.
    s += fmt::format(
        R"~(<filter id="rough" filterUnits="userSpaceOnUse" x="-100" y="-100" width="{0}" height="{1}">)~"
        R"~(<feTurbulence type="fractalNoise" baseFrequency=".03" numOctaves="3" seed="{2}"/>)~"
        R"~(<feDisplacementMap in="SourceGraphic" scale="16" xChannelSelector="R" yChannelSelector="G"/></filter>)~",
        W + 200, H + 200, noiseSeed + 2);
    s += "\n" + LitFilter("cliff", map, w.rock, .025, 42, 9, 34, .55, noiseSeed + 3) + "\n";
    s += LitFilter("pebble", map, w.rock, .2, 5, 1.5, 5, .5, noiseSeed + 5) + "\n";
    // Clear out to 0.55 of the radius. The radius is 0.75 of the map's size, so the middle of an
    // edge gets an opacity of about 0.16 and the corners about 0.52.
    s += fmt::format(R"~(<radialGradient id="vignette" r=".75"><stop offset=".55" stop-opacity="0"/><stop offset="1" stop-color="{}" stop-opacity=".6"/></radialGradient>)~",
                     w.vignette);
    s += "\n";
    // Only the drawing uses the trimmed roads, and the layers further down must loop over this
    // same list for their ids to match.
    std::vector<std::vector<P>> roads = DrawnRoads(map.roads);
    for (size_t i = 0; i < roads.size(); ++i) s += fmt::format(R"~(<path id="road{}" d="{}"/>)~", i, RoadD(roads[i])) + "\n";
    for (size_t i = 0; i < map.rivers.size(); ++i)
        s += fmt::format(R"~(<path id="river{}" d="{}"/>)~", i, RoadD(map.rivers[i])) + "\n";
    // In ripples the colour matrix sets alpha to 1 - 5 * red and the colour to white: red 0.1
    // gives half opacity, and from 0.2 upwards nothing is left, so only the darkest creases show.
    if (!map.rivers.empty()) {
        s += R"~(<filter id="deep" x="-.2" y="-.2" width="1.4" height="1.4"><feGaussianBlur stdDeviation="14"/></filter>)~"
             "\n";
        // thin bright creases of turbulence, kept to the water
        s += fmt::format(
            R"~(<filter id="ripples" filterUnits="userSpaceOnUse" x="0" y="0" width="{}" height="{}">)~"
            R"~(<feTurbulence type="turbulence" baseFrequency=".011 .03" numOctaves="2" seed="{}"/>)~"
            R"~(<feColorMatrix type="matrix" values="0 0 0 0 1  0 0 0 0 1  0 0 0 0 1  -5 0 0 0 1"/>)~"
            R"~(<feComposite in2="SourceAlpha" operator="in"/></filter>)~",
            W, H, noiseSeed + 7) + "\n";
    }

    // Built once and then passed to every scatter call below, so rocks and pebbles also avoid what
    // DrawFeature has placed.
    Keepout keep(map);
    // DrawFeature fills all three at once, but each belongs at another place in the document:
    // inside the defs, under the rivers and roads, and above the rocks.
    std::string defs, features, overRocks;
    DrawFeature(map, rng, keep, noiseSeed, defs, features, overRocks);
    s += defs;
    s += "</defs>\n";
    s += fmt::format(R"~(<rect width="{}" height="{}" filter="url(#ground)"/>)~", W, H) + "\n";
    s += features;
    s += DrawRivers(map);
    // Painted after the ground, features and rivers but before the roads, so the asphalt stays
    // smooth.
    s += fmt::format(R"~(<rect width="{}" height="{}" filter="url(#grit)" opacity=".09" style="mix-blend-mode:overlay"/>)~", W, H) + "\n";

    // Roads: every layer of every road before the next layer, so that roads that meet merge cleanly.
    auto layer = [&](const std::string& attrs) {
        std::string g;
        for (size_t i = 0; i < roads.size(); ++i) g += fmt::format(R"~(<use href="#road{}" {}/>)~", i, attrs);
        return g;
    };
    s += R"~(<g fill="none" stroke-linejoin="round"><g filter="url(#rough)">)~";
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".5" stroke-width="104")~", w.dust));
    s += layer(fmt::format(R"~(stroke="{}" stroke-opacity=".75" stroke-width="90")~", w.border));
    s += "</g>\n";
    // The kerb comes from overpainting: dark at 76, yellow dashes at 70, then asphalt at 65. What
    // stays visible on each side is 3 pixels of dark edge and 2.5 of dashes, so changing one width
    // changes its neighbours.
    s += layer(R"~(stroke="#242126" stroke-width="76")~");
    s += layer(R"~(stroke="#e7b23c" stroke-width="70" stroke-dasharray="22 22" opacity=".7")~");
    s += layer(R"~(stroke="#45414a" stroke-width="65")~");
    s += layer(R"~(stroke="#3b3840" stroke-width="24" opacity=".5")~");
    // Dashes of 2 with gaps of 58 across the full asphalt width show as thin seams every 60
    // pixels.
    s += layer(R"~(stroke="#242126" stroke-width="65" stroke-dasharray="2 58" opacity=".6")~");
    s += "</g>\n";

    // Rocks: cliffs along the edges, then boulders and small stones wherever there is room.
    auto many = [&](int n) { return std::max(0, int(std::lround(n * w.rocks * AreaScale(map)))); };
    std::string rocks;
    // From large to small, as each call blocks room for the next; the other way round, scattered
    // stones would leave few gaps wide enough for a cliff.
    for (const Blob& b : ScatterAtEdges(rng, keep, map, many(7), 150, 260, .45, 40)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, many(5), 90, 160, .5, 40)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, many(8), 45, 85, .55, 36)) rocks += Ellipse(b);
    for (const Blob& b : Scatter(rng, keep, map, many(14), 14, 30, .75, 28)) rocks += Ellipse(b);
    s += "<g filter=\"url(#cliff)\">" + rocks + "</g>\n";
    std::string pebbles;
    // The number depends on AreaScale alone and not on w.rocks, so pebbles appear even where the
    // rocks are turned off.
    for (const Blob& b : Scatter(rng, keep, map, int(90 * AreaScale(map)), 3, 8, .6, 10, 900)) pebbles += Ellipse(b);
    s += "<g filter=\"url(#pebble)\">" + pebbles + "</g>\n";
    // Treetops, shards and embers come after the stones so that they cover them; the vignette then
    // darkens everything.
    s += overRocks;
    s += fmt::format(R"~(<rect width="{}" height="{}" fill="url(#vignette)"/>)~", W, H) + "\n</svg>\n";
    return s;
}
