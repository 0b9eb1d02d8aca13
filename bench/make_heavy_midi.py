#!/usr/bin/env python3
"""Writes the heavy MIDI files of the media benchmarks. Deterministic (fixed seeds).

  burst OUT.mid   200,000 note-on/off pairs at tick 0 (1.6 MB), then a few plain notes to 4 s
  tracks OUT.mid  65,535 tracks, each a note at tick 0 released at 250 ms, ending at 3 s
  black OUT.mid   "black MIDI": 100 notes per millisecond for 6 s on 16 channels, ending at 7 s
"""
import random
import struct
import sys

from make_dense_midi import track, vlq

NOTE_ON = 0x90
NOTE_OFF = 0x80


def chunk(body):
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def smf(division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division) + b"".join(tracks)


def burst():
    # 480 ticks per quarter at the default 120 BPM: 960 ticks per second.
    rng = random.Random(8)
    body = bytearray()
    for _ in range(200000):
        channel = rng.choice([c for c in range(16) if c != 9])
        key = rng.randint(36, 96)
        body += b"\x00" + bytes([NOTE_ON | channel, key, rng.randint(40, 100)])
        body += b"\x00" + bytes([NOTE_OFF | channel, key, 0])
    # Then something to hear once the burst is through.
    for i in range(6):
        body += vlq(480 if i else 240) + bytes([NOTE_ON, 60 + 2 * i, 100])
        body += vlq(240) + bytes([NOTE_OFF, 60 + 2 * i, 0])
    body += vlq(240) + b"\xff\x2f\x00"
    return smf(480, [chunk(body)])


def tracks():
    tracks = []
    for i in range(65535):
        channel = i % 16
        key = 36 + i % 60
        body = (b"\x00" + bytes([NOTE_ON | channel, key, 80]) + vlq(240) +
                bytes([NOTE_OFF | channel, key, 0]) + vlq(2640) + b"\xff\x2f\x00")
        tracks.append(chunk(body))
    return smf(480, tracks)


def black():
    # 1000 ticks per quarter at 120 BPM: two ticks per millisecond.
    rng = random.Random(100)
    per_channel = [[] for _ in range(16)]
    for ms in range(6000):
        for _ in range(100):
            channel = rng.randrange(16)
            key = rng.randint(24, 108)
            start = 2 * ms
            per_channel[channel].append((start, bytes([NOTE_ON | channel, key, rng.randint(30, 127)])))
            per_channel[channel].append((start + rng.randint(10, 80), bytes([NOTE_OFF | channel, key, 0])))
    return smf(1000, [track(events, 14000) for events in per_channel])


def main():
    kinds = {"burst": burst, "tracks": tracks, "black": black}
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as out:
        out.write(kinds[sys.argv[1]]())


if __name__ == "__main__":
    main()
