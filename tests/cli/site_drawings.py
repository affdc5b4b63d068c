"""Drawings of several sources read back in independent readers: ezdxf
(readfile with audit, and recover) and GDAL's ogrinfo. A combined drawing
holds every entity of its sources, each on its source's layers, with one
LAYER entry per layer; a ZIP of shapefiles gives the drawing its unpacked
shapefiles give; sources in degrees and in metres are refused together; a
drawing cut to an area holds what ogr2ogr -clipdst keeps.

    site_drawings.py DRAVIK_CONVERT OGRINFO DATA"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import ezdxf
import shapefile  # pyshp
from ezdxf import recover

SOURCES = ["goshp-polylinez/polylinez", "goshp-polygon/polygon", "goshp-point/point",
           "mbostock-polygons/polygons", "pyshp-balancing/balancing"]


def run(converter, *args, env, check=True):
    return subprocess.run([converter, "--quiet", *args], env=env, capture_output=True,
                          text=True, check=check)


def entities(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    assert not auditor.has_errors, f"{path}: audit {[str(e) for e in auditor.errors]}"
    recovered, auditor = recover.readfile(path)
    assert not auditor.has_errors, f"{path}: recover reports errors"
    layers = [layer.dxf.name for layer in doc.layers if layer.dxf.name != "Defpoints"]
    return doc, list(doc.modelspace()), layers


def feature_count(ogrinfo, path):
    info = subprocess.run([ogrinfo, "-ro", "-al", "-so", path], capture_output=True, text=True,
                          check=True).stdout
    return int(re.search(r"Feature Count: (\d+)", info).group(1))


def copy_sources(data, folder):
    paths = []
    for source in SOURCES:
        base = os.path.join(data, source)
        for ext in (".shp", ".shx", ".dbf", ".prj"):
            if os.path.exists(base + ext):
                shutil.copy(base + ext, folder)
        paths.append(os.path.join(folder, os.path.basename(source) + ".shp"))
    return paths


def check_combined(converter, ogrinfo, tmp, paths, env):
    """Entity counts are the sum of the sources', each entity on its source's layers."""
    single = {}
    for path in paths:
        out = path[:-4] + "-alone.dxf"
        run(converter, path, out, env=env)
        single[os.path.basename(path)[:-4]] = len(entities(out)[1])
    site = os.path.join(tmp, "site.dxf")
    run(converter, "--into", site, *paths, env=env)
    doc, msp, layers = entities(site)
    assert len(msp) == sum(single.values()), f"{len(msp)} entities, sources {single}"
    assert layers[0] == "0" and len({n.lower() for n in layers}) == len(layers), layers
    for name, count in single.items():
        on_source = [e for e in msp if e.dxf.layer == name or e.dxf.layer.startswith(name + "_")]
        assert len(on_source) == count, f"{name}: {len(on_source)} entities, alone {count}"
        assert name in layers, f"{name} undeclared in {layers}"
    assert feature_count(ogrinfo, site) == len(msp)
    # The extents hold every source.
    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    assert lo[0] <= 0 and lo[1] <= 0 and hi[0] >= 25 and hi[1] >= 25, (lo, hi)


def check_zips(converter, tmp, paths, env):
    """A ZIP converts as its unpacked shapefiles do, byte for byte."""
    one = os.path.join(tmp, "one.zip")
    with zipfile.ZipFile(one, "w", zipfile.ZIP_DEFLATED) as archive:
        for ext in (".shp", ".shx", ".dbf"):
            archive.write(paths[0][:-4] + ext, "データ/polylinez" + ext)
    run(converter, one, os.path.join(tmp, "from-zip.dxf"), env=env)
    run(converter, paths[0], os.path.join(tmp, "from-shp.dxf"), env=env)
    assert open(os.path.join(tmp, "from-zip.dxf"), "rb").read() == \
        open(os.path.join(tmp, "from-shp.dxf"), "rb").read(), "one.zip differs from its shapefile"
    two = os.path.join(tmp, "two.zip")
    with zipfile.ZipFile(two, "w", zipfile.ZIP_DEFLATED) as archive:
        for path in paths[:2]:
            for ext in (".shp", ".shx", ".dbf"):
                archive.write(path[:-4] + ext, os.path.basename(path)[:-4] + ext)
    run(converter, two, os.path.join(tmp, "two-zip.dxf"), env=env)
    run(converter, "--into", os.path.join(tmp, "two-shp.dxf"), *paths[:2], env=env)
    assert open(os.path.join(tmp, "two-zip.dxf"), "rb").read() == \
        open(os.path.join(tmp, "two-shp.dxf"), "rb").read(), "two.zip differs from --into"
    # --output-dir: a drawing for each shapefile inside, named after it.
    out = os.path.join(tmp, "out")
    os.mkdir(out)
    run(converter, "--output-dir", out, two, env=env)
    assert sorted(os.listdir(out)) == ["polygon.dxf", "polylinez.dxf"], os.listdir(out)
    # A fault in a member is told by the archive and the member's name,
    # not by where the run unpacked it.
    bad = os.path.join(tmp, "badz")
    with shapefile.Writer(bad, shapeType=shapefile.POINTZ) as writer:
        writer.field("ELEV", "C", 10)
        writer.pointz(1, 2, 3)
        writer.record("nan")
    with zipfile.ZipFile(bad + ".zip", "w") as archive:
        for ext in (".shp", ".shx", ".dbf"):
            archive.write(bad + ext, "データ/badz" + ext)
    result = run(converter, bad + ".zip", os.path.join(tmp, "bad.dxf"), env=env, check=False)
    assert result.returncode == 1 and "badz.zip: データ/badz.dbf" in result.stderr, result.stderr
    # A ZIP without shapefiles is refused, naming its members.
    empty = os.path.join(tmp, "empty.zip")
    with zipfile.ZipFile(empty, "w") as archive:
        archive.writestr("readme.txt", "no data")
    result = run(converter, empty, os.path.join(tmp, "empty.dxf"), env=env, check=False)
    assert result.returncode == 1 and "readme.txt" in result.stderr, result.stderr
    assert not os.path.exists(os.path.join(tmp, "empty.dxf"))


def check_refused_mix(converter, tmp, data, env):
    """Degrees and metres without a target system are refused, naming both."""
    metres = os.path.join(data, "mbostock-congress22", "Congress22.shp")
    degrees = os.path.join(data, "xjr-shift-jis", "shift_jis.shp")
    out = os.path.join(tmp, "mixed.dxf")
    result = run(converter, "--into", out, metres, degrees, env=env, check=False)
    assert result.returncode == 1, result
    assert "Congress22" in result.stderr and "shift_jis" in result.stderr, result.stderr
    assert not os.path.exists(out)


def polylines(msp):
    return [[(v.dxf.location[0], v.dxf.location[1], v.dxf.location[2]) for v in e.vertices]
            for e in msp if e.dxftype() == "POLYLINE"]


def signed_area(ring):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:] + ring[:1])) / 2


def length(path):
    return sum(((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5 for a, b in zip(path, path[1:]))


def ogr_clip(ogrinfo, tmp, source, box, name):
    """ogr2ogr's cut of `source`: its total area and length, by GDAL and pyshp."""
    out = os.path.join(tmp, name + ".shp")
    subprocess.run(["ogr2ogr", "-f", "ESRI Shapefile", "-clipdst", *map(str, box), out, source],
                   check=True, capture_output=True)
    sums = subprocess.run([ogrinfo, "-ro", "-sql",
                           f'SELECT SUM(OGR_GEOM_AREA) AS a FROM "{name}"', out],
                          capture_output=True, text=True, check=True).stdout
    found = re.search(r"a \(Real\) = ([-\d.e+]+)", sums)  # none for lines
    area = float(found.group(1)) if found else 0.0
    with shapefile.Reader(out) as reader:
        total = 0.0
        for shape in reader.shapes():
            starts = list(shape.parts) + [len(shape.points)]
            for a, b in zip(starts, starts[1:]):
                total += length(shape.points[a:b])
    return area, total


def outside(paths, box, size):
    tolerance = 1e-9 * size
    return [p for path in paths for p in path
            if p[0] < box[0] - tolerance or p[0] > box[2] + tolerance or
            p[1] < box[1] - tolerance or p[1] > box[3] + tolerance]


def check_clip(converter, ogrinfo, tmp, data, env):
    """Cut to a box as ogr2ogr -clipdst cuts: polygon area and line length
    equal within 1e-9, points inside kept exactly, no vertex outside, the
    extents those of what is written; --clip-to a polygon shapefile of the
    same box cuts the same."""
    cases = [
        ("mbostock-congress22/Congress22", (300000, 4600000, 500000, 4800000)),
        ("mbostock-polylines/polylines", (3, 3, 12, 15)),
        ("shapefilejs-lga2013/LGA_2013_AUST", (137.0, -36.0, 137.6, -35.7)),
    ]
    for number, (source, box) in enumerate(cases):
        shp = os.path.join(data, source + ".shp")
        size = max(box[2] - box[0], box[3] - box[1])
        out = os.path.join(tmp, f"cut{number}.dxf")
        run(converter, "--clip", ",".join(map(str, box)), shp, out, env=env)
        doc, msp, _ = entities(out)
        paths = polylines(msp)
        assert paths and not outside(paths, box, size), f"{source}: vertices outside {box}"
        area, total = ogr_clip(ogrinfo, tmp, shp, box, f"ogr{number}")
        # The drawing holds five decimals: each vertex may move by half of
        # the last, which an area in degrees feels beyond 1e-9.
        rounding = 0.5e-5 * sum(length(p) for p in paths)
        if area > 0:
            ours = abs(sum(signed_area(p) for p in paths))
            assert abs(ours - area) <= max(1e-9 * area, rounding), \
                f"{source}: area {ours}, ogr2ogr {area}"
        else:
            ours = sum(length(p) for p in paths)
            assert abs(ours - total) <= 1e-9 * total, \
                f"{source}: length {ours}, ogr2ogr {total}"
        lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
        xs = [p[0] for path in paths for p in path]
        ys = [p[1] for path in paths for p in path]
        assert abs(lo[0] - min(xs)) < 1e-5 and abs(hi[1] - max(ys)) < 1e-5, (lo, hi, source)
    # Points: those inside, exactly as in the drawing without a cut.
    points = os.path.join(data, "xjr-shift-jis", "shift_jis.shp")
    box = (136.80, 35.39, 136.83, 35.43)
    run(converter, points, os.path.join(tmp, "all-points.dxf"), env=env)
    run(converter, "--clip", ",".join(map(str, box)), points, os.path.join(tmp, "points.dxf"),
        env=env)
    every = [tuple(e.dxf.location) for e in entities(os.path.join(tmp, "all-points.dxf"))[1]]
    kept = [tuple(e.dxf.location) for e in entities(os.path.join(tmp, "points.dxf"))[1]]
    inside = [p for p in every if box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3]]
    assert kept == inside and 0 < len(kept) < len(every), (kept, every)
    # --clip-to: the area as a polygon shapefile in the source's system.
    area = os.path.join(tmp, "area")
    x0, y0, x1, y1 = cases[0][1]
    with shapefile.Writer(area, shapeType=shapefile.POLYGON) as writer:
        writer.field("ID", "N")
        writer.poly([[(x0, y0), (x0, y1), (x1, y1), (x1, y0), (x0, y0)]])
        writer.record(1)
    shutil.copy(os.path.join(data, cases[0][0] + ".prj"), area + ".prj")
    run(converter, "--clip-to", area + ".shp", os.path.join(data, cases[0][0] + ".shp"),
        os.path.join(tmp, "cut-to.dxf"), env=env)
    by_box = polylines(entities(os.path.join(tmp, "cut0.dxf"))[1])
    by_shapefile = polylines(entities(os.path.join(tmp, "cut-to.dxf"))[1])
    a, b = (abs(sum(signed_area(p) for p in paths)) for paths in (by_box, by_shapefile))
    assert abs(a - b) <= 1e-9 * a, f"--clip-to area {b}, --clip {a}"


def main(converter, ogrinfo, data):
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        paths = copy_sources(data, tmp)
        check_combined(converter, ogrinfo, tmp, paths, env)
        check_zips(converter, tmp, paths, env)
        check_refused_mix(converter, tmp, data, env)
        check_clip(converter, ogrinfo, tmp, data, env)
    print("site drawings read back whole")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
