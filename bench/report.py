#!/usr/bin/env python3
"""The closing report of scripts/bench: a few figures of this run, one line each, with the target
where there is one. Reads tailor_bench's JSON output (--benchmark_out) and startup.py's JSON.

    report.py BENCH_JSON STARTUP_JSON

A figure whose benchmark did not run, or failed, says so on its line; the exit code is 1 when any
figure is missing, else 0 (a missed target is reported, not an error).
"""
import json
import sys

PASSES = (5, 10, 20)
SCENES = ((0, "surface"), (1, "two sheets"))


def load(path):
    try:
        with open(path) as f:
            return json.load(f), None
    except (OSError, ValueError) as error:
        return None, f"{path}: {error}"


def by_name(bench):
    """Benchmark entries by run name (the name before any repetition or aggregate suffix)."""
    found = {}
    for entry in (bench or {}).get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration":
            continue
        found.setdefault(entry.get("run_name", entry["name"]), entry)
    return found


def find(entries, prefix):
    """The entry whose name is prefix, or prefix followed by '/...' (iterations, manual time)."""
    for name, entry in entries.items():
        if name == prefix or name.startswith(prefix + "/"):
            return entry
    return None


def usable(entry, name):
    if entry is None:
        return None, f"{name} did not run"
    if entry.get("error_occurred"):
        return None, f"{name} failed: {entry.get('error_message', 'no reason given')}"
    return entry, None


def verdict(ok):
    return "ok" if ok else "MISSED"


def us(seconds):
    return f"{seconds * 1e6:.1f} us"


def ms(milliseconds):
    """A frame time: microseconds below a millisecond, so idle frames do not read as 0.000."""
    return f"{milliseconds * 1e3:.1f} us" if milliseconds < 1.0 else f"{milliseconds:.2f} ms"


def cloth_lines(entries):
    lines, missing = [], 0
    for passes in PASSES:
        parts = []
        for support, label in SCENES:
            ours, why_ours = usable(find(entries, f"BM_ClothSettle/two_sheets:{support}/passes:{passes}"), "BM_ClothSettle")
            theirs, why_theirs = usable(find(entries, f"BM_BulletSettle/two_sheets:{support}/passes:{passes}"),
                                        "BM_BulletSettle")
            if ours is None or theirs is None:
                parts.append(f"{label}: not measured ({why_ours or why_theirs})")
                missing += 1
                continue
            a, b = ours["step_time"], theirs["step_time"]
            parts.append(f"{label} ours {us(a)} / Bullet {us(b)} = {a / b:.2f}x")
        lines.append(f"cloth step vs Bullet, {passes:2d} passes: " + "; ".join(parts))
    return lines, missing


def speed_line(entries):
    entry, why = usable(find(entries, "BM_AutoplayThirtyLevels"), "BM_AutoplayThirtyLevels")
    if entry is None:
        return f"headless game speed: not measured ({why})", 1
    wall, cpu = entry["game_s_per_wall_s"], entry.get("game_s_per_cpu_s")
    extra = f" ({cpu:.0f} per CPU s)" if cpu else ""
    return (f"headless game speed: {wall:.0f} game s per wall s over 30 autoplayed levels{extra} "
            f"[target >= 300: {verdict(wall >= 300)}]"), 0


def startup_line(startup, why_not):
    if startup is None or "error" in startup:
        return f"start-up to the shop's first frame: not measured ({why_not or startup['error']})", 1
    median, target = startup["median_ms"], startup.get("target_ms", 150.0)
    load = startup.get("load_average")
    busy = f", load average {load:.1f}" if load is not None else ""
    return (f"start-up to the shop's first frame (window, Xvfb): median {median:.0f} ms of {startup['runs']} runs, "
            f"spawn to present ({startup['median_main_ms']:.0f} ms from main{busy}) "
            f"[target < {target:.0f} ms: {verdict(median < target)}]"), 0


def level_lines(entries):
    entry, why = usable(find(entries, "BM_HeaviestLevelPlayed"), "BM_HeaviestLevelPlayed")
    if entry is None:
        return [f"heaviest level frame CPU: not measured ({why})", f"allocations per frame in play: not measured ({why})"], 2
    level, frames = int(entry["level"]), int(entry["frames"])
    head = f"level {level} ({int(entry['pieces'])} pieces, {int(entry['particles'])} particles)"
    cpu = (f"heaviest level, {head}: frame CPU median {ms(entry['median_ms'])}, p99 {ms(entry['p99_ms'])}, "
           f"worst {ms(entry['worst_ms'])} over {frames} frames played headless (its load {ms(entry['load_ms'])})")
    allocating = int(entry["frames_allocating"])
    allocs = (f"allocations per frame in play, level {level}: {entry['allocs_per_frame']:.2f} mean, {allocating} of "
              f"{frames} frames allocate, at most {int(entry['most_allocs_in_a_frame'])} "
              f"[target 0: {verdict(allocating == 0)}]")
    return [cpu, allocs], 0


def main(argv):
    if len(argv) != 3:
        print("usage: report.py BENCH_JSON STARTUP_JSON", file=sys.stderr)
        return 2
    bench, why_bench = load(argv[1])
    startup, why_startup = load(argv[2])
    entries = by_name(bench)
    lines, missing = [], 0
    cloth, n = cloth_lines(entries)
    lines += cloth
    missing += n
    for line, n in (speed_line(entries), startup_line(startup, why_startup)):
        lines.append(line)
        missing += n
    level, n = level_lines(entries)
    lines += level
    missing += n
    context = (bench or {}).get("context", {})
    load_avg = context.get("load_avg")
    where = f"{context.get('num_cpus', '?')} CPUs"
    if load_avg:
        where += f", load average {load_avg[0]:.1f} when the benchmarks began"
    print(f"\n== report: release build, measured in this run ({where})")
    if why_bench:
        print(f"benchmarks: {why_bench}")
    for line in lines:
        print(line)
    return 1 if missing or why_bench else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
