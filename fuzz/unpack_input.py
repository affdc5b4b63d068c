#!/usr/bin/env python3
"""Writes one input of dravik_convert_fuzzer back out as a shapefile.

usage: unpack_input.py INPUT FOLDER

Creates FOLDER/in.shp, in.shx and in.dbf (layout in ConvertFuzzer.cpp) and
prints the layer field text and the formatting threads, so that a finding
can be run again with dravik-convert --layer-field TEXT --threads N
FOLDER/in.shp OUT.dxf, or under valgrind.
"""
import pathlib
import struct
import sys


def main() -> int:
    data = pathlib.Path(sys.argv[1]).read_bytes()
    folder = pathlib.Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    header = data[:10].ljust(10, b"\0")
    shp_length, shx_length, threads_byte, layer_length = struct.unpack("<IIBB", header)
    rest = data[10:]
    layer, rest = rest[:layer_length], rest[layer_length:]
    for ext, length in (("shp", shp_length), ("shx", shx_length), ("dbf", len(rest))):
        (folder / ("in." + ext)).write_bytes(rest[:length])
        rest = rest[length:]
    sys.stdout.write(layer.decode("cp932", "replace") + "\n")
    sys.stdout.write("--threads " + ("2" if threads_byte & 1 else "0") + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
