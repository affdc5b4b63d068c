"""Converts every shapefile under the test data with dravik-convert and reads
each drawing back with ezdxf, an independent DXF reader: it must load, pass
ezdxf's audit without errors, and hold every entity the file starts."""
import os
import subprocess
import sys
import tempfile

import ezdxf


def main(converter, data_folder):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, XDG_CACHE_HOME=tmp)
        shapefiles = sorted(
            os.path.join(root, name)
            for root, _, names in os.walk(data_folder)
            for name in names
            if name.lower().endswith(".shp"))
        for shp in shapefiles:
            out = os.path.join(tmp, "out.dxf")
            subprocess.run([converter, shp, out], check=True, env=env,
                           stdout=subprocess.DEVNULL)
            doc = ezdxf.readfile(out)
            auditor = doc.audit()
            entities = len(doc.modelspace())
            with open(out, "rb") as drawing:
                text = drawing.read()
            written = text.count(b"  0\r\nPOINT\r\n") + text.count(b"  0\r\nPOLYLINE\r\n")
            ok = not auditor.has_errors and entities == written
            print(("ok  " if ok else "FAIL"), os.path.relpath(shp, data_folder),
                  "entities written", written, "read", entities,
                  "audit errors", len(auditor.errors))
            failures += not ok
    print(f"{len(shapefiles) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
