#!/usr/bin/env python3
"""Listens to the game's sounds by measuring them: every WAV below assets/Sounds/ (or the folder
given) must be 16-bit PCM, 44.1 kHz, mono, and
  - peak below 0.9 of full scale (no clipping; the music, which plays under everything, below 0.5);
  - no DC offset (mean below 0.5 % of full scale);
  - effects: silent first and last samples and a fade over the first and last millisecond (no click
    when a sound starts or is cut at its end);
  - music loops (files in Music/): a seamless seam, i.e. the step from the last sample back to the
    first no larger than the steps the music takes anyway (its 99.9th percentile), and the same
    loudness just before and just after the seam.
Prints one line of figures per file and exits 1 when any limit is broken.

  tools/sound/check.py [FOLDER]"""

from __future__ import annotations

import math
import struct
import sys
import wave
from pathlib import Path

# The tools run from the source tree (the tests run them too): no bytecode caches left beside them.
sys.dont_write_bytecode = True

PEAK_LIMIT = 0.9
MUSIC_PEAK_LIMIT = 0.5
DC_LIMIT = 0.005
END_SAMPLE_LIMIT = 0.002
FADE_WINDOW = 0.001  # seconds
FADE_SHARE_LIMIT = 0.25  # of the sound's peak, inside the first or last millisecond
SEAM_WINDOW = 0.05  # seconds each side of a loop's seam for the loudness comparison
SEAM_HOP = 0.01  # seconds between the inner moments it is compared with


def read(file: Path):
    with wave.open(str(file), "rb") as wav:
        fmt = (wav.getnchannels(), wav.getsampwidth(), wav.getframerate())
        frames = wav.readframes(wav.getnframes())
    if fmt != (1, 2, 44100):
        return fmt, []
    count = len(frames) // 2
    return fmt, [s / 32768.0 for s in struct.unpack(f"<{count}h", frames)]


def rms(samples) -> float:
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))


def loudness_change(samples, at: int, window: int) -> float:
    """How much louder one side of position `at` is than the other (RMS of `window` samples each
    side, the loop read around: the seam is at len(samples))."""
    size = len(samples)
    before = rms([samples[(at - window + i) % size] for i in range(window)])
    after = rms([samples[(at + i) % size] for i in range(window)])
    return max(before, after) / max(1e-9, min(before, after))


def db(value: float) -> str:
    return f"{20 * math.log10(value):.1f} dBFS" if value > 0 else "-inf dBFS"


def check_file(file: Path, root: Path) -> tuple[str, list[str]]:
    name = file.relative_to(root).as_posix()
    fmt, samples = read(file)
    if not samples:
        return f"{name}: format {fmt} (channels, bytes, rate)", [f"{name}: not 16-bit 44.1 kHz mono"]
    problems = []
    rate = 44100
    music = name.startswith("Music/")
    peak = max(abs(s) for s in samples)
    mean = sum(samples) / len(samples)
    figures = [f"{len(samples) / rate:.2f} s", f"peak {peak:.3f} ({db(peak)})", f"rms {db(rms(samples))}", f"dc {mean:+.5f}"]
    limit = MUSIC_PEAK_LIMIT if music else PEAK_LIMIT
    if peak >= limit:
        problems.append(f"{name}: peak {peak:.3f} reaches the limit {limit}")
    if abs(mean) >= DC_LIMIT:
        problems.append(f"{name}: DC offset {mean:+.5f} (limit {DC_LIMIT})")
    if music:
        steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(len(samples) - 1))
        typical = steps[int(0.999 * (len(steps) - 1))]
        seam = abs(samples[0] - samples[-1])
        window = int(SEAM_WINDOW * rate)
        ratio = loudness_change(samples, len(samples), window)
        inner = sorted(loudness_change(samples, at, window) for at in range(window, len(samples) - window, int(SEAM_HOP * rate)))
        usual = inner[int(0.99 * (len(inner) - 1))]
        figures += [f"seam step {seam:.4f} (99.9% of steps <= {typical:.4f})",
                    f"loudness across the seam x{ratio:.2f} (99% of inner moments <= x{usual:.2f})"]
        if seam > typical:
            problems.append(f"{name}: the loop's seam jumps {seam:.4f}, more than the music's own steps ({typical:.4f})")
        if ratio > usual:
            problems.append(f"{name}: the loudness changes x{ratio:.2f} across the seam, more than the music does (x{usual:.2f})")
    else:
        window = max(1, int(FADE_WINDOW * rate))
        head = max(abs(s) for s in samples[:window]) / peak
        tail = max(abs(s) for s in samples[-window:]) / peak
        figures += [f"ends {abs(samples[0]):.4f}/{abs(samples[-1]):.4f}", f"first/last ms {head:.2f}/{tail:.2f} of peak"]
        if abs(samples[0]) > END_SAMPLE_LIMIT or abs(samples[-1]) > END_SAMPLE_LIMIT:
            problems.append(f"{name}: starts or ends away from silence (a click)")
        if head > FADE_SHARE_LIMIT or tail > FADE_SHARE_LIMIT:
            problems.append(f"{name}: no fade in the first or last millisecond ({head:.2f}, {tail:.2f} of peak)")
    return f"{name}: " + ", ".join(figures), problems


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "assets" / "Sounds"
    files = sorted(root.rglob("*.wav"))
    if not files:
        print(f"sound checker: no WAV files below {root}")
        return 1
    problems = []
    for file in files:
        line, found = check_file(file, root)
        print(line)
        problems += found
    for line in problems:
        print("FAIL " + line)
    print(f"sound checker: {len(files)} files, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
