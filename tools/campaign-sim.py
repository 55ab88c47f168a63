#!/usr/bin/env python3
"""The campaign played by a simulated player, for balance work.

A fresh player plays stage after stage with the driver's autoplay bot. Before every battle the player goes
through the menus (the menu gallery's gun inventory and hero boards, tapped like a player would) and spends
the gold and energy the battles really paid: the next gun unlock, the cheapest rank of a gun in the loadout,
the next hero once the map allows it, hero levels with energy. For each battle the player picks the guns
for that stage's enemies (loadout_for): the strongest owned, the lightning gun only where something
burrows, and no slowing gun.

The player picks battles only where the world map offers them (the driver's `stage` command answers by the
map's own rules): a stage is reached by winning the one before it, and the map opens it only once the
player's stars in all reach its requirement, a hard level only after three stars at normal and a very hard
one after three stars at hard. When the next stage asks for more stars than the player has, the player earns
them as a player would: the easiest level of an earlier stage still short of three stars, fought again after
each visit to the menus, within the farming guard (30 wins of a stage at a level), a few tries each. Such a
battle is played for more stars than the level holds, and the player starts again as soon as the base has
lost the lives that cost them (the driver's `autoplay lives N`): a battle whose stars are already out of
reach is not fought to its end. When they all fall short, a few wins of the last stage won pay for
upgrades and the player tries again. A stage
whose stars cannot be earned that way ends the campaign there, and so does a stage lost at normal after
replays of the stage before it for gold.

The saved progress of a few stages is kept (docs/balance/states/stage<n>/), so those stages can be fought
again from the state a player of the campaign had when reaching them:

    tools/campaign-sim.py                      the whole campaign, report and plot into docs/balance/
    tools/campaign-sim.py --stages 1-20        the first twenty stages only
    tools/campaign-sim.py --sample 1,11,25     each stage once from its kept state; fails when one is lost
    tools/campaign-sim.py --frozen 10 --stages 15,30   fights stages with the upgrades kept at stage 10

Only the standard library is used; the picture is an SVG turned into PNG by rsvg-convert.
"""
import argparse
import concurrent.futures as cf
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "docs" / "balance"
LEVELS = ["normal", "hard", "veryHard"]

# The catalog's order is the order of the inventory's cells and of the ids.
GUNS = ["miniGun", "sMiniGun", "laserGun", "rocketGun", "lightningGun", "burnGun", "slowlyGun", "healGun",
        "sRocketGun", "lightBombGun", "sLightGun"]
GUN_UNLOCK = {"laserGun": 2500, "lightningGun": 4000, "slowlyGun": 3500, "sMiniGun": 8000, "sRocketGun": 12000,
              "sLightGun": 15000, "lightBombGun": 6000}
GUN_RANKS = {"miniGun": [0, 1000, 2500, 5000, 10000], "rocketGun": [0, 1200, 3000, 6000, 12000],
             "laserGun": [0, 1500, 3750, 7500, 15000], "lightningGun": [0, 1800, 4500, 9000, 18000],
             "sMiniGun": [0, 2500, 6250, 12500, 25000], "sRocketGun": [0, 3000, 7500, 15000, 30000],
             "sLightGun": [0, 3000, 7500, 15000, 30000], "lightBombGun": [0, 2000, 5000, 10000, 20000],
             "slowlyGun": [0, 1500, 3750, 7500, 15000]}
# Which guns to unlock first (the slowing gun last: the bot fields it only where nothing else fits), and
# which are the strongest to fight with (loadout_for picks from them per stage).
UNLOCK_ORDER = ["laserGun", "sMiniGun", "lightningGun", "sRocketGun", "sLightGun", "slowlyGun"]
LOADOUT_PREFERENCE = ["sLightGun", "sRocketGun", "sMiniGun", "lightningGun", "laserGun", "rocketGun", "slowlyGun",
                      "miniGun"]
HEROES = ["scarlett", "drLancer", "raptor", "smaugs", "zita", "satt", "loxus", "ben"]
HERO_UNLOCK = {"drLancer": (3, 2500), "raptor": (6, 6000), "smaugs": (10, 9000), "zita": (15, 14000),
               "satt": (22, 20000), "loxus": (30, 28000), "ben": (40, 38000)}

# Places of the menu gallery's controls, as the driver's `buttons` names them.
GALLERY_INVENTORY = "Menu/Panel/Inventory"
GALLERY_HEROES = "Menu/Panel/Heroes"


class Drive:
    """One driver process over one player folder, asked one command at a time."""

    def __init__(self, data, seed, drive):
        self.data, self.seed, self.drive = Path(data), seed, drive
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.p = subprocess.Popen([str(drive), "--data", str(data), "--seed", str(seed)], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env, bufsize=1)

    def take(self, other):
        """Goes on with the saved progress of another player folder, whose game has ended."""
        self.close()
        for name in os.listdir(self.data):
            if name.startswith("prefs.db"):
                os.remove(self.data / name)
        for name in PREFS:
            if (other / name).exists():
                shutil.copy2(other / name, self.data / name)
        self.__init__(self.data, self.seed + 1, self.drive)

    def ask(self, cmd):
        self.p.stdin.write(cmd + "\n")
        self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line:
            raise RuntimeError(f"the driver stopped at: {cmd}")
        return json.loads(line)

    def pref(self, key, kind="int"):
        return self.ask(f"pref {kind} {key}").get("value")

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=60)

    # ---- the menus, by taps
    def buttons(self):
        return self.ask("buttons").get("buttons", [])

    def tap(self, suffix, index=0):
        hits = [b for b in self.buttons() if b["path"].endswith(suffix)]
        if len(hits) <= index:
            return False
        x, y = hits[index]["screen"]
        self.ask(f"tap {x} {y}")
        self.ask("step 0.3")
        return True

    def cells(self, name):
        return [b for b in self.buttons() if b["path"].endswith("/" + name)]

    def tap_cell(self, name, index):
        cells = self.cells(name)
        if index >= len(cells):
            return False
        x, y = cells[index]["screen"]
        self.ask(f"tap {x} {y}")
        self.ask("step 0.3")
        return True

    def open_gallery(self):
        self.ask("scene MenuGallery")
        self.ask("step 0.6")

    def open_board(self, button):
        self.tap(button)
        self.ask("step 1")

    def close_board(self):
        self.ask("key Escape")
        self.ask("step 0.5")


def player(d):
    """What the saved progress holds of the player's upgrades."""
    guns_used = json.loads(d.pref("GunsUsed", "text") or "[0, 3]")
    heroes_used = json.loads(d.pref("HeroesUsed", "text") or "[0]")
    s = {"gold": d.pref("Gold") or 0, "energy": d.pref("Energy") or 0, "guns": {}, "heroes": {},
         "loadout": [GUNS[i] for i in guns_used if i < len(GUNS)],
         "lineup": [HEROES[i] for i in heroes_used if i < len(HEROES)]}
    for g in GUNS:
        if g in ("miniGun", "rocketGun") or d.pref("UnlockGun" + g) == 1:
            s["guns"][g] = d.pref("RankGun" + g) or 1
    for h in HEROES:
        if h == "scarlett" or d.pref("UnlockHero" + h) == 1:
            s["heroes"][h] = d.pref("LevelHero" + h) or 1
    return s


def shop(d, stage):
    """Spends like a sensible player: unlocks before ranks when both are due, the cheapest rank first."""
    bought = []
    d.open_gallery()
    d.open_board(GALLERY_INVENTORY)
    for _ in range(40):
        s = player(d)
        gold = s["gold"]
        choices = []
        for g in UNLOCK_ORDER:
            if g not in s["guns"]:
                choices.append((GUN_UNLOCK[g] * 0.6, "unlock", g, GUN_UNLOCK[g]))
                break
        for g in s["loadout"]:
            r = s["guns"].get(g, 1)
            if g in GUN_RANKS and r < 5:
                price = int(GUN_RANKS[g][r] * 0.7)
                choices.append((price, "rank", g, price))
        for h, (unlock_stage, price) in HERO_UNLOCK.items():
            if h not in s["heroes"] and stage >= unlock_stage:
                choices.append((price * 0.8, "hero", h, price))
                break
        choices = [c for c in choices if c[3] <= gold]
        if not choices:
            break
        _, what, name, price = min(choices)
        if what == "hero":
            break  # bought in the hero board below
        d.tap_cell("gun_cell", GUNS.index(name))
        if what == "unlock":
            d.tap("Guns/Info/Unlock")
            d.tap("BoardConfirm/Frame/OK")
            d.ask("step 0.5")
        else:
            d.tap("Guns/Info/Upgrade")  # shows the next rank
            d.tap("Guns/Info/Upgrade")  # buys it
            d.ask("step 1")
            d.ask("key Escape")  # the levels panel
            d.ask("step 0.3")
        after = player(d)
        if after["gold"] == gold:
            break  # the menu refused: stop rather than loop
        bought.append(f"{what} {name}")
        set_loadout(d, after, stage)
    set_loadout(d, player(d), stage)
    d.close_board()
    bought += heroes(d, stage)
    return bought


def set_loadout(d, s, stage):
    want = loadout_for(s, stage)
    if set(want) == set(s["loadout"]):
        return
    # Take out what is not wanted (slots shift left), then put the wanted ones in.
    for g in list(s["loadout"]):
        if g not in want:
            slot = player(d)["loadout"].index(g) + 1
            d.tap(f"Slots/Row/Slot{slot}")
    for g in want:
        if g not in player(d)["loadout"]:
            d.tap_cell("gun_cell", GUNS.index(g))
            d.tap_cell("gun_cell", GUNS.index(g))
            d.ask("step 0.6")


def heroes(d, stage):
    bought = []
    d.open_board(GALLERY_HEROES)
    for h, (unlock_stage, price) in HERO_UNLOCK.items():
        s = player(d)
        if h in s["heroes"] or stage < unlock_stage:
            continue
        if s["gold"] < price:
            break
        d.tap_cell("hero_cell", HEROES.index(h))
        d.tap("Hero/Actions/Unlock")
        d.tap("BoardConfirm/Frame/OK")
        d.ask("step 0.5")
        if h in player(d)["heroes"]:
            bought.append(f"hero {h}")
        break
    # The two strongest heroes fight: the two of the highest levels, the newer of two at one level. A hero
    # just bought is trained with the energy left after them, and fights once it has caught up.
    s = player(d)
    owned = [h for h in HEROES if h in s["heroes"]]
    want = sorted(owned, key=lambda h: (s["heroes"][h], HEROES.index(h)))[-2:]
    for h in list(s["lineup"]):
        if h not in want:
            d.tap_cell("hero_cell", HEROES.index(h))
            d.tap("Hero/Actions/Remove")
    for h in want:
        if h not in player(d)["lineup"]:
            d.tap_cell("hero_cell", HEROES.index(h))
            d.tap("Hero/Actions/Use")
    # Energy raises levels, and each level's skill point goes to the basic strength, then the main skill.
    for h in want + [h for h in owned[-1:] if h not in want]:
        d.tap_cell("hero_cell", HEROES.index(h))
        for _ in range(5):
            before = d.pref("Energy") or 0
            d.tap("Hero/Actions/Upgrade")
            d.ask("step 0.3")
            if (d.pref("Energy") or 0) == before:
                d.ask("key Escape")
                d.ask("step 0.3")
                break
            bought.append(f"level {h}")
        for _ in range(10):
            if not (d.tap("Skills/Basic/Upgrade") or d.tap("Skills/Main/Upgrade")):
                break
    d.close_board()
    return bought


# The lives a level starts with (without the VIP bonus), and how many below that still give two stars.
LIVES = {"normal": (20, 15), "hard": (10, 5), "veryHard": (3, 1)}
BURROWERS = {"tk_t17"}  # kinds under the ground, which only the lightning gun reaches
BURROWING_BOSS_STAGES = {30}


def kinds_of(stage):
    """The enemy kinds of a stage's wave table."""
    text = (ROOT / "content" / "data" / "Normal" / f"DataSpawnMap{stage}.yaml").read_text()
    # A group is a row [enemyID, count, ...] or a map {enemyID: ..., count: ...}.
    rows = re.findall(r"^\s*- \[([A-Za-z0-9_]+),", text, re.M)
    return set(rows) | set(re.findall(r"enemyID: ([A-Za-z0-9_]+)", text))


def loadout_for(s, stage):
    """The guns a player takes to a stage: the strongest five owned, but no slowing gun (the bot builds the
    dearest gun the money buys, and a slowing gun there leaves the road to the enemies), and the lightning gun
    only where something burrows, since it cannot shoot what flies."""
    burrows = stage in BURROWING_BOSS_STAGES or bool(kinds_of(stage) & BURROWERS)
    return [g for g in LOADOUT_PREFERENCE if g in s["guns"] and g != "slowlyGun" and (g != "lightningGun" or burrows)][:5]


def battle(d, stage, level, better=False):
    """One battle. With `better`, the player plays for more stars than the level holds and starts again (the
    battle is left off, nothing is saved) as soon as the lives can no longer give them."""
    s = player(d)
    want = loadout_for(s, stage)
    if want != s["loadout"]:
        d.ask("pref text GunsUsed " + json.dumps([GUNS.index(g) for g in want]))
    stars_before = d.pref(f"StarsLevel{level}Stage{stage}") or 0
    r = d.ask(f"battle normal {stage} {level}")
    if not r.get("ok"):
        raise RuntimeError(r.get("error"))
    money_start = d.ask("state").get("money")
    least = 0
    if better and stars_before >= 1:
        three, two = LIVES[level]
        least = three if stars_before == 2 else three - two
    a = d.ask(f"autoplay lives {least}" if least else "autoplay")
    st = d.ask("state")
    stars = d.pref(f"StarsLevel{level}Stage{stage}") or 0
    return {"stage": stage, "level": level, "map": r.get("map"), "won": bool(a.get("won")), "lives": a.get("lives"),
            "wave": a.get("wave"), "waves": st.get("maxWave"), "seconds": round(a.get("seconds", 0), 1),
            "money": st.get("money"), "moneyStart": money_start, "stars": stars, "left": a.get("won") is None,
            "gain": stars > stars_before}


def fight(folder, stage, level, seed, drive, keep=True):
    """One battle in a player folder (or in a copy of it when keep is false)."""
    work = folder
    if not keep:
        work = Path(tempfile.mkdtemp(prefix="sim-"))
        shutil.copytree(folder, work, dirs_exist_ok=True)
    d = Drive(work, seed, drive)
    try:
        return battle(d, stage, level)
    finally:
        d.close()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


# The stages whose upgrades are kept with the report: those the check fights again, the boss stages, and
# stage 10 for the fights with upgrades frozen there.
KEPT = [1, 10, 11, 20, 25, 30, 40, 45, 55, 60, 70, 80]
PREFS = ["prefs.db", "prefs.db-wal"]


SAVED = {stage: threading.Event() for stage in KEPT}  # set once the campaign has kept that stage's progress


def save_state(folder, stage):
    """Keeps the saved progress (the preferences store, nothing else of the folder) a player had at the stage."""
    if stage not in KEPT:
        return
    dest = OUT / "states" / f"stage{stage}"
    shutil.rmtree(dest, ignore_errors=True)
    dest.mkdir(parents=True)
    for name in PREFS:
        if (Path(folder) / name).exists():
            shutil.copy2(Path(folder) / name, dest / name)
    SAVED[stage].set()


def load_state(stage, folder):
    src = OUT / "states" / f"stage{stage}"
    if not (src / PREFS[0]).exists():
        sys.exit(f"campaign-sim: no kept upgrades for stage {stage} in {src}; run the campaign first")
    for name in PREFS:
        if (src / name).exists():
            shutil.copy2(src / name, Path(folder) / name)


def stage_list(text):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        out += list(range(int(a), int(b or a) + 1))
    return out


def campaign(a, drive):
    stages = stage_list(a.stages)
    folder = Path(tempfile.mkdtemp(prefix="campaign-"))
    rows = []
    t0 = time.time()
    try:
        if stages[0] > 1:
            load_state(stages[0], folder)  # as the menus before that stage left it
        s = player_of(folder, drive)
        if stages[0] == 1:
            save_state(folder, 1)
        for stage in stages:
            r, replays, earned, after = play_stage(folder, stage, drive, a, last=stages[-1])
            for e in earned:
                print(f"   for stars: stage {e['stage']:2d} {e['level']:8s} {'won ' if e['won'] else 'left' if e.get('left') else 'lost'} "
                      f"stars {e['stars']} lives {e['lives']:>2} {e['seconds']:6.0f} s", flush=True)
            rows += earned
            if r is None:
                print(f"stage {stage:2d}: the world map does not offer it ({replays}) [{time.time() - t0:.0f} s]",
                      flush=True)
                rows.append({"stage": stage, "level": "normal", "blocked": replays})
                break
            r.update(replays=replays, player=s)
            rows.append(r)
            print(f"stage {stage:2d} normal: {'won ' if r['won'] else 'LOST'} lives {r['lives']:>2} "
                  f"wave {r['wave']}/{r['waves']} {r['seconds']:6.0f} s stars {r['stars']} gold {s['gold']:6d} "
                  f"guns {fmt_guns(s)} replays {replays}  [{time.time() - t0:.0f} s]", flush=True)
            s = after
            if not r["won"]:
                break
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return rows


# How much harder a level is than the same stage at normal, for choosing which stars to earn first: the enemy
# factor of the level, and for very hard its three lives.
LEVEL_WEIGHT = {"normal": 1.0, "hard": 1.5, "veryHard": 2.4}
FARMING_GUARD = 30  # wins of a stage at a level before the enemies of stages 2 to 9 grow much stronger
STAR_TRIES = 2      # battles of one level of one stage that fall short of three stars, in one round
STAR_BATTLES = 8    # battles short of three stars in one round
FARM_ROUNDS = 2     # rounds of farming gold for upgrades, before one stage, once the stars run short
FARM_BATTLES = 2    # battles of the last stage won, for its gold, in one farming round


def offer(d, stage, level):
    r = d.ask(f"stage {stage} {level}")
    if not r.get("ok"):
        raise RuntimeError(r.get("error"))
    return r


def star_battles(d, stage, tried, most):
    """The easiest battles the world map offers on the stages before this one that can still raise the stars,
    easiest first and one a stage: the lowest unlocked level short of three stars, not yet tried too often,
    within the farming guard."""
    found = []
    for st in range(1, stage):
        for level in LEVELS:
            if tried.get((st, level), 0) >= STAR_TRIES:
                continue
            o = offer(d, st, level)
            if not o["offered"] or o["starsWon"] >= 3:
                continue
            if 2 <= st <= 9 and o["wins"] >= FARMING_GUARD:
                continue
            found.append((st * LEVEL_WEIGHT[level], st, level))
            break  # a higher level of the same stage is harder still
    return [(st, level) for _, st, level in sorted(found)[:most]]


def snapshot(folder):
    """A copy of a player folder whose game is running: the preferences through SQLite's backup, so the copy
    is whole whatever the game has not yet written back."""
    work = Path(tempfile.mkdtemp(prefix="sim-"))
    for f in Path(folder).iterdir():
        if f.name.startswith("prefs.db"):
            continue
        if f.is_dir():
            shutil.copytree(f, work / f.name)
        else:
            shutil.copy2(f, work / f.name)
    src, dst = sqlite3.connect(Path(folder) / PREFS[0]), sqlite3.connect(work / PREFS[0])
    try:
        src.backup(dst)
    finally:
        src.close()
        dst.close()
    return work


def fight_in(work, stage, level, seed, drive):
    d = Drive(work, seed, drive)
    try:
        return battle(d, stage, level, better=True)
    finally:
        d.close()


def earn_stars(d, stage, want, a, side):
    """Battles for stars until the world map offers the stage; answers them, and why it is still not offered
    (None when it is).

    With more than one driver process, the next few battles in the player's order are fought side by side:
    the player's own game fights the first, copies of the player's folder the others. The first one counts,
    and each after it while those before it were all lost, since a lost battle saves nothing (but the quest
    count of wins in a row): the player takes the progress of the last one kept."""
    earned, tried, short, farmed = [], {}, 0, 0
    while True:
        o = offer(d, stage, "normal")
        if o["offered"]:
            return earned, None
        if not o["reached"] or not o["table"]:
            return earned, "not reached" if not o["reached"] else "no wave table"
        picks = star_battles(d, stage, tried, a.jobs) if short < STAR_BATTLES else []
        if not picks and farmed < FARM_ROUNDS and stage > 2:
            # Every battle within reach has fallen short: gold from the last stage won buys upgrades, and the
            # player tries again.
            farmed += 1
            for _ in range(FARM_BATTLES):
                r = battle(d, stage - 1, "normal")
                r["for"] = stage
                earned.append(r)
            shop(d, want)
            tried, short = {}, 0
            continue
        if not picks:
            return earned, f"asks {o['need']} stars, the player has {o['stars']}"
        works = [snapshot(d.data) for _ in picks[1:]]
        ahead = [side.submit(fight_in, w, st, level, d.seed + 100 * (i + 1), d.drive)
                 for i, (w, (st, level)) in enumerate(zip(works, picks[1:]))]
        results = [battle(d, *picks[0], better=True)] + [f.result() for f in ahead]
        kept = []
        for r in results:
            kept.append(r)
            if r["won"]:
                break
        if len(kept) > 1 and kept[-1]["won"]:
            d.take(works[len(kept) - 2])
            d.ask("pref int CountWinContinuousStageQuest 1")
        for w in works:
            shutil.rmtree(w, ignore_errors=True)
        for pick, r in zip(picks, kept):
            r["for"] = stage
            earned.append(r)
            if not r["gain"]:
                tried[pick] = tried.get(pick, 0) + 1
                short += 1
        if kept[-1]["won"]:
            shop(d, want)


def play_stage(folder, stage, drive, a, last=80):
    """The stage at normal in a fresh game, from the player's folder as the menus left it, once the world map
    offers it (stars earned first where it asks for more); a lost stage again after one more win of the stage
    before it and another visit to the menus, as often as allowed. Then, in the same game, the menus before the
    next stage, whose progress is kept when it is one of KEPT. Answers the battle (None when the map does not
    offer the stage; the replays are then why), the replays, the battles fought for stars, and what the player
    held after the menus."""
    d = Drive(folder, 1000 * stage, drive)
    side = cf.ThreadPoolExecutor(max_workers=max(1, a.jobs - 1))
    try:
        earned, why = earn_stars(d, stage, stage, a, side)
        if why:
            return None, why, earned, None
        replays = 0
        while True:
            r = battle(d, stage, "normal")
            if r["won"] or replays >= a.replays or stage == 1:
                break
            replays += 1
            battle(d, stage - 1, "normal")
            shop(d, stage)
        s = None
        if r["won"] and stage < last:
            shop(d, stage + 1)
            s = player(d)
    finally:
        d.close()
        side.shutdown()
    if s:
        save_state(folder, stage + 1)
    return r, replays, earned, s


def player_of(folder, drive):
    d = Drive(folder, 1, drive)
    try:
        return player(d)
    finally:
        d.close()


def fmt_guns(s):
    return " ".join(f"{g}:{r}" for g, r in s["guns"].items())


def sample(a, drive):
    """Each stage once at normal from its kept state; the outcome of each."""
    stages = stage_list(a.sample)

    def one(stage):
        folder = Path(tempfile.mkdtemp(prefix="sample-"))
        try:
            load_state(stage, folder)
            return fight(folder, stage, "normal", 1000 * stage, drive)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    with cf.ThreadPoolExecutor(max_workers=a.jobs) as ex:
        rows = list(ex.map(one, stages))
    lost = [r for r in rows if not r["won"]]
    for r in rows:
        print(f"stage {r['stage']:2d} normal from its kept upgrades: {'won' if r['won'] else 'LOST'}, "
              f"lives {r['lives']}, wave {r['wave']}/{r['waves']}, {r['seconds']:.0f} s")
    return 1 if lost else 0


def frozen(a, drive):
    """Stages fought with the upgrades kept at an earlier stage: the balance needs these lost."""
    stages = stage_list(a.stages)

    def one(stage):
        folder = Path(tempfile.mkdtemp(prefix="frozen-"))
        try:
            load_state(a.frozen, folder)
            return fight(folder, stage, "normal", 1000 * stage, drive)
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    with cf.ThreadPoolExecutor(max_workers=a.jobs) as ex:
        rows = list(ex.map(one, stages))
    for r in rows:
        print(f"stage {r['stage']:2d} with stage {a.frozen}'s upgrades: {'won' if r['won'] else 'lost'}, "
              f"lives {r['lives']}, wave {r['wave']}/{r['waves']}")
    return rows


# ---- the report

def report(rows, frozen_rows, seconds, jobs):
    blocked = [r for r in rows if "blocked" in r]
    rows = [r for r in rows if "blocked" not in r]
    normal = [r for r in rows if r["level"] == "normal" and "for" not in r]
    lines = ["# Campaign balance",
             "",
             "Written by `tools/campaign-sim.py`: a fresh player fights every stage with the driver's autoplay bot",
             "and, before each battle, spends the gold and energy the battles paid in the menus (gun unlocks and",
             "ranks, heroes and their levels). The player fights only where the world map offers a battle; when the",
             "next stage asks for more stars, the player first earns them on the easiest level of an earlier stage",
             "still short of three stars (those battles name the stage they open). Such a battle is played for more",
             "stars than the level holds and left off (\"left\") as soon as the base has lost the lives that cost",
             "them, as a player starts again. Each battle is fought with the guns picked for its stage: the strongest",
             "owned, the lightning gun only where something burrows, no slowing gun. The picture is `campaign.png`.",
             "",
             f"Whole run: {seconds:.0f} s, {jobs} driver processes at once on {os.cpu_count()} cores.",
             "",
             "| stage | level | for stage | map | won | stars | lives | waves | battle s | money left | replays | gold | guns (rank) | heroes (level) |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        p = r.get("player", {})
        lines.append("| {} | {} | {} | {} | {} | {} | {} | {}/{} | {:.0f} | {} | {} | {} | {} | {} |".format(
            r["stage"], r["level"], r.get("for", ""), r.get("map", ""),
            "yes" if r["won"] else "left" if r.get("left") else "**no**", r["stars"],
            r["lives"], r["wave"], r["waves"], r["seconds"], r["money"], r.get("replays", ""), p.get("gold", ""),
            " ".join(f"{g} {k}" for g, k in p.get("guns", {}).items()),
            " ".join(f"{h} {k}" for h, k in p.get("heroes", {}).items())))
    lines += ["", "## Checks", ""]
    lost = [r["stage"] for r in normal if not r["won"]]
    won = "yes" if not lost and not blocked else f"no, lost: {', '.join(map(str, lost))}" if lost else \
        f"no, the campaign stops short of stage {blocked[0]['stage']}"
    lines.append(f"- Every stage won at normal: {won}.")
    if blocked:
        b = blocked[0]
        lines.append(f"- The world map does not offer stage {b['stage']}: it {b['blocked']}, and no battle the map "
                     "offers earned more.")
    else:
        lines.append("- The world map offered every stage in turn, with the stars the player earned.")
    jumps = []
    for a, b in zip(normal, normal[1:]):
        if b["stage"] == a["stage"] + 1 and (b["seconds"] > 2 * a["seconds"] or a["seconds"] > 2 * b["seconds"]):
            jumps.append(f"{a['stage']}-{b['stage']}")
    lines.append(f"- No battle twice as long as its neighbour's: {'yes' if not jumps else 'no: ' + ', '.join(jumps)}.")
    replays = sum(r.get("replays", 0) for r in normal)
    lines.append(f"- Replays of an earlier stage for gold: {replays} in all, at most "
                 f"{max([r.get('replays', 0) for r in normal] or [0])} before one stage (the farming guard allows 30).")
    for level in ("hard", "veryHard"):
        tried = [r for r in rows if r["level"] == level]
        three = sorted({r["stage"] for r in tried if r["won"] and r["stars"] == 3})
        left = sum(bool(r.get("left")) for r in tried)
        lines.append(f"- {'Hard' if level == 'hard' else 'Very hard'}: {sum(r['won'] for r in tried)} won of "
                     f"{len(tried)} fought ({left} left off once their stars were out of reach); three stars on "
                     f"{len(three)} stages"
                     f"{' (the last ' + str(three[-1]) + ')' if three else ''}.")
    if frozen_rows:
        won = [r["stage"] for r in frozen_rows if r["won"]]
        lines.append(f"- With the guns kept as they were at stage 10, stages {', '.join(str(r['stage']) for r in frozen_rows)}"
                     f" are {'all lost' if not won else 'won on ' + ', '.join(map(str, won))}.")
    (OUT / "campaign.md").write_text("\n".join(lines) + "\n")


def plot(rows):
    rows = [r for r in rows if "blocked" not in r]
    normal = sorted([r for r in rows if r["level"] == "normal" and "for" not in r], key=lambda r: r["stage"])
    if not normal:
        return
    W, H, L, T, B = 1200, 600, 80, 40, 60
    pw, ph = W - L - 80, (H - T - B - 70) // 2
    top = max(r["seconds"] for r in normal) * 1.1
    gold_top = max(max(r["player"]["gold"] for r in normal), 1) * 1.1
    rank_top = max(max(sum(r["player"]["guns"].values()) for r in normal), 1) * 1.1

    def x(stage):
        return L + (stage - 0.5) / 80 * pw

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" font-family="sans-serif" font-size="14">',
           f'<rect width="{W}" height="{H}" fill="#10161e"/>',
           f'<text x="{L}" y="26" fill="#e8eef5" font-size="17">The campaign at normal: battle time and lives left; '
           f'hard and very hard; the gold kept and the gun ranks owned</text>']
    y1 = T + ph + 70
    for y0 in (T, y1):
        out.append(f'<rect x="{L}" y="{y0}" width="{pw}" height="{ph}" fill="#18222e" stroke="#3a4a5c"/>')
    for s in range(10, 81, 10):
        for y0 in (T, y1):
            out.append(f'<line x1="{x(s + 0.5):.1f}" y1="{y0}" x2="{x(s + 0.5):.1f}" y2="{y0 + ph}" stroke="#2c3a4a"/>')
        out.append(f'<text x="{x(s):.1f}" y="{y1 + ph + 20}" fill="#9fb3c8" text-anchor="middle">{s}</text>')
    # lives left, a bar a stage on the scale of 20 (red: lost), under the battle time
    for r in normal:
        h = (r["lives"] or 0) / 20 * ph * 0.5
        col = "#ffcf4a" if r["won"] else "#ff4a3a"
        if not r["won"]:
            h = ph * 0.5
        out.append(f'<rect x="{x(r["stage"]) - 4:.1f}" y="{T + ph - h:.1f}" width="8" height="{h:.1f}" fill="{col}" opacity="0.55"/>')
    pts = " ".join(f"{x(r['stage']):.1f},{T + ph - r['seconds'] / top * ph:.1f}" for r in normal)
    out.append(f'<polyline points="{pts}" fill="none" stroke="#5aa9ff" stroke-width="2.5"/>')
    out.append(f'<text x="{L - 8}" y="{T + 14}" fill="#5aa9ff" text-anchor="end">{top / 1.1:.0f} s</text>')
    out.append(f'<text x="{L - 8}" y="{T + ph * 0.5 + 5:.0f}" fill="#ffcf4a" text-anchor="end">20 lives</text>')
    out.append(f'<text x="{L + 8}" y="{T + 18}" fill="#5aa9ff">battle time</text>')
    # hard and very hard, a mark each where tried
    for k, level in enumerate(("hard", "veryHard")):
        yy = T + ph + 20 + 22 * k
        out.append(f'<text x="{L - 8}" y="{yy + 5}" fill="#9fb3c8" text-anchor="end">{"hard" if k == 0 else "very hard"}</text>')
        for r in rows:
            if r["level"] == level:
                col = "#7ee08a" if r["won"] else "#ff4a3a"
                out.append(f'<circle cx="{x(r["stage"]):.1f}" cy="{yy}" r="5" fill="{col}"/>')
    # gold kept after spending, and the gun ranks owned
    pts = " ".join(f"{x(r['stage']):.1f},{y1 + ph - r['player']['gold'] / gold_top * ph:.1f}" for r in normal)
    out.append(f'<polyline points="{pts}" fill="none" stroke="#ffb23a" stroke-width="2.5"/>')
    out.append(f'<text x="{L - 8}" y="{y1 + 14}" fill="#ffb23a" text-anchor="end">{gold_top / 1.1:.0f}</text>')
    out.append(f'<text x="{L + 8}" y="{y1 + 18}" fill="#ffb23a">gold kept after the menus</text>')
    pts = " ".join(f"{x(r['stage']):.1f},{y1 + ph - sum(r['player']['guns'].values()) / rank_top * ph:.1f}" for r in normal)
    out.append(f'<polyline points="{pts}" fill="none" stroke="#7ee08a" stroke-width="2" stroke-dasharray="6 4"/>')
    out.append(f'<text x="{L + pw + 8}" y="{y1 + 14}" fill="#7ee08a">{rank_top / 1.1:.0f}</text>')
    out.append(f'<text x="{L + 8}" y="{y1 + 38}" fill="#7ee08a">gun ranks owned, all guns together</text>')
    out.append(f'<text x="{L + pw / 2}" y="{H - 10}" fill="#9fb3c8" text-anchor="middle">stage</text>')
    out.append("</svg>")
    svg = OUT / "campaign.svg"
    svg.write_text("\n".join(out) + "\n")
    subprocess.run(["rsvg-convert", "-o", str(OUT / "campaign.png"), str(svg)], check=True)
    svg.unlink()


def main():
    ap = argparse.ArgumentParser(description="The campaign played by a simulated player.")
    ap.add_argument("--build", default=str(ROOT / "build"), help="the build folder (default: build)")
    ap.add_argument("--stages", default="1-80", help="stages to play, as 1-80 or 1,11,25")
    ap.add_argument("--sample", help="fight each of these stages once from its kept state; fail when one is lost")
    ap.add_argument("--frozen", type=int, help="fight --stages with the upgrades kept at this stage")
    ap.add_argument("--replays", type=int, default=6, help="farming runs allowed before one stage (default 6)")
    ap.add_argument("-j", "--jobs", type=int, default=3, help="driver processes at once (default 3)")
    a = ap.parse_args()
    drive = Path(a.build) / "bin" / "redoubt-drive"
    if not drive.exists():
        sys.exit(f"campaign-sim: no {drive}; build first")
    if a.sample:
        sys.exit(sample(a, drive))
    if a.frozen:
        frozen(a, drive)
        return
    t0 = time.time()
    whole = stage_list(a.stages) == list(range(1, 81))
    # The fights with stage 10's upgrades run beside the campaign once it has kept them.
    side = cf.ThreadPoolExecutor(max_workers=1)
    probe = None
    if whole:
        a2 = argparse.Namespace(**vars(a))
        a2.frozen, a2.stages, a2.jobs = 10, "15,25,40,60,80", max(1, a.jobs - 1)
        probe = side.submit(lambda: frozen(a2, drive) if SAVED[10].wait() else [])
    try:
        rows = campaign(a, drive)
    finally:
        SAVED[10].set()  # a campaign that ended before stage 10 leaves the kept upgrades of an earlier run
        side.shutdown()
    if not whole:
        print(f"campaign-sim: {len(rows)} battles in {time.time() - t0:.0f} s (the report is written for the whole campaign)")
        return
    frozen_rows = probe.result()
    report(rows, frozen_rows, time.time() - t0, a.jobs)
    plot(rows)
    print(f"campaign-sim: {OUT / 'campaign.md'} and campaign.png in {time.time() - t0:.0f} s")


if __name__ == "__main__":
    main()
