#!/usr/bin/env python3
"""Writes the comparison suites: the same tests for the harness, GoogleTest,
Catch2 and doctest, one folder per framework and workload.

Usage: gen_suites.py OUT_DIR

Each suite is a folder OUT_DIR/<framework>/<workload>/ of sources split into
files of at most CHUNK[framework] tests (so big suites compile in parallel;
Catch2 and doctest take minutes for a file of a few thousand tests, and
seconds for ten files of a tenth of it); each
framework's main() is in OUT_DIR/<framework>/main.cpp, built once. The bodies are the same for every framework:

  trivial   an empty body
  work      burns BENCH_WORK_US microseconds of the thread's CPU time
            (read once from the environment, default 0)
  sleep     sleeps 20 ms
  output    prints 10 short lines to standard output
"""
import os
import sys

CHUNK = {"harness": 2500, "gtest": 2500, "catch2": 250, "doctest": 250}

# (workload name, body kind, number of tests). trivial-100000 is built for
# the harness and GoogleTest only: Catch2 and doctest would take hours to
# compile it on two cores. GoogleTest's copy is one value-parameterised test
# instantiated 100,000 times: each instance is registered and run like a
# plain TEST, and 100,000 plain TESTs take about 50 minutes to compile here.
SUITES = [
    ("empty", "trivial", 0),
    ("trivial-1000", "trivial", 1000),
    ("trivial-10000", "trivial", 10000),
    ("trivial-100000", "trivial", 100000),
    ("work-200", "work", 200),
    ("work-1000", "work", 1000),
    ("sleep-100", "sleep", 100),
    ("output-1000", "output", 1000),
]

# The shared body helpers, included by every test file.
BODIES_HPP = r"""// Bodies shared by every framework's copy of a suite.
#pragma once
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

namespace cmp {

inline long work_us() {
  static const long us = [] {
    const char* text = std::getenv("BENCH_WORK_US");
    return text ? std::atol(text) : 0L;
  }();
  return us;
}

inline long long thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Spins until this thread has used `us` microseconds of CPU time.
inline void burn() {
  const long us = work_us();
  if (us <= 0) return;
  const long long end = thread_cpu_ns() + us * 1000LL;
  volatile unsigned sink = 0;
  while (thread_cpu_ns() < end)
    for (int i = 0; i < 200; ++i) sink = sink + static_cast<unsigned>(i);
}

inline void nap() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

inline void print_lines(int test) {
  for (int line = 0; line < 10; ++line) std::cout << "test " << test << " line " << line << '\n';
}

}  // namespace cmp
"""

BODY = {
    "trivial": lambda i: "",
    "work": lambda i: "cmp::burn();",
    "sleep": lambda i: "cmp::nap();",
    "output": lambda i: f"cmp::print_lines({i});",
}

# Per framework: file prelude, one test, and the main file.
FRAMEWORKS = {
    "harness": (
        '#include "harness/harness.hpp"\n#include "bodies.hpp"\n',
        lambda i, body: f'HARNESS_TEST("t::test_{i:06d}") {{ {body} }}\n',
        '#include "harness/harness.hpp"\n'
        "int main(int argc, char** argv) { return harness::entry::main_registered(argc, argv); }\n",
    ),
    "gtest": (
        "#include <gtest/gtest.h>\n#include \"bodies.hpp\"\n",
        lambda i, body: f"TEST(t, test_{i:06d}) {{ {body} }}\n",
        "#include <gtest/gtest.h>\n"
        "int main(int argc, char** argv) {\n"
        "  testing::InitGoogleTest(&argc, argv);\n  return RUN_ALL_TESTS();\n}\n",
    ),
    "catch2": (
        "#include <catch2/catch.hpp>\n#include \"bodies.hpp\"\n",
        lambda i, body: f'TEST_CASE("t::test_{i:06d}") {{ {body} }}\n',
        "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    ),
    "doctest": (
        "#include <doctest/doctest.h>\n#include \"bodies.hpp\"\n",
        lambda i, body: f'TEST_CASE("t::test_{i:06d}") {{ {body} }}\n',
        "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    ),
}


LARGE = ("harness", "gtest")

GTEST_MANY = """class t : public testing::TestWithParam<int> {{}};
TEST_P(t, test) {{}}
INSTANTIATE_TEST_SUITE_P(p, t, testing::Range(0, {count}));
"""


def write_if_changed(path, text):
    """Leaves an unchanged file alone so a rebuild compiles nothing."""
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_suites.py OUT_DIR")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "bodies.hpp"), BODIES_HPP)
    listing = []
    for framework, (prelude, test, main_file) in FRAMEWORKS.items():
        os.makedirs(os.path.join(out, framework), exist_ok=True)
        write_if_changed(os.path.join(out, framework, "main.cpp"), main_file)
        for workload, kind, count in SUITES:
            if count > 10000 and framework not in LARGE:
                continue
            folder = os.path.join(out, framework, workload)
            os.makedirs(folder, exist_ok=True)
            files = []
            if framework == "gtest" and count > 10000:
                write_if_changed(os.path.join(folder, "tests_000.cpp"), prelude + GTEST_MANY.format(count=count))
                listing.append(f"{framework} {workload} tests_000.cpp")
                continue
            chunk_size = CHUNK[framework]
            for chunk, first in enumerate(range(0, count, chunk_size)):
                lines = [prelude]
                for i in range(first, min(first + chunk_size, count)):
                    lines.append(test(i, BODY[kind](i)))
                name = f"tests_{chunk:03d}.cpp"
                write_if_changed(os.path.join(folder, name), "".join(lines))
                files.append(name)
            listing.append(" ".join([framework, workload] + files))
    write_if_changed(os.path.join(out, "suites.txt"), "\n".join(listing) + "\n")


if __name__ == "__main__":
    main()
