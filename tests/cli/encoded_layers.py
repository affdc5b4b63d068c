"""Converts attribute tables that declare their encoding (a .cpg file, the
dBase language byte, or nothing: code page 932) with dravik-convert, each
with a layer field, and reads the drawings back with independent readers:
ezdxf's readfile and recover, and GDAL. The layer names each reader sees must
equal the values this script decodes from the .dbf's bytes itself, in the
declared encoding (names that differ in the case of ASCII letters alone in
the spelling that came first); the header must declare the expected code
page; the LAYER table must not hold two names alike but for letter case;
ezdxf's audit and recover must find nothing to fix; each SEQEND must lie on
its polyline's layer.

A character the drawing's code page lacks is written as U+ and its code
point's hex digits (DXF's escape \\U+XXXX would put a backslash, which AutoCAD
refuses, into the name), so every reader shows the same name and ezdxf's
audit finds no invalid layer name. GDAL 3.6 reads a drawing declared ANSI_1252 as Latin-1, so it shows the bytes 0x80 to 0x9F
(such as the euro sign) as control characters."""
import os
import struct
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover
from osgeo import gdal, ogr

# (folder: "generated" or a test data folder, base name, layer field, the
# .dbf's encoding as Python names it, the drawing's declared code page)
CASES = [
    ("generated", "big5-ldid120", "名稱", "cp950", "ANSI_950"),
    ("generated", "gbk-ldid77", "名称", "gbk", "ANSI_936"),
    ("generated", "cp1252-cpg", "Name", "cp1252", "ANSI_1252"),
    ("generated", "cp852-cpg", "NAZEV", "cp852", "ANSI_1250"),
    ("generated", "latin1-cpg", "Name", "latin-1", "ANSI_1252"),
    ("generated", "utf8-japanese", "名称", "utf-8", "ANSI_932"),
    ("generated", "cp932-refused", "名前", "cp932", "ANSI_932"),
    ("generated", "utf8-refused", "名前", "utf-8", "ANSI_932"),
    ("mbostock-utf8-property", "utf8-property", "☃", "utf-8", "ANSI_932"),
    ("shapefilejs-codepage", "codepage", "field", "cp1250", "ANSI_1250"),
    ("xjr-shift-jis", "shift_jis", "書籍名", "cp932", "ANSI_932"),
]

DRAWING_CODECS = {"ANSI_932": "cp932", "ANSI_936": "gbk", "ANSI_950": "cp950",
                  "ANSI_1250": "cp1250", "ANSI_1252": "cp1252"}
# How GDAL decodes a code page where it differs from the code page itself.
GDAL_CODECS = {"ANSI_1252": "latin-1"}
REFUSED = set('<>/\\":;?*|=`\r\n')


def dbf_values(path, field, codec):
    """The field's values, decoded from the table's bytes; shapelib gives
    them without the blanks that pad them."""
    with open(path, "rb") as f:
        data = f.read()
    rows, header_length, row_length = struct.unpack("<IHH", data[4:12])
    offset, start = 32, 1
    columns = {}
    while data[offset] not in (0x0D, 0x0A):
        name = data[offset:offset + 11].split(b"\0")[0].decode(codec)
        width = data[offset + 16]
        columns[name] = (start, width)
        start += width
        offset += 32
    start, width = columns[field]
    values = []
    for i in range(rows):
        row = data[header_length + i * row_length:header_length + (i + 1) * row_length]
        values.append(row[start:start + width].strip(b" ").decode(codec))
    return values


def drawing_text(value, codec):
    """The layer name a value gives in a drawing of `codec`: refused
    characters as "_", characters the code page lacks as U+ and their code
    point."""
    out = []
    for ch in value:
        if ch in REFUSED:
            out.append("_")
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            try:
                fits = ch.encode(codec).decode(codec) == ch
            except UnicodeError:
                fits = False
            out.append(ch if fits else "U+%04X" % ord(ch))
    return ("lvl_" + "".join(out)).strip("".join(chr(c) for c in range(33)))


def one_spelling(names):
    """Names that differ in the case of ASCII letters alone are one layer,
    written in the spelling that came first."""
    first = {}
    fold = lambda n: "".join(c.lower() if c.isascii() else c for c in n)
    return [first.setdefault(fold(n), n) for n in names]


def declared_layers(path, codec):
    """The names of the LAYER table's entries, from the file's lines."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    start = lines.index(b"LAYER")
    end = lines.index(b"ENDTAB", start)
    return [lines[i + 1].decode(codec) for i in range(start + 1, end, 2)
            if lines[i] == b"  2"]


def seqend_problems(path):
    """Each SEQEND's layer against its POLYLINE's, from the file's lines."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    problems, polyline_layer = [], None
    for i in range(0, len(lines) - 3, 2):
        if lines[i] == b"  0" and lines[i + 2] == b"  8":
            if lines[i + 1] == b"POLYLINE":
                polyline_layer = lines[i + 3]
            elif lines[i + 1] == b"SEQEND" and lines[i + 3] != polyline_layer:
                problems.append(f"SEQEND on {lines[i + 3]}, polyline on {polyline_layer}")
    return problems


def gdal_layers(path):
    source = ogr.Open(path)
    return [feature.GetField("Layer") for feature in source.GetLayer(0)]


def check(converter, shapefile, field, codec, code_page, out, env):
    problems = []
    subprocess.run([converter, "--layer-field", field, shapefile, out], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    values = dbf_values(os.path.splitext(shapefile)[0] + ".dbf", field, codec)
    drawing_codec = DRAWING_CODECS[code_page]
    expected = one_spelling([drawing_text(v, drawing_codec) for v in values])

    with open(out, "rb") as f:
        head = f.read(120).split(b"\r\n")
    if head[8:12] != [b"  9", b"$DWGCODEPAGE", b"  3", code_page.encode()]:
        problems.append(f"header {head[:12]}")

    problems += seqend_problems(out)
    declared = declared_layers(out, drawing_codec)
    if len({n.lower() for n in declared}) != len(declared):
        problems.append(f"LAYER entries alike but for letter case: {declared}")

    doc = ezdxf.readfile(out)
    if doc.header.get("$DWGCODEPAGE") != code_page:
        problems.append(f"readfile code page {doc.header.get('$DWGCODEPAGE')}")
    auditor = doc.audit()
    if auditor.errors or auditor.fixes:
        problems.append(f"audit {[e.message for e in auditor.errors + auditor.fixes]}")
    layers = [e.dxf.layer for e in doc.modelspace()]
    if layers != expected:
        problems.append(f"readfile {layers} != {expected}")

    recovered, recover_auditor = recover.readfile(out)
    layers = [e.dxf.layer for e in recovered.modelspace()]
    if layers != expected:
        problems.append(f"recover {layers} != {expected}")
    if recover_auditor.has_errors or recover_auditor.fixes:
        problems.append(f"recover audit {[e.message for e in recover_auditor.errors + recover_auditor.fixes]}")

    layers = gdal_layers(out)
    gdal_codec = GDAL_CODECS.get(code_page)
    if gdal_codec:
        expected = [v.encode(drawing_codec).decode(gdal_codec) for v in expected]
    if layers != expected:
        problems.append(f"GDAL {layers} != {expected}")
    return problems


def main(converter, generator, data_folder):
    gdal.UseExceptions()
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        generated = os.path.join(tmp, "generated")
        os.mkdir(generated)
        subprocess.run([generator, generated], check=True)
        for folder, base, field, codec, code_page in CASES:
            root = generated if folder == "generated" else os.path.join(data_folder, folder)
            shapefile = os.path.join(root, base + ".shp")
            problems = check(converter, shapefile, field, codec, code_page,
                             os.path.join(tmp, "out.dxf"), env)
            print("ok  " if not problems else "FAIL", folder, base, code_page)
            for p in problems:
                print("     ", p)
            failures += bool(problems)
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
