#!/usr/bin/env python3
"""Times whole runs of the same suites under the harness, GoogleTest, Catch2
and doctest, interleaved in one sitting, and prints a Markdown table of
medians (wall time, CPU time, peak RSS).

Usage: compare.py [--build-dir DIR] [--harness-build DIR] [--rounds N]
                  [--only REGEX] [--no-build] [--foreign HARNESS_RUN]

With --foreign, the rows are each peer's suites instead, and the columns the
executable alone and under harness-run (the given path) with 1 and 2 workers.

Builds first (gen_suites.py, then the CMake project beside this file, -O2),
unless --no-build; with --harness-build (e.g. build/dev, which is -O2) the
suites link that build's harness libraries instead of building them again. Every run gets /dev/null as stdin, stdout and stderr.
Each round runs every configuration once, in the same order, so a slow
moment of the machine touches all of them alike.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = ["gtest", "catch2", "doctest"]


def harness_modes():
    """(column, extra arguments, extra environment) for the harness."""
    return [
        ("harness 2", ["--test-threads", "2"], {}),
        ("harness 1", ["--test-threads", "1"], {}),
        ("reuse 2", ["--test-threads", "2"], {"HARNESS_REUSE_THREADS": "1"}),
        ("reuse 1", ["--test-threads", "1"], {"HARNESS_REUSE_THREADS": "1"}),
    ]


def plan():
    """Rows: (row label, suite, environment, [(column, argv, env)])."""
    rows = []

    def row(label, suite, env, floors=()):
        peers = PEERS if suite != "trivial-100000" else ["gtest"]
        cols = [(peer, [f"{peer}-{suite}"], {}) for peer in peers]
        for col, args, extra in harness_modes():
            cols.append((col, [f"harness-{suite}"] + args, extra))
        if suite == "output-1000":
            for col, args, extra in harness_modes()[:2]:
                cols.append((col + " no-capture", [f"harness-{suite}", "--no-capture"] + args, extra))
        cols.extend(floors)
        rows.append((label, suite, env, cols))

    def floors(n):
        return [
            ("floor thread 2", ["floor", "thread", str(n), "2"], {}),
            ("floor thread 1", ["floor", "thread", str(n), "1"], {}),
            ("floor pool 2", ["floor", "pool", str(n), "2"], {}),
        ]

    row("empty", "empty", {})
    for n in (1000, 10000, 100000):
        row(f"trivial-{n}", f"trivial-{n}", {}, floors(n))
    row("cpu-200 (5 ms CPU each)", "work-200", {"BENCH_WORK_US": "5000"})
    row("sleep-100 (20 ms each)", "sleep-100", {})
    row("output-1000 (10 lines each)", "output-1000", {})
    for us in (0, 10, 25, 50, 100, 200):
        row(f"work-1000 x {us} us", "work-1000", {"BENCH_WORK_US": str(us)})
    return rows


def foreign_plan(harness_run, build_dir):
    """Rows per peer suite: the executable alone, and under harness-run."""
    rows = []
    suites = [("trivial-1000", {}), ("work-1000 x 10 us", {"BENCH_WORK_US": "10"}),
              ("work-1000 x 50 us", {"BENCH_WORK_US": "50"}), ("work-1000 x 200 us", {"BENCH_WORK_US": "200"}),
              ("cpu-200 (5 ms CPU each)", {"BENCH_WORK_US": "5000"}), ("sleep-100 (20 ms each)", {}),
              ("output-1000 (10 lines each)", {})]
    names = {"work-1000 x 10 us": "work-1000", "work-1000 x 50 us": "work-1000", "work-1000 x 200 us": "work-1000", "cpu-200 (5 ms CPU each)": "work-200",
             "sleep-100 (20 ms each)": "sleep-100", "output-1000 (10 lines each)": "output-1000"}
    for label, env in suites:
        suite = names.get(label, label)
        for peer in PEERS:
            exe = f"{peer}-{suite}"
            cols = [("alone", [exe], {}),
                    ("harness-run 1", [harness_run, os.path.join(build_dir, exe), "--test-threads", "1"], {}),
                    ("harness-run 2", [harness_run, os.path.join(build_dir, exe), "--test-threads", "2"], {})]
            rows.append((f"{peer} {label}", suite, env, cols))
    return rows


def run_once(bin_dir, argv, env):
    """Wall seconds, CPU seconds (user + system) and peak RSS in KiB."""
    path = os.path.join(bin_dir, argv[0])
    full_env = {k: v for k, v in os.environ.items()
                if not k.startswith(("VREK_TEST_", "HARNESS_", "GTEST_"))}
    full_env.update(env)
    null = os.open(os.devnull, os.O_RDWR)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(path, [path] + argv[1:], full_env,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                           (os.POSIX_SPAWN_DUP2, null, 1),
                                           (os.POSIX_SPAWN_DUP2, null, 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(null)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(argv)} ended with {code}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def build(build_dir, harness_build):
    src = os.path.join(build_dir, "src")
    subprocess.run([sys.executable, os.path.join(HERE, "gen_suites.py"), src], check=True)
    subprocess.run(["cmake", "-S", HERE, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    f"-DSUITES_DIR={src}", f"-DHARNESS_BUILD_DIR={harness_build}"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2)], check=True)


def fmt_ms(seconds):
    ms = seconds * 1000
    return f"{ms:,.0f}" if ms >= 100 else f"{ms:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default=os.path.join(HERE, "..", "..", "build", "compare"))
    parser.add_argument("--harness-build", default="", help="link this build's harness libraries")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--only", default="", help="regex over row labels")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--foreign", default="", help="time this harness-run against the peers' suites")
    args = parser.parse_args()
    build_dir = os.path.abspath(args.build_dir)
    if not args.no_build:
        build(build_dir, os.path.abspath(args.harness_build) if args.harness_build else "")

    rows = []
    all_rows = foreign_plan(os.path.abspath(args.foreign), build_dir) if args.foreign else plan()
    for label, suite, env, cols in all_rows:
        if not re.search(args.only, label):
            continue
        # A framework whose package is missing was not built: its column stays empty.
        present = [c for c in cols if os.path.exists(os.path.join(build_dir, c[1][0]))]
        rows.append((label, suite, env, present))
    samples = {}
    for round_no in range(args.rounds):
        print(f"round {round_no + 1}/{args.rounds}", file=sys.stderr)
        for label, _, env, cols in rows:
            for col, argv, extra in cols:
                samples.setdefault((label, col), []).append(run_once(build_dir, argv, {**env, **extra}))

    columns = []
    for _, _, _, cols in rows:
        for col, _, _ in cols:
            if col not in columns:
                columns.append(col)
    print(f"Medians of {args.rounds} interleaved runs, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}; "
          "wall ms / CPU ms / peak RSS MiB.\n")
    print("| workload | " + " | ".join(columns) + " |")
    print("|---" * (len(columns) + 1) + "|")
    for label, _, _, _ in rows:
        cells = []
        for col in columns:
            runs = samples.get((label, col))
            if not runs:
                cells.append("—")
                continue
            wall = statistics.median(r[0] for r in runs)
            cpu = statistics.median(r[1] for r in runs)
            rss = statistics.median(r[2] for r in runs) / 1024
            cells.append(f"{fmt_ms(wall)} / {fmt_ms(cpu)} / {rss:.1f}")
        print(f"| {label} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
