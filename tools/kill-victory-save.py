#!/usr/bin/env python3
"""Kills the game at random moments inside a victory's save and checks that every victory is kept whole or not
at all.

Each run plays stage 3 in the headless driver on a fresh player's folder, wins it through the testers' row,
steps to just before the victory is saved, then asks for the steps that save it and kills the process with
SIGKILL at a random moment while they run. A first run that is not killed gives the saved values before and
after the victory; after each kill, every value the victory changes must hold its value from before (the
victory is absent) or every one its value from after (the victory is whole). Anything else is a victory saved
in part, and the script ends with a failure.

    tools/kill-victory-save.py [--runs 100] [--jobs 3] [--drive build/bin/redoubt-drive]
"""
import argparse
import base64
import binascii
import concurrent.futures
import json
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Up to the last steps before the victory's save: the battle, its opening, five quick presses that open the
# testers' row, its Win button, and most of the three seconds the battle runs on after its end.
BEFORE = ["battle normal 3 normal", "step 8"] + ["press 640 600", "release"] * 5 + ["tap 160 150", "step 2.9"]
# The steps in which the victory is saved.
SAVE = "step 0.3"


class Game:
    def __init__(self, drive, folder):
        self.folder = folder
        self.proc = subprocess.Popen(
            [drive, "--data", folder, "--seed", "1", "--clock", "2030-01-07T12:00:00Z"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)

    def send(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def answer(self, command):
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError(f"the driver ended before answering '{command}'")
        reply = json.loads(line)
        if not reply.get("ok"):
            raise RuntimeError(f"'{command}' was refused: {reply.get('error')}")
        return reply

    def run(self, command):
        self.send(command)
        return self.answer(command)

    def close(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            self.proc.wait(timeout=60)


def readable(key):
    """A saved number's key as the game names it (it is stored as its Base64 text)."""
    try:
        text = base64.b64decode(key, validate=True).decode("ascii")
        return text if text.isprintable() else key
    except (binascii.Error, UnicodeDecodeError):
        return key


def saved_values(folder):
    """Every row of the saved values, by key; the store is opened read-only, as the game left it."""
    path = os.path.join(folder, "prefs.db")
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        return {key: (kind, value) for key, kind, value in db.execute("SELECT key, kind, value FROM prefs")}
    finally:
        db.close()


def calibrate(drive):
    folder = tempfile.mkdtemp(prefix="kill-victory-")
    try:
        game = Game(drive, folder)
        for command in BEFORE:
            game.run(command)
        before = saved_values(folder)
        start = time.monotonic()
        game.run(SAVE)
        seconds = time.monotonic() - start
        state = game.run("state")
        if not state.get("won"):
            raise RuntimeError(f"the battle was not won: {state}")
        after = saved_values(folder)
        game.close()
        return before, after, seconds
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def trial(drive, before, after, changed, window, seed):
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(prefix="kill-victory-")
    try:
        game = Game(drive, folder)
        for command in BEFORE:
            game.run(command)
        game.send(SAVE)
        time.sleep(rng.uniform(0, window))
        game.proc.kill()
        game.proc.wait()
        now = saved_values(folder)
        kept = {k for k in changed if now.get(k) == after.get(k)}
        if not kept:
            return "absent", []
        if kept == changed:
            return "whole", []
        return "partial", sorted(readable(k) for k in changed - kept)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=100, help="the number of kills (default 100)")
    parser.add_argument("--jobs", type=int, default=3, help="games run at once (default 3)")
    parser.add_argument("--drive", default=os.path.join(ROOT, "build", "bin", "redoubt-drive"))
    parser.add_argument("--seed", type=int, default=1, help="the seed of the kill moments")
    args = parser.parse_args()

    before, after, seconds = calibrate(args.drive)
    changed = {k for k in set(before) | set(after) if before.get(k) != after.get(k)}
    if not changed:
        sys.exit("the victory saved nothing: there is nothing to check")
    # A little past the steps' own length, so some kills come after the save has ended.
    window = seconds * 1.2
    print(f"the victory changes {len(changed)} saved values; its steps take {seconds * 1000:.1f} ms; "
          f"{args.runs} kills within {window * 1000:.1f} ms of asking for them", flush=True)

    counts = {"absent": 0, "whole": 0, "partial": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = [pool.submit(trial, args.drive, before, after, changed, window, args.seed * 100003 + i)
                for i in range(args.runs)]
        for i, run in enumerate(runs):
            outcome, missing = run.result()
            counts[outcome] += 1
            if outcome == "partial":
                print(f"kill {i + 1}: the victory was saved in part; missing {len(missing)} of {len(changed)}: "
                      f"{', '.join(missing)}", flush=True)
    print(f"{args.runs} kills: {counts['whole']} victories whole, {counts['absent']} absent, "
          f"{counts['partial']} saved in part")
    sys.exit(1 if counts["partial"] else 0)


if __name__ == "__main__":
    main()
