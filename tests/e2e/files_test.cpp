// End-to-end tests of the files a run writes and removes: the premature-exit
// marker, the XML_OUTPUT_FILE report under concurrent runs, crashes and
// kills, paths that are FIFOs or devices or relative, write errors, and
// machine-readable reports on standard output that tests write into.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_driver.hpp"

namespace {

using e2e::Invocation;
using e2e::Outcome;

const std::string kDir = E2E_FIXTURE_DIR;

Invocation files(std::vector<std::string> args, std::vector<std::string> env = {}) {
  Invocation invocation{kDir, "fixture_files", std::move(args), std::move(env)};
  invocation.timeout_seconds = 60;
  return invocation;
}

// A shell command run in the fixture directory ($! of a job it starts is
// the program itself, not a subshell).
Invocation shell(const std::string& command, std::vector<std::string> env = {}) {
  Invocation invocation{"/bin", "sh", {"-c", "cd " E2E_FIXTURE_DIR " || exit 1; " + command}, std::move(env)};
  invocation.timeout_seconds = 60;
  return invocation;
}

std::string scratch(const std::string& name) { return kDir + "/files_" + name; }

void remove_path(const std::string& path) { (void)std::system(("rm -rf '" + path + "'").c_str()); }

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// What a CI server reads from a JUnit file: the suite's counts, then each
// testcase with its failure's message; "unparseable" when it is not XML.
const char kSummary[] = R"(import sys
import xml.etree.ElementTree as ET
try:
    root = ET.parse(sys.argv[1]).getroot()
except Exception as error:
    print("unparseable:", error)
    sys.exit(0)
for suite in root.iter("testsuite"):
    print("suite", *(suite.get(k) for k in ("tests", "failures", "skipped")))
for case in root.iter("testcase"):
    failure = case.find("failure")
    print("case", case.get("classname"), case.get("name"), "" if failure is None else failure.get("message"))
)";

std::string junit_summary(const std::string& path) {
  const Outcome parsed = e2e::run(Invocation{"/usr/bin", "python3", {"-c", kSummary, path}, {}});
  EXPECT_EQ(parsed.status, 0) << parsed.err;
  return parsed.out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Mode {
  const char* name;
  std::vector<std::string> env;
};
const Mode kModes[] = {{"thread per test", {}}, {"reused threads", {"HARNESS_REUSE_THREADS=1"}}};

std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string>& more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

TEST(PrematureExitMarker, OnlyAFileThisRunCreatedIsRemoved) {
  const std::string marker = scratch("marker");
  remove_path(marker);
  {
    SCOPED_TRACE("a file that was there before stays, with its content");
    std::ofstream(marker) << "someone else's";
    const Outcome outcome = e2e::run(files({"files::a01"}, {"TEST_PREMATURE_EXIT_FILE=" + marker}));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(e2e::read_file(marker), "someone else's");
    EXPECT_EQ(outcome.err, "note: TEST_PREMATURE_EXIT_FILE `" + marker + "` existed before this run; it is left in place\n");
  }
  remove_path(marker);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    // Relative, and the test moves to "/": the run must still find it.
    const Outcome outcome = e2e::run(files({"files::moves_away"}, with(mode.env, {"FIXTURE_CHDIR=1", "TEST_PREMATURE_EXIT_FILE=files_marker"})));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_FALSE(exists(marker));
    EXPECT_FALSE(exists("/files_marker"));
  }
}

// Nothing but a regular file can be a marker; nothing waits for a FIFO's
// reader, and nothing that is not the run's own is removed.
TEST(PrematureExitMarker, WhatIsNoRegularFileIsRefusedAndKept) {
  const std::string fifo = scratch("marker_fifo");
  const std::string directory = scratch("marker_dir");
  remove_path(fifo);
  remove_path(directory);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  std::vector<std::pair<std::string, std::string>> cases = {{fifo, "a FIFO"}, {directory, "a directory"}};
  const std::string device = scratch("marker_device");
  remove_path(device);
  // A device node of our own (like /dev/null) when allowed to make one.
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) cases.emplace_back(device, "a character device");
  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path);
    const Outcome outcome = e2e::run(files({}, {"TEST_PREMATURE_EXIT_FILE=" + path}));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "error: cannot create TEST_PREMATURE_EXIT_FILE file `" + path + "`: InvalidInput: it is " +
                               kind + ", not a regular file\n");
    EXPECT_TRUE(exists(path));
  }
}

TEST(ReportFiles, AFifoNobodyReadsIsRefusedAtOnce) {
  const std::string fifo = scratch("fifo");
  remove_path(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {{}, {"XML_OUTPUT_FILE=" + fifo},
       "error: io error when listing tests: WouldBlock: cannot create XML_OUTPUT_FILE `" + fifo +
           "`: it is a FIFO that no process reads\n"},
      {{}, {"TEST_SHARD_STATUS_FILE=" + fifo},
       "error: cannot create TEST_SHARD_STATUS_FILE file `" + fifo + "`: InvalidInput: it is a FIFO, not a regular file\n"},
      {{"--logfile", fifo}, {},
       "warning: `--logfile` is deprecatederror: io error when listing tests: WouldBlock: cannot create log file `" +
           fifo + "`: it is a FIFO that no process reads\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = e2e::run(files(c.args, c.env));
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_EQ(outcome.status, 101);
    EXPECT_EQ(outcome.err, c.message);
  }
}

TEST(ReportFiles, AWriteErrorNamesTheFile) {
  const Outcome xml = e2e::run(files({"files::a01"}, {"XML_OUTPUT_FILE=/dev/full"}));
  EXPECT_EQ(xml.status, 101);
  EXPECT_TRUE(contains(xml.err, "cannot write XML_OUTPUT_FILE `/dev/full`: No space left on device (errno 28)\n"))
      << xml.err;
  const Outcome log = e2e::run(files({"files::a01", "--logfile", "/dev/full"}));
  EXPECT_EQ(log.status, 101);
  EXPECT_TRUE(contains(log.err, "cannot write log file `/dev/full`: No space left on device (errno 28)\n")) << log.err;
}

// Two runs share one report path; the shorter report is written last. The
// file must be that whole report, never the longer one's tail behind it.
TEST(XmlOutputFile, TwoRunsSharingThePathLeaveOneWholeReport) {
  const std::string report = scratch("shared.xml");
  remove_path(report);
  const Outcome outcome = e2e::run(shell(
      "XML_OUTPUT_FILE=" + report + " FIXTURE_WAIT_MS=1500 ./fixture_files files::waits >/dev/null & "
      "sleep 0.5; XML_OUTPUT_FILE=" + report + " ./fixture_files --test-threads=1 >/dev/null; wait $!"));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(junit_summary(report), "suite 1 0 0\ncase files waits \n");
  // No temporary file is left beside it.
  const Outcome listing = e2e::run(shell("ls -a | grep -c '^\\.files_shared\\.xml\\.' || true"));
  EXPECT_EQ(listing.out, "0\n");
}

TEST(XmlOutputFile, ARelativePathIsWhereTheRunStarted) {
  const std::string report = scratch("relative.xml");
  remove_path(report);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    const Outcome outcome =
        e2e::run(files({"files::moves_away"}, with(mode.env, {"FIXTURE_CHDIR=1", "XML_OUTPUT_FILE=files_relative.xml"})));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(junit_summary(report), "suite 1 0 0\ncase files moves_away \n");
    remove_path(report);
  }
}

// A run that ends early leaves a report a CI server can read: what
// finished, and the test that was running as a failure.
TEST(XmlOutputFile, AFatalStopLeavesAWholeReportNamingTheRunningTest) {
  const std::string report = scratch("stopped.xml");
  struct Case {
    const char* stop;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"segv", 128 + 11, "the test run was stopped by signal SIGSEGV (invalid memory reference) while this test was running"},
      {"exit", 101, "a test ended the process (exit or quick_exit) while this test was running"},
      {"term", 128 + 15, "the test run was stopped by signal SIGTERM (termination request) while this test was running"},
  };
  for (const Mode& mode : kModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + " " + c.stop);
      remove_path(report);
      const Outcome outcome = e2e::run(files({"--test-threads=1", "files::a0", "files::fails", "files::stops"},
                                             with(mode.env, {std::string("FIXTURE_STOP=") + c.stop, "XML_OUTPUT_FILE=" + report})));
      EXPECT_EQ(outcome.status, c.status) << outcome.err;
      const std::string summary = junit_summary(report);
      EXPECT_TRUE(contains(summary, "suite 10 2 0\n")) << summary;
      EXPECT_TRUE(contains(summary, "case files a08 \n")) << summary;
      EXPECT_TRUE(contains(summary, "case files fails ")) << summary;
      EXPECT_TRUE(contains(summary, "case files stops " + c.message + "\n")) << summary;
    }
  }
}

// A kill that no handler sees leaves the report of an unfinished run, never
// a half-written file or an earlier run's report.
TEST(XmlOutputFile, AKilledRunLeavesAReportThatSaysSo) {
  const std::string report = scratch("killed.xml");
  std::ofstream(report) << "<?xml version=\"1.0\"?><testsuites/>";
  for (const std::string signal : {"KILL", "TERM", "TERM child"}) {
    SCOPED_TRACE(signal);
    const std::string child = signal == "TERM child" ? " FIXTURE_CHILD=1" : "";
    const Outcome outcome = e2e::run(shell(
        "XML_OUTPUT_FILE=" + report + child + " FIXTURE_STOP=hang ./fixture_files files::stops > files_killed.out & "
        "until grep -q running files_killed.out; do sleep 0.05; done; sleep 0.5; kill -" + signal.substr(0, 4) +
        " $!; wait $!"));
    EXPECT_NE(outcome.status, 0);
    const std::string summary = junit_summary(report);
    if (signal == "KILL") {
      EXPECT_EQ(summary, "suite 1 1 0\ncase harness run the test run did not finish\n");
    } else {
      EXPECT_EQ(summary,
                "suite 1 1 0\ncase files stops the test run was stopped by signal SIGTERM (termination request) while "
                "this test was running\n");
      EXPECT_TRUE(contains(outcome.err, "error: the test run was stopped by signal SIGTERM (termination request) while "
                                        "these tests were running:\n    files::stops\n"))
          << outcome.err;
    }
  }
}

// Whatever a test writes to descriptor 1 goes to standard error while a
// JSON or JUnit report is on standard output.
TEST(MachineReadableReports, RawWritesToDescriptorOneStayOutOfTheReport) {
  for (const Mode& mode : kModes) {
    for (const char* format : {"json", "junit"}) {
      for (const char* capture : {"", "--no-capture"}) {
        SCOPED_TRACE(std::string(mode.name) + " " + format + " " + capture);
        std::vector<std::string> args{"-Zunstable-options", std::string("--format=") + format, "files::raw_stdout"};
        if (*capture != '\0') args.push_back(capture);
        const Outcome outcome = e2e::run(files(args, with(mode.env, {"ZIMBEL_BOOTSTRAP=1"})));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_FALSE(contains(outcome.out, "raw bytes")) << outcome.out;
        EXPECT_TRUE(contains(outcome.err, "raw bytes on descriptor 1\n")) << outcome.err;
        const std::string path = scratch(std::string("raw.") + format);
        std::ofstream(path, std::ios::binary) << outcome.out;
        const Outcome checked =
            e2e::run(Invocation{"/usr/bin", "python3", {E2E_SOURCE_DIR "/tests/e2e/report_check.py", format, path}, {}});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
      }
    }
  }
  // Nor does what a test's forked copy writes, the harness's words included.
  for (const Mode& mode : kModes) {
    for (const char* format : {"json", "junit"}) {
      SCOPED_TRACE(std::string(mode.name) + " fork " + format);
      Invocation hostile{kDir, "fixture_hostile", {"-Zunstable-options", std::string("--format=") + format, "fork::"},
                         with(mode.env, {"ZIMBEL_BOOTSTRAP=1", "LSAN_OPTIONS=detect_leaks=0"})};
      hostile.timeout_seconds = 60;
      const Outcome outcome = e2e::run(hostile);
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      const std::string path = scratch(std::string("fork.") + format);
      std::ofstream(path, std::ios::binary) << outcome.out;
      const Outcome checked =
          e2e::run(Invocation{"/usr/bin", "python3", {E2E_SOURCE_DIR "/tests/e2e/report_check.py", format, path}, {}});
      EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
  }
  // The pretty format keeps them where the test put them.
  const Outcome pretty = e2e::run(files({"files::raw_stdout"}));
  EXPECT_TRUE(contains(pretty.out, "raw bytes on descriptor 1\n")) << pretty.out;
}

}  // namespace
