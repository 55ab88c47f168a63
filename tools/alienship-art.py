#!/usr/bin/env python3
"""Writes the SVGs of the alien ship (content/art/bosses/alienship/) and its animation sets
(content/data/anim/alienship_*.yaml).

The ship is drawn from the top, lit from the upper left, at 100 logical px to the world unit: an iron hull
with red armour, and the parts that break off it drawn as sprites of their own, each with its wreck: the
armour plates over the rocket pods, the pods, the bubble dome and its weak points, the alien doors and the
nuclear core. Run it from the repository's root after editing and commit what it writes.
"""
import math
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "content/art/bosses/alienship"
ANIM = ROOT / "content/data/anim"
OUT = "#14070a"

DEFS = """<defs>
<linearGradient id="iron" x2="1" y2="1"><stop stop-color="#8a8494"/><stop offset=".5" stop-color="#4a4452"/><stop offset="1" stop-color="#1c1822"/></linearGradient>
<linearGradient id="iron2" x2="1" y2="1"><stop stop-color="#6a6372"/><stop offset="1" stop-color="#221d28"/></linearGradient>
<linearGradient id="red" x2="1" y2="1"><stop stop-color="#ff8060"/><stop offset=".5" stop-color="#c0282c"/><stop offset="1" stop-color="#5a0a16"/></linearGradient>
<linearGradient id="burnt" x2="1" y2="1"><stop stop-color="#5a4a44"/><stop offset="1" stop-color="#140c0c"/></linearGradient>
<radialGradient id="glow"><stop stop-color="#fff4e8"/><stop offset=".35" stop-color="#ff7a5a"/><stop offset="1" stop-color="#c0102a" stop-opacity="0"/></radialGradient>
<radialGradient id="violet"><stop stop-color="#fff0ff"/><stop offset=".4" stop-color="#e070ff"/><stop offset="1" stop-color="#6a10a0" stop-opacity="0"/></radialGradient>
<radialGradient id="bulb" cx=".35" cy=".35"><stop stop-color="#fff6ff"/><stop offset=".45" stop-color="#d860ff"/><stop offset="1" stop-color="#4a0a70"/></radialGradient>
<radialGradient id="bub" cx=".35" cy=".3"><stop stop-color="#ffffff" stop-opacity=".9"/><stop offset=".3" stop-color="#f0b8ff" stop-opacity=".35"/><stop offset=".85" stop-color="#b040ff" stop-opacity=".25"/><stop offset="1" stop-color="#ffffff" stop-opacity=".8"/></radialGradient>
<radialGradient id="hot" cx=".5" cy=".5"><stop stop-color="#ffffff"/><stop offset=".3" stop-color="#ffe08a"/><stop offset=".65" stop-color="#ff5a2a"/><stop offset="1" stop-color="#7a0a12"/></radialGradient>
<filter id="blur" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="6"/></filter>
<filter id="soft" x="-50%" y="-50%" width="200%" height="200%"><feGaussianBlur stdDeviation="2.5"/></filter>
</defs>"""


def svg(name, w, h, body, note):
    ART.mkdir(parents=True, exist_ok=True)
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{-w/2:g} {-h/2:g} {w} {h}">\n'
            f"<!-- {note} -->\n{DEFS}\n{body}\n</svg>\n")
    (ART / f"{name}.svg").write_text(text)

# The wrecks' own colours: charred iron and the glow of embers.
WRECK_DEFS = ('<defs><linearGradient id="char" x2="1" y2="1"><stop stop-color="#4a403c"/><stop offset=".5" stop-color="#221a1a"/>'
              '<stop offset="1" stop-color="#0a0606"/></linearGradient><radialGradient id="ember"><stop stop-color="#ffe090"/>'
              '<stop offset=".35" stop-color="#ff7a20"/><stop offset="1" stop-color="#a01808" stop-opacity="0"/></radialGradient></defs>')


def shattered(r, pieces, seed, gap=5, bite=0.0):
    """A round part blown apart: `pieces` jagged shards of a disc of radius `r`, each pushed out from the middle
    by `gap` px, with a bite of `bite` (share of the turn) missing where the blast tore it open. Answers the
    shards' paths."""
    rnd = random.Random(seed)
    turn = 360 * (1 - bite)
    start = rnd.uniform(0, 360)
    cuts = sorted(rnd.uniform(0, turn) for _ in range(pieces - 1))
    edges = [0] + cuts + [turn]
    out = []
    for a0, a1 in zip(edges, edges[1:]):
        mid = math.radians(start + (a0 + a1) / 2)
        dx, dy = gap * math.cos(mid), gap * math.sin(mid)
        pts = [(dx + rnd.uniform(-3, 3), dy + rnd.uniform(-3, 3))]
        # the torn inner edge from the middle out, then the rim, then back in
        n = max(3, int((a1 - a0) / 14))
        for k in range(n + 1):
            a = math.radians(start + a0 + (a1 - a0) * k / n)
            rr = r * (0.93 + 0.07 * rnd.random()) if 0 < k < n else r * rnd.uniform(0.55, 0.8)
            pts.append((dx + rr * math.cos(a), dy + rr * math.sin(a)))
        out.append("M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z")
    return out


def wreck(r, seed, pieces=4, bite=0.18, glow=0.6):
    """The wreck of a round part: a scorch on the hull, charred shards round a dark hole, embers in the cracks."""
    rnd = random.Random(seed + 1)
    soot = f'<circle r="{r * 1.25:.0f}" fill="#000" opacity=".55" filter="url(#soft)"/>'
    hole = f'<circle r="{r * 0.62:.0f}" fill="#050304"/>'
    ember = f'<circle r="{r * 0.5:.0f}" fill="url(#ember)" opacity="{glow}"/>'
    shards = "".join(f'<path d="{d}" fill="url(#char)" stroke="{OUT}" stroke-width="3.5" stroke-linejoin="round"/>'
                     for d in shattered(r, pieces, seed, bite=bite))
    # the part's red armour survives only as scorched flecks on the shards
    flecks = "".join(f'<circle cx="{rr * math.cos(a):.1f}" cy="{rr * math.sin(a):.1f}" r="{rnd.uniform(2, 3.5):.1f}" fill="#7a1c16"/>'
                     for a, rr in ((rnd.uniform(0, 6.28), r * rnd.uniform(0.7, 0.85)) for _ in range(5)))
    sparks = "".join(f'<circle cx="{rr * math.cos(a):.1f}" cy="{rr * math.sin(a):.1f}" r="{rnd.uniform(1.4, 2.4):.1f}" fill="#ffd070"/>'
                     for a, rr in ((rnd.uniform(0, 6.28), r * rnd.uniform(0.25, 0.6)) for _ in range(4)))
    return WRECK_DEFS + soot + hole + ember + shards + flecks + sparks


def hull_path(sx=1.0, sy=1.0):
    # A wide arrowhead saucer: a blunt bow to the left (it flies in from the right, bow first), swept wings.
    pts = [(-420, 0), (-330, -95), (-180, -150), (0, -170), (180, -150), (330, -120), (420, -60),
           (395, 0), (420, 60), (330, 120), (180, 150), (0, 170), (-180, 150), (-330, 95)]
    d = "M" + " L".join(f"{x*sx:.0f},{y*sy:.0f}" for x, y in pts) + " Z"
    return d


# Where the parts sit on the hull, in logical px from its centre (y down as in the picture).
PODS = [(-300, -70), (-300, 70), (300, -85), (300, 85)]
BUBBLE = (-150, 0)
WEAK = [(-205, -40), (-95, -40), (-150, 55)]
DOORS = [(150, -55), (150, 55)]
CORE = (0, 0)


def write_hull():
    panels = []
    for i in range(-3, 4):
        x = i * 100
        panels.append(f'<path d="M{x-40},-150 L{x+40},-150 L{x+30},-110 L{x-30},-110 Z" fill="url(#red)" stroke="{OUT}" stroke-width="3"/>')
        panels.append(f'<path d="M{x-40},150 L{x+40},150 L{x+30},110 L{x-30},110 Z" fill="url(#red)" stroke="{OUT}" stroke-width="3"/>')
    # Every socket is a bay sunk into the hull: lit from the upper left, its upper-left inner wall lies in
    # shadow and its lower-right one catches the light; a ring of bolts holds its rim.
    def bay(shape, cx, cy, r):
        rim = shape(cx, cy, r + 6, 'fill="url(#iron2)" stroke="%s" stroke-width="4"' % OUT)
        pit = shape(cx, cy, r, 'fill="url(#pit)" stroke="%s" stroke-width="3"' % OUT)
        lip = shape(cx + 2, cy + 2, r - 3, 'fill="none" stroke="#b8aec4" stroke-width="2" opacity=".35" stroke-dasharray="%d %d" stroke-dashoffset="%d"'
                    % (int(r * 1.6), int(r * 5), int(-r * 3.6)))
        bolts = "".join(f'<circle cx="{cx + (r + 3) * math.cos(a):.1f}" cy="{cy + (r + 3) * math.sin(a):.1f}" r="2.4" fill="#c8c0d0" stroke="{OUT}" stroke-width="1"/>'
                        for a in (math.radians(d) for d in range(20, 380, 45)))
        return rim + pit + lip + bolts
    circle = lambda cx, cy, r, attrs: f'<circle cx="{cx}" cy="{cy}" r="{r}" {attrs}/>'
    def rect(cx, cy, r, attrs):
        w, h = r * 88 / 44, r * 64 / 44
        return f'<rect x="{cx - w / 2:.1f}" y="{cy - h / 2:.1f}" width="{w:.1f}" height="{h:.1f}" rx="10" {attrs}/>'
    sockets = []
    for x, y in PODS:
        sockets.append(bay(circle, x, y, 46))
    sockets.append(bay(circle, BUBBLE[0], BUBBLE[1], 92))
    for x, y in DOORS:
        sockets.append(bay(rect, x, y, 44))
        # hazard marks either side of a door bay, where the aliens come out
        sockets.append("".join(f'<path d="M{x + sx * 52},{y - 26} l{sx * 8},0 0,52 {-sx * 8},0 Z" fill="url(#hazard)" stroke="{OUT}" stroke-width="2"/>' for sx in (-1, 1)))
    sockets.append(bay(circle, 0, 0, 78))
    # Plating: seams along the hull with rivets, vents and a raised spine, all under the light from the upper left.
    plating = "".join(f'<path d="M-380,{y} L380,{y}" stroke="#2a2430" stroke-width="2.5" opacity=".55"/>'
                      f'<path d="M-380,{y + 2} L380,{y + 2}" stroke="#b0a8bc" stroke-width="1" opacity=".25"/>' for y in (-128, -96, 96, 128))
    rivets = "".join(f'<circle cx="{x}" cy="{y}" r="2" fill="#a49cb0" stroke="{OUT}" stroke-width=".8"/>'
                     for x in range(-360, 380, 40) for y in (-112, 112))
    vents = "".join(f'<g transform="translate({x},{y})"><rect x="-18" y="-7" width="36" height="14" rx="3" fill="#1a1420" stroke="{OUT}" stroke-width="2"/>'
                    + "".join(f'<path d="M{-12 + 6 * k},-4 L{-12 + 6 * k},4" stroke="#ff6a4a" stroke-width="2" opacity=".7"/>' for k in range(5)) + "</g>"
                    for x, y in ((-40, -135), (40, 135), (-250, -5), (250, 0)))
    spine = ('<path d="M-405,0 L-330,-8 L330,-8 L395,0 L330,8 L-330,8 Z" fill="url(#iron)" stroke="%s" stroke-width="2.5" opacity=".9"/>' % OUT
             + '<path d="M-400,-1 L-330,-7 L330,-7" stroke="#e0d8ea" stroke-width="1.5" fill="none" opacity=".5"/>')
    light = ('<path d="%s" fill="url(#sheen)"/>' % hull_path(.99, .98))
    # The hull's own paints: the sunk bays, the light over the plating, the hazard stripes.
    paints = '<defs>' + '<radialGradient id="pit" cx=".62" cy=".66" r=".75"><stop stop-color="#3a3040"/><stop offset=".55" stop-color="#161018"/><stop offset="1" stop-color="#060406"/></radialGradient><linearGradient id="sheen" x1="0" y1="0" x2=".75" y2="1"><stop stop-color="#ffffff" stop-opacity=".28"/><stop offset=".45" stop-color="#ffffff" stop-opacity="0"/><stop offset=".7" stop-color="#000000" stop-opacity="0"/><stop offset="1" stop-color="#000000" stop-opacity=".35"/></linearGradient><pattern id="hazard" width="10" height="10" patternUnits="userSpaceOnUse" patternTransform="rotate(45)"><rect width="10" height="10" fill="#1a1410"/><rect width="5" height="10" fill="#f0b030"/></pattern>' + '</defs>'
    seams = "".join(f'<path d="M{x},-168 L{x},168" stroke="#2a2430" stroke-width="3" opacity=".7"/>' for x in (-230, -60, 60, 230))
    lights = "".join(f'<circle cx="{x}" cy="{y}" r="7" fill="url(#glow)"/>' for x, y in
                     [(-400, 0), (-330, -90), (-330, 90), (400, 0), (360, -60), (360, 60), (-60, -160), (60, 160)])
    body = (paints + f'<clipPath id="hullclip"><path d="{hull_path(.97, .95)}"/></clipPath>'
            f'<path d="{hull_path(1.04, 1.06)}" fill="#000" opacity=".35" filter="url(#soft)" transform="translate(6,8)"/>'
            f'<path d="{hull_path()}" fill="url(#iron)" stroke="{OUT}" stroke-width="6" stroke-linejoin="round"/>'
            f'<path d="{hull_path(.82, .78)}" fill="none" stroke="#9c94a6" stroke-width="2.5" opacity=".6"/>'
            + '<g clip-path="url(#hullclip)">' + seams + plating + rivets + "".join(panels) + vents + spine + light + '</g>' + "".join(sockets) + lights +
            '<path d="M-400,-10 L-300,-60 L-120,-96" stroke="#d8d0e0" stroke-width="4" fill="none" opacity=".45"/>')
    svg("hull", 880, 360, body, "The alien ship's hull, 8.8 units across, bow to the left; its parts sit in the dark sockets.")
    svg("hull_shadow", 900, 380, f'<path d="{hull_path()}" fill="#000" opacity=".5" filter="url(#blur)"/>',
        "The ship's shadow on the ground, far below it.")


def write_plates():
    d = "M-58,-40 L-30,-56 L30,-56 L58,-40 L58,40 L30,56 L-30,56 L-58,40 Z"
    rivets = "".join(f'<circle cx="{x}" cy="{y}" r="4" fill="#c8c0d0" stroke="{OUT}" stroke-width="1.5"/>'
                     for x, y in [(-44, -34), (44, -34), (-44, 34), (44, 34)])
    body = (f'<path d="{d}" fill="url(#iron2)" stroke="{OUT}" stroke-width="5"/>'
            f'<path d="M-40,-30 L40,-30 L40,30 L-40,30 Z" fill="url(#red)" stroke="{OUT}" stroke-width="3"/>'
            f'<path d="M-34,-10 L34,-10 M-34,10 L34,10" stroke="#5a0a16" stroke-width="4"/>' + rivets +
            '<path d="M-52,-38 L-28,-50 L28,-50" stroke="#e8e0f0" stroke-width="3" fill="none" opacity=".5"/>')
    svg("plate", 124, 120, body, "An armour plate over a rocket pod: it must be knocked off before the pod can be hit.")
    scar = (f'<path d="M-50,-36 L-26,-50 L26,-50 L50,-36 L50,36 L26,50 L-26,50 L-50,36 Z" fill="none" stroke="#2a1a14" stroke-width="6" stroke-dasharray="14 8" opacity=".8"/>'
            '<circle cx="-30" cy="-30" r="5" fill="#2a1a14"/><circle cx="32" cy="28" r="5" fill="#2a1a14"/>')
    svg("plate_scar", 124, 120, scar, "Where an armour plate was torn off: its scorched frame and broken bolts.")


def write_pod():
    tubes = "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="#0c080a" stroke="#8a8494" stroke-width="3"/>'
                    for x, y in [(-14, -16), (14, -16), (-22, 8), (0, 8), (22, 8), (0, -30)])
    body = (f'<circle r="40" fill="url(#iron)" stroke="{OUT}" stroke-width="5"/>'
            f'<circle r="32" fill="url(#red)" stroke="{OUT}" stroke-width="3"/>' + tubes +
            '<path d="M-30,-16 A32,32 0 0 1 -4,-32" stroke="#ffd0c0" stroke-width="4" fill="none" opacity=".6"/>')
    svg("pod", 96, 96, body, "A rocket pod: six launch tubes in a turning drum; its rockets leave from the top tube.")
    wreck_body = wreck(38, 7, pieces=4, bite=0.2)
    svg("pod_wreck", 110, 110, wreck_body, "A destroyed rocket pod: its drum blown into charred shards round a dark, "
        "glowing hole, over a scorch on the hull.")


def write_gauge():
    svg("node", 20, 20, '<circle r="7" fill="url(#glow)"/><circle r="3.5" fill="#fff6e0"/>',
        "One light of a recharge gauge, lit.")
    body = (f'<rect x="-58" y="-11" width="116" height="22" rx="10" fill="#1a1418" stroke="{OUT}" stroke-width="3"/>' +
            "".join(f'<circle cx="{-44 + i * 22}" cy="0" r="6" fill="#3a1418" stroke="#5a2a30" stroke-width="1.5"/>' for i in range(5)))
    svg("gauge", 120, 26, body, "A pod's recharge gauge: five dark sockets that light up in turn.")
    body = (f'<rect x="-112" y="-13" width="224" height="26" rx="12" fill="#1a1418" stroke="{OUT}" stroke-width="3"/>' +
            "".join(f'<circle cx="{-99 + i * 22}" cy="0" r="7" fill="#3a1418" stroke="#5a2a30" stroke-width="1.5"/>' for i in range(10)))
    svg("gauge_core", 228, 30, body, "The core's countdown gauge: ten sockets that fill over the countdown.")


def write_hint():
    for i, a in enumerate((1, 0.45)):
        body = (f'<g opacity="{a}"><path d="M0,-34 L32,26 L-32,26 Z" fill="#ffcc30" stroke="{OUT}" stroke-width="5" stroke-linejoin="round"/>'
                f'<rect x="-4" y="-14" width="8" height="24" rx="3" fill="{OUT}"/><circle cy="18" r="4.5" fill="{OUT}"/></g>'
                f'<circle r="44" fill="none" stroke="#ff4a2a" stroke-width="4" opacity="{a * .8}"/>')
        svg(f"hint{i}", 100, 100, body, "The warning over a rocket pod about to fire: it blinks, then the carpet comes.")


def write_dome():
    for i in range(4):
        k = i / 3
        gap = 8 + 70 * k
        leaves = []
        for j in range(6):
            a = j * 60
            leaves.append(f'<g transform="rotate({a})"><path d="M{gap * .35:.0f},-6 L86,-42 A92,92 0 0 1 86,42 L{gap * .35:.0f},6 Z" '
                          f'transform="translate({gap * .5:.0f},0) scale({1 - .35 * k:.2f},1)" fill="url(#iron2)" stroke="{OUT}" stroke-width="4"/></g>')
        core = f'<circle r="{30 + 40 * k:.0f}" fill="url(#violet)" opacity="{.3 + .7 * k:.2f}"/>'
        svg(f"dome{i}", 200, 200, core + "".join(leaves) + f'<circle r="90" fill="none" stroke="{OUT}" stroke-width="5"/>',
            "The bubble spawner's shield, from shut (0) to open (3): six iris leaves over a violet glow.")
    body = ('<circle r="26" fill="url(#bulb)" stroke="#14070a" stroke-width="4"/>'
            '<circle r="34" fill="none" stroke="#e070ff" stroke-width="3" opacity=".6"/>'
            '<circle cx="-8" cy="-9" r="6" fill="#fff" opacity=".8"/>')
    svg("weak", 76, 76, body, "A weak point of the bubble spawner, hurt only while the shield is open.")
    svg("weak_wreck", 80, 80, wreck(24, 11, pieces=3, bite=0.15, glow=0.7),
        "A burst weak point: its bulb in charred shards round a glowing hole.")
    # A threat to read at a glance over any ground: a violet halo, a dark rim like every unit's outline, and a
    # spark of the charge it carries crackling inside.
    body = ('<circle r="31" fill="#c050ff" opacity=".45" filter="url(#soft)"/>'
            f'<circle r="22" fill="url(#bub)" stroke="{OUT}" stroke-width="3.5"/>'
            '<circle r="19" fill="none" stroke="#f8d8ff" stroke-width="2"/>'
            '<path d="M-9,4 L-2,-5 L1,2 L9,-7" stroke="#fff0ff" stroke-width="2.6" fill="none" stroke-linejoin="round"/>'
            '<path d="M-13,-7 A14,14 0 0 1 -5,-15" stroke="#fff" stroke-width="3.5" fill="none" stroke-linecap="round"/>')
    svg("bubble", 72, 72, body, "A bubble, drifting slowly; drawn to guns and heroes, it bursts on them.")


def write_doors():
    for i in range(4):
        k = i / 3
        w = 40 * (1 - k) + 4
        body = (f'<rect x="-44" y="-32" width="88" height="64" rx="10" fill="#0c080a"/>'
                f'<circle r="{18 * k:.1f}" fill="url(#glow)" opacity="{k:.2f}"/>'
                f'<rect x="{-44}" y="-30" width="{w:.1f}" height="60" fill="url(#iron2)" stroke="{OUT}" stroke-width="4"/>'
                f'<rect x="{44 - w:.1f}" y="-30" width="{w:.1f}" height="60" fill="url(#iron2)" stroke="{OUT}" stroke-width="4"/>'
                f'<rect x="-46" y="-34" width="92" height="68" rx="10" fill="none" stroke="url(#red)" stroke-width="6"/>')
        svg(f"door{i}", 100, 76, body, "An alien door, from shut (0) to open (3).")
    leaves = (f'<path d="M-42,-30 L-6,-30 L-14,-8 L-2,6 L-18,30 L-42,30 Z" fill="url(#char)" stroke="{OUT}" stroke-width="4" stroke-linejoin="round"/>'
              f'<path d="M42,-30 L12,-30 L20,-12 L6,2 L16,30 L42,30 Z" fill="url(#char)" stroke="{OUT}" stroke-width="4" stroke-linejoin="round"/>')
    svg("door_wreck", 100, 76, WRECK_DEFS + '<rect x="-48" y="-36" width="96" height="72" rx="12" fill="#000" opacity=".55" filter="url(#soft)"/>'
        '<rect x="-42" y="-30" width="84" height="60" rx="10" fill="#050304"/>'
        '<ellipse rx="18" ry="22" fill="url(#ember)" opacity=".7"/>' + leaves +
        '<path d="M-30,-18 L-20,-4 M28,14 L20,24" stroke="#0a0606" stroke-width="3"/>'
        '<circle cx="-4" cy="-6" r="2" fill="#ffd070"/><circle cx="5" cy="10" r="1.8" fill="#ffd070"/>',
        "A wrecked alien door: its leaves torn and charred, the bay behind them glowing.")


def write_alien():
    legs = "".join(f'<path d="M0,0 L{22 * math.cos(math.radians(a)):.1f},{22 * math.sin(math.radians(a)):.1f}" stroke="{OUT}" stroke-width="5"/>'
                   for a in (30, 150, 210, 330))
    body = (legs + f'<ellipse rx="20" ry="15" fill="url(#red)" stroke="{OUT}" stroke-width="4"/>'
            f'<ellipse cx="8" rx="9" ry="8" fill="url(#bulb)" stroke="{OUT}" stroke-width="2.5"/>'
            '<circle cx="11" cy="-3" r="2.5" fill="#fff"/>')
    svg("alien", 60, 60, body, "An alien crawler-flyer, facing +x: its eye glows violet.")
    for i in range(4):
        a = i * 22.5
        ring = "".join(f'<ellipse rx="26" ry="6" transform="rotate({a + j * 90})" fill="#e070ff" opacity=".35"/>' for j in range(2))
        svg(f"alien_wing{i}", 64, 64, ring, "The alien's beating wings, four frames.")
    svg("alien_wreck", 60, 60, '<ellipse rx="18" ry="13" fill="url(#burnt)" stroke="#14070a" stroke-width="4"/>',
        "A fallen alien.")


def write_core():
    for i in range(8):
        k = (i % 4) / 3 if i < 4 else 1
        pulse = 1 + (0.12 * math.sin(i * 1.6) if i >= 4 else 0)
        rays = ""
        if i >= 4:
            rays = "".join(f'<path d="M0,0 L{90 * math.cos(math.radians(a)):.0f},{90 * math.sin(math.radians(a)):.0f}" '
                           f'stroke="#ffd080" stroke-width="{3 + i - 4}" opacity=".5"/>' for a in range(i * 7, 360 + i * 7, 45))
        body = (f'<circle r="{70 * pulse:.0f}" fill="url(#glow)" opacity="{.4 + .6 * k:.2f}"/>' + rays +
                f'<circle r="{40 * pulse:.0f}" fill="url(#hot)" stroke="{OUT}" stroke-width="4"/>'
                f'<circle r="{22 + 6 * k:.0f}" fill="none" stroke="#fff6d0" stroke-width="3" opacity="{.3 + .6 * k:.2f}"/>')
        svg(f"core{i}", 200, 200, body, "The nuclear core: arming (0 to 3), then the pulses before it detonates (4 to 7).")
    leaves = "".join(f'<g transform="rotate({a})"><path d="M0,0 L76,-30 A80,80 0 0 1 76,30 Z" fill="url(#iron2)" stroke="{OUT}" stroke-width="4"/></g>'
                     for a in range(0, 360, 45))
    svg("core_shield", 170, 170, leaves + f'<circle r="12" fill="url(#red)" stroke="{OUT}" stroke-width="3"/>',
        "The iris that covers the core until its phase begins.")
    svg("core_wreck", 180, 180, wreck(64, 23, pieces=6, bite=0.12, glow=0.5),
        "The core's burnt-out well once the ship has lost it: the reactor shell in charred shards.")
    svg("shockwave", 400, 400, '<circle r="180" fill="none" stroke="#fff0c8" stroke-width="18" opacity=".9" filter="url(#soft)"/>'
        '<circle r="180" fill="none" stroke="#ff7a3a" stroke-width="40" opacity=".35" filter="url(#blur)"/>',
        "The ring of the core's shock wave, 2 units across at scale 1, drawn additive.")


def write_engines():
    # The stern's engines (the hull's right end) and the running lights: flames drawn apart from the hull so
    # they can flicker, pivot at the nozzle, and small lamps that blink round the rim.
    flame = ('<defs><linearGradient id="plume" x2="1"><stop stop-color="#ffffff"/><stop offset=".18" stop-color="#ffd0ff"/>'
             '<stop offset=".5" stop-color="#e060ff" stop-opacity=".75"/><stop offset="1" stop-color="#6a10a0" stop-opacity="0"/></linearGradient></defs>'
             '<path d="M-60,-16 C-20,-20 30,-9 60,0 C30,9 -20,20 -60,16 Z" fill="url(#plume)" filter="url(#soft)"/>'
             '<path d="M-60,-7 C-30,-8 0,-4 22,0 C0,4 -30,8 -60,7 Z" fill="#fff8ff" opacity=".9"/>')
    svg("engine_flame", 190, 70, f'<g transform="translate(-8 0) scale(1.45)">{flame}</g>',
        "An engine's flame: violet fire streaming astern (+x) from the nozzle at its left end.")
    text = (ART / "engine_flame.svg").read_text().replace('<svg xmlns', '<svg data-pivot="0.02 0.5" xmlns', 1)
    (ART / "engine_flame.svg").write_text(text)
    nozzle = (f'<rect x="-16" y="-13" width="26" height="26" rx="5" fill="url(#iron2)" stroke="{OUT}" stroke-width="3"/>'
              f'<rect x="-4" y="-9" width="18" height="18" rx="4" fill="#2a0a3a" stroke="{OUT}" stroke-width="2"/>'
              '<circle cx="6" cy="0" r="7" fill="url(#violet)"/>')
    svg("engine_nozzle", 40, 34, nozzle, "An engine nozzle on the stern, its throat glowing violet.")
    for name, colour in (("light_red", "#ff3a3a"), ("light_white", "#fff4e8")):
        lamp = (f'<circle r="24" fill="{colour}" opacity=".45" filter="url(#soft)"/>'
                f'<circle r="9" fill="{colour}" stroke="{OUT}" stroke-width="2.5"/><circle cx="-2.5" cy="-2.5" r="3.5" fill="#fff"/>')
        svg(name, 60, 60, lamp, "A running light of the hull, lit; it blinks by its own transparency.")


def write_anim():
    def frames(names):
        return "[" + ", ".join(f"bosses/alienship/{n}" for n in names) + "]"

    sets = {
        "alienship_dome": ("The bubble spawner's shield: shut, opening, open and closing.", [
            ("closed", 1, False, ["dome0"], []),
            ("openShield", 1.4, False, ["dome0", "dome1", "dome2", "dome3"], []),
            ("closeShield", 1.4, False, ["dome3", "dome2", "dome1", "dome0"], [])]),
        "alienship_doors": ("The alien doors: shut, opening and closing.", [
            ("closed", 1, False, ["door0"], []),
            ("openDoor", 2.6, False, ["door0", "door1", "door2", "door3"], []),
            ("closeDoor", 2.6, False, ["door3", "door2", "door1", "door0"], [])]),
        "alienship_hint": ("The warning over a pod: it blinks.", [
            ("walk", 6, True, ["hint0", "hint1"], [])]),
        "alienship_alien": ("The alien's wings while it flies.", [
            ("walk", 16, True, [f"alien_wing{i}" for i in range(4)], [])]),
        "alienship_core": ("The core: arming (its first frame calls SoundActivate), then the detonation, whose "
                           "events absorb, blast, throw the shock wave and remove the core.", [
            ("activate", 1.3, False, ["core0", "core1", "core2", "core3"], [(0, "SoundActivate")]),
            ("attack", 6, False, ["core4", "core5", "core6", "core7", "core4", "core5", "core6", "core7", "core7",
                                  "core7", "core7", "core7"],
             [(0, "SoundAbsorb"), (7, "SoundExplosive"), (8, "CallExplosive"), (11, "DestroyNuclear")])]),
    }
    for name, (note, states) in sets.items():
        lines = [f"# {note} Written by tools/alienship-art.py.", "type: AnimationSet", "states:"]
        for st, fps, loop, fr, events in states:
            lines.append(f"  - name: {st}")
            lines.append(f"    fps: {fps}")
            if not loop:
                lines.append("    loop: false")
            lines.append(f"    frames: {frames(fr)}")
            if events:
                lines.append("    events: [" + ", ".join(f"{{frame: {f}, name: {e}}}" for f, e in events) + "]")
        (ANIM / f"{name}.yaml").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    write_hull()
    write_plates()
    write_pod()
    write_gauge()
    write_hint()
    write_dome()
    write_doors()
    write_alien()
    write_core()
    write_engines()
    write_anim()
