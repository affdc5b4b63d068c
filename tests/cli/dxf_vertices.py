"""Prints the X and Y of every vertex of a DXF drawing, one "x y" line each,
as an independent reader sees them.

usage: dxf_vertices.py ezdxf DXF
       dxf_vertices.py ogr OGRINFO DXF     (GDAL's ogrinfo at the path given)
"""
import re
import subprocess
import sys

import ezdxf


def ezdxf_vertices(path):
    for entity in ezdxf.readfile(path).modelspace():
        if entity.dxftype() == "POLYLINE":
            for vertex in entity.vertices:
                yield vertex.dxf.location
        elif entity.dxftype() == "POINT":
            yield entity.dxf.location


def ogr_vertices(ogrinfo, path):
    text = subprocess.run([ogrinfo, "-q", "-al", path], check=True, capture_output=True,
                          text=True).stdout
    for line in text.splitlines():
        match = re.match(r"\s*(POINT|LINESTRING|POLYGON|MULTI\w*)( Z)? \((.*)\)\s*$", line)
        if not match:
            continue
        for coordinates in match.group(3).replace("(", "").replace(")", "").split(","):
            numbers = coordinates.split()
            yield float(numbers[0]), float(numbers[1])


def main():
    if sys.argv[1] == "ezdxf":
        vertices = ezdxf_vertices(sys.argv[2])
    else:
        vertices = ogr_vertices(sys.argv[2], sys.argv[3])
    for vertex in vertices:
        print(f"{vertex[0]:.6f} {vertex[1]:.6f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
