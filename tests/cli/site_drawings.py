"""Drawings of several sources read back in independent readers: ezdxf
(readfile with audit, and recover) and GDAL's ogrinfo. A combined drawing
holds every entity of its sources, each on its source's layers, with one
LAYER entry per layer; a ZIP of shapefiles gives the drawing its unpacked
shapefiles give; sources in degrees and in metres are refused together.

    site_drawings.py DRAVIK_CONVERT OGRINFO DATA"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import ezdxf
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


def main(converter, ogrinfo, data):
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        paths = copy_sources(data, tmp)
        check_combined(converter, ogrinfo, tmp, paths, env)
        check_zips(converter, tmp, paths, env)
        check_refused_mix(converter, tmp, data, env)
    print("site drawings read back whole")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
