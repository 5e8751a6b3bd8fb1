#!/usr/bin/env python3
"""The comparator on made-up runs: it must notice each kind of disagreement,
and accept the differences that are there by design."""

import os
import sys
import unittest

# The module is imported from the source tree, which must stay clean.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import compare_verdicts as cv  # noqa: E402  (the path is set just above)

P, F, I, N = cv.PASSED, cv.FAILED, cv.IGNORED, cv.NOT_RUN


def counts(tests, failures, skipped):
    return {"tests": tests, "failures": failures, "skipped": skipped}


class Compare(unittest.TestCase):
    # label, native tests, harness tests, harness counts, listed ignored,
    # Catch2 (hidden tests unreported), a piece of the expected problem
    # (None: they agree).
    CASES = [
        ("agree", [cv.Test("a", P), cv.Test("b", F, ["x.cpp:3", "1 == 2"])],
         [cv.Test("a", P), cv.Test("b", F, output="x.cpp:3\n 1  ==  2\n")], counts(2, 1, 0), [], False, None),
        ("a failure the harness passes", [cv.Test("a", F)], [cv.Test("a", P)], counts(1, 0, 0), [], False,
         "'a': native failed; harness-run passed"),
        ("a pass the harness fails", [cv.Test("a", P)], [cv.Test("a", F)], counts(1, 1, 0), [], False,
         "'a': native passed; harness-run failed"),
        ("a skip the harness passes", [cv.Test("a", I)], [cv.Test("a", P)], counts(1, 0, 0), [], False,
         "native ignored; harness-run passed"),
        ("the failure text lost", [cv.Test("a", F, ["x.cpp:3", "1 == 2"])], [cv.Test("a", F, output="x.cpp:3")],
         counts(1, 1, 0), [], False, "lacks the framework's failure text:\n      '1 == 2'"),
        ("a test the harness does not list", [cv.Test("a", P), cv.Test("b", P)], [cv.Test("a", P)],
         counts(1, 0, 0), [], False, "'b': the native run has it, harness-run does not list it"),
        ("a test the native report lacks", [], [cv.Test("a", P)], counts(1, 0, 0), [], False,
         "harness-run lists it 1 times, the native report 0 times"),
        ("disabled natively, ignored by the harness", [cv.Test("a", N)], [cv.Test("a", I)], counts(1, 0, 1), ["a"],
         False, None),
        ("ignored by the harness, run natively", [cv.Test("a", I)], [cv.Test("a", I)], counts(1, 0, 1), ["a"],
         False, "harness-run lists it as ignored, the native run ran it"),
        ("hidden Catch2 test, unreported", [], [cv.Test("a", I)], counts(1, 0, 1), ["a"], True, None),
        ("unreported Catch2 test the harness does not ignore", [], [cv.Test("a", P)], counts(1, 0, 0), [], True,
         "harness-run lists it 1 times, the native report 0 times"),
        ("duplicates in another order", [cv.Test("t", P), cv.Test("t", F)],
         [cv.Test("t", F), cv.Test("t", P)], counts(2, 1, 0), [], False, None),
        ("duplicates that disagree", [cv.Test("t", P), cv.Test("t", F)], [cv.Test("t", P), cv.Test("t", P)],
         counts(2, 0, 0), [], False, "'t': native failed, passed; harness-run passed, passed"),
        ("counts that disagree", [cv.Test("a", P)], [cv.Test("a", P)], counts(1, 0, 1), [], False,
         "counts: native {'tests': 1, 'failures': 0, 'skipped': 0}"),
        # GoogleTest's XML drops control characters, the JUnit report writes
        # U+FFFD for them, Catch2's XML trims names.
        ("names as each report keeps them", [cv.Test("bell", P), cv.Test("trailing", P)],
         [cv.Test("bell\a", P), cv.Test("trailing ", P)], counts(2, 0, 0), [], False, None),
    ]

    def test_cases(self):
        for label, native, harness, harness_counts, ignored, unreported, problem in self.CASES:
            with self.subTest(label):
                listed = [(t.name, t.name in ignored) for t in harness]
                problems = "\n".join(cv.compare(native, harness, harness_counts, listed, unreported))
                if problem is None:
                    self.assertEqual(problems, "")
                else:
                    self.assertIn(problem, problems)


class Reports(unittest.TestCase):
    def test_a_cut_off_report_is_read_as_far_as_it_goes(self):
        root, whole = cv.parse_xml(b'<Catch><Group><TestCase name="a"><Failure>boom</Failure>')
        self.assertFalse(whole)
        test = cv.catch2_test(root.find("Group/TestCase"))
        self.assertEqual((test.verdict, test.messages), (F, ["boom"]))

    def test_junit_names_split_at_the_last_separator(self):
        for name, key in [("a::b::c", ("a::b", "c")), ("plain", ("crate", "plain")),
                          ("bell\a", ("crate", "bell\ufffd")), ("Prefix/S::T/0", ("Prefix/S", "T/0"))]:
            with self.subTest(name):
                self.assertEqual(cv.junit_key(name), key)

    def test_written_control_characters_are_undone(self):
        self.assertEqual(cv.unescape_hex(r"bell\x07 letter\x41"), "bell\a letter\\x41")

    def test_gtest_verdicts(self):
        root, _ = cv.parse_xml(b"""<testsuites><testsuite name="S">
            <testcase name="ok" classname="S" status="run" result="completed"/>
            <testcase name="bad" classname="S" status="run" result="completed">
              <failure message="s.cpp:4&#x0A;Expected equality" type=""/></testcase>
            <testcase name="DISABLED_x" classname="S" status="notrun" result="suppressed"/>
            <testcase name="skip" classname="S" status="run" result="skipped"><skipped message="s.cpp:9"/></testcase>
            </testsuite></testsuites>""")
        self.assertEqual([(t.name, t.verdict, t.messages) for t in cv.gtest_tests(root)],
                         [("S::ok", P, []), ("S::bad", F, ["s.cpp:4", "Expected equality"]),
                          ("S::DISABLED_x", N, []), ("S::skip", I, [])])

    def test_gtest_suite_set_up_failures_come_from_the_console(self):
        console = ("[----------] 1 test from Setup\n"
                   "s.cpp:5: Failure\nFailed\nsuite set-up failed\n"
                   "[ RUN      ] Setup.Passes\n[  SKIPPED ] Setup.Passes (0 ms)\n"
                   "[  FAILED  ] Setup: SetUpTestSuite or TearDownTestSuite\n")
        self.assertEqual(cv.gtest_suite_failures(console),
                         {"Setup": ["s.cpp:5: Failure", "Failed", "suite set-up failed"]})

    def test_catch2_expected_failures_pass(self):
        root, _ = cv.parse_xml(b"""<Catch><Group>
            <TestCase name="may fail"><Expression success="false" filename="c.cpp" line="2">
              <Original>false</Original><Expanded>false</Expanded></Expression>
              <OverallResult success="true"/></TestCase>
            <TestCase name="fails"><Info>context</Info><Expression success="false" filename="c.cpp" line="5">
              <Original>a == b</Original><Expanded>1 == 2</Expanded></Expression>
              <OverallResult success="false"/></TestCase>
            </Group></Catch>""")
        tests = [cv.catch2_test(c) for c in root.iter("TestCase")]
        self.assertEqual([(t.name, t.verdict) for t in tests], [("may fail", P), ("fails", F)])
        self.assertEqual(tests[1].messages, ["context", "c.cpp:5", "a == b", "1 == 2"])

    def test_doctest_verdicts(self):
        root, _ = cv.parse_xml(b"""<doctest><TestSuite>
            <TestCase name="skipped" skipped="true"/>
            <TestCase name="throws"><Exception crash="false">boom</Exception>
              <OverallResultsAsserts successes="0" failures="0" test_case_success="false"/></TestCase>
            </TestSuite><TestSuite name="s">
            <TestCase name="check"><Expression success="false" type="CHECK" filename="d.cpp" line="3">
              <Original>x</Original><Expanded>false</Expanded><Info>logged</Info></Expression>
              <OverallResultsAsserts successes="0" failures="1" test_case_success="false"/></TestCase>
            </TestSuite></doctest>""")
        self.assertEqual([(t.name, t.verdict, t.messages) for t in cv.doctest_tests(root)],
                         [("skipped", N, []), ("throws", F, ["boom"]),
                          ("s::check", F, ["d.cpp:3", "x", "false", "logged"])])


if __name__ == "__main__":
    unittest.main()
