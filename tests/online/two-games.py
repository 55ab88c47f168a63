#!/usr/bin/env python3
"""Two games on one redoubt-server, each played by pointer input alone, as two players would; with --shared, each
game on a redoubt-server of its own, the two servers sharing one PostgreSQL database (REDOUBT_TEST_POSTGRES names
it; without it the run is skipped).

Each game enters the arena and presses Fight, which publishes its profile before the battle and places it in the
first room of the first rank; each game's arena board then lists the other in that room. Each game's leaderboard
lists the other's row and opens the other's profile. Each plays a tournament battle, which posts its wave, and each
game's tournament board lists the other's result. Both join the tournament board's chat, and a message typed in
one shows in the other within a second, through its listener. Last, a backup made in one data folder restores, by
the start scene's restore button, in a new folder that carries the same player's key (on the other server, when
there are two).

Usage: two-games.py path/to/redoubt-server path/to/redoubt-drive path/to/content [--shared]
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta, timezone

SERVER, DRIVE, CONTENT = sys.argv[1:4]
SHARED = "--shared" in sys.argv[4:]
SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test
WORK = tempfile.mkdtemp(prefix="two-games-")


def fail(message):
    print(message)
    sys.exit(1)


class Game:
    """One redoubt-drive, asked one command at a time."""

    def __init__(self, name, url, folder=None):
        self.name = name
        self.folder = folder or os.path.join(WORK, name)
        os.makedirs(self.folder, exist_ok=True)
        self.log = open(os.path.join(WORK, name + ".log"), "w")
        self.proc = subprocess.Popen([DRIVE, "--server", url, "--data", self.folder, "--size", "1280x720"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)

    def ask(self, line, must=True):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline()
        if not answer:
            self.log.flush()
            code = self.proc.poll()
            with open(self.log.name) as f:
                tail = "".join(f.readlines()[-40:])
            fail(f"{self.name}: the driver ended at '{line}' (exit {code}); the end of its log:\n{tail}")
        value = json.loads(answer)
        if must and not value.get("ok"):
            fail(f"{self.name}: '{line}' answered {answer.strip()}")
        return value

    def buttons(self):
        return self.ask("buttons")["buttons"]

    def button(self, path_end=None, action=None):
        for b in self.buttons():
            if path_end and b["path"].endswith(path_end):
                return b
            if action and action in b["actions"]:
                return b
        return None

    def tap(self, path_end=None, action=None, settle=0.5):
        """Taps a control once it can be reached (a board may first wait for the server)."""
        self.until(lambda: self.button(path_end, action) is not None, 15)
        b = self.button(path_end, action)
        if not b:
            fail(f"{self.name}: nothing to tap at {path_end or action}; the buttons: "
                 + ", ".join(x["path"] for x in self.buttons()))
        x, y = b["screen"]
        self.ask(f"tap {int(x)} {int(y)}")
        self.ask(f"step {settle}")

    def texts(self):
        return [t["text"] for t in self.ask("texts")["texts"]]

    def texts_at(self, path_end):
        return [t["text"] for t in self.ask("texts")["texts"] if t["path"].endswith(path_end)]

    def shows(self, fragment):
        return any(fragment in t for t in self.texts())

    def until(self, what, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if what():
                return True
            self.ask("step 0.05")
        return False

    def quit(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)
        self.log.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def enter_menu(game, name):
    """Signs in and opens the menu of a player past the first three stages, with the boards the menu opens by
    itself closed the way a player closes them."""
    game.ask("signin")
    for stage in (1, 2, 3):
        game.ask(f"pref int StarsLevelnormalStage{stage} 3")
    game.ask("pref int StageUnlockCurrent 4")
    game.ask("pref int RateOnStore 1")
    game.ask("pref text PlayerName " + name)
    open_menu(game)


def open_menu(game):
    """Loads the menu and closes the boards it opens by itself, also those that open once the server answers."""
    game.ask("scene GameMenu")
    game.ask("step 3")

    def ready():
        close = next((b for b in game.buttons()
                      if b["path"].startswith("Boards/") and b["actions"] == ["Board_UIs.CloseBoard"]), None)
        if close:
            game.ask(f"tap {int(close['screen'][0])} {int(close['screen'][1])}")
            game.ask("step 0.6")
            return False
        return game.button("Header/Profile") is not None

    if not game.until(ready, 20):
        fail(f"{game.name}: the menu shows no profile panel; the controls: "
             + ", ".join(b["path"] for b in game.buttons()))


def close_boards(game):
    """Closes board after board; a board that shows again below one closed may first wait for the server."""
    while True:
        game.until(lambda: game.buttons(), 15)
        close = next((b for b in game.buttons() if b["path"].endswith("Frame/Close")), None)
        if not close:
            return
        game.ask(f"tap {int(close['screen'][0])} {int(close['screen'][1])}")
        game.ask("step 0.6")


def running_tournament_content():
    """The game's rules and seed, with the endless tournament running from an hour ago for a day, so that both
    games post into the same tournament and its board lists the results."""
    folder = os.path.join(WORK, "content")
    os.makedirs(os.path.join(folder, "database"))
    shutil.copy2(os.path.join(CONTENT, "database", "rules.yaml"), os.path.join(folder, "database"))
    with open(os.path.join(CONTENT, "database", "seed.json")) as f:
        seed = json.load(f)
    now = datetime.now(timezone.utc).replace(microsecond=0, tzinfo=None)
    seed["Tournament"]["normal"]["setup"].update(
        start=(now - timedelta(hours=1)).isoformat(), end=(now + timedelta(days=1)).isoformat())
    with open(os.path.join(folder, "database", "seed.json"), "w") as f:
        json.dump(seed, f)
    return folder


def shared_store():
    """A fresh schema of the tests' PostgreSQL database, as a --store URL; None when there is no database."""
    base = os.environ.get("REDOUBT_TEST_POSTGRES")
    if not base:
        return None
    schema = f"two_games_{os.getpid()}"
    subprocess.run(["psql", base, "-q", "-c", f"SET client_min_messages TO warning; DROP SCHEMA IF EXISTS {schema} CASCADE; CREATE SCHEMA {schema}"],
                   check=True, stdout=subprocess.DEVNULL)
    return base + ("&" if "?" in base else "?") + f"options=-csearch_path%3D{schema}", schema


def start_server(name, content, store):
    port = free_port()
    log = open(os.path.join(WORK, name + ".log"), "w")
    args = [SERVER, "--data", os.path.join(WORK, name), "--port", str(port), "--content", content]
    if store:
        args += ["--store", store]
    proc = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)
    for _ in range(400):
        if "Serving" in open(log.name).read():
            break
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    else:
        proc.kill()
        fail(f"{name} did not start: " + open(log.name).read())
    if proc.poll() is not None:
        fail(f"{name} ended at start: " + open(log.name).read())
    return proc, log, f"http://127.0.0.1:{port}"


def main():
    store, schema = None, None
    if SHARED:
        made = shared_store()
        if not made:
            print("skipped: no PostgreSQL database for the tests (REDOUBT_TEST_POSTGRES)")
            sys.exit(SKIPPED)
        store, schema = made
    content = running_tournament_content()
    servers = []
    games = []
    try:
        servers.append(start_server("server-one", content, store))
        # A second server on the same database serves the second game; without --shared both share the first.
        servers.append(start_server("server-two", content, store) if SHARED else servers[0])
        url_a, url_b = servers[0][2], servers[1][2]

        a, b = Game("kestrel", url_a), Game("osprey", url_b)
        games = [a, b]
        for g, name in ((a, "Kestrel"), (b, "Osprey")):
            enter_menu(g, name)

        # Each enters the arena and presses Fight, which publishes the profile before the battle; both land in the
        # first room of the first rank.
        for g in games:
            g.tap("Menu/Bar/Modes", settle=1)
            g.tap("Body/Arena", settle=0.5)
            if not g.until(lambda: g.button("Side/Play") is not None, 15):
                fail(f"{g.name}: the arena offers no fight button")
            g.tap("Side/Play", settle=0.5)
            if not g.until(lambda: g.button("BoardSelectStage/Frame/Close") is not None, 15):
                fail(f"{g.name}: Fight opened no loadout")
            close_boards(g)

        # Each game's arena board lists both players of the room they share.
        for g, other in ((a, b), (b, a)):
            g.tap("Menu/Bar/Modes", settle=1)
            g.tap("Body/Arena", settle=0.5)
            want = other.name.capitalize()
            if not g.until(lambda: want in g.texts_at("BoardArena/Frame/Body/List/Content/player_row/Name"), 10):
                fail(f"{g.name}'s arena room does not list {want}: "
                     + " | ".join(g.texts_at("BoardArena/Frame/Body/List/Content/player_row/Name")))
            close_boards(g)
        print("each game's arena room lists the other")

        # Each game's leaderboard lists the other's row, and a tap on it opens the other's profile.
        for g, other in ((a, b), (b, a)):
            g.tap("Header/Profile", settle=1)
            g.tap("Buttons/Leaderboard", settle=0.5)
            want = other.name.capitalize()
            if not g.until(lambda: any(r["label"] == want for r in g.buttons() if "LeaderboardGolds/List/Content" in r["path"]), 10):
                fail(f"{g.name}'s leaderboard has no row of {want}: " + ", ".join(r["label"] for r in g.buttons()))
            row = next(r for r in g.buttons() if "LeaderboardGolds/List/Content" in r["path"] and r["label"] == want)
            g.ask(f"tap {int(row['screen'][0])} {int(row['screen'][1])}")
            if not g.until(lambda: any(t == want for t in g.texts_at("BoardProfilePlayer/Frame/Name")), 10):
                fail(f"{g.name} does not see {want}'s profile")
            close_boards(g)
        print("each game lists the other's row and opens the other's profile")

        # Each plays the running tournament's battle until it is lost; the battle posts the wave reached.
        for g in games:
            g.ask("battle tournament 1 normal")
            if not g.until(lambda: g.ask("state").get("ended"), 30):
                fail(f"{g.name}'s tournament battle did not end")
            g.ask("step 5")  # the result goes out a few seconds after the end
            open_menu(g)

        # Each game's tournament board lists the other's result; then both join the tournament's chat, and what
        # one types shows in the other within a second.
        for g, other in ((a, b), (b, a)):
            g.tap("Offers/Right/Tournament", settle=1)
            want = other.name.capitalize()
            if not g.until(lambda: want in g.texts_at("Pages/Normal/Results/List/Content/rank_row/Name"), 10):
                fail(f"{g.name}'s tournament lists no result of {want}: "
                     + " | ".join(t for t in g.texts() if "Results" in t or "Wave" in t))
        print("each game's tournament board lists the other's result")
        for g in games:
            g.tap("BoardTournament/Frame/Body/Chat", settle=1)
        for sender, reader, text in ((a, b, "Kestrel here: holding wave 12"), (b, a, "Osprey: same map, see you at 13")):
            sender.tap("BoardChatRoom/Frame/Input", settle=0.1)
            sender.ask("type " + text)
            sender.tap("BoardChatRoom/Frame/Send", settle=0)
            sent = time.monotonic()
            if not reader.until(lambda: reader.shows(text), 5):
                fail(f"{reader.name} never showed the message of {sender.name}")
            took = time.monotonic() - sent
            print(f"{sender.name} -> {reader.name}: {took:.2f} s")
            if took >= 1:
                fail(f"the message took {took:.2f} s to reach {reader.name}")
        close_boards(a)

        # A backs up; a new data folder with A's key restores it from the start scene.
        a.ask("pref int Gold 4321")
        a.tap("Header/Profile", settle=1)
        a.tap("Backup/Backup", settle=0.5)
        a.tap("BoardConfirm/Frame/OK", settle=0.5)
        backed_up = lambda: any(t.startswith("Last back up: ") and len(t) > len("Last back up: ") for t in a.texts())
        if not a.until(backed_up, 10):
            fail("the backup shows no date: " + " | ".join(a.texts()))
        third = os.path.join(WORK, "kestrel-elsewhere")
        os.makedirs(third)
        for name in ("identity.key", "identity.json"):
            shutil.copy2(os.path.join(a.folder, name), os.path.join(third, name))
        c = Game("kestrel-elsewhere", url_b, third)
        games.append(c)
        c.ask("scene GameLoadStart")
        if not c.until(lambda: c.button("Controls/Restore") is not None, 20):
            fail("the start scene offers no restore")
        c.tap("Controls/Restore", settle=0.5)
        if not c.until(lambda: c.ask("state")["scene"] == "GameMenu", 20):
            fail("the restore did not open the menu: " + " | ".join(c.texts()))
        gold = c.ask("pref int Gold")["value"]
        if gold != 4321 or c.ask("pref text PlayerName")["value"] != "Kestrel":
            fail(f"the restored folder reads gold {gold}")
        print("a backup made in one folder restored in another")
    finally:
        for g in games:
            try:
                g.quit()
            except Exception:
                g.proc.kill()
        for proc, log, _ in {id(s): s for s in servers}.values():
            proc.send_signal(2)
            try:
                proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                proc.kill()
            log.close()
        if schema:
            subprocess.run(["psql", os.environ["REDOUBT_TEST_POSTGRES"], "-q", "-c", f"DROP SCHEMA IF EXISTS {schema} CASCADE"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    try:
        main()
    finally:
        if os.environ.get("KEEP_TWO_GAMES") is None:
            shutil.rmtree(WORK, ignore_errors=True)
        else:
            print("kept", WORK)
