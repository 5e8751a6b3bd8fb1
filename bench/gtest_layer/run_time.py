#!/usr/bin/env python3
"""Run time of a suite of 1,000 trivial GoogleTest tests (100 suites of 10
empty TESTs) built against GoogleTest and against harness::gtest, next to the
same 1,000 tests written for the harness itself (HARNESS_TEST), which is
the floor the layer stands on.

Usage: run_time.py [--harness-build build/dev] [--out DIR] [--rounds N] [--no-build] [--busy K]

Builds with g++ -O2 into DIR (default build/gtest-layer-bench), linking the
harness's static libraries of the given build. Every run gets /dev/null as
stdin, stdout and stderr; each round runs every configuration once, in the
same order, and the table gives the median wall time (and CPU time) in ms
and the median of each round's ratio to GoogleTest's run of that round
(steadier than the ratio of medians on a machine whose speed drifts).
--busy K keeps K processes spinning on the processors while it measures,
as on a machine busy with other work.
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SUITES, PER_SUITE = 100, 10


def gtest_source():
    lines = ["#include <gtest/gtest.h>\n"]
    for s in range(SUITES):
        lines += [f"TEST(Suite{s:03d}, Test{t}) {{}}\n" for t in range(PER_SUITE)]
    return "".join(lines)


def harness_source():
    lines = ['#include "harness/harness.hpp"\n']
    for s in range(SUITES):
        lines += [f'HARNESS_TEST("Suite{s:03d}::Test{t}") {{}}\n' for t in range(PER_SUITE)]
    lines.append("int main(int argc, char** argv) { return harness::entry::main_registered(argc, argv); }\n")
    return "".join(lines)


def build(out, harness_build):
    os.makedirs(out, exist_ok=True)
    for name, text in (("gtest_1000.cpp", gtest_source()), ("harness_1000.cpp", harness_source())):
        with open(os.path.join(out, name), "w") as f:
            f.write(text)
    libs = sorted(glob.glob(os.path.join(harness_build, "harness", "**", "*.a"), recursive=True))
    if not libs:
        sys.exit(f"no harness libraries under {harness_build}/harness")
    # Each executable links one main: the other layers' libraries (and the
    # harness's own main) stay out, or the linker may take their main.
    others = ("catch2_layer", "doctest_layer", "foreign_run", os.path.join("harness", "main"))
    core = [lib for lib in libs if not any(part in lib for part in others + ("gtest_layer",))]
    gtest = [lib for lib in libs if "gtest_layer" in lib]
    group = lambda extra: ["-Wl,--start-group"] + core + extra + ["-Wl,--end-group", "-pthread"]
    cxx = ["g++", "-O2", "-DNDEBUG", "-std=c++23"]
    src = lambda name: os.path.join(out, name)
    exe = lambda name: os.path.join(out, name)
    steps = [
        cxx + [src("gtest_1000.cpp"), "-o", exe("gtest"), "-lgtest_main", "-lgtest", "-pthread"],
        cxx + ["-I" + ROOT, "-I" + os.path.join(ROOT, "harness", "gtest_layer", "include"), src("gtest_1000.cpp"),
               "-o", exe("layer")] + group(gtest),
        cxx + ["-I" + ROOT, src("harness_1000.cpp"), "-o", exe("harness")] + group([]),
    ]
    for step in steps:
        subprocess.run(step, check=True)


def run_once(path, args, env):
    """Wall and CPU (user + system) seconds of one run."""
    full_env = {k: v for k, v in os.environ.items() if not k.startswith(("VREK_TEST_", "HARNESS_", "GTEST_"))}
    full_env.update(env)
    null = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(path, [path] + args, full_env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null, fd) for fd in (0, 1, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(null)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{path} {' '.join(args)} failed")
    return wall, usage.ru_utime + usage.ru_stime


CONFIGS = [
    ("GoogleTest", "gtest", [], {}),
    ("harness::gtest", "layer", [], {}),
    ("harness::gtest, 1 worker", "layer", ["--test-threads", "1"], {}),
    ("harness::gtest, REUSE", "layer", [], {"HARNESS_REUSE_THREADS": "1"}),
    ("harness::gtest, REUSE, 1 worker", "layer", ["--test-threads", "1"], {"HARNESS_REUSE_THREADS": "1"}),
    ("HARNESS_TEST", "harness", [], {}),
    ("HARNESS_TEST, REUSE", "harness", [], {"HARNESS_REUSE_THREADS": "1"}),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness-build", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "gtest-layer-bench"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--busy", type=int, default=0)
    opts = parser.parse_args()
    if not opts.no_build:
        build(opts.out, opts.harness_build)
    spinners = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(opts.busy)]
    times = {label: [] for label, *_ in CONFIGS}
    try:
        for _ in range(opts.rounds):
            for label, exe, args, env in CONFIGS:
                times[label].append(run_once(os.path.join(opts.out, exe), args, env))
    finally:
        for spinner in spinners:
            spinner.kill()
    busy = f", {opts.busy} busy processes" if opts.busy else ""
    print(f"1,000 trivial tests, median of {opts.rounds} interleaved runs{busy}: wall ms / CPU ms")
    print("| build | wall ms | CPU ms | x GoogleTest |\n|---|---|---|---|")
    first = times[CONFIGS[0][0]]
    for label, *_ in CONFIGS:
        wall = statistics.median(w for w, _ in times[label]) * 1000
        cpu = statistics.median(c for _, c in times[label]) * 1000
        ratio = statistics.median(w / g for (w, _), (g, _) in zip(times[label], first))
        print(f"| {label} | {wall:.1f} | {cpu:.1f} | {ratio:.2f} |")


if __name__ == "__main__":
    main()
