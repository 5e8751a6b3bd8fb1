#include "harness/foreign/gtest.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "harness/foreign/cover.hpp"
#include "harness/foreign/text.hpp"
#include "harness/support/glob.hpp"
#include "harness/foreign/xml.hpp"

namespace harness::foreign::gtest {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return pieces;
    start = at + 1;
  }
}

bool any_pattern_matches(std::string_view patterns, std::string_view name) {
  for (const std::string_view pattern : split(patterns, ':'))
    if (support::glob_matches(name, pattern)) return true;
  return false;
}

// The XML report's value for a failure or skip: the element's text (CDATA),
// else its message attribute.
std::string element_message(const xml::Element& element) {
  std::string_view body = element.text;
  if (text::trim(body).empty()) body = element.attribute("message");
  return std::string(text::trim(body));
}

// A skip message is "file:line\nreason"; the reason alone is wanted.
std::string skip_reason(std::string_view message) {
  const std::size_t newline = message.find('\n');
  if (newline == std::string_view::npos) return {};
  return std::string(text::trim(message.substr(newline + 1)));
}

constexpr std::string_view kRun = "[ RUN      ] ";
constexpr std::string_view kOk = "[       OK ] ";
constexpr std::string_view kFailed = "[  FAILED  ] ";
constexpr std::string_view kSkipped = "[  SKIPPED ] ";
constexpr std::string_view kSuiteFailure = ": SetUpTestSuite or TearDownTestSuite";

// Where `marker` + `name` stands in `line` followed by the end of the line,
// " (" (the time) or ", where " (a parameter); npos when it does not.
std::size_t find_end_marker(std::string_view line, std::string_view marker, std::string_view name) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = line.find(marker, from);
    if (at == std::string_view::npos) return at;
    const std::string_view rest = line.substr(at + marker.size());
    if (rest.starts_with(name)) {
      const std::string_view after = rest.substr(name.size());
      if (after.empty() || after.starts_with(" (") || after.starts_with(", where ")) return at;
    }
    from = at + 1;
  }
}

}  // namespace

ListingStep listing_step(const std::string& report_path) {
  // The filter overrides a GTEST_FILTER the environment may hold.
  return {{"--gtest_list_tests", "--gtest_filter=*", "--gtest_output=xml:" + report_path}, true};
}

ListingStep console_listing_step() { return {{"--gtest_list_tests", "--gtest_filter=*"}, false}; }

namespace {

// Whether the console form gives `name` for sure: identifiers and the
// slashes of parameterised and typed names. Anything else (spaces, '#',
// '.') may be read as another name, and the XML listing is asked instead.
bool console_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && c != '/') return false;
  }
  return true;
}

// A name, and the parameter comment GoogleTest may print after it.
std::string_view before_comment(std::string_view line) {
  const std::size_t comment = line.find("  # ");
  return comment == std::string_view::npos ? line : line.substr(0, comment);
}

}  // namespace

std::optional<std::vector<ForeignTest>> parse_console_listing(std::string_view out) {
  std::vector<ForeignTest> tests;
  std::optional<std::string> suite;
  for (const std::string_view line : text::lines(out)) {
    if (line.starts_with("  ")) {
      const std::string_view name = before_comment(line.substr(2));
      if (!suite || !console_name(name)) return std::nullopt;
      ForeignTest t;
      t.suite = *suite;
      t.test = name;
      t.name = t.suite + "::" + t.test;
      t.ignored = is_disabled(t.suite, t.test);
      tests.push_back(std::move(t));
      continue;
    }
    // gtest_main's banner comes first; any other line is not the listing's.
    if (!suite && tests.empty() && line.starts_with("Running main() from ")) continue;
    const std::string_view head = before_comment(line);
    if (!head.ends_with('.') || !console_name(head.substr(0, head.size() - 1))) return std::nullopt;
    suite = std::string(head.substr(0, head.size() - 1));
  }
  // Nothing printed may be a program that is not GoogleTest's at all: its
  // XML listing (a file it must write) tells.
  if (tests.empty()) return std::nullopt;
  return tests;
}

bool is_disabled(std::string_view suite, std::string_view test) {
  constexpr std::string_view kDisabled = "DISABLED_*:*/DISABLED_*";
  return any_pattern_matches(kDisabled, suite) || any_pattern_matches(kDisabled, test);
}

std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view xml_text) {
  const xml::Document doc = xml::parse(xml_text);
  if (!doc.complete) return std::unexpected("malformed GoogleTest listing: " + doc.problem);
  if (doc.root().name != "testsuites")
    return std::unexpected("malformed GoogleTest listing: root element <" + doc.root().name + ">, expected <testsuites>");
  std::vector<ForeignTest> tests;
  for (const std::size_t s : doc.root().children) {
    const xml::Element& suite = doc.at(s);
    if (suite.name != "testsuite") continue;
    if (!suite.has_attribute("name")) return std::unexpected("malformed GoogleTest listing: a <testsuite> without a name");
    for (const std::size_t c : suite.children) {
      const xml::Element& test = doc.at(c);
      if (test.name != "testcase") continue;
      if (!test.has_attribute("name"))
        return std::unexpected("malformed GoogleTest listing: a <testcase> without a name in " +
                               std::string(suite.attribute("name")));
      ForeignTest t;
      t.suite = suite.attribute("name");
      t.test = test.attribute("name");
      t.name = t.suite + "::" + t.test;
      t.ignored = is_disabled(t.suite, t.test);
      t.file = test.attribute("file");
      if (test.has_attribute("line")) {
        const auto line = text::parse_line_number(test.attribute("line"));
        if (!line) return std::unexpected("malformed GoogleTest listing: bad line number of " + t.suite + "." + t.test);
        t.line = *line;
      }
      tests.push_back(std::move(t));
    }
  }
  return tests;
}

std::string pattern_for(std::string_view full_name) {
  std::string pattern(full_name);
  for (char& c : pattern)
    if (c == '*' || c == '?' || c == ':' || c == '-') c = '?';
  return pattern;
}

bool filter_selects(std::string_view filter, std::string_view full_name) {
  // Everything after the first '-' is the negative half; a filter that is
  // only negative selects everything else.
  const std::size_t dash = filter.find('-');
  std::string_view positive = filter.substr(0, dash);
  if (dash != std::string_view::npos && positive.empty()) positive = "*";
  if (!any_pattern_matches(positive, full_name)) return false;
  return dash == std::string_view::npos || !any_pattern_matches(filter.substr(dash + 1), full_name);
}

namespace {

// A batch's filter as a few name prefixes, when they pick out exactly the
// batch from the listing; nothing when they do not, or would be many.
std::optional<std::string> covering_filter(std::span<const ForeignTest> targets, std::span<const ForeignTest> listing) {
  std::unordered_set<std::string> wanted_names;
  for (const ForeignTest& t : targets) wanted_names.insert(full_name(Framework::Gtest, t));
  std::vector<std::string> names;
  std::vector<std::string> keys;
  std::vector<bool> wanted;
  for (const ForeignTest& t : listing) {
    names.push_back(full_name(Framework::Gtest, t));
    keys.push_back(pattern_for(names.back()));
    wanted.push_back(wanted_names.contains(names.back()));
  }
  if (static_cast<std::size_t>(std::count(wanted.begin(), wanted.end(), true)) != wanted_names.size()) return std::nullopt;
  const std::vector<CoverPart> parts = prefix_cover(keys, wanted);
  if (parts.size() > kMaxCoverParts) return std::nullopt;
  std::vector<std::string> patterns;
  for (const CoverPart& part : parts)
    patterns.push_back(part.whole ? keys[part.test] : keys[part.test].substr(0, part.length) + "*");
  for (std::size_t i = 0; i < names.size(); ++i) {
    bool selected = false;
    for (const std::string& pattern : patterns) selected = selected || support::glob_matches(names[i], pattern);
    if (selected != wanted[i]) return std::nullopt;
  }
  return text::join(patterns, ":");
}

}  // namespace

std::expected<std::string, std::string> filter_for(std::span<const ForeignTest> targets,
                                                   std::span<const ForeignTest> listing) {
  if (targets.empty()) return std::unexpected("no test to select");
  if (targets.size() >= kCoverFrom)
    if (auto covered = covering_filter(targets, listing)) return std::move(*covered);
  std::unordered_set<std::string> wanted;
  std::vector<std::string> positives;
  // A pattern without wildcards matches its own name only: just those with
  // wildcards are checked against the listing, which keeps a batch of
  // thousands of plain names cheap.
  std::vector<std::string> wild;
  for (const ForeignTest& t : targets) {
    std::string name = full_name(Framework::Gtest, t);
    positives.push_back(pattern_for(name));
    if (positives.back() != name) wild.push_back(positives.back());
    wanted.insert(std::move(name));
  }
  std::vector<std::string> negatives;
  if (!wild.empty()) {
    for (const ForeignTest& other : listing) {
      const std::string name = full_name(Framework::Gtest, other);
      if (wanted.contains(name)) continue;
      bool matched = false;
      for (const std::string& pattern : wild) matched = matched || support::glob_matches(name, pattern);
      if (!matched) continue;
      const std::string negative = pattern_for(name);
      if (negative != name) {
        for (const std::string& w : wanted)
          if (support::glob_matches(w, negative))
            return std::unexpected("cannot select " + w + " without " + name +
                                   ": --gtest_filter has no escapes and the names differ only in *?:- characters");
      }
      negatives.push_back(negative);
    }
  }
  std::string filter = text::join(positives, ":");
  if (!negatives.empty()) filter += "-" + text::join(negatives, ":");
  return filter;
}

std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path) {
  auto filter = filter_for(targets, listing);
  if (!filter) return std::unexpected(std::move(filter).error());
  // Each flag that could come from a GTEST_* variable and change what runs
  // or how the console reads is set on the command line, which wins.
  std::vector<std::string> args{
      "--gtest_filter=" + *filter,
      "--gtest_also_run_disabled_tests=1",
      "--gtest_brief=0",
      "--gtest_color=no",
      "--gtest_shuffle=0",
      "--gtest_repeat=1",
      "--gtest_fail_fast=0",
      "--gtest_break_on_failure=0",
      "--gtest_throw_on_failure=0",
  };
  if (!report_path.empty()) args.insert(args.begin() + 2, "--gtest_output=xml:" + report_path);
  return args;
}

RunReport read_report(std::string_view xml_text) {
  RunReport report;
  const xml::Document doc = xml::parse(xml_text);
  // The file is written in one go at the end of the run: anything less
  // than a whole document is not to be relied on.
  if (!doc.complete || doc.root().name != "testsuites") return report;
  report.complete = true;
  for (const std::size_t s : doc.root().children) {
    const xml::Element& suite = doc.at(s);
    if (suite.name != "testsuite") continue;
    for (const std::size_t c : suite.children) {
      const xml::Element& test = doc.at(c);
      if (test.name != "testcase") continue;
      ReportedTest r;
      r.suite = suite.attribute("name");
      r.test = test.attribute("name");
      r.file = test.attribute("file");
      r.line = text::parse_line_number(test.attribute("line")).value_or(0);
      r.finished = true;
      std::vector<std::string> failures;
      std::optional<std::string> skipped;
      for (const std::size_t d : test.children) {
        const xml::Element& detail = doc.at(d);
        if (detail.name == "failure") failures.push_back(element_message(detail));
        if (detail.name == "skipped") skipped = skip_reason(element_message(detail));
      }
      if (!failures.empty()) {
        r.verdict = Verdict::Failed;
        r.message = text::join(failures, "\n\n");
      } else if (skipped || test.attribute("result") == "skipped") {
        r.verdict = Verdict::Skipped;
        r.message = skipped.value_or("");
      } else if (test.attribute("status") == "notrun") {
        r.verdict = Verdict::Skipped;
        r.message = "disabled";
      } else {
        r.verdict = Verdict::Passed;
      }
      report.tests.push_back(std::move(r));
    }
  }
  return report;
}

RunReport read_console(std::span<const ForeignTest> targets, std::string_view out) {
  RunReport report;
  std::vector<std::string> names;
  for (const ForeignTest& t : targets) names.push_back(full_name(Framework::Gtest, t));
  // The targets of each name, in order, for batches of thousands.
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_name;
  for (std::size_t i = names.size(); i-- > 0;) by_name[names[i]].push_back(i);
  std::optional<std::size_t> open;  // index into targets
  std::string block;
  std::vector<std::string_view> listed;  // failed or skipped, outside any test: the closing summary's lists
  for (const std::string_view line : text::lines(out)) {
    if (!open) {
      if (line.starts_with(kFailed) || line.starts_with(kSkipped)) listed.push_back(line);
      if (const std::size_t at = line.find(kRun); at != std::string_view::npos) {
        const auto found = by_name.find(line.substr(at + kRun.size()));
        if (found != by_name.end() && !found->second.empty()) {
          open = found->second.back();
          found->second.pop_back();
          block.clear();
        }
        continue;
      }
      if (line.starts_with(kFailed) && line.ends_with(kSuiteFailure)) report.notes.emplace_back(line);
      if (line.starts_with("[==========] ") && line.find(" ran.") != std::string_view::npos) report.complete = true;
      continue;
    }
    const std::string& name = names[*open];
    std::optional<Verdict> verdict;
    std::size_t at = std::string_view::npos;
    if ((at = find_end_marker(line, kOk, name)) != std::string_view::npos)
      verdict = Verdict::Passed;
    else if ((at = find_end_marker(line, kFailed, name)) != std::string_view::npos)
      verdict = Verdict::Failed;
    else if ((at = find_end_marker(line, kSkipped, name)) != std::string_view::npos)
      verdict = Verdict::Skipped;
    if (!verdict) {
      block += line;
      block += '\n';
      continue;
    }
    block += line.substr(0, at);  // output that lacked its final newline
    ReportedTest r;
    r.suite = targets[*open].suite;
    r.test = targets[*open].test;
    r.finished = true;
    r.verdict = *verdict;
    r.output = block;
    if (*verdict == Verdict::Failed) r.message = std::string(text::trim(block));
    if (*verdict == Verdict::Skipped) {
      // "file:line: Skipped" then the reason, up to the end marker.
      const std::size_t mark = block.rfind(": Skipped\n");
      if (mark != std::string::npos) r.message = std::string(text::trim(std::string_view(block).substr(mark + 10)));
    }
    report.tests.push_back(std::move(r));
    open.reset();
  }
  // The summary is the framework's own word, printed after every test:
  // a pass it lists as failed or skipped came from a marker the test
  // printed itself.
  for (ReportedTest& r : report.tests) {
    if (r.verdict != Verdict::Passed) continue;
    const std::string name = r.suite + "." + r.test;
    for (const std::string_view line : listed) {
      if (find_end_marker(line, kFailed, name) != 0 && find_end_marker(line, kSkipped, name) != 0) continue;
      r.verdict = Verdict::Failed;
      r.message = "GoogleTest's summary does not count this test as passed: " + std::string(line);
    }
  }
  if (open) {
    ReportedTest r;
    r.suite = targets[*open].suite;
    r.test = targets[*open].test;
    r.finished = false;
    r.output = block;
    r.message = std::string(text::trim(block));
    report.tests.push_back(std::move(r));
    report.complete = false;
  }
  return report;
}

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run) {
  RunReport console = read_console(targets, run.out);
  if (run.report) {
    RunReport report = read_report(*run.report);
    if (report.complete) {
      // The file has the verdicts; the console has what each test printed.
      std::unordered_map<std::string, const ReportedTest*> printed;
      for (const ReportedTest& c : console.tests) printed[c.suite + '\0' + c.test] = &c;
      for (ReportedTest& r : report.tests)
        if (const auto found = printed.find(r.suite + '\0' + r.test); found != printed.end()) r.output = found->second->output;
      report.notes = std::move(console.notes);
      return judge_report(targets, report, run.wait_status);
    }
  }
  return judge_report(targets, console, run.wait_status);
}

}  // namespace harness::foreign::gtest
