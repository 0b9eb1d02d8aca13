#!/usr/bin/env python3
"""Writes a dense three-minute General MIDI file for the media benchmarks.

15 melodic channels plus drums, about 20,000 notes, with program changes (two instruments per
part, so about 30 presets in all), controllers and pitch bends along the way. The output is deterministic (fixed seed).
Usage: make_dense_midi.py OUT.mid
"""
import random
import struct
import sys

TICKS_PER_QUARTER = 480
MICROS_PER_QUARTER = 500000  # 120 BPM: 180 s = 360 quarters
LENGTH_QUARTERS = 360
DRUM_CHANNEL = 9


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events, end_tick=LENGTH_QUARTERS * TICKS_PER_QUARTER):
    """events: list of (tick, bytes) in any order; returns an MTrk chunk ending at end_tick."""
    events.sort(key=lambda e: e[0])
    body = bytearray()
    now = 0
    for tick, data in events:
        body += vlq(tick - now) + data
        now = tick
    body += vlq(max(end_tick - now, 0)) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def main():
    rng = random.Random(20240601)
    end = LENGTH_QUARTERS * TICKS_PER_QUARTER
    tracks = [track([(0, b"\xff\x51\x03" + MICROS_PER_QUARTER.to_bytes(3, "big"))])]
    notes = 0
    for channel in range(16):
        events = []
        if channel == DRUM_CHANNEL:
            step = TICKS_PER_QUARTER // 4
            for tick in range(0, end, step):
                for key in rng.sample([35, 36, 38, 42, 44, 46, 49, 51], 3):
                    events.append((tick, bytes([0x99, key, rng.randint(60, 120)])))
                    events.append((tick + step // 2, bytes([0x89, key, 0])))
                    notes += 1
        else:
            events.append((0, bytes([0xB0 | channel, 7, 90])))
            events.append((0, bytes([0xB0 | channel, 10, rng.randint(20, 108)])))
            step = TICKS_PER_QUARTER // 2 if channel % 2 == 0 else TICKS_PER_QUARTER // 3
            voices = 2 if channel % 3 == 0 else 1
            # Like a real arrangement: each part keeps to a couple of instruments.
            programs = rng.sample(range(96), 2)
            base = 36 + 4 * (channel % 8)
            for tick in range(0, end, step):
                if tick % (TICKS_PER_QUARTER * 64) == 0:
                    events.append((tick, bytes([0xC0 | channel, rng.choice(programs)])))
                if tick % (TICKS_PER_QUARTER * 8) == 0:
                    bend = rng.randint(6000, 10000)
                    events.append((tick, bytes([0xE0 | channel, bend & 0x7F, bend >> 7])))
                for key in rng.sample(range(base, base + 24), voices):
                    events.append((tick, bytes([0x90 | channel, key, rng.randint(50, 110)])))
                    events.append((tick + step - 10, bytes([0x80 | channel, key, 0])))
                    notes += 1
        tracks.append(track(events))
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS_PER_QUARTER)
    with open(sys.argv[1], "wb") as out:
        out.write(header + b"".join(tracks))
    print(f"{notes} notes, {len(tracks) - 1} channels", file=sys.stderr)


if __name__ == "__main__":
    main()
