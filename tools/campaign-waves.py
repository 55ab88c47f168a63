#!/usr/bin/env python3
"""Writes the wave tables of stages 11 to 80 (content/data/Normal/DataSpawnMap<n>.yaml), but for the bosses'.

Stages above 10 are fought on a map drawn from 3 to 10, so every kind here walks or flies a way that all of
those maps have. Each world of ten stages leans on its own kinds (WORLDS below) over a mix of the rest, and
grows through its ten stages; the enemy scaling of the battle multiplies health by the stage band (x1.2 from
stage 20 up to x2.4 from 70), so the tables carry the health before that factor and their growth is smoothed
across the band steps. The output is content like any other and is checked in: run this again after changing
the worlds, the curve or the tuning table, and check the result with tools/campaign-sim.py.

    tools/campaign-waves.py            writes the tables
    tools/campaign-waves.py --print    lists each stage's waves, enemies and health without writing
"""
import argparse
import math
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "content" / "data" / "Normal"

# Health and the seconds between two rows of a kind in a column.
KINDS = {
    "tk_s0": (40, 0.7), "tk_s1": (55, 0.7), "tk_s2": (90, 0.8), "fleas": (30, 0.5), "pl_t1": (80, 0.9),
    "tk_t0": (110, 0.9), "hooves": (150, 0.9), "tk_t1": (160, 1.0), "pl_t2": (160, 1.1), "tk_t4": (220, 1.0),
    "hexel": (220, 1.5), "tk_t3": (240, 1.1), "pl_t3": (300, 1.4), "tk_t5": (320, 1.6),
    "tk_t7": (380, 1.5), "tk_t6": (450, 1.3), "tk_t9": (480, 1.6), "tk_t8": (520, 1.6), "pl_t4": (520, 2.0),
    "tk_t2": (600, 1.7), "tk_t12": (700, 1.2), "tk_t13": (850, 1.4), "tk_t10": (900, 2.0), "tk_t14": (1000, 1.0),
    "tk_t11": (1100, 3.0), "tk_t15": (1300, 3.0), "tk_t17": (1400, 1.5), "tk_t18": (1800, 2.0),
    "tk_t16": (2200, 3.5), "tk_t20": (4200, 4.0),
}
LIGHT = ["tk_s2", "tk_t1", "tk_t4", "hooves", "tk_t0", "tk_t3", "fleas", "tk_s1"]
MEDIUM = ["tk_t6", "tk_t2", "tk_t8", "tk_t12", "tk_t3", "tk_t5"]
HEAVY = ["tk_t11", "tk_t15", "tk_t16", "tk_t14", "tk_t18", "tk_t10", "tk_t13"]
AIR = ["pl_t1", "pl_t2", "pl_t3", "pl_t4"]
SPEED = {"fleas": 1.8, "hooves": 1.5, "tk_s0": 1.4, "tk_s1": 1.3, "tk_s2": 1.25, "tk_t4": 1.2, "tk_t12": 1.3,
         "tk_t0": 1.0}


# How much harder a kind is to stop than its health says, measured with the campaign simulation (a column of
# two a wave through a stage of the forty): fliers take a road of their own, which the guns beside the ground
# roads cover less; the heavy armed kinds wreck the guns that face them; the mender heals its column.
DANGER = {"pl_t1": 3, "pl_t2": 4, "pl_t3": 5, "pl_t4": 6, "tk_t5": 1.5, "tk_t15": 6, "tk_t11": 8, "tk_t16": 8,
          "tk_t18": 8, "tk_t20": 10}


def weight(kind):
    """What a kind weighs against the table's health beside its own: its danger, and for fast kinds the
    shorter time they stay in range."""
    return DANGER.get(kind, 1.0) * max(1.0, (SPEED.get(kind, 0.9) / 0.9) ** 1.2)


# name, what the world brings, its own kinds (light ones open its waves, the rest carry them)
WORLDS = {
    2: ("canyon", "air raids: gunships and bombers in wings",
        ["pl_t2", "pl_t3", "pl_t4", "tk_t8"]),
    3: ("ice", "armoured columns: bulwarks and juggernauts kept alive by menders",
        ["tk_t2", "tk_t16", "tk_t5", "tk_t14"]),
    4: ("forest", "swarms: carriers, hexels and fleas by the score, sprinters dropping shields",
        ["fleas", "hexel", "tk_t10", "tk_t12"]),
    5: ("jungle", "from below: moles, boomers and wardens",
        ["tk_t17", "tk_t13", "tk_t18", "tk_t4"]),
    6: ("lava", "electronic war: jammers, hackers and lancers turning the guns off and against the player",
        ["tk_t7", "tk_t9", "tk_t8", "tk_t3"]),
    7: ("toxic", "siege: siege tanks, rocketeers and brutes out of range, titans behind them",
        ["tk_t11", "tk_t15", "tk_t6", "tk_t20"]),
    8: ("crystal", "everything at once",
        ["tk_t20", "tk_t18", "pl_t4", "tk_t9", "tk_t17", "tk_t12"]),
}
# Kinds that hit the guns hard or take long to bring down: only from the second third of a battle.
LATE = {"pl_t4", "tk_t11", "tk_t13", "tk_t15", "tk_t16", "tk_t18", "tk_t20"}
# Stages that close a world with a wall: from the middle of the battle their waves carry these kinds beside
# the world's own (armour that outlasts guns of low rank, rocketeers that wreck
# them, bombers over the air road), so a player who never upgraded past the first world loses there.
WALLS = {40: ["tk_t16", "tk_t15", "pl_t4", "tk_t2"]}
# The stages of the bosses: their tables are written by hand with the boss, and this tool leaves them alone;
# what it would make for them (a strong ramp of regular kinds) is only listed.
BOSS_STAGES = {20: "the first spider", 30: "the crawler", 45: "the second spider", 55: "CyperTron",
               70: "the alien ship"}


def band(stage):
    """The health factor the battle gives the stage (the enemy scaling's stage band)."""
    if stage >= 70: return 2.4
    if stage >= 50: return 2.0
    if stage >= 40: return 1.7
    if stage >= 30: return 1.5
    if stage >= 20: return 1.2
    return 1.0


# Health of the whole table after the band factor, as a multiple of stage 10's (110,000 before the ramp of
# the waves): a smooth curve, and per-stage corrections found with the campaign simulation (stages 31 to 40
# a third above what a player who never upgrades past stage 10 still wins). From stage 57 the world map asks
# for every star of every earlier stage, so each stage must be won at very hard without a life lost by a
# player with every gun at its last rank: stages 57 to 60 come down to that, and from 61, where very hard
# adds another 30 %, the stages stay level at what such a player holds, and lower again in the last world,
# whose kinds all come at once.
BASE_HEALTH = 110000
TUNING = {
    11: 1.0, 12: 1.08, 13: 1.08, 14: 1.112, 15: 1.201, 16: 1.297, 17: 1.061, 18: 1.093, 19: 1.18, 20: 1.274,
    21: 1.376, 22: 1.486, 23: 1.396, 24: 1.396, 25: 1.396, 26: 1.312, 27: 0.993, 28: 0.993, 29: 1.072,
    30: 1.072, 31: 1.309, 32: 1.348, 33: 1.388, 34: 1.388, 35: 1.388, 36: 1.304, 37: 1.343, 38: 1.343,
    39: 1.204, 40: 1.204, 41: 0.691, 42: 0.691, 43: 0.546, 44: 0.546, 45: 0.562, 46: 0.579, 47: 0.596,
    48: 0.56, 49: 0.56, 50: 0.577, 51: 0.594, 52: 0.612, 53: 0.661, 54: 0.621, 55: 0.64, 56: 0.64, 57: 0.614,
    58: 0.58, 59: 0.543, 60: 0.506, 61: 0.45, 62: 0.445, 63: 0.441, 64: 0.436, 65: 0.432, 66: 0.428, 67: 0.424,
    68: 0.42, 69: 0.416, 70: 1.165, 71: 0.341, 72: 0.338, 73: 0.336, 74: 0.334, 75: 0.332, 76: 0.329,
    77: 0.327, 78: 0.325, 79: 0.323, 80: 0.4,
}


def strength(stage):
    return 0.9 + 0.03 * (stage - 11)


def waves_of(stage):
    return min(20, 12 + (stage - 10) // 9)


def wave_share(w, count):
    """Share of the table's health sent in wave w: a rise through the battle (the battle's own ramp adds 6 %
    health a wave on top), the last wave the heaviest. The first waves are light: they meet only the guns the
    starting money builds, which is the same at every level, while hard and very hard send them down every
    road at once and half or twice as strong again."""
    weights = [0.45 + 2.2 * (i / max(1, count - 1)) ** 1.2 for i in range(count)]
    weights[-1] *= 1.15
    return weights[w] / sum(weights)


def group(kind, hp, rng, first=False):
    """A column of the kind worth that much health; none when it would not be worth one of them (a wave's
    first column always has one)."""
    count = round(hp / (KINDS[kind][0] * weight(kind)))
    t = KINDS[kind][1] * rng.uniform(0.9, 1.1)
    wait = 0 if first else rng.choice([2, 3, 3, 4])
    if count < 1 and not first:
        return None
    return {"enemyID": kind, "count": max(1, count), "pathIndex": -1, "timeSpawn": round(t, 1),
            "timeSpawnGroup": wait}


def make_stage(stage):
    rng = random.Random(1000 + stage)
    world = (stage - 1) // 10 + 1
    own = WORLDS[world][2]
    count = waves_of(stage)
    total = BASE_HEALTH * strength(stage) * TUNING.get(stage, 1.0) / band(stage)
    boss = stage in BOSS_STAGES
    finale = stage == 80
    waves = []
    for w in range(count):
        f = w / max(1, count - 1)
        hp = total * wave_share(w, count)
        parts = []  # (kind, share)
        light_own = [k for k in own if KINDS[k][0] <= 250 and k != "jyrex"]
        parts.append((rng.choice(light_own) if light_own and w % 2 == 0 else rng.choice(LIGHT), 0.22))
        # The world's heavier kinds come in from the second third of the battle.
        carried = [k for k in own if f >= 0.3 or k not in LATE] or own
        parts.append((carried[w % len(carried)], 0.30 if f > 0.15 else 0.18))
        parts.append((rng.choice(MEDIUM), 0.22))
        if w % 2 == 1 or world == 2:
            fliers = [k for k in (AIR if world != 2 else own[:3]) if f >= 0.3 or k not in LATE]
            parts.append((rng.choice(fliers), 0.12))
        if f >= 0.3:
            parts.append((rng.choice(HEAVY), 0.16 + 0.12 * f))
        if (boss or finale or world == 8) and f >= 0.6:
            parts.append(("tk_t20", 0.10 + (0.15 if w == count - 1 else 0)))
        if stage in WALLS and f >= 0.5:
            parts += [(kind, 0.14) for kind in WALLS[stage]]
        if world >= 4 and w % 3 == 2:
            parts.append((rng.choice(["tk_t5", "tk_t18", "tk_t12"]), 0.08))
        weight = sum(s for _, s in parts)
        groups = []
        for i, (kind, share) in enumerate(parts):
            g = group(kind, hp * share / weight, rng, first=(i == 0))
            if g is None:
                continue
            if groups and groups[-1]["enemyID"] == kind:
                groups[-1]["count"] += g["count"]
            else:
                groups.append(g)
        # A wave holds at most 90 enemies: the lightest group gives way first.
        while sum(g["count"] for g in groups) > 90:
            g = max(groups, key=lambda g: g["count"])
            g["count"] = max(1, g["count"] - 1)
        waves.append(groups)
    return waves


def header(stage):
    world = (stage - 1) // 10 + 1
    name, brings, _ = WORLDS[world]
    lines = [f"# Stage {stage}: the {name} world, {brings}."]
    if stage in BOSS_STAGES:
        lines.append(f"# The stage of {BOSS_STAGES[stage]}: until it comes, regular kinds, with a titan column in its last")
        lines.append("# waves wherever they are heavy enough for one.")
    if stage == 80:
        lines.append("# The finale: every regular kind at its hardest, with a titan column in its last waves wherever")
        lines.append("# they are heavy enough for one.")
    lines += ["# Written by tools/campaign-waves.py; fought on a map drawn from 3 to 10.",
              "# Each group is [enemyID, count, pathIndex, timeSpawn, timeSpawnGroup]: `count` enemies of `enemyID` on",
              "# path `pathIndex` of their kind (-1: drawn at random), in rows as wide as the road has lanes; `timeSpawn`",
              "# seconds before each row, `timeSpawnGroup` more before the group.",
              "type: DataSpawnEnemy",
              "waves:"]
    return lines


def write(stage, waves):
    out = header(stage)
    for w, groups in enumerate(waves):
        out.append(f"  - groups:  # wave {w + 1}")
        for g in groups:
            # A group is a row of its values, which the content check parses in a third of the time the
            # same group written with its keys takes.
            out.append("      - [%s, %d, -1, %.1f, %d]" % (g["enemyID"], g["count"], g["timeSpawn"], g["timeSpawnGroup"]))
    (OUT / f"DataSpawnMap{stage}.yaml").write_text("\n".join(out) + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--print", action="store_true", help="list the stages instead of writing them")
    a = ap.parse_args()
    for stage in range(11, 81):
        if stage in BOSS_STAGES and not a.print:
            continue  # the boss stages' tables are written with their bosses, by hand
        waves = make_stage(stage)
        if a.print:
            n = sum(g["count"] for gs in waves for g in gs)
            hp = sum(g["count"] * KINDS[g["enemyID"]][0] for gs in waves for g in gs)
            print(f"stage {stage:2d}: {len(waves)} waves, {n:4d} enemies, health {hp:7d} x{band(stage)} = {hp * band(stage):8.0f}")
        else:
            write(stage, waves)


if __name__ == "__main__":
    main()
