#!/usr/bin/env python3
"""Writes the SVGs of the armed and special enemy kinds (content/art/world/enemies/) and their effects
(content/art/world/fx/enemy/), and each kind's animation set (content/data/anim/).

Each kind is drawn from a few shared parts: its moving part in four frames (tracks, wheels, legs, rotors or
jets), its hull, an optional turret that turns about its own centre, and three wreck frames made from the same
drawing (the first hit of fire, the blast, the burnt husk). Everything faces +x and is lit from the upper left.
Sizes are logical pixels, 100 to the world unit, drawn at the size the kind is met in battle (body scale 1).

Run it from the repository's root after editing and commit what it writes: tools/enemy-art.py
"""
import math
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
ENEMIES = ROOT / "content/art/world/enemies"
FX = ROOT / "content/art/world/fx/enemy"
ANIM = ROOT / "content/data/anim"

OUTLINE = "#16080a"

# Palettes: the gradients every part refers to by id, in their battle colours and burnt.
LIVE = {
    "foe": '<linearGradient id="foe" x2="1" y2="1"><stop stop-color="#ff8466"/><stop offset=".55" stop-color="#c62c2c"/><stop offset="1" stop-color="#6a0c1a"/></linearGradient>',
    "foe2": '<linearGradient id="foe2" x2="1" y2="1"><stop stop-color="#d8584a"/><stop offset=".6" stop-color="#8e1a22"/><stop offset="1" stop-color="#4a0812"/></linearGradient>',
    "eiron": '<linearGradient id="eiron" x2="1" y2="1"><stop stop-color="#7d7684"/><stop offset="1" stop-color="#1e1a20"/></linearGradient>',
    "etread": '<linearGradient id="etread" x2="0" y2="1"><stop stop-color="#6f6874"/><stop offset="1" stop-color="#2a262c"/></linearGradient>',
    "ebarrel": '<linearGradient id="ebarrel" x2="0" y2="1"><stop stop-color="#cfd6dc"/><stop offset=".55" stop-color="#6f7a84"/><stop offset="1" stop-color="#2e343a"/></linearGradient>',
    "eye": '<radialGradient id="eye"><stop stop-color="#fff6c0"/><stop offset=".6" stop-color="#ffcf4a"/><stop offset="1" stop-color="#e07a10"/></radialGradient>',
    "core": '<radialGradient id="core"><stop stop-color="#fff"/><stop offset=".35" stop-color="#ff9a5a"/><stop offset="1" stop-color="#c2140a"/></radialGradient>',
    "heal": '<radialGradient id="heal"><stop stop-color="#fff"/><stop offset=".4" stop-color="#ffb4c8"/><stop offset="1" stop-color="#e0285a"/></radialGradient>',
    "jam": '<radialGradient id="jam"><stop stop-color="#fff"/><stop offset=".4" stop-color="#ff9af0"/><stop offset="1" stop-color="#b01ea8"/></radialGradient>',
    "hack": '<radialGradient id="hack"><stop stop-color="#f4ffd8"/><stop offset=".45" stop-color="#b8ff4a"/><stop offset="1" stop-color="#3c9a10"/></radialGradient>',
    "glass": '<linearGradient id="glass" x2="1" y2="1"><stop stop-color="#ffb49a"/><stop offset=".4" stop-color="#5a1a24"/><stop offset="1" stop-color="#1a0a10"/></linearGradient>',
}
BURNT = dict(LIVE)
BURNT.update({
    "foe": '<linearGradient id="foe" x2="1" y2="1"><stop stop-color="#6a5652"/><stop offset=".55" stop-color="#3a2a2a"/><stop offset="1" stop-color="#140c0e"/></linearGradient>',
    "foe2": '<linearGradient id="foe2" x2="1" y2="1"><stop stop-color="#5a4644"/><stop offset="1" stop-color="#140c0e"/></linearGradient>',
    "eiron": '<linearGradient id="eiron" x2="1" y2="1"><stop stop-color="#4a4448"/><stop offset="1" stop-color="#121012"/></linearGradient>',
    "etread": '<linearGradient id="etread" x2="0" y2="1"><stop stop-color="#3e383c"/><stop offset="1" stop-color="#18151a"/></linearGradient>',
    "ebarrel": '<linearGradient id="ebarrel" x2="0" y2="1"><stop stop-color="#6a6466"/><stop offset="1" stop-color="#1c1a1c"/></linearGradient>',
    "eye": '<radialGradient id="eye"><stop stop-color="#3a2a22"/><stop offset="1" stop-color="#1a1210"/></radialGradient>',
    "core": '<radialGradient id="core"><stop stop-color="#ff9a3a"/><stop offset=".5" stop-color="#8a2a10"/><stop offset="1" stop-color="#2a0e08"/></radialGradient>',
    "heal": '<radialGradient id="heal"><stop stop-color="#4a3436"/><stop offset="1" stop-color="#1a1012"/></radialGradient>',
    "jam": '<radialGradient id="jam"><stop stop-color="#4a3446"/><stop offset="1" stop-color="#1a1018"/></radialGradient>',
    "hack": '<radialGradient id="hack"><stop stop-color="#3a4632"/><stop offset="1" stop-color="#121a10"/></radialGradient>',
    "glass": '<linearGradient id="glass" x2="1" y2="1"><stop stop-color="#3a3034"/><stop offset="1" stop-color="#0e0a0c"/></linearGradient>',
})
FIRE = '<radialGradient id="fire"><stop stop-color="#fff"/><stop offset=".3" stop-color="#ffe066"/><stop offset=".7" stop-color="#ff6a1a" stop-opacity=".8"/><stop offset="1" stop-color="#c21500" stop-opacity="0"/></radialGradient>'
SMOKE = '<radialGradient id="smoke"><stop stop-color="#4a4446" stop-opacity=".75"/><stop offset="1" stop-color="#2a2628" stop-opacity="0"/></radialGradient>'
SCORCH = '<radialGradient id="scorch"><stop stop-color="#000" stop-opacity=".55"/><stop offset=".7" stop-color="#1a0e08" stop-opacity=".35"/><stop offset="1" stop-color="#000" stop-opacity="0"/></radialGradient>'


def glow(blur, fid="glow"):
    return (f'<filter id="{fid}" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="{blur}"/>'
            f'<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>')


def svg(size, comment, body, defs="", pivot=None, view=None):
    """An SVG document; size is (w, h) and the view box is centred on the origin unless given."""
    w, h = size
    vb = view or (-w / 2, -h / 2, w, h)
    piv = f' data-pivot="{pivot}"' if pivot else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(w)}" height="{fmt(h)}" viewBox="{" ".join(fmt(v) for v in vb)}"{piv}>\n'
            f"<!-- {comment} -->\n<defs>\n{defs}\n</defs>\n{body}\n</svg>\n")


def fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else f"{v:g}"


def pal(p, *names):
    return "\n".join(p[n] for n in names)


ALLPAL = ("foe", "foe2", "eiron", "etread", "ebarrel", "eye", "core", "heal", "jam", "hack", "glass")


def g(inner, extra=""):
    return f'<g stroke="{OUTLINE}" stroke-width="1.4" stroke-linejoin="round" stroke-linecap="round"{extra}>\n{inner}\n</g>'


# ---------------------------------------------------------------------------------------------------------
# Moving parts, four frames each

def tracks(x0, x1, ys, w, frame, pitch=6):
    """Track bands from x0 to x1, centred on each y of ys, w wide; the links move back a quarter pitch a frame."""
    out = []
    for y in ys:
        out.append(f'<rect x="{fmt(x0)}" y="{fmt(y - w / 2)}" width="{fmt(x1 - x0)}" height="{fmt(w)}" rx="{fmt(min(5, w / 2.4))}" fill="url(#etread)"/>')
        links = []
        x = x0 + 3 - frame * pitch / 4 + pitch
        while x < x1 - 2:
            links.append(f"M{fmt(x)} {fmt(y - w / 2)}v{fmt(w)}")
            x += pitch
        out.append(f'<path d="{"".join(links)}" stroke="#201c22" stroke-width="1.6"/>')
        out.append(f'<path d="M{fmt(x0 + 3)} {fmt(y - w / 2 + 1.6)}H{fmt(x1 - 3)}" stroke="#9a929e" stroke-opacity=".45" stroke-width="1"/>')
        out.append(f'<g fill="#3a343c" stroke-width="1"><circle cx="{fmt(x0 + w / 2)}" cy="{fmt(y)}" r="{fmt(w / 5)}"/><circle cx="{fmt(x1 - w / 2)}" cy="{fmt(y)}" r="{fmt(w / 5)}"/></g>')
    return "\n".join(out)


def wheels(points, l, w, frame):
    """Tyres seen from above at each (x, y): l long, w wide, their tread marks rolling back with the frame."""
    out = []
    for x, y in points:
        out.append(f'<rect x="{fmt(x - l / 2)}" y="{fmt(y - w / 2)}" width="{fmt(l)}" height="{fmt(w)}" rx="{fmt(w / 2.6)}" fill="#2e2a30"/>')
        marks = []
        step = l / 4
        for i in range(-1, 5):
            mx = x - l / 2 + (i + 0.5) * step - frame * step / 4
            if x - l / 2 + 1.5 < mx < x + l / 2 - 1.5:
                marks.append(f"M{fmt(mx)} {fmt(y - w / 2 + 1)}v{fmt(w - 2)}")
        out.append(f'<path d="{"".join(marks)}" stroke="#5a545c" stroke-width="1.4"/>')
        out.append(f'<path d="M{fmt(x - l / 2 + 2)} {fmt(y - w / 2 + 1.2)}h{fmt(l - 4)}" stroke="#8a828e" stroke-opacity=".5" stroke-width=".9"/>')
    return "\n".join(out)


def legs(hips, reach, frame, thick=4.2, knee=0.45):
    """Legs from each hip (x, y, side, phase[, splay]): the foot swings forward and back along x over the four
    frames, about a point splay reaches ahead (+) or behind (-); side is -1 for the upper legs and 1 for the lower.
    Each leg bends at a knee pushed outward."""
    out = []
    for hip in hips:
        hx, hy, side, phase = hip[:4]
        splay = hip[4] if len(hip) > 4 else 0
        a = math.sin((frame / 4 + phase) * 2 * math.pi)
        lift = max(0.0, math.cos((frame / 4 + phase) * 2 * math.pi))
        fx, fy = hx + (a * 0.4 + splay) * reach, hy + side * reach * (0.95 - 0.12 * lift)
        kx, ky = (hx + fx) / 2 + a * 2, (hy + fy) / 2 + side * reach * knee * 0.6
        d = f"M{fmt(hx)} {fmt(hy)}L{fmt(kx)} {fmt(ky)}L{fmt(fx)} {fmt(fy)}"
        out.append(f'<path d="{d}" fill="none" stroke="{OUTLINE}" stroke-width="{fmt(thick + 2.8)}"/>')
        out.append(f'<path d="{d}" fill="none" stroke="url(#eiron)" stroke-width="{fmt(thick)}"/>')
        out.append(f'<circle cx="{fmt(kx)}" cy="{fmt(ky)}" r="{fmt(thick * 0.55)}" fill="#5a545c" stroke-width="1"/>')
        out.append(f'<circle cx="{fmt(fx)}" cy="{fmt(fy)}" r="{fmt(thick * 0.7 + lift)}" fill="#3a343c" stroke-width="1"/>')
    return "\n".join(out)


def rotor(cx, cy, r, blades, frame, spin=1):
    """A rotor at (cx, cy): a faint disc and its blades, turned by a quarter of a blade's spacing a frame."""
    step = 360 / blades
    base = spin * frame * step / 4
    out = [f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}" fill="#d8d0d8" fill-opacity=".16" stroke="none"/>']
    for i in range(blades):
        ang = math.radians(base + i * step)
        ex, ey = cx + r * math.cos(ang), cy + r * math.sin(ang)
        out.append(f'<path d="M{fmt(cx)} {fmt(cy)}L{fmt(ex)} {fmt(ey)}" stroke="{OUTLINE}" stroke-width="4"/>')
        out.append(f'<path d="M{fmt(cx)} {fmt(cy)}L{fmt(ex)} {fmt(ey)}" stroke="#8a8290" stroke-width="2.2"/>')
        # the blur of the blade just passed
        ang2 = math.radians(base + i * step - spin * step / 3)
        out.append(f'<path d="M{fmt(cx + r * .35 * math.cos(ang2))} {fmt(cy + r * .35 * math.sin(ang2))}L{fmt(cx + r * math.cos(ang2))} {fmt(cy + r * math.sin(ang2))}" stroke="#c8c0c8" stroke-opacity=".25" stroke-width="3" stroke-linecap="round"/>')
    out.append(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(max(1.8, r * .16))}" fill="url(#eiron)" stroke-width="1"/>')
    return "\n".join(out)


def jets(points, length, width, frame):
    """Jet flames trailing back (-x) from each (x, y): their length flickers over the four frames."""
    k = (1.0, 0.78, 0.92, 0.7)[frame]
    out = []
    for x, y in points:
        L = length * k
        out.append(f'<path d="M{fmt(x)} {fmt(y - width / 2)}Q{fmt(x - L * .5)} {fmt(y - width * .6)} {fmt(x - L)} {fmt(y)}Q{fmt(x - L * .5)} {fmt(y + width * .6)} {fmt(x)} {fmt(y + width / 2)}z" fill="#ff7a2a" fill-opacity=".85" filter="url(#glow)"/>')
        out.append(f'<path d="M{fmt(x)} {fmt(y - width / 4)}Q{fmt(x - L * .3)} {fmt(y - width * .3)} {fmt(x - L * .55)} {fmt(y)}Q{fmt(x - L * .3)} {fmt(y + width * .3)} {fmt(x)} {fmt(y + width / 4)}z" fill="#fff2c0"/>')
    return "\n".join(out)


# ---------------------------------------------------------------------------------------------------------
# Small shared details

def bolts(points, r=1.3):
    return "".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{r}" fill="#2a2226" stroke="none"/>' for x, y in points)


def shine(d, width=1.0, op=.5):
    return f'<path d="{d}" fill="none" stroke="#ffc0a8" stroke-opacity="{op}" stroke-width="{width}"/>'


def seam(d, width=1.0):
    return f'<path d="{d}" fill="none" stroke="#7a1020" stroke-width="{width}"/>'


def lamp(x, y, r, grad="eye"):
    return f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="{fmt(r)}" fill="url(#{grad})" stroke="none" filter="url(#glow)"/>'


def barrel(x0, x1, w, tip=None):
    """A barrel from x0 to x1 along the x axis, w thick, with an optional muzzle brake (its length)."""
    s = f'<path d="M{fmt(x0)} {fmt(-w / 2)}H{fmt(x1)}V{fmt(w / 2)}H{fmt(x0)}z" fill="url(#ebarrel)"/>'
    if tip:
        s += f'<path d="M{fmt(x1 - tip)} {fmt(-w / 2 - 1.6)}h{fmt(tip)}v{fmt(w + 3.2)}h{fmt(-tip)}z" fill="url(#eiron)"/>'
        s += f'<path d="M{fmt(x1 - tip / 2)} {fmt(-w / 2 - 1.6)}v{fmt(w + 3.2)}" stroke-width="1"/>'
    return s


# ---------------------------------------------------------------------------------------------------------
# The kinds. Each gives its canvas (square, logical px), its moving part (name and a function of the frame),
# its hull, and its turret (drawn on a canvas of its own, centred on its axis, at `turret_at` on the hull).

class Kind:
    def __init__(self, name, kind_id, title, canvas, mover, move, hull, turret=None, turret_canvas=0,
                 turret_at=(0, 0), muzzles=(), over=None, flying=False, extra=None, notes=""):
        self.name, self.kind_id, self.title, self.canvas = name, kind_id, title, canvas
        self.mover, self.move, self.hull = mover, move, hull
        self.turret, self.turret_canvas, self.turret_at, self.muzzles = turret, turret_canvas, turret_at, muzzles
        self.over, self.flying, self.extra, self.notes = over, flying, extra or {}, notes


KINDS = []


def kind(**kw):
    KINDS.append(Kind(**kw))


# tk_t0 -- the light tank: a narrow wedge on wide tracks, a small round turret with twin machine guns.
kind(name="lighttank", kind_id="tk_t0", title="Light tank", canvas=88, mover="tread",
     move=lambda f: tracks(-30, 30, (-15, 15), 11, f, 5.5),
     hull=g("\n".join([
         '<path d="M-27-11h40l12 6v10l-12 6h-40l-3-3v-16z" fill="url(#foe)"/>',
         '<path d="M13-11l12 6v10l-12 6z" fill="url(#eiron)"/>',
         '<path d="M-29-6h5v12h-5z" fill="url(#eiron)"/>',
         seam("M-14-11v22M4-11v22"),
         '<path d="M-26-4h2M-26 0h2M-26 4h2" stroke="#ff6a1a" stroke-opacity=".8" stroke-width="1.1"/>',
         bolts([(-20, -8), (-20, 8), (8, -8), (8, 8)]),
         shine("M-24-9.5h35"),
     ])),
     turret=g("\n".join([
         f'<g transform="translate(0 -3.2)">{barrel(4, 20, 2.6)}</g><g transform="translate(0 3.2)">{barrel(4, 20, 2.6)}</g>',
         '<path d="M18-5.2h4v4h-4zM18 1.2h4v4h-4z" fill="url(#eiron)" stroke-width="1"/>',
         '<circle r="9" fill="url(#foe)"/>',
         '<path d="M-9-3.5h-3v7h3z" fill="url(#eiron)"/>',
         '<circle cx="-1.5" r="3.6" fill="url(#eiron)"/>',
         '<circle cx="-1.5" r="1.6" fill="url(#eye)" stroke="none"/>',
         shine("M-5-7.2c2-1 6-1 8 0"),
     ])),
     turret_canvas=48, turret_at=(-2, 0), muzzles=((22, -3.2), (22, 3.2)),
     notes="Machine gun: twin barrels on a small turret.")

# tk_t8 -- the lancer: a long narrow hull, a turret carrying a long laser lance with cooling coils.
kind(name="lancer", kind_id="tk_t8", title="Lancer", canvas=104, mover="tread",
     move=lambda f: tracks(-38, 34, (-16, 16), 10, f, 6),
     hull=g("\n".join([
         '<path d="M-37-12h54l14 5v14l-14 5h-54l-3-4v-16z" fill="url(#foe)"/>',
         '<path d="M17-12l14 5v14l-14 5z" fill="url(#eiron)"/>',
         '<path d="M-35-8h8v16h-8z" fill="url(#eiron)"/>',
         '<path d="M-33-5h4M-33-1.5h4M-33 2h4M-33 5.5h4" stroke="#ff6a1a" stroke-opacity=".8" stroke-width="1.1"/>',
         seam("M-22-12v24M4-12v24"),
         '<path d="M-20-9h18v18h-18z" fill="url(#foe2)" stroke-width="1"/>',
         bolts([(-24, -9), (-24, 9), (10, -9), (10, 9), (24, -4), (24, 4)]),
         shine("M-34-10.5h50"),
     ])),
     turret=g("\n".join([
         '<path d="M6-2.2H44V2.2H6z" fill="url(#ebarrel)"/>',
         '<g fill="url(#eiron)" stroke-width="1">' + "".join(f'<rect x="{x}" y="-4" width="3" height="8" rx="1"/>' for x in (12, 18, 24, 30)) + '</g>',
         '<path d="M42-3.6h5l3 3.6-3 3.6h-5z" fill="url(#eiron)"/>',
         lamp(48.5, 0, 2.2, "core"),
         '<path d="M-13-9l6-4h12l8 6v14l-8 6h-12l-6-4z" fill="url(#foe)"/>',
         '<path d="M-13-6h-3v12h3z" fill="url(#eiron)"/>',
         '<rect x="-8" y="-5" width="12" height="10" rx="2" fill="url(#eiron)"/>',
         '<path d="M-6-2.5h8M-6 0h8M-6 2.5h8" stroke="#ff5a3a" stroke-width=".9" stroke-opacity=".85"/>',
         shine("M-8-11h12"),
     ])),
     turret_canvas=104, turret_at=(-8, 0), muzzles=((50, 0),),
     notes="Laser: the lance's lens glows at its tip.")

# tk_t11 -- the siege tank: a broad hull with spades at the back, the turret set aft with a very long cannon.
kind(name="siege", kind_id="tk_t11", title="Siege tank", canvas=120, mover="tread",
     move=lambda f: tracks(-40, 36, (-20, 20), 13, f, 7),
     hull=g("\n".join([
         '<path d="M-46-12l6-3h4v30h-4l-6-3z" fill="url(#eiron)"/>',
         '<path d="M-46-6h-4v4h4zM-46 2h-4v4h4z" fill="#3a343c" stroke-width="1"/>',
         '<path d="M-38-16h52l16 7v18l-16 7h-52l-3-4v-24z" fill="url(#foe)"/>',
         '<path d="M14-16l16 7v18l-16 7z" fill="url(#eiron)"/>',
         '<path d="M18-7v14M22-5v10" stroke="#4a4450" stroke-width="1"/>',
         seam("M-26-16v32M2-16v32"),
         '<path d="M-2-12h12v24h-12z" fill="url(#foe2)" stroke-width="1"/>',
         bolts([(-32, -12), (-32, 12), (6, -9), (6, 9)]),
         shine("M-34-14h44"),
     ])),
     turret=g("\n".join([
         barrel(8, 56, 5.2, tip=7),
         '<path d="M8-4.6h10v9.2h-10z" fill="url(#eiron)"/>',
         '<path d="M-16-10l6-6h16l10 7v18l-10 7h-16l-6-6z" fill="url(#foe)"/>',
         '<path d="M-16-7h-4v14h4z" fill="url(#eiron)"/>',
         '<circle cx="-4" r="6.5" fill="url(#eiron)"/>',
         '<circle cx="-4" r="2.6" fill="url(#eye)" stroke="none"/>',
         '<path d="M-12 8h10v5h-10z" fill="url(#eiron)" stroke-width="1"/>',
         shine("M-9-14h13"),
     ])),
     turret_canvas=124, turret_at=(-14, 0), muzzles=((57, 0),),
     notes="Cannon: a long barrel with a muzzle brake; the turret sits aft.")

# tk_t15 -- the rocketeer: a tracked carrier with a box launcher of six rockets.
kind(name="rocketeer", kind_id="tk_t15", title="Rocketeer", canvas=112, mover="tread",
     move=lambda f: tracks(-38, 38, (-21, 21), 12, f, 6.5),
     hull=g("\n".join([
         '<path d="M-38-17h54l16 6v22l-16 6h-54l-3-4v-26z" fill="url(#foe)"/>',
         '<path d="M16-17l16 6v22l-16 6z" fill="url(#eiron)"/>',
         '<path d="M20-8v16M24-6v12" stroke="#4a4450" stroke-width="1"/>',
         '<path d="M22-13h6l2 3h-8zM22 13h6l2-3h-8z" fill="url(#glass)" stroke-width="1"/>',
         seam("M-24-17v34M6-17v34"),
         '<path d="M-36-10h6v20h-6z" fill="url(#eiron)"/>',
         bolts([(-30, -14), (-30, 14), (10, -14), (10, 14)]),
         shine("M-34-15.5h48"),
     ])),
     turret=g("\n".join([
         '<path d="M-16-16h30l4 3v26l-4 3h-30l-3-3v-26z" fill="url(#foe)"/>',
         '<path d="M-19-6h-4v12h4z" fill="url(#eiron)"/>',
         '<g stroke-width="1">' + "".join(
             f'<rect x="2" y="{y - 3.6}" width="15" height="7.2" rx="1.2" fill="#2a2428"/>'
             f'<path d="M15 {y - 2.6}l4 2.6-4 2.6z" fill="url(#eye)"/>'
             for y in (-9, 0, 9)) + '</g>',
         seam("M-6-16v32"),
         '<circle cx="-11" cy="-9" r="2.4" fill="url(#eiron)" stroke-width="1"/>',
         '<circle cx="-11" cy="9" r="2.4" fill="url(#eiron)" stroke-width="1"/>',
         shine("M-14-14.5h26"),
     ])),
     turret_canvas=64, turret_at=(-8, 0), muzzles=((19, -9), (19, 0), (19, 9)),
     notes="Rockets: three tubes, fired in turn; the rockets leave from the tube mouths.")

# tk_t16 -- the juggernaut: four tracks under a wide armoured hull, a heavy turret with one fat cannon.
kind(name="juggernaut", kind_id="tk_t16", title="Juggernaut", canvas=140, mover="tread",
     move=lambda f: tracks(-48, -4, (-27, 27), 14, f, 7) + "\n" + tracks(4, 48, (-27, 27), 14, f, 7),
     hull=g("\n".join([
         '<path d="M-50-22h16l6-4h36l6 4h20l14 10v24l-14 10h-20l-6 4h-36l-6-4h-16l-4-6v-32z" fill="url(#foe)"/>',
         '<path d="M48-22l14 10v24l-14 10z" fill="url(#eiron)"/>',
         '<path d="M52-10v20M56-7v14" stroke="#4a4450" stroke-width="1"/>',
         '<path d="M-52-12h8v24h-8z" fill="url(#eiron)"/>',
         '<path d="M-50-8h4M-50-3h4M-50 2h4M-50 7h4" stroke="#ff6a1a" stroke-opacity=".8" stroke-width="1.2"/>',
         seam("M-34-26v52M8-26v52M30-22v44", 1.2),
         '<path d="M-28-26h36v5h-36zM-28 21h36v5h-36z" fill="url(#eiron)" stroke-width="1"/>',
         bolts([(-40, -18), (-40, 18), (20, -18), (20, 18), (40, -16), (40, 16)], 1.6),
         shine("M-46-20h14l6-4h34", 1.2),
     ])),
     turret=g("\n".join([
         barrel(10, 52, 8.5, tip=8),
         '<path d="M10-6.5h12v13h-12z" fill="url(#eiron)"/>',
         '<path d="M-22-14l8-8h20l14 10v24l-14 10h-20l-8-8z" fill="url(#foe)"/>',
         '<path d="M-22-9h-5v18h5z" fill="url(#eiron)"/>',
         '<circle cx="-6" cy="-4" r="7.5" fill="url(#eiron)"/>',
         '<circle cx="-6" cy="-4" r="3" fill="url(#eye)" stroke="none"/>',
         '<rect x="-16" y="8" width="12" height="7" rx="1.5" fill="url(#eiron)" stroke-width="1"/>',
         seam("M6-12l6 4M6 12l6-4"),
         shine("M-12-19h16", 1.2),
     ])),
     turret_canvas=130, turret_at=(-4, 0), muzzles=((53, 0),),
     notes="Heavy cannon: the thickest barrel of the ladder but the titan's.")

# tk_t20 -- the titan: the heaviest tank, a long hull on double tracks, a great turret with twin cannons.
kind(name="titan", kind_id="tk_t20", title="Titan", canvas=168, mover="tread",
     move=lambda f: tracks(-62, 58, (-32, 32), 14, f, 8) + "\n" + tracks(-56, 52, (-46, 46), 9, f, 8),
     hull=g("\n".join([
         '<path d="M-64-26h22l8-6h52l8 6h22l18 12v28l-18 12h-22l-8 6h-52l-8-6h-22l-4-6v-40z" fill="url(#foe)"/>',
         '<path d="M46-26l18 12v28l-18 12z" fill="url(#eiron)"/>',
         '<path d="M50-12v24M55-9v18M60-6v12" stroke="#4a4450" stroke-width="1"/>',
         '<path d="M-66-14h9v28h-9z" fill="url(#eiron)"/>',
         '<path d="M-64-9h5M-64-4h5M-64 1h5M-64 6h5" stroke="#ff6a1a" stroke-opacity=".8" stroke-width="1.3"/>',
         seam("M-42-26v52M-10-32v64M26-32v64", 1.2),
         '<path d="M-40-24h10v10h-10zM-40 14h10v10h-10z" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M32-22h10v8h-10zM32 14h10v8h-10z" fill="url(#eiron)" stroke-width="1"/>',
         bolts([(-50, -20), (-50, 20), (-20, -28), (-20, 28), (38, -10), (38, 10)], 1.7),
         shine("M-60-24h18l8-6h50", 1.3),
     ])),
     turret=g("\n".join([
         f'<g transform="translate(0 -8)">{barrel(12, 70, 6.5, tip=8)}</g><g transform="translate(0 8)">{barrel(12, 70, 6.5, tip=8)}</g>',
         '<path d="M12-15h14v30h-14z" fill="url(#eiron)"/>',
         '<path d="M-30-18l10-10h26l18 12v32l-18 12h-26l-10-10z" fill="url(#foe)"/>',
         '<path d="M-30-11h-6v22h6z" fill="url(#eiron)"/>',
         '<circle cx="-8" r="9" fill="url(#eiron)"/>',
         '<circle cx="-8" r="3.6" fill="url(#eye)" stroke="none"/>',
         '<rect x="-24" y="-24" width="10" height="8" rx="1.5" fill="url(#eiron)" stroke-width="1"/>',
         seam("M8-22l6 6M8 22l6-6M-18-28v56"),
         shine("M-18-26h22", 1.3),
     ])),
     turret_canvas=160, turret_at=(-6, 0), muzzles=((71, -8), (71, 8)),
     notes="Twin heavy cannons; the biggest turret of the field.")

# pl_t3 -- the gunship: a twin-boom plane, two propellers on its wings and a cannon in its nose.
def gunship_hull():
    return g("\n".join([
        '<path d="M-40-26h7v52h-7z" fill="url(#foe2)"/>',
        '<path d="M-36-25h40v6h-40zM-36 19h40v6h-40z" fill="url(#eiron)"/>',
        '<path d="M10-8L-2-46h-9l-5 38zM10 8L-2 46h-9l-5-38z" fill="url(#foe)"/>',
        '<path d="M0-25h14l3 3-3 3h-14zM0 19h14l3 3-3 3h-14z" fill="url(#eiron)"/>',
        '<path d="M-16-8h30c8 0 16 4 18 8-2 4-10 8-18 8h-30l-5-4v-8z" fill="url(#foe)"/>',
        '<path d="M14-5c6 0 10 2 12 5-2 3-6 5-12 5z" fill="url(#glass)" stroke-width="1"/>',
        barrel(30, 42, 3),
        seam("M-4-8v16M-6-40l6 30"),
        shine("M-12-6h26"), shine("M-3-43l10 32"),
        '<circle cx="-7" cy="-45" r="1.4" fill="#ff4a2a" stroke="none"/><circle cx="-7" cy="45" r="1.4" fill="#8aff6a" stroke="none"/>',
    ]))


kind(name="gunship", kind_id="pl_t3", title="Gunship", canvas=100, mover="rotor",
     move=lambda f: rotor(18, -22, 13, 3, f) + "\n" + rotor(18, 22, 13, 3, f, -1),
     hull=gunship_hull(), muzzles=((43, 0),), over=True, flying=True,
     notes="Nose cannon; its propellers are the rotor frames, drawn over the body.")

# pl_t4 -- the bomber: a broad flying wing with four jets and a bomb bay.
kind(name="bomber", kind_id="pl_t4", title="Bomber", canvas=128, mover="wake",
     move=lambda f: jets([(-22, -36), (-18, -18), (-18, 18), (-22, 36)], 20, 6, f),
     hull=g("\n".join([
         '<path d="M30 0L-2-56l-16 4 4 10-10 8 6 10-4 6-4 18 4 18 4 6-6 10 10 8-4 10 16 4z" fill="url(#foe)"/>',
         '<path d="M30 0L-2-56l2 22 10 18zM30 0L-2 56l2-22 10-18z" fill="url(#foe2)" stroke-width="1"/>',
         '<g fill="url(#eiron)">' + "".join(f'<rect x="{x - 10}" y="{y - 3.5}" width="14" height="7" rx="3"/>' for x, y in [(-10, -36), (-6, -18), (-6, 18), (-10, 36)]) + "</g>",
         '<path d="M-10-8h22v16h-22z" fill="#2a2228" stroke-width="1"/>',
         '<path d="M-8-4h18M-8 0h18M-8 4h18" stroke="#5a4a50" stroke-width="1"/>',
         '<path d="M16-4c5 0 8 2 9 4-1 2-4 4-9 4z" fill="url(#glass)" stroke-width="1"/>',
         seam("M-6-44l8 26M-6 44l8-26"),
         shine("M28-2L0-52", 1.2),
         '<circle cx="-14" cy="-50" r="1.5" fill="#ff4a2a" stroke="none"/><circle cx="-14" cy="50" r="1.5" fill="#8aff6a" stroke="none"/>',
     ])), muzzles=((2, 0),), flying=True,
     notes="Bomb bay under the centre (the muzzle row gives where a bomb drops); the jets' flames are the wake frames, drawn under the body.")


# jyrex -- a flying drone on three rotors in a Y, a round armoured eye with a gun under it.
ARM = 26  # the jyrex's rotor arms


def jyrex_hull():
    arms = "".join(f'M0 0L{fmt(ARM * math.cos(math.radians(a)))} {fmt(ARM * math.sin(math.radians(a)))}' for a in (60, 180, 300))
    pods = "".join(f'<circle cx="{fmt(ARM * math.cos(math.radians(a)))}" cy="{fmt(ARM * math.sin(math.radians(a)))}" r="5" fill="url(#eiron)"/>' for a in (60, 180, 300))
    return g("\n".join([
        f'<path d="{arms}" stroke-width="8"/>',
        f'<path d="{arms}" stroke="url(#eiron)" stroke-width="5"/>',
        pods,
        barrel(8, 22, 3.4),
        '<path d="M20-3h3v6h-3z" fill="url(#eiron)" stroke-width="1"/>',
        '<circle r="12" fill="url(#foe)"/>',
        '<path d="M-8-8.5a12 12 0 0 1 16 0" fill="none" stroke="#ffc0a8" stroke-opacity=".5" stroke-width="1"/>',
        '<circle cx="3" r="5.5" fill="#2a1e26"/>',
        lamp(4, 0, 3, "core"),
        seam("M-11-3h6M-11 3h6"),
    ]))


def jyrex_rotors(f):
    return "\n".join(rotor(ARM * math.cos(math.radians(a)), ARM * math.sin(math.radians(a)), 11, 2, f, 1 if i % 2 else -1)
                     for i, a in enumerate((60, 180, 300)))


kind(name="jyrex", kind_id="jyrex", title="Jyrex", canvas=84, mover="rotor", move=jyrex_rotors,
     hull=jyrex_hull(), muzzles=((23, 0),), over=True, flying=True,
     notes="Drone: its gun looks +x like everything that turns; a template that turns it by its up axis sets the picture's rotation to -90.")


# tk_t3 -- the gunner: a boxy tank with slab side armour and a squat turret carrying a four-barrelled gun.
kind(name="gunner", kind_id="tk_t3", title="Gunner", canvas=96, mover="tread",
     move=lambda f: tracks(-34, 34, (-18, 18), 12, f, 6),
     hull=g("\n".join([
         '<path d="M-34-14h48l12 8v12l-12 8h-48l-2-3v-22z" fill="url(#foe)"/>',
         '<path d="M-30-22h40v6h-40zM-30 16h40v6h-40z" fill="url(#foe2)"/>',
         '<path d="M-20-22v6M-8-22v6M4-22v6M-20 16v6M-8 16v6M4 16v6" stroke="#3a0a10" stroke-width="1"/>',
         '<path d="M14-14l12 8v12l-12 8z" fill="url(#eiron)"/>',
         '<path d="M-35-7h6v14h-6z" fill="url(#eiron)"/>',
         '<path d="M-33-4h2M-33 0h2M-33 4h2" stroke="#ff6a1a" stroke-width="1.1"/>',
         bolts([(-26, -11), (-26, 11), (8, -11), (8, 11)]),
         shine("M-31-20.5h38"), shine("M-31-12.5h42"),
     ])),
     turret=g("\n".join([
         '<path d="M8-5.4h32v10.8h-32z" fill="url(#ebarrel)"/>',
         '<path d="M8-2.7h32M8 0h32M8 2.7h32" stroke-width=".9"/>',
         '<path d="M22-6.6h4v13.2h-4zM36-6.6h5v13.2h-5z" fill="url(#eiron)" stroke-width="1"/>',
         '<rect x="4" y="-7.5" width="7" height="15" rx="2" fill="url(#eiron)"/>',
         '<path d="M-12-11h14l5 5v12l-5 5h-14l-3-3v-16z" fill="url(#foe)"/>',
         '<path d="M-12-7h-4v14h4z" fill="url(#eiron)"/>',
         '<rect x="-8" y="-4" width="8" height="8" rx="1.5" fill="url(#eiron)" stroke-width="1"/>',
         '<circle cx="-4" r="1.8" fill="url(#eye)" stroke="none"/>',
         shine("M-10-9.5h12"),
     ])),
     turret_canvas=88, turret_at=(-4, 0), muzzles=((41, 0),),
     notes="Machine gun: four barrels round one axis (they can spin in the template while it fires).")


# tk_t4 -- the raider: an armoured trike, one wheel ahead under a pointed fairing and two wide ones behind.
kind(name="raider", kind_id="tk_t4", title="Raider", canvas=88, mover="wheel",
     move=lambda f: wheels([(24, 0), (-20, -15), (-20, 15)], 16, 7, f),
     hull=g("\n".join([
         '<path d="M-22-6h6v12h-6z" fill="url(#eiron)"/>',
         '<path d="M-28-17h14v4h-14zM-28 13h14v4h-14z" fill="url(#eiron)" stroke-width="1"/>',
         '<path d="M-20-8L4-12 30 0 4 12-20 8l-4-4v-8z" fill="url(#foe)"/>',
         '<path d="M4-12L30 0 4 12 10 0z" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M14-4l10 4-10 4z" fill="url(#glass)" stroke-width="1"/>',
         '<ellipse cx="-4" rx="7" ry="6" fill="url(#eiron)"/>',
         '<path d="M-2-4c3 1 4 2.5 4 4s-1 3-4 4z" fill="url(#glass)" stroke-width=".8"/>',
         '<path d="M-26-3h-6M-26 3h-6" stroke="#ff8a3a" stroke-width="2" stroke-opacity=".9"/>',
         shine("M-16-6.5L4-10.5 26-1"),
     ])), muzzles=(),
     notes="Runs: no weapon; its exhausts glow at the back.")

# tk_t12 -- the sprinter: a low, fast six-wheeler with swept fins and the shield bomb it drops racked at its back.
kind(name="sprinter", kind_id="tk_t12", title="Sprinter", canvas=116, mover="wheel",
     move=lambda f: wheels([(x, y) for x in (-30, -10, 24) for y in (-21, 21)], 14, 8, f),
     hull=g("\n".join([
         '<path d="M-42-16h52l26 10v12l-26 10h-52l-4-4v-24z" fill="url(#foe)"/>',
         '<path d="M10-16l26 10v12l-26 10 8-16z" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M18-5l12 3v4l-12 3z" fill="url(#glass)" stroke-width="1"/>',
         '<path d="M-30-16l-12-10h10l10 10zM-30 16l-12 10h10l10-10z" fill="url(#eiron)"/>',
         '<path d="M-20-16v32M-4-16v32" stroke="#7a1020" stroke-width="1"/>',
         '<circle cx="-34" r="9" fill="url(#eiron)"/>',
         '<circle cx="-34" r="5" fill="url(#foe2)" stroke-width="1"/>',
         lamp(-34, 0, 2, "core"),
         bolts([(-14, -12), (-14, 12), (4, -12), (4, 12)]),
         shine("M-38-14.5h46l20 7"),
     ])), muzzles=((-34, 0),),
     notes="Drops a shield bomb (`fx/enemy/shield_bomb`) where it dies: the one racked at its back, at (-34, 0).")


# Weapons for bodies drawn before: the brute carries rockets on its shoulder, the bulwark a cannon on its back.
def brute_rockets():
    return g("\n".join([
        '<path d="M-9-8h18l3 3v10l-3 3h-18l-2-3v-10z" fill="url(#eiron)"/>',
        "".join(f'<rect x="3" y="{y - 2.4}" width="10" height="4.8" rx="1" fill="#2a2428" stroke-width="1"/>'
                f'<path d="M12 {y - 1.8}l3 1.8-3 1.8z" fill="url(#foe)" stroke-width=".8"/>' for y in (-3.2, 2.3)),
        '<path d="M-7-6h8v12h-8z" fill="url(#foe)" stroke-width="1"/>',
        shine("M-8-6.5h15"),
    ]))


def bulwark_cannon():
    return g("\n".join([
        barrel(6, 46, 6, tip=6),
        '<path d="M6-5h8v10h-8z" fill="url(#eiron)"/>',
        '<circle r="10" fill="url(#eiron)"/>',
        '<circle r="7" fill="url(#foe)"/>',
        '<circle cx="-1" r="2.4" fill="url(#eye)" stroke="none"/>',
        shine("M-6-6a8 8 0 0 1 9-2"),
    ]))


PARTS = {
    "brute_rockets": ((40, 40), brute_rockets, (-4, -20), ((15, -3.2), (15, 2.3)),
                      "Brute's rocket pod, facing +x; turns about the centre, which sits at (-4, -20) px on the brute's body (its left shoulder). Tubes' mouths at (15, -3.2) and (15, 2.3) px."),
    "bulwark_cannon": ((100, 100), bulwark_cannon, (-6, 0), ((47, 0),),
                       "Bulwark's cannon, facing +x, mounted on the brute's back; turns about the centre, which sits at (-6, 0) px on the body. Muzzle at (47, 0) px."),
}


# ---------------------------------------------------------------------------------------------------------
# The special kinds

def cross(x, y, r, fill="url(#heal)"):
    a = r / 3
    return (f'<path d="M{fmt(x - a)} {fmt(y - r)}h{fmt(2 * a)}v{fmt(r - a)}h{fmt(r - a)}v{fmt(2 * a)}h{fmt(a - r)}v{fmt(r - a)}'
            f'h{fmt(-2 * a)}v{fmt(a - r)}h{fmt(a - r)}v{fmt(-2 * a)}h{fmt(r - a)}z" fill="{fill}" stroke-width="1"/>')


# tk_t5 -- the mender: a four-wheeled field ambulance, its cab ahead and a heal emitter on its back.
kind(name="mender", kind_id="tk_t5", title="Mender", canvas=96, mover="wheel",
     move=lambda f: wheels([(-20, -18), (-20, 18), (20, -18), (20, 18)], 15, 8, f),
     hull=g("\n".join([
         '<path d="M-34-16h46l4 4v24l-4 4h-46l-3-3v-26z" fill="url(#foe)"/>',
         '<path d="M12-14h14c6 0 10 6 10 14s-4 14-10 14h-14z" fill="url(#foe2)"/>',
         '<path d="M24-10c4 1 7 5 7 10s-3 9-7 10z" fill="url(#glass)" stroke-width="1"/>',
         '<circle cx="-10" r="12" fill="url(#eiron)"/>',
         '<circle cx="-10" r="8.5" fill="#2a1e24" stroke-width="1"/>',
         cross(-10, 0, 7),
         '<path d="M-32-12h6v24h-6z" fill="url(#eiron)" stroke-width="1"/>',
         '<path d="M-30-8h2M-30-3h2M-30 2h2M-30 7h2" stroke="#ff5a7a" stroke-width="1.1"/>',
         bolts([(6, -12), (6, 12), (-28, -14), (-28, 14)]),
         lamp(16, -11, 1.8, "heal"), lamp(16, 11, 1.8, "heal"),
         shine("M-31-14.5h40"),
     ])), muzzles=((-10, 0),),
     notes="Heal: the emitter on its back is where the aura is centred; no turret.")


# tk_t7 -- the jammer: a tracked hull with two whip aerials; its turret is a wide dish that throws the beams.
kind(name="jammer", kind_id="tk_t7", title="Jammer", canvas=104, mover="tread",
     move=lambda f: tracks(-34, 32, (-19, 19), 11, f, 6),
     hull=g("\n".join([
         '<path d="M-34-14l6-4h40l12 8v20l-12 8h-40l-6-4z" fill="url(#foe)"/>',
         '<path d="M12-18l12 8v20l-12 8z" fill="url(#eiron)"/>',
         '<path d="M-32-9h7v18h-7z" fill="url(#eiron)"/>',
         '<path d="M-29-6v12" stroke="#ff6af0" stroke-width="1.2" stroke-opacity=".8"/>',
         seam("M-18-18v36M2-18v36"),
         '<path d="M-28-12L-44-22M-28 12L-44 22" stroke-width="3.2"/><path d="M-28-12L-44-22M-28 12L-44 22" stroke="#9a92a0" stroke-width="1.4"/>',
         '<circle cx="-44" cy="-22" r="2" fill="url(#jam)" stroke-width=".8"/><circle cx="-44" cy="22" r="2" fill="url(#jam)" stroke-width=".8"/>',
         bolts([(-22, -14), (-22, 14), (8, -14), (8, 14)]),
         shine("M-28-16h38"),
     ])),
     turret=g("\n".join([
         '<path d="M-8-4h14v8h-14z" fill="url(#eiron)"/>',
         '<path d="M4-22C16-16 16 16 4 22L10 22C22 14 22-14 10-22z" fill="url(#foe)"/>',
         '<path d="M5-18C14-12 14 12 5 18" fill="none" stroke="#2a1e26" stroke-width="2.4"/>',
         '<path d="M6 0H22" stroke-width="2.6"/><path d="M6 0H22" stroke="#b0a8b6" stroke-width="1.2"/>',
         lamp(23, 0, 2.8, "jam"),
         '<circle cx="-6" r="7" fill="url(#foe)"/>',
         '<circle cx="-6" r="3" fill="url(#eiron)" stroke-width="1"/>',
         shine("M6-20c8 4 11 10 12 15"),
     ])),
     turret_canvas=60, turret_at=(-6, 0), muzzles=((23, 0),),
     notes="Jam beams leave the dish's prong.")


# tk_t9 -- the hacker: a low wedge on six small wheels, a radar bar that turns over it all the time.
kind(name="hacker", kind_id="tk_t9", title="Hacker", canvas=100, mover="wheel",
     move=lambda f: wheels([(-24, -17), (-24, 17), (-2, -17), (-2, 17), (20, -17), (20, 17)], 12, 7, f),
     hull=g("\n".join([
         '<path d="M-36-14h40l26 10v8l-26 10h-40l-3-4v-20z" fill="url(#foe)"/>',
         '<path d="M4-14l26 10v8l-26 10z" fill="url(#foe2)"/>',
         '<path d="M10-6l14 4v4l-14 4z" fill="url(#glass)" stroke-width="1"/>',
         '<path d="M-34-9h8v18h-8z" fill="url(#eiron)"/>',
         '<path d="M-32-6h4M-32-2h4M-32 2h4M-32 6h4" stroke="#b8ff4a" stroke-width="1" stroke-opacity=".85"/>',
         '<circle cx="-10" r="9" fill="url(#eiron)"/>',
         seam("M-22-14v28"),
         bolts([(-18, -11), (-18, 11), (0, -11), (0, 11)]),
         shine("M-33-12.5h36"),
     ])),
     turret=g("\n".join([
         '<path d="M-4-26h8v52h-8z" fill="url(#eiron)"/>',
         '<path d="M4-24h3v48h-3z" fill="#2a2a26" stroke-width="1"/>',
         '<path d="M-2-22v44" stroke="#b8ff4a" stroke-width="1" stroke-opacity=".7" stroke-dasharray="3 3"/>',
         '<circle r="6" fill="url(#foe)"/>',
         lamp(0, 0, 2.6, "hack"),
     ])),
     turret_canvas=60, turret_at=(-10, 0), muzzles=((0, 0),),
     notes="Hack: the radar bar turns without stopping (spin it in the template); the radar field is centred on it.")


# tk_t10 -- the carrier: a long box truck on eight wheels; its rear doors open to set crawlers down.
def hatch(frame):
    """The carrier's rear doors: closed, swinging open, open on a dark hold with the ramp down."""
    if frame == 0:
        return g('<path d="M-56-18h6v36h-6z" fill="url(#eiron)"/><path d="M-56 0h6" stroke-width="1"/>'
                 '<path d="M-55-14h4M-55 14h4" stroke="#ff6a1a" stroke-width="1.2"/>')
    if frame == 1:
        return g('<path d="M-56-2h10v4h-10z" fill="#1a1014" stroke-width="1"/>'
                 '<path d="M-56-18l-10 8v8l10-0z" fill="url(#eiron)"/><path d="M-56 18l-10-8v-8l10 0z" fill="url(#eiron)"/>')
    return g('<path d="M-56-16h8v32h-8z" fill="#120a0e" stroke-width="1"/>'
             '<path d="M-56-12h-14v24h14z" fill="url(#etread)"/><path d="M-68-8h10M-68-3h10M-68 2h10M-68 7h10" stroke="#201c22" stroke-width="1.2"/>'
             '<path d="M-56-18l-6-12h4l6 12zM-56 18l-6 12h4l6-12z" fill="url(#eiron)"/>'
             + lamp(-52, -12, 1.6) + lamp(-52, 12, 1.6))


def hatch_svg(frame):
    return svg((136, 136), f"Carrier's rear doors, frame {frame} of 3 (closed, opening, open with the ramp down); drawn over the body, same canvas and pivot.",
               hatch(frame), pal(LIVE, *ALLPAL) + "\n" + glow(1.4))


kind(name="hauler", kind_id="tk_t10", title="Carrier", canvas=136, mover="wheel",
     move=lambda f: wheels([(x, y) for x in (-38, -22, 20, 36) for y in (-23, 23)], 13, 8, f),
     hull=g("\n".join([
         '<path d="M-54-22h78v44h-78l-3-3v-38z" fill="url(#foe)"/>',
         '<path d="M-48-18h66v36h-66z" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M-40-18v36M-28-18v36M-16-18v36M-4-18v36M8-18v36" stroke="#5a0e16" stroke-width="1.6"/>',
         '<path d="M-46-16h62" stroke="#ffa088" stroke-opacity=".45" stroke-width="1"/>',
         '<path d="M24-18h16l12 8v20l-12 8h-16z" fill="url(#foe)"/>',
         '<path d="M38-14l10 6v16l-10 6z" fill="url(#glass)" stroke-width="1"/>',
         '<path d="M24-20h4v40h-4z" fill="url(#eiron)" stroke-width="1"/>',
         lamp(-40, 0, 2.2),
         bolts([(-50, -19), (-50, 19), (20, -19), (20, 19)]),
         shine("M26-16h13"),
         hatch(0),
     ])), muzzles=((-60, 0),), extra={f"hauler_hatch{i}": hatch_svg(i) for i in range(3)},
     notes="Spawn: its crawlers come out of the rear doors (`hauler_hatch0..2`, `anim/hauler_hatch`: `idle`, `spawn`).")


# tk_t13 -- the boomer: a bloated tick on six legs, its swollen sac glowing through its cracks.
kind(name="boomer", kind_id="tk_t13", title="Boomer", canvas=112, mover="walk",
     move=lambda f: legs([(8, -10, -1, 0, .7), (8, 10, 1, .5, .7), (-6, -14, -1, .5, 0), (-6, 14, 1, 0, 0), (-18, -12, -1, 0, -.7), (-18, 12, 1, .5, -.7)], 24, f, 3.6),
     hull=g("\n".join([
         '<ellipse cx="-8" rx="27" ry="24" fill="url(#foe)"/>',
         '<path d="M-26-8c6 3 10 1 14 5s10 2 14 6M-24 10c6-2 10 2 16-1 4-2 8 1 12-1M-14-20c2 6 7 8 8 13" fill="none" stroke="#ffb040" stroke-width="2" filter="url(#glow)"/>',
         '<circle cx="-10" cy="0" r="9" fill="url(#core)" stroke="none" filter="url(#glow)"/>',
         '<path d="M-30-14l4 4M-32 0h5M-30 14l4-4" stroke="#5a0e16" stroke-width="1.4"/>',
         '<path d="M14-9c8-2 16 2 18 9-2 7-10 11-18 9z" fill="url(#eiron)"/>',
         '<path d="M30-5l6-3M30 5l6 3" stroke-width="3"/><path d="M30-5l6-3M30 5l6 3" stroke="#9a92a0" stroke-width="1.2"/>',
         '<circle cx="26" cy="-3" r="1.5" fill="url(#eye)" stroke="none"/><circle cx="26" cy="3" r="1.5" fill="url(#eye)" stroke="none"/>',
         '<path d="M-24-14c6-7 18-9 26-5" fill="none" stroke="#ffc0a8" stroke-opacity=".5" stroke-width="1.2"/>',
     ])), muzzles=((-10, 0),),
     notes="Explodes on death: `fx/enemy/boomer_blast` at its centre, over its wreck.")


# tk_t14 -- the convoy truck: a narrow cab ahead of a long flatbed loaded with strapped crates.
kind(name="convoy", kind_id="tk_t14", title="Convoy truck", canvas=128, mover="wheel",
     move=lambda f: wheels([(x, y) for x in (-40, -26, 34) for y in (-17, 17)], 12, 7, f),
     hull=g("\n".join([
         '<path d="M-54-15h78v30h-78l-2-2v-26z" fill="url(#eiron)"/>',
         '<rect x="-50" y="-12" width="18" height="24" rx="1.5" fill="url(#foe2)"/>',
         '<rect x="-29" y="-13" width="22" height="26" rx="1.5" fill="url(#foe)"/>',
         '<rect x="-4" y="-11" width="16" height="22" rx="1.5" fill="url(#foe2)"/>',
         '<path d="M-50 0h18M-29 0h22M-4 0h16M-41-12v24M-18-13v26M4-11v22" stroke="#3a0a10" stroke-width="1.1"/>',
         '<path d="M16-12h6v24h-6z" fill="url(#eiron)" stroke-width="1"/>',
         '<path d="M24-13h18l12 6v14l-12 6h-18z" fill="url(#foe)"/>',
         '<path d="M40-9l10 4v10l-10 4z" fill="url(#glass)" stroke-width="1"/>',
         lamp(52, -8, 1.4), lamp(52, 8, 1.4),
         shine("M-27-11.5h18"), shine("M26-11.5h14"),
     ])), muzzles=(),
     notes="Queues: waits behind its own kind (the template's `waggle` state rocks the body).")


# tk_t17 -- the mole: an armoured burrower with a spinning drill for a nose and wide tracks.
def mole_move(f):
    turns = "".join(f'<path d="M{fmt(30 + i * 5 - f * 1.25)} -12l4 12-4 12" fill="none" stroke="#3a343c" stroke-width="1.6"/>'
                    for i in range(5) if 30 + i * 5 - f * 1.25 < 52)
    return tracks(-38, 30, (-20, 20), 14, f, 6.5) + "\n" + (
        '<path d="M26-15L58 0 26 15z" fill="url(#ebarrel)"/>' + turns +
        '<path d="M26-15L58 0" stroke="#eef2f4" stroke-opacity=".6" stroke-width="1"/>')


def mound(frame):
    """What shows of the mole while it is under the ground: a hump of broken earth moving along."""
    sh = (0, 2, 0, -2)[frame]
    clods = "".join(f'<ellipse cx="{fmt(x + sh)}" cy="{fmt(y)}" rx="{r}" ry="{r * .8:g}" fill="#7a5a3a"/>'
                    for x, y, r in [(-20, -14, 4), (-30, 6, 3.4), (-12, 16, 3.6), (8, -16, 3), (18, 14, 3.2), (-36, -6, 2.6)])
    return g("\n".join([
        '<ellipse cx="2" cy="3" rx="34" ry="22" fill="#000" stroke="none" opacity=".25"/>',
        f'<path d="M34 0C30-14 6-22-16-20S-42-8-42 0-36 18-16 20 30 14 34 0z" fill="url(#dirt)"/>',
        f'<path d="M{fmt(24 + sh)}-6l6 2-4 4 5 3M{fmt(4 + sh)}-14l3 5 5-2M{fmt(-10 + sh)} 8l5 4 4-3" fill="none" stroke="#3a2414" stroke-width="1.4"/>',
        clods,
        '<path d="M-30-12C-18-20 6-20 20-12" fill="none" stroke="#d8b08a" stroke-width="1.6" stroke-opacity=".7"/>',
    ]))


def mound_svg(frame):
    dirt = '<linearGradient id="dirt" x2="1" y2="1"><stop stop-color="#c89a6a"/><stop offset=".6" stop-color="#8a6440"/><stop offset="1" stop-color="#4a321c"/></linearGradient>'
    return svg((120, 120), f"Mole under the ground, frame {frame} of 4: the hump of earth it pushes along; shown instead of its body while it is dived, same canvas and pivot.",
               mound(frame), dirt)


kind(name="mole", kind_id="tk_t17", title="Mole", canvas=120, mover="tread", move=mole_move,
     hull=g("\n".join([
         '<path d="M-36-16l6-6h44l14 10v24l-14 10h-44l-6-6z" fill="url(#foe)"/>',
         '<path d="M14-22l14 10v24l-14 10z" fill="url(#eiron)"/>',
         '<path d="M-26-22v44M-10-22v44M4-22v44" stroke="#7a1020" stroke-width="1.2"/>',
         '<path d="M-30-10c8-4 30-4 38 0v20c-8 4-30 4-38 0z" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M-38-8h6v16h-6z" fill="url(#eiron)"/>',
         '<circle cx="20" cy="-6" r="2" fill="url(#eye)" stroke="none"/><circle cx="20" cy="6" r="2" fill="url(#eye)" stroke="none"/>',
         bolts([(-30, -17), (-30, 17), (8, -17), (8, 17)]),
         shine("M-30-20h42"),
     ])), muzzles=(), extra={f"mole_mound{i}": mound_svg(i) for i in range(4)},
     notes="Burrows: its drill spins in the tread frames; dived it shows `mole_mound0..3` (`anim/mole`: `dive`, `surface`, `under`).")


# tk_t18 -- the warden: a heavy healer on four legs, a great emitter ringed by five charge lights.
WARDEN_NODES = [(-14 + 22 * math.cos(math.radians(a)), 22 * math.sin(math.radians(a))) for a in (-144, -72, 0, 72, 144)]

kind(name="warden", kind_id="tk_t18", title="Warden", canvas=136, mover="walk",
     move=lambda f: legs([(14, -16, -1, 0, .45), (14, 16, 1, .5, .45), (-24, -16, -1, .5, -.45), (-24, 16, 1, 0, -.45)], 36, f, 6),
     hull=g("\n".join([
         '<path d="M-44-14l12-18h40l22 14v36l-22 14h-40l-12-18z" fill="url(#foe)"/>',
         '<path d="M30-18l12 8v20l-12 8z" fill="url(#eiron)"/>',
         '<path d="M34-8v16M38-5v10" stroke="#4a4450" stroke-width="1"/>',
         '<circle cx="-14" r="25" fill="url(#eiron)"/>',
         '<circle cx="-14" r="17" fill="#2a1e24" stroke-width="1"/>',
         '<circle cx="-14" r="13" fill="url(#heal)" stroke-width="1" filter="url(#glow)"/>',
         cross(-14, 0, 8, "#fff4f6"),
         "".join(f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="3.4" fill="#3a2a30" stroke-width="1"/>' for x, y in WARDEN_NODES),
         seam("M12-26v52", 1.2),
         bolts([(18, -20), (18, 20), (-36, -16), (-36, 16)], 1.5),
         '<path d="M-30-28h36" stroke="#ffc0a8" stroke-opacity=".5" stroke-width="1.2"/>',
     ])), muzzles=((-14, 0),),
     notes="Heal: five charge lights (`fx/enemy/heal_node`, one over each dark socket) at "
           + ", ".join(f"({x:.0f}, {y:.0f})" for x, y in WARDEN_NODES) + " px, in the order they light; the aura is centred on the emitter.")


# hexel -- a hexagonal launcher walking on six legs; its tube throws capsules ahead along the road.
def hexagon(cx, cy, r):
    return "M" + "L".join(f"{fmt(cx + r * math.cos(math.radians(60 * i + 30)))} {fmt(cy + r * math.sin(math.radians(60 * i + 30)))}" for i in range(6)) + "z"


kind(name="hexel", kind_id="hexel", title="Hexel", canvas=100, mover="walk",
     move=lambda f: legs([(6, -10, -1, 0, .6), (6, 10, 1, .5, .6), (-4, -14, -1, .5, 0), (-4, 14, 1, 0, 0), (-14, -10, -1, 0, -.6), (-14, 10, 1, .5, -.6)], 26, f, 3.4),
     hull=g("\n".join([
         f'<path d="{hexagon(-4, 0, 22)}" fill="url(#foe)"/>',
         f'<path d="{hexagon(-4, 0, 14)}" fill="url(#foe2)" stroke-width="1"/>',
         '<path d="M-8-6h26l4 2v8l-4 2h-26z" fill="url(#eiron)"/>',
         '<path d="M18-5h6v10h-6z" fill="#2a2226"/>',
         '<path d="M20-3.4h4c2 0 3 1.6 3 3.4s-1 3.4-3 3.4h-4z" fill="url(#foe)" stroke-width="1"/>',
         '<path d="M-2-6v12M6-6v12" stroke="#2a2428" stroke-width="1"/>',
         lamp(-14, 0, 2.4),
         '<path d="M-22-8l8-12h12" fill="none" stroke="#ffc0a8" stroke-opacity=".5" stroke-width="1"/>',
     ])), muzzles=((27, 0),),
     notes="Spawn: capsules (`fx/enemy/capsule`) leave its tube; no turret.")


# ---------------------------------------------------------------------------------------------------------
# Writing the files

def part_svg(k, what, inner, pal_=LIVE, comment=""):
    defs = pal(pal_, *ALLPAL) + "\n" + glow(1.4)
    return svg((k.canvas, k.canvas), comment, inner, defs)


def wreck(k, frame):
    """Three frames of the kind's death, all drawn with their shadow: the first fire, the blast, the husk."""
    R = k.canvas / 2
    t = k.turret or ""
    tx, ty = k.turret_at
    mover = k.move(0) if not k.flying else ""
    if frame == 0:
        turret = f'<g transform="translate({fmt(tx)} {fmt(ty)}) rotate(-14)">{t}</g>' if t else ""
        rotors = k.move(1) if k.flying and k.over else ""
        cracks = (f'<path d="M{fmt(-R * .45)} {fmt(-R * .2)}l{fmt(R * .1)} {fmt(R * .12)}-{fmt(R * .07)} {fmt(R * .06)} {fmt(R * .12)} {fmt(R * .08)}'
                  f'M{fmt(R * .1)} {fmt(R * .25)}l-{fmt(R * .04)}-{fmt(R * .12)} {fmt(R * .1)}-{fmt(R * .06)}" fill="none" stroke="#ffb040" stroke-width="1.6" filter="url(#glow)"/>')
        body = "\n".join([
            f'<ellipse cx="3" cy="5" rx="{fmt(R * .7)}" ry="{fmt(R * .55)}" fill="url(#scorch)" stroke="none"/>',
            mover, k.hull, rotors, turret, cracks,
            f'<circle cx="{fmt(-R * .15)}" cy="{fmt(R * .05)}" r="{fmt(R * .3)}" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
            f'<circle cx="{fmt(R * .3)}" cy="{fmt(-R * .15)}" r="{fmt(R * .18)}" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
        ])
        p, note = LIVE, "the hull cracks and the first fire breaks out"
    elif frame == 1:
        turret = (f'<g transform="translate({fmt(tx + R * .25)} {fmt(ty - R * .3)}) rotate(-50) scale(.92)">{t}</g>' if t else "")
        body = "\n".join([
            f'<circle r="{fmt(R * .85)}" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
            f'<g transform="rotate(6) scale(.96)">{mover}{k.hull.replace("url(#foe)", "url(#foe2)")}</g>',
            turret,
            f'<circle cx="-3" cy="3" r="{fmt(R * .5)}" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
            '<g fill="#ffe98a" stroke="none">' + "".join(
                f'<circle cx="{fmt(R * .9 * math.cos(a))}" cy="{fmt(R * .9 * math.sin(a))}" r="1.3"/>'
                for a in (0.3, 1.4, 2.2, 3.3, 4.1, 5.2)) + "</g>",
        ])
        p, note = LIVE, "the blast throws its parts and a fireball round it"
    else:
        turret = f'<g transform="translate({fmt(tx + 2)} {fmt(ty + 3)}) rotate(28)">{t}</g>' if t else ""
        body = "\n".join([
            f'<ellipse cx="3" cy="5" rx="{fmt(R * .85)}" ry="{fmt(R * .7)}" fill="url(#scorch)" stroke="none"/>',
            f'<g transform="rotate(-4)">{mover}{k.hull}</g>', turret,
            f'<circle cx="{fmt(-R * .2)}" cy="{fmt(-R * .1)}" r="{fmt(R * .32)}" fill="url(#smoke)" stroke="none"/>',
            '<g fill="#ff8a2a" stroke="none" filter="url(#glow)">' + "".join(
                f'<circle cx="{fmt(x * R)}" cy="{fmt(y * R)}" r="1.2"/>' for x, y in ((-.3, .1), (.2, -.2), (.05, .3))) + "</g>",
        ])
        p, note = BURNT, "the burnt-out husk that stays on the road"
    defs = pal(p, *ALLPAL) + "\n" + FIRE + SMOKE + SCORCH + "\n" + glow(1.8)
    return svg((k.canvas, k.canvas), f"{k.title} death, frame {frame} of 3: {note}.", g(body), defs)


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


MOVE_WORDS = {"tread": "tracks", "wheel": "wheels", "walk": "legs", "rotor": "rotors", "wake": "jet flames"}


ANIM_EXTRA = {
    "mole": ("  # the mole dives (dust over its body), stays under as a moving mound, and comes up again\n"
             "  - name: dive\n    fps: 8\n    loop: false\n    frames: [world/fx/enemy/burrow_dust, world/enemies/mole_mound0]\n"
             "  - name: under\n    fps: 8\n    frames: [world/enemies/mole_mound0, world/enemies/mole_mound1, world/enemies/mole_mound2, world/enemies/mole_mound3]\n"
             "  - name: surface\n    fps: 8\n    loop: false\n    frames: [world/enemies/mole_mound0, world/fx/enemy/burrow_dust, world/enemies/mole_tread0]\n"),
}


def write_kind(k):
    size = k.canvas / 100
    under = "over" if k.over else "under"
    write(ENEMIES / f"{k.name}.svg", part_svg(k, "body", k.hull, comment=(
        f"{k.title} ({k.kind_id}): its body, {size:g} units across the canvas, facing +x. "
        f"Its {MOVE_WORDS[k.mover]} are the {k.name}_{k.mover} frames, drawn {under} it"
        + (f"; its turret is {k.name}_turret, at ({k.turret_at[0]:g}, {k.turret_at[1]:g}) px" if k.turret else "") + ". " + k.notes)))
    for f in range(4):
        write(ENEMIES / f"{k.name}_{k.mover}{f}.svg", part_svg(k, k.mover, g(k.move(f)), comment=(
            f"{k.title}'s {MOVE_WORDS[k.mover]}, frame {f} of 4; drawn {under} the body.")))
    if k.turret:
        c = k.turret_canvas
        defs = pal(LIVE, *ALLPAL) + "\n" + glow(1.4)
        write(ENEMIES / f"{k.name}_turret.svg", svg((c, c), (
            f"{k.title}'s turret, facing +x; turns about the centre, which sits at ({k.turret_at[0]:g}, {k.turret_at[1]:g}) px on the body. "
            f"Muzzle at " + ", ".join(f"({x:g}, {y:g})" for x, y in k.muzzles) + " px from the centre."), k.turret, defs))
    for f in range(3):
        write(ENEMIES / f"{k.name}_wreck{f}.svg", wreck(k, f))
    for name, text in k.extra.items():
        write(ENEMIES / f"{name}.svg", text)
    frames = ", ".join(f"world/enemies/{k.name}_{k.mover}{i}" for i in range(4))
    wrecks = ", ".join(f"world/enemies/{k.name}_wreck{i}" for i in range(3))
    fps = {"tread": 12, "wheel": 14, "walk": 10, "rotor": 20, "wake": 16}[k.mover]
    anim = (f"# The {k.title.lower()}'s {MOVE_WORDS[k.mover]}: four frames while it moves; its wreck as it dies.\n"
            f"type: AnimationSet\nstates:\n  - name: walk\n    fps: {fps}\n    frames: [{frames}]\n"
            f"  - name: die\n    fps: 12\n    loop: false\n    frames: [{wrecks}]\n")
    anim += ANIM_EXTRA.get(k.name, "")
    write(ANIM / f"{k.name}.yaml", anim)


def doc():
    """docs/enemy-art.md: each kind's sprites and where its parts sit, the effects and the sounds."""
    out = [DOC_HEAD]
    out.append("| kind | art | size (px) | moving part | turret at | muzzle | notes |")
    out.append("|---|---|---|---|---|---|---|")
    for k in KINDS:
        move = f"`{k.name}_{k.mover}0..3` ({'over' if k.over else 'under'} the body)"
        tur = f"`{k.name}_turret` at ({k.turret_at[0]:g}, {k.turret_at[1]:g})" if k.turret else "-"
        muz = "; ".join(f"({x:g}, {y:g})" for x, y in k.muzzles) or "-"
        extra = "".join(f", `{n}`" for n in k.extra)
        out.append(f"| `{k.kind_id}` | `{k.name}`{extra} | {k.canvas} | {move} | {tur} | {muz} | {k.notes} |")
    out.append("\nWeapons for bodies drawn by hand (`brute` carries both; the templates choose):\n")
    out.append("| sprite | on | at | muzzle |")
    out.append("|---|---|---|---|")
    for name, (size, draw, at, muzzles, comment) in PARTS.items():
        muz = "; ".join(f"({x:g}, {y:g})" for x, y in muzzles)
        on = {"brute_rockets": "`tk_t6` brute", "bulwark_cannon": "`tk_t2` bulwark"}[name]
        out.append(f"| `{name}` | {on} | ({at[0]:g}, {at[1]:g}) | {muz} |")
    out.append(DOC_FX)
    for name, text in effects().items():
        what = text.split("<!-- ", 1)[1].split(" -->", 1)[0]
        out.append(f"| `world/fx/enemy/{name}` | {what} |")
    out.append(DOC_SOUND)
    return "\n".join(out) + "\n"


def main():
    for k in KINDS:
        write_kind(k)
    for name, text in effects().items():
        write(FX / f"{name}.svg", text)
    for name, (size, draw, at, muzzles, comment) in PARTS.items():
        write(ENEMIES / f"{name}.svg", svg(size, comment, draw(), pal(LIVE, *ALLPAL) + "\n" + glow(1.4)))
    write(ANIM / "hauler_hatch.yaml", (
        "# The carrier's rear doors: shut while it drives; they open, hold while a crawler is set down, and close.\n"
        "type: AnimationSet\nstates:\n  - name: idle\n    fps: 1\n    frames: [world/enemies/hauler_hatch0]\n"
        "  - name: spawn\n    fps: 8\n    loop: false\n    frames: [world/enemies/hauler_hatch0, world/enemies/hauler_hatch1, "
        "world/enemies/hauler_hatch2, world/enemies/hauler_hatch2, world/enemies/hauler_hatch2, world/enemies/hauler_hatch1, "
        "world/enemies/hauler_hatch0]\n"))
    write(ROOT / "docs/enemy-art.md", doc())
    write(ROOT / "content/scenes/EnemyGallery.yaml", gallery())
    print(f"{len(KINDS)} kinds, {len(effects())} effects")


# ---------------------------------------------------------------------------------------------------------
# Effects of the enemies' weapons and special acts (content/art/world/fx/enemy/)

def effects():
    e = {}
    gl = glow(1.6)
    # machine gun
    e["muzzle"] = svg((30, 22), "An enemy machine gun's flash, pointing +x; its pivot sits at the barrel's end.", "\n".join([
        '<path d="M0-3L12-9 10-3 27 0 10 3 12 9 0 3z" fill="#ff5a2a" fill-opacity=".85" filter="url(#glow)"/>',
        '<path d="M0-1.6L9-4 16 0 9 4 0 1.6z" fill="#fff0b0"/>']), gl, pivot="0.07 0.5", view=(-2, -11, 30, 22))
    e["bullet"] = svg((18, 8), "An enemy bullet in flight along +x: a red-hot slug with a short trail; the pivot is its head.", "\n".join([
        '<path d="M6-1.6L-8 0 6 1.6z" fill="#ff4a2a" fill-opacity=".7" filter="url(#glow)"/>',
        '<ellipse cx="5" rx="3.2" ry="1.6" fill="#ffe0a0" stroke="#8a1a0a" stroke-width=".6"/>']), gl, pivot="0.8 0.5", view=(-9, -4, 18, 8))
    e["bullet_hit"] = svg((26, 26), "Where an enemy bullet strikes: a small red-orange flare and sparks.", "\n".join([
        '<circle r="5" fill="#ff6a2a" fill-opacity=".8" filter="url(#glow)"/>',
        '<path d="M0-11L1.2-1.2 11 0 1.2 1.2 0 11-1.2 1.2-11 0-1.2-1.2z" fill="#ffd080"/>',
        '<circle r="2.2" fill="#fff"/>']), gl)
    # cannon
    e["cannon_flash"] = svg((52, 44), "An enemy cannon's blast, pointing +x, with smoke thrown to the sides; its pivot sits at the muzzle.", "\n".join([
        '<path d="M2-6C10-20 18-18 20-10M2 6C10 20 18 18 20 10" fill="none" stroke="#8a7a78" stroke-opacity=".55" stroke-width="5"/>',
        '<path d="M0-6L16-14 14-5 42 0 14 5 16 14 0 6z" fill="#ff6a1a" fill-opacity=".85" filter="url(#glow)"/>',
        '<path d="M0-3L14-6 26 0 14 6 0 3z" fill="#fff2c0"/>']), glow(2.2), pivot="0.04 0.5", view=(-2, -22, 52, 44))
    e["shell"] = svg((22, 10), "An enemy cannon shell in flight along +x: a dark slug with a glowing base.", "\n".join([
        '<path d="M-4-2L-11 0-4 2z" fill="#ff7a2a" filter="url(#glow)"/>',
        '<path d="M-5-2.6h9l4 2.6-4 2.6h-9z" fill="url(#ebarrel)" stroke="#16080a" stroke-width="1"/>']),
        LIVE["ebarrel"] + gl)
    e["shell_hit"] = svg((64, 64), "An enemy shell bursting: a fireball in a ring of dust and flying sparks.", "\n".join([
        '<circle r="26" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
        '<circle r="22" fill="none" stroke="#d8b090" stroke-opacity=".45" stroke-width="4"/>',
        '<g fill="#ffe98a">' + "".join(f'<circle cx="{fmt(28 * math.cos(a))}" cy="{fmt(28 * math.sin(a))}" r="1.4"/>' for a in (0.2, 1.3, 2.5, 3.4, 4.4, 5.5)) + "</g>",
        '<circle r="7" fill="#fff"/>']), FIRE + glow(2.4))
    # rocket
    e["rocket"] = svg((40, 16), "An enemy rocket in flight along +x: an iron body, red fins and nose, the flame of its motor. The pivot is the body's middle.", g("\n".join([
        '<path d="M-12-2.5L-22 0-12 2.5z" fill="#ffb040" stroke="none" filter="url(#glow)"/>',
        '<path d="M-12-3.2h18l6 3.2-6 3.2h-18z" fill="url(#eiron)"/>',
        '<path d="M6-3.2l6 3.2-6 3.2z" fill="url(#foe)"/>',
        '<path d="M-12-3.2l-3-3.6h5l3 3.6zM-12 3.2l-3 3.6h5l3-3.6z" fill="url(#foe)" stroke-width="1"/>'])),
        LIVE["eiron"] + LIVE["foe"] + gl, pivot="0.55 0.5", view=(-22, -8, 40, 16))
    e["rocket_flash"] = svg((40, 28), "A rocket leaving its tube: the flash at the mouth and the back-blast; pivot at the tube's mouth, pointing +x.", "\n".join([
        '<path d="M0 0L-14-10-8 0-14 10z" fill="#b8a8a0" fill-opacity=".55" filter="url(#glow)"/>',
        '<path d="M0-4L14-8 22 0 14 8 0 4z" fill="#ff8a2a" fill-opacity=".85" filter="url(#glow)"/>',
        '<circle cx="3" r="3.5" fill="#fff2c0"/>']), gl, pivot="0.4 0.5", view=(-16, -14, 40, 28))
    e["rocket_hit"] = svg((56, 56), "An enemy rocket bursting: a bright core, a ring of flame and four spikes.", "\n".join([
        '<circle r="22" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
        '<path d="M0-24L3-3 24 0 3 3 0 24-3 3-24 0-3-3z" fill="#ffcf6a" fill-opacity=".9"/>',
        '<circle r="6" fill="#fff"/>']), FIRE + glow(2))
    # laser
    e["laser"] = svg((64, 16), "An enemy laser beam along +x, stretched along x from its left end: a white core in a red glow. Uniform along its length.", "\n".join([
        '<rect y="-5" width="64" height="10" fill="#ff2a3a" fill-opacity=".5" filter="url(#blur)"/>',
        '<rect y="-2.2" width="64" height="4.4" fill="#ff6a5a"/>',
        '<rect y="-1" width="64" height="2" fill="#fff4f0"/>']),
        '<filter id="blur" x="0" y="-1" width="1" height="3"><feGaussianBlur stdDeviation="0 2"/></filter>', pivot="0 .5", view=(0, -8, 64, 16))
    e["laser_hit"] = svg((36, 36), "Where an enemy laser meets its target: a red flare and a white-hot core.", "\n".join([
        '<circle r="9" fill="#ff2a3a" fill-opacity=".7" filter="url(#glow)"/>',
        '<path d="M0-15L1.5-1.5 15 0 1.5 1.5 0 15-1.5 1.5-15 0-1.5-1.5z" fill="#ffb0a0"/>',
        '<circle r="3.4" fill="#fff"/>']), glow(2))
    # bomb
    e["bomb"] = svg((22, 16), "The bomber's bomb, falling nose first along +x: an iron casing, red fins.", g("\n".join([
        '<path d="M-7-3.6l-3-3h-3v13.2h3l3-3z" fill="url(#foe)" stroke-width="1"/>',
        '<path d="M-8-4.5h12c4 0 6 2 6 4.5s-2 4.5-6 4.5h-12z" fill="url(#eiron)"/>',
        '<path d="M-4-4.5v9" stroke="#ff6a2a" stroke-width="1.2"/>',
        '<path d="M-6-3h12" stroke="#b0a8b4" stroke-opacity=".6" stroke-width="1"/>'])), LIVE["eiron"] + LIVE["foe"])
    # healing
    e["heal_aura"] = svg((200, 200), "A healer's aura: a ring of red light of one unit radius (scaled by its range), drawn additive while it heals.", "\n".join([
        '<circle r="92" fill="url(#aura)"/>',
        '<circle r="94" fill="none" stroke="#ff5a7a" stroke-opacity=".75" stroke-width="4" filter="url(#glow)"/>',
        '<circle r="84" fill="none" stroke="#ffb0c0" stroke-opacity=".35" stroke-width="1.5" stroke-dasharray="6 10"/>',
        '<g fill="#ff8aa0" fill-opacity=".55">' + "".join(
            f'<path transform="translate({fmt(70 * math.cos(a))} {fmt(70 * math.sin(a))})" d="M-2-6h4v4h4v4h-4v4h-4v-4h-4v-4h4z"/>'
            for a in (0.4, 1.45, 2.5, 3.55, 4.6, 5.65)) + "</g>"]),
        '<radialGradient id="aura"><stop offset=".55" stop-color="#ff2a5a" stop-opacity="0"/><stop offset="1" stop-color="#ff2a5a" stop-opacity=".35"/></radialGradient>' + glow(2.5))
    e["heal_pulse"] = svg((60, 60), "A heal reaching an enemy: a soft red pulse round a bright cross; grows and fades.", "\n".join([
        '<circle r="26" fill="none" stroke="#ff6a8a" stroke-opacity=".7" stroke-width="3" filter="url(#glow)"/>',
        '<path d="M-4-12h8v8h8v8h-8v8h-8v-8h-8v-8h8z" fill="url(#heal)" stroke="#7a0a2a" stroke-width="1.2"/>']),
        LIVE["heal"] + glow(2))
    e["heal_node"] = svg((14, 14), "One charge light of the warden's heal: lit as the next heal charges.", lamp(0, 0, 4, "heal"),
                         LIVE["heal"] + glow(1.5))
    # jamming
    e["jam_beam"] = svg((64, 12), "A jammer's beam along +x, stretched from its left end: a magenta crackle of static.", "\n".join([
        '<rect y="-3.5" width="64" height="7" fill="#e040d0" fill-opacity=".35" filter="url(#blur)"/>',
        '<path d="M0 0L4-2.5 8 1.5 12-2 16 2.5 20-1.5 24 2 28-2.5 32 1.5 36-2 40 2.5 44-1.5 48 2 52-2.5 56 1.5 60-2 64 0" fill="none" stroke="#ffb8f4" stroke-width="1.4"/>',
        '<rect y="-.6" width="64" height="1.2" fill="#fff"/>']),
        '<filter id="blur" x="0" y="-1" width="1" height="3"><feGaussianBlur stdDeviation="0 1.6"/></filter>', pivot="0 .5", view=(0, -6, 64, 12))
    e["jam_hit"] = svg((40, 40), "Over a jammed gun: crackling magenta static in a broken ring.", "\n".join([
        '<circle r="15" fill="none" stroke="#ff6af0" stroke-width="2.4" stroke-dasharray="7 5" filter="url(#glow)"/>',
        '<path d="M-10-6l5 2-3 4 6 1-2 5M8-9l-2 5 5 1-4 5" fill="none" stroke="#fff0fc" stroke-width="1.4"/>',
        '<circle r="4" fill="url(#jam)"/>']), LIVE["jam"] + glow(1.6))
    # hacking
    e["hack_field"] = svg((200, 200), "A hacker's radar field: a sweep of acid-green light of one unit radius (scaled by its range), drawn additive while on.", "\n".join([
        '<circle r="94" fill="url(#field)"/>',
        '<path d="M0 0L94 0A94 94 0 0 0 66.5 -66.5z" fill="url(#sweep)"/>',
        '<circle r="94" fill="none" stroke="#b8ff4a" stroke-opacity=".7" stroke-width="3" filter="url(#glow)"/>',
        '<circle r="62" fill="none" stroke="#b8ff4a" stroke-opacity=".3" stroke-width="1.2"/>',
        '<circle r="31" fill="none" stroke="#b8ff4a" stroke-opacity=".3" stroke-width="1.2"/>',
        '<path d="M-94 0H94M0-94V94" stroke="#b8ff4a" stroke-opacity=".18" stroke-width="1"/>']),
        '<radialGradient id="field"><stop offset=".3" stop-color="#6aff2a" stop-opacity="0"/><stop offset="1" stop-color="#6aff2a" stop-opacity=".12"/></radialGradient>'
        '<linearGradient id="sweep" x2="0" y2="1"><stop stop-color="#b8ff4a" stop-opacity=".05"/><stop offset="1" stop-color="#d8ff8a" stop-opacity=".4"/></linearGradient>' + glow(2.5))
    e["hack_mark"] = svg((36, 36), "Over a hacked gun: a green glitch of skewed bars and a warning eye.", "\n".join([
        '<path d="M-14-8h10v3h-10zM2-12h12v3H2zM-8 6h16v3H-8zM4 12h8v2H4z" fill="#b8ff4a" fill-opacity=".8" filter="url(#glow)"/>',
        '<path d="M-9 0c4-6 14-6 18 0-4 6-14 6-18 0z" fill="#1a2a10" stroke="#d8ff8a" stroke-width="1.4"/>',
        '<circle r="2.8" fill="url(#hack)"/>']), LIVE["hack"] + glow(1.4))
    # shield bomb
    e["shield_bomb"] = svg((30, 30), "A shield bomb left on the road: a squat iron puck with a red pulsing lamp; drawn with its shadow.", g("\n".join([
        '<ellipse cx="2" cy="3" rx="12" ry="11" fill="#000" stroke="none" opacity=".35"/>',
        '<circle r="11" fill="url(#eiron)"/>',
        '<path d="M-11 0h22M0-11v22" stroke="#2a2428" stroke-width="1.2"/>',
        '<circle r="5" fill="url(#foe)"/>',
        lamp(0, 0, 2.4, "core"),
        shine("M-7-7a10 10 0 0 1 10-3")])), LIVE["eiron"] + LIVE["foe"] + LIVE["core"] + glow(1.5))
    e["shield_bubble"] = svg((120, 120), "The shield a shield bomb raises: a dome of red-orange light with hex cells; drawn additive, turned at random.", "\n".join([
        '<circle r="54" fill="url(#dome)"/>',
        '<circle r="55" fill="none" stroke="#ffa060" stroke-opacity=".85" stroke-width="3" filter="url(#glow)"/>',
        '<g fill="none" stroke="#ffc8a0" stroke-opacity=".35" stroke-width="1">' + "".join(
            f'<path transform="translate({fmt(x)} {fmt(y)})" d="M-8 0l4-7h8l4 7-4 7h-8z"/>'
            for x, y in [(0, 0), (12, 7), (-12, 7), (12, -7), (-12, -7), (0, 14), (0, -14), (24, 0), (-24, 0), (24, 14), (-24, -14), (24, -14), (-24, 14), (12, 21), (-12, -21), (12, -21), (-12, 21), (36, 7), (-36, -7), (36, -7), (-36, 7), (0, 28), (0, -28)]) + "</g>",
        '<ellipse cx="-20" cy="-26" rx="16" ry="7" fill="#fff" fill-opacity=".22" transform="rotate(-30 -20 -26)"/>']),
        '<radialGradient id="dome"><stop offset=".5" stop-color="#ff5a1a" stop-opacity=".08"/><stop offset="1" stop-color="#ff7a2a" stop-opacity=".45"/></radialGradient>' + glow(2.5))
    e["shield_burst"] = svg((120, 120), "A shield bomb bursting: shards of the dome flung out in a bright ring.", "\n".join([
        '<circle r="50" fill="none" stroke="#ffb070" stroke-width="6" stroke-opacity=".8" filter="url(#glow)"/>',
        '<g fill="#ffc890" fill-opacity=".8">' + "".join(
            f'<path transform="rotate({a}) translate(46 0)" d="M0-4l10 4-10 4-3-4z"/>' for a in range(0, 360, 30)) + "</g>",
        '<circle r="18" fill="url(#fire)" stroke="none" filter="url(#glow)"/>']), FIRE + glow(3))
    # burrowing
    e["burrow_dust"] = svg((80, 80), "Dust thrown up where the mole dives or comes up: a ring of brown clods and a dusty cloud; drawn under it.", "\n".join([
        '<circle r="30" fill="url(#dust)"/>',
        '<g fill="#8a6a4a" stroke="#3a2818" stroke-width="1">' + "".join(
            f'<ellipse cx="{fmt(26 * math.cos(a))}" cy="{fmt(26 * math.sin(a))}" rx="{3 + (i % 3)}" ry="{2.4 + (i % 2)}"/>'
            for i, a in enumerate([0.1, 0.8, 1.6, 2.3, 3.0, 3.8, 4.5, 5.3, 5.9])) + "</g>"]),
        '<radialGradient id="dust"><stop stop-color="#b8906a" stop-opacity=".75"/><stop offset=".7" stop-color="#9a7654" stop-opacity=".45"/><stop offset="1" stop-color="#7a5a3a" stop-opacity="0"/></radialGradient>')
    e["burrow_hole"] = svg((56, 56), "The hole the mole leaves: a dark pit with a rim of broken ground lit from the upper left.", "\n".join([
        '<ellipse rx="24" ry="21" fill="#6a4a30" stroke="#2a1a10" stroke-width="1.4"/>',
        '<ellipse cx="1.5" cy="1.5" rx="17" ry="14" fill="url(#pit)"/>',
        '<path d="M-20-10a24 21 0 0 1 30-11" fill="none" stroke="#c8a07a" stroke-width="2" stroke-opacity=".7"/>']),
        '<radialGradient id="pit"><stop stop-color="#000"/><stop offset=".8" stop-color="#1a0e06"/><stop offset="1" stop-color="#3a2414"/></radialGradient>')
    # spawning
    e["capsule"] = svg((28, 16), "A hexel's capsule in flight along +x: a red pod with a glowing band and a short flame.", g("\n".join([
        '<path d="M-7-2.5L-14 0-7 2.5z" fill="#ffb040" stroke="none" filter="url(#glow)"/>',
        '<path d="M-8-5h12c4 0 7 2.5 7 5s-3 5-7 5h-12l-2-2.5v-5z" fill="url(#foe)"/>',
        '<path d="M-2-5v10" stroke="#ffd06a" stroke-width="1.6"/>',
        shine("M-6-3.4h9")])), LIVE["foe"] + gl, view=(-14, -8, 28, 16))
    e["capsule_open"] = svg((48, 48), "A capsule landing and opening: its shell split in petals round a flash.", g("\n".join([
        '<circle r="14" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
        "".join(f'<path transform="rotate({a})" d="M8-4l12-2 2 6-2 6-12-2z" fill="url(#foe)"/>' for a in (0, 90, 180, 270))])),
        LIVE["foe"] + FIRE + gl)
    e["spawn_ring"] = svg((64, 64), "Where a child is set down: a red ring on the road that opens out and fades.", "\n".join([
        '<circle r="26" fill="none" stroke="#ff5a3a" stroke-opacity=".8" stroke-width="3" filter="url(#glow)"/>',
        '<circle r="20" fill="none" stroke="#ffb090" stroke-opacity=".4" stroke-width="1.4" stroke-dasharray="4 5"/>']), glow(2))
    # exploding on death
    e["boomer_blast"] = svg((160, 160), "A boomer's burst: a ring of red fire with a white-hot heart, reaching the guns round it.", "\n".join([
        '<circle r="60" fill="url(#fire)" stroke="none" filter="url(#glow)"/>',
        '<circle r="70" fill="none" stroke="#ff7a3a" stroke-opacity=".7" stroke-width="8" filter="url(#glow)"/>',
        '<g fill="#ffe98a">' + "".join(f'<circle cx="{fmt(74 * math.cos(a))}" cy="{fmt(74 * math.sin(a))}" r="2"/>' for a in [i * 0.7 for i in range(9)]) + "</g>"]),
        FIRE + glow(3.5))
    return e


def gallery():
    """A scene with every kind drawn on a battle map as it is met, firing, with the effects beside them."""
    out = ["# Every armed and special enemy kind on the desert map, as it is met in battle: moving parts animated,",
           "# turrets turned, muzzles flashing, and a row of the effects of their weapons and special acts. Written",
           "# by tools/enemy-art.py; in the driver: `scene EnemyGallery`, `step 0.5`, `shot FILE`.",
           "objects:",
           "  CameraRig:",
           "    position: [0, 0, -20]",
           "    children:",
           "      Main:",
           "        Camera: {orthoSize: 5.76}",
           "        CameraManager: {id: main}",
           "        CameraFit: {resolution: [1280, 720]}",
           "  Map: {base: maps/map01}"]
    cols = 6
    place = lambda i: (-8.7 + (i % cols) * 2.9, 4.3 - (i // cols) * 2.2)
    for i, k in enumerate(KINDS):
        x, y = place(i)
        layer = "Air" if k.flying else "Units"
        sh = "[0.35, -0.45, 0.01]" if k.flying else "[0.03, -0.05, 0.01]"
        aim = (-25, 15, 35, -10, 20, 0)[i % 6]
        out += [f"  {k.name.capitalize()}:", f"    position: [{x:.2f}, {y:.2f}, 0]", "    children:",
                f'      Shadow: {{position: {sh}, Sprite: {{image: "world/enemies/{k.name}#shadow", sortingLayer: Shadow}}}}']
        if k.mover != "wake":
            out.append(f'      MoveShadow: {{position: {sh}, Sprite: {{image: "world/enemies/{k.name}_{k.mover}0#shadow", sortingLayer: Shadow}}}}')
        order = 3 if k.over else 0
        out.append(f"      Move: {{Sprite: {{image: world/enemies/{k.name}_{k.mover}0, sortingLayer: {layer}, order: {order}}}, "
                   f"Animator: {{set: anim/{k.name}, initial: walk}}}}")
        out.append(f"      Hull: {{Sprite: {{image: world/enemies/{k.name}, sortingLayer: {layer}, order: 1}}}}")
        if k.name == "warden":
            for j, (nx, ny) in enumerate(WARDEN_NODES[:3]):
                out.append(f"      Node{j}: {{position: [{nx / 100:.3f}, {-ny / 100:.3f}, 0], Sprite: {{image: world/fx/enemy/heal_node, sortingLayer: {layer}, order: 2, blend: additive}}}}")
        if k.name == "hauler":
            out.append(f"      Hatch: {{Sprite: {{image: world/enemies/hauler_hatch2, sortingLayer: {layer}, order: 2}}}}")
        flash = {"tread": "muzzle"}.get(k.mover, "muzzle")
        if k.name in ("siege", "juggernaut", "titan"):
            flash = "cannon_flash"
        if k.name == "rocketeer":
            flash = "rocket_flash"
        if k.turret:
            tx, ty = k.turret_at
            out += [f"      Turret:", f"        position: [{tx / 100:.3f}, {-ty / 100:.3f}, 0]", f"        rotation: {aim}", "        children:",
                    f'          Shadow: {{position: [0.03, -0.05, 0.005], Sprite: {{image: "world/enemies/{k.name}_turret#shadow", sortingLayer: Shadow, order: 1}}}}',
                    f"          Pic: {{Sprite: {{image: world/enemies/{k.name}_turret, sortingLayer: {layer}, order: 2}}}}"]
            if k.name not in ("jammer", "hacker"):
                mx, my = k.muzzles[0]
                out.append(f"          Flash: {{position: [{mx / 100:.3f}, {-my / 100:.3f}, 0], Sprite: {{image: world/fx/enemy/{flash}, sortingLayer: Effects, blend: additive}}}}")
        elif k.kind_id in ("pl_t3", "jyrex"):
            mx, my = k.muzzles[0]
            out.append(f"      Flash: {{position: [{mx / 100:.3f}, {-my / 100:.3f}, 0], Sprite: {{image: world/fx/enemy/muzzle, sortingLayer: Effects, blend: additive}}}}")
    # the brute and the bulwark, drawn before, with the weapons they carry
    for j, (name, part, shield) in enumerate([("Brute", "brute_rockets", False), ("Bulwark", "bulwark_cannon", True)]):
        x, y = place(len(KINDS) + j)
        at = PARTS[part][2]
        mx, my = PARTS[part][3][0]
        out += [f"  {name}:", f"    position: [{x:.2f}, {y:.2f}, 0]", "    children:",
                '      Shadow: {position: [0.03, -0.05, 0.01], Sprite: {image: "world/enemies/brute#shadow", sortingLayer: Shadow}}',
                "      Move: {Sprite: {image: world/enemies/brute_walk0, sortingLayer: Units}, Animator: {set: anim/brute, initial: walk}}",
                "      Hull: {Sprite: {image: world/enemies/brute, sortingLayer: Units, order: 1}}"]
        if shield:
            out.append("      Shield: {Sprite: {image: world/enemies/brute_shield, sortingLayer: Units, order: 2, blend: additive}}")
        out += ["      Weapon:", f"        position: [{at[0] / 100:.3f}, {-at[1] / 100:.3f}, 0]", "        rotation: 12", "        children:",
                f'          Shadow: {{position: [0.03, -0.05, 0.005], Sprite: {{image: "world/enemies/{part}#shadow", sortingLayer: Shadow, order: 1}}}}',
                f"          Pic: {{Sprite: {{image: world/enemies/{part}, sortingLayer: Units, order: 3}}}}",
                f"          Flash: {{position: [{mx / 100:.3f}, {-my / 100:.3f}, 0], Sprite: {{image: world/fx/enemy/{'rocket_flash' if shield is False else 'cannon_flash'}, sortingLayer: Effects, blend: additive}}}}"]
    fx = [("heal_aura", -8.2, -4.6, 0.55, True), ("heal_pulse", -8.2, -4.6, 1, True), ("hack_field", -5.6, -4.6, 0.55, True),
          ("hack_mark", -5.6, -4.6, 1, False), ("jam_hit", -3.2, -4.9, 1.2, True), ("shield_bomb", -1.2, -4.6, 1.2, False),
          ("shield_bubble", -1.2, -4.6, 1, True), ("burrow_hole", 1.0, -4.7, 1.2, False), ("burrow_dust", 1.0, -4.7, 1.1, False),
          ("capsule_open", 2.8, -4.4, 1.2, True), ("capsule", 3.6, -4.9, 1.4, False), ("shell_hit", 5.0, -4.5, 1, True),
          ("rocket_hit", 6.4, -4.9, 1, True), ("laser_hit", 7.6, -4.4, 1.2, True), ("bullet_hit", 8.4, -4.9, 1.4, True),
          ("spawn_ring", 2.8, -4.4, 1.2, True)]
    for j, (name, x, y, sc, add) in enumerate(fx):
        blend = ", blend: additive" if add else ""
        out.append(f"  Fx{j}: {{position: [{x}, {y}, 0], scale: {sc}, Sprite: {{image: world/fx/enemy/{name}, sortingLayer: Effects, order: {j}{blend}}}}}")
    out += ["  Beam0: {position: [-4.3, -4.2, 0], rotation: -20, Sprite: {image: world/fx/enemy/jam_beam, sortingLayer: Effects, blend: additive, size: [1.1, 0.12]}}",
            "  Beam1: {position: [6.2, -4.0, 0], rotation: -15, Sprite: {image: world/fx/enemy/laser, sortingLayer: Effects, blend: additive, size: [1.4, 0.16]}}",
            "  Shot0: {position: [4.6, -5.2, 0], rotation: 10, Sprite: {image: world/fx/enemy/rocket, sortingLayer: Effects}}",
            "  Shot1: {position: [5.6, -5.4, 0], Sprite: {image: world/fx/enemy/shell, sortingLayer: Effects}}",
            "  Shot2: {position: [7.9, -5.3, 0], Sprite: {image: world/fx/enemy/bullet, sortingLayer: Effects}}",
            "  Shot3: {position: [8.6, -4.2, 0], rotation: -90, Sprite: {image: world/fx/enemy/bomb, sortingLayer: Effects}}"]
    return "\n".join(out) + "\n"


DOC_HEAD = """# Enemy art

The armed and special enemy kinds are drawn by `tools/enemy-art.py`, which writes their SVGs under
`content/art/world/enemies/` and `content/art/world/fx/enemy/`, their animation sets `content/data/anim/<art>.yaml`
and this page; edit the script and run it again rather than the files it writes.

Every kind is drawn at the size it is met in battle (body scale 1, 100 logical px to the world unit), facing +x,
lit from the upper left. Its sprites, all in the `world` atlas under `world/enemies/`:

- `<art>`: the body (hull), pivot in the centre; it and its turret and moving frames have `#shadow` copies.
- `<art>_<part>0..3`: the moving part, on the same canvas and pivot as the body: `tread` (tracks), `wheel`,
  `walk` (legs) and `wake` (jet flames, no shadow) go under the body, `rotor` over it.
- `<art>_turret`: the turret with its weapon, on a canvas of its own centred on its turning axis; place it at
  "turret at" on the body (logical px from the body's centre, y down as in the picture: world y is minus that).
  "Muzzle" is the barrel's tip in the turret's own px (the weapon's `posAttack`); a kind without a turret fires
  from that point of its body.
- `<art>_wreck0..2`: the death, on the body's canvas: the first fire, the blast, the burnt husk that stays
  (shadow drawn in). `anim/<art>` plays `walk` on the moving part and `die` on the wreck.

Sizes: at 1280x720 a world unit is about 62 pixels, so the light tank's hull is some 40 px long, the mid tanks 50
to 60 and the heavies 70 to 80; `tests/art` holds every kind to at least 0.6 units across and to an outline of
its own.

## Kinds
"""
DOC_FX = """
## Effects

Under `world/fx/enemy/`. Beams (`laser`, `jam_beam`) stretch along x from their left end; flashes pivot on the
muzzle and point +x; auras and fields (`heal_aura`, `hack_field`) have a radius of one world unit at scale 1, so a
template scales them by the range they cover; `rocket`, `bomb` and `capsule` have `#shadow` copies.

| sprite | what it shows |
|---|---|"""
DOC_SOUND = """
## Sounds

Recipes in `content/audio/sfx/`, levelled with the rest (`tools/audio-report.sh`); each plays by its own name.

| sound | when | level |
|---|---|---|
| `enemy_mg` | an enemy machine gun fires (light tank, gunship) | -4 |
| `enemy_cannon` | an enemy cannon fires (siege tank, juggernaut, titan) | -1 |
| `enemy_rocket` | a rocket leaves an enemy tube (rocketeer) | -2 |
| `laser_one_shoots` | an enemy laser fires (lancer) | -3 |
| `strong_shoots` | the jyrex fires (our heavy gun's shot) | 0 |
| `bomb_drop` | the bomber lets a bomb go | 0 |
| `enemy_heal` | a healer's pulse (mender, warden) | -8 |
| `enemy_jam` | a jammer's burst of beams | -5 |
| `hack_scan` | a hacker's radar switches on | -6 |
| `hack` | a gun is hacked | 0 |
| `enemy_spawn` | the carrier sets a crawler down, or a capsule opens | -5 |
| `capsule_launch` | a hexel throws a capsule | -5 |
| `burrow_dive` | the mole digs in | -5 |
| `burrow_up` | the mole breaks the surface | -4 |
| `shield_up` | a shield bomb raises its dome | -6 |
| `shield_break` | the dome bursts (with `enemies_explosive_1`) | -3 |
| `boomer_explode` | a boomer bursts on death | 1 |
"""


if __name__ == "__main__":
    sys.exit(main())
