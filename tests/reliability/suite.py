#!/usr/bin/env python3
"""The standing fault suite: kill, monkey, soak and fuzz runs of the real game.

    tests/reliability/suite.py [--long] [--build DIR] [--fuzz-build DIR] [PART ...]

PART is kill, monkey, soak, window, signals or fuzz (default: all). Every part
prints its figures; a failure prints what reproduces it, and the exit code is 1.
The window soak runs beside the other parts: it is an idle game in a window.
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(ROOT, "tests", "e2e", "scripts")
FUZZ_DIR = os.path.join(ROOT, "tests", "reliability", "fuzz")
ENV = dict(os.environ, SDL_AUDIODRIVER="dummy")
failures = []
lock = threading.Lock()


def fail(part, what):
    with lock:
        failures.append(f"{part}: {what}")
        print(f"FAIL {part}: {what}", flush=True)


def cores():
    return len(os.sched_getaffinity(0))


def game(build, data, *args):
    return [os.path.join(build, "gridkeep"), "--headless", "--data-dir", data, *args]


def stored(path):
    """Every row of a settings file, after its integrity check; None when it fails."""
    db = sqlite3.connect(path)
    try:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            return None
        if not db.execute("SELECT 1 FROM sqlite_master WHERE name = 'settings'").fetchone():
            return {}  # killed before the first flush made the table
        return {k: (t, v) for k, t, v in db.execute("SELECT key, type, value FROM settings")}
    finally:
        db.close()


def flush_states(trace_lines):
    """The stored state after each flush of a run, the empty start included."""
    state, states = {}, [{}]
    for e in trace_lines:
        if e["ev"] == "store":
            if e["type"] == "delete":
                state.pop(e["key"], None)
            else:
                state[e["key"]] = (e["type"], e["value"])
        elif e["ev"] == "flush":
            states.append(dict(state))
    return states


def same_state(db_rows, state):
    if db_rows.keys() != state.keys():
        return False
    for k, (t, v) in state.items():
        dt, dv = db_rows[k]
        if dt != t:
            return False
        if t == "float" and abs(float(dv) - float(v)) > 1e-4 * max(1.0, abs(float(v))):
            return False
        if t != "float" and dv != v:
            return False
    return True


def read_trace(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


# ---- kill ----

def part_kill(args):
    """SIGKILL a playing game at random moments; the store must be a whole number of flushes."""
    kills = 1000 if args.long else 50
    script = os.path.join(SCRIPTS, "win_level1.jsonl")
    work = tempfile.mkdtemp(prefix="gk-kill-")
    ref_data = os.path.join(work, "ref")
    ref_trace = os.path.join(work, "ref.jsonl")
    start = time.time()
    run = subprocess.run(game(args.build, ref_data, "--seed", "1", "--scene", "Game", "--script", script,
                              "--trace", ref_trace), env=ENV, capture_output=True)
    if run.returncode != 0:
        fail("kill", f"the reference run exited {run.returncode}: {run.stderr.decode()[-400:]}")
        return
    length = time.time() - start
    states = flush_states(read_trace(ref_trace))
    rng = random.Random(args.seed)
    at_flush = set()
    restarted = 0
    for n in range(kills):
        data = os.path.join(work, f"k{n}")
        delay = rng.uniform(0.02, length * 1.05)
        p = subprocess.Popen(game(args.build, data, "--seed", "1", "--scene", "Game", "--script", script),
                             env=ENV, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        p.send_signal(signal.SIGKILL)
        p.wait()
        path = os.path.join(data, "settings.sqlite3")
        if not os.path.exists(path):
            at_flush.add(0)  # killed before the store was made
        else:
            rows = stored(path)
            if rows is None:
                fail("kill", f"kill {n} after {delay:.3f} s: the store fails its integrity check ({data})")
                continue
            match = [i for i, s in enumerate(states) if same_state(rows, s)]
            if not match:
                fail("kill", f"kill {n} after {delay:.3f} s: the store is not the state after any flush ({data})")
                continue
            at_flush.add(match[-1])
        again = subprocess.run(game(args.build, data, "--seed", "1", "--scene", "Game", "--frames", "3"),
                               env=ENV, capture_output=True)
        if again.returncode != 0:
            fail("kill", f"kill {n}: the game did not restart (exit {again.returncode}) "
                         f"{again.stderr.decode()[-300:]}")
            continue
        restarted += 1
        shutil.rmtree(data, ignore_errors=True)
    print(f"kill: {kills} SIGKILLs over a {length:.1f} s battle with {len(states) - 1} flushes; "
          f"{restarted} restarted; stores found at {len(at_flush)} distinct flush points; "
          f"every store whole", flush=True)
    shutil.rmtree(work, ignore_errors=True)


# ---- monkey ----

def scene_names(build):
    """The scenes the program knows, from its own message for an unknown one."""
    with tempfile.TemporaryDirectory(prefix="gk-scenes-") as data:
        run = subprocess.run(game(build, data, "--scene", "?"), env=ENV, capture_output=True)
    text = run.stderr.decode()
    return [n.strip() for n in text.split("(scenes: ")[1].split(")")[0].split(",")]

KEYS = ["Space", "Escape", "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down", "A", "F1"]


def monkey_script(rng, seconds):
    """Guided and random input spread over the run: taps and drags aimed at the controls on screen
    when the action runs (the game picks them, "control" lines), random taps, drags and key presses."""
    lines, t = [], 0.2
    while t < seconds:
        kind = rng.random()
        x, y = rng.uniform(0, 1080), rng.uniform(0, 1920)
        if kind < 0.35:
            lines.append({"do": "control", "pick": round(rng.random(), 4), "t": round(t, 3)})
        elif kind < 0.5:
            lines.append({"do": "control", "pick": round(rng.random(), 4), "onto": round(rng.random(), 4),
                          "t": round(t, 3)})
        elif kind < 0.75:
            lines.append({"do": "press", "x": x, "y": y, "t": round(t, 3)})
            lines.append({"do": "release", "x": x, "y": y, "dt": round(rng.uniform(0.02, 0.2), 3)})
        elif kind < 0.92:
            lines.append({"do": "press", "x": x, "y": y, "t": round(t, 3)})
            for _ in range(rng.randint(2, 8)):
                x = min(1080, max(0, x + rng.uniform(-200, 200)))
                y = min(1920, max(0, y + rng.uniform(-200, 200)))
                lines.append({"do": "move", "x": x, "y": y, "dt": 0.02})
            lines.append({"do": "release", "x": x, "y": y, "dt": 0.02})
        else:
            lines.append({"do": "key", "key": rng.choice(KEYS), "t": round(t, 3)})
        t += rng.uniform(0.05, 0.6)
    lines.append({"do": "quit", "t": round(seconds, 3)})
    return "\n".join(json.dumps(l) for l in lines) + "\n"


def part_monkey(args):
    runs = args.monkey_runs or (600 if args.long else 24)
    seconds = 40 if args.long else 12
    build = args.monkey_build or args.build
    work = tempfile.mkdtemp(prefix="gk-monkey-")
    rng = random.Random(args.seed)
    scenes = scene_names(build)
    plan = [(n, rng.randrange(1 << 30), scenes[n % len(scenes)]) for n in range(runs)]
    start = time.time()
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda job: monkey_one(build, work, seconds, *job), plan))
    bad = sum(1 for failed, _, _ in results if failed)
    guided = sum(n for _, n, _ in results)
    reached = set().union(*(c for _, _, c in results))
    print(f"monkey: {runs} seeded runs of {seconds} s over {len(scenes)} scenes ({', '.join(scenes)}) "
          f"({'sanitizer build' if args.monkey_build else 'plain build'}, self-check on, {time.time() - start:.0f} s "
          f"wall); {guided} guided taps and drags reached {len(reached)} distinct controls; {bad} failed", flush=True)
    if not bad:
        shutil.rmtree(work, ignore_errors=True)


def monkey_one(build, work, seconds, n, seed, scene):
    """One monkey run: (failed, guided actions that found a control, the controls they reached)."""
    srng = random.Random(seed)
    data = os.path.join(work, f"m{n}")
    script = os.path.join(work, f"monkey-{seed}.jsonl")
    with open(script, "w") as f:
        f.write(monkey_script(srng, seconds))
    trace = os.path.join(work, f"m{n}.jsonl")
    run = subprocess.run(game(build, data, "--seed", str(seed), "--scene", scene, "--script", script,
                              "--trace", trace, "--self-check"), env=ENV, capture_output=True)
    faults = []
    err = run.stderr.decode(errors="replace")
    if run.returncode != 0:
        faults.append(f"exit {run.returncode}")
    if "Sanitizer" in err or "runtime error" in err:
        faults.append("a sanitizer report")
    events = read_trace(trace) if os.path.exists(trace) else []
    errors = [e["text"] for e in events if e["ev"] == "log" and e["level"] == "error"]
    if errors:
        faults.append(f"error lines: {errors[:2]}")
    controls = set()
    guided = 0
    for e in events:
        if e["ev"] == "log" and ": control: " in e["text"] and " (of " in e["text"]:
            guided += 1
            what = e["text"].split(": control: ", 1)[1].split(" (of ")[0].split(" ", 1)[1]
            controls.update(what.split(" onto "))
    for e in events:
        if e["ev"] == "store" and e["key"] in ("gold", "goldMain", "gems") and e["value"] < 0:
            faults.append(f"stored {e['key']} {e['value']}")
            break
        if e["ev"] == "text" and e["path"].endswith("CoinsText") and e["text"].startswith("-"):
            faults.append(f"shown gold {e['text']}")
            break
    path = os.path.join(data, "settings.sqlite3")
    if os.path.exists(path) and stored(path) is None:
        faults.append("the store fails its integrity check")
    if not faults:
        shutil.rmtree(data, ignore_errors=True)
        os.remove(script)
        if os.path.exists(trace):
            os.remove(trace)
        return False, guided, controls
    kept = os.path.join(work, "failed")
    os.makedirs(kept, exist_ok=True)
    shutil.copy(script, kept)
    fail("monkey", f"seed {seed}, scene {scene}: {'; '.join(faults)}; reproduce with: "
                   f"{build}/gridkeep --headless --seed {seed} --scene {scene} --self-check "
                   f"--script {os.path.join(kept, os.path.basename(script))} --data-dir /tmp/gk-monkey "
                   f"{err[-600:] if 'Sanitizer' in err else ''}")
    return True, guided, controls


# ---- soak ----

def sample(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def returning_player(data):
    """A data dir past the tutorial, as a returning player's: its hints wait for a person, not a bot."""
    os.makedirs(data, mode=0o700)
    db = sqlite3.connect(os.path.join(data, "settings.sqlite3"))
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
               "('int','float','string')), value NOT NULL) WITHOUT ROWID")
    db.execute("INSERT INTO settings VALUES('TutorialFinish', 'int', 1)")
    db.commit()
    db.close()


def flat(part, samples, what):
    """Judges a run's (RSS KiB, open files) samples: the last quarter against the second."""
    if len(samples) < 8:
        fail(part, f"{what}: too short to judge ({len(samples)} samples)")
        return None
    q = len(samples) // 4
    first = sorted(s[0] for s in samples[q:2 * q])[q // 2]
    last_rss = sorted(s[0] for s in samples[-q:])[q // 2]
    fds_first, fds_last = max(s[1] for s in samples[q:2 * q]), max(s[1] for s in samples[-q:])
    if last_rss > first * 1.10 + 4096:
        fail(part, f"{what}: resident memory grew from {first} KiB to {last_rss} KiB")
    if fds_last > fds_first:
        fail(part, f"{what}: open files grew from {fds_first} to {fds_last}")
    return (f"RSS {first / 1024:.1f} -> {last_rss / 1024:.1f} MiB (medians of the second and last quarter); "
            f"open files {fds_first} -> {fds_last}")


def watch(p, every):
    """Samples a running process until it ends."""
    samples = []
    while p.poll() is None:
        try:
            samples.append(sample(p.pid))
        except (OSError, StopIteration):
            pass
        time.sleep(every)
    return samples


def part_soak(args):
    """The bot plays level after level headless (Next after a win, Retry after a loss); resident
    memory and open files must stay flat. The long run plays eight seeds of 1,000 levels, side by side."""
    seeds = range(5, 13) if args.long else [5]
    with ThreadPoolExecutor(min(args.jobs, len(seeds))) as pool:
        list(pool.map(lambda seed: soak_one(args, seed, 1000 if args.long else 40), seeds))


def soak_one(args, seed, levels):
    work = tempfile.mkdtemp(prefix="gk-soak-")
    returning_player(os.path.join(work, "data"))
    trace = os.path.join(work, "soak-trace.jsonl")
    errfile = open(os.path.join(work, "stderr.txt"), "w+b")
    p = subprocess.Popen(game(args.build, os.path.join(work, "data"), "--seed", str(seed), "--scene", "Game", "--autoplay", "--autoplay-skill", "0.8", "--autoplay-levels",
                              str(levels), "--seconds", str(levels * 600), "--trace", trace, "--log-level", "warning"),
                         env=ENV, stdout=subprocess.DEVNULL, stderr=errfile)
    samples = watch(p, 0.02)
    errfile.seek(0)
    err = errfile.read().decode(errors="replace")
    if p.returncode != 0:
        fail("soak", f"exit {p.returncode}: {err[-400:]}")
        return
    # A thousand levels trace half a gigabyte: read it line by line, parsing only what is counted.
    battles, waves, last, final = 0, 0, None, None
    with open(trace, encoding="utf-8") as f:
        for line in f:
            final = line
            if '"ev":"scene"' not in line and "WaveText" not in line:
                continue
            e = json.loads(line)
            if e["ev"] == "scene":
                last = None
                battles += e["name"] == "Game"
            elif e["ev"] == "text" and e["path"].endswith("WaveText") and e["text"] != last:
                # "Wave 1/1" is the label's placeholder before the level is read.
                if e["f"] > 0 and e["text"] != "Wave 1/1":
                    waves += 1
                last = e["text"]
    figures = flat("soak", samples, f"seed {seed}")
    if figures is None:
        return
    game_seconds = json.loads(final)["t"]
    print(f"soak (seed {seed}): {battles} battles, {waves} waves, {game_seconds:.0f} s of game time; {figures}",
          flush=True)
    shutil.rmtree(work, ignore_errors=True)


# ---- window: the idle lobby and the stop signals, in a window under Xvfb ----

class Xvfb:
    """A private X server for the window runs; None when there is none to start."""

    def __init__(self):
        self.proc = None
        self.display = None

    def __enter__(self):
        if not shutil.which("Xvfb"):
            return None
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten",
                                      "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            self.proc.wait()
            return None
        self.display = ":" + number
        return self

    def env(self):
        return dict(ENV, DISPLAY=self.display, SDL_VIDEODRIVER="x11")

    def __exit__(self, *exc):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()


def window_game(build, data, *args):
    return [os.path.join(build, "gridkeep"), "--data-dir", data, "--mute", *args]


def part_window(args):
    """The lobby left open in a window: resident memory and open files must stay flat."""
    seconds = 3600 if args.long else 6
    with Xvfb() as x:
        if x is None:
            print("window: skipped (no Xvfb)", flush=True)
            return
        work = tempfile.mkdtemp(prefix="gk-window-")
        data = os.path.join(work, "data")
        returning_player(data)
        trace = os.path.join(work, "trace.jsonl")
        errfile = open(os.path.join(work, "stderr.txt"), "w+b")
        start = time.time()
        p = subprocess.Popen(window_game(args.build, data, "--scene", "Lobby", "--seconds", str(seconds), "--trace",
                                         trace, "--log-level", "warning"),
                             env=x.env(), stdout=subprocess.DEVNULL, stderr=errfile)
        samples = watch(p, 1.0 if args.long else 0.05)
        wall = time.time() - start
        errfile.seek(0)
        err = errfile.read().decode(errors="replace")
        if p.returncode != 0:
            fail("window", f"exit {p.returncode}: {err[-400:]}")
            return
        events = read_trace(trace)
        errors = [e["text"] for e in events if e["ev"] == "log" and e["level"] == "error"]
        if errors:
            fail("window", f"error lines: {errors[:2]}")
        frames = events[-1]["f"] if events else 0
        figures = flat("window", samples, "idle lobby")
        if figures is None:
            return
        print(f"window: an idle lobby for {seconds} s under Xvfb ({wall:.0f} s wall, {frames} frames, "
              f"{len(samples)} samples); {figures}", flush=True)
        shutil.rmtree(work, ignore_errors=True)


def part_signals(args):
    """SIGINT and SIGTERM end a game in a window after a flush, with exit 130 and 143."""
    with Xvfb() as x:
        if x is None:
            print("signals: skipped (no Xvfb)", flush=True)
            return
        ok = 0
        for scene in ("Lobby", "Game"):
            for sig, code in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
                work = tempfile.mkdtemp(prefix="gk-signal-")
                data = os.path.join(work, "data")
                returning_player(data)
                trace = os.path.join(work, "trace.jsonl")
                p = subprocess.Popen(window_game(args.build, data, "--scene", scene, "--trace", trace),
                                     env=x.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                # Signalled once it runs frames in its window.
                deadline = time.time() + 60
                while time.time() < deadline and p.poll() is None:
                    if os.path.exists(trace) and any(e["f"] >= 30 for e in read_trace_safe(trace)):
                        break
                    time.sleep(0.05)
                p.send_signal(sig)
                try:
                    _, err = p.communicate(timeout=20)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
                    fail("signals", f"{scene}: {sig.name} did not end the window run within 20 s")
                    continue
                events = read_trace_safe(trace)
                kinds = [e["ev"] for e in events]
                what = f"{scene}, {sig.name}"
                if p.returncode != code:
                    fail("signals", f"{what}: exit {p.returncode}, expected {code}: {err.decode()[-300:]}")
                elif kinds[-2:] != ["flush", "quit"] or events[-1].get("code") != code:
                    fail("signals", f"{what}: the trace ends {kinds[-3:]}, not with a flush and the quit line")
                else:
                    ok += 1
                    shutil.rmtree(work, ignore_errors=True)
        print(f"signals: {ok} of 4 window runs (Lobby, Game x SIGINT, SIGTERM) ended after a flush with "
              f"exit 130 / 143", flush=True)


def read_trace_safe(path):
    """The whole lines of a trace that is still being written."""
    out = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.endswith("\n"):
                    out.append(json.loads(line))
    except (OSError, ValueError):
        pass
    return out


# ---- fuzz ----

def part_fuzz(args):
    """Each libFuzzer target from its seed corpus for a fixed time (short) or executions (long)."""
    if not args.fuzz_build:
        print("fuzz: skipped (no --fuzz-build)", flush=True)
        return
    for target in sorted(f[:-3] for f in os.listdir(FUZZ_DIR) if f.endswith(".cc")):
        exe = os.path.join(args.fuzz_build, target)
        corpus = os.path.join(FUZZ_DIR, "corpus", target.replace("fuzz_", ""))
        work = tempfile.mkdtemp(prefix=f"gk-{target}-")
        # The long run splits its executions over parallel processes sharing one corpus
        # (libFuzzer reloads it), then measures the coverage of the corpus they grew.
        jobs = args.jobs if args.long else 1
        budget = [f"-runs={-(-args.fuzz_runs // jobs)}"] if args.long else [f"-max_total_time={args.fuzz_seconds}"]
        start = time.time()
        procs = [subprocess.Popen([exe, work, corpus, "-max_len=65536", "-rss_limit_mb=2048", "-timeout=10",
                                   f"-artifact_prefix={work}/", "-print_final_stats=1", f"-seed={args.seed + j}",
                                   *budget], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENV)
                 for j in range(jobs)]
        with ThreadPoolExecutor(jobs) as pool:
            outs = list(pool.map(lambda p: p.communicate()[1].decode(errors="replace"), procs))
        wall = time.time() - start
        executions = 0
        for out in outs:
            for l in out.splitlines():
                if l.startswith("stat::number_of_executed_units:"):
                    executions += int(l.split(":")[-1])
        if jobs > 1:
            merged = subprocess.run([exe, work, "-runs=0", "-max_len=65536"], capture_output=True, env=ENV)
            outs.append(merged.stderr.decode(errors="replace"))
        cov = [l for l in outs[-1].splitlines() if " cov: " in l]
        cov_text = cov[-1].split(" cov: ")[1].split()[0] if cov else "?"
        ft = cov[-1].split(" ft: ")[1].split()[0] if cov and " ft: " in cov[-1] else "?"
        print(f"fuzz {target}: {executions} executions in {jobs} process{'es' if jobs > 1 else ''} "
              f"({wall:.0f} s wall), coverage {cov_text} edges, {ft} features, corpus {len(os.listdir(work))} inputs",
              flush=True)
        bad = [(p, out) for p, out in zip(procs, outs) if p.returncode != 0]
        if bad:
            crash = [f for f in os.listdir(work) if f.startswith(("crash-", "oom-", "timeout-", "leak-"))]
            fail("fuzz", f"{target} found a fault ({', '.join(crash)} in {work}): {bad[0][1][-1500:]}")
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("parts", nargs="*", default=["window", "kill", "monkey", "soak", "signals", "fuzz"])
    ap.add_argument("--long", action="store_true")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--monkey-build", default="", help="a sanitizer build for the monkey runs")
    ap.add_argument("--fuzz-build", default="")
    ap.add_argument("--fuzz-seconds", type=int, default=30)
    ap.add_argument("--monkey-runs", type=int, default=0, help="instead of 24 (600 long)")
    ap.add_argument("--fuzz-runs", type=int, default=10_000_000, help="executions per target in the long run")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=cores(), help="parallel monkey runs and fuzz processes")
    args = ap.parse_args()
    window = None
    if "window" in args.parts:
        window = threading.Thread(target=part_window, args=(args,))
        window.start()
    for part in args.parts:
        if part != "window":
            globals()["part_" + part](args)
    if window:
        window.join()
    if failures:
        print(f"{len(failures)} failures", flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
