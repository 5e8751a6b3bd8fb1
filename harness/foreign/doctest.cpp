/*
 * Drives doctest executables: the listing is an XML file the child writes, each run gets include
 * and exclude filters over test name, suite and source file, and results come back through the
 * same XML reporter's file. doctest's wildcards have no escape, so pattern_for widens a literal
 * '*' to '?'. filters_select emulates the child's filtering, and filters_for_names adds exclusions
 * until that emulation selects exactly the targets. Large batches first try a prefix cover of
 * their names. read_report walks each TestCase with collect for failures, then takes the verdict
 * from OverallResultsAsserts, adding reasons the XML leaves unstated.
 */
#include "harness/foreign/doctest.hpp"

#include <optional>
#include <unordered_set>
#include <utility>

#include "harness/foreign/cover.hpp"
#include "harness/foreign/text.hpp"
#include "harness/support/glob.hpp"
#include "harness/foreign/xml.hpp"

namespace harness::foreign::doctest {
namespace {

// An empty pattern list matches nothing, which filters_select relies on for exclusions.
bool matches_any(const std::vector<std::string>& patterns, std::string_view text) {
  for (const std::string& p : patterns)
    if (support::glob_matches(text, p)) return true;
  return false;
}

// The inverse of split_filter: {"a,b", "c"} becomes "a\,b,c", so a comma inside a pattern is not
// read as a separator.
std::string joined_value(const std::vector<std::string>& patterns) {
  std::string value;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    if (i != 0) value += ',';
    for (const char c : patterns[i]) {
      if (c == ',' || c == '\\') value += '\\';
      value += c;
    }
  }
  return value;
}

std::string body(const xml::Element& e) { return std::string(text::trim(e.text)); }

std::string place_of(const xml::Element& e) {
  std::string place(e.attribute("filename"));
  if (e.has_attribute("line")) place += ":" + std::string(e.attribute("line"));
  return place.empty() ? place : place + ": ";
}

struct Walk {
  std::size_t element;
  std::string subcases;  // "outer / inner" for elements inside subcases
};

// Only direct Info children of the failing element are attached, each on its own "logged:" line.
std::string infos_of(const xml::Document& doc, const xml::Element& e) {
  std::string out;
  for (const std::size_t c : e.children)
    if (doc.at(c).name == "Info") out += "\nlogged: " + body(doc.at(c));
  return out;
}

// Only the first child with the name counts. None gives an empty string, which the exception check
// in collect reads as no exception.
std::string child_text(const xml::Document& doc, const xml::Element& e, std::string_view name) {
  for (const std::size_t c : e.children)
    if (doc.at(c).name == name) return body(doc.at(c));
  return {};
}

// The failures inside a test case, in report order.
void collect(const xml::Document& doc, const xml::Element& test_case, ReportedTest& r) {
  std::vector<std::string> failures;
  std::vector<Walk> stack;
  // Reverse push and pop from the back give document order without recursion, however deep
  // subcases nest.
  for (auto c = test_case.children.rbegin(); c != test_case.children.rend(); ++c) stack.push_back({*c, {}});
  while (!stack.empty()) {
    const Walk walk = std::move(stack.back());
    stack.pop_back();
    const xml::Element& e = doc.at(walk.element);
    std::string failure;
    if (e.name == "SubCase") {
      const std::string path = walk.subcases.empty() ? std::string(e.attribute("name"))
                                                     : walk.subcases + " / " + std::string(e.attribute("name"));
      for (auto c = e.children.rbegin(); c != e.children.rend(); ++c) stack.push_back({*c, path});
      continue;
    }
    if (e.name == "Expression" && e.attribute("success") == "false") {
      const std::string type(e.attribute("type"));
      // For a failed CHECK( a == b ) at t.cpp:4 this gives "t.cpp:4: CHECK( a == b ) is NOT
      // correct!\n  values: CHECK( 1 == 2 )".
      failure = place_of(e) + type + "( " + child_text(doc, e, "Original") + " ) is NOT correct!\n  values: " + type +
                "( " + child_text(doc, e, "Expanded") + " )";
      const std::string exception = child_text(doc, e, "Exception");
      if (!exception.empty()) failure += "\n  threw exception: " + exception;
      failure += infos_of(doc, e);
    } else if (e.name == "Message" && (e.attribute("type") == "ERROR" || e.attribute("type") == "FATAL ERROR")) {
      failure = place_of(e) + child_text(doc, e, "Text") + infos_of(doc, e);
    } else if (e.name == "Exception") {
      // Only an exception marked crash="true" sets ended_run; neither kind gets a file and line
      // prefix.
      if (e.attribute("crash") == "true") {
        failure = "crashed: " + body(e);
        r.ended_run = true;
      } else {
        failure = "unexpected exception: " + body(e);
      }
    } else {
      continue;
    }
    // The subcase path goes in front: "in subcase a / b: ...".
    if (!walk.subcases.empty()) failure = "in subcase " + walk.subcases + ": " + failure;
    failures.push_back(std::move(failure));
  }
  r.message = text::join(failures, "\n\n");
}

}  // namespace

ListingStep listing_step(const std::string& report_path) {
  // The dt- prefixed options work whether or not the executable was built
  // with DOCTEST_CONFIG_NO_UNPREFIXED_OPTIONS. --no-skip lists the
  // skip-decorated tests too, marked skipped="true".
  return {{"--dt-list-test-cases", "--dt-reporters=xml", "--dt-no-skip=true", "--dt-no-version=true",
           "--dt-out=" + report_path},
          true};
}

std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view xml_text) {
  const xml::Document doc = xml::parse(xml_text);
  // The listing must be whole: a truncated file is refused with the parser's problem text, while
  // read_report keeps partial results.
  if (!doc.complete) return std::unexpected("malformed doctest listing: " + doc.problem);
  if (doc.root().name != "doctest")
    return std::unexpected("malformed doctest listing: root element <" + doc.root().name + ">, expected <doctest>");
  std::vector<ForeignTest> tests;
  // Only direct TestCase children of the root are tests; anything else there is skipped.
  for (const std::size_t c : doc.root().children) {
    const xml::Element& e = doc.at(c);
    if (e.name != "TestCase") continue;
    if (!e.has_attribute("name")) return std::unexpected("malformed doctest listing: a <TestCase> without a name");
    // The XML writer escapes control characters and bad UTF-8; the filters
    // need the bytes themselves.
    ForeignTest t;
    t.suite = from_xml_writer_form(e.attribute("testsuite"));
    t.test = from_xml_writer_form(e.attribute("name"));
    // Suite "math" with test "add" gives "math::add"; with no suite the name is the test alone.
    t.name = t.suite.empty() ? t.test : t.suite + "::" + t.test;
    t.ignored = e.attribute("skipped") == "true";
    t.file = e.attribute("filename");
    // A missing line keeps the default, while one that is present but unparsable fails the whole
    // listing.
    if (e.has_attribute("line")) {
      const auto line = text::parse_line_number(e.attribute("line"));
      if (!line) return std::unexpected("malformed doctest listing: bad line number of " + t.name);
      t.line = *line;
    }
    tests.push_back(std::move(t));
  }
  return tests;
}

std::string pattern_for(std::string_view text_in) {
  std::string pattern(text_in);
  // A '?' matches the literal '*' as one character, but the pattern then also matches other names:
  // "a*b" becomes "a?b", which also takes "axb". The exclusions in filters_for_names keep such
  // extras out.
  for (char& c : pattern)
    if (c == '*' || c == '?') c = '?';
  return pattern;
}

std::vector<std::string> split_filter(std::string_view value) {
  // As doctest's parseCommaSepArgs: "\," and "\\" are escapes, a backslash
  // before anything else stays, empty pieces are dropped.
  std::vector<std::string> pieces;
  std::string current;
  bool backslash = false;
  for (const char c : value) {
    // A held backslash disappears before ',' or '\\', and is kept as a literal backslash before
    // anything else.
    if (backslash) {
      backslash = false;
      if (c == ',' || c == '\\') {
        current += c;
        continue;
      }
      current += '\\';
    }
    if (c == '\\') {
      backslash = true;
    } else if (c == ',') {
      // Empty pieces, from a leading comma or ",,", are dropped.
      if (!current.empty()) pieces.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  // A trailing lone backslash is kept: "a\,b,,c\" splits into "a,b" and "c\".
  if (backslash) current += '\\';
  if (!current.empty()) pieces.push_back(std::move(current));
  return pieces;
}

bool filters_select(const Filters& filters, const ForeignTest& test) {
  // An empty positive filter lets everything through; an empty exclusion
  // keeps nothing out.
  const auto passes = [](const std::vector<std::string>& patterns, std::string_view text) {
    return patterns.empty() || matches_any(patterns, text);
  };
  // Test-case filters test the name, suite filters the suite, which is empty for an unsuited test,
  // and file exclusions the file; no positive file filter is emulated.
  return passes(filters.test_case, test.test) && !matches_any(filters.test_case_exclude, test.test) &&
         passes(filters.test_suite, test.suite) && !matches_any(filters.test_suite_exclude, test.suite) &&
         !matches_any(filters.source_file_exclude, test.file);
}

namespace {

std::expected<Filters, std::string> filters_for_names(std::span<const ForeignTest> targets,
                                                      std::span<const ForeignTest> listing,
                                                      std::vector<std::string> names);

std::string identity(const ForeignTest& t) {
  // Name, suite, file and line joined by NUL bytes, so two tests that share a name but are listed
  // at different places stay distinct.
  return t.suite + '\0' + t.test + '\0' + t.file + '\0' + std::to_string(t.line);
}

// The test-case filter of a batch as a few name prefixes, when the batch
// is most of the tests with those prefixes; nothing when it would be many.
std::optional<std::vector<std::string>> covering_names(std::span<const ForeignTest> targets,
                                                       std::span<const ForeignTest> listing) {
  // There is no count check, unlike the Catch2 cover: every test sharing a target's name is
  // wanted, and whatever else the prefixes take in is excluded afterwards.
  std::unordered_set<std::string_view> wanted_names;
  for (const ForeignTest& t : targets) wanted_names.insert(t.test);
  std::vector<std::string> keys;
  std::vector<bool> wanted;
  for (const ForeignTest& t : listing) {
    // Keys are already patterns, so a whole piece is the pattern for that name, and a prefix is
    // the start of one.
    keys.push_back(pattern_for(t.test));
    wanted.push_back(wanted_names.contains(t.test));
  }
  const std::vector<CoverPart> parts = prefix_cover(keys, wanted);
  if (parts.size() > kMaxCoverParts) return std::nullopt;
  std::vector<std::string> patterns;
  for (const CoverPart& part : parts)
    patterns.push_back(part.whole ? keys[part.test] : keys[part.test].substr(0, part.length) + "*");
  return patterns;
}

}  // namespace

std::expected<Filters, std::string> filters_for(std::span<const ForeignTest> targets,
                                                std::span<const ForeignTest> listing) {
  if (targets.empty()) return std::unexpected("no test to select");
  // Large batches first try prefixes of their names; the exclusions below
  // then keep out whatever else those take in.
  if (targets.size() >= kCoverFrom) {
    if (auto names = covering_names(targets, listing)) {
      // If the cover's extras cannot all be excluded, the batch falls back to exact names instead
      // of failing.
      auto filters = filters_for_names(targets, listing, std::move(*names));
      if (filters) return filters;
    }
  }
  std::vector<std::string> names;
  // Exact-name patterns are still widened by pattern_for, so other tests may match and need
  // excluding.
  for (const ForeignTest& t : targets) names.push_back(pattern_for(t.test));
  return filters_for_names(targets, listing, std::move(names));
}

namespace {

std::expected<Filters, std::string> filters_for_names(std::span<const ForeignTest> targets,
                                                      std::span<const ForeignTest> listing,
                                                      std::vector<std::string> names) {
  Filters filters;
  filters.test_case = std::move(names);
  bool one_suite = true;
  bool any_unsuited = false;
  for (const ForeignTest& t : targets) {
    // one_suite means every target shares the first one's suite; any_unsuited means some target
    // has none.
    one_suite = one_suite && t.suite == targets.front().suite;
    any_unsuited = any_unsuited || t.suite.empty();
  }
  // "?*" needs at least one character, so it keeps out every named suite and still lets unsuited
  // tests through. A mix of suited and unsuited targets gets no suite filter, since split_filter
  // drops the empty piece an unsuited test would need.
  if (one_suite && targets.front().suite.empty()) {
    filters.test_suite_exclude.push_back("?*");  // any suite with a name
  } else if (!any_unsuited) {
    std::unordered_set<std::string> suites;
    for (const ForeignTest& t : targets)
      if (suites.insert(t.suite).second) filters.test_suite.push_back(pattern_for(t.suite));
  }
  std::unordered_set<std::string> target_ids;
  for (const ForeignTest& t : targets) target_ids.insert(identity(t));
  const auto is_target = [&](const ForeignTest& test) { return target_ids.contains(identity(test)); };
  const auto keeps_targets = [&](const Filters& f) {
    for (const ForeignTest& t : targets)
      if (!filters_select(f, t)) return false;
    return true;
  };
  // Accepted exclusions stay in filters, so each later listed test is checked against all of them
  // and may already be out.
  for (const ForeignTest& other : listing) {
    if (is_target(other) || !filters_select(filters, other)) continue;
    // Out by name, else by file, else by suite: the first that keeps every target.
    std::vector<Filters> tries(3, filters);
    tries[0].test_case_exclude.push_back(pattern_for(other.test));
    // With no file, or no suite, that try remains an unchanged copy that still selects other and
    // is passed over.
    if (!other.file.empty()) tries[1].source_file_exclude.push_back(pattern_for(other.file));
    if (!other.suite.empty()) tries[2].test_suite_exclude.push_back(pattern_for(other.suite));
    bool excluded = false;
    for (Filters& f : tries) {
      // Example: target x in a.cpp and other x in b.cpp, both unsuited. Excluding the name x would
      // also drop the target, so the exclusion of the file b.cpp is taken.
      if (filters_select(f, other) || !keeps_targets(f)) continue;
      filters = std::move(f);
      excluded = true;
      break;
    }
    // For example a second test with a target's name, file and suite, differing only in line,
    // cannot be kept out by any of the three.
    if (!excluded)
      return std::unexpected("cannot select " + targets.front().name + " without " + other.name + " (" + other.file +
                             ":" + std::to_string(other.line) +
                             "): doctest filters by name, suite and file, not by line, and its wildcards have no escape");
  }
  return filters;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path) {
  auto filters = filters_for(targets, listing);
  if (!filters) return std::unexpected(std::move(filters).error());
  // Each list is written with joined_value, so commas inside patterns survive the child's comma
  // splitting.
  std::vector<std::string> args{"--dt-test-case=" + joined_value(filters->test_case)};
  if (!filters->test_case_exclude.empty())
    args.push_back("--dt-test-case-exclude=" + joined_value(filters->test_case_exclude));
  if (!filters->test_suite.empty()) args.push_back("--dt-test-suite=" + joined_value(filters->test_suite));
  if (!filters->test_suite_exclude.empty())
    args.push_back("--dt-test-suite-exclude=" + joined_value(filters->test_suite_exclude));
  if (!filters->source_file_exclude.empty())
    args.push_back("--dt-source-file-exclude=" + joined_value(filters->source_file_exclude));
  // Case-sensitive, as the emulation above assumes; --no-skip because the
  // caller decides whether skip-decorated tests run.
  for (const char* option : {"--dt-case-sensitive=true", "--dt-no-skip=true", "--dt-reporters=xml",
                             "--dt-no-version=true", "--dt-order-by=file"})
    args.emplace_back(option);
  args.push_back("--dt-out=" + report_path);
  return args;
}

RunReport read_report(std::string_view xml_text) {
  RunReport report;
  const xml::Document doc = xml::parse(xml_text);
  // No root, or another root, gives a report with no tests.
  if (!doc.has_root() || doc.root().name != "doctest") return report;
  report.complete = doc.complete;
  for (const std::size_t s : doc.root().children) {
    const xml::Element& suite = doc.at(s);
    if (suite.name != "TestSuite") continue;
    for (const std::size_t c : suite.children) {
      const xml::Element& test_case = doc.at(c);
      if (test_case.name != "TestCase") continue;
      ReportedTest r;
      // The suite comes from the enclosing TestSuite element, not from the test case.
      r.suite = suite.attribute("name");
      r.test = test_case.attribute("name");
      r.file = test_case.attribute("filename");
      r.line = text::parse_line_number(test_case.attribute("line")).value_or(0);
      r.finished = test_case.closed;
      // A skipped test is recorded as such without collecting failures or reading a verdict.
      if (test_case.attribute("skipped") == "true") {
        r.verdict = Verdict::Skipped;
        r.message = "doctest skipped it";
        report.tests.push_back(std::move(r));
        continue;
      }
      collect(doc, test_case, r);
      const xml::Element* overall = nullptr;
      for (const std::size_t d : test_case.children)
        if (doc.at(d).name == "OverallResultsAsserts") overall = &doc.at(d);
      if (overall) r.verdict = overall->attribute("test_case_success") == "true" ? Verdict::Passed : Verdict::Failed;
      if (r.finished && !overall) r.message = text::join_lines(r.message, "the report has no overall result");
      // Failures whose reason the XML leaves to the reader.
      const std::string_view failed_checks = overall ? overall->attribute("failures") : "";
      // A failed test with expected_failures gets the count of checks it did fail, e.g. "failed 3
      // checks, not exactly its expected_failures(2)".
      if (r.finished && r.verdict == Verdict::Failed && overall && overall->has_attribute("expected_failures")) {
        // doctest writes the count on the overall result, not the test case.
        // A test that fails with it failed some other number of checks.
        r.message = text::join_lines(r.message, "failed " + std::string(failed_checks) +
                                                    " checks, not exactly its expected_failures(" +
                                                    std::string(overall->attribute("expected_failures")) + ")");
      } else if (r.finished && r.verdict == Verdict::Failed && r.message.empty()) {
        // A should_fail test that passed comes out failed, so the reason is supplied here.
        if (test_case.attribute("should_fail") == "true")
          r.message = "passed, but is decorated should_fail";
        else if (failed_checks == "0")
          // No failed check, no exception: doctest's one reason left is the
          // timeout decorator, which its XML never states (nor the limit,
          // when it is below about 1e-5 s).
          r.message = test_case.has_attribute("timeout")
                          ? "took longer than its timeout decorator allows (" +
                                std::string(test_case.attribute("timeout")) + " s)"
                          : "took longer than its timeout decorator allows";
        else
          r.message = "failed without a failure message";
      }
      if (r.verdict == Verdict::Passed) r.message.clear();  // expected failures (may_fail, should_fail)
      report.tests.push_back(std::move(r));
    }
  }
  return report;
}

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run) {
  // Names are put in the XML writer's form without trimming, unlike Catch2's written_name.
  return judge_report_file(targets, run, &read_report, xml_writer_form);
}

}  // namespace harness::foreign::doctest
