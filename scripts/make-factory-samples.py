#!/usr/bin/env python3
"""Draws the sampler's three factory samples (root note: middle C) into <folder>/Samples."""
import math, os, struct, sys, wave

RATE = 44100
ROOT_HZ = 261.6256  # MIDI note 60
# Each sample peaks at -12 dBFS: three notes of it held together at a step's default velocity,
# with the loudest factory gain (+3 dB), stay below -6 dBFS, so two instruments mixed do not clip.
PEAK = 0.25


def render(seconds, partials, decay, attack=0.004, detune=0.0):
    frames = []
    count = int(RATE * seconds)
    for n in range(count):
        t = n / RATE
        env = min(1.0, t / attack) * math.exp(-t * decay)
        left = right = 0.0
        for ratio, level, partial_decay in partials:
            amp = level * math.exp(-t * partial_decay)
            left += amp * math.sin(2 * math.pi * ROOT_HZ * ratio * (1 - detune) * t)
            right += amp * math.sin(2 * math.pi * ROOT_HZ * ratio * (1 + detune) * t)
        frames.append((left * env, right * env))
    peak = max(max(abs(l), abs(r)) for l, r in frames) or 1.0
    scale = PEAK / peak
    return [(l * scale, r * scale) for l, r in frames]


def write(path, frames):
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<hh", int(l * 32767), int(r * 32767)) for l, r in frames))


def main():
    folder = os.path.join(sys.argv[1], "Samples")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "Felt Keys.wav"),
          render(2.5, [(1, 1.0, 1.2), (2, 0.45, 2.5), (3, 0.2, 4.0), (4, 0.1, 6.0)], 0.9, detune=0.0007))
    write(os.path.join(folder, "Glass Pluck.wav"),
          render(1.5, [(1, 0.8, 3.0), (2.76, 0.5, 5.0), (5.4, 0.3, 9.0)], 2.5, attack=0.002))
    write(os.path.join(folder, "Long Bell.wav"),
          render(4.0, [(1, 1.0, 0.5), (2.4, 0.6, 0.9), (3.9, 0.35, 1.4), (5.95, 0.2, 2.0)], 0.35, detune=0.001))


if __name__ == "__main__":
    main()
