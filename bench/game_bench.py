#!/usr/bin/env python3
"""Measures what a running blokfall costs and how promptly it answers,
side by side with the terminal falling-block games of Debian that are
installed (bastet, tetris-bsd from bsdgames, tint).

Starts each game in an 80x24 pseudo-terminal (TERM=xterm; blokfall with
BLOKFALL_SEED=1) twice: once for a 20-second game at its slowest level with
no keys after the start key (CPU, wake-ups, bytes per gravity step, timing
of the gravity steps, peak memory), once for a 10-second game with an arrow
key about 11 times a second (CPU, bytes per key, delay from a key to the
first byte of its answer). Each run goes through all games in turn; with
--runs N the table shows the median of N runs, each figure also as a ratio
to the best peer's. Exits 0 whatever the figures are; 1 only when blokfall
could not be measured at all.

Python 3 standard library only.
Usage: bench/game_bench.py [--runs N] [path/to/blokfall] [game arguments]
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

COLUMNS, LINES = 80, 24
MS = 1_000_000  # nanoseconds

FALL_DELAY_MS = 799  # level 0
IDLE_SECONDS = 20
KEY_SECONDS = 10
KEY_PERIOD_MS = 90  # about 11 keys a second
BURST_GAP_MS = 100  # quiet time that separates two bursts in the idle game
ANSWER_GAP_MS = 5  # quiet time that ends the answer to one key
GRAVITY_TOLERANCE_MS = 50  # intervals this close to the fall delay are gravity steps
FIRST_SCREEN_QUIET_MS = 100  # the first screen is complete when output pauses this long
HIDDEN_STEP_MARGIN_MS = 10  # a key answered this close to an unseen gravity step is set aside

START_KEY = b"k"
ARROWS = [b"\x1b[D", b"\x1b[C", b"\x1b[A"]  # left, right, up (turn)
LETTER_KEYS = [b"j", b"l", b"k"]  # the same in the BSD key layout


class GameSpec:
    """How to run one game: its command, the key that starts play, the keys
    for left, right and turn, and the text that shows it is ready (None:
    ready when the first screen is complete)."""

    def __init__(self, name, argv, start_key, keys, ready=None, fall_ms=None):
        self.name = name
        self.argv = argv
        self.start_key = start_key
        self.keys = keys  # None: no game with keys (the floor)
        self.ready = ready
        self.fall_ms = fall_ms  # None: taken from the idle game's intervals


PEERS = [
    ("bastet", ["/usr/games/bastet"], b"\r", ARROWS),
    ("tetris-bsd", ["/usr/games/tetris-bsd", "-l", "1"], None, LETTER_KEYS),
    ("tint", ["/usr/games/tint", "-l", "1"], None, LETTER_KEYS),
]


# The floor of the idle figures: a program that does nothing but wake at
# each 799 ms deadline (absolute, so errors do not add up) and write one
# byte, measured through the same pty and reader as the games. Its gravity
# error is what the machine and the measurement add by themselves; its CPU
# and wake-ups are what one wake-up per step costs at least (in Python).
TICKER_SOURCE = f"""
import os, time
os.write(1, b"ticking\\r\\n")
due = time.monotonic_ns()
while True:
    due += {FALL_DELAY_MS} * 1_000_000
    time.sleep(max(0, due - time.monotonic_ns()) / 1e9)
    os.write(1, b"#")
"""
FLOOR = "floor"


def floor_spec():
    return GameSpec(FLOOR, [sys.executable, "-I", "-S", "-c", TICKER_SOURCE], None, None,
                    ready=re.compile(rb"ticking"), fall_ms=FALL_DELAY_MS)


PRESS_KEY = re.compile(rb"PRESS ?KEY")
ESCAPE_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]")

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class NotReady(Exception):
    """The game cannot be measured (does not start, no falling pieces)."""


def now_ns():
    return time.perf_counter_ns()


DEVICE_QUERY = b"\x1b[c"
DEVICE_ANSWER = b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"


class Child:
    """The game in a pseudo-terminal; every output byte is drained and timed."""

    def __init__(self, argv, workdir):
        binary, args = argv[0], argv[1:]
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
        # The locale decides between ASCII and UTF-8 drawing, so every run
        # gets the same one: C, whatever the calling shell has.
        env = {k: v for k, v in os.environ.items()
               if k not in ("COLUMNS", "LINES", "LANG", "LANGUAGE") and not k.startswith("LC_")}
        env.update(TERM="xterm", BLOKFALL_SEED="1", HOME=workdir, LC_ALL="C")
        self.spawned = now_ns()
        pid = os.fork()
        if pid == 0:
            self._exec_child(slave, master, binary, args, env, workdir)
        os.close(slave)
        os.set_blocking(master, False)
        self.pid = pid
        self.fd = master
        self.poller = select.poll()
        self.poller.register(master, select.POLLIN)
        self.output = bytearray()
        self.answered = 0
        self.closed = False
        self.status = None
        self.rusage = None

    @staticmethod
    def _exec_child(slave, master, binary, args, env, workdir):
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            if slave > 2:
                os.close(slave)
            os.chdir(workdir)
            os.execve(binary, [binary, *args], env)
        finally:
            os._exit(127)

    def read_ready(self):
        """Reads everything waiting now; returns the number of bytes."""
        total = 0
        while not self.closed:
            try:
                chunk = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            except OSError:  # EIO: the child closed the terminal
                chunk = b""
            if not chunk:
                self.closed = True
                break
            self.output += chunk
            total += len(chunk)
            self.answer_device_queries()
        return total

    def answer_device_queries(self):
        """Answers each "ESC [ c" (who are you?) as xterm does, at once; a
        program that asks would otherwise wait for its own time limit."""
        asked = self.output.count(DEVICE_QUERY)
        while self.answered < asked:
            os.write(self.fd, DEVICE_ANSWER)
            self.answered += 1

    def wait_readable(self, deadline_ns):
        """Polls until output is waiting or the deadline passes.
        Returns (time the poll returned, bytes read)."""
        while True:
            left = deadline_ns - now_ns()
            if left <= 0 or self.closed:
                return now_ns(), 0
            events = self.poller.poll(max(left / MS, 0.001))
            t = now_ns()
            if not events:
                return t, 0
            n = self.read_ready()
            if n or self.closed:
                return t, n

    def drain_until_quiet(self, quiet_ms, limit_ms):
        end = now_ns() + limit_ms * MS
        while now_ns() < end:
            _, n = self.wait_readable(min(end, now_ns() + quiet_ms * MS))
            if n == 0:
                return True
        return False

    def wait_for_text(self, pattern, limit_s):
        end = now_ns() + int(limit_s * 1e9)
        while now_ns() < end and not self.closed:
            if pattern.search(ESCAPE_SEQUENCE.sub(b"", bytes(self.output))):
                return True
            self.wait_readable(end)
        return bool(pattern.search(ESCAPE_SEQUENCE.sub(b"", bytes(self.output))))

    def first_screen_ms(self, limit_s):
        """Time from the start to the last byte of the first screen (output
        followed by a pause of FIRST_SCREEN_QUIET_MS)."""
        end = now_ns() + int(limit_s * 1e9)
        last = None
        while now_ns() < end and not self.closed:
            deadline = end if last is None else min(end, last + FIRST_SCREEN_QUIET_MS * MS)
            t, n = self.wait_readable(deadline)
            if n:
                last = t
            elif last is not None:
                break
        return None if last is None else (last - self.spawned) / MS

    def peak_memory_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def send(self, data):
        os.write(self.fd, data)

    def cpu_ns(self):
        """CPU time used so far: schedstat in ns where the kernel has it,
        otherwise utime + stime in clock ticks."""
        try:
            with open(f"/proc/{self.pid}/schedstat") as f:
                return int(f.read().split()[0]), "schedstat (ns)"
        except (OSError, ValueError, IndexError):
            pass
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
        return ticks * 1_000_000_000 // CLOCK_TICKS, f"stat utime+stime ({CLOCK_TICKS} Hz ticks)"

    def context_switches(self):
        """(voluntary, nonvoluntary) context switches so far: the first are the
        process's own sleeps, each ended by a wake-up; the second are
        preemptions, which only the machine's load brings."""
        counts = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.endswith("ctxt_switches"):
                    counts[key] = int(value)
        return counts["voluntary_ctxt_switches"], counts["nonvoluntary_ctxt_switches"]

    def quit(self):
        """Sends 'q' and waits for the exit; ends the child by its pid if it hangs."""
        if self.status is None:
            try:
                self.send(b"q")
            except OSError:
                pass
            self._reap(5.0)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if self.status is not None:
                break
            os.kill(self.pid, sig)
            self._reap(2.0)
        os.close(self.fd)

    def _reap(self, limit_s):
        end = now_ns() + int(limit_s * 1e9)
        while now_ns() < end:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = status, rusage
                return
            self.wait_readable(now_ns() + 20 * MS)


def start_game(spec, workdir):
    """Starts the game; returns it ready for the start key, with the time
    its first screen took."""
    child = Child(spec.argv, workdir)
    first_ms = child.first_screen_ms(10)
    if spec.ready is not None and not child.wait_for_text(spec.ready, 10):
        text = ESCAPE_SEQUENCE.sub(b"", bytes(child.output))[-200:]
        child.quit()
        raise NotReady(f"{spec.name}: not ready within 10 s (last output: {text!r})")
    if first_ms is None:
        child.quit()
        raise NotReady(f"{spec.name}: no output within 10 s")
    child.drain_until_quiet(300, 3000)
    return child, first_ms


def percent_of_core(cpu_ns, wall_ns):
    return 100.0 * cpu_ns / wall_ns


def percentile(values, fraction):
    ordered = sorted(values)
    if len(ordered) == 1:
        return ordered[0]
    position = fraction * (len(ordered) - 1)
    low = int(position)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (position - low)


# ---------------------------------------------------------------- idle game

def split_bursts(chunks, gap_ms):
    """chunks: (time, bytes) in order -> bursts as [start, end, bytes]."""
    bursts = []
    for t, n in chunks:
        if bursts and t - bursts[-1][1] <= gap_ms * MS:
            bursts[-1][1] = t
            bursts[-1][2] += n
        else:
            bursts.append([t, t, n])
    return bursts


def answer_to_start_key(child, spec):
    """Sends the start key and reads its answer up to the first quiet gap;
    returns the time the key went out and the answer's (time, bytes)."""
    t_key = now_ns()
    chunks = []
    if spec.start_key:
        child.send(spec.start_key)
        end = t_key + 2_000 * MS
        while True:
            t, n = child.wait_readable(min(end, now_ns() + BURST_GAP_MS * MS))
            if n == 0:
                break
            chunks.append((t, n))
    return t_key, chunks


def run_idle_game(spec, workdir):
    child, first_ms = start_game(spec, workdir)
    try:
        t_key, chunks = answer_to_start_key(child, spec)
        # Idle starts once the start key is answered: the wake-up for the
        # key is the key's, not the idle game's.
        cpu0, _ = child.cpu_ns()
        switches0 = child.context_switches()
        t_idle = now_ns()
        end = t_idle + IDLE_SECONDS * 1_000_000_000
        while now_ns() < end and not child.closed:
            t, n = child.wait_readable(end)
            if n:
                chunks.append((t, n))
        t_end = now_ns()
        cpu1, _ = child.cpu_ns()
        switches1 = child.context_switches()
        peak_kib = child.peak_memory_kib()
    finally:
        child.quit()
    bursts = split_bursts(chunks, BURST_GAP_MS)
    if len(bursts) < 4:
        raise NotReady(f"{spec.name}: only {len(bursts)} bursts of output in {IDLE_SECONDS} s")
    wall = t_end - t_idle
    # The first burst answers the start key; the steps follow.
    steps = bursts[1:] if bursts[0][0] - t_key < BURST_GAP_MS * MS else bursts
    idle_steps = [b for b in steps if b[0] >= t_idle]
    intervals = [((b[0] - a[0]) / MS, b[2]) for a, b in zip(steps, steps[1:])]
    fall_ms = spec.fall_ms or statistics.median(i for i, _ in intervals)
    gravity = [(i - fall_ms, n) for i, n in intervals if abs(i - fall_ms) <= GRAVITY_TOLERANCE_MS]
    errors = [abs(e) for e, _ in gravity]
    return {
        "first_screen_ms": first_ms, "peak_kib": peak_kib,
        "idle_cpu_pct": percent_of_core(cpu1 - cpu0, wall),
        "wakeups_per_s": (switches1[0] - switches0[0]) / (wall / 1e9),
        "wakeups_per_step": (switches1[0] - switches0[0]) / max(len(idle_steps), 1),
        "preemptions_per_s": (switches1[1] - switches0[1]) / (wall / 1e9),
        "fall_ms": fall_ms, "gravity_steps": len(gravity),
        "bytes_per_step": statistics.fmean(n for _, n in gravity) if gravity else None,
        "gravity_mean_ms": statistics.fmean(errors) if errors else None,
        "gravity_worst_ms": max(errors) if errors else None,
    }


# ---------------------------------------------------------------- game with keys

class KeyRecord:
    def __init__(self, index, key, written):
        self.index = index
        self.key = key
        self.written = written
        self.first = None  # time the first byte of the answer was seen
        self.bytes = 0


def read_answer_or_gravity(child, deadline, state):
    """Reads until the deadline; output after a key written and not yet
    answered is its answer, later output after a quiet gap is unsolicited
    (a gravity step)."""
    while True:
        t, n = child.wait_readable(deadline)
        if n == 0:
            return
        pending = state["pending"]
        if pending is not None:
            pending.first = t
            pending.bytes += n
            state["open"], state["pending"], state["last"] = pending, None, t
        elif state["open"] is not None and t - state["last"] <= ANSWER_GAP_MS * MS:
            state["open"].bytes += n
            state["last"] = t
        else:
            if not state["gravity"] or t - state["gravity"][-1][1] > ANSWER_GAP_MS * MS:
                state["gravity"].append([t, t, n])
            else:
                state["gravity"][-1][1] = t
                state["gravity"][-1][2] += n
            state["open"], state["last"] = None, t


def hidden_gravity_times(t_game, seen, t_end, fall_ms):
    """Times at which gravity steps must have come hidden behind a key's
    answer: seen steps re-anchor the period, missing ones are put where the
    period says."""
    period = int(fall_ms * MS)
    hidden, expected = [], t_game + period
    for start, _, _ in seen:
        while expected < start - period // 2:
            hidden.append(expected)
            expected += period
        expected = start + period
    while expected < t_end:
        hidden.append(expected)
        expected += period
    return hidden


def run_key_game(spec, workdir, fall_ms):
    child, _ = start_game(spec, workdir)
    try:
        if spec.start_key:
            child.send(spec.start_key)
        t_game, _ = child.wait_readable(now_ns() + 2_000 * MS)
        child.drain_until_quiet(ANSWER_GAP_MS * 4, 500)
        state = {"pending": None, "open": None, "last": 0, "gravity": []}
        keys = []
        cpu0, _ = child.cpu_ns()
        t_start = now_ns()
        count = KEY_SECONDS * 1000 // KEY_PERIOD_MS
        for i in range(count):
            read_answer_or_gravity(child, t_start + i * KEY_PERIOD_MS * MS, state)
            child.read_ready()  # nothing may be waiting when the key goes out
            key = spec.keys[i % len(spec.keys)]
            written = now_ns()
            child.send(key)
            keys.append(KeyRecord(i, key, written))
            state["pending"], state["open"] = keys[-1], None
        t_end = t_start + count * KEY_PERIOD_MS * MS
        read_answer_or_gravity(child, t_end, state)
        t_end = now_ns()
        cpu1, _ = child.cpu_ns()
    finally:
        child.quit()
    hidden = hidden_gravity_times(t_game, state["gravity"], t_end, fall_ms)
    # A key answered close to a gravity step that was not seen on its own
    # is set aside: its "answer" may hold the step.
    clean = [k for k in keys if k.first is not None
             and not any(k.written - HIDDEN_STEP_MARGIN_MS * MS <= t <= k.first + HIDDEN_STEP_MARGIN_MS * MS
                         for t in hidden)]
    delays = [(k.first - k.written) / MS for k in clean]
    return {
        "keys_cpu_pct": percent_of_core(cpu1 - cpu0, t_end - t_start),
        "answered": len(clean),
        "bytes_per_key": statistics.fmean(k.bytes for k in clean) if clean else None,
        "answer_median_ms": statistics.median(delays) if delays else None,
        "answer_p95_ms": percentile(delays, 0.95) if delays else None,
    }


# ---------------------------------------------------------------- summary

# (key, label, format); every figure is better when lower.
FIGURES = [
    ("bytes_per_step", "bytes per gravity step", "{:.1f}"),
    ("bytes_per_key", "bytes per answered key", "{:.1f}"),
    ("peak_kib", "peak memory (VmHWM, KiB)", "{:.0f}"),
    ("wakeups_per_s", "wake-ups per second, idle", "{:.2f}"),
    ("wakeups_per_step", "wake-ups per step, idle", "{:.2f}"),
    ("preemptions_per_s", "preemptions per second, idle", "{:.2f}"),
    ("idle_cpu_pct", "CPU idle (% of a core)", "{:.4f}"),
    ("keys_cpu_pct", "CPU with keys (% of a core)", "{:.4f}"),
    ("first_screen_ms", "start to first screen (ms)", "{:.2f}"),
    ("answer_median_ms", "key to first byte, median (ms)", "{:.3f}"),
    ("answer_p95_ms", "key to first byte, 95th pct (ms)", "{:.3f}"),
    ("gravity_mean_ms", "gravity step error, mean (ms)", "{:.3f}"),
    ("gravity_worst_ms", "gravity step error, worst (ms)", "{:.3f}"),
]


# What the floor stands for: a program's idle cost and the measurement's own
# error; the rest of its figures say nothing about a game.
FLOOR_FIGURES = ("wakeups_per_s", "wakeups_per_step", "idle_cpu_pct", "gravity_mean_ms", "gravity_worst_ms")


def measure(spec, workdir):
    idle = run_idle_game(spec, workdir)
    if spec.keys is None:
        return {key: idle[key] for key in FLOOR_FIGURES}
    keyed = run_key_game(spec, workdir, idle["fall_ms"])
    return {**idle, **keyed}


def median_of(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


def print_table(names, results):
    """results: name -> list of figure dicts (one per run)."""
    peers = [n for n in names if n not in ("blokfall", FLOOR)]
    header = ["figure (median)"] + names + (["best peer", "ratio"] if peers else [])
    rows = []
    for key, label, fmt in FIGURES:
        values = {n: median_of(results[n], key) for n in names}
        row = [label] + [("-" if values[n] is None else fmt.format(values[n])) for n in names]
        if peers:
            known = [values[n] for n in peers if values[n] is not None]
            best = min(known) if known else None
            mine = values.get("blokfall")
            row.append("-" if best is None else fmt.format(best))
            row.append("-" if best in (None, 0) or mine is None else f"{mine / best:.2f}")
        rows.append(row)
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")


def idle_side_by_side(games, workdir, seconds):
    """Idles all games at once for the given time, so that each sleeps and
    wakes under the same conditions (the CPU a wake-up costs differs by
    several times from one minute to the next on a virtual machine); prints
    each one's CPU, wake-ups and CPU per wake-up."""
    children = []
    try:
        for spec in games:
            child, _ = start_game(spec, workdir)
            children.append(child)
            answer_to_start_key(child, spec)
        before = [(c.cpu_ns()[0], c.context_switches()[0]) for c in children]
        end = now_ns() + seconds * 1_000_000_000
        while now_ns() < end:
            for child in children:
                child.wait_readable(min(end, now_ns() + 10 * MS))
        after = [(c.cpu_ns()[0], c.context_switches()[0]) for c in children]
    finally:
        for child in children:
            child.quit()
    print(f"| side by side, {seconds} s idle | CPU (% of a core) | wake-ups per second | CPU per wake-up (ms) |")
    print("|---|---|---|---|")
    for spec, (cpu0, woke0), (cpu1, woke1) in zip(games, before, after):
        cpu_ms, wakeups = (cpu1 - cpu0) / MS, woke1 - woke0
        print(f"| {spec.name} | {percent_of_core(cpu1 - cpu0, seconds * 1_000_000_000):.4f} | "
              f"{wakeups / seconds:.2f} | {cpu_ms / max(wakeups, 1):.3f} |")


def starts_in_turn(games, workdir, count):
    """Starts every game count times, one after the other in turn, so that
    a slow minute of the machine falls on all alike; prints the time to the
    first screen of each, median and quartiles."""
    times = {spec.name: [] for spec in games if spec.keys is not None}
    for _ in range(count):
        for spec in games:
            if spec.keys is None:
                continue
            child = Child(spec.argv, workdir)
            times[spec.name].append(child.first_screen_ms(10))
            child.quit()
    print(f"| start to first screen, {count} starts (ms) | median | lower quartile | upper quartile |")
    print("|---|---|---|---|")
    for name, values in times.items():
        known = [v for v in values if v is not None]
        if known:
            print(f"| {name} | {statistics.median(known):.2f} | {percentile(known, 0.25):.2f} | "
                  f"{percentile(known, 0.75):.2f} |")


def installed_peers():
    return [GameSpec(name, argv, start, keys) for name, argv, start, keys in PEERS
            if os.access(argv[0], os.X_OK)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=1, help="runs through all games (default 1)")
    parser.add_argument("--no-peers", action="store_true", help="measure blokfall alone")
    parser.add_argument("--side-by-side", type=int, metavar="SECONDS",
                        help="only idle all games at once for SECONDS and compare their CPU")
    parser.add_argument("--starts", type=int, metavar="N",
                        help="only start every game N times in turn and compare the time to the first screen")
    parser.add_argument("binary", nargs="?", default="build/blokfall",
                        help="the game binary (default: build/blokfall)")
    parser.add_argument("game_args", nargs="*", default=["nomenu"],
                        help='arguments for the game (default: "nomenu", to start at "PRESS KEY")')
    options = parser.parse_args()
    if not os.access(options.binary, os.X_OK):
        print(f"no executable at {options.binary}; build it first", file=sys.stderr)
        return 1
    peers = [] if options.no_peers else installed_peers()
    print(f"blokfall benchmark: {os.path.abspath(options.binary)} {' '.join(options.game_args)}; "
          f"peers: {', '.join(p.name for p in peers) or 'none'}; {COLUMNS}x{LINES} pty, TERM=xterm, "
          f"{options.runs} run(s)")
    print("load average before: " + " ".join(f"{x:.2f}" for x in os.getloadavg())
          + f" on {os.cpu_count()} cores (other work on the machine disturbs the timing figures)")
    results = {}
    with tempfile.TemporaryDirectory(prefix="blokfall-bench-") as workdir:
        # A private copy: its configuration file (kept beside the program)
        # starts empty, so level 0 is certain and no real file is touched.
        binary = shutil.copy2(options.binary, os.path.join(workdir, "blokfall"))
        games = [GameSpec("blokfall", [binary, *options.game_args], START_KEY, ARROWS,
                          ready=PRESS_KEY, fall_ms=FALL_DELAY_MS)] + peers + [floor_spec()]
        if options.side_by_side:
            idle_side_by_side(games, workdir, options.side_by_side)
            return 0
        if options.starts:
            starts_in_turn(games, workdir, options.starts)
            return 0
        for run in range(options.runs):
            for spec in games:
                try:
                    figures = measure(spec, workdir)
                except NotReady as problem:
                    print(f"run {run + 1}, {spec.name}: cannot measure: {problem}")
                    if spec.name == "blokfall":
                        return 1
                    continue
                results.setdefault(spec.name, []).append(figures)
                print(f"run {run + 1}, {spec.name}: " + ", ".join(
                    f"{key} {fmt.format(figures[key])}" for key, _, fmt in FIGURES
                    if figures.get(key) is not None))
    print("load average after: " + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    print()
    print_table([g.name for g in games if g.name in results], results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
