// Runs a real executable the way a build tool would, and compares what it
// printed with approved ("golden") files.
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace e2e {

struct Invocation {
  std::string dir;                // working directory, holding the program
  std::string program;            // file name; argv[0] is "./<program>"
  std::vector<std::string> args;  // after argv[0]
  std::vector<std::string> env;   // "NAME=value", added to a PATH-only environment
  int timeout_seconds = 240;      // the child is killed after this long
};

struct Outcome {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
  bool timed_out = false;
};

Outcome run(const Invocation& invocation);

// Hides what changes from run to run: run and test times, source line and
// column numbers, benchmark figures.
std::string normalise(std::string text);

// Compares text with golden/<name>; on a mismatch writes
// golden/<name>.received beside it and returns a diff-friendly message.
// With HARNESS_APPROVE=1 in the environment, (re)writes the golden file.
std::string compare_with_golden(const std::string& name, const std::string& actual);

// The lines of the text, sorted (for runs whose result lines arrive in
// completion order).
std::string sorted_lines(const std::string& text);

std::string read_file(const std::string& path);

// The captured-output sections of a pretty report ("---- <name> stdout ----"
// and the lines up to the next blank line), by the name that `header`'s
// first group matches.
std::map<std::string, std::vector<std::string>> output_sections(const std::string& report, const std::regex& header);

}  // namespace e2e
