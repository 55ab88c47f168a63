/*
 * Turns interface pictures into clipped, batched triangles. An image works out its rectangle, its
 * fill as sets of half-planes and its final colours, then draws either an atlas sprite in up to
 * nine quads or a flat shape built from a convex outline. Both end in the batch, which cuts each
 * triangle on the CPU against the current clip and fill planes, then appends it to the pending
 * run. A run goes to the renderer when the texture changes or on a flush, so the order of the
 * calls is the drawing order.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Services.h"
#include "engine/ui/Theme.h"

namespace engine {

REGISTER_COMPONENT(Image)

// ---- UiBatch ------------------------------------------------------------------------------------

namespace {

// Bytes are interpolated as signed ints and rounded, so falling channels work too: 200 to 100 at t
// = 0.25 gives 175.
Vertex Mix(const Vertex& a, const Vertex& b, float t) {
    auto m8 = [&](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, m8(a.r, b.r), m8(a.g, b.g), m8(a.b, b.b), m8(a.a, b.a),
            a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

}  // namespace

// Each side becomes a half-plane, so a rectangle with x = 10 and w = 100 keeps x >= 10 and -x >=
// -110. No flush is needed: queued triangles were already cut when they were added.
void UiBatch::SetClip(const Rect* c) {
    clip_.clear();
    if (!c) return;
    clip_ = {{{1, 0}, c->x}, {{-1, 0}, -(c->x + c->w)}, {{0, 1}, c->y}, {{0, -1}, -(c->y + c->h)}};
}

void UiBatch::Begin(int texture) {
    if (texture == texture_) return;
    // Must come before the texture changes, because Flush draws the pending triangles with
    // texture_. The starting value -2 makes even the first flat-colour run (-1) pass through here,
    // with nothing to draw yet.
    Flush();
    texture_ = texture;
}

void UiBatch::Flush() {
    if (!v_.empty())
        ctx_.DrawTriangles(texture_, v_.data(), int(v_.size()), i_.data(), int(i_.size()), Blend::Alpha, key_);
    v_.clear();
    i_.clear();
}

void UiBatch::Quad(int texture, const Rect& s, const Rect& uv, Color top, Color bottom) {
    Vertex v[4] = {MakeVertex({s.x, s.y}, top, uv.x, uv.y), MakeVertex({s.x + s.w, s.y}, top, uv.x + uv.w, uv.y),
                   MakeVertex({s.x + s.w, s.y + s.h}, bottom, uv.x + uv.w, uv.y + uv.h),
                   MakeVertex({s.x, s.y + s.h}, bottom, uv.x, uv.y + uv.h)};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    Triangles(texture, v, 4, idx, 6);
}

// The indices count from the start of `v`; they are rebased onto the vertices already pending in
// the batch. Without planes the input is copied as it is, otherwise each triangle is clipped on
// its own and its vertices are no longer shared.
void UiBatch::Triangles(int texture, const Vertex* v, int nv, const int* idx, int ni) {
    Begin(texture);
    all_ = clip_;
    all_.insert(all_.end(), extra_.begin(), extra_.end());
    // Zero on the border, positive on the kept side; it is a distance in pixels when the normal
    // has length 1.
    auto inside = [](const Plane& p, const Vertex& x) { return p.normal.x * x.x + p.normal.y * x.y - p.offset; };
    if (all_.empty()) {
        int base = int(v_.size());
        v_.insert(v_.end(), v, v + nv);
        for (int k = 0; k < ni; ++k) i_.push_back(base + idx[k]);
        return;
    }
    for (int t = 0; t + 2 < ni; t += 3) {
        poly_ = {v[idx[t]], v[idx[t + 1]], v[idx[t + 2]]};
        // Sutherland-Hodgman against each half-plane; what is left is convex, drawn as a fan.
        for (const Plane& p : all_) {
            next_.clear();
            for (size_t k = 0; k < poly_.size(); ++k) {
                const Vertex& a = poly_[k];
                const Vertex& b = poly_[(k + 1) % poly_.size()];
                float da = inside(p, a), db = inside(p, b);
                if (da >= 0) next_.push_back(a);
                // The edge crosses the border, so the crossing point is added. With da = 3 and db
                // = -1, t is 0.75. The signs differ here, so the divisor cannot be zero.
                if ((da >= 0) != (db >= 0)) next_.push_back(Mix(a, b, da / (da - db)));
            }
            poly_.swap(next_);
            if (poly_.size() < 3) break;
        }
        if (poly_.size() < 3) continue;
        int base = int(v_.size());
        v_.insert(v_.end(), poly_.begin(), poly_.end());
        // A triangle cut to five points gives the fan 0-1-2, 0-2-3, 0-3-4.
        for (int k = 1; k + 1 < int(poly_.size()); ++k) {
            i_.push_back(base);
            i_.push_back(base + k);
            i_.push_back(base + k + 1);
        }
    }
}

// ---- Graphic ------------------------------------------------------------------------------------

void Graphic::EnsureStyle() {
    if (style == appliedStyle_) return;
    // Remembered even when the name is empty, which makes StyleApplied true without asking the
    // theme. Clearing a style does not undo the fields it filled.
    appliedStyle_ = style;
    if (!style.empty()) Theme::Get().ApplyStyle(*this, style);
}

Color Graphic::Final(Color c, bool desaturate) const {
    c = c * tint;
    auto* rt = gameObject().Get<RectTransform>();
    if (rt) c.a *= rt->alpha();
    if (grey && desaturate) {
        // The weights add up to 1, so white ends at 0.85: greyed things are also slightly darker.
        // This runs after the tint, so the tint's hue is lost as well.
        float l = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * 0.85f;
        c = {l, l, l, c.a};
    }
    return c;
}

// ---- Image --------------------------------------------------------------------------------------

namespace {

/// A convex outline, clockwise on screen.
using Loop = std::vector<Vec2>;

Loop Outline(const Rect& r, Image::Shape shape, float cut, Image::Corners corners) {
    Loop pts;
    if (shape == Image::Shape::circle) {
        float rad = std::max(r.w, r.h) / 2;
        // More points for larger circles: radius 50 gives 40, radius 10 is raised to 24 and radius
        // 200 is held at 96.
        int n = std::clamp(int(rad * 0.8f), 24, 96);
        Vec2 c = r.Center();
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            // Starts at the top and runs clockwise, since y grows downwards. Width and height
            // scale separately, so a rectangle that is not square gives an ellipse.
            pts.push_back({c.x + std::sin(a) * r.w / 2, c.y - std::cos(a) * r.h / 2});
        }
        return pts;
    }
    // At half a side, neighbouring cuts meet but cannot cross: a 100 x 20 rectangle asked for 30
    // gets 10. Points may then coincide, which Offset tolerates.
    cut = std::min({cut, r.w / 2, r.h / 2});
    using C = Image::Corners;
    bool tl = corners == C::all || corners == C::diagonal || corners == C::top || corners == C::left;
    bool tr = corners == C::all || corners == C::top || corners == C::right;
    bool br = corners == C::all || corners == C::diagonal || corners == C::bottom || corners == C::right;
    bool bl = corners == C::all || corners == C::bottom || corners == C::left;
    float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    // `in` points back along the side the outline arrives on, `out` along the one it leaves on.
    // The top-left corner at (0, 0) with a cut of 8 gives (0, 8), then (8, 0), which keeps the
    // clockwise order.
    auto corner = [&](bool on, Vec2 p, Vec2 in, Vec2 out) {
        if (on && cut > 0) {
            pts.push_back(p + in * cut);
            pts.push_back(p + out * cut);
        } else {
            pts.push_back(p);
        }
    };
    corner(tl, {x0, y0}, {0, 1}, {1, 0});
    corner(tr, {x1, y0}, {-1, 0}, {0, 1});
    corner(br, {x1, y1}, {0, -1}, {-1, 0});
    corner(bl, {x0, y1}, {1, 0}, {0, -1});
    return pts;
}

/// The loop moved inwards by d pixels (outwards when negative), mitred at the corners.
Loop Offset(const Loop& pts, float d) {
    size_t n = pts.size();
    Loop out(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = pts[(i + n - 1) % n], p = pts[i], b = pts[(i + 1) % n];
        auto inward = [](Vec2 e) {
            float l = glm::length(e);
            // Coinciding points have no direction; a zero normal lets the other side alone decide
            // the move.
            return l > 0 ? Vec2{-e.y, e.x} / l : Vec2{0, 0};  // clockwise on screen: the inside is on the right
        };
        Vec2 n1 = inward(p - a), n2 = inward(b - p);
        float k = 1 + glm::dot(n1, n2);
        // Dividing by k puts the point at distance d from both sides: at a square corner the
        // normals are (1, 0) and (0, 1), k is 1 and the point moves by (d, d). When the normals
        // nearly oppose each other k nears 0 and the mitre would shoot away, so one normal is
        // used. Count and order of the points stay, as Band needs.
        out[i] = k > 1e-3f ? p + (n1 + n2) * (d / k) : p + n1 * d;
    }
    return out;
}

Color AtY(const Rect& r, Color top, Color bottom, float y) {
    // Clamped because offset outlines reach slightly outside the rectangle; those points take the
    // end colours.
    float t = r.h > 0 ? Clamp01((y - r.y) / r.h) : 0;
    return Color::Lerp(top, bottom, t);
}

void Fan(UiBatch& b, const Loop& pts, const Rect& r, Color top, Color bottom) {
    std::vector<Vertex> v;
    std::vector<int> idx;
    // The mean of the points lies inside a convex outline, so triangles from it to each side cover
    // the shape without overlap.
    Vec2 c{0, 0};
    for (auto& p : pts) c += p;
    c /= float(pts.size());
    v.push_back(MakeVertex(c, AtY(r, top, bottom, c.y), 0, 0));
    for (auto& p : pts) v.push_back(MakeVertex(p, AtY(r, top, bottom, p.y), 0, 0));
    for (int i = 0; i < int(pts.size()); ++i) {
        idx.push_back(0);
        idx.push_back(1 + i);
        idx.push_back(1 + (i + 1) % int(pts.size()));
    }
    b.Triangles(-1, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

/// The band between two loops of the same points, each coloured along y between its two colours.
void Band(UiBatch& b, const Loop& outer, const Loop& inner, const Rect& r, Color outTop, Color outBottom, Color inTop,
          Color inBottom) {
    std::vector<Vertex> v;
    std::vector<int> idx;
    int n = int(outer.size());
    for (int i = 0; i < n; ++i) {
        v.push_back(MakeVertex(outer[i], AtY(r, outTop, outBottom, outer[i].y), 0, 0));
        v.push_back(MakeVertex(inner[i], AtY(r, inTop, inBottom, inner[i].y), 0, 0));
    }
    for (int i = 0; i < n; ++i) {
        // Vertices alternate outer, inner, so point i sits at 2i and 2i + 1. The modulo joins the
        // last pair to the first and closes the ring.
        int a = 2 * i, c = 2 * ((i + 1) % n);
        idx.insert(idx.end(), {a, c, c + 1, a, c + 1, a + 1});
    }
    b.Triangles(-1, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

}  // namespace

const SpriteFrame* Image::frame() {
    // Looks the sprite up when the name changes, and again on each call while none was found, so a
    // picture that becomes available later replaces the flat shape.
    if (resolved_ != image.name || (!frame_ && !image.empty() && Services::renderer)) {
        resolved_ = image.name;
        frame_ = Services::renderer && !image.empty() ? Services::renderer->Sprite(image.name) : nullptr;
        greyFrame_ = frame_ ? Services::renderer->Sprite(image.name + "#grey") : nullptr;
    }
    return frame_;
}

void Image::Draw(UiBatch& b) {
    RectTransform& rt = rectTransform();
    Rect r = rt.screenRect();
    if (r.w <= 0 || r.h <= 0) return;
    float s = rt.drawScale().x;
    const SpriteFrame* f = frame();
    if (f && preserveAspect && f->size.x > 0 && f->size.y > 0) {
        float aspect = f->size.x / f->size.y;
        // The largest rectangle of the sprite's proportions that fits, centred: a square sprite in
        // 200 x 100 becomes 100 x 100, moved right by 50.
        float w = std::min(r.w, r.h * aspect), h = w / aspect;
        r = {r.x + (r.w - w) / 2, r.y + (r.h - h) / 2, w, h};
    }

    // Fill: a share of the rectangle, or up to two wedges of at most half a turn each.
    std::vector<std::vector<UiBatch::Plane>> parts;
    float amount = Clamp01(fillAmount);
    if (fill == Fill::none || amount >= 1) {
        // One empty set of planes makes the drawing loop run once, unclipped; a full fill of any
        // kind takes this path.
        parts.push_back({});
    } else if (amount <= 0) {
        return;
    } else if (fill == Fill::horizontal) {
        // With x = 0, w = 200 and amount 0.25 this keeps x <= 50, or x >= 150 when reversed.
        parts.push_back({fillReverse ? UiBatch::Plane{{1, 0}, r.x + r.w * (1 - amount)}
                                     : UiBatch::Plane{{-1, 0}, -(r.x + r.w * amount)}});
    } else if (fill == Fill::vertical) {
        // Keeps the lower share of the rectangle, or the upper one when reversed.
        parts.push_back({fillReverse ? UiBatch::Plane{{0, -1}, -(r.y + r.h * amount)}
                                     : UiBatch::Plane{{0, 1}, r.y + r.h * (1 - amount)}});
    } else {
        Vec2 c = r.Center();
        float sign = fillReverse ? -1.f : 1.f;
        // 0 turns points up and 0.25 points right, or left when reversed.
        auto dir = [&](float turns) { return Vec2{sign * std::sin(turns * 2 * kPi), -std::cos(turns * 2 * kPi)}; };
        auto wedge = [&](float from, float to) {
            Vec2 d0 = dir(from), d1 = dir(to);
            // Clockwise on screen from d0 and not past d1 (mirrored when counter-clockwise).
            Vec2 n0 = Vec2{-d0.y, d0.x} * sign, n1 = Vec2{d1.y, -d1.x} * sign;
            parts.push_back({{n0, glm::dot(n0, c)}, {n1, glm::dot(n1, c)}});
        };
        // Two half-planes through the centre can only bound a convex wedge, so 0.75 is drawn as 0
        // to 0.5 plus 0.5 to 0.75.
        if (amount <= 0.5f) {
            wedge(0, amount);
        } else {
            wedge(0, 0.5f);
            wedge(0.5f, amount);
        }
    }

    Color top = Final(color);
    Color bottom = colorBottom.a > 0 ? Final(colorBottom) : top;
    for (auto& planes : parts) {
        b.SetPlanes(planes);
        // Drawn first to lie under the picture. The fill planes are not moved by the shadow's
        // offset, so they cut both along the same lines.
        if (shadowColor.a > 0) {
            Color sc = Final(shadowColor);
            sc.a *= top.a;
            Rect sr{r.x + shadowOffset.x * s, r.y + shadowOffset.y * s, r.w, r.h};
            Loop pts = Outline(sr, shape, chamfer * s, corners);
            float soft = 6 * s;
            Color clear = sc.WithAlpha(0);
            // Solid up to 3 canvas units inside the outline, then fading to nothing 3 units
            // outside it.
            Fan(b, Offset(pts, soft / 2), sr, sc, sc);
            Band(b, Offset(pts, -soft / 2), Offset(pts, soft / 2), sr, clear, clear, sc, sc);
        }
        // The grey picture takes its colour without desaturation, as it is grey already; lacking
        // one, the normal picture is drawn with the greyed `top`.
        if (f && grey && greyFrame_) DrawSprite(b, *greyFrame_, r, Final(color, false));
        else if (f) DrawSprite(b, *f, r, top);
        else DrawShape(b, r, s, top, bottom, Final(edgeColor), true);
    }
    // The planes stay set in the batch, so without this the next element would be cut by this
    // fill.
    b.SetPlanes({});
}

void Image::DrawSprite(UiBatch& b, const SpriteFrame& f, const Rect& r, Color c) {
    Renderer* ren = Services::renderer;
    if (!ren) return;
    Vec2 ts = ren->TextureSize(f.texture);
    // Borders are given in art pixels, but the page may store the art at another size: 64 wide
    // stored as 128 gives 2, so a border of 8 covers 16 page pixels.
    float pxPerArt = f.size.x > 0 ? f.src.w / f.size.x : 1;
    float s = rectTransform().drawScale().x;
    // Drawn borders (screen pixels) and source borders (page pixels), never more than half the picture.
    float bx = std::min(border.x * borderScale * s, r.w / 2), by = std::min(border.y * borderScale * s, r.h / 2);
    float sx = std::min(border.x * pxPerArt, f.src.w / 2), sy = std::min(border.y * pxPerArt, f.src.h / 2);
    // Four cuts per axis make nine cells: a drawn border of 8 on a width of 100 cuts at 0, 8, 92
    // and 100, and only the middle stretches.
    float xs[4] = {r.x, r.x + bx, r.x + r.w - bx, r.x + r.w};
    float ys[4] = {r.y, r.y + by, r.y + r.h - by, r.y + r.h};
    float us[4] = {f.src.x, f.src.x + sx, f.src.x + f.src.w - sx, f.src.x + f.src.w};
    float vs[4] = {f.src.y, f.src.y + sy, f.src.y + f.src.h - sy, f.src.y + f.src.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Without borders the outer cells have no size, leaving the middle one as a single
            // quad.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            b.Quad(f.texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                   {us[i] / ts.x, vs[j] / ts.y, (us[i + 1] - us[i]) / ts.x, (vs[j + 1] - vs[j]) / ts.y}, c);
        }
}

void Image::DrawShape(UiBatch& b, const Rect& r, float s, Color top, Color bottom, Color edge, bool withEdge) {
    if (top.a <= 0 && bottom.a <= 0 && edge.a <= 0) return;
    Loop pts = Outline(r, shape, chamfer * s, corners);
    // Half a pixel of feather each side of every edge stands in for anti-aliasing.
    const float aa = 0.5f;
    if (top.a > 0 || bottom.a > 0) {
        Fan(b, Offset(pts, aa), r, top, bottom);
        Band(b, Offset(pts, -aa), Offset(pts, aa), r, top.WithAlpha(0), bottom.WithAlpha(0), top, bottom);
    }
    float w = edgeWidth * s;
    if (withEdge && w > 0 && edge.a > 0) {
        Color clear = edge.WithAlpha(0);
        // A 3 pixel line is solid from 0.5 to 2.5 and fades out at -0.5 and 3.5. The max keeps
        // `inner` from crossing `outer` on lines thinner than a pixel.
        Loop outer = Offset(pts, aa), inner = Offset(pts, std::max(w - aa, aa));
        Band(b, outer, inner, r, edge, edge, edge, edge);
        Band(b, Offset(pts, -aa), outer, r, clear, clear, edge, edge);
        Band(b, inner, Offset(pts, w + aa), r, edge, edge, clear, clear);
    }
}

}  // namespace engine
