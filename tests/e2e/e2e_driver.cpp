/*
 * Starts a program in a child process with a fixed minimal environment, captures its standard
 * output and error through pipes until both close or a deadline passes, and reports its exit
 * status. The remaining helpers work on captured text: normalise masks figures that change from
 * run to run, compare_with_golden checks text against approved files and leaves a .received copy
 * on mismatch, sorted_lines allows order-insensitive comparison, and output_sections splits a
 * pretty report into each test's captured lines.
 */
#include "e2e_driver.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace e2e {

namespace {

// Reads at most one buffer per call, and the poll loop calls again while data remains. End of
// file, or any error other than EINTR, marks the stream closed; EINTR leaves it open for the next
// round.
void drain(int fd, std::string& into, bool& open) {
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    open = false;
  }
}

}  // namespace

Outcome run(const Invocation& invocation) {
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps the pipe ends out of the executed program; dup2 in the child gives descriptors
  // 1 and 2 without the flag.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) std::abort();
  // The path is relative and resolves against the directory that the child changes into before
  // execve.
  std::vector<std::string> argv_text{"./" + invocation.program};
  argv_text.insert(argv_text.end(), invocation.args.begin(), invocation.args.end());
  // Sanitizer builds must not turn a fixture's deliberate crash into their
  // own report: leave SIGSEGV to the program.
  std::vector<std::string> env_text{"PATH=/usr/bin:/bin", "ASAN_OPTIONS=handle_segv=0",
                                    "TSAN_OPTIONS=handle_segv=0", "UBSAN_OPTIONS=handle_segv=0"};
  env_text.insert(env_text.end(), invocation.env.begin(), invocation.env.end());
  std::vector<char*> argv, envp;
  // These pointers point into argv_text and env_text, which must stay alive until execve.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(null_fd, 0);
    // Status 126 marks a failed chdir and 127 a failed execve, so a child that never started the
    // program can be told apart.
    if (::chdir(invocation.dir.c_str()) != 0) _exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  Outcome outcome;
  bool out_open = true, err_open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(invocation.timeout_seconds);
  while (out_open || err_open) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    // The one-second poll timeout lets the deadline be checked even while the child prints
    // nothing.
    const int ready = ::poll(fds, 2, 1000);
    if (ready > 0) {
      // POLLHUP is included so that end of file is read and the stream gets marked closed.
      if (out_open && (fds[0].revents & (POLLIN | POLLHUP))) drain(out_pipe[0], outcome.out, out_open);
      if (err_open && (fds[1].revents & (POLLIN | POLLHUP))) drain(err_pipe[0], outcome.err, err_open);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      // The kill makes waitpid below report a signal death, so status becomes 128 plus the SIGKILL
      // number.
      outcome.timed_out = true;
      break;
    }
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  int status = 0;
  // Retries only when a signal interrupts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

std::string normalise(std::string text) {
  // Rules apply in order: the line:col rule precedes the line-only one, or "x.cpp:12:5" would
  // become "x.cpp:{line}:5". Example: "finished in 0.03s" becomes "finished in {time}".
  static const std::pair<std::regex, std::string> rules[] = {
      {std::regex(R"(finished in \d+\.\d\ds)"), "finished in {time}"},
      {std::regex(R"(<\d+\.\d{3}s>)"), "<{time}>"},
      {std::regex(R"("exec_time": [0-9.e+-]+)"), "\"exec_time\": {time}"},
      {std::regex(R"((\.(cpp|hpp)):\d+:\d+)"), "$1:{line}:{col}"},
      {std::regex(R"((\.(cpp|hpp)):\d+)"), "$1:{line}"},
      {std::regex(R"( *[\d,]+\.\d\d ns/iter \(\+/- [\d,]+\.\d\d\)( = \d+ MB/s)?)"), " {bench}"},
  };
  for (const auto& [pattern, replacement] : rules) text = std::regex_replace(text, pattern, replacement);
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string compare_with_golden(const std::string& name, const std::string& actual) {
  const std::string path = std::string(E2E_GOLDEN_DIR) + "/" + name;
  const char* approve = std::getenv("HARNESS_APPROVE");
  // Approval mode overwrites the golden file with the actual text and always reports a match.
  if (approve != nullptr && std::string(approve) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return {};
  }
  std::ifstream probe(path);
  // A missing golden file is compared as placeholder text, so it fails with the usual message and
  // leaves a .received file to approve.
  const std::string expected = probe ? read_file(path) : std::string("<missing golden file>");
  if (expected == actual) {
    // A match removes any .received file left by an earlier mismatch.
    std::remove((path + ".received").c_str());
    return {};
  }
  std::ofstream(path + ".received", std::ios::binary) << actual;
  return "output differs from " + path + "\n  see: git diff --no-index " + path + " " + path +
         ".received\n  approve: HARNESS_APPROVE=1 ctest -R e2e";
}

std::string sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string joined;
  // Each line gets a trailing newline, so text with or without a final newline joins to the same
  // result.
  for (const auto& line : lines) joined += line + "\n";
  return joined;
}

std::map<std::string, std::vector<std::string>> output_sections(const std::string& report, const std::regex& header) {
  std::map<std::string, std::vector<std::string>> sections;
  std::string current;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    // regex_match requires the header to fill the whole line, and its first group names the
    // section.
    if (std::regex_match(line, match, header)) {
      current = match[1];
      // Creates the entry so that a section with no lines still counts.
      sections[current];
    } else if (line.empty() || line == "successes:") {
      // A blank line or the "successes:" heading ends a section; lines outside any section are
      // dropped.
      current.clear();
    } else if (!current.empty()) {
      sections[current].push_back(line);
    }
  }
  return sections;
}

}  // namespace e2e
