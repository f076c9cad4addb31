#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/Sounds/ as WAV (16-bit PCM, 44.1 kHz, mono):
short effects (Button, Unroll, Settle, RollBack, Finish, Coin, HighlightTick, Unlock) and a quiet
music loop (Music/Loop, 24 s, seamless: notes still ringing at the end are folded back onto the
start, so the loop has no seam to hear).

  tools/sound/synth.py            write every sound into assets/Sounds/
  tools/sound/synth.py --check    synthesise into a scratch folder and compare byte for byte with
                                  what is committed; exit 1 naming each difference
  tools/sound/synth.py --out DIR  write into DIR instead

Only arithmetic and a seeded noise generator of our own, so the same script gives the same bytes.
Every effect starts and ends with a short fade, so none clicks. tools/sound/check.py measures them.
Standard library only."""

from __future__ import annotations

import argparse
import filecmp
import math
import struct
import sys
import tempfile
import wave
from pathlib import Path

# The tools run from the source tree (the tests run them too): no bytecode caches left beside them.
sys.dont_write_bytecode = True

RATE = 44100
REPO = Path(__file__).resolve().parents[2]
TAU = 2.0 * math.pi


class Noise:
    """White noise from a 32-bit linear congruential generator (Numerical Recipes' constants)."""

    def __init__(self, seed: int):
        self.state = seed & 0xFFFFFFFF

    def next(self) -> float:
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def seconds(count: float) -> int:
    return int(round(count * RATE))


def midi_hz(note: float) -> float:
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(n: int, attack: float, release: float, decay: float | None = None) -> list[float]:
    """Linear attack, then an exponential decay (time constant `decay` s) or a hold, then a
    raised-cosine release to exactly zero at the last sample."""
    a = max(1, seconds(attack))
    r = max(1, seconds(release))
    out = []
    for i in range(n):
        t = i / RATE
        level = min(1.0, i / a)
        if decay is not None and i >= a:
            level *= math.exp(-(i - a) / RATE / decay)
        left = n - 1 - i
        if left < r:
            level *= 0.5 - 0.5 * math.cos(math.pi * left / r)
        out.append(level if t >= 0 else 0.0)
    return out


def tone(n: int, freq, partials=((1, 1.0),), phase: float = 0.0) -> list[float]:
    """A sum of sine partials (multiple, weight); freq is a number or a function of time in seconds
    (a glide), integrated so the phase never jumps."""
    out = []
    p = phase
    for i in range(n):
        f = freq(i / RATE) if callable(freq) else freq
        value = 0.0
        for multiple, weight in partials:
            value += weight * math.sin(p * multiple)
        out.append(value)
        p += TAU * f / RATE
    return out


def bandpassed_noise(n: int, seed: int, centre, q: float = 2.0) -> list[float]:
    """Noise through a state-variable band-pass whose centre may follow the time (a whoosh)."""
    noise = Noise(seed)
    low = band = 0.0
    out = []
    for i in range(n):
        fc = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(fc, RATE / 6) / RATE)
        high = noise.next() - low - band / q
        band += f * high
        low += f * band
        out.append(band)
    return out


def lowpassed(samples: list[float], cutoff: float) -> list[float]:
    """Two one-pole low-passes in a row (12 dB an octave): takes the hiss off noise."""
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    out = []
    first = second = 0.0
    for s in samples:
        first += a * (s - first)
        second += a * (first - second)
        out.append(second)
    return out


def mix_into(target: list[float], source: list[float], at: int, gain: float = 1.0, wrap: bool = False) -> None:
    size = len(target)
    for i, value in enumerate(source):
        j = at + i
        if wrap:
            j %= size
        elif j >= size:
            break
        target[j] += gain * value


def multiply(a: list[float], b: list[float]) -> list[float]:
    return [x * y for x, y in zip(a, b)]


def normalise(samples: list[float], peak: float) -> list[float]:
    top = max(abs(s) for s in samples)
    return [s * peak / top for s in samples]


def remove_dc(samples: list[float]) -> list[float]:
    mean = sum(samples) / len(samples)
    return [s - mean for s in samples]


def fade_ends(samples: list[float], fade: float = 0.003) -> list[float]:
    """A raised-cosine fade over the first and last few milliseconds (no click at either end)."""
    n = seconds(fade)
    out = list(samples)
    for i in range(min(n, len(out))):
        w = 0.5 - 0.5 * math.cos(math.pi * i / n)
        out[i] *= w
        out[-1 - i] *= w
    out[0] = 0.0
    out[-1] = 0.0
    return out


def finish_effect(samples: list[float], peak: float) -> list[float]:
    return fade_ends(normalise(remove_dc(samples), peak))


# --- effects ---


def button() -> list[float]:
    """A soft pop: a sine gliding from 1100 Hz down to 620 Hz in 70 ms with a woody second partial."""
    n = seconds(0.09)
    body = tone(n, lambda t: 620 + 480 * math.exp(-t / 0.018), partials=((1, 1.0), (2, 0.25), (3, 0.08)))
    return finish_effect(multiply(body, envelope(n, 0.002, 0.02, decay=0.025)), 0.55)


def highlight_tick() -> list[float]:
    n = seconds(0.045)
    body = tone(n, 1760.0, partials=((1, 1.0), (2.76, 0.3)))
    return finish_effect(multiply(body, envelope(n, 0.003, 0.01, decay=0.009)), 0.40)


def whoosh(rising: bool, seed: int) -> list[float]:
    """Cloth moving: band-passed noise sweeping up (unrolling) or down (rolling back), with a flutter
    of the cloth's edge that slows as it goes."""
    duration = 0.5 if rising else 0.42
    n = seconds(duration)
    if rising:
        centre = lambda t: 500 + 2600 * (t / duration) ** 1.3  # noqa: E731
    else:
        centre = lambda t: 3000 - 2500 * (t / duration) ** 0.8  # noqa: E731
    # Cloth is soft: the band-pass sweeps, and a low-pass above it keeps the air from hissing.
    air = lowpassed(bandpassed_noise(n, seed, centre, q=1.6), 3500.0)
    flutter_phase = 0.0
    shaped = []
    env = envelope(n, 0.06 if rising else 0.03, 0.12, decay=None)
    for i in range(n):
        t = i / RATE
        rate = 22 - 12 * t / duration
        flutter_phase += TAU * rate / RATE
        swell = math.sin(math.pi * min(1.0, t / duration)) ** 0.7
        shaped.append(air[i] * env[i] * swell * (0.75 + 0.25 * math.sin(flutter_phase)))
    return finish_effect(shaped, 0.5)


def settle() -> list[float]:
    """The sheet lying down: a low soft thump and a short breath of air."""
    n = seconds(0.32)
    thump = multiply(tone(n, lambda t: 90 + 70 * math.exp(-t / 0.04), partials=((1, 1.0), (2, 0.2))), envelope(n, 0.004, 0.05, decay=0.07))
    air = multiply(bandpassed_noise(n, 7, 900.0, q=0.9), envelope(n, 0.01, 0.08, decay=0.06))
    mixed = [a + 0.35 * b for a, b in zip(thump, air)]
    return finish_effect(mixed, 0.6)


def bell(note: float, length: float, decay: float) -> list[float]:
    n = seconds(length)
    body = tone(n, midi_hz(note), partials=((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05)))
    return multiply(body, envelope(n, 0.003, min(0.08, length / 3), decay=decay))


def coin() -> list[float]:
    """The classic two-note pickup: B5, then E6 held."""
    out = [0.0] * seconds(0.42)
    mix_into(out, bell(83, 0.09, 0.05), 0)
    mix_into(out, bell(88, 0.34, 0.12), seconds(0.075))
    return finish_effect(out, 0.6)


def finish() -> list[float]:
    """A bright rising arpeggio, C5 E5 G5 C6, the last note held over a soft C major chord."""
    out = [0.0] * seconds(1.3)
    for k, note in enumerate((72, 76, 79)):
        mix_into(out, bell(note, 0.35, 0.12), seconds(0.1 * k), 0.8)
    mix_into(out, bell(84, 1.0, 0.35), seconds(0.3))
    for note in (60, 64, 67):
        mix_into(out, bell(note, 0.95, 0.4), seconds(0.3), 0.28)
    return finish_effect(out, 0.62)


def unlock() -> list[float]:
    """A shimmer rising through G major and a sparkle on top."""
    out = [0.0] * seconds(0.95)
    for k, note in enumerate((67, 71, 74, 79, 83, 86)):
        mix_into(out, bell(note, 0.5, 0.14), seconds(0.055 * k), 0.65)
    sparkle = multiply(bandpassed_noise(seconds(0.6), 31, 7000.0, q=4.0), envelope(seconds(0.6), 0.05, 0.3, decay=0.2))
    mix_into(out, sparkle, seconds(0.25), 0.3)
    mix_into(out, bell(91, 0.6, 0.25), seconds(0.33), 0.5)
    return finish_effect(out, 0.6)


# --- the music loop ---

BPM = 120.0
BEAT = 60.0 / BPM
BARS = 12
LOOP_SECONDS = BARS * 4 * BEAT  # 24 s

# (bass note, arpeggio notes) per bar: C Am F G | C Em F G | Am F C G; ending on G leads back to C.
CHORDS = [
    (48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (55, 59, 62)),
    (48, (60, 64, 67)), (40, (55, 59, 64)), (41, (57, 60, 65)), (43, (55, 59, 62)),
    (45, (57, 60, 64)), (41, (57, 60, 65)), (48, (55, 60, 64)), (43, (55, 59, 62)),
]
# (beat within the bar, length in beats, note) per bar, on the C major pentatonic scale mostly.
MELODY = [
    [(0, 1, 76), (1, 1, 79), (2, 1, 81), (3, 1, 79)],
    [(0, 2, 76), (2, 1, 72), (3, 1, 74)],
    [(0, 1, 72), (1, 1, 69), (2, 1, 72), (3, 1, 74)],
    [(0, 3, 74)],
    [(0, 1, 79), (1, 1, 76), (2, 1, 79), (3, 1, 84)],
    [(0, 2, 83), (2, 2, 79)],
    [(0, 1, 81), (1, 1, 79), (2, 1, 77), (3, 1, 76)],
    [(0, 2, 74), (2, 2, 67)],
    [(0, 1, 72), (1, 1, 76), (2, 2, 81)],
    [(0, 1, 81), (1, 1, 79), (2, 2, 77)],
    [(0, 1, 76), (1, 1, 74), (2, 2, 72)],
    [(0, 2, 74), (2, 1, 71), (3, 1, 74)],
]


def soft_key(note: float, length: float) -> list[float]:
    """A mellow electric-piano tone: fundamental, a quickly fading second partial, slow decay."""
    n = seconds(length + 0.6)
    f = midi_hz(note)
    out = []
    for i in range(n):
        t = i / RATE
        bright = math.exp(-t / 0.15)
        out.append(math.sin(TAU * f * t) + 0.3 * bright * math.sin(TAU * 2 * f * t) + 0.05 * bright * math.sin(TAU * 3 * f * t))
    return multiply(out, envelope(n, 0.008, 0.25, decay=0.9))


def mallet(note: float, length: float) -> list[float]:
    """A marimba-like melody voice: a round fundamental and a faint fourth partial that dies fast."""
    n = seconds(length + 0.4)
    f = midi_hz(note)
    out = []
    for i in range(n):
        t = i / RATE
        out.append(math.sin(TAU * f * t) + 0.18 * math.exp(-t / 0.05) * math.sin(TAU * 4 * f * t))
    return multiply(out, envelope(n, 0.004, 0.2, decay=0.45))


def bass(note: float, length: float) -> list[float]:
    n = seconds(length)
    f = midi_hz(note)
    out = [math.sin(TAU * f * i / RATE) + 0.15 * math.sin(TAU * 2 * f * i / RATE) for i in range(n)]
    return multiply(out, envelope(n, 0.015, 0.12, decay=1.2))


def shaker(seed: int) -> list[float]:
    n = seconds(0.06)
    return multiply(bandpassed_noise(n, seed, 8000.0, q=1.2), envelope(n, 0.003, 0.03, decay=0.02))


def music_loop() -> list[float]:
    size = seconds(LOOP_SECONDS)
    out = [0.0] * size
    eighth = BEAT / 2
    for bar, (root, arp) in enumerate(CHORDS):
        start = bar * 4 * BEAT
        for beat in (0, 2):
            mix_into(out, bass(root, 2 * BEAT), seconds(start + beat * BEAT), 0.30, wrap=True)
        pattern = (0, 1, 2, 1, 0, 1, 2, 1)
        for k, index in enumerate(pattern):
            note = arp[index] + (12 if k == 6 else 0)
            mix_into(out, soft_key(note, eighth), seconds(start + k * eighth), 0.13 if k % 2 == 0 else 0.10, wrap=True)
        for k in range(8):
            if k % 2 == 1:
                mix_into(out, shaker(1000 + bar * 8 + k), seconds(start + k * eighth), 0.05, wrap=True)
        for beat, length, note in MELODY[bar]:
            mix_into(out, mallet(note, length * BEAT), seconds(start + beat * BEAT), 0.24, wrap=True)
    # Quiet: under the effects, which peak near 0.6.
    return normalise(remove_dc(out), 0.42)


SOUNDS = {
    "Button": button,
    "Unroll": lambda: whoosh(True, 3),
    "Settle": settle,
    "RollBack": lambda: whoosh(False, 5),
    "Finish": finish,
    "Coin": coin,
    "HighlightTick": highlight_tick,
    "Unlock": unlock,
    "Music/Loop": music_loop,
}


def write_wav(file: Path, samples: list[float]) -> None:
    file.parent.mkdir(parents=True, exist_ok=True)
    frames = struct.pack(f"<{len(samples)}h", *(max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    with wave.open(str(file), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def write_all(root: Path) -> list[Path]:
    written = []
    for name, make in SOUNDS.items():
        target = root / "Sounds" / f"{name}.wav"
        write_wav(target, make())
        written.append(target)
    return written


def check() -> int:
    with tempfile.TemporaryDirectory(prefix="tailor-sound-") as scratch:
        fresh = Path(scratch)
        problems = []
        written = write_all(fresh)
        for file in written:
            relative = file.relative_to(fresh)
            committed = REPO / "assets" / relative
            if not committed.exists():
                problems.append(f"assets/{relative}: missing (run tools/sound/synth.py)")
            elif not filecmp.cmp(file, committed, shallow=False):
                problems.append(f"assets/{relative}: differs from a fresh synthesis")
        for line in problems:
            print(line)
        print(f"sound check: {len(written)} files compared, {len(problems)} differences")
        return 1 if problems else 0


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare a fresh synthesis with the committed files")
    parser.add_argument("--out", type=Path, help="asset folder to write into (default: the repository's assets/)")
    args = parser.parse_args()
    if args.check:
        return check()
    written = write_all(args.out or REPO / "assets")
    print(f"sound: wrote {len(written)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
