"""Holds the code page of every dBase language driver ID (byte 29 of a .dbf)
that the program knows against GDAL's reading of the same byte: for each of
the 256 values, a one-row table declaring it is opened with GDAL, whose
shapefile driver reports the encoding it takes from the byte
(ENCODING_FROM_LDID). The program's table comes from
dravik-test-language-drivers. Where the two differ on purpose, KNOWN says
how and why; any other difference, an ID one side lacks included, fails."""
import os
import struct
import sys
import subprocess
import tempfile

from osgeo import gdal, ogr

# id: (the program's code page, GDAL's encoding), where they differ.
KNOWN = {
    # "ANSI", the system code page: this program's users' is 932.
    87: (932, "ISO-8859-1"),
    # In ESRI's table (Dutch OEM, Greek Macintosh), not in GDAL's.
    9: (437, None),
    152: (10006, None),
}


def table(ldid):
    """A dBase III table of one row with one text field, declaring `ldid`."""
    field = b"NAME".ljust(11, b"\0") + b"C" + bytes(4) + bytes([8, 0]) + bytes(14)
    header_length = 32 + len(field) + 1
    header = struct.pack("<4BIHH17sB2s", 3, 124, 1, 1, 1, header_length, 1 + 8, bytes(17),
                         ldid, bytes(2))
    return header + field + b"\r" + b" " + b"text".ljust(8) + b"\x1a"


def gdal_encoding(path):
    source = ogr.Open(path)
    metadata = source.GetLayer(0).GetMetadata("SHAPEFILE") or {}
    return metadata.get("ENCODING_FROM_LDID")


def gdal_name(code_page):
    return None if code_page is None else f"CP{code_page}"


def main(printer):
    gdal.UseExceptions()
    ours = {}
    for line in subprocess.run([printer], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        ldid, code_page = map(int, line.split())
        ours[ldid] = code_page
    if not ours:
        print("FAIL the program's table is empty")
        return 1
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for ldid in range(256):
            path = os.path.join(tmp, f"ldid{ldid}.dbf")
            with open(path, "wb") as f:
                f.write(table(ldid))
            theirs = gdal_encoding(path)
            mine = ours.get(ldid)
            if ldid in KNOWN:
                ok = (mine, theirs) == KNOWN[ldid]
                expected = f"program {KNOWN[ldid][0]}, GDAL {KNOWN[ldid][1]}"
            else:
                ok = gdal_name(mine) == theirs
                expected = "the same"
            if not ok:
                failures += 1
                print(f"FAIL LDID {ldid}: program {mine}, GDAL {theirs} (expected {expected})")
    print(f"{256 - failures} of 256 language driver IDs as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
