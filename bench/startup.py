#!/usr/bin/env python3
"""Start-up to the shop's first frame, wall clock: the real `tailor` in its window, from the moment
it is spawned until it says the first frame of the shop was presented (`--exit-after-first-frame`
prints that line and flushes it before anything is torn down, so the line's arrival is the moment).
Needs an X display (scripts/bench runs this under xvfb-run). One warm-up run first (it makes the
save and fills the file cache, as a player's second launch finds them), then RUNS measured runs in
the same data folder; writes their figures as JSON.

    startup.py --binary build/release/src/tailor --assets assets --runs 11 --out startup.json
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

LINE = "start-up: first frame of the shop presented after "
TIMEOUT_S = 30.0


def one_run(binary, assets, data, err_file):
    """Milliseconds from spawn to the line, and the game's own figure (from its main)."""
    command = [binary, "--exit-after-first-frame", "--assets", assets, "--data-dir", data, "--seed", "1"]
    start = time.monotonic_ns()
    with open(err_file, "w") as err:
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=err, stdin=subprocess.DEVNULL, text=True)
        seen = None
        game_ms = None
        for line in child.stdout:
            if seen is None and line.startswith(LINE):
                seen = time.monotonic_ns()
                game_ms = float(line[len(LINE):].split()[0])
        try:
            code = child.wait(timeout=TIMEOUT_S)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
            raise RuntimeError(f"{binary} did not end within {TIMEOUT_S:.0f} s")
    if code != 0 or seen is None:
        with open(err_file) as err:
            last = [l.strip() for l in err if l.strip()][-1:] or ["(nothing on stderr)"]
        raise RuntimeError(f"{binary} exited {code} without the first-frame line: {last[0]}")
    return (seen - start) / 1e6, game_ms


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs: at least 1")
    # The software GL and the virtual screen share the machine's cores: a busy machine slows start-up.
    result = {"runs": args.runs, "target_ms": 150.0, "load_average": os.getloadavg()[0]}
    try:
        if not os.environ.get("DISPLAY"):
            raise RuntimeError("no X display (run it under xvfb-run -a)")
        with tempfile.TemporaryDirectory(prefix="tailor-startup-") as scratch:
            data = os.path.join(scratch, "data")
            err_file = os.path.join(scratch, "stderr.txt")
            one_run(args.binary, args.assets, data, err_file)
            spawned, game = [], []
            for _ in range(args.runs):
                wall_ms, game_ms = one_run(args.binary, args.assets, data, err_file)
                spawned.append(round(wall_ms, 2))
                game.append(game_ms)
        result.update(spawn_ms=spawned, main_ms=game, median_ms=statistics.median(spawned),
                      median_main_ms=statistics.median(game))
    except (OSError, RuntimeError) as error:
        result["error"] = str(error)
    with open(args.out, "w") as out:
        json.dump(result, out, indent=1)
    if "error" in result:
        print(f"start-up: {result['error']}", file=sys.stderr)
        return 1
    print(f"start-up: median {result['median_ms']:.1f} ms from spawn ({result['median_main_ms']:.1f} ms from main) "
          f"over {args.runs} runs: {', '.join(f'{v:.0f}' for v in spawned)} (load average {result['load_average']:.1f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
