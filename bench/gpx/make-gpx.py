#!/usr/bin/env python3
"""Writes a GPX track of about SIZE bytes: tracks of segments of points, each
point with lat and lon attributes, an elevation and a time. Seeded, so that
every run writes the same bytes.

usage: make-gpx.py OUTPUT SIZE_IN_BYTES
"""
import random
import sys

HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<gpx version="1.1" creator="tessaform-bench" '
        'xmlns="http://www.topografix.com/GPX/1/1">\n')
POINTS_PER_SEGMENT = 5000
SEGMENTS_PER_TRACK = 4


# As std::to_chars writes a double back, "432" for 432.0, so that the
# sample's values type as doubles.
def shortest(value):
    text = repr(value)
    return text[:-2] if text.endswith(".0") else text


def point(rng, index):
    lat = round(47.0 + rng.random(), 6)
    lon = round(8.0 + rng.random(), 6)
    ele = round(400.0 + 100.0 * rng.random(), 1)
    seconds = index % 86400
    time = "2026-05-01T%02d:%02d:%02dZ" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
    return ('      <trkpt lat="%s" lon="%s">\n        <ele>%s</ele>\n'
            '        <time>%s</time>\n      </trkpt>\n'
            % (shortest(lat), shortest(lon), shortest(ele), time))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    output, size = sys.argv[1], int(sys.argv[2])
    rng = random.Random(1)
    written = 0
    index = 0
    track = 0
    with open(output, "w", encoding="utf-8") as out:
        out.write(HEAD)
        while written < size or track < 2:
            track += 1
            out.write("  <trk>\n    <name>Track %d</name>\n" % track)
            for _ in range(SEGMENTS_PER_TRACK):
                out.write("    <trkseg>\n")
                for _ in range(min(POINTS_PER_SEGMENT, max(2, size // 400))):
                    text = point(rng, index)
                    index += 1
                    written += len(text)
                    out.write(text)
                out.write("    </trkseg>\n")
            out.write("  </trk>\n")
        out.write("</gpx>\n")


if __name__ == "__main__":
    main()
