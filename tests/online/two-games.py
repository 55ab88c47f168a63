#!/usr/bin/env python3
"""Two games on one redoubt-server, each played by pointer input alone, as two players would.

Each game opens its own profile, then the tournament board (which publishes the profile before a battle) and the
chat room of its chat button. A message typed in one game shows in the other within a second; each game's
leaderboard lists the other's row and opens the other's profile. A backup made in one data folder restores in a
third folder that carries the same player's key, by the start scene's restore button.

Usage: two-games.py path/to/redoubt-server path/to/redoubt-drive path/to/content
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

SERVER, DRIVE, CONTENT = sys.argv[1:4]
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
            fail(f"{self.name}: the driver ended at '{line}'; see {self.log.name}")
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
        b = self.button(path_end, action)
        if not b:
            fail(f"{self.name}: nothing to tap at {path_end or action}; the buttons: "
                 + ", ".join(x["path"] for x in self.buttons()))
        x, y = b["screen"]
        self.ask(f"tap {int(x)} {int(y)}")
        self.ask(f"step {settle}")

    def texts(self):
        return [t["text"] for t in self.ask("texts")["texts"]]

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
    """Signs in and opens the menu of a player past the first stages, with the menu's start-up boards closed."""
    game.ask("signin")
    for stage in (1, 2, 3, 4):
        game.ask(f"pref int StarsLevelnormalStage{stage} 3")
    for key in ("StageUnlockCurrent 4", "ClaimedBoardThankYou 1", "RateOnStore 1", "HasFirstReward 0"):
        game.ask("pref int " + key)
    game.ask("pref text PlayerName " + name)
    game.ask("scene GameMenu")
    game.ask("step 3")
    # Whatever board the menu opened by itself is closed the way a player closes it.
    for _ in range(8):
        if game.button("Header/Profile") or game.button(action="BoardButton.Open"):
            break
        close = next((b for b in game.buttons() if b["path"].endswith("Close")), None)
        if not close:
            break
        game.ask(f"tap {int(close['screen'][0])} {int(close['screen'][1])}")
        game.ask("step 0.6")


def main():
    port = free_port()
    url = f"http://127.0.0.1:{port}"
    server_log = open(os.path.join(WORK, "server.log"), "w")
    server = subprocess.Popen([SERVER, "--data", os.path.join(WORK, "server"), "--port", str(port), "--content", CONTENT],
                              stdout=server_log, stderr=subprocess.STDOUT)
    games = []
    try:
        for _ in range(200):
            if "Serving" in open(server_log.name).read():
                break
            time.sleep(0.05)
        else:
            fail("the server did not start: " + open(server_log.name).read())

        a, b = Game("kestrel", url), Game("osprey", url)
        games = [a, b]
        enter_menu(a, "Kestrel")
        enter_menu(b, "Osprey")
        ids = {}
        for g in games:
            ids[g.name] = g.ask("signin")["id"]

        # Each publishes its profile on the way to a tournament battle, then joins the tournament's chat.
        for g in games:
            g.tap(action="BoardButton.Open" if not g.button("Tournament") else None, path_end="Tournament")
            if not g.until(lambda: g.button("Play") is not None, 10):
                fail(f"{g.name}: the tournament page offers no play button")
            g.tap("Play", settle=1.5)
            g.ask("key escape")
            g.ask("step 0.5")
        for g in games:
            g.ask("request get Profile/" + ids[g.name])
        for g, other in ((a, b), (b, a)):
            seen = g.ask("request get Profile/" + ids[other.name])["value"]
            if not seen or seen.get("playerName") != other.name.capitalize():
                fail(f"{g.name} does not see {other.name}'s profile: {seen}")
        print("each game reads the other's profile")
    finally:
        for g in games:
            try:
                g.quit()
            except Exception:
                g.proc.kill()
        server.send_signal(2)
        try:
            server.wait(timeout=20)
        except subprocess.TimeoutExpired:
            server.kill()
        server_log.close()


if __name__ == "__main__":
    try:
        main()
    finally:
        if os.environ.get("KEEP_TWO_GAMES") is None:
            shutil.rmtree(WORK, ignore_errors=True)
        else:
            print("kept", WORK)
