/*
 * Turns what a run's report says into one result per requested test, folding in how the child
 * process ended. judge_report_file reads the report with a framework's reader and gives escaped
 * names back their targets' form through adopt_written_names. When the report is cut off, it also
 * notes the end of standard error, then hands everything to judge_report. judge_report indexes the
 * reported tests by suite and name and lets each reported entry serve at most one target. It then
 * blames an abnormal end on the test that was running, on a test nobody asked for, or on the run
 * as a whole.
 */
#include "harness/foreign/report.hpp"

#include <sys/wait.h>

#include <optional>
#include <unordered_map>

#include "harness/foreign/text.hpp"
#include "harness/platform/self_process.hpp"

namespace harness::foreign {
namespace {

// The reported tests of each suite and name, in report order.
using ReportIndex = std::unordered_map<std::string, std::vector<std::size_t>>;

// The NUL separator keeps suite "ab" with test "c" apart from suite "a" with test "bc", which
// plain concatenation would merge into one key.
std::string index_key(std::string_view suite, std::string_view test) {
  std::string key(suite);
  key += '\0';
  key += test;
  return key;
}

// Entries under one key are pushed in ascending report index, so find_reported meets duplicates in
// the order they ran.
ReportIndex index_report(const RunReport& report) {
  ReportIndex index;
  for (std::size_t i = 0; i < report.tests.size(); ++i)
    index[index_key(report.tests[i].suite, report.tests[i].test)].push_back(i);
  return index;
}

// The unused reported test for `target`; of several with its name (doctest
// allows duplicates), the one at the same place.
std::optional<std::size_t> find_reported(const ForeignTest& target, const RunReport& report, const ReportIndex& index,
                                         const std::vector<bool>& used) {
  const auto found = index.find(index_key(target.suite, target.test));
  if (found == index.end()) return std::nullopt;
  std::optional<std::size_t> by_name;
  for (const std::size_t i : found->second) {
    const ReportedTest& r = report.tests[i];
    if (used[i]) continue;
    // A line of 0 on either side means the place is unknown and counts as a match; otherwise both
    // the line and the file must agree.
    const bool same_place = target.line == 0 || r.line == 0 || (r.line == target.line && r.file == target.file);
    if (same_place) return i;
    // The first unused entry with the right name is kept as a fallback for when no entry matches
    // the place.
    if (!by_name) by_name = i;
  }
  return by_name;
}

}  // namespace

std::string xml_writer_form(std::string_view name) {
  std::string out;
  const auto hex = [&out](unsigned char c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // Control bytes below tab, between CR and space, and DEL are escaped; tab, LF, VT, FF and CR
    // pass through.
    if (c < 0x09 || (c > 0x0D && c < 0x20) || c == 0x7F) {
      hex(c);
      continue;
    }
    if (c < 0x7F) {
      out += static_cast<char>(c);
      continue;
    }
    // A continuation byte (0x80 to 0xBF) cannot start a sequence, and bytes from 0xF8 up start no
    // valid one, so each is escaped on its own.
    if (c < 0xC0 || c >= 0xF8) {
      hex(c);
      continue;
    }
    // The lead byte sets the length: 110xxxxx gives 2, 1110xxxx gives 3, and the rest gives 4,
    // since 0xF8 and above were already excluded.
    const std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // When the sequence would run past the end, only the lead byte is escaped; the bytes after it
    // are then judged one by one.
    if (i + length - 1 >= name.size()) {
      hex(c);
      continue;
    }
    // The code point is built from the lead byte's payload bits, then six bits per continuation
    // byte. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is valid at length 2 and
    // copied as it is.
    std::uint32_t value = length == 2 ? (c & 0x1Fu) : length == 3 ? (c & 0x0Fu) : (c & 0x07u);
    bool valid = true;
    for (std::size_t n = 1; n < length; ++n) {
      const auto next = static_cast<unsigned char>(name[i + n]);
      valid = valid && (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3Fu);
    }
    // The writers' own checks, loose as they are (surrogates pass).
    if (!valid || value < 0x80 || (value < 0x800 && length > 2) || (value > 0x800 && value < 0x10000 && length > 3) ||
        value >= 0x110000) {
      // Only the lead byte is escaped, and the loop goes on with the next byte.
      hex(c);
      continue;
    }
    out.append(name.substr(i, length));
    // This moves to the sequence's last byte; the loop's ++i then passes it.
    i += length - 1;
  }
  return out;
}

std::string from_xml_writer_form(std::string_view written) {
  // Only uppercase digits are accepted, because those are the only ones xml_writer_form writes.
  const auto hex_value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  bool decoded = false;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\\' && i + 3 < written.size() && written[i + 1] == 'x') {
      const int high = hex_value(written[i + 2]);
      const int low = hex_value(written[i + 3]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 3;
        decoded = true;
        continue;
      }
    }
    out += written[i];
  }
  // The round trip decides. "a\x41" decodes to "aA", but xml_writer_form("aA") is "aA", so the
  // written text is kept unchanged.
  if (!decoded || xml_writer_form(out) != written) return std::string(written);
  return out;
}

void adopt_written_names(RunReport& report, std::span<const ForeignTest> targets, WrittenForm written_form) {
  for (const ForeignTest& t : targets) {
    const std::string suite = written_form(t.suite);
    const std::string test = written_form(t.test);
    // A target whose written form equals its own name needs no renaming.
    if (suite == t.suite && test == t.test) continue;
    for (ReportedTest& r : report.tests) {
      // Every reported entry with the written name is renamed, so duplicates all take the target's
      // name.
      if (r.suite == suite && r.test == test) {
        r.suite = t.suite;
        r.test = t.test;
      }
    }
  }
}

Judgement judge_report(std::span<const ForeignTest> targets, const RunReport& report, int wait_status) {
  const bool exited = WIFEXITED(wait_status);
  const int code = exited ? WEXITSTATUS(wait_status) : -1;
  // A clean end needs both the framework's completed report and a normal exit; a complete report
  // from a child that was later killed still counts as unclean.
  const bool ended_clean = report.complete && exited;
  const std::string ending = "the child " + platform::describe_wait_status(wait_status);

  Judgement judgement;
  judgement.results.reserve(targets.size());
  std::vector<bool> used(report.tests.size(), false);
  const ReportIndex by_name = index_report(report);
  // This is set once some target's message already says how the run ended, so no separate run-wide
  // problem is added.
  bool explained = false;
  bool any_failed = false;
  for (const ForeignTest& target : targets) {
    TestResult result;
    if (const auto index = find_reported(target, report, by_name, used)) {
      used[*index] = true;
      const ReportedTest& r = report.tests[*index];
      result.output = r.output;
      if (!r.finished) {
        result.verdict = Verdict::Failed;
        result.message = text::join_lines(r.message, ending + " while this test was running");
        explained = true;
      } else {
        result.verdict = r.verdict;
        result.message = r.message;
        // The framework's own note of a fatal signal gets the actual wait status added, unless the
        // run still ended cleanly.
        if (r.ended_run && !ended_clean) {
          result.message = text::join_lines(result.message, ending);
          explained = true;
        }
      }
    } else if (ended_clean) {
      result.verdict = Verdict::Failed;
      result.message = "the run's report has no result for this test (renamed or removed since it was listed?)";
    } else {
      result.verdict = Verdict::NotRun;
      result.message = "not reached: " + ending + " before this test started";
    }
    if (result.verdict == Verdict::Failed) any_failed = true;
    judgement.results.push_back(std::move(result));
  }

  std::string problem;
  if (!explained) {
    if (!ended_clean) {
      // A test that was not asked for may have been running (the selection
      // matched more than intended); name it rather than guess.
      std::string where = report.tests.empty() ? " before any test started" : " outside any test";
      // If several unrequested entries are unfinished, the last in report order is the one named.
      for (std::size_t i = 0; i < report.tests.size(); ++i)
        if (!used[i] && !report.tests[i].finished)
          where = " while running " + report.tests[i].suite + (report.tests[i].suite.empty() ? "" : "::") +
                  report.tests[i].test + ", which was not asked for";
      problem = ending + where;
      if (!report.complete) problem += " (its report is incomplete)";
    } else if (code != 0 && !any_failed) {
      problem = ending + " although no test failed";
    }
  }
  if (!problem.empty()) {
    for (const std::string& note : report.notes) problem = text::join_lines(problem, note);
    // A lone target absorbs the problem. A NotRun target becomes Failed with the problem as its
    // whole message, while an already failed one keeps its message with the problem added below.
    if (targets.size() == 1) {
      TestResult& only = judgement.results.front();
      only.message = only.verdict == Verdict::Failed ? text::join_lines(only.message, problem) : problem;
      only.verdict = Verdict::Failed;
    } else {
      judgement.run_problem = std::move(problem);
    }
  }
  return judgement;
}

Judgement judge_report_file(std::span<const ForeignTest> targets, const ChildRun& run, ReadReport read,
                            WrittenForm written_form) {
  RunReport report;
  if (run.report) {
    report = read(*run.report);
    adopt_written_names(report, targets, written_form);
  } else {
    report.notes.push_back("no report file was written");
  }
  // Standard error helps only when the report itself is cut off; only its last 2000 bytes are
  // kept.
  if (!report.complete && !run.err.empty()) report.notes.push_back("standard error: " + text::tail(run.err, 2000));
  return judge_report(targets, report, run.wait_status);
}

}  // namespace harness::foreign
