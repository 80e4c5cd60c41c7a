"""Synthesises the client's sounds: short chimes, 22050 Hz, 16-bit mono.

usage: make_sounds.py OUTDIR
"""
import math
import os
import struct
import sys
import wave

RATE = 22050

# Each sound is a list of notes: (start s, length s, frequency Hz, loudness).
SOUNDS = {
    "welcome": [(0.00, 0.25, 523.3, 0.5), (0.10, 0.25, 659.3, 0.5),
                (0.20, 0.25, 784.0, 0.5), (0.30, 0.45, 1046.5, 0.5)],
    "msg": [(0.00, 0.18, 880.0, 0.6), (0.12, 0.30, 1318.5, 0.6)],
    "chat": [(0.00, 0.08, 1174.7, 0.5), (0.10, 0.08, 1174.7, 0.5), (0.20, 0.16, 1568.0, 0.5)],
    "file": [(0.00, 0.15, 1046.5, 0.5), (0.10, 0.15, 784.0, 0.5), (0.20, 0.30, 523.3, 0.5)],
    "sys": [(0.00, 0.22, 392.0, 0.6), (0.22, 0.22, 392.0, 0.6), (0.44, 0.35, 523.3, 0.6)],
    "beep": [(0.00, 0.15, 880.0, 0.6)],
}


def note_sample(t, length, frequency, loudness):
    """A bell-like tone: quick attack, exponential decay, a soft overtone."""
    attack = min(1.0, t / 0.005)
    release = min(1.0, (length - t) / 0.02)
    envelope = attack * release * math.exp(-4.0 * t / length)
    phase = 2 * math.pi * frequency * t
    return loudness * envelope * (math.sin(phase) + 0.25 * math.sin(2 * phase))


def render(notes):
    end = max(start + length for start, length, _, _ in notes)
    samples = [0.0] * int(end * RATE)
    for start, length, frequency, loudness in notes:
        first = int(start * RATE)
        for i in range(int(length * RATE)):
            samples[first + i] += note_sample(i / RATE, length, frequency, loudness)
    peak = max(1.0, max(abs(s) for s in samples))
    return b"".join(struct.pack("<h", int(32000 * s / peak)) for s in samples)


def main(outdir):
    for name, notes in SOUNDS.items():
        with wave.open(os.path.join(outdir, name + ".wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(render(notes))


if __name__ == "__main__":
    main(sys.argv[1])
