#!/usr/bin/env python3
"""Runs one suite built twice, against GoogleTest (under harness-run) and
against harness::gtest, and checks that both give every test the same
verdict and the same counts. Then compares the layer build's pretty output
(one worker, no colour) with the approved one.

    compare_layer.py --harness-run PATH --golden FILE NATIVE_EXE LAYER_EXE

HARNESS_APPROVE=1 writes the golden file instead of comparing with it.
Exit status 0 when everything agrees, 1 otherwise.
"""

import argparse
import json
import os
import re
import subprocess
import sys

REMOVED_ENV = ("GTEST_OUTPUT", "GTEST_FILTER", "GTEST_ALSO_RUN_DISABLED_TESTS", "GTEST_REPEAT", "GTEST_SHUFFLE",
               "GTEST_BRIEF", "GTEST_COLOR", "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "TEST_TOTAL_SHARDS",
               "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE", "HARNESS_REPEAT", "VREK_TEST_THREADS")


def run(args):
    env = {k: v for k, v in os.environ.items() if k not in REMOVED_ENV}
    env["ZIMBEL_BOOTSTRAP"] = "1"
    return subprocess.run(args, env=env, capture_output=True, text=True, timeout=300)


def verdicts(args):
    """The test verdicts and the suite's counts of one JSON run."""
    result = run(args + ["-Z", "unstable-options", "--format", "json"])
    tests, counts = {}, None
    for line in result.stdout.splitlines():
        try:
            event = json.loads(line)
        except json.JSONDecodeError:
            continue
        if event.get("type") == "test" and event.get("event") in ("ok", "failed", "ignored"):
            tests[event["name"]] = event["event"]
        elif event.get("type") == "suite" and "passed" in event:
            counts = {k: event[k] for k in ("passed", "failed", "ignored")}
    if counts is None:
        raise SystemExit(f"no summary from {' '.join(args)}:\n{result.stdout}\n{result.stderr}")
    return tests, counts


def normalised(text):
    return re.sub(r"finished in [0-9.]+s", "finished in {time}", text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness-run", required=True)
    parser.add_argument("--golden", help="the approved pretty output; none: verdicts only")
    parser.add_argument("native")
    parser.add_argument("layer")
    opts = parser.parse_args()

    problems = []
    native, native_counts = verdicts([opts.harness_run, opts.native])
    layer, layer_counts = verdicts([opts.layer])
    for name in sorted(set(native) | set(layer)):
        a, b = native.get(name, "missing"), layer.get(name, "missing")
        if a != b:
            problems.append(f"{name}: GoogleTest build {a}, harness::gtest build {b}")
    if native_counts != layer_counts:
        problems.append(f"counts differ: GoogleTest build {native_counts}, harness::gtest build {layer_counts}")

    pretty = run([opts.layer, "--test-threads", "1", "--color", "never"])
    received = normalised(pretty.stdout)
    if not opts.golden:
        pass
    elif os.environ.get("HARNESS_APPROVE") == "1":
        with open(opts.golden, "w") as f:
            f.write(received)
    else:
        with open(opts.golden) as f:
            approved = f.read()
        if received != approved:
            path = opts.golden + ".received"
            with open(path, "w") as f:
                f.write(received)
            diff = subprocess.run(["git", "diff", "--no-index", opts.golden, path], capture_output=True, text=True)
            problems.append("output differs from the approved one:\n" + diff.stdout)

    print(f"{len(native)} tests compared: {native_counts}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
