#!/usr/bin/env python3
"""Compares a suite built against Catch2 with the same files built against
the harness's Catch2 layer. The Catch2 build runs under harness-run, the
layer's build on its own, both with the harness's JSON events; every test
must appear in both under the same name with the same verdict (ok, failed,
ignored), and the counts must agree. Each comparison is made twice: the
default run, and with --include-ignored (hidden tests run too).

    compare_layer.py --harness-run PATH --native EXE --layer EXE [--golden FILE]

--flags: also Catch2's command line: the listings (--list-tests,
--list-test-names-only, --list-tags, with and without test filters) must be
the Catch2 build's, text and exit status, and `-r junit -o PATH FILTER` must
write a JUnit report of the tests FILTER selects.

--golden FILE: the layer build's pretty report (one thread, no colour) must
equal FILE after the usual normalising; HARNESS_APPROVE=1 writes it, a
mismatch leaves FILE.received beside it. Without --native only the golden
is checked.

Exit status 0 when everything agrees, 1 with a list of the differences.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LIMIT_SECONDS = 300
REMOVED_ENV = ("XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX",
               "TEST_SHARD_STATUS_FILE", "HARNESS_TEST_TIMEOUT_MS", "HARNESS_REPEAT")
COUNTS = ("passed", "failed", "ignored", "filtered_out")


def run(args):
    env = {k: v for k, v in os.environ.items() if k not in REMOVED_ENV}
    env["ZIMBEL_BOOTSTRAP"] = "1"
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, timeout=LIMIT_SECONDS,
                          check=False)


def events(args):
    """{test name: verdict} and the suite's closing counts of one JSON run."""
    result = run(args + ["-Z", "unstable-options", "--format", "json"])
    tests, counts = {}, None
    for line in result.stdout.decode("utf-8", errors="replace").splitlines():
        try:
            event = json.loads(line)
        except json.JSONDecodeError:
            continue
        if event.get("type") == "test" and event.get("event") in ("ok", "failed", "ignored"):
            tests[event["name"]] = event["event"]
        elif event.get("type") == "suite" and event.get("event") in ("ok", "failed"):
            counts = {k: event.get(k) for k in COUNTS}
    if counts is None:
        sys.exit(f"no closing summary from `{' '.join(args)}` (status {result.returncode}):\n"
                 + result.stderr.decode("utf-8", errors="replace"))
    return tests, counts


def compare(label, native, layer):
    problems = []
    (native_tests, native_counts), (layer_tests, layer_counts) = native, layer
    for name in sorted(set(native_tests) | set(layer_tests)):
        a, b = native_tests.get(name, "missing"), layer_tests.get(name, "missing")
        if a != b:
            problems.append(f"{label}: `{name}`: Catch2 build {a}, layer build {b}")
    if native_counts != layer_counts:
        problems.append(f"{label}: counts differ: Catch2 build {native_counts}, layer build {layer_counts}")
    return problems


NORMALISING = [
    (re.compile(r"finished in \d+\.\d\ds"), "finished in {time}"),
    (re.compile(r"(\.(cpp|hpp)):\d+:\d+"), r"\1:{line}:{col}"),
    (re.compile(r"(\.(cpp|hpp)):\d+"), r"\1:{line}"),
]


def check_golden(layer, golden):
    result = run([layer, "--test-threads", "1", "--color", "never", "--include-ignored"])
    text = result.stdout.decode("utf-8", errors="replace")
    for pattern, replacement in NORMALISING:
        text = pattern.sub(replacement, text)
    received = golden + ".received"
    if os.environ.get("HARNESS_APPROVE") == "1":
        with open(golden, "w", encoding="utf-8") as f:
            f.write(text)
        return []
    expected = open(golden, encoding="utf-8").read() if os.path.exists(golden) else "<missing golden file>"
    if expected == text:
        if os.path.exists(received):
            os.remove(received)
        return []
    with open(received, "w", encoding="utf-8") as f:
        f.write(text)
    return [f"output differs from {golden}\n  see: git diff --no-index {golden} {received}\n"
            f"  approve: HARNESS_APPROVE=1 ctest -R catch2_layer"]


LISTINGS = [
    ["--list-test-names-only"],
    ["--list-tests"],
    ["--list-tags"],
    ["--list-test-names-only", "[sections]"],
    ["--list-test-names-only", "[.]"],
    ["--list-test-names-only", "~[failing]"],
    ["--list-test-names-only", "*pass*,[bdd]"],
    ["--list-test-names-only", "[checks]", "~*fail*"],
    ["--list-tests", "[generators]~[failing]"],
    ["--list-tests", "exclude:[matchers]"],
    ["--list-test-names-only", "names\\, with commas \\[and brackets\\]"],
]


def check_flags(native, layer):
    problems = []
    for args in LISTINGS:
        a, b = run([native] + args), run([layer] + args)
        if (a.returncode, a.stdout) != (b.returncode, b.stdout):
            problems.append(f"`{' '.join(args)}` lists differently (status {a.returncode} and {b.returncode}):\n"
                            f"Catch2 build:\n{a.stdout.decode()}\nlayer build:\n{b.stdout.decode()}")
    filter = "[checks]"
    wanted = run([native, "--list-test-names-only", filter]).stdout.decode().split("\n")
    wanted = sorted(n for n in wanted if n)
    with tempfile.TemporaryDirectory() as tmp:
        report = os.path.join(tmp, "report.xml")
        result = run([layer, "-r", "junit", "-o", report, filter])
        try:
            root = ET.parse(report).getroot()
            got = sorted(c.get("name") for c in root.iter("testcase"))
        except (OSError, ET.ParseError) as e:
            got = [f"no readable report: {e}; status {result.returncode}"]
        if got != wanted:
            problems.append(f"-r junit -o PATH {filter}: the report holds {got}, expected {wanted}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness-run", required=True)
    parser.add_argument("--native")
    parser.add_argument("--layer", required=True)
    parser.add_argument("--golden")
    parser.add_argument("--flags", action="store_true")
    opts = parser.parse_args()
    problems = []
    if opts.native:
        for label, extra in (("default run", []), ("with ignored tests", ["--include-ignored"])):
            native = events([opts.harness_run, opts.native, "--test-threads", "2"] + extra)
            layer = events([opts.layer, "--test-threads", "2"] + extra)
            if not native[0]:
                problems.append(f"{label}: the Catch2 build reported no tests")
            problems += compare(label, native, layer)
    if opts.flags:
        problems += check_flags(opts.native, opts.layer)
    if opts.golden:
        problems += check_golden(opts.layer, opts.golden)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
