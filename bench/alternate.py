"""Times builds of dravik-convert against each other in alternating runs, so
that the machine's drift falls on all of them alike, and prints the median
wall time and CPU time (user + system) of each.

    bench/alternate.py RUNS NAME=DRAVIK_CONVERT... -- OPTIONS SHAPEFILE

For example, in build-bench/bench-data:

    python3 ../../bench/alternate.py 21 before=/tmp/old/bin/dravik-convert \\
        now=../bin/dravik-convert -- --layer-field CODE points.shp

Each run writes /dev/shm/bench-out.dxf, with the trace under /dev/shm. The
last line gives how much more the last build takes than the first."""
import os
import resource
import statistics
import subprocess
import sys
import time


def main(argv):
    runs = int(argv[1])
    split = argv.index("--")
    builds = dict(arg.split("=", 1) for arg in argv[2:split])
    options = argv[split + 1:]
    env = dict(os.environ, XDG_CACHE_HOME="/dev/shm/dravik-bench-cache")
    wall = {name: [] for name in builds}
    cpu = {name: [] for name in builds}
    for _ in range(runs):
        for name, program in builds.items():
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            start = time.perf_counter()
            subprocess.run([program, "--quiet", *options, "/dev/shm/bench-out.dxf"], env=env,
                           check=True, stderr=subprocess.DEVNULL)
            wall[name].append((time.perf_counter() - start) * 1000)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu[name].append((after.ru_utime - before.ru_utime + after.ru_stime
                              - before.ru_stime) * 1000)
    for name in builds:
        print(f"{name:12s} wall {statistics.median(wall[name]):8.1f} ms   "
              f"CPU {statistics.median(cpu[name]):8.1f} ms")
    names = list(builds)
    if len(names) > 1:
        first, last = names[0], names[-1]
        more = [100 * (statistics.median(t[last]) / statistics.median(t[first]) - 1)
                for t in (wall, cpu)]
        print(f"{last} against {first}: wall {more[0]:+.1f} %, CPU {more[1]:+.1f} %")


if __name__ == "__main__":
    main(sys.argv)
