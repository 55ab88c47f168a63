#!/usr/bin/env python3
"""Writes content/art/gunintro/*.svg: the large pictures of the new-gun board, one per gun. Each stands
the gun's top-level battlefield art (mount, head and barrel) on a lit platform; a gun without battlefield
art shows its card, enlarged. Run it again after changing the guns' art; the output is checked in."""
import re
from pathlib import Path

ART = Path(__file__).resolve().parent.parent / "content" / "art"
OUT = ART / "gunintro"

# gun id -> (mount, head, barrel or None, accent colour) in world/guns, or a card picture
GUNS = {
    "miniGun": ("minigun_base4", "minigun4", "minigun4_barrel", "#ffb347"),
    "sMiniGun": ("superminigun_base4", "superminigun4", "superminigun4_barrel", "#ff7a45"),
    "laserGun": ("laser_base4", "laser4", None, "#35ffd0"),
    "lightningGun": ("lightning_base4", "lightning4", None, "#8fb8ff"),
    "rocketGun": ("rocketgun_base4", "rocketgun4", "rocketgun4_barrel", "#ff6a5a"),
    "lightBombGun": ("lightbomb_base4", "lightbomb4", None, "#fff27a"),
    "burnGun": ("burngun_base4", "burngun4", None, "#ff8a3a"),
    "slowlyGun": ("slowlygun_base4", "slowlygun4", None, "#7fe0ff"),
    "sRocketGun": ("srocketgun_base4", "srocketgun4", "srocketgun4_barrel", "#ff6a5a"),
    "sLightGun": ("slightgun_base4", "slightgun4", "slightgun4_barrel", "#fff27a"),
}
CARDS = {
    "healGun": ("menus/card_heal", "#6cff9a"),
}

W, H = 420, 300


def inner(path: Path, prefix: str):
    """The picture's viewBox and body with its ids prefixed, so that several can share one file."""
    text = path.read_text()
    head = re.search(r"<svg[^>]*>", text).group(0)
    vb = re.search(r'viewBox="([^"]+)"', head).group(1)
    body = text[text.index(head) + len(head):text.rindex("</svg>")]
    body = re.sub(r"<!--.*?-->", "", body, flags=re.S)
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", body)
    body = re.sub(r'href="#([^"]+)"', lambda m: f'href="#{prefix}{m.group(1)}"', body)
    return [float(v) for v in vb.split()], body


def nested(path: Path, prefix: str, cx: float, cy: float, scale: float, rotate: float = 0, pivot=None):
    (x, y, w, h), body = inner(path, prefix)
    # Place the picture's own origin (or its pivot) at (cx, cy), scaled and turned about it.
    return (f'<g transform="translate({cx} {cy}) rotate({rotate}) scale({scale})">'
            f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{x} {y} {w} {h}" overflow="visible">{body}</svg></g>')


def backdrop(accent: str) -> str:
    rays = "".join(
        f'<path d="M{W/2} 190 L{W/2 + 260 * __import__("math").cos(a / 12 * 6.2832):.1f} {190 + 260 * __import__("math").sin(a / 12 * 6.2832):.1f} '
        f'L{W/2 + 260 * __import__("math").cos((a + 0.35) / 12 * 6.2832):.1f} {190 + 260 * __import__("math").sin((a + 0.35) / 12 * 6.2832):.1f}z" fill="{accent}" opacity=".07"/>'
        for a in range(12))
    grid = "".join(f'<path d="M{x} 0V{H}" stroke="#8fd4ff" stroke-opacity=".06"/>' for x in range(0, W + 1, 30))
    grid += "".join(f'<path d="M0 {y}H{W}" stroke="#8fd4ff" stroke-opacity=".06"/>' for y in range(0, H + 1, 30))
    return f"""<defs>
  <radialGradient id="bgGlow" cx=".5" cy=".62" r=".62"><stop stop-color="{accent}" stop-opacity=".45"/><stop offset=".45" stop-color="#173a5c" stop-opacity=".55"/><stop offset="1" stop-color="#07111d" stop-opacity="0"/></radialGradient>
  <linearGradient id="bgBack" x2="0" y2="1"><stop stop-color="#0d2236"/><stop offset="1" stop-color="#050b14"/></linearGradient>
  <linearGradient id="padTop" x2="0" y2="1"><stop stop-color="#5b7186"/><stop offset="1" stop-color="#27333f"/></linearGradient>
  <radialGradient id="padLight" cx=".5" cy=".5" r=".5"><stop stop-color="{accent}" stop-opacity=".75"/><stop offset="1" stop-color="{accent}" stop-opacity="0"/></radialGradient>
</defs>
<rect width="{W}" height="{H}" rx="18" fill="url(#bgBack)"/>
{grid}
{rays}
<rect width="{W}" height="{H}" rx="18" fill="url(#bgGlow)"/>
<ellipse cx="{W/2}" cy="238" rx="150" ry="38" fill="#02060b" opacity=".6"/>
<ellipse cx="{W/2}" cy="226" rx="142" ry="36" fill="#1a232d" stroke="#0a0f15" stroke-width="3"/>
<ellipse cx="{W/2}" cy="218" rx="142" ry="36" fill="url(#padTop)" stroke="#0a0f15" stroke-width="3"/>
<ellipse cx="{W/2}" cy="218" rx="118" ry="28" fill="none" stroke="{accent}" stroke-width="2.5" stroke-opacity=".8" stroke-dasharray="14 8"/>
<ellipse cx="{W/2}" cy="214" rx="120" ry="34" fill="url(#padLight)"/>
<rect x="1.5" y="1.5" width="{W-3}" height="{H-3}" rx="17" fill="none" stroke="{accent}" stroke-opacity=".55" stroke-width="3"/>
<path d="M24 14H120M{W-24} 14H{W-120}M24 {H-14}H90M{W-24} {H-14}H{W-90}" stroke="{accent}" stroke-width="4" stroke-linecap="round" opacity=".8"/>"""


def write(name: str, content: str, note: str):
    OUT.joinpath(f"{name}.svg").write_text(
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
        f"<!-- {note} Written by tools/gun-intro.py. -->\n{content}\n</svg>\n")


def main():
    OUT.mkdir(exist_ok=True)
    guns = ART / "world" / "guns"
    for gun, (mount, head, barrel, accent) in GUNS.items():
        parts = [backdrop(accent)]
        parts.append(nested(guns / f"{mount}.svg", "m_", W / 2, 182, 1.7))
        turn = -32
        if barrel:
            parts.append(nested(guns / f"{barrel}.svg", "b_", W / 2, 176, 1.1 * 1.49, turn))
        parts.append(nested(guns / f"{head}.svg", "h_", W / 2, 176, 1.1 * 1.49, turn))
        write(gun, "\n".join(parts), f"The {gun} at its top level on the introduction platform.")
    for gun, (card, accent) in CARDS.items():
        parts = [backdrop(accent), nested(ART / f"{card}.svg", "c_", W / 2, 160, 2.6)]
        write(gun, "\n".join(parts), f"The {gun}'s card on the introduction platform.")
    OUT.joinpath("atlas.yaml").write_text(
        "# The large pictures of the new-gun board, one per gun (tools/gun-intro.py writes them), at once and a half\n"
        "# their size to stay sharp on wide screens.\nscale: 1.5\npadding: 2\n")


if __name__ == "__main__":
    main()
