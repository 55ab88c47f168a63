#!/usr/bin/env python3
"""Writes the SVGs of the two spider bosses (content/art/bosses/spider/) and their animation sets
(content/data/anim/spider1.yaml, spider2.yaml, spider_pod.yaml).

Each spider is drawn in layers that the templates stack and move on their own: the legs (walk frames and the
frames of its stomps, and the second spider's roll), the hull, the upper body that turns to aim its laser,
the weapon pods that rise out of the hull (each with its own wreck), a shadow and the wreck that stays when
it dies. Everything faces +x and is lit from the upper left, in the enemies' red and iron; sizes are logical
pixels, 100 to the world unit.

Run it from the repository's root after editing and commit what it writes: tools/spider-art.py
"""
import math
import pathlib
import random
import runpy
import types

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "content/art/bosses/spider"
ANIM = ROOT / "content/data/anim"

# The enemies' drawing kit: palettes, outlines, lamps and the SVG document.
ea = types.SimpleNamespace(**runpy.run_path(str(ROOT / "tools/enemy-art.py"), run_name="enemy_art"))
fmt, svg, pal, glow, g, bolts, shine, seam, lamp = ea.fmt, ea.svg, ea.pal, ea.glow, ea.g, ea.bolts, ea.shine, ea.seam, ea.lamp
LIVE, BURNT, ALLPAL, OUTLINE = ea.LIVE, ea.BURNT, ea.ALLPAL, ea.OUTLINE
FIRE, SMOKE, SCORCH = ea.FIRE, ea.SMOKE, ea.SCORCH

EXTRA = ('<linearGradient id="plate" x2="1" y2="1"><stop stop-color="#9a3a3a"/><stop offset=".5" stop-color="#5c1418"/>'
         '<stop offset="1" stop-color="#260608"/></linearGradient>'
         '<linearGradient id="gold" x2="1" y2="1"><stop stop-color="#ffd890"/><stop offset=".5" stop-color="#c0642a"/>'
         '<stop offset="1" stop-color="#5a2010"/></linearGradient>'
         '<radialGradient id="vent"><stop stop-color="#fff2c0"/><stop offset=".45" stop-color="#ff6a2a"/>'
         '<stop offset="1" stop-color="#7a0a10" stop-opacity="0"/></radialGradient>')
EXTRA_BURNT = ('<linearGradient id="plate" x2="1" y2="1"><stop stop-color="#4a3a38"/><stop offset="1" stop-color="#100a0a"/></linearGradient>'
               '<linearGradient id="gold" x2="1" y2="1"><stop stop-color="#5a4a3a"/><stop offset="1" stop-color="#140e0a"/></linearGradient>'
               '<radialGradient id="vent"><stop stop-color="#ff8a2a"/><stop offset=".5" stop-color="#5a1a08"/>'
               '<stop offset="1" stop-color="#200806" stop-opacity="0"/></radialGradient>')


def defs(burnt=False):
    p = BURNT if burnt else LIVE
    return pal(p, *ALLPAL) + "\n" + (EXTRA_BURNT if burnt else EXTRA) + "\n" + FIRE + SMOKE + SCORCH + "\n" + glow(1.6) + glow(4, "soft")


def doc(size, comment, body, burnt=False):
    return svg((size, size), comment, body, defs(burnt))


def write(name, text):
    path = OUT / f"{name}.svg"
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


# ---------------------------------------------------------------------------------------------------------
# Legs: each leg is a hip on the hull, a knee thrown outward and a clawed foot; a leg is three segments
# (coxa, femur, tibia) so it reads as a spider's and not a walker's.

def leg(hx, hy, fx, fy, out, thick, claw="#ff5a3a"):
    """A leg from the hip (hx, hy) to the foot (fx, fy), its knee pushed `out` px away from the body."""
    mx, my = (hx + fx) / 2, (hy + fy) / 2
    dx, dy = fx - hx, fy - hy
    n = math.hypot(dx, dy) or 1
    side = 1 if hy >= 0 else -1
    # normal pointing away from the body's axis
    nx, ny = -dy / n, dx / n
    if ny * side < 0:
        nx, ny = -nx, -ny
    kx, ky = mx + nx * out - dx * .12, my + ny * out - dy * .12
    jx, jy = hx + (kx - hx) * .35 + nx * out * .25, hy + (ky - hy) * .35 + ny * out * .25
    d = f"M{fmt(hx)} {fmt(hy)}L{fmt(jx)} {fmt(jy)}L{fmt(kx)} {fmt(ky)}L{fmt(fx)} {fmt(fy)}"
    s = [f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="{fmt(thick + 3)}"/>',
         f'<path d="{d}" fill="none" stroke="url(#eiron)" stroke-width="{fmt(thick)}"/>',
         f'<path d="M{fmt(jx)} {fmt(jy)}L{fmt(kx)} {fmt(ky)}" fill="none" stroke="url(#plate)" stroke-width="{fmt(thick * .62)}" stroke-linecap="round"/>',
         f'<path d="M{fmt(jx - 1)} {fmt(jy - 1)}L{fmt(kx - 1)} {fmt(ky - 1)}" fill="none" stroke="#ffb0a0" stroke-opacity=".35" stroke-width="1"/>',
         f'<circle cx="{fmt(jx)}" cy="{fmt(jy)}" r="{fmt(thick * .6)}" fill="#4a444c" stroke-width="1.2"/>',
         f'<circle cx="{fmt(kx)}" cy="{fmt(ky)}" r="{fmt(thick * .72)}" fill="#5a545c" stroke-width="1.2"/>',
         f'<circle cx="{fmt(kx - thick * .2)}" cy="{fmt(ky - thick * .2)}" r="{fmt(thick * .25)}" fill="#a8a0ac" stroke="none"/>',
         f'<path d="M{fmt(fx)} {fmt(fy)}l{fmt(dx / n * thick * 1.3 + nx * 2)} {fmt(dy / n * thick * 1.3 + ny * 2)}" stroke="{claw}" stroke-width="{fmt(thick * .6)}"/>']
    return "\n".join(s)


def leg_set(hips, frame, reach, out, thick, mode="walk"):
    """Legs for each hip (x, y, splay, phase). walk: frame 0..3 of a gait where alternate legs step;
    stomp: frame 0..2 (front legs raised high, slammed down and spread, settling); tuck: legs drawn in."""
    s = []
    for hx, hy, splay, phase in hips:
        side = 1 if hy >= 0 else -1
        fx, fy = hx + splay * reach, hy + side * reach
        if mode == "walk":
            a = math.sin((frame / 4 + phase) * 2 * math.pi)
            fx += a * reach * .22
            fy -= side * max(0, math.cos((frame / 4 + phase) * 2 * math.pi)) * reach * .08
        elif mode == "stomp":
            front = splay > 0.1
            if frame == 0:
                fx, fy = (hx + splay * reach * 1.25, hy + side * reach * .55) if front else (fx - reach * .1, fy)
            elif frame == 1:
                fx, fy = hx + splay * reach * 1.15, hy + side * reach * 1.12
            else:
                fx, fy = hx + splay * reach * 1.05, hy + side * reach * 1.04
        elif mode == "tuck":
            fx, fy = hx + splay * reach * .35, hy + side * reach * .42
        s.append(leg(hx, hy, fx, fy, out * (0.45 if mode == "tuck" else 1), thick))
    return "\n".join(s)


# ---------------------------------------------------------------------------------------------------------
# The first spider, the Spider Queen: long and slender, a ridged abdomen behind a narrow thorax, eight thin
# legs, four gun sockets down its back and two rocket racks on its flanks; its head is the laser.

Q = dict(canvas=380, reach=118, out=30, thick=6)
Q_HIPS = [(44, -24, .95, 0), (18, -30, .35, .5), (-10, -30, -.2, 0), (-36, -24, -.8, .5),
          (44, 24, .95, .5), (18, 30, .35, 0), (-10, 30, -.2, .5), (-36, 24, -.8, 0)]


def queen_hull():
    abdomen = ('<path d="M-20 0C-22 -46 -70 -62 -112 -50C-150 -38 -160 -14 -160 0C-160 14 -150 38 -112 50C-70 62 -22 46 -20 0z" fill="url(#foe)"/>'
               + "".join(f'<path d="M{fmt(x)} {fmt(-h)}Q{fmt(x - 10)} 0 {fmt(x)} {fmt(h)}" fill="none" stroke="#5a0c14" stroke-width="2.4"/>'
                         for x, h in ((-44, 44), (-70, 50), (-96, 50), (-122, 44), (-144, 30)))
               + '<path d="M-30 -6H-150M-30 6H-150" stroke="#2a0608" stroke-width="1.2"/>'
               + '<path d="M-36 0H-146" stroke="url(#core)" stroke-width="4" filter="url(#glow)"/>'
               + shine("M-40 -40C-70 -54 -110 -52 -140 -32", 2, .45))
    thorax = ('<path d="M-30 -34C-6 -42 40 -40 62 -24C74 -14 76 14 62 24C40 40 -6 42 -30 34C-40 20 -40 -20 -30 -34z" fill="url(#eiron)"/>'
              '<path d="M-22 -26C0 -32 34 -30 52 -18L52 18C34 30 0 32 -22 26z" fill="url(#plate)"/>'
              + bolts(((-16, -22), (-16, 22), (30, -26), (30, 26), (52, -14), (52, 14)), 1.8)
              + shine("M-24 -30C0 -38 36 -36 56 -22", 1.6, .5))
    sockets = "".join(f'<circle cx="{x}" cy="{y}" r="15" fill="#1a1416"/><circle cx="{x}" cy="{y}" r="15" fill="none" stroke="#7a6a70" stroke-width="2"/>'
                      for x, y in ((34, -20), (34, 20), (-4, -20), (-4, 20)))
    racks = "".join(f'<rect x="-118" y="{y - 14}" width="46" height="28" rx="6" fill="#201a1e"/>' for y in (-40, 40))
    vents = "".join(lamp(x, 0, 5, "vent") for x in (-60, -100, -134))
    return g(abdomen + thorax + sockets + racks + vents)


def queen_top(broken=False):
    """The head that turns: mandibles and the laser lens at +x, eyes in a row; centred on its axis."""
    head = ('<path d="M-26 -22C-8 -30 22 -28 36 -16C46 -8 46 8 36 16C22 28 -8 30 -26 22C-34 12 -34 -12 -26 -22z" fill="url(#foe)"/>'
            '<path d="M30 -14L58 -20L66 -10L44 -4z M30 14L58 20L66 10L44 4z" fill="url(#eiron)"/>'
            '<path d="M20 -9H62V9H20z" fill="url(#ebarrel)"/>'
            '<path d="M56 -12H68V12H56z" fill="url(#eiron)"/>'
            + shine("M-22 -22C-4 -28 20 -26 32 -16", 1.6, .55)
            + bolts(((-14, -14), (-14, 14), (8, -20), (8, 20)), 1.5))
    eyes = "".join(lamp(x, y, r) for x, y, r in ((8, -9, 4), (8, 9, 4), (-4, -14, 2.8), (-4, 14, 2.8), (-12, -6, 2.2), (-12, 6, 2.2)))
    lens = f'<circle cx="66" cy="0" r="7" fill="url(#core)" filter="url(#glow)"/>'
    if broken:
        head = head.replace("url(#ebarrel)", "#2a2224")
        cracks = ('<path d="M40 -10L50 2L44 6L58 12M30 -4L20 8" fill="none" stroke="#ffb040" stroke-width="2" filter="url(#glow)"/>'
                  '<circle cx="60" cy="0" r="14" fill="url(#smoke)" stroke="none"/>'
                  '<g fill="#ffe98a" stroke="none"><circle cx="70" cy="-6" r="1.6"/><circle cx="72" cy="8" r="1.4"/><circle cx="64" cy="14" r="1.2"/></g>')
        return g(head + eyes + cracks)
    return g(head + eyes + lens)


def queen_shadow():
    R = Q["canvas"] / 2
    legs = "".join(f'<path d="M{hx} {hy}L{fmt(hx + s * Q["reach"])} {fmt(hy + (1 if hy > 0 else -1) * Q["reach"])}" stroke="#000" stroke-width="9" stroke-linecap="round"/>'
                   for hx, hy, s, _ in Q_HIPS)
    body = f'<ellipse cx="-50" cy="0" rx="112" ry="50" fill="#000"/><ellipse cx="30" cy="0" rx="50" ry="38" fill="#000"/>'
    return f'<g opacity=".42" filter="url(#soft)">{body}{legs}</g>'


# ---------------------------------------------------------------------------------------------------------
# The second spider, the Spider King: broad and armoured, a hexagonal shell of gold-edged plates, six heavy
# legs and a pair of crushing claws in front; two laser pods and two gun pods on the shell, three rocket
# racks; its crowned head carries a tracking lens.

K = dict(canvas=440, reach=132, out=34, thick=10)
K_HIPS = [(46, -40, .75, 0), (4, -54, .05, .5), (-44, -46, -.7, 0),
          (46, 40, .75, .5), (4, 54, .05, 0), (-44, 46, -.7, .5)]


def king_claws(frame=0, mode="walk"):
    s = []
    for side in (-1, 1):
        a = math.sin((frame / 4) * 2 * math.pi + (0 if side < 0 else math.pi)) * 6 if mode == "walk" else (0 if mode != "stomp" else (-14 if frame == 0 else 10))
        x0, y0 = 70, side * 30
        x1, y1 = 124 + a, side * (46 - a * .4)
        s.append(f'<path d="M{x0} {y0}L{fmt(x1)} {fmt(y1)}" stroke="{OUTLINE}" stroke-width="17"/><path d="M{x0} {y0}L{fmt(x1)} {fmt(y1)}" stroke="url(#eiron)" stroke-width="12"/>')
        s.append(f'<path d="M{fmt(x1 - 6)} {fmt(y1 - side * 10)}C{fmt(x1 + 20)} {fmt(y1 - side * 16)} {fmt(x1 + 34)} {fmt(y1 - side * 4)} {fmt(x1 + 30)} {fmt(y1 + side * 6)}'
                 f'C{fmt(x1 + 16)} {fmt(y1)} {fmt(x1 + 6)} {fmt(y1 + side * 2)} {fmt(x1 - 6)} {fmt(y1 + side * 10)}z" fill="url(#gold)"/>')
        s.append(f'<path d="M{fmt(x1 + 4)} {fmt(y1 + side * 4)}L{fmt(x1 + 28)} {fmt(y1 + side * 12)}" stroke="{OUTLINE}" stroke-width="6"/>'
                 f'<path d="M{fmt(x1 + 4)} {fmt(y1 + side * 4)}L{fmt(x1 + 28)} {fmt(y1 + side * 12)}" stroke="#ff5a3a" stroke-width="3"/>')
    return "\n".join(s)


def hexagon(r, rot=0, cx=0, cy=0):
    return "M" + "L".join(f"{fmt(cx + r * math.cos(math.radians(60 * i + rot)))} {fmt(cy + r * math.sin(math.radians(60 * i + rot)))}" for i in range(6)) + "z"


def king_hull(spin=0):
    shell = (f'<path d="{hexagon(98, 30)}" fill="url(#eiron)"/>'
             f'<path d="{hexagon(86, 30)}" fill="url(#foe)"/>'
             + "".join(f'<path d="{hexagon(30, 30, 58 * math.cos(math.radians(60 * i + 30 + spin)), 58 * math.sin(math.radians(60 * i + 30 + spin)))}" fill="url(#plate)" stroke="#e0a050" stroke-width="1.6"/>'
                       for i in range(6))
             + f'<path d="{hexagon(34, 30)}" fill="url(#gold)"/>'
             + f'<circle r="16" fill="url(#core)" filter="url(#glow)"/>'
             + shine("M-60 -70L20 -84L74 -42", 2.2, .45))
    sockets = "".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="16" fill="#1a1416"/><circle cx="{fmt(x)}" cy="{fmt(y)}" r="16" fill="none" stroke="#e0a050" stroke-width="2"/>'
                      for x, y in ((30, -52), (30, 52), (-30, -52), (-30, 52)))
    racks = "".join(f'<rect x="{fmt(x - 16)}" y="{fmt(y - 16)}" width="32" height="32" rx="6" fill="#201a1e"/>' for x, y in ((-72, -22), (-72, 22)))
    return g(shell + sockets + racks)


def king_top(frame=0):
    head = ('<path d="M-24 -28L16 -34L44 -16L52 0L44 16L16 34L-24 28L-34 0z" fill="url(#foe2)"/>'
            '<path d="M-14 -22L14 -26L36 -12L42 0L36 12L14 26L-14 22L-22 0z" fill="url(#plate)"/>'
            '<path d="M-20 -28L-6 -44L4 -30L14 -46L22 -32" fill="url(#gold)"/>'
            '<path d="M-20 28L-6 44L4 30L14 46L22 32" fill="url(#gold)"/>'
            '<path d="M28 -10H64V10H28z" fill="url(#ebarrel)"/><path d="M58 -14H70V14H58z" fill="url(#gold)"/>'
            + shine("M-20 -26L14 -32L40 -16", 1.6, .55))
    eyes = "".join(lamp(x, y, r) for x, y, r in ((14, -12, 4.5), (14, 12, 4.5), (0, -18, 3), (0, 18, 3)))
    lens = '<circle cx="70" cy="0" r="8" fill="url(#core)" filter="url(#glow)"/>'
    return g(head + eyes + lens)


def king_shadow():
    legs = "".join(f'<path d="M{hx} {hy}L{fmt(hx + s * K["reach"])} {fmt(hy + (1 if hy > 0 else -1) * K["reach"])}" stroke="#000" stroke-width="14" stroke-linecap="round"/>'
                   for hx, hy, s, _ in K_HIPS)
    return f'<g opacity=".42" filter="url(#soft)"><path d="{hexagon(100, 30)}" fill="#000"/><ellipse cx="130" cy="0" rx="40" ry="70" fill="#000"/>{legs}</g>'


# ---------------------------------------------------------------------------------------------------------
# Pods, 80 px canvases centred on the socket: frame 0 is the closed hatch, frame 3 the weapon fully up.

def gun_pod(frame, kind):
    t = frame / 3
    r = 13 + 4 * t
    s = [f'<circle r="{fmt(r + 3)}" fill="url(#eiron)"/>']
    petals = "".join(
        f'<path d="M0 0L{fmt((r + 1) * math.cos(math.radians(a - 30 + 26 * t)))} {fmt((r + 1) * math.sin(math.radians(a - 30 + 26 * t)))}'
        f'A{fmt(r + 1)} {fmt(r + 1)} 0 0 1 {fmt((r + 1) * math.cos(math.radians(a + 30 - 26 * t)))} {fmt((r + 1) * math.sin(math.radians(a + 30 - 26 * t)))}z" '
        f'fill="url(#plate)" stroke-width="1" transform="translate({fmt(math.cos(math.radians(a)) * 9 * t)} {fmt(math.sin(math.radians(a)) * 9 * t)})"/>'
        for a in range(0, 360, 60))
    if frame > 0:
        w = 4 + 8 * t
        if kind == "mg":
            gun = (f'<rect x="-10" y="{fmt(-w)}" width="{fmt(20 + 8 * t)}" height="{fmt(2 * w)}" rx="4" fill="url(#foe)"/>'
                   + "".join(f'<path d="M{fmt(6 + 6 * t)} {fmt(y * w * .5)}H{fmt(14 + 22 * t)}" stroke="{OUTLINE}" stroke-width="5"/><path d="M{fmt(6 + 6 * t)} {fmt(y * w * .5)}H{fmt(14 + 22 * t)}" stroke="#b8c0c8" stroke-width="2.6"/>' for y in (-1, 1))
                   + lamp(-3, 0, 2.2 + 1.5 * t))
        else:
            gun = (f'<path d="M-10 {fmt(-w)}L{fmt(10 + 6 * t)} {fmt(-w * .7)}L{fmt(10 + 6 * t)} {fmt(w * .7)}L-10 {fmt(w)}z" fill="url(#foe)"/>'
                   f'<path d="M{fmt(8 + 4 * t)} -3.5H{fmt(16 + 20 * t)}V3.5H{fmt(8 + 4 * t)}z" fill="url(#ebarrel)"/>'
                   f'<circle cx="{fmt(16 + 20 * t)}" cy="0" r="{fmt(2 + 2.5 * t)}" fill="url(#core)" filter="url(#glow)"/>')
        s.append(petals)
        s.append(f'<g transform="scale({fmt(.6 + .4 * t)})">{gun}</g>')
    else:
        s.append(petals)
        s.append('<circle r="4" fill="#2a2226"/>')
    return g("\n".join(s))


def rocket_pod(frame):
    t = frame / 3
    s = ['<rect x="-22" y="-16" width="44" height="32" rx="7" fill="url(#eiron)"/>']
    for i, y in enumerate((-8, 0, 8)):
        for j, x in enumerate((-12, 0, 12)):
            tip = f'<circle cx="{x}" cy="{y}" r="3.4" fill="#1a1416" stroke="none"/>'
            if frame > 0:
                tip += f'<circle cx="{x}" cy="{y}" r="{fmt(1.2 + 1.6 * t)}" fill="#ff5a3a" stroke="none"/>'
            s.append(tip)
    lid = 30 * t
    s.append(f'<path d="M-22 -16H22V{fmt(-16 + 16 * (1 - t))}H-22z" fill="url(#plate)" transform="translate(0 {fmt(-lid * .6)})"/>')
    s.append(f'<path d="M-22 16H22V{fmt(16 - 16 * (1 - t))}H-22z" fill="url(#plate)" transform="translate(0 {fmt(lid * .6)})"/>')
    if frame == 3:
        s.append(lamp(0, 0, 6, "vent"))
    return g("\n".join(s))


def pod_wreck(kind):
    s = ['<circle r="20" fill="url(#scorch)" stroke="none"/>',
         '<circle r="13" fill="#1a1214"/>' if kind != "rocket" else '<rect x="-20" y="-14" width="40" height="28" rx="6" fill="#1a1214"/>',
         '<path d="M-8 -6L2 -2L-2 4L8 8M4 -10L10 -2" fill="none" stroke="#ff8a2a" stroke-width="1.6" filter="url(#glow)"/>',
         '<circle cx="-4" cy="2" r="9" fill="url(#smoke)" stroke="none"/>',
         '<g fill="#ff9a3a" stroke="none" filter="url(#glow)"><circle cx="5" cy="-4" r="1.6"/><circle cx="-6" cy="6" r="1.3"/></g>']
    return g("\n".join(s))


def crack(frame):
    """The ground torn open by a stomp: a glowing crater, jagged fissures that branch as they run out to the
    edge of the ground it hurts, broken slabs tipped up round the crater and thrown rubble, lit from the upper
    left; the glow cools over the frames (white-hot, orange, a dull red)."""
    rnd = random.Random(45)
    heat = ("#fff2c0", "#ffa040", "#a8401c")[frame]
    core = ("#ffffff", "#ffd070", "#c8502a")[frame]
    s = [f'<circle r="{fmt(70 + 4 * frame)}" fill="url(#scorch)" stroke="none"/>']
    # Slabs of the broken ground round the crater: a lit upper-left rim over a shadowed face.
    for i in range(7):
        a0 = math.radians(i * 360 / 7 + rnd.uniform(-12, 12))
        r0, r1, w = rnd.uniform(15, 19), rnd.uniform(34, 44), math.radians(rnd.uniform(18, 24))
        pts = [(math.cos(a0 - w) * r0, math.sin(a0 - w) * r0), (math.cos(a0 - w * .8) * r1, math.sin(a0 - w * .8) * r1),
               (math.cos(a0 + w * .9) * r1 * .92, math.sin(a0 + w * .9) * r1 * .92), (math.cos(a0 + w) * r0, math.sin(a0 + w) * r0)]
        d = "M" + "L".join(f"{fmt(x)} {fmt(y)}" for x, y in pts) + "Z"
        lit = math.cos(a0 + math.radians(135))  # faces toward the upper left are lit
        shade = "#6a5c54" if lit > .3 else ("#4a3e38" if lit > -.3 else "#2e2420")
        s.append(f'<path d="{d}" fill="{shade}" fill-opacity=".92" stroke="#120a08" stroke-width="1.6"/>')
        s.append(f'<path d="M{fmt(pts[1][0])} {fmt(pts[1][1])}L{fmt(pts[2][0])} {fmt(pts[2][1])}" stroke="#d8c8b8" stroke-opacity="{fmt(.25 + .3 * max(lit, 0))}" stroke-width="1.2"/>')
    # Fissures: five jagged runs out to the edge, each with a branch, dark lips round a glowing seam.
    runs = []
    for i in range(5):
        a0 = math.radians(i * 72 + 20 + rnd.uniform(-14, 14))
        pts, r, a = [(math.cos(a0) * 14, math.sin(a0) * 14)], 14, a0
        while r < 66:
            r += rnd.uniform(11, 16)
            a += math.radians(rnd.uniform(-20, 20))
            pts.append((math.cos(a) * min(r, 68), math.sin(a) * min(r, 68)))
        runs.append(pts)
        k = len(pts) // 2
        b = a0 + math.radians(rnd.choice((-1, 1)) * rnd.uniform(28, 42))
        bx, by = pts[k]
        runs.append([(bx, by), (bx + math.cos(b) * 12, by + math.sin(b) * 12), (bx + math.cos(b + .3) * 20, by + math.sin(b + .3) * 20)])
    # Each run narrows from the crater to its tip, segment by segment.
    lips, seams = [], []
    for n, pts in enumerate(runs):
        w0 = 1 if n % 2 == 0 else .6
        for j in range(len(pts) - 1):
            t = 1 - j / (len(pts) - 1)
            d = f"M{fmt(pts[j][0])} {fmt(pts[j][1])}L{fmt(pts[j + 1][0])} {fmt(pts[j + 1][1])}"
            lips.append(f'<path d="{d}" stroke-width="{fmt(w0 * (2.5 + 6 * t) - frame * .6)}"/>')
            seams.append(f'<path d="{d}" stroke-width="{fmt(w0 * (.8 + 2.6 * t) - frame * .3)}"/>')
    s.append('<g fill="none" stroke="#120a08" stroke-linecap="round" stroke-linejoin="round">' + "".join(lips) + "</g>")
    s.append(f'<g fill="none" stroke="{heat}" stroke-linecap="round" filter="url(#glow)">' + "".join(seams) + "</g>")
    # The crater itself: a ragged pit, its bottom glowing.
    ring = [(math.cos(math.radians(a)) * (17 + rnd.uniform(-3, 3)), math.sin(math.radians(a)) * (17 + rnd.uniform(-3, 3))) for a in range(0, 360, 30)]
    d = "M" + "L".join(f"{fmt(x)} {fmt(y)}" for x, y in ring) + "Z"
    s.append(f'<path d="{d}" fill="#1a0e0a" stroke="#120a08" stroke-width="2"/>')
    s.append(f'<circle r="{fmt(12 - 2 * frame)}" fill="{heat}" stroke="none" opacity=".9" filter="url(#soft)"/>')
    s.append(f'<circle r="{fmt(5 - frame)}" fill="{core}" stroke="none" filter="url(#glow)"/>')
    # Rubble: thrown far on the blow, settled closer after.
    for i in range(9):
        a = math.radians(rnd.uniform(0, 360))
        r = rnd.uniform(44, 68) * (1 if frame == 0 else .85)
        x, y, z = math.cos(a) * r, math.sin(a) * r, rnd.uniform(2.5, 4.5)
        s.append(f'<path d="M{fmt(x - z)} {fmt(y)}L{fmt(x)} {fmt(y - z)}L{fmt(x + z)} {fmt(y + z * .3)}L{fmt(x)} {fmt(y + z)}Z" fill="#5a4c44" stroke="#120a08" stroke-width="1"/>')
        s.append(f'<path d="M{fmt(x - z)} {fmt(y)}L{fmt(x)} {fmt(y - z)}" stroke="#e0d0c0" stroke-opacity=".5" stroke-width="1"/>')
    return "\n".join(s)


def charge():
    return ('<circle r="22" fill="url(#core)" opacity=".55" filter="url(#soft)" stroke="none"/>'
            '<circle r="9" fill="#fff" filter="url(#glow)" stroke="none"/>'
            + "".join(f'<path d="M{fmt(12 * math.cos(a))} {fmt(12 * math.sin(a))}L{fmt(26 * math.cos(a))} {fmt(26 * math.sin(a))}" stroke="#ffb0a0" stroke-width="1.6" filter="url(#glow)"/>'
                      for a in (0.2, 1.3, 2.4, 3.3, 4.4, 5.5)))


def wreck(kind):
    if kind == "queen":
        c, hips, reach, out, thick = Q["canvas"], Q_HIPS, Q["reach"], Q["out"], Q["thick"]
        body = queen_hull() + f'<g transform="translate(66 10) rotate(24)">{queen_top(True)}</g>'
    else:
        c, hips, reach, out, thick = K["canvas"], K_HIPS, K["reach"], K["out"], K["thick"]
        body = king_hull(0) + f'<g transform="translate(70 -12) rotate(-30)">{king_top()}</g>'
    broken = []
    for i, (hx, hy, s, _) in enumerate(hips):
        side = 1 if hy > 0 else -1
        k = .55 if i % 3 == 1 else .9
        broken.append(leg(hx, hy, hx + s * reach * k, hy + side * reach * k * .8, out * .6, thick, "#3a2a22"))
    R = c / 2
    return doc(c, f"The {kind} spider's wreck: legs folded and broken, the hull burnt and split, embers still glowing; it stays where the spider fell.",
               g(f'<ellipse cx="-20" cy="0" rx="{fmt(R * .8)}" ry="{fmt(R * .6)}" fill="url(#scorch)" stroke="none"/>'
                 + "\n".join(broken) + f'<g transform="rotate(-5)">{body}</g>'
                 + '<path d="M-60 -30L-30 -6L-50 14L-10 34M10 -40L24 -10" fill="none" stroke="#ff8a2a" stroke-width="2.4" filter="url(#glow)"/>'
                 + f'<circle cx="-40" cy="-10" r="{fmt(R * .3)}" fill="url(#smoke)" stroke="none"/>'), burnt=True)


# ---------------------------------------------------------------------------------------------------------

def main():
    qc, kc = Q["canvas"], K["canvas"]
    for f in range(4):
        write(f"spider1_legs{f}", doc(qc, f"Spider Queen's eight legs, walk frame {f} of 4; alternate legs step. Drawn under the hull.",
                                      g(leg_set(Q_HIPS, f, Q["reach"], Q["out"], Q["thick"]))))
        write(f"spider2_legs{f}", doc(kc, f"Spider King's six legs and two claws, walk frame {f} of 4. Drawn under the shell.",
                                      g(leg_set(K_HIPS, f, K["reach"], K["out"], K["thick"]) + king_claws(f))))
        write(f"spider2_roll{f}", doc(kc, f"Spider King rolled up, frame {f} of 4: legs tucked, the shell's plates turning.",
                                      g(leg_set(K_HIPS, 0, K["reach"], K["out"], K["thick"], "tuck")
                                        + f'<g transform="rotate({f * 15})">{king_hull(f * 15)}</g>')))
        write(f"spider_mgpod{f}", doc(80, f"A spider's machine-gun pod, frame {f} of 4: the hatch opens and the twin guns rise.", gun_pod(f, "mg")))
        write(f"spider_laserpod{f}", doc(80, f"A spider's laser pod, frame {f} of 4: the hatch opens and the lens rises.", gun_pod(f, "laser")))
        write(f"spider_rocketpod{f}", doc(80, f"A spider's rocket rack, frame {f} of 4: its lids slide apart over nine rocket tips.", rocket_pod(f)))
    for f in range(3):
        write(f"spider1_stomp{f}", doc(qc, f"Spider Queen's legs rearing and slamming down, frame {f} of 3.",
                                       g(leg_set(Q_HIPS, f, Q["reach"], Q["out"], Q["thick"], "stomp"))))
        write(f"spider2_stomp{f}", doc(kc, f"Spider King's legs rearing and slamming down, frame {f} of 3.",
                                       g(leg_set(K_HIPS, f, K["reach"], K["out"], K["thick"], "stomp") + king_claws(f, "stomp"))))
        write(f"spider_crack{f}", doc(160, f"Ground broken by a spider's stomp, frame {f} of 3: the fissures glow, then cool.", crack(f)))
    write("spider1_hull", doc(qc, "Spider Queen's hull: a ridged abdomen behind an iron thorax, four gun sockets and two rocket racks.", queen_hull()))
    write("spider1_top", doc(160, "Spider Queen's head, which turns to aim: mandibles, six eyes and the laser lens at +x; centred on its axis.", queen_top()))
    write("spider1_top_broken", doc(160, "Spider Queen's head with its laser broken: the lens smashed, sparks and smoke.", queen_top(True)))
    write("spider1_shadow", doc(qc, "Spider Queen's shadow, cast down and to the right.", queen_shadow()))
    write("spider1_wreck", wreck("queen"))
    write("spider2_hull", doc(kc, "Spider King's shell: gold-edged hexagonal plates round a glowing core, four pod sockets and two rocket racks.", king_hull()))
    write("spider2_top", doc(180, "Spider King's crowned head, which turns to track: four eyes and the tracking lens at +x; centred on its axis.", king_top()))
    write("spider2_shadow", doc(kc, "Spider King's shadow, cast down and to the right.", king_shadow()))
    write("spider2_wreck", wreck("king"))
    write("spider_pod_wreck", doc(80, "A destroyed gun pod: a scorched, smoking socket.", pod_wreck("gun")))
    write("spider_rocketpod_wreck", doc(80, "A destroyed rocket rack: its lids blown off, embers inside.", pod_wreck("rocket")))
    write("spider_charge", doc(80, "A spider's laser gathering at the lens before it fires.", charge()))
    anims()


def clip(name, frames, fps=8, loop=True, events=()):
    ev = ""
    if events:
        ev = ", events: [" + ", ".join(f"{{frame: {f}, name: \"{n}\"}}" for f, n in events) + "]"
    return f"  - {{name: {name}, fps: {fps}, loop: {str(loop).lower()}, frames: [{', '.join(frames)}]{ev}}}\n"


def anims():
    P = "bosses/spider/"
    q = [P + f"spider1_legs{f}" for f in range(4)]
    qs = [P + f"spider1_stomp{f}" for f in range(3)]
    k = [P + f"spider2_legs{f}" for f in range(4)]
    ks = [P + f"spider2_stomp{f}" for f in range(3)]
    kr = [P + f"spider2_roll{f}" for f in range(4)]
    head = ("# Written by tools/spider-art.py. The states that the spider's brain plays on its legs; events call\n"
            "# the spider's animation-event handlers (shakes, sounds, the beam, cracks and bombs).\ntype: AnimationSet\nstates:\n")
    s1 = head + "".join([
        clip("walk", q, 6, events=[(0, "PlaySound spider_step"), (0, "LaserOff Body/Top"), (0, "LaserOff Body/Top/Charge")]),
        clip("apear", q * 5, 7, False, [(0, "PlaySound spider_roar"), (6, "Vibrate 0.06"), (13, "Vibrate 0.06")]),
        clip("laser", [q[0]] * 28, 7, False, [(1, "PlaySound spider_laser_charge"), (1, "LaserOn Body/Top/Charge"), (6, "LaserOff Body/Top/Charge"),
                                              (6, "LaserOn Body/Top"), (6, "AttackLaser"), (6, "PlaySound spider_laser"), (24, "LaserOff Body/Top")]),
        clip("laser_end", [q[0]] * 42, 7, False, [(1, "PlaySound spider_laser_charge"), (1, "LaserOn Body/Top/Charge"), (8, "LaserOff Body/Top/Charge"),
                                                  (8, "LaserOn Body/Top"), (8, "AttackLaser"), (8, "PlaySound spider_laser"), (38, "LaserOff Body/Top")]),
        clip("laser_fail", qs + [qs[2]] * 5, 7, False, [(0, "LaserOff Body/Top"), (0, "PlaySound spider_scare2"), (1, "Vibrate 0.08")]),
        clip("scare", qs + q + q, 9, False, [(0, "PlaySound spider_scare1"), (1, "Vibrate 0.05")]),
        clip("hit", qs + [qs[2]] * 2, 8, False, [(1, "Vibrate 0.04")]),
    ])
    # A stomp rears for two thirds of a second first, while a mark grows on the ground at each place the
    # blow will break open, out to its reach: a player sees where it lands before it lands.
    quake = lambda n, pts: clip(n, [ks[0]] * 4 + ks[1:] + [ks[2]] * 4, 6, False,
                                [(0, "PlaySound spider_roar")] + [(0, f"QuakeMark {p}") for p in pts]
                                + [(4, "Vibrate 0.1"), (4, "PlaySound spider_quake")]
                                + [(4 + i, f"Earthquake {p}") for i, p in enumerate(pts)])
    s2 = head + "".join([
        clip("walk", k, 5, events=[(0, "PlaySound spider_step"), (0, "LaserOff Body/Top"), (0, "LaserOff Body/Top/Charge")]),
        clip("laser", [k[0]] * 24, 7, False, [(1, "PlaySound spider_laser_charge"), (1, "LaserOn Body/Top/Charge"), (6, "LaserOff Body/Top/Charge"),
                                              (6, "LaserOn Body/Top"), (6, "PlaySound spider_laser"), (21, "LaserOff Body/Top")]),
        clip("laser_track", [k[0]] * 42, 7, False, [(1, "PlaySound spider_laser_charge"), (1, "LaserOn Body/Top/Charge"), (7, "LaserOff Body/Top/Charge"),
                                                    (7, "LaserOn Body/Top"), (7, "PlaySound spider_laser"), (38, "LaserOff Body/Top")]),
        clip("laser_sweep", [k[0]] * 24, 7, False, [(6, "LaserOn Body/Top"), (21, "LaserOff Body/Top")]),
        quake("quake_front", [1, 2]),
        quake("quake_front_left", [3, 1]),
        quake("quake_front_right", [4, 2]),
        quake("quake_behind_left", [5, 3]),
        quake("quake_behind_right", [6, 4]),
        clip("roll", kr * 6, 10, False, [(0, "PlaySound spider_roll"), (4, "ThrowBomb"), (10, "ThrowBomb"), (14, "Vibrate 0.05"),
                                         (16, "ThrowBomb"), (22, "ThrowBomb")]),
        clip("die", ks + [ks[2]] * 20, 8, False, [(0, "PlaySound spider_die"), (1, "Vibrate 0.1")]),
    ])
    pod = lambda n: [P + f"spider_{n}{f}" for f in range(4)]
    sp = ("# Written by tools/spider-art.py. A spider's pods: up (\"Apear\", which ends in OnShow), down (\"Hide\")\n"
          "# and at rest (\"Idle\"); a rocket rack opens with \"Show\".\ntype: AnimationSet\nstates:\n")
    (ANIM / "spider1.yaml").write_text(s1)
    (ANIM / "spider2.yaml").write_text(s2)
    for name, frames in (("mgpod", pod("mgpod")), ("laserpod", pod("laserpod")), ("rocketpod", pod("rocketpod"))):
        txt = sp + "".join([
            clip("Idle", frames[:1], 8, False),
            clip("Apear", frames, 8, False, [(3, "OnShow")]),
            clip("Show", frames, 8, False),
            clip("Hide", frames[::-1], 8, False, [(3, "OnHide")]),
        ])
        (ANIM / f"spider_{name}.yaml").write_text(txt)
    (ANIM / "spider_crack.yaml").write_text(
        "# Written by tools/spider-art.py. Ground broken by a spider's stomp: it glows, then cools.\ntype: AnimationSet\nstates:\n"
        + clip("open", [P + f"spider_crack{f}" for f in range(3)], 1.2, False))


if __name__ == "__main__":
    main()
