#!/usr/bin/env python3
"""Writes content/templates/map/world_map.yaml: the world map's content with its eight worlds of ten
stages each, their grounds and props, and the stage nodes along a winding trail; and the grounds
themselves, content/art/mapground/: for each world one lit tile that repeats seamlessly along the map,
and the left half of that tile fading in, laid over the seam so that one world's land blends into the
next. Run it again after changing the worlds below; the output is content like any other and is checked in."""
import math
import random
from pathlib import Path

STEP = 300          # canvas units between two stages
LEFT = 260          # x of stage 1
STAGES_PER_WORLD = 10
# name key, ground top and bottom colours, props drawn on it
WORLDS = [
    ("world_1", "#3f5f31", "#1c3019", ["world/props/tree", "world/props/rock", "world/props/tree", "world/props/crate"]),
    ("world_2", "#8c6c3c", "#4a3420", ["world/props/rock", "world/props/barrel", "world/props/wreck", "map/crater"]),
    ("world_3", "#5e8199", "#263a4c", ["world/props/crystal", "world/props/rock", "world/props/crystal", "map/crater"]),
    ("world_4", "#4d3d3a", "#211818", ["world/props/wreck_broken", "map/crater", "world/props/castle_broken", "world/props/barrier"]),
    ("world_5", "#2e5247", "#13271e", ["world/props/tree", "world/props/egg", "world/props/tree", "world/props/rock"]),
    ("world_6", "#7c3c27", "#3a1912", ["world/props/rock", "world/props/barrier_hit", "map/crater", "world/props/rock_broken"]),
    ("world_7", "#3b4654", "#19202a", ["world/props/crate", "world/props/barrel", "world/props/mine", "world/props/wreck"]),
    ("world_8", "#4b2b4d", "#1b0f1f", ["world/props/egg_hatch", "world/props/crystal", "world/props/egg", "map/crater"]),
]
PATCH = ["#ffffff30", "#00000040"]
# Each world's ground: light colour of its relief, the colour its hollows darken to, the noise's frequency
# per canvas unit and height of its relief, and what marks its land.
GROUNDS = [
    ("#7fa552", "#2c4a1e", .0052, 14, "grass", "#3d6a26"),
    ("#cf9f62", "#6a4826", .0045, 12, "dunes", "#f0c88a"),
    ("#c4dcec", "#5d86a6", .0040, 10, "drifts", "#f4fbff"),
    ("#8a7468", "#3a2c28", .0060, 17, "scorch", "#1a1210"),
    ("#5c9446", "#183a1e", .0062, 16, "canopy", "#24602a"),
    ("#8a5a46", "#2a1410", .0058, 19, "lava", "#ff7a24"),
    ("#9aa2ac", "#3a424c", .0050, 12, "craters", "#b8c0c8"),
    ("#8a72a8", "#2e1e44", .0050, 14, "crystals", "#7ae8ff"),
]
TILE = 768         # canvas units of one ground tile: it repeats along the map with this period
TILE_PX = (400, 336)  # its picture: a modest image (all fit one 2048 x 1024 page), stretched, since the ground is soft noise
FADE = TILE // 2   # the blend over each seam between two worlds


def node_xy(k, rng):
    x = LEFT + (k - 1) * STEP + rng.randint(-24, 24)
    y = 300 + 92 * math.sin(k * 0.95) + rng.randint(-12, 12)
    return int(x), int(y)


def feature_marks(kind, colour, rng):
    """Marks of a world's land, in tile units; each one near an edge is drawn again a tile over, so the
    tile repeats without a seam."""
    marks = []
    def wrap(draw, x, margin):
        for dx in (-TILE, 0, TILE):
            if -margin < x + dx < TILE + margin:
                marks.append(draw(x + dx))
    for i in range({"grass": 26, "dunes": 9, "drifts": 10, "scorch": 9, "canopy": 22, "lava": 6, "craters": 12, "crystals": 9}[kind]):
        x, y = rng.uniform(0, TILE), rng.uniform(40, 680)
        r = rng.uniform(18, 46)
        if kind in ("grass", "canopy"):
            op = .55 if kind == "grass" else .85
            wrap(lambda x, y=y, r=r: '<ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="%s" fill-opacity="%.2f" filter="url(#soft)"/>'
                 % (x, y, r * 1.3, r * .9, colour, op), x, 90)
            if kind == "canopy":
                wrap(lambda x, y=y, r=r: '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="#9ad06a" fill-opacity=".25" filter="url(#soft)"/>'
                     % (x - r * .3, y - r * .3, r * .5), x, 90)
        elif kind == "dunes":
            wrap(lambda x, y=y, r=r: '<path d="M%.0f %.0fq%.0f -%.0f %.0f 0" fill="none" stroke="%s" stroke-opacity=".5" stroke-width="16" filter="url(#soft)"/>'
                 % (x - r * 3, y, r * 3, r * .8, r * 6, colour), x, 200)
        elif kind == "drifts":
            wrap(lambda x, y=y, r=r: '<ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="%s" fill-opacity=".42" filter="url(#soft)"/>'
                 % (x, y, r * 2.2, r * .9, colour), x, 160)
        elif kind == "scorch":
            wrap(lambda x, y=y, r=r: '<circle cx="%.0f" cy="%.0f" r="%.0f" fill="%s" fill-opacity=".5" filter="url(#soft)"/>'
                 % (x, y, r * 1.6, colour), x, 120)
        elif kind == "lava":
            pts = [(0, 0)]
            for _ in range(7):
                pts.append((pts[-1][0] + rng.uniform(20, 60), pts[-1][1] + rng.uniform(-40, 40)))
            wrap(lambda x, y=y, pts=pts: '<polyline points="%s" fill="none" stroke="%s" stroke-width="4" stroke-linejoin="round" filter="url(#glow)"/>'
                 % (" ".join("%.0f,%.0f" % (x + px, y + py) for px, py in pts), colour), x, 420)
        elif kind == "craters":
            wrap(lambda x, y=y, r=r: '<g><ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="#000" fill-opacity=".32"/>'
                 '<path d="M%.0f %.0fa%.0f %.0f 0 0 0 %.0f 0" fill="none" stroke="%s" stroke-opacity=".6" stroke-width="3"/></g>'
                 % (x, y, r, r * .7, x - r, y, r, r * .7, 2 * r, colour), x, 60)
        else:
            wrap(lambda x, y=y, r=r: '<ellipse cx="%.0f" cy="%.0f" rx="%.0f" ry="%.0f" fill="%s" fill-opacity=".28" filter="url(#glow)"/>'
                 % (x, y, r * .9, r * .55, colour), x, 90)
    return marks


def ground_svg(w, half):
    light, shade, freq, relief, kind, colour = GROUNDS[w]
    rng = random.Random(100 + w)
    width = FADE if half else TILE
    px = TILE_PX[0] // 2 if half else TILE_PX[0]
    # The noise is made at the picture's own pixels and the marks, laid out in canvas units, are scaled down
    # to them. The land runs on past the tile's right edge; its first stretch is blended with what lies
    # one tile on, so that the left edge continues the right one without a seam.
    W, H = TILE_PX
    k, ky = W / TILE, H / 720
    O = W // 3
    land = ('<g id="land"><rect width="%d" height="%d" fill="%s"/>' % (W + O, H, shade) +
            '<rect width="%d" height="%d" filter="url(#ground)"/>' % (W + O, H) +
            '<rect width="%d" height="%d" filter="url(#tone)"/></g>' % (W + O, H))
    body = (land +
            '<use href="#land" transform="translate(-%d 0)" mask="url(#wrap)"/>' % W +
            '<g transform="scale(%.5f %.5f)">' % (k, ky) + "".join(feature_marks(kind, colour, rng)) + "</g>")
    wrap = ('<linearGradient id="wrapRamp" gradientUnits="userSpaceOnUse" x1="%d" y1="0" x2="%d" y2="0">'
            '<stop stop-color="#fff"/><stop offset="1" stop-color="#000"/></linearGradient>'
            '<mask id="wrap" maskUnits="userSpaceOnUse" x="%d" y="0" width="%d" height="%d">'
            '<rect x="%d" width="%d" height="%d" fill="url(#wrapRamp)"/></mask>' % (W, W + O, W, O, H, W, O, H))
    mask = ""
    if half:
        # A ragged soft edge: a gradient roughened by noise, clear at the left and whole well before the
        # right, where the tile that follows goes on without a line.
        mask = ('<linearGradient id="ramp" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="%d" y2="0"><stop offset=".05" stop-color="#000"/><stop offset=".8" stop-color="#fff"/></linearGradient>'
                '<filter id="ragged" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB"><feTurbulence type="fractalNoise" baseFrequency=".02 .034" numOctaves="3" seed="%d"/>'
                '<feColorMatrix values="1 0 0 0 0  1 0 0 0 0  1 0 0 0 0  0 0 0 0 1" result="n"/>'
                '<feComposite in="SourceGraphic" in2="n" operator="arithmetic" k2="1.6" k3="0.9" k4="-0.7"/></filter>'
                '<mask id="fade" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d"><rect width="%d" height="%d" fill="url(#ramp)" filter="url(#ragged)"/></mask>'
                % (px, w + 30, px, TILE_PX[1], px, TILE_PX[1]))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<!-- Written by tools/world-map.py: the ground of world %d%s. -->\n'
            '<defs><filter id="ground" x="0" y="0" width="1" height="1" color-interpolation-filters="sRGB">'
            '<feTurbulence type="fractalNoise" baseFrequency="%.4f %.4f" numOctaves="5" seed="%d"/>'
            '<feDiffuseLighting surfaceScale="%d" diffuseConstant="1.05" lighting-color="%s"><feDistantLight azimuth="225" elevation="50"/></feDiffuseLighting>'
            '<feComponentTransfer><feFuncA type="linear" slope=".82"/></feComponentTransfer></filter>'
            '<filter id="tone" x="0" y="0" width="1" height="1"><feTurbulence type="fractalNoise" baseFrequency="%.4f" numOctaves="2" seed="%d"/>'
            '<feColorMatrix values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 -1.6 0.95"/></filter>'
            '<filter id="soft" x="-.5" y="-.5" width="2" height="2"><feGaussianBlur stdDeviation="7"/></filter>'
            '<filter id="glow" x="-.5" y="-.5" width="2" height="2"><feGaussianBlur stdDeviation="5" result="b"/><feMerge><feMergeNode in="b"/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
            '%s%s</defs>\n<g%s>%s</g>\n</svg>\n'
            % (px, TILE_PX[1], px, TILE_PX[1], w + 1, ", fading in from the left over the seam with the world before" if half else ", one tile",
               freq / k, freq * 1.5 / ky, 7 + w, relief, light, 2.0 / TILE_PX[0], 40 + w, wrap, mask, ' mask="url(#fade)"' if half else "", body))


def write_grounds(root):
    art = root / "content/art/mapground"
    art.mkdir(parents=True, exist_ok=True)
    (art / "atlas.yaml").write_text(
        "# The world map's grounds, written by tools/world-map.py: one repeating tile a world and the half\n"
        "# tiles that blend each world into the one before. Modest pictures stretched over the map.\n"
        "scale: 1\npadding: 2\n")
    for w in range(len(WORLDS)):
        (art / ("ground_%d.svg" % (w + 1))).write_text(ground_svg(w, False))
        if w > 0:
            (art / ("ground_%d_fade.svg" % (w + 1))).write_text(ground_svg(w, True))


def ground_images(w, x0, x1, width):
    """The tiles of world w over [x0, x1) of the map, as content lines; from the second world on, the first
    half tile is the fade over the seam, and the tiles run on under the next world's fade."""
    lines = []
    start = x0 if w == 0 else x0 - FADE // 2
    end = width if w == len(WORLDS) - 1 else x1 + FADE // 2
    x, k = start, 0
    if w > 0:
        lines.append("          Fade: {RectTransform: {anchor: stretchLeft, pivot: [0, 0.5], anchoredPosition: [%d, 0], sizeDelta: [%d, 0]}, "
                     "Image: {image: mapground/ground_%d_fade, raycastTarget: false}}" % (start - x0, FADE, w + 1))
    while x < end:
        # a tile cut short by its share where the world ends (or, for the first after a fade, begins)
        left = FADE if (w > 0 and k == 0) else 0
        right = min(TILE, end - x)
        fill = ""
        if left or right < TILE:
            share = (right - left) / TILE
            fill = ", fill: horizontal, fillAmount: %.4f%s" % (share, ", fillReverse: true" if left else "")
            if left and right < TILE:
                raise SystemExit("a world narrower than one tile")
        lines.append("          Ground%d: {RectTransform: {anchor: stretchLeft, pivot: [0, 0.5], anchoredPosition: [%d, 0], sizeDelta: [%d, 0]}, "
                     "Image: {image: mapground/ground_%d, raycastTarget: false%s}}" % (k + 1, x - x0, TILE, w + 1, fill))
        x += TILE
        k += 1
    return lines


def main():
    rng = random.Random(7)
    rng_nodes = random.Random(11)
    stages = STAGES_PER_WORLD * len(WORLDS)
    width = LEFT * 2 + (stages - 1) * STEP
    out = ["# The world map's content, written by tools/world-map.py: eight worlds of ten stages, their grounds",
           "# and props, the places of the stage nodes (made from map/stage_node when the map starts), the focus brackets and the pivot that carries the focused node's plates.",
           "RectTransform: {anchor: stretchLeft, pivot: [0, 0.5], sizeDelta: [%d, 0]}" % width,
           "CanvasGroup: {}",
           "StageTargetTable:",
           "  nodeSource: map/stage_node",
           "  nodes: [%s]" % ", ".join("[%d, %d]" % node_xy(k, rng_nodes) for k in range(1, stages + 1)),
           "children:",
           "  Grounds:",
           "    RectTransform: {anchor: stretch, sizeDelta: [0, 0]}",
           "    children:"]
    for w, (key, top, bottom, props) in enumerate(WORLDS):
        x0 = 0 if w == 0 else LEFT + (w * STAGES_PER_WORLD - 1) * STEP + STEP // 2
        x1 = width if w == len(WORLDS) - 1 else LEFT + ((w + 1) * STAGES_PER_WORLD - 1) * STEP + STEP // 2
        out += ["      World%d:" % (w + 1),
                "        RectTransform: {anchor: stretchLeft, pivot: [0, 0.5], anchoredPosition: [%d, 0], sizeDelta: [%d, 0]}" % (x0, x1 - x0),
                "        children:"]
        out += ground_images(w, x0, x1, width)
        for i in range(7):
            px = rng.randint(0, x1 - x0 - 320)
            py = rng.randint(90, 560)
            s = rng.uniform(1.0, 2.2)
            out.append("          Patch%d: {RectTransform: {anchor: topLeft, anchoredPosition: [%d, %d], sizeDelta: [%d, %d]}, "
                       "Image: {image: map/blotch, color: \"%s\", raycastTarget: false}}" % (i + 1, px, py, 320 * s, 200 * s, PATCH[i % 2]))
        for i in range(14):
            prop = props[i % len(props)]
            # and off the blends at either seam, so none is half faded
            px = rng.randint(30 + (FADE // 2 if w else 0), x1 - x0 - 90 - FADE // 2)
            # props keep off the trail's band and the bottom bar
            py = rng.choice([rng.randint(170, 200), rng.randint(470, 505)])
            size = rng.randint(54, 92)
            out.append("          Prop%d: {RectTransform: {anchor: topLeft, anchoredPosition: [%d, %d], sizeDelta: [%d, %d]}, "
                       "Image: {image: %s, preserveAspect: true, raycastTarget: false}}" % (i + 1, px, py, size, size, prop))
        out += ["          Plate:",
                "            RectTransform: {anchor: topLeft, anchoredPosition: [24, 104], sizeDelta: [300, 60]}",
                "            Image: {image: map/world_plate, raycastTarget: false}",
                "            children:",
                "              Title:",
                "                RectTransform: {anchor: stretch, sizeDelta: [-44, -10]}",
                "                Text: {style: heading, fontSize: 22, align: center, autoFit: true, text: WORLD %d}" % (w + 1),
                "                LanguageText: {key: %s}" % key]
    out += ["  Focus:",
            "    active: false",
            "    RectTransform: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0.5, 0.5], sizeDelta: [150, 150]}",
            "    Image: {image: map/focus_ring, raycastTarget: false}",
            "    UiPulse: {from: [1.25, 1.25], to: [1, 1], seconds: 0.3, alpha: 1}",
            "  Pivot:",
            "    RectTransform: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0.5, 0.5], sizeDelta: [104, 104]}"]
    root = Path(__file__).resolve().parent.parent
    root.joinpath("content/templates/map/world_map.yaml").write_text("\n".join(out) + "\n")
    write_grounds(root)


main()
