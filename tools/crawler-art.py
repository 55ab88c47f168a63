#!/usr/bin/env python3
"""Draws Baron Crawler's sprites into content/art/bosses/crawler/.

The boss is built of parts that the template moves on their own bones: the body (three carapace segments),
the head with its mouth frames, six legs, two claws, two back plates that break off, and what it leaves on the
field (holes, dirt, eggs, its wreck). Everything faces down (+y of the picture, -y of the world): the body's
front is where it looks at rotation 0. Light from the upper left. Run it again after an edit; the SVGs are
what the build reads.
"""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "art", "world", "bosses", "crawler")

DEFS = """<defs>
<linearGradient id="foe" x2="1" y2="1"><stop stop-color="#ff8466"/><stop offset=".5" stop-color="#c62c2c"/><stop offset="1" stop-color="#5a0a16"/></linearGradient>
<linearGradient id="foe2" x2="1" y2="1"><stop stop-color="#e0604e"/><stop offset=".6" stop-color="#8e1a22"/><stop offset="1" stop-color="#3e0610"/></linearGradient>
<linearGradient id="iron" x2="1" y2="1"><stop stop-color="#8d8694"/><stop offset=".5" stop-color="#4a4450"/><stop offset="1" stop-color="#1a161c"/></linearGradient>
<linearGradient id="iron2" x2="0" y2="1"><stop stop-color="#a49eac"/><stop offset="1" stop-color="#2a262e"/></linearGradient>
<radialGradient id="eye"><stop stop-color="#fffbd0"/><stop offset=".5" stop-color="#ffd040"/><stop offset="1" stop-color="#e06010"/></radialGradient>
<radialGradient id="acid"><stop stop-color="#f8ffd0"/><stop offset=".45" stop-color="#b8f040"/><stop offset="1" stop-color="#3c8a10"/></radialGradient>
<radialGradient id="lava"><stop stop-color="#fff6c8"/><stop offset=".4" stop-color="#ffa030"/><stop offset="1" stop-color="#c02a08"/></radialGradient>
<radialGradient id="pit"><stop stop-color="#050304"/><stop offset=".55" stop-color="#1c1210"/><stop offset=".8" stop-color="#4a3426"/><stop offset="1" stop-color="#6e5236" stop-opacity="0"/></radialGradient>
<radialGradient id="soil"><stop stop-color="#8a6a48"/><stop offset=".7" stop-color="#5c4430"/><stop offset="1" stop-color="#3a2a1c" stop-opacity="0"/></radialGradient>
<radialGradient id="egg" cx=".38" cy=".34"><stop stop-color="#ffe4c8"/><stop offset=".45" stop-color="#d8a070"/><stop offset="1" stop-color="#6a3a22"/></radialGradient>
<radialGradient id="yolk"><stop stop-color="#fff0a0"/><stop offset=".6" stop-color="#ff7a30" stop-opacity=".8"/><stop offset="1" stop-color="#ff3010" stop-opacity="0"/></radialGradient>
<filter id="glow" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="2"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>
<filter id="soft" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="6"/></filter>
<filter id="blur3" x="-1" y="-1" width="3" height="3"><feGaussianBlur stdDeviation="3"/></filter>
</defs>"""

STROKE = '<g stroke="#16080a" stroke-width="2" stroke-linejoin="round" stroke-linecap="round">'


def svg(name, w, h, note, body, pivot=None, ox=None, oy=None):
    ox = -w / 2 if ox is None else ox
    oy = -h / 2 if oy is None else oy
    piv = f' data-pivot="{pivot}"' if pivot else ""
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{ox} {oy} {w} {h}"{piv}>\n'
            f"<!-- {note} -->\n{DEFS}\n{body}\n</svg>\n")
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(text)


def body():
    # Abdomen at the back (top of the picture), thorax in the middle; the head sits on its own sprite below.
    s = ['<ellipse cx="10" cy="14" rx="112" ry="138" fill="#000" opacity=".45" filter="url(#soft)"/>', STROKE]
    # abdomen: a broad ridged shell
    s.append('<path d="M0-136C62-136 104-96 108-40 110 4 84 34 46 44H-46C-84 34-110 4-108-40-104-96-62-136 0-136z" fill="url(#foe)"/>')
    for y, wd in ((-104, 64), (-72, 88), (-40, 96), (-8, 86), (20, 62)):
        s.append(f'<path d="M{-wd}{y}Q0 {y + 16} {wd}{y}" fill="none" stroke="#3e0610" stroke-width="3"/>')
    # spine spikes
    for y in (-118, -86, -54, -22):
        s.append(f'<path d="M-8 {y}L0 {y - 20}L8 {y}z" fill="url(#iron2)"/>')
    # thorax: iron collar with two vents
    s.append('<path d="M-70 30H70L82 60 66 96H-66L-82 60z" fill="url(#iron)"/>')
    s.append('<path d="M-52 48h30v34h-30zM22 48h30v34h-30z" fill="#2a1a1e"/>')
    for x in (-48, -40, -32, 26, 34, 42):
        s.append(f'<path d="M{x} 52v26" stroke="#ff6a3a" stroke-width="2.4" stroke-opacity=".8"/>')
    # side sockets where the legs meet the body
    for x, y in ((-84, -20), (-86, 24), (-76, 66), (84, -20), (86, 24), (76, 66)):
        s.append(f'<circle cx="{x}" cy="{y}" r="11" fill="url(#iron2)"/>')
    s.append('<path d="M-60-120C-30-132 20-134 54-120" fill="none" stroke="#ffc0a8" stroke-opacity=".45" stroke-width="4"/>')
    s.append("</g>")
    svg("body", 260, 300, "Baron Crawler's body: ridged abdomen and iron thorax, facing down; legs meet it at the six sockets.",
        "\n".join(s), ox=-130, oy=-160)


def head(name, mouth, charge):
    s = [STROKE]
    s.append('<path d="M-58-30H58L64 6C60 40 30 62 0 64-30 62-60 40-64 6z" fill="url(#foe2)"/>')
    s.append('<path d="M-40-22h80l4 14h-88z" fill="url(#iron)"/>')
    for x in (-30, -16, 16, 30):
        r = 7 if abs(x) > 20 else 5.5
        s.append(f'<circle cx="{x}" cy="6" r="{r}" fill="url(#eye)" filter="url(#glow)"/>')
    if mouth == "shut":
        s.append('<path d="M-22 36Q0 50 22 36L14 52H-14z" fill="#2a0a0e"/>')
    else:
        s.append('<path d="M-28 30Q0 44 28 30L22 60Q0 74-22 60z" fill="#1a0406"/>')
        fill = "url(#lava)" if charge == "lava" else "url(#acid)"
        s.append(f'<ellipse cx="0" cy="48" rx="{16 if charge else 10}" ry="{11 if charge else 7}" fill="{fill}" filter="url(#glow)"/>')
    # mandible stubs
    s.append('<path d="M-44 34l-10 22 16-6zM44 34l10 22-16-6z" fill="url(#iron2)"/>')
    s.append('<path d="M-46-24C-20-30 20-30 44-24" fill="none" stroke="#ffc0a8" stroke-opacity=".4" stroke-width="3"/>')
    s.append("</g>")
    svg(name, 150, 120, "Baron Crawler's head, facing down: four eyes, the mouth " + mouth + ".", "\n".join(s), ox=-75, oy=-40)


def leg():
    # A leg pointing +x from its hip at the left edge: thigh up and out, shin bending down to a claw tip.
    s = ['<path d="M4 0L60-10 112 10" fill="none" stroke="#000" stroke-opacity=".35" stroke-width="16" filter="url(#blur3)" transform="translate(6 8)"/>',
         STROKE,
         '<path d="M0-9L58-20 64-6 4 9z" fill="url(#foe)"/>',
         '<circle cx="61" cy="-13" r="9" fill="url(#iron2)"/>',
         '<path d="M62-20L112 6 118 18 106 14 56-6z" fill="url(#iron)"/>',
         '<path d="M112 6l12 16-14-4z" fill="#d8d0dc"/>',
         '<path d="M8-6L54-15" fill="none" stroke="#ffc0a8" stroke-opacity=".45" stroke-width="2.4"/>',
         "</g>"]
    svg("leg", 136, 60, "One of Baron Crawler's legs, from its hip (the pivot, at the left) outward along +x.",
        "\n".join(s), pivot="0.04 0.5", ox=-6, oy=-30)


def claw():
    # A great pincer hanging down from its joint (the pivot, at the top).
    s = ['<path d="M0 4C12 40 14 80 0 120" fill="none" stroke="#000" stroke-opacity=".35" stroke-width="22" filter="url(#blur3)" transform="translate(6 6)"/>',
         STROKE,
         '<circle cx="0" cy="0" r="14" fill="url(#iron2)"/>',
         '<path d="M-14 6L14 4 22 56 4 64-10 56z" fill="url(#foe)"/>',
         '<path d="M4 60L26 70 20 118 8 132 10 100-4 70z" fill="url(#iron)"/>',
         '<path d="M-8 60L-24 76-20 112-10 122-12 96 0 72z" fill="url(#iron)"/>',
         '<path d="M8 132l-2-12 6-4zM-10 122l0-10-6 2z" fill="#e8e0ec"/>',
         '<path d="M-6 10L10 50" fill="none" stroke="#ffc0a8" stroke-opacity=".45" stroke-width="3"/>',
         "</g>"]
    svg("claw", 64, 150, "A claw of Baron Crawler, hanging down from its joint (the pivot, at the top).",
        "\n".join(s), pivot="0.5 0.12", ox=-32, oy=-18)


def plate():
    s = [STROKE,
         '<path d="M-40-26L38-30 46 0 34 26-36 30-46 2z" fill="url(#iron)"/>',
         '<path d="M-30-14L28-18M-32 2H32M-28 16L26 14" fill="none" stroke="#1a161c" stroke-width="2.4"/>',
         '<circle cx="-34" cy="-20" r="3.4" fill="#cfc8d4"/><circle cx="34" cy="-22" r="3.4" fill="#cfc8d4"/>',
         '<circle cx="-30" cy="22" r="3.4" fill="#cfc8d4"/><circle cx="28" cy="20" r="3.4" fill="#cfc8d4"/>',
         '<path d="M-38-24L36-28" fill="none" stroke="#e8e0ec" stroke-opacity=".5" stroke-width="2.4"/>',
         "</g>"]
    svg("plate", 100, 70, "A riveted armour plate on Baron Crawler's back; it breaks off as the boss weakens.", "\n".join(s))


def hole():
    s = ['<ellipse cx="0" cy="0" rx="92" ry="80" fill="url(#soil)"/>',
         '<ellipse cx="2" cy="4" rx="64" ry="54" fill="url(#pit)"/>',
         STROKE.replace('stroke-width="2"', 'stroke-width="1.4"')]
    for i in range(14):
        a = i / 14 * 2 * math.pi + 0.3
        r = 66 + (i % 3) * 8
        x, y = r * math.cos(a), r * 0.86 * math.sin(a)
        sz = 7 + (i * 5) % 6
        light = "#a88a66" if math.cos(a - 3.9) > 0 else "#5c4430"
        s.append(f'<path d="M{x - sz:.1f} {y:.1f}l{sz * 0.7:.1f}-{sz * 0.8:.1f} {sz:.1f} {sz * 0.3:.1f} {-sz * 0.2:.1f} {sz:.1f}z" fill="{light}"/>')
    s.append("</g>")
    svg("hole", 200, 180, "A crawler hole: a dark pit ringed with thrown-up rubble; it never turns.", "\n".join(s))


def dirt(name, k):
    s = [f'<ellipse cx="0" cy="0" rx="{70 + 18 * k}" ry="{60 + 15 * k}" fill="url(#soil)" opacity=".9"/>',
         STROKE.replace('stroke-width="2"', 'stroke-width="1.4"')]
    n = 16
    for i in range(n):
        a = i / n * 2 * math.pi + k * 0.4
        r = 40 + 22 * k + (i % 4) * 6
        x, y = r * math.cos(a), r * 0.9 * math.sin(a)
        sz = 9 + (i * 7 + k * 3) % 8
        light = "#b8966e" if math.cos(a - 3.9) > 0 else "#6a5038"
        s.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{sz}" ry="{sz * 0.7:.1f}" fill="{light}"/>')
    s.append("</g>")
    svg(name, 240, 220, "Earth thrown up while Baron Crawler digs, frame " + str(k) + ".", "\n".join(s))


def egg(name, big):
    rx, ry = (30, 38) if big else (22, 28)
    s = [f'<ellipse cx="5" cy="6" rx="{rx}" ry="{ry * 0.7}" fill="#000" opacity=".4" filter="url(#blur3)"/>',
         STROKE,
         f'<ellipse cx="0" cy="0" rx="{rx}" ry="{ry}" fill="url(#egg)"/>',
         f'<ellipse cx="0" cy="{ry * 0.15:.1f}" rx="{rx * 0.55:.1f}" ry="{ry * 0.55:.1f}" fill="url(#yolk)" stroke="none"/>',
         f'<path d="M{-rx * 0.6:.1f}{-ry * 0.3:.1f}q{rx * 0.3:.1f} {ry * 0.2:.1f} {rx * 0.2:.1f} {ry * 0.6:.1f}M{rx * 0.5:.1f}{-ry * 0.5:.1f}q{-rx * 0.3:.1f} {ry * 0.3:.1f} 0 {ry * 0.7:.1f}" fill="none" stroke="#8a2a1a" stroke-width="1.6"/>',
         f'<ellipse cx="{-rx * 0.35:.1f}" cy="{-ry * 0.45:.1f}" rx="{rx * 0.22:.1f}" ry="{ry * 0.14:.1f}" fill="#fff" opacity=".55" stroke="none"/>',
         "</g>"]
    w, h = 2 * rx + 20, 2 * ry + 20
    svg(name, w, h, "A Crawler egg" + (" (the big one, two hatchlings)" if big else "") + ", veined and glowing from within.", "\n".join(s))


def shell():
    s = [STROKE,
         '<ellipse cx="0" cy="0" rx="14" ry="18" fill="url(#egg)"/>',
         '<path d="M0 18q-6 10 0 20q6-10 0-20" fill="#ffb040" stroke="none" filter="url(#glow)"/>',
         "</g>"]
    svg("shell", 40, 64, "A Crawler egg in flight, up along its way; a slime trail behind it.", "\n".join(s), ox=-20, oy=-24)


def glob(name, grad, note):
    s = [f'<ellipse cx="0" cy="6" rx="9" ry="16" fill="{grad}" opacity=".5" filter="url(#glow)"/>',
         STROKE.replace('stroke-width="2"', 'stroke-width="1.4"'),
         f'<ellipse cx="0" cy="0" rx="10" ry="13" fill="{grad}" filter="url(#glow)"/>',
         '<ellipse cx="-3" cy="-5" rx="3" ry="2" fill="#fff" opacity=".7" stroke="none"/>',
         "</g>"]
    svg(name, 40, 56, note, "\n".join(s))


def lava_lane():
    s = ['<linearGradient id="lane" x2="0" y2="1"><stop stop-color="#ff5020" stop-opacity=".7"/><stop offset="1" stop-color="#ff2010" stop-opacity="0"/></linearGradient>',
         '<rect x="-20" y="0" width="40" height="200" fill="url(#lane)"/>',
         '<path d="M-20 0v200M20 0v200" stroke="#ffb060" stroke-opacity=".8" stroke-width="2" stroke-dasharray="10 8"/>']
    svg("lava_lane", 40, 200, "The lava jet's warning: a fading red lane from the mouth straight ahead (the pivot, at the top).",
        "\n".join(s), pivot="0.5 0", ox=-20, oy=0)


def charge():
    s = ['<circle r="26" fill="url(#acid)" opacity=".75" filter="url(#glow)"/>',
         '<circle r="36" fill="none" stroke="#d8ff70" stroke-opacity=".6" stroke-width="3" stroke-dasharray="6 6"/>']
    svg("charge", 90, 90, "The glow in Baron Crawler's mouth as it fills for a spit.", "\n".join(s))


def wreck():
    s = ['<ellipse cx="6" cy="10" rx="120" ry="140" fill="#000" opacity=".5" filter="url(#soft)"/>',
         STROKE,
         '<path d="M0-126C58-126 96-90 100-40 102 0 80 30 44 40L20 60-10 48-46 40C-80 30-100 0-98-40-94-90-58-126 0-126z" fill="#3a2a2c"/>',
         '<path d="M-60 40H60L70 70 56 110H-50L-70 66z" fill="#2a2428"/>',
         '<path d="M-30-90l20 30-14 26 24 30M40-70l-16 40 18 30" fill="none" stroke="#ff7a30" stroke-opacity=".8" stroke-width="3"/>',
         '<path d="M-86-10l-40 20M-80 40l-44 14M84-14l46 10M80 36l40 26" stroke="#2a2428" stroke-width="9"/>',
         "</g>",
         '<ellipse cx="-10" cy="-30" rx="40" ry="30" fill="#ff6a20" opacity=".25" filter="url(#soft)"/>']
    svg("wreck", 300, 320, "Baron Crawler's burnt husk, legs charred to stumps and embers in its cracks.", "\n".join(s))


def main():
    os.makedirs(OUT, exist_ok=True)
    body()
    head("head", "shut", None)
    head("head_open", "open", None)
    head("head_acid", "open", "acid")
    head("head_lava", "open", "lava")
    leg()
    claw()
    plate()
    hole()
    for k in range(3):
        dirt(f"dirt{k}", k)
    egg("egg", False)
    egg("egg_big", True)
    shell()
    glob("spit", "url(#acid)", "An acid glob of Baron Crawler's spit, flying up.")
    glob("lava", "url(#lava)", "A gob of lava from Baron Crawler's jet, flying up.")
    lava_lane()
    charge()
    wreck()


if __name__ == "__main__":
    main()
