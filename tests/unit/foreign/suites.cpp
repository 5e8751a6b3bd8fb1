/*
 * Spawns the fixture suite executables as child processes and reads back what each one produced.
 * Each child gets /dev/null for input, and its stdout and stderr go to fresh files in one scratch
 * directory per process; an optional report file is read after it exits. listing runs the
 * framework's listing steps, parses their combined outputs and caches the result per framework.
 * find looks a name up in that listing. run_tests builds arguments from the targets and the
 * listing, runs one child and passes its output to judge.
 */
#include "tests/unit/foreign/suites.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "harness/foreign/foreign.hpp"

// Declared so posix_spawn can hand this process's environment to the child unchanged.
extern char** environ;

namespace foreign_test {
namespace {

using harness::foreign::ForeignTest;
using harness::foreign::Framework;

// Reads the whole file as binary. It returns nullopt only when the file cannot be opened, so an
// existing empty file gives an empty string; run relies on this to tell a missing report from an
// empty one.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// This process's scratch directory, removed when the process exits.
class ScratchDir {
 public:
  // Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp replaces the trailing XXXXXX
  // in place through the writable data() buffer, and the constructor throws if the directory
  // cannot be made.
  ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/foreign-test-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  }
  // Copying is deleted so exactly one object owns the directory and removes it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The error_code overload keeps the destructor from throwing during exit, and remove_all also
  // deletes every file handed out by scratch_path.
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The function-local static creates the directory on first use and destroys it at process exit. If
// the constructor throws, the next call tries again.
const std::string& scratch_dir() {
  static const ScratchDir dir;
  return dir.path();
}

}  // namespace

// One counter is shared across all stems, so paths never repeat within a process. For example,
// scratch_path("out") then scratch_path("err") give ".../out-1" and ".../err-2".
std::string scratch_path(const std::string& stem) {
  static int counter = 0;
  return scratch_dir() + "/" + stem + "-" + std::to_string(++counter);
}

Finished run(const std::string& executable, const std::vector<std::string>& args, const std::string& report_path) {
  const std::string out_path = scratch_path("out");
  const std::string err_path = scratch_path("err");
  // Deleting the report first means a file left by an earlier child on the same path cannot be
  // read as this child's. listing reuses one report path for every step, so this step matters
  // there.
  std::remove(report_path.c_str());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen only in the child, on descriptors 0, 1 and 2; output files are truncated
  // and created with mode 0600.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv borrows the parameters' buffers, which stay alive through posix_spawn. argv[0] is the
  // executable path, and the list ends with a null pointer as exec requires.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno. The file actions are destroyed
  // before the check so they are released on both paths.
  const int spawned = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + executable);
  int status = 0;
  // A wait interrupted by a signal is retried. Any other waitpid failure ends the loop with status
  // still 0.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Finished finished;
  finished.wait_status = status;
  // The output files are read only after the child has exited; a file that cannot be read becomes
  // an empty string.
  finished.out = read_file(out_path).value_or("");
  finished.err = read_file(err_path).value_or("");
  // report stays nullopt when the child never created the file.
  finished.report = read_file(report_path);
  return finished;
}

// Each FOREIGN_*_SUITE macro names one fixture executable. An enum value outside the three cases
// falls through to an empty path.
std::string suite_path(Framework framework) {
  switch (framework) {
    case Framework::Gtest: return FOREIGN_GTEST_SUITE;
    case Framework::Catch2: return FOREIGN_CATCH2_SUITE;
    case Framework::Doctest: return FOREIGN_DOCTEST_SUITE;
  }
  return {};
}

// Results are cached per framework in a std::map, whose nodes never move, so returned references
// stay valid. Outputs are collected in step order: the report text for steps that read it, stdout
// otherwise. A bad status or a failed parse throws before anything is cached, so a later call
// tries again.
const std::vector<ForeignTest>& listing(Framework framework) {
  static std::map<Framework, std::vector<ForeignTest>> cache;
  if (const auto found = cache.find(framework); found != cache.end()) return found->second;
  std::vector<std::string> outputs;
  const std::string report = scratch_path("listing");
  for (const harness::foreign::ListingStep& step : harness::foreign::listing_steps(framework, report)) {
    const Finished child = run(suite_path(framework), step.args, report);
    if (!harness::foreign::check_listing_status(framework, child.wait_status))
      throw std::runtime_error("listing failed: " + child.err);
    outputs.push_back(step.reads_report_file ? child.report.value_or("") : child.out);
  }
  auto tests = harness::foreign::parse_listing(framework, outputs);
  if (!tests) throw std::runtime_error(tests.error());
  return cache.emplace(framework, std::move(*tests)).first->second;
}

// Linear search by name. On a miss it records a non-fatal gtest failure and returns a
// default-constructed static, so the calling test can continue.
const ForeignTest& find(Framework framework, const std::string& name) {
  for (const ForeignTest& test : listing(framework))
    if (test.name == name) return test;
  ADD_FAILURE() << "no test named `" << name << "` in the " << harness::foreign::framework_name(framework)
                << " listing";
  static const ForeignTest missing;
  return missing;
}

Ran run_tests(Framework framework, const std::vector<ForeignTest>& targets) {
  const std::string report = scratch_path("report");
  // run_args gets the full listing alongside the targets and can refuse with an error string,
  // which is thrown.
  auto args = harness::foreign::run_args(framework, targets, listing(framework), report);
  if (!args) throw std::runtime_error(args.error());
  Ran ran;
  ran.child = run(suite_path(framework), *args, report);
  // Copies the child's status and output into the judge's input. The report is added only when the
  // child wrote one.
  harness::foreign::ChildRun child{ran.child.wait_status, ran.child.out, ran.child.err, std::nullopt};
  if (ran.child.report) child.report = *ran.child.report;
  ran.judgement = harness::foreign::judge(framework, targets, child);
  return ran;
}

}  // namespace foreign_test
