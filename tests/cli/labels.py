"""Converts shapefiles with labels (--label-field) and attributes
(--attributes) and reads the drawings back in independent readers: ezdxf
(readfile with audit, and recover) and GDAL's ogrinfo, with the tables read
by pyshp. Checks the label texts in a Shift-JIS and a UTF-8 table, where the
labels of points, lines and polygons lie, that their layer is declared, and
that each entity's extended data equals its record's fields; that the
extents and the view take in every label and circle as ezdxf measures them,
that the labels' default height is a fortieth of the view of the vertices
and their Z the Z of what they label, and that the drawing holds numbers
only, near the largest double too.

    labels.py DRAVIK_CONVERT MAKE_LABEL_INPUTS OGRINFO SAMPLES"""
import datetime
import os
import re
import subprocess
import sys
import tempfile

import ezdxf
import shapefile
from ezdxf import bbox, recover

TOLERANCE = 1e-5
LARGEST = sys.float_info.max


def near(a, b):
    """Equal to five decimals, or to 12 digits for large numbers."""
    return abs(a - b) <= TOLERANCE + 1e-12 * max(abs(a), abs(b))


def view_height(lo, hi):
    """The height of the view of extents lo, hi (docs/dxf-format.md)."""
    width = min(hi[0] - lo[0], LARGEST)
    height = min(hi[1] - lo[1], LARGEST)
    view = min(max(height, width / 1.5) * 1.05, LARGEST)
    return view if view > 0 else 1.0


def check_extents(doc, recovered, texts, expect, args):
    """The header's extents and the view take in every entity as ezdxf
    measures it, labels by its own font metrics; the labels' default height is
    a fortieth of the view of the vertices, and their Z as expected."""
    problems = []
    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    drawn = bbox.extents(recovered.modelspace())
    # The extents stop at the largest double.
    dmin = [max(v, -LARGEST) for v in (drawn.extmin.x, drawn.extmin.y)]
    dmax = [min(v, LARGEST) for v in (drawn.extmax.x, drawn.extmax.y)]
    if any(not near(a, b) and a < b for a, b in zip(dmin, lo)) or \
            any(not near(a, b) and a > b for a, b in zip(dmax, hi)):
        problems.append(f"entities drawn over {dmin} {dmax}, extents {lo} {hi}")
    vport = doc.viewports.get("*Active")[0]
    if not near(vport.dxf.height, view_height(lo, hi)):
        problems.append(f"view {vport.dxf.height} for extents {lo} {hi}")
    points = [e.dxf.location for e in doc.modelspace().query("POINT")]
    points += [v.dxf.location for e in doc.modelspace().query("POLYLINE") for v in e.vertices]
    if texts and "--label-height" not in args:
        box = ([min(p[0] for p in points), min(p[1] for p in points)],
               [max(p[0] for p in points), max(p[1] for p in points)])
        wanted = view_height(*box) / 40
        if any(not near(t.dxf.height, wanted) for t in texts):
            problems.append(f"label heights {[t.dxf.height for t in texts]}, a fortieth of the "
                            f"vertices' view {wanted}")
    if "label_z" in expect and [round(t.dxf.insert[2], 5) for t in texts] != expect["label_z"]:
        problems.append(f"label Z {[t.dxf.insert[2] for t in texts]}, expected {expect['label_z']}")
    return problems


def expected_label(value):
    """A value as a label: trimmed, without control characters."""
    text = "" if value is None else str(value)
    return "".join(c for c in text if ord(c) >= 32 and ord(c) != 127).strip()


def escaped(text):
    """What ezdxf's readfile and GDAL show of a code page 932 drawing: the
    characters code page 932 lacks as \\U+XXXX."""
    out = []
    for c in text:
        try:
            c.encode("cp932")
            out.append(c)
        except UnicodeEncodeError:
            out.append(f"\\U+{ord(c):04X}")
    return "".join(out)


def in_rings(rings, x, y):
    inside = False
    for ring in rings:
        for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]):
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
    return inside


def ring_area(ring):
    return abs(sum(ax * by - bx * ay for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]))) / 2


def parts(shape):
    starts = list(shape.parts) + [len(shape.points)]
    return [[tuple(p[:2]) for p in shape.points[a:b]] for a, b in zip(starts, starts[1:])]


def field_text(value):
    """pyshp's value as the table holds it, for comparison with the text."""
    if isinstance(value, datetime.date):
        return value.strftime("%Y%m%d")
    if value is True:
        return "T"
    if value is False:
        return "F"
    return "" if value is None else str(value)


def same_value(text, value):
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return abs(float(text) - value) <= 1e-9 * max(1.0, abs(value))
    return text == field_text(value)


def gdal_texts(ogrinfo, path):
    out = subprocess.run([ogrinfo, "-ro", "-al", path], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r"^  Text \(String\) = (.*)$", out, re.M)


def check_drawing(name, args, shp_base, encoding, out, ogrinfo, expect):
    problems = []
    with open(out, "rb") as f:
        if re.search(rb"^ *-?(INF|NAN)\r$", f.read(), re.M):
            problems.append("INF or NAN in the drawing")
    doc = ezdxf.readfile(out)
    problems += [f"audit: {e}" for e in doc.audit().errors]
    recovered, auditor = recover.readfile(out)
    problems += [f"recover: {e}" for e in auditor.errors]
    reader = shapefile.Reader(shp_base, encoding=encoding)
    fields = [f[0] for f in reader.fields[1:]]
    records = reader.records()
    shapes = reader.shapes()
    msp = list(doc.modelspace())
    texts = [e for e in msp if e.dxftype() == "TEXT"]
    # Places are compared in the table's units.
    factor = float(args[args.index("--scale") + 1]) if "--scale" in args else 1.0
    label_field = args[args.index("--label-field") + 1] if "--label-field" in args else None
    layer = (args[args.index("--label-layer") + 1] if "--label-layer" in args else label_field)
    recovered_texts = [e for e in recovered.modelspace() if e.dxftype() == "TEXT"]
    problems += check_extents(doc, recovered, recovered_texts, expect, args)
    declared = [l.dxf.name for l in doc.layers]
    if len(set(declared)) != len(declared):
        problems.append(f"a layer declared twice: {declared}")
    if label_field is not None:
        if layer not in declared:
            problems.append(f"label layer {layer} not declared in {declared}")
        if doc.styles.get("UNICODE") is None:
            problems.append("no UNICODE text style")
        if any(t.dxf.style != "UNICODE" for t in texts):
            problems.append("a label without the UNICODE style")
        # One label per point of a point record, one per line or polygon;
        # none for an empty value.
        wanted = []
        for record, shape in zip(records, shapes):
            label = expected_label(record[label_field])
            if label:
                count = len(shape.points) if shape.shapeType in (1, 8, 11, 18, 21, 28) else 1
                wanted += [(label, shape)] * count
        if [t.dxf.text for t in texts] != [escaped(w) for w, _ in wanted]:
            problems.append(f"readfile texts {[t.dxf.text for t in texts]}, "
                            f"expected {[escaped(w) for w, _ in wanted]}")
        recovered_texts = [e.dxf.text for e in recovered.modelspace() if e.dxftype() == "TEXT"]
        if recovered_texts != [w for w, _ in wanted]:
            problems.append(f"recover texts {recovered_texts}")
        if gdal_texts(ogrinfo, out) != [escaped(w) for w, _ in wanted]:
            problems.append(f"GDAL texts {gdal_texts(ogrinfo, out)}")
        point_index = {}
        for text, (_, shape) in zip(texts, wanted):
            if text.dxf.layer != layer:
                problems.append(f"label on layer {text.dxf.layer}")
            if "--to-crs" in args:
                continue  # the shapefile's places are in another system
            if shape.shapeType in (1, 8, 11, 18, 21, 28):
                # Beside its point: right of and above it by half the height,
                # or clear of the circle, left-aligned.
                k = point_index.get(id(shape), 0)
                point_index[id(shape)] = k + 1
                px, py = shape.points[k][:2]
                x, y = text.dxf.insert[0] / factor, text.dxf.insert[1] / factor
                radius = float(args[args.index("--point-circles") + 1]) \
                    if "--point-circles" in args else 0.0
                offset = max(text.dxf.height / 2, radius / 2 ** 0.5) / factor
                if not (near(x - px, offset) and near(y - py, offset)):
                    problems.append(f"point label at {x, y} for point {px, py}, not {offset} "
                                    "right of and above it")
                continue
            if text.dxf.halign != 1 or text.dxf.valign != 2:
                problems.append(f"label not centred: {text.dxf.halign}, {text.dxf.valign}")
            x, y = text.dxf.align_point[0] / factor, text.dxf.align_point[1] / factor
            rings = parts(shape)
            if shape.shapeType in (5, 15, 25):
                largest = max(rings, key=ring_area)
                inner = [r for r in rings if r is not largest and in_rings([largest], *r[0])]
                if not in_rings([largest] + inner, x, y):
                    problems.append(f"polygon label at {x, y} outside its largest part")
            else:
                angle = text.dxf.rotation
                if not -90 < angle <= 90:
                    problems.append(f"line label upside down: {angle}")
                # In a frame where lines near the largest double have lengths.
                s = max([1.0] + [abs(v) for r in rings for p in r for v in p])
                x, y = x / s, y / s
                rings = [[(px / s, py / s) for px, py in r] for r in rings]
                longest = max(rings, key=lambda r: sum(
                    ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5 for (ax, ay), (bx, by) in zip(r, r[1:])))
                on_line = any(abs((bx - ax) * (y - ay) - (by - ay) * (x - ax)) <= 1e-3 / s / s and
                              min(ax, bx) - TOLERANCE / s <= x <= max(ax, bx) + TOLERANCE / s
                              for (ax, ay), (bx, by) in zip(longest, longest[1:]))
                if not on_line:
                    problems.append(f"line label at {x, y} not on the longest part")
    if "--attributes" in args:
        if doc.appids.get("DRAVIK") is None:
            problems.append("application DRAVIK not registered")
        entities = [e for e in msp if e.dxftype() in ("POINT", "POLYLINE")]
        by_record = []
        for record, shape in zip(records, shapes):
            count = len(shape.points) if shape.shapeType in (1, 8) else len(shape.parts)
            by_record += [record] * count
        if len(entities) != len(by_record):
            problems.append(f"{len(entities)} entities for {len(by_record)}")
        for entity, record in zip(entities, by_record):
            xdata = [value for code, value in entity.get_xdata("DRAVIK")]
            names = [x.split("=", 1)[0] for x in xdata]
            values = [x.split("=", 1)[1] for x in xdata]
            if names != fields:
                problems.append(f"extended data names {names}, fields {fields}")
                continue
            for field, text, value in zip(fields, values, record):
                if isinstance(value, str):
                    value = escaped(value.strip())
                if not same_value(text, value):
                    problems.append(f"{field}={text!r}, the table holds {value!r}")
    return [f"{name} {' '.join(args)}: {p}" for p in problems]


def main(converter, make_inputs, ogrinfo, samples):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        subprocess.run([make_inputs, tmp], check=True)
        sjis = os.path.join(samples, "shift_jis")
        cases = [
            (sjis, "cp932", ["--label-field", "書籍名"]),
            (sjis, "cp932", ["--label-field", "書籍名", "--attributes", "--label-height", "0.001"]),
            (sjis, "cp932", ["--layer-field", "書籍名", "--layer-prefix", "", "--label-field",
                             "書籍名", "--label-layer", "文字"]),
            (os.path.join(tmp, "labels-points"), "utf-8", ["--label-field", "NAME", "--attributes"]),
            (os.path.join(tmp, "labels-points"), "utf-8",
             ["--label-field", "CODE", "--point-circles", "3"]),
            (os.path.join(tmp, "labels-multipoint"), "utf-8", ["--label-field", "NAME",
                                                               "--attributes"]),
            (os.path.join(tmp, "labels-lines"), "utf-8", ["--label-field", "NAME", "--attributes",
                                                          "--threads", "2"]),
            (os.path.join(tmp, "labels-polygons"), "utf-8",
             ["--label-field", "NAME", "--attributes", "--label-layer", "注記"]),
            (os.path.join(tmp, "labels-polygons"), "utf-8",
             ["--label-field", "NAME", "--layer-field", "NAME", "--layer-prefix", "",
              "--label-layer", "穴", "--scale", "1000"]),
            (os.path.join(tmp, "labels-points"), "utf-8",
             ["--label-field", "NAME", "--point-circles", "40"]),
            # A label lies at the Z of what it labels: the record's ELEV, or
            # with --z-from-geometry a point's own Z, a line's Z at the
            # label's place, a polygon's mean Z.
            (os.path.join(tmp, "labels-pointz"), "utf-8", ["--label-field", "NAME"],
             {"label_z": [3.0]}),
            (os.path.join(tmp, "labels-pointz"), "utf-8",
             ["--label-field", "NAME", "--z-from-geometry"], {"label_z": [7.0]}),
            (os.path.join(tmp, "labels-linez"), "utf-8", ["--label-field", "NAME"],
             {"label_z": [99.0]}),
            (os.path.join(tmp, "labels-linez"), "utf-8",
             ["--label-field", "NAME", "--z-from-geometry"], {"label_z": [20.0]}),
            (os.path.join(tmp, "labels-polygonz"), "utf-8",
             ["--label-field", "NAME", "--z-from-geometry", "--scale", "2"], {"label_z": [10.0]}),
            # Reprojected: the labels' height from the points as written.
            (os.path.join(tmp, "labels-arctic"), "utf-8",
             ["--label-field", "NAME", "--from-crs", "EPSG:4326", "--to-crs", "EPSG:3413"]),
            (os.path.join(tmp, "labels-huge"), "utf-8", ["--label-field", "NAME"]),
            (os.path.join(tmp, "labels-huge-line"), "utf-8", ["--label-field", "NAME"]),
        ]
        for number, (base, encoding, args, *expect) in enumerate(cases):
            out = os.path.join(tmp, f"case{number}.dxf")
            subprocess.run([converter, "--quiet", *args, base + ".shp", out], check=True, env=env)
            failures += check_drawing(os.path.basename(base), args, base, encoding, out, ogrinfo,
                                      expect[0] if expect else {})
        # A label field that the table lacks is refused, and no drawing is made.
        out = os.path.join(tmp, "missing.dxf")
        run = subprocess.run([converter, "--quiet", "--label-field", "NOPE", sjis + ".shp", out],
                             capture_output=True, text=True, env=env)
        # Refused before the run, as a wrong command line that lists the fields.
        if run.returncode != 2 or os.path.exists(out) or "NOPE" not in run.stderr \
                or "書籍名" not in run.stderr:
            failures.append(f"missing label field: exit {run.returncode}, {run.stderr!r}")
    for failure in failures:
        print(failure)
    print(f"{len(cases)} drawings checked, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
