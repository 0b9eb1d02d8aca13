#!/usr/bin/env python3
"""Writes an ordinary General MIDI song for the level benchmark, as the sound tests build it.

Six parts at 120 BPM (drums, bass, piano chords, a string pad, a guitar and a lead) at the
velocities and channel volumes such files use: the level a typical song plays at, where the
dense benchmark file is a wall of sixteen parts at once.
Usage: make_song_midi.py OUT.mid [BARS]   (10 bars: 20 seconds)
"""
import struct
import sys

QUARTER = 480


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


class Track:
    def __init__(self):
        self.body = bytearray()

    def event(self, delta, *data):
        self.body += vlq(delta) + bytes(data)
        return self

    def on(self, delta, channel, key, velocity):
        return self.event(delta, 0x90 | channel, key, velocity)

    def off(self, delta, channel, key):
        return self.event(delta, 0x80 | channel, key, 0x40)

    def setup(self, channel, program, volume):
        return self.event(0, 0xC0 | channel, program).event(0, 0xB0 | channel, 7, volume)

    def chunk(self):
        body = self.body + vlq(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def main():
    bars = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    drums, bass, piano, strings, lead, guitar = (Track() for _ in range(6))
    bass.setup(1, 33, 100)
    piano.setup(2, 0, 100)
    strings.setup(3, 48, 90)
    lead.setup(4, 56, 100)
    guitar.setup(5, 25, 100)
    roots = [45, 41, 43, 40]
    for bar in range(bars):
        root = roots[bar % 4]
        for beat in range(4):
            hit = 36 if beat % 2 == 0 else 38
            drums.on(0, 9, hit, 110).on(0, 9, 42, 90).off(QUARTER // 2, 9, 42)
            drums.on(0, 9, 42, 60).off(QUARTER // 2, 9, 42).off(0, 9, hit)
            bass.on(0, 1, root, 100).off(QUARTER, 1, root)
        for velocity in (90, 85):
            piano.on(0, 2, root + 24, velocity).on(0, 2, root + 28, velocity - 5)
            piano.on(0, 2, root + 31, velocity - 5).off(2 * QUARTER, 2, root + 24)
            piano.off(0, 2, root + 28).off(0, 2, root + 31)
        strings.on(0, 3, root + 12, 85).on(0, 3, root + 19, 85)
        strings.off(4 * QUARTER, 3, root + 12).off(0, 3, root + 19)
        for note in range(8):
            key = root + 12 + [0, 7, 12, 16][note % 4]
            guitar.on(0, 5, key, 85).off(QUARTER // 2, 5, key)
        for note in range(8):
            key = root + 24 + (note * 5 + bar) % 12
            lead.on(0, 4, key, 100).off(QUARTER // 2, 4, key)
    tracks = [drums, bass, piano, strings, lead, guitar]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), QUARTER)
    with open(sys.argv[1], "wb") as out:
        out.write(header + b"".join(t.chunk() for t in tracks))


if __name__ == "__main__":
    main()
