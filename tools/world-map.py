#!/usr/bin/env python3
"""Writes content/templates/map/world_map.yaml: the world map's content with its eight worlds of ten
stages each, their grounds and props, and the stage nodes along a winding trail. Run it again after
changing the worlds below; the output is content like any other and is checked in."""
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


def node_xy(k, rng):
    x = LEFT + (k - 1) * STEP + rng.randint(-24, 24)
    y = 300 + 92 * math.sin(k * 0.95) + rng.randint(-12, 12)
    return int(x), int(y)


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
                "        Image: {color: \"%se0\", colorBottom: \"%se0\", raycastTarget: false}" % (top, bottom),
                "        children:"]
        for i in range(7):
            px = rng.randint(0, x1 - x0 - 320)
            py = rng.randint(90, 560)
            s = rng.uniform(1.0, 2.2)
            out.append("          Patch%d: {RectTransform: {anchor: topLeft, anchoredPosition: [%d, %d], sizeDelta: [%d, %d]}, "
                       "Image: {image: map/blotch, color: \"%s\", raycastTarget: false}}" % (i + 1, px, py, 320 * s, 200 * s, PATCH[i % 2]))
        for i in range(14):
            prop = props[i % len(props)]
            px = rng.randint(30, x1 - x0 - 90)
            # props keep off the trail's band and the bottom bar
            py = rng.choice([rng.randint(170, 200), rng.randint(470, 505)])
            size = rng.randint(54, 92)
            out.append("          Prop%d: {RectTransform: {anchor: topLeft, anchoredPosition: [%d, %d], sizeDelta: [%d, %d]}, "
                       "Image: {image: %s, preserveAspect: true, raycastTarget: false}}" % (i + 1, px, py, size, size, prop))
        out += ["          Edge:",
                "            RectTransform: {anchor: stretchLeft, pivot: [0, 0.5], sizeDelta: [6, 0]}",
                "            Image: {color: \"#4cc3ee40\", raycastTarget: false}",
                "          Plate:",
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
    Path(__file__).resolve().parent.parent.joinpath("content/templates/map/world_map.yaml").write_text("\n".join(out) + "\n")


main()
