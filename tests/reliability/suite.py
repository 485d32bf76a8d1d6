#!/usr/bin/env python3
"""The standing fault suite: kill, monkey, soak and fuzz runs of the real game.

    tests/reliability/suite.py [--long] [--build DIR] [--fuzz-build DIR] [PART ...]

PART is kill, monkey, soak or fuzz (default: all). Every part prints its
figures; a failure prints what reproduces it, and the exit code is 1.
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
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPTS = os.path.join(ROOT, "tests", "e2e", "scripts")
FUZZ_DIR = os.path.join(ROOT, "tests", "reliability", "fuzz")
ENV = dict(os.environ, SDL_AUDIODRIVER="dummy")
failures = []


def fail(part, what):
    failures.append(f"{part}: {what}")
    print(f"FAIL {part}: {what}", flush=True)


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
    run = subprocess.run(game(build, tempfile.mkdtemp(prefix="gk-scenes-"), "--scene", "?"), env=ENV,
                         capture_output=True)
    text = run.stderr.decode()
    return [n.strip() for n in text.split("(scenes: ")[1].split(")")[0].split(",")]

KEYS = ["Space", "Escape", "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down", "A", "F1"]


def monkey_script(rng, seconds):
    """Random pointer and key input: taps, drags and key presses spread over the run."""
    lines, t = [], 0.2
    while t < seconds:
        kind = rng.random()
        x, y = rng.uniform(0, 1080), rng.uniform(0, 1920)
        if kind < 0.55:
            lines.append({"do": "press", "x": x, "y": y, "t": round(t, 3)})
            lines.append({"do": "release", "x": x, "y": y, "dt": round(rng.uniform(0.02, 0.2), 3)})
        elif kind < 0.9:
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
    runs = 600 if args.long else 24
    seconds = 40 if args.long else 12
    build = args.monkey_build or args.build
    work = tempfile.mkdtemp(prefix="gk-monkey-")
    rng = random.Random(args.seed)
    bad = 0
    scenes = scene_names(build)
    for n in range(runs):
        seed = rng.randrange(1 << 30)
        scene = scenes[n % len(scenes)]
        srng = random.Random(seed)
        data = os.path.join(work, f"m{n}")
        script = os.path.join(work, f"monkey-{seed}.jsonl")
        with open(script, "w") as f:
            f.write(monkey_script(srng, seconds))
        trace = os.path.join(work, f"m{n}.jsonl")
        run = subprocess.run(game(build, data, "--seed", str(seed), "--scene", scene, "--script", script,
                                  "--trace", trace), env=ENV, capture_output=True)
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
        if faults:
            bad += 1
            kept = os.path.join(work, "failed")
            os.makedirs(kept, exist_ok=True)
            shutil.copy(script, kept)
            fail("monkey", f"seed {seed}, scene {scene}: {'; '.join(faults)}; reproduce with: "
                           f"{build}/gridkeep --headless --seed {seed} --scene {scene} "
                           f"--script {os.path.join(kept, os.path.basename(script))} --data-dir /tmp/gk-monkey "
                           f"{err[-600:] if 'Sanitizer' in err else ''}")
        else:
            shutil.rmtree(data, ignore_errors=True)
            os.remove(script)
            if os.path.exists(trace):
                os.remove(trace)
    print(f"monkey: {runs} seeded runs of {seconds} s over {len(scenes)} scenes ({', '.join(scenes)}) "
          f"({'sanitizer build' if args.monkey_build else 'plain build'}); {bad} failed", flush=True)
    if not bad:
        shutil.rmtree(work, ignore_errors=True)


# ---- soak ----

def sample(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def part_soak(args):
    """The bot plays level after level headless (Next after a win, Retry after a loss); resident
    memory and open files must stay flat. The long run plays eight seeds of 1,000 levels."""
    for seed in range(5, 13) if args.long else [5]:
        soak_one(args, seed, 1000 if args.long else 40)


def soak_one(args, seed, levels):
    work = tempfile.mkdtemp(prefix="gk-soak-")
    # Past the tutorial, as a returning player: its hints wait for a person, not a bot.
    os.makedirs(os.path.join(work, "data"), mode=0o700)
    db = sqlite3.connect(os.path.join(work, "data", "settings.sqlite3"))
    db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK(type IN "
               "('int','float','string')), value NOT NULL) WITHOUT ROWID")
    db.execute("INSERT INTO settings VALUES('TutorialFinish', 'int', 1)")
    db.commit()
    db.close()
    trace = os.path.join(work, "soak-trace.jsonl")
    errfile = open(os.path.join(work, "stderr.txt"), "w+b")
    p = subprocess.Popen(game(args.build, os.path.join(work, "data"), "--seed", str(seed), "--scene", "Game", "--autoplay", "--autoplay-skill", "0.8", "--autoplay-levels",
                              str(levels), "--seconds", str(levels * 600), "--trace", trace, "--log-level", "warning"),
                         env=ENV, stdout=subprocess.DEVNULL, stderr=errfile)
    samples = []
    while p.poll() is None:
        try:
            samples.append(sample(p.pid))
        except (OSError, StopIteration):
            pass
        time.sleep(0.02)
    errfile.seek(0)
    err = errfile.read().decode(errors="replace")
    if p.returncode != 0:
        fail("soak", f"exit {p.returncode}: {err[-400:]}")
        return
    events = read_trace(trace)
    battles = sum(1 for e in events if e["ev"] == "scene" and e["name"] == "Game")
    waves, last = 0, None
    for e in events:
        if e["ev"] == "scene":
            last = None
        elif e["ev"] == "text" and e["path"].endswith("WaveText") and e["text"] != last:
            # "Wave 1/1" is the label's placeholder before the level is read.
            if e["f"] > 0 and e["text"] != "Wave 1/1":
                waves += 1
            last = e["text"]
    if len(samples) < 8:
        fail("soak", f"too short to judge ({len(samples)} samples)")
        return
    q = len(samples) // 4
    first = sorted(s[0] for s in samples[q:2 * q])[q // 2]
    last_rss = sorted(s[0] for s in samples[-q:])[q // 2]
    fds_first, fds_last = max(s[1] for s in samples[q:2 * q]), max(s[1] for s in samples[-q:])
    game_seconds = events[-1]["t"]
    print(f"soak (seed {seed}): {battles} battles, {waves} waves, {game_seconds:.0f} s of game time; "
          f"RSS {first / 1024:.1f} -> {last_rss / 1024:.1f} MiB (medians of the second and last quarter); "
          f"open files {fds_first} -> {fds_last}", flush=True)
    if last_rss > first * 1.10 + 4096:
        fail("soak", f"resident memory grew from {first} KiB to {last_rss} KiB")
    if fds_last > fds_first:
        fail("soak", f"open files grew from {fds_first} to {fds_last}")
    shutil.rmtree(work, ignore_errors=True)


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
        budget = ["-runs=10000000"] if args.long else [f"-max_total_time={args.fuzz_seconds}"]
        run = subprocess.run([exe, work, corpus, "-max_len=65536", "-rss_limit_mb=2048", "-timeout=10",
                              f"-artifact_prefix={work}/", "-print_final_stats=1", *budget],
                             capture_output=True, env=ENV)
        out = run.stderr.decode(errors="replace")
        stats = {l.partition(": ")[0].strip(): l.partition(": ")[2].strip() for l in out.splitlines()
                 if l.startswith("stat::")}
        cov = [l for l in out.splitlines() if " cov: " in l]
        cov_text = cov[-1].split(" cov: ")[1].split()[0] if cov else "?"
        ft = cov[-1].split(" ft: ")[1].split()[0] if cov and " ft: " in cov[-1] else "?"
        print(f"fuzz {target}: {stats.get('stat::number_of_executed_units', '?')} executions, "
              f"coverage {cov_text} edges, {ft} features", flush=True)
        if run.returncode != 0:
            crash = [f for f in os.listdir(work) if f.startswith(("crash-", "oom-", "timeout-", "leak-"))]
            fail("fuzz", f"{target} found a fault ({', '.join(crash)} in {work}): {out[-1500:]}")
        else:
            shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("parts", nargs="*", default=["kill", "monkey", "soak", "fuzz"])
    ap.add_argument("--long", action="store_true")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--monkey-build", default="", help="a sanitizer build for the monkey runs")
    ap.add_argument("--fuzz-build", default="")
    ap.add_argument("--fuzz-seconds", type=int, default=30)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    for part in args.parts:
        globals()["part_" + part](args)
    if failures:
        print(f"{len(failures)} failures", flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
