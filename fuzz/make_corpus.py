#!/usr/bin/env python3
"""Packs shapefiles into seed inputs of dravik_convert_fuzzer.

usage: make_corpus.py OUTPUT_FOLDER SHAPEFILE_FOLDER...

Each folder's .shp/.shx/.dbf become two inputs (layout in ConvertFuzzer.cpp),
formatted on the run's thread and on two threads, with the name of the
table's first field as the layer field text.

Beside them go shapefiles written with shapelib (libshp): some of many small
records, copies of one of them whose index header gives other record counts,
and copies of a three-record one whose index holds entries just inside and
just outside the sizes and offsets that the readers accept. None of them is
meant to fail: they are near misses, a mutation or two away from the edges.
The same inputs come out on every run.
"""
import ctypes
import ctypes.util
import pathlib
import struct
import sys
import tempfile

SHPT_POINT = 1
SHPT_ARC = 3
FT_INTEGER = 1
HEADER_BYTES = 100  # of the .shp and the .shx alike
ENTRY_BYTES = 8  # an index entry: offset and length, in 16-bit words, big-endian


def first_field_name(dbf: bytes) -> bytes:
    if len(dbf) < 64:
        return b""
    return dbf[32:43].split(b"\0", 1)[0]


def pack_parts(shp: bytes, shx: bytes, dbf: bytes, threads_byte: int) -> bytes:
    layer = first_field_name(dbf)
    header = struct.pack("<IIBB", len(shp), len(shx), threads_byte, len(layer))
    return header + layer + shp + shx + dbf


def pack(folder: pathlib.Path, threads_byte: int) -> bytes | None:
    parts = {}
    for ext in ("shp", "shx", "dbf"):
        found = sorted(folder.glob("*." + ext))
        if not found:
            return None
        parts[ext] = found[0].read_bytes()
    return pack_parts(parts["shp"], parts["shx"], parts["dbf"], threads_byte)


def load_shapelib() -> ctypes.CDLL:
    lib = ctypes.CDLL(ctypes.util.find_library("shp") or "libshp.so.2")
    handle = ctypes.c_void_p
    doubles = ctypes.POINTER(ctypes.c_double)
    lib.SHPCreate.argtypes = [ctypes.c_char_p, ctypes.c_int]
    lib.SHPCreate.restype = handle
    lib.SHPCreateSimpleObject.argtypes = [ctypes.c_int, ctypes.c_int, doubles, doubles, doubles]
    lib.SHPCreateSimpleObject.restype = handle
    lib.SHPWriteObject.argtypes = [handle, ctypes.c_int, handle]
    lib.SHPDestroyObject.argtypes = [handle]
    lib.SHPClose.argtypes = [handle]
    lib.DBFCreate.argtypes = [ctypes.c_char_p]
    lib.DBFCreate.restype = handle
    lib.DBFAddField.argtypes = [handle, ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.DBFWriteIntegerAttribute.argtypes = [handle, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.DBFSetLastModifiedDate.argtypes = [handle, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.DBFClose.argtypes = [handle]
    return lib


def write_shapefile(lib: ctypes.CDLL, shape_type: int, shapes: list) -> tuple[bytes, bytes, bytes]:
    """The .shp, .shx and .dbf of `shapes` (lists of (x, y)), one row each
    with a small integer in the field LAYER."""
    with tempfile.TemporaryDirectory() as folder:
        base = pathlib.Path(folder) / "seed"
        shp = lib.SHPCreate(str(base).encode(), shape_type)
        dbf = lib.DBFCreate(str(base.with_suffix(".dbf")).encode())
        if not shp or not dbf:
            raise OSError("shapelib could not create " + str(base))
        lib.DBFAddField(dbf, b"LAYER", FT_INTEGER, 4, 0)
        for row, vertices in enumerate(shapes):
            xs = (ctypes.c_double * len(vertices))(*(x for x, _ in vertices))
            ys = (ctypes.c_double * len(vertices))(*(y for _, y in vertices))
            shape = lib.SHPCreateSimpleObject(shape_type, len(vertices), xs, ys, None)
            lib.SHPWriteObject(shp, -1, shape)
            lib.SHPDestroyObject(shape)
            lib.DBFWriteIntegerAttribute(dbf, row, 0, row % 7)
        lib.DBFSetLastModifiedDate(dbf, 125, 1, 1)  # the same bytes on every run
        lib.SHPClose(shp)
        lib.DBFClose(dbf)
        return tuple(base.with_suffix("." + ext).read_bytes() for ext in ("shp", "shx", "dbf"))


def with_word(data: bytes, at: int, value: int) -> bytes:
    return data[:at] + struct.pack(">I", value) + data[at + 4:]


def entry_edges(shp: bytes, shx: bytes, records: int):
    """(name, .shx) pairs: the index with the entry of the first record, of
    one read after another or of the last moved to an edge."""
    shp_words = len(shp) // 2
    # At and under the longest record shapelib reads (INT_MAX / 2 - 4 words),
    # where a size in bytes passes 2^31 or 2^32, and the largest words.
    huge = (0x3FFFFFFB, 0x3FFFFFFA, 0x40000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFF)
    for record in (0, 1, records - 1):
        entry = HEADER_BYTES + record * ENTRY_BYTES
        offset_words, length_words = struct.unpack(">II", shx[entry:entry + 8])
        # Records ending at the end of the .shp and a word past it.
        lengths = huge + (shp_words - offset_words - 4, shp_words - offset_words - 3, 0)
        for value in lengths:
            yield f"r{record}-length-{value:x}", with_word(shx, entry + 4, value)
        offsets = huge + (shp_words - length_words - 4, shp_words - length_words - 3, shp_words,
                          HEADER_BYTES // 2 - 1, 0)
        for value in offsets:
            yield f"r{record}-offset-{value:x}", with_word(shx, entry, value)


def count_edges(shx: bytes, records: int):
    """(name, .shx) pairs: the file length in the header, which gives the
    record count, one record short of the entries there or one past them, a
    whole chunk of entries and one past it; and the last entry cut in half."""
    for count in (records - 1, records + 1, 4096, 4097):
        yield f"count-{count}", with_word(shx, 24, (HEADER_BYTES + count * ENTRY_BYTES) // 2)
    yield "cut-entry", shx[:HEADER_BYTES + (records - 1) * ENTRY_BYTES + 4]


def generated_seeds():
    """(name, input) pairs of the shapefiles written here."""
    lib = load_shapelib()
    points = [[(i * 1.5, i * 0.25)] for i in range(40)]
    many_points = [[(i % 20, i // 20)] for i in range(200)]
    lines = [[(i, 0.0), (i + 0.5, 1.0), (i + 1.0, 0.0)] for i in range(60)]
    for name, shape_type, shapes in (("points40", SHPT_POINT, points),
                                     ("points200", SHPT_POINT, many_points),
                                     ("lines60", SHPT_ARC, lines)):
        shp, shx, dbf = write_shapefile(lib, shape_type, shapes)
        for threads_byte, suffix in ((0, ""), (1, ".threads")):
            yield name + suffix, pack_parts(shp, shx, dbf, threads_byte)
    shp, shx, dbf = write_shapefile(lib, SHPT_POINT, points)
    for n, (name, damaged) in enumerate(count_edges(shx, len(points))):
        yield "points40-" + name, pack_parts(shp, damaged, dbf, n % 2)
    # Small, so that a mutation's random position often falls on the entry.
    few = [[(1.0, 2.0)], [(3.0, 4.0)], [(5.0, 6.0)]]
    shp, shx, dbf = write_shapefile(lib, SHPT_POINT, few)
    for n, (name, damaged) in enumerate(entry_edges(shp, shx, len(few))):
        yield "points3-" + name, pack_parts(shp, damaged, dbf, n % 2)


def main() -> int:
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name in sys.argv[2:]:
        folder = pathlib.Path(name)
        for threads_byte, suffix in ((0, ""), (1, ".threads")):
            seed = pack(folder, threads_byte)
            if seed is not None:
                (out / (folder.name + suffix + ".seed")).write_bytes(seed)
    for name, seed in generated_seeds():
        (out / (name + ".seed")).write_bytes(seed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
