#!/usr/bin/env python3
"""Draws the VIP ladder's badges into content/art/ui/vip/, one per level (vip0 .. vip14).

Each badge is the steel-shield VIP mark in the metal of its level: iron for level 0, then bronze, silver,
gold, jade, ruby, sapphire and prism, two levels to a metal. The higher level of a metal has a five-point
crown and wings, and every badge carries its level number on the face, so two badges tell apart at a glance
even at 36 pixels in a leaderboard row. Light from the upper left. Run it again after an edit; the SVGs are
what the build reads.
"""
import os

out = os.path.join(os.path.dirname(__file__), "..", "content", "art", "ui", "vip")
os.makedirs(out, exist_ok=True)
# tier: (name, rim light, rim mid, rim dark, face top, face bottom, face edge, number colour)
tiers = [
    ("iron",     "#b8c0c8", "#6b7580", "#2a3038", "#3a434d", "#161b21", "#0b0f14", "#c9d2da"),
    ("bronze",   "#ffd3a0", "#c0773a", "#5a2c0c", "#7a3f18", "#2e1406", "#1c0c02", "#ffd3a0"),
    ("silver",   "#ffffff", "#aebdca", "#46525e", "#3c6f98", "#12263c", "#07121e", "#f4f8fb"),
    ("gold",     "#fff1a0", "#f0b429", "#7a4a04", "#a3231f", "#3e0806", "#240402", "#fff1a0"),
    ("jade",     "#d8fff0", "#3fcf9a", "#0d5a40", "#0f6b5a", "#032820", "#011610", "#d8fff0"),
    ("ruby",     "#ffd0d4", "#e8404e", "#5e0810", "#2a2f3a", "#0c0e14", "#050608", "#ffc2c8"),
    ("sapphire", "#d4ecff", "#3f8cff", "#0a2a6e", "#e8eef6", "#8fa2b8", "#3a4a60", "#0a2a6e"),
    ("prism",    "#ffffff", "#c59cff", "#4a1c8a", "#ff7ad9", "#5a3cff", "#220a50", "#ffffff"),
]
def tier(level):
    return 0 if level == 0 else (level + 1) // 2
shield = "M-17-13h34v10c0 14-8 21-17 26-9-5-17-12-17-26z"
face = "M-13-9.5h26v6.5c0 11-6 16.5-13 20.5-7-4-13-9.5-13-20.5z"
for level in range(15):
    t = tier(level)
    name, rl, rm, rd, ft, fb, fe, num = tiers[t]
    second = level > 0 and level % 2 == 0  # the higher level of its metal
    parts = []
    # Wings for the higher level of each metal, behind the shield.
    if second:
        wing = "M15-9C19-10 22-13 23.5-17 24-10 21-4 16-2zM15 0C19 0 22-2 23.5-5 23 1 20 6 14 8z"
        for sx in (1, -1):
            parts.append(f'<path d="{wing}" transform="scale({sx} 1)" fill="url(#r)" stroke="{rd}" stroke-width="1.1" stroke-linejoin="round"/>')
    parts.append(f'<path d="{shield}" fill="#000" opacity=".3" transform="translate(1.5 2.5)"/>')
    parts.append(f'<path d="{shield}" fill="url(#r)" stroke="#10161d" stroke-width="1.6" stroke-linejoin="round"/>')
    parts.append(f'<path d="{face}" fill="url(#f)" stroke="{fe}" stroke-width="1.2"/>')
    # The crown: none at level 0, three points from the first metal on, five on the higher level.
    if level > 0:
        if second:
            crown = "M-15-13l-2-10 6 4 5-7 6 6 6-6 5 7 6-4-2 10z"
        else:
            crown = "M-13-13l-2-9 7 4 8-8 8 8 7-4-2 9z"
        parts.append(f'<path d="{crown}" fill="url(#r)" stroke="{rd}" stroke-width="1.5" stroke-linejoin="round"/>')
        parts.append(f'<circle cy="-17" r="2" fill="{ft if t != 6 else rm}" stroke="#10161d" stroke-width=".8"/>')
    parts.append('<path d="M-11-7h7" stroke="#fff" stroke-opacity=".45" stroke-width="1.5" stroke-linecap="round"/>')
    size = 17 if level < 10 else 15
    parts.append(f'<text y="{10.5 if level < 10 else 10}" text-anchor="middle" font-family="Play, DejaVu Sans, sans-serif" font-weight="bold" '
                 f'font-size="{size}" fill="{num}" stroke="{fe}" stroke-width="2.4" stroke-linejoin="round" paint-order="stroke">{level}</text>')
    svg = f'''<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="-24 -24 48 48">
<!-- VIP level {level}: a {name} shield{"" if level == 0 else " crowned in " + name}{", winged" if second else ""}, its number on the face. -->
<defs>
  <linearGradient id="r" x2="1" y2="1"><stop stop-color="{rl}"/><stop offset=".5" stop-color="{rm}"/><stop offset="1" stop-color="{rd}"/></linearGradient>
  <linearGradient id="f" x2="0" y2="1"><stop stop-color="{ft}"/><stop offset="1" stop-color="{fb}"/></linearGradient>
</defs>
''' + "\n".join(parts) + "\n</svg>\n"
    open(f"{out}/vip{level}.svg", "w").write(svg)
