// Turns the argument vector and the environment into a TestOpts, the help
// text, or one error message.
#pragma once

#include <expected>
#include <span>
#include <string>
#include <variant>

#include "harness/cli/command_line.hpp"
#include "harness/cli/options.hpp"

namespace harness::cli {

// "-h" / "--help" was given and the help text has been written.
struct HelpPrinted {
  bool operator==(const HelpPrinted&) const = default;
};

// A malformed command line; the entry prints "error: <message>\n".
struct OptionError {
  std::string message;
  bool operator==(const OptionError&) const = default;
};

using ParseOutcome = std::variant<HelpPrinted, OptionError, TestOpts>;

// Parses the full argument vector, program name first. Reads
// ZIMBEL_BOOTSTRAP, VREK_TEST_SHUFFLE, VREK_TEST_SHUFFLE_SEED,
// VREK_TEST_NOCAPTURE and the time-threshold variables where the options
// call for them. A malformed VREK_TEST_SHUFFLE_SEED or threshold variable
// panics. On success with "--logfile", writes the deprecation warning to
// standard error.
ParseOutcome parse_opts(std::span<const std::string> args);

// The second stage: validates a scanned command line (parsed against
// parse_optgroups()) and assembles the record, or returns the message of the
// first failing step. Prints nothing.
std::expected<TestOpts, std::string> parse_opts_impl(const CommandLine& matches);

}  // namespace harness::cli
