"""Prints the number of lines and their total length in each drawing given,
as ezdxf reads it: every POLYLINE, LWPOLYLINE and LINE of the model space,
a closed one with its closing segment. Run with Debian's own Python, which has
python3-ezdxf:

    /usr/bin/python3 bench/cut_length.py DRAWING.dxf...

Each line of output: the path, the count and the length (repr of a float)."""
import math
import sys

import ezdxf


def path_length(points, closed):
    points = list(points)
    if closed and points:
        points.append(points[0])
    return math.fsum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(points, points[1:]))


def lines_and_length(path):
    count = 0
    lengths = []
    for entity in ezdxf.readfile(path).modelspace():
        kind = entity.dxftype()
        if kind == "POLYLINE":
            lengths.append(path_length([v.dxf.location for v in entity.vertices],
                                       entity.is_closed))
        elif kind == "LWPOLYLINE":
            lengths.append(path_length(entity.get_points("xy"), entity.closed))
        elif kind == "LINE":
            lengths.append(path_length([entity.dxf.start, entity.dxf.end], False))
        else:
            continue
        count += 1
    return count, math.fsum(lengths)


def main(paths):
    for path in paths:
        count, length = lines_and_length(path)
        print(f"{path} {count} {length!r}")


if __name__ == "__main__":
    main(sys.argv[1:])
