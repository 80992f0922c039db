#!/usr/bin/env python3
"""Measures what a running blokfall costs and how promptly it answers.

Starts the real binary in an 80x24 pseudo-terminal (TERM=xterm,
BLOKFALL_SEED=1) twice: once for a 20-second game at level 0 with no keys
after the start key (CPU, bytes per gravity step, timing of the gravity
steps), once for a 10-second game with a key every 50 ms (CPU, bytes per
key, delay from a key to the first byte of its answer). Prints the figures
next to the targets with PASS or MISS and exits 0 whatever they are; it
exits 1 only when the game could not be measured at all.

Python 3 standard library only. Usage: bench/game_bench.py [path/to/blokfall]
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
HOLD_MS = 166  # lock delay and entry delay
IDLE_SECONDS = 20
KEY_SECONDS = 10
KEY_PERIOD_MS = 50
BURST_GAP_MS = 100  # quiet time that separates two bursts in the idle game
ANSWER_GAP_MS = 5  # quiet time that ends the answer to one key
GRAVITY_TOLERANCE_MS = 50  # intervals this close to the fall delay are gravity steps
HIDDEN_STEP_MARGIN_MS = 10  # a key answered this close to an unseen gravity step is set aside

START_KEY = b"k"
ARROWS = [b"\x1b[D", b"\x1b[C", b"\x1b[A"]  # left, right, up
ARROW_NAMES = {b"\x1b[D": "left", b"\x1b[C": "right", b"\x1b[A": "up"}

TARGET_IDLE_CPU_PCT = 0.05
TARGET_KEYS_CPU_PCT = 0.5
TARGET_ANSWER_MEDIAN_MS = 0.3
TARGET_ANSWER_P95_MS = 1.0
TARGET_GRAVITY_MEAN_MS = 1.0
TARGET_GRAVITY_WORST_MS = 3.0

PRESS_KEY = re.compile(rb"PRESS ?KEY")
ESCAPE_SEQUENCE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]")

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class NotReady(Exception):
    """The game cannot be measured (does not start, no falling pieces)."""


def now_ns():
    return time.perf_counter_ns()


class Child:
    """The game in a pseudo-terminal; every output byte is drained and timed."""

    def __init__(self, binary, args, workdir):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("COLUMNS", "LINES")}
        env.update(TERM="xterm", BLOKFALL_SEED="1", HOME=workdir)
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
        return total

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

    def wait_for_press_key(self, limit_s):
        end = now_ns() + int(limit_s * 1e9)
        while now_ns() < end and not self.closed:
            if PRESS_KEY.search(ESCAPE_SEQUENCE.sub(b"", bytes(self.output))):
                return True
            self.wait_readable(end)
        return bool(PRESS_KEY.search(ESCAPE_SEQUENCE.sub(b"", bytes(self.output))))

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
        counts = {}
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key.endswith("ctxt_switches"):
                    counts[key] = int(value)
        return sum(counts.values())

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


def start_game(binary, args, workdir):
    child = Child(binary, args, workdir)
    if not child.wait_for_press_key(10):
        text = ESCAPE_SEQUENCE.sub(b"", bytes(child.output))[-200:]
        child.quit()
        raise NotReady(f'"PRESS KEY" did not appear within 10 s (last output: {text!r})')
    child.drain_until_quiet(300, 3000)
    return child


def percent_of_core(cpu_ns, wall_ns):
    return 100.0 * cpu_ns / wall_ns


def verdict(value, limit):
    return "PASS" if value <= limit else "MISS"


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


def describe_interval(ms):
    for expected, name in ((HOLD_MS, "lock or entry delay"),
                           (FALL_DELAY_MS + HOLD_MS, "step that found the floor + lock delay"),
                           (2 * HOLD_MS, "lock + entry delay")):
        if abs(ms - expected) <= GRAVITY_TOLERANCE_MS:
            return f"{name} ({expected} ms expected)"
    return "unexplained"


def run_idle_game(binary, args, workdir):
    child = start_game(binary, args, workdir)
    chunks = []
    try:
        cpu0, cpu_source = child.cpu_ns()
        switches0 = child.context_switches()
        t_key = now_ns()
        child.send(START_KEY)
        end = t_key + IDLE_SECONDS * 1_000_000_000
        while now_ns() < end and not child.closed:
            t, n = child.wait_readable(end)
            if n:
                chunks.append((t, n))
            if now_ns() - t_key > 3_000_000_000 and len(split_bursts(chunks, BURST_GAP_MS)) < 2:
                raise NotReady("the start key was sent but no piece fell within 3 s")
        t_end = now_ns()
        cpu1, _ = child.cpu_ns()
        switches1 = child.context_switches()
    finally:
        child.quit()
    bursts = split_bursts(chunks, BURST_GAP_MS)
    if len(bursts) < 3:
        raise NotReady(f"only {len(bursts)} bursts of output in {IDLE_SECONDS} s after the start key")
    return {
        "child": child, "wall_ns": t_end - t_key, "cpu_ns": cpu1 - cpu0, "cpu_source": cpu_source,
        "switches": switches1 - switches0, "t_key": t_key, "bursts": bursts,
    }


def report_idle(r):
    print(f"== 1. {IDLE_SECONDS} s at level 0, no keys after the start key ==")
    wall_s = r["wall_ns"] / 1e9
    cpu_pct = percent_of_core(r["cpu_ns"], r["wall_ns"])
    print(f"CPU: {r['cpu_ns'] / MS:.2f} ms in {wall_s:.2f} s = {cpu_pct:.4f} % of one core"
          f"  [{r['cpu_source']}]  (target <= {TARGET_IDLE_CPU_PCT} %: "
          f"{verdict(cpu_pct, TARGET_IDLE_CPU_PCT)})")
    print(f"wake-ups: {r['switches']} context switches = {r['switches'] / wall_s:.1f} per second")

    bursts = r["bursts"]
    total = sum(b[2] for b in bursts)
    first_is_answer = bursts[0][0] - r["t_key"] < BURST_GAP_MS * MS
    print(f"output: {total} bytes in {len(bursts)} bursts (quiet gap > {BURST_GAP_MS} ms) "
          f"= {total / len(bursts):.1f} bytes per burst")
    if first_is_answer:
        print(f"  the first burst answers the start key: {bursts[0][2]} bytes, "
              f"{(bursts[0][0] - r['t_key']) / MS:.3f} ms after it")

    gravity, others = [], []
    for before, burst in zip(bursts, bursts[1:]):
        interval = (burst[0] - before[0]) / MS
        if abs(interval - FALL_DELAY_MS) <= GRAVITY_TOLERANCE_MS:
            gravity.append((interval - FALL_DELAY_MS, burst[2]))
        else:
            others.append((interval, burst[2]))
    if gravity:
        errors = [e for e, _ in gravity]
        step_bytes = [n for _, n in gravity]
        mean_abs = statistics.fmean(abs(e) for e in errors)
        worst = max(errors, key=abs)
        print(f"gravity steps: {len(gravity)} (intervals within {GRAVITY_TOLERANCE_MS} ms of "
              f"{FALL_DELAY_MS} ms); {statistics.fmean(step_bytes):.1f} bytes per step "
              f"(min {min(step_bytes)}, max {max(step_bytes)})")
        print(f"  interval - {FALL_DELAY_MS} ms: mean {statistics.fmean(errors):+.3f} ms, "
              f"mean absolute {mean_abs:.3f} ms (target <= {TARGET_GRAVITY_MEAN_MS} ms: "
              f"{verdict(mean_abs, TARGET_GRAVITY_MEAN_MS)}), median absolute "
              f"{statistics.median(abs(e) for e in errors):.3f} ms, worst {worst:+.3f} ms "
              f"(target <= {TARGET_GRAVITY_WORST_MS} ms: {verdict(abs(worst), TARGET_GRAVITY_WORST_MS)})")
    else:
        mean_abs = worst = None
        print("gravity steps: none found")
    for interval, n in others:
        print(f"  other interval: {interval:.3f} ms, {n} bytes -- {describe_interval(interval)}")
    return {"idle_cpu": cpu_pct, "gravity_mean": mean_abs,
            "gravity_worst": None if worst is None else abs(worst)}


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


def gravity_times(t_game, seen, t_end):
    """Times at which gravity steps came or, hidden behind a key's answer,
    must have come: seen steps re-anchor the period, missing ones are put
    where the period says."""
    times, expected = [], t_game + FALL_DELAY_MS * MS
    for start, _, _ in seen:
        while expected < start - FALL_DELAY_MS * MS // 2:
            times.append((expected, False))
            expected += FALL_DELAY_MS * MS
        times.append((start, True))
        expected = start + FALL_DELAY_MS * MS
    while expected < t_end:
        times.append((expected, False))
        expected += FALL_DELAY_MS * MS
    return times


def run_key_game(binary, args, workdir):
    child = start_game(binary, args, workdir)
    try:
        child.send(START_KEY)
        t_game, n = child.wait_readable(now_ns() + 2_000 * MS)
        if n == 0:
            raise NotReady("the start key got no answer")
        child.drain_until_quiet(ANSWER_GAP_MS * 4, 500)
        state = {"pending": None, "open": None, "last": 0, "gravity": []}
        keys = []
        bytes0 = len(child.output)
        cpu0, cpu_source = child.cpu_ns()
        switches0 = child.context_switches()
        t_start = now_ns()
        count = KEY_SECONDS * 1000 // KEY_PERIOD_MS
        for i in range(count):
            read_answer_or_gravity(child, t_start + i * KEY_PERIOD_MS * MS, state)
            child.read_ready()  # nothing may be waiting when the key goes out
            key = ARROWS[i % len(ARROWS)]
            written = now_ns()
            child.send(key)
            record = KeyRecord(i, key, written)
            keys.append(record)
            state["pending"], state["open"] = record, None
        t_end = t_start + count * KEY_PERIOD_MS * MS
        read_answer_or_gravity(child, t_end, state)
        t_end = now_ns()
        cpu1, _ = child.cpu_ns()
        switches1 = child.context_switches()
        total_bytes = len(child.output) - bytes0
    finally:
        child.quit()
    return {
        "child": child, "wall_ns": t_end - t_start, "cpu_ns": cpu1 - cpu0, "cpu_source": cpu_source,
        "switches": switches1 - switches0, "keys": keys, "total_bytes": total_bytes,
        "gravity": gravity_times(t_game, state["gravity"], t_end),
    }


def report_keys(r):
    keys = r["keys"]
    print(f"== 2. {KEY_SECONDS} s with a key every {KEY_PERIOD_MS} ms "
          f"(left, right, up in turn) ==")
    wall_s = r["wall_ns"] / 1e9
    cpu_pct = percent_of_core(r["cpu_ns"], r["wall_ns"])
    print(f"CPU: {r['cpu_ns'] / MS:.2f} ms in {wall_s:.2f} s = {cpu_pct:.4f} % of one core"
          f"  [{r['cpu_source']}]  (target <= {TARGET_KEYS_CPU_PCT} %: "
          f"{verdict(cpu_pct, TARGET_KEYS_CPU_PCT)})")
    print(f"wake-ups: {r['switches']} context switches = {r['switches'] / wall_s:.1f} per second")

    hidden = [t for t, seen in r["gravity"] if not seen]
    seen = [t for t, s in r["gravity"] if s]
    answered = [k for k in keys if k.first is not None]
    silent = [k for k in keys if k.first is None]
    mixed = [k for k in answered
             if any(k.written - HIDDEN_STEP_MARGIN_MS * MS <= t <= k.first + HIDDEN_STEP_MARGIN_MS * MS
                    for t in hidden)]
    clean = [k for k in answered if k not in mixed]
    print(f"keys: {len(keys)} sent, {len(answered)} answered before the next key, "
          f"{len(silent)} without output before the next key (refused, or answered later; "
          + ", ".join(f"{name} {sum(1 for k in silent if ARROW_NAMES[k.key] == name)}"
                      for name in ("left", "right", "up")) + ")")
    print(f"gravity steps: {len(seen)} seen between keys, {len(hidden)} fell together with a key "
          f"({len(mixed)} key answers set aside as they may hold a gravity step)")
    print(f"bytes: {r['total_bytes']} in the window = {r['total_bytes'] / len(keys):.1f} per key sent;"
          f" answers alone {sum(k.bytes for k in clean)} bytes = "
          f"{statistics.fmean(k.bytes for k in clean) if clean else 0:.1f} per answered key")
    if not clean:
        print("answer delay: no key was answered")
        return {"keys_cpu": cpu_pct, "median": None, "p95": None}
    delays = [(k.first - k.written) / MS for k in clean]
    median, p95 = statistics.median(delays), percentile(delays, 0.95)
    print(f"answer delay (write to first byte, {len(delays)} keys): median {median:.3f} ms "
          f"(target <= {TARGET_ANSWER_MEDIAN_MS} ms: {verdict(median, TARGET_ANSWER_MEDIAN_MS)}), "
          f"95th percentile {p95:.3f} ms (target <= {TARGET_ANSWER_P95_MS} ms: "
          f"{verdict(p95, TARGET_ANSWER_P95_MS)}), min {min(delays):.3f}, max {max(delays):.3f} ms")
    for name in ("left", "right", "up"):
        own = [(k.first - k.written) / MS for k in clean if ARROW_NAMES[k.key] == name]
        if own:
            print(f"  {name:5}: {len(own)} keys, median {statistics.median(own):.3f} ms, "
                  f"{statistics.fmean(k.bytes for k in clean if ARROW_NAMES[k.key] == name):.1f} bytes")
    return {"keys_cpu": cpu_pct, "median": median, "p95": p95}


# ---------------------------------------------------------------- summary

def report_exit(name, child):
    if child.status is None:
        print(f"{name}: the child did not exit after 'q'")
        return
    code = os.waitstatus_to_exitcode(child.status)
    cpu = child.rusage.ru_utime + child.rusage.ru_stime
    print(f"{name}: exit status {code} after 'q'; whole run {cpu * 1000:.1f} ms CPU "
          f"(getrusage: user {child.rusage.ru_utime * 1000:.1f} ms, "
          f"sys {child.rusage.ru_stime * 1000:.1f} ms)")


def report_targets(results):
    print("== 3. targets ==")
    rows = [
        ("CPU with no keys", results.get("idle_cpu"), TARGET_IDLE_CPU_PCT, "%"),
        ("CPU with keys", results.get("keys_cpu"), TARGET_KEYS_CPU_PCT, "%"),
        ("answer delay median", results.get("median"), TARGET_ANSWER_MEDIAN_MS, "ms"),
        ("answer delay 95th percentile", results.get("p95"), TARGET_ANSWER_P95_MS, "ms"),
        ("gravity step error mean |e|", results.get("gravity_mean"), TARGET_GRAVITY_MEAN_MS, "ms"),
        ("gravity step error worst |e|", results.get("gravity_worst"), TARGET_GRAVITY_WORST_MS, "ms"),
    ]
    for name, value, limit, unit in rows:
        shown = "not measured" if value is None else f"{value:.4f} {unit}"
        mark = "MISS" if value is None else verdict(value, limit)
        print(f"  {name:30} {shown:>14}   target <= {limit} {unit}   {mark}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary", nargs="?", default="build/blokfall",
                        help="the game binary (default: build/blokfall)")
    parser.add_argument("game_args", nargs="*", default=["nomenu"],
                        help='arguments for the game (default: "nomenu", to start at "PRESS KEY")')
    options = parser.parse_args()
    if not os.access(options.binary, os.X_OK):
        print(f"no executable at {options.binary}; build it first", file=sys.stderr)
        return 1
    print(f"blokfall benchmark: {os.path.abspath(options.binary)} {' '.join(options.game_args)}, "
          f"{COLUMNS}x{LINES} pty, TERM=xterm, BLOKFALL_SEED=1")
    print("load average before: " + " ".join(f"{x:.2f}" for x in os.getloadavg())
          + f" on {os.cpu_count()} cores (other work on the machine disturbs the figures)")
    results = {}
    with tempfile.TemporaryDirectory(prefix="blokfall-bench-") as workdir:
        # A private copy: its configuration file (kept beside the program)
        # starts empty, so level 0 is certain and no real file is touched.
        binary = shutil.copy2(options.binary, os.path.join(workdir, "blokfall"))
        try:
            idle = run_idle_game(binary, options.game_args, workdir)
            results.update(report_idle(idle))
            report_exit("idle game", idle["child"])
            print()
            keyed = run_key_game(binary, options.game_args, workdir)
            results.update(report_keys(keyed))
            report_exit("game with keys", keyed["child"])
            print()
        except NotReady as problem:
            print(f"cannot measure: {problem}")
            return 1
    print("load average after: " + " ".join(f"{x:.2f}" for x in os.getloadavg()))
    report_targets(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
