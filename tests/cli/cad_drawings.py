"""Converts small shapefiles with the drawing options and reads each drawing
back in independent readers: ezdxf (readfile with audit, and recover) and
GDAL's ogrinfo. Checks what a CAD user relies on: every layer of the layer
field declared once with its colour by the rule, 3D polylines with the Z
written, the view on the extents, circles about points, the scale, and
extents that hold every vertex written.

    cad_drawings.py DRAVIK_CONVERT MAKE_CAD_INPUTS OGRINFO"""
import os
import re
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover

# The layer colours in the order layers first appear; layer 0 is 7.
PALETTE = [1, 150, 92, 210, 30, 132, 190, 52, 230, 112, 42, 8]
TOLERANCE = 1e-5  # five decimals


def vertices(entity):
    if entity.dxftype() == "POLYLINE":
        return [v.dxf.location for v in entity.vertices]
    if entity.dxftype() in ("POINT", "CIRCLE"):
        return [entity.dxf.location if entity.dxftype() == "POINT" else entity.dxf.center]
    return []


def check(case, doc, out, ogrinfo, unscaled):
    """Returns a list of what is wrong with the drawing of `case`."""
    problems = []
    name, args, expect = case
    msp = list(doc.modelspace())
    layers = [(layer.dxf.name, layer.dxf.color) for layer in doc.layers
              if layer.dxf.name != "Defpoints"]
    # The layer table: 0 first, then the layers of the layer field, once each.
    if layers[0] != ("0", 7):
        problems.append(f"layer 0 is {layers[0]}")
    names = [n for n, _ in layers]
    if len(set(names)) != len(names):
        problems.append(f"a layer declared twice: {names}")
    colors = [c for _, c in layers[1:]]
    wanted_colors = ([7] * len(colors) if "--layer-colors" in args
                     else [PALETTE[i % len(PALETTE)] for i in range(len(colors))])
    if colors != wanted_colors:
        problems.append(f"colours {colors}, by the rule {wanted_colors}")
    if "layers" in expect and names[1:] != expect["layers"]:
        problems.append(f"layers {names[1:]}, expected {expect['layers']}")
    if "--layer-field" in args:
        undeclared = {e.dxf.layer for e in msp} - set(names)
        if undeclared:
            problems.append(f"entities on undeclared layers {undeclared}")
    # Entities.
    kinds = sorted(e.dxftype() for e in msp)
    if kinds != sorted(expect["kinds"]):
        problems.append(f"entities {kinds}")
    for e in msp:
        if e.dxftype() == "POLYLINE" and e.is_3d_polyline != expect.get("3d", False):
            problems.append(f"polyline 3D is {e.is_3d_polyline}")
        if e.dxftype() == "CIRCLE" and abs(e.dxf.radius - expect["radius"]) > TOLERANCE:
            problems.append(f"circle radius {e.dxf.radius}")
    zs = sorted({round(v[2], 5) for e in msp for v in vertices(e)})
    if "z" in expect and zs != expect["z"]:
        problems.append(f"Z {zs}, expected {expect['z']}")
    points = [v for e in msp for v in vertices(e)]
    # The extents hold every vertex written; where they are computed from
    # the vertices (reprojected, scaled) they are their box.
    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    if min(xs) < lo[0] - TOLERANCE or max(xs) > hi[0] + TOLERANCE or \
            min(ys) < lo[1] - TOLERANCE or max(ys) > hi[1] + TOLERANCE:
        problems.append(f"vertices {min(xs), min(ys), max(xs), max(ys)} outside {lo} {hi}")
    if expect.get("exact"):
        box = (min(xs), min(ys), max(xs), max(ys))
        if any(abs(a - b) > TOLERANCE for a, b in zip(box, (lo[0], lo[1], hi[0], hi[1]))):
            problems.append(f"extents {lo} {hi}, vertices {box}")
    # The view: AutoCAD centres it on target + centre.
    vport = doc.viewports.get("*Active")[0]
    middle = ((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2)
    seen = (vport.dxf.target[0] + vport.dxf.center[0], vport.dxf.target[1] + vport.dxf.center[1])
    if any(abs(a - b) > 2 * TOLERANCE for a, b in zip(seen, middle)):
        problems.append(f"view centred on {seen}, extents' middle {middle}")
    if vport.dxf.height * vport.dxf.aspect_ratio < (hi[0] - lo[0]) or vport.dxf.height < hi[1] - lo[1]:
        problems.append("the view is smaller than the extents")
    if doc.header.get("$PDMODE") != 35:
        problems.append("points are not drawn as a symbol")
    # Scale: every coordinate of the unscaled drawing times the factor.
    if unscaled is not None:
        factor = float(args[args.index("--scale") + 1])
        before = [v for e in unscaled.modelspace() for v in vertices(e)]
        if len(before) != len(points) or any(
                abs(a * factor - b) > TOLERANCE * factor
                for p, q in zip(before, points) for a, b in zip(p, q)):
            problems.append("the scaled vertices are not the vertices times the factor")
    # GDAL: one feature for each polyline, point and circle, and the extents.
    info = subprocess.run([ogrinfo, "-ro", "-al", "-so", out], capture_output=True,
                          text=True, check=True).stdout
    count = int(re.search(r"Feature Count: (\d+)", info).group(1))
    if count != len(msp):
        problems.append(f"ogrinfo counts {count} features, ezdxf {len(msp)} entities")
    if "CIRCLE" not in kinds:
        m = re.search(r"Extent: \(([-\d.e+]+), ([-\d.e+]+)\) - \(([-\d.e+]+), ([-\d.e+]+)\)", info)
        gdal = [float(v) for v in m.groups()]
        if any(abs(a - b) > TOLERANCE for a, b in zip(gdal, (min(xs), min(ys), max(xs), max(ys)))):
            problems.append(f"ogrinfo's extent {gdal}")
    return problems


def main(converter, make_inputs, ogrinfo):
    japanese = ["lvl_東京", "lvl_大阪"]
    cases = [
        ("pointz", [], {"kinds": ["POINT"] * 2, "z": [12.5, 13.5], "layers": []}),
        ("pointz", ["--layer-field", "NAME"], {"kinds": ["POINT"] * 2, "layers": japanese}),
        ("pointz", ["--layer-field", "CODE", "--layer-colors", "none"],
         {"kinds": ["POINT"] * 2, "layers": ["100", "101"]}),
        ("pointz", ["--layer-field", "NAME", "--point-circles", "2.5"],
         {"kinds": ["POINT", "CIRCLE"] * 2, "radius": 2.5}),
        ("linez", ["--layer-field", "NAME"],
         {"kinds": ["POLYLINE"] * 2, "3d": True, "z": [12.5, 13.5]}),
        ("linez", ["--z-from-geometry"],
         {"kinds": ["POLYLINE"] * 2, "3d": True, "z": [1.5, 2.5, 3.5, 4.5]}),
        ("polygonz", ["--layer-field", "NAME", "--layer-prefix", ""],
         {"kinds": ["POLYLINE"] * 2, "3d": True, "layers": ["東京", "大阪"]}),
        ("polygonz", ["--scale", "1000"],
         {"kinds": ["POLYLINE"] * 2, "3d": True, "z": [12500.0, 13500.0], "exact": True}),
        ("lonlat-meridian", ["--to-crs", "EPSG:32631"],
         {"kinds": ["POLYLINE"], "exact": True}),
        ("lonlat-antimeridian", ["--to-crs", "EPSG:3857"],
         {"kinds": ["POLYLINE"], "exact": True}),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        subprocess.run([make_inputs, tmp], check=True)
        for number, case in enumerate(cases):
            name, args, _ = case
            out = os.path.join(tmp, f"case{number}.dxf")
            subprocess.run([converter, "--quiet", *args, os.path.join(tmp, name + ".shp"), out],
                           check=True, env=env)
            doc = ezdxf.readfile(out)
            problems = [f"audit: {e}" for e in doc.audit().errors]
            _, recovered = recover.readfile(out)
            problems += [f"recover: {e}" for e in recovered.errors]
            unscaled = None
            if "--scale" in args:
                plain = os.path.join(tmp, f"case{number}-unscaled.dxf")
                subprocess.run([converter, "--quiet", os.path.join(tmp, name + ".shp"), plain],
                               check=True, env=env)
                unscaled = ezdxf.readfile(plain)
            problems += check(case, doc, out, ogrinfo, unscaled)
            print(("ok  " if not problems else "FAIL"), name, " ".join(args))
            for problem in problems:
                print("     ", problem)
            failures += bool(problems)
    print(f"{len(cases) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
