#!/usr/bin/env python3
"""Packs shapefiles into seed inputs of dravik_convert_fuzzer.

usage: make_corpus.py OUTPUT_FOLDER SHAPEFILE_FOLDER...

Each folder's .shp/.shx/.dbf become two inputs (layout in ConvertFuzzer.cpp),
formatted on the run's thread and on two threads, with the name of the
table's first field as the layer field text.
"""
import pathlib
import struct
import sys


def first_field_name(dbf: bytes) -> bytes:
    if len(dbf) < 64:
        return b""
    return dbf[32:43].split(b"\0", 1)[0]


def pack(folder: pathlib.Path, threads_byte: int) -> bytes | None:
    parts = {}
    for ext in ("shp", "shx", "dbf"):
        found = sorted(folder.glob("*." + ext))
        if not found:
            return None
        parts[ext] = found[0].read_bytes()
    layer = first_field_name(parts["dbf"])
    return (struct.pack("<IIBB", len(parts["shp"]), len(parts["shx"]), threads_byte, len(layer)) + layer +
            parts["shp"] + parts["shx"] + parts["dbf"])


def main() -> int:
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name in sys.argv[2:]:
        folder = pathlib.Path(name)
        for threads_byte, suffix in ((0, ""), (1, ".threads")):
            seed = pack(folder, threads_byte)
            if seed is not None:
                (out / (folder.name + suffix + ".seed")).write_bytes(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
