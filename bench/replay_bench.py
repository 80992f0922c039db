#!/usr/bin/env python3
"""Times `blokfall verify` on a ten-minute game record.

The record is made up by a small player that plays the real game: before
each piece it plays the record so far into an asciicast (`replay FILE -cast
OUT`, 80x24), reads the field and the falling piece from the cast's final
screen, and places the piece where a common rule of thumb (height, holes,
bumpiness, rows cleared) likes it best: turns, moves and a hard drop, one
key every 200 to 300 ms (faster once a row falls in less than
300 ms), with the wake-ups of the gravity steps and of the
entry delay in between. After SECONDS of game time it leaves with Escape, so
the game ends unfinished. The result written into the record is the one
the game computes; verify must find it the same.

Then it runs `blokfall verify` on the record RUNS times and prints the
median and the spread of the wall time and of the child's CPU time (user +
system, from resource), and the file's size.

Python 3 standard library only.
Usage: bench/replay_bench.py [--runs N] [--seconds S] [--keep FILE] [path/to/blokfall]
"""

import argparse
import json
import os
import random
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time

COLUMNS, LINES = 80, 24
FIELD_TOP, FIELD_LEFT = 4, 29  # screen row and column of field cell (0, 0) on 80x24
FIELD_WIDTH, FIELD_HEIGHT = 10, 20
LEVEL_ROW, LEVEL_COLUMN = 10, 21

KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_SPACE, KEY_ESC, KEY_START = 1, 2, 3, 32, 27, ord("k")
ENTRY_DELAY_MS = 166
SEED = 7  # one the made-up player survives ten minutes with (it loses with some at level 10 and above)


def fall_delay_ms(level):
    """Near enough to the game's table: only the count of wake-ups depends on it."""
    return 83 if level >= 10 else 799 - (799 - 100) * level // 9


# ---- A screen from the cast ---------------------------------------------------

CSI = re.compile(r"\x1b\[([0-9;?]*)([A-Za-z])")


def final_screen(cast_path):
    """The screen after all of the cast's output: the few controls the game sends."""
    grid = [[" "] * COLUMNS for _ in range(LINES)]
    row = col = 0
    with open(cast_path, encoding="utf-8") as cast:
        next(cast)
        text = "".join(json.loads(line)[2] for line in cast)
    at = 0
    while at < len(text):
        c = text[at]
        match = CSI.match(text, at) if c == "\x1b" else None
        if match:
            args, final = match.group(1), match.group(2)
            n = int(args) if args.isdigit() else 1
            if final == "A":
                row = max(0, row - n)
            elif final == "B":
                row = min(LINES - 1, row + n)
            elif final == "C":
                col = min(COLUMNS - 1, col + n)
            elif final == "D":
                col = max(0, col - n)
            elif final == "K":
                grid[row][col:] = [" "] * (COLUMNS - col)
            elif final == "H":
                row = col = 0
            elif final == "J" and args == "2":
                grid = [[" "] * COLUMNS for _ in range(LINES)]
            at = match.end()
            continue
        if c == "\n":  # the terminal turns it into CR LF
            row, col = min(LINES - 1, row + 1), 0
        elif c == "\r":
            col = 0
        elif c == "\b":
            col = max(0, col - 1)
        elif c >= " ":
            if col < COLUMNS:
                grid[row][col] = c
            col = min(COLUMNS, col + 1)
        at += 1
    return ["".join(r) for r in grid]


def read_field(screen):
    """Landed cells as a set of (x, y), the falling piece's cells, the level."""
    landed, falling = set(), set()
    for y in range(FIELD_HEIGHT):
        line = screen[FIELD_TOP + y]
        for x in range(FIELD_WIDTH):
            cell = line[FIELD_LEFT + 2 * x: FIELD_LEFT + 2 * x + 2]
            if cell == "##":
                falling.add((x, y))
            elif cell == "# ":
                landed.add((x, y))
    level_text = screen[LEVEL_ROW][LEVEL_COLUMN: LEVEL_COLUMN + 3].strip()
    return landed, falling, int(level_text) if level_text.isdigit() else 0


# ---- The record ---------------------------------------------------------------


def record_text(wake_ups, result_lines):
    lines = ["blokfall replay 2", "mode 0", "softdrop 1", "player1 0 0 25 3", "player2 0 0 0 0",
             "wins 0 0", "random %d" % SEED, "keys"]
    lines += ["%d %d" % (t, k) if k else "%d" % t for t, k in wake_ups]
    lines += ["end"] + result_lines
    return "\n".join(lines) + "\n"


PLACEHOLDER_RESULT = ["result unfinished", "score 0", "lines 0", "level 0", "pieces 0 0 0 0 0 0 0",
                      "winner 0", "wins 0 0"]


class Game:
    def __init__(self, binary, folder):
        self.binary = binary
        self.folder = folder
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
        self.env.update(TERM="xterm", COLUMNS=str(COLUMNS), LINES=str(LINES), HOME=folder,
                        XDG_DATA_HOME=folder, BLOKFALL_CONFIG=os.path.join(folder, "blokfall.cfg"))

    def run(self, words):
        return subprocess.run([self.binary] + words, env=self.env, capture_output=True, text=True)

    def screen_after(self, wake_ups):
        path = os.path.join(self.folder, "prefix.replay")
        with open(path, "w") as f:
            f.write(record_text(wake_ups, PLACEHOLDER_RESULT))
        cast = os.path.join(self.folder, "prefix.cast")
        done = self.run(["replay", path, "-cast", cast])
        if done.returncode not in (0, 1):
            sys.exit("blokfall replay -cast failed: " + done.stderr)
        return final_screen(cast)


def normalised(cells):
    left = min(x for x, _ in cells)
    top = min(y for _, y in cells)
    return frozenset((x - left, y - top) for x, y in cells)


def landing(field, shape, left):
    """The cells where shape lands dropped straight down at column left, or None."""
    width = max(x for x, _ in shape) + 1
    if left < 0 or left + width > FIELD_WIDTH:
        return None
    top = 0
    if any((left + x, y) in field for x, y in shape):
        return None
    while all(y + top + 1 < FIELD_HEIGHT and (left + x, y + top + 1) not in field for x, y in shape):
        top += 1
    return {(left + x, y + top) for x, y in shape}


def rating(field):
    full = [y for y in range(FIELD_HEIGHT) if all((x, y) in field for x in range(FIELD_WIDTH))]
    kept = set()
    for x, y in field:
        if y not in full:
            kept.add((x, y + sum(1 for f in full if f > y)))
    heights = [FIELD_HEIGHT - min([y for cx, y in kept if cx == x], default=FIELD_HEIGHT) for x in range(FIELD_WIDTH)]
    holes = sum(1 for x, y in [(x, y) for x in range(FIELD_WIDTH) for y in range(FIELD_HEIGHT)]
                if (x, y) not in kept and FIELD_HEIGHT - y < heights[x])
    bumps = sum(abs(a - b) for a, b in zip(heights, heights[1:]))
    return -0.51 * sum(heights) + 0.76 * len(full) - 0.36 * holes - 0.18 * bumps


class Player:
    """Chooses each piece's turns and moves from the field the game shows."""

    def __init__(self, game, seconds):
        self.game = game
        self.end_ms = seconds * 1000
        self.wake_ups = [(1000, KEY_START)]
        self.now = 1000
        self.turned = {}  # (spawn shape, turns) -> (shape, column offset), learnt from the game
        self.drops = 0

    def key_at(self, at_ms, key, spawn_ms, delay):
        """The gravity steps' wake-ups up to at_ms, then the key's."""
        step = spawn_ms + delay
        while step < at_ms:
            if step > self.now:
                self.wake_ups.append((step, 0))
            step += delay
        self.wake_ups.append((at_ms, key))
        self.now = at_ms

    def turned_shape(self, spawn, turns, delay):
        """The shape after turns, and how far its left edge moved. Learnt with
        the piece two rows down, where no turn reaches above the field."""
        key = (normalised(spawn), turns)
        if key not in self.turned:
            if turns == 0:
                self.turned[key] = (normalised(spawn), 0)
            else:
                steps = [(self.now + delay, 0), (self.now + 2 * delay, 0)]
                keys = [(self.now + 2 * delay + 1 + i, KEY_UP) for i in range(turns)]
                _, falling, _ = read_field(self.game.screen_after(self.wake_ups + steps + keys))
                if len(falling) != 4:
                    return None
                offset = min(x for x, _ in falling) - min(x for x, _ in spawn)
                self.turned[key] = (normalised(falling), offset)
        return self.turned[key]

    def best_move(self, landed, falling, delay):
        best = None
        for turns in range(4):
            turned = self.turned_shape(falling, turns, delay)
            if not turned:
                continue
            shape, offset = turned
            for left in range(FIELD_WIDTH):
                cells = landing(landed, shape, left)
                if cells is None:
                    continue
                score = rating(landed | cells)
                if best is None or score > best[0]:
                    best = (score, turns, left - (min(x for x, _ in falling) + offset))
        return best

    def play(self):
        waits = 0
        while True:
            landed, falling, level = read_field(self.game.screen_after(self.wake_ups))
            if len(falling) != 4:
                # A cleared row's pause or the entry delay still runs: the
                # game's next wait returns without a key.
                waits += 1
                if waits > 20:
                    sys.exit("no falling piece at %d ms, level %d: the player lost" % (self.now, level))
                self.now += ENTRY_DELAY_MS
                self.wake_ups.append((self.now, 0))
                continue
            waits = 0
            if self.now >= self.end_ms:
                break
            spawn, delay = self.now, fall_delay_ms(level)
            move = self.best_move(landed, falling, delay) or (0, 0, 0)
            keys = [KEY_UP] * move[1] + [KEY_LEFT if move[2] < 0 else KEY_RIGHT] * abs(move[2]) + [KEY_SPACE]
            # Faster pieces, faster fingers: a third of a row's fall at most.
            pace = min(1.0, delay / 300)
            for key in keys:
                self.key_at(self.now + int(random.randint(200, 300) * pace), key, spawn, delay)
            self.drops += 1
        self.key_at(self.now + random.randint(200, 300), KEY_ESC, self.now, fall_delay_ms(0))


def played_result(game, folder, wake_ups, result):
    """verify's computed result for the made-up keys, checked against result."""
    path = os.path.join(folder, "placeholder.replay")
    with open(path, "w") as f:
        f.write(record_text(wake_ups, result))
    return game.run(["verify", path]).stdout


def make_record(binary, folder, seconds):
    """The made-up game's keys, with the result the game computes for them:
    the record is a fixture for timing, made without a terminal's timing, so
    only the game can say what its keys make. A first check gives the score,
    lines and level; a second, where only the piece counts differ, gives those."""
    game = Game(binary, folder)
    player = Player(game, seconds)
    player.play()
    played = played_result(game, folder, player.wake_ups, PLACEHOLDER_RESULT)
    found = re.search(r"played unfinished, score (\d+) lines (\d+) level (\d+)", played)
    if not found:
        sys.exit("the made-up game did not end unfinished: " + played)
    result = ["result unfinished", "score " + found.group(1), "lines " + found.group(2),
              "level " + found.group(3), "pieces 0 0 0 0 0 0 0", "winner 0", "wins 0 0"]
    played = played_result(game, folder, player.wake_ups, result)
    pieces = re.search(r"played unfinished, score \d+ lines \d+ level \d+ pieces ((?:\d+ ?){7})", played)
    if not pieces:
        sys.exit("no piece counts in: " + played)
    result[4] = "pieces " + pieces.group(1).strip()
    return record_text(player.wake_ups, result), player


def time_verify(game, path, runs):
    walls, cpus = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        done = game.run(["verify", path])
        walls.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
        # 1: the whole game played, but its result is not the one written (see the line printed).
        if done.returncode not in (0, 1):
            sys.exit("verify could not play the record: " + done.stderr)
    return walls, cpus


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/blokfall")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--keep", help="also write the record to this file")
    args = parser.parse_args()
    random.seed(SEED)
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory(prefix="blokfall-replay-bench-") as folder:
        made = time.perf_counter()
        text, player = make_record(binary, folder, args.seconds)
        made = time.perf_counter() - made
        path = os.path.join(folder, "ten-minutes.replay")
        with open(path, "w") as f:
            f.write(text)
        if args.keep:
            with open(args.keep, "w") as f:
                f.write(text)
        game = Game(binary, folder)
        walls, cpus = time_verify(game, path, args.runs)
        keys = sum(1 for _, k in player.wake_ups if k)
        print("record: %d s of game, %d wake-ups (%d keys), %d hard drops, %d bytes (made in %.0f s)"
              % (player.wake_ups[-1][0] // 1000, len(player.wake_ups), keys, player.drops, len(text), made))
        print(game.run(["verify", path]).stdout.replace(path, "ten-minutes.replay"), end="")
        print("verify, %d runs: wall median %.3f s (min %.3f, max %.3f); CPU median %.3f s (min %.3f, max %.3f)"
              % (args.runs, statistics.median(walls), min(walls), max(walls),
                 statistics.median(cpus), min(cpus), max(cpus)))


if __name__ == "__main__":
    main()
