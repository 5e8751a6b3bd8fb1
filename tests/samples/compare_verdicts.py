#!/usr/bin/env python3
"""Runs one GoogleTest, Catch2 or doctest executable twice, natively with its
framework's own XML report and under harness-run with the harness's JUnit
report, and checks that both give every test the same verdict, that the
counts agree, and that the harness's captured output of each failure holds
the framework's own failure message.

    compare_verdicts.py --framework gtest --harness-run PATH [--alone NAME]... EXE

--alone NAME (a harness name) marks a test that ends the process it runs in
(a crash, exit()). A native run stops there, so it is left out of the whole
run and run natively on its own.

Exit status 0 when everything agrees, 1 with a report of the differences,
2 when a run could not be made sense of.
"""

import argparse
import collections
import json
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PASSED, FAILED, IGNORED = "passed", "failed", "ignored"
# The native run left the test out: disabled, hidden, or decorated skip().
# Under the harness such a test is ignored.
NOT_RUN = "not run"

# Variables that would change what a native run runs or where it reports.
REMOVED_ENV = ("GTEST_OUTPUT", "GTEST_FILTER", "GTEST_ALSO_RUN_DISABLED_TESTS", "GTEST_TOTAL_SHARDS",
               "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_REPEAT", "GTEST_SHUFFLE",
               "GTEST_FAIL_FAST", "GTEST_BRIEF", "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE",
               "TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE")

# A run that hangs must not hang CI: far above any of these suites' times.
RUN_LIMIT_SECONDS = 300


class Unreadable(Exception):
    """A run whose output cannot be read: the comparison cannot be made."""


class Test:
    """One test as a run reports it."""

    def __init__(self, name, verdict, messages=(), output=""):
        self.name = name
        self.verdict = verdict
        # Texts the harness's output of a failure must hold.
        self.messages = list(messages)
        self.output = output


def run(args, env=None, cwd=None):
    child_env = {k: v for k, v in os.environ.items() if k not in REMOVED_ENV}
    child_env.update(env or {})
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=child_env, cwd=cwd,
                              timeout=RUN_LIMIT_SECONDS, check=False)
    except subprocess.TimeoutExpired as e:
        raise Unreadable(f"`{' '.join(args)}` did not end within {RUN_LIMIT_SECONDS} s") from e


def text(data):
    return data.decode("utf-8", errors="replace")


def how_it_ended(returncode):
    """The words the harness uses for how a child ended."""
    if returncode < 0:
        return f"signal {-returncode}"
    return f"status {returncode}"


def parse_xml(data):
    """The root of a report and whether it is whole. A run that crashed or
    exited leaves its report cut off; what was written is still read."""
    parser = ET.XMLPullParser(events=("start",))
    root = None
    try:
        parser.feed(data)
        for _, element in parser.read_events():
            if root is None:
                root = element
        parser.close()
        return root, True
    except ET.ParseError:
        for _, element in parser.read_events():
            if root is None:
                root = element
        return root, False


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def squeeze(s):
    return " ".join(s.split())


def body(element):
    return (element.text or "").strip() if element is not None else ""


def unescape_hex(name):
    """Catch2's and doctest's XML write control characters as \\xHH; other
    such text is the name's own."""
    def control(m):
        c = chr(int(m.group(1), 16))
        return c if ord(c) < 0x20 or c == "\x7f" else m.group(0)
    return re.sub(r"\\x([0-9A-F]{2})", control, name)


def name_key(name):
    """A name as every report keeps it. GoogleTest's XML drops control
    characters, the harness's JUnit writes U+FFFD for them, Catch2's XML
    trims names."""
    return "".join(c for c in name if ord(c) >= 0x20 and c not in "\x7f\ufffd").strip()


def junit_key(name):
    """The (classname, name) pair the harness's JUnit report gives a test:
    split at the last `::`, characters XML cannot hold as U+FFFD."""
    def xml_safe(s):
        return "".join(c if c in "\t\n\r" or 0x20 <= ord(c) < 0xD800 or 0xE000 <= ord(c) < 0xFFFE
                       or ord(c) > 0xFFFF else "\ufffd" for c in s)
    at = name.rfind("::")
    if at < 0:
        return ("crate", xml_safe(name))
    return (xml_safe(name[:at]), xml_safe(name[at + 2:]))


def note(message):
    """A difference between the two runs that is there by design."""
    print("note: " + message)


def tally(tests):
    counts = {PASSED: 0, FAILED: 0, IGNORED: 0, NOT_RUN: 0}
    for test in tests:
        counts[test.verdict] += 1
    return counts


def checked(tests, counts):
    """The tests read from a native report, once their verdicts add up to
    the report's own totals (else this script misreads the report)."""
    if tally(tests) != counts:
        raise Unreadable(f"the native report's totals {counts} are not its tests' verdicts {tally(tests)}")
    return tests


# --- the harness -------------------------------------------------------------

HARNESS_ENV = {"ZIMBEL_BOOTSTRAP": "1"}


def harness_listing(harness_run, exe):
    """Every test harness-run lists: (name, statically ignored)."""
    done = run([harness_run, exe, "-Z", "unstable-options", "--list", "--format", "json"], HARNESS_ENV)
    if done.returncode != 0:
        raise Unreadable(f"harness-run --list failed ({how_it_ended(done.returncode)}):\n{text(done.stderr)}")
    listed = []
    for line in text(done.stdout).splitlines():
        event = json.loads(line)
        if event.get("type") == "test" and event.get("event") == "discovered":
            listed.append((event["name"], event["ignore"]))
    return listed


def harness_results(harness_run, exe, listed):
    """The harness's verdicts from its JUnit report, and its counts. A listed
    test with no <testcase> was ignored (the JUnit report leaves those out)."""
    done = run([harness_run, exe, "-Z", "unstable-options", "--format", "junit"], HARNESS_ENV)
    root, whole = parse_xml(done.stdout)
    if root is None or not whole:
        raise Unreadable(f"harness-run gave no whole JUnit report ({how_it_ended(done.returncode)}):\n"
                         f"{text(done.stdout)}\n{text(done.stderr)}")
    suite = root.find("testsuite")
    counts = {"tests": int(suite.get("tests")), "failures": int(suite.get("failures")),
              "skipped": int(suite.get("skipped"))}
    reported = collections.defaultdict(list)
    for case in suite.findall("testcase"):
        verdict = FAILED if case.find("failure") is not None else PASSED
        reported[(case.get("classname"), case.get("name"))].append((verdict, body(case.find("system-out"))))
    tests = []
    for name, _ in listed:
        entries = reported.get(junit_key(name))
        if entries:
            verdict, output = entries.pop(0)
            tests.append(Test(name, verdict, output=output))
        else:
            tests.append(Test(name, IGNORED))
    strays = [f"{c}::{n}" for (c, n), entries in reported.items() for _ in entries]
    if strays:
        raise Unreadable("the JUnit report has tests harness-run did not list: " + ", ".join(strays))
    return tests, counts, done.returncode


# --- GoogleTest ----------------------------------------------------------------

def gtest_tests(root):
    tests = []
    for case in root.iter("testcase"):
        name = f"{case.get('classname')}::{case.get('name')}"
        failures = case.findall("failure")
        if failures:
            messages = []
            for failure in failures:
                message = failure.get("message") or body(failure)
                where, _, what = message.partition("\n")
                # The console writes the place as "file:line: Failure".
                messages += [where, what] if what else [where]
            tests.append(Test(name, FAILED, messages))
        elif case.get("status") == "notrun":
            tests.append(Test(name, NOT_RUN))
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            tests.append(Test(name, IGNORED))
        else:
            tests.append(Test(name, PASSED))
    return tests


def gtest_counts(root):
    skipped = sum(int(s.get("skipped", "0")) for s in root.iter("testsuite"))
    tests, failures, disabled = (int(root.get(a)) for a in ("tests", "failures", "disabled"))
    return {PASSED: tests - failures - disabled - skipped, FAILED: failures, IGNORED: skipped, NOT_RUN: disabled}


SUITE_FAILURE = re.compile(r"^\[  FAILED  \] (.+): SetUpTestSuite or TearDownTestSuite$", re.M)


def gtest_suite_failures(console):
    """Test suites whose SetUpTestSuite or TearDownTestSuite failed, with the
    console text of that failure. GoogleTest's XML leaves these failures
    out; only the console and the exit status tell them."""
    failed = {}
    for suite in SUITE_FAILURE.findall(console):
        # SetUpTestSuite's output comes after the suite's heading, before
        # its first test; TearDownTestSuite's after its last test.
        heading = re.search(r"^\[----------\] \d+ tests? from " + re.escape(suite) + r"\n(.*?)^\[ RUN      \]",
                            console, re.M | re.S)
        lines = heading.group(1).splitlines() if heading else []
        failed[suite] = [line for line in lines if line.strip()]
    return failed


def gtest_native(exe, alone, workdir):
    report = os.path.join(workdir, "native.xml")
    args = [exe, "--gtest_output=xml:" + report]
    if alone:
        args.append("--gtest_filter=-" + ":".join(n.replace("::", ".", 1) for n in alone))
    done = run(args, cwd=workdir)
    data = read_file(report)
    if data is None:
        raise Unreadable(f"the native run wrote no report ({how_it_ended(done.returncode)}):\n{text(done.stdout)}")
    root, _ = parse_xml(data)
    tests = checked(gtest_tests(root), gtest_counts(root))
    for suite, lines in gtest_suite_failures(text(done.stdout)).items():
        # GoogleTest then reports the suite's tests as skipped (set-up) or
        # passed (tear-down) and exits with 1. The harness judges by the
        # exit status too: run alone, each of those tests fails.
        for test in tests:
            if test.name.startswith(suite + "::") and test.verdict in (PASSED, IGNORED):
                note(f"{test.name!r}: {test.verdict} natively, but its suite's set-up or tear-down failed")
                test.verdict, test.messages = FAILED, lines
    return tests


def gtest_alone(exe, name, workdir):
    report = os.path.join(workdir, "alone.xml")
    done = run([exe, "--gtest_filter=" + name.replace("::", ".", 1), "--gtest_output=xml:" + report], cwd=workdir)
    data = read_file(report)
    if data is not None:
        os.remove(report)
        tests = [t for t in gtest_tests(parse_xml(data)[0]) if t.name == name]
        if tests:
            return tests[0]
    # GoogleTest writes its report at a normal end only.
    return Test(name, FAILED, [how_it_ended(done.returncode)])


# --- Catch2 -----------------------------------------------------------------------

def catch2_test(case):
    name = unescape_hex(case.get("name"))
    overall = case.find("OverallResult")
    messages = []
    for element in case.iter():
        where = f"{element.get('filename')}:{element.get('line')}" if element.get("filename") else None
        if element.tag == "Expression" and element.get("success") == "false":
            messages += [where, body(element.find("Original")), body(element.find("Expanded"))]
        elif element.tag in ("Failure", "Exception", "FatalErrorCondition"):
            messages += [where, body(element)]
        elif element.tag == "Info":
            # INFO() texts: the XML reporter writes them before a failure.
            messages.append(body(element))
    messages = [m for m in messages if m]
    if overall is None:
        # Cut off inside the test: the run ended in it.
        return Test(name, FAILED, messages)
    return Test(name, PASSED if overall.get("success") == "true" else FAILED, messages)


def catch2_counts(root):
    cases = root.find("OverallResultsCases")
    passed = int(cases.get("successes")) + int(cases.get("expectedFailures"))
    return {PASSED: passed, FAILED: int(cases.get("failures")), IGNORED: 0, NOT_RUN: 0}


def catch2_escape(name):
    return re.sub(r"([\\,\[])", r"\\\1", name)


def catch2_native(exe, alone, workdir):
    report = os.path.join(workdir, "native.xml")
    args = [exe, "-r", "xml", "-o", report]
    if alone:
        # Separate filters are ANDed. A filter of exclusions alone also
        # selects hidden tests, which a default run leaves out: so does ~[.].
        args += ["~[.]"] + ["~" + catch2_escape(n) for n in alone]
    done = run(args, cwd=workdir)
    data = read_file(report)
    root, whole = parse_xml(data or b"")
    if root is None or not whole:
        raise Unreadable(f"the native run's report is cut off ({how_it_ended(done.returncode)})")
    return checked([catch2_test(case) for case in root.iter("TestCase")], catch2_counts(root))


def catch2_alone(exe, name, workdir):
    report = os.path.join(workdir, "alone.xml")
    done = run([exe, "-r", "xml", "-o", report, catch2_escape(name)], cwd=workdir)
    root, whole = parse_xml(read_file(report) or b"")
    os.remove(report)
    cases = [catch2_test(c) for c in root.iter("TestCase")] if root is not None else []
    test = cases[0] if cases else Test(name, FAILED)
    if not whole or done.returncode < 0:
        test.verdict = FAILED
        test.messages.append(how_it_ended(done.returncode))
    return test


# --- doctest ------------------------------------------------------------------------

def doctest_test(suite, case):
    name = unescape_hex(case.get("name"))
    if suite:
        name = unescape_hex(suite) + "::" + name
    if case.get("skipped") == "true":
        return Test(name, NOT_RUN)
    messages = []
    for element in case.iter():
        where = f"{element.get('filename')}:{element.get('line')}" if element.get("filename") else None
        if element.tag == "Expression" and element.get("success") == "false":
            messages += [where, body(element.find("Original")), body(element.find("Expanded"))]
            messages += [body(info) for info in element.findall("Info")]
            messages.append(body(element.find("Exception")))
        elif element.tag == "Message" and element.get("type") in ("ERROR", "FATAL ERROR"):
            messages += [where, body(element.find("Text"))]
        elif element.tag == "Exception" and case.find("OverallResultsAsserts") is not None:
            messages.append(body(element))
    messages = [m for m in messages if m]
    overall = case.find("OverallResultsAsserts")
    if overall is None:
        return Test(name, FAILED, messages)
    return Test(name, PASSED if overall.get("test_case_success") == "true" else FAILED, messages)


def doctest_tests(root):
    return [doctest_test(suite.get("name"), case) for suite in root.findall("TestSuite")
            for case in suite.findall("TestCase")]


def doctest_counts(root):
    cases = root.find("OverallResultsTestCases")
    return {PASSED: int(cases.get("successes")), FAILED: int(cases.get("failures")), IGNORED: 0,
            NOT_RUN: int(cases.get("skipped"))}


def doctest_escape(name):
    return re.sub(r"([\\,])", r"\\\1", name)


def doctest_filter(name):
    suite, _, case = name.rpartition("::")
    args = ["--test-case=" + doctest_escape(case)]
    if suite:
        args.append("--test-suite=" + doctest_escape(suite))
    return args


def doctest_listed(exe, workdir):
    """The names the executable's own listing gives, skip()-decorated
    tests included."""
    report = os.path.join(workdir, "listing.xml")
    done = run([exe, "--list-test-cases", "--no-skip", "--reporters=xml", "--out=" + report], cwd=workdir)
    root, whole = parse_xml(read_file(report) or b"")
    if root is None or not whole:
        raise Unreadable(f"the native listing is cut off ({how_it_ended(done.returncode)})")
    return {doctest_test(case.get("testsuite"), case).name for case in root.iter("TestCase")}


def doctest_native(exe, alone, workdir):
    listed = doctest_listed(exe, workdir)
    report = os.path.join(workdir, "native.xml")
    args = [exe, "--reporters=xml", "--out=" + report]
    if alone:
        args.append("--test-case-exclude=" + ",".join(doctest_escape(n.rpartition("::")[2]) for n in alone))
    done = run(args, cwd=workdir)
    root, whole = parse_xml(read_file(report) or b"")
    if root is None or not whole:
        raise Unreadable(f"the native run's report is cut off ({how_it_ended(done.returncode)})")
    tests = checked(doctest_tests(root), doctest_counts(root))
    # doctest's report names every test its filters leave out. A filter the
    # executable sets itself (all_features' main excludes "*math*") keeps
    # such a test out of its listing too, so harness-run never sees it.
    for test in tests:
        if test.name not in listed:
            note(f"{test.name!r}: left out by the executable's own filters, natively and under harness-run")
    # The tests excluded above run alone.
    return [t for t in tests if t.name in listed and t.name not in alone]


def doctest_alone(exe, name, workdir):
    report = os.path.join(workdir, "alone.xml")
    done = run([exe, "--reporters=xml", "--out=" + report] + doctest_filter(name), cwd=workdir)
    root, whole = parse_xml(read_file(report) or b"")
    os.remove(report)
    tests = [t for t in doctest_tests(root) if t.name == name] if root is not None else []
    test = tests[0] if tests else Test(name, FAILED)
    if not whole or done.returncode < 0:
        test.verdict = FAILED
        test.messages.append(how_it_ended(done.returncode))
    return test


FRAMEWORKS = {
    "gtest": (gtest_native, gtest_alone),
    "catch2": (catch2_native, catch2_alone),
    "doctest": (doctest_native, doctest_alone),
}


# --- the comparison ------------------------------------------------------------------

def compare(native, harness, harness_counts, listed, unreported_hidden=False):
    """The differences, as lines of text; none when everything agrees.
    unreported_hidden: the native report leaves out the tests a default run
    does not run (Catch2's hidden tests), rather than naming them."""
    problems = []
    native_by_key = collections.defaultdict(list)
    for test in native:
        native_by_key[name_key(test.name)].append(test)
    harness_by_key = collections.defaultdict(list)
    for test in harness:
        harness_by_key[name_key(test.name)].append(test)
    statically_ignored = {name_key(name) for name, ignored in listed if ignored}
    native_counts = tally(native)

    for key in sorted(set(native_by_key) | set(harness_by_key)):
        theirs, ours = native_by_key.get(key, []), harness_by_key.get(key, [])
        label = (ours or theirs)[0].name
        if not ours:
            problems.append(f"  {label!r}: the native run has it, harness-run does not list it")
            continue
        expected = [IGNORED if t.verdict == NOT_RUN else t.verdict for t in theirs]
        unreported = len(ours) - len(theirs)
        if unreported > 0 and unreported_hidden and key in statically_ignored:
            expected += [IGNORED] * unreported
            native_counts[NOT_RUN] += unreported
        elif unreported > 0:
            problems.append(f"  {label!r}: harness-run lists it {len(ours)} times, the native report "
                            f"{len(theirs)} times")
            continue
        expected, got = sorted(expected), sorted(t.verdict for t in ours)
        if expected != got:
            problems.append(f"  {label!r}: native {', '.join(expected)}; harness-run {', '.join(got)}")
            continue
        # What the harness ignores by itself, a default native run leaves out.
        if key in statically_ignored and any(t.verdict != NOT_RUN for t in theirs):
            problems.append(f"  {label!r}: harness-run lists it as ignored, the native run ran it")
        output = squeeze("\n".join(t.output for t in ours))
        for test in theirs:
            if test.verdict != FAILED:
                continue
            missing = [m for m in test.messages if squeeze(m) not in output]
            if missing:
                problems.append(f"  {label!r}: harness-run's output lacks the framework's failure text:\n" +
                                "\n".join(f"      {m!r}" for m in missing) +
                                f"\n    output: {output!r}")

    expected_counts = {"tests": sum(native_counts.values()), "failures": native_counts[FAILED],
                       "skipped": native_counts[IGNORED] + native_counts[NOT_RUN]}
    if expected_counts != harness_counts:
        problems.append(f"  counts: native {expected_counts}; harness-run {harness_counts}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--framework", choices=sorted(FRAMEWORKS), required=True)
    parser.add_argument("--harness-run", required=True)
    parser.add_argument("--alone", action="append", default=[], metavar="NAME",
                        help="a test that ends its process, run natively on its own (harness name)")
    parser.add_argument("executable")
    args = parser.parse_args()
    native_run, alone_run = FRAMEWORKS[args.framework]
    executable = os.path.abspath(args.executable)

    try:
        with tempfile.TemporaryDirectory(prefix="compare-verdicts-") as workdir:
            native = native_run(executable, args.alone, workdir)
            native += [alone_run(executable, name, workdir) for name in args.alone]
            listed = harness_listing(args.harness_run, executable)
            harness, harness_counts, status = harness_results(args.harness_run, executable, listed)
    except Unreadable as e:
        print(f"{args.executable}: {e}", file=sys.stderr)
        return 2

    problems = compare(native, harness, harness_counts, listed, unreported_hidden=args.framework == "catch2")
    failed = harness_counts["failures"]
    if (status == 0) != (failed == 0):
        problems.append(f"  harness-run ended with status {status} with {failed} failed tests")
    passed = harness_counts["tests"] - harness_counts["failures"] - harness_counts["skipped"]
    summary = (f"{len(harness)} test{'s' if len(harness) != 1 else ''}: {passed} passed, "
               f"{harness_counts['failures']} failed, {harness_counts['skipped']} ignored")
    if problems:
        print(f"{args.executable}: harness-run and the native run disagree ({summary} under harness-run):")
        print("\n".join(problems))
        return 1
    print(f"{args.executable}: the same verdicts natively and under harness-run ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
