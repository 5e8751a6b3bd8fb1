/*
 * Drives Catch2 v2 test executables: it parses the names-only listing into tests, builds a command
 * line whose filter names exactly the wanted batch, and reads back the XML report the child wrote.
 * The listing comes as two outputs, every test and then the hidden ones, and the hidden ones are
 * marked ignored. filter_for first tries a short prefix cover for large batches, else escapes each
 * name with pattern_for. Both paths check the filter with pattern_selects, which mimics how Catch2
 * compares names, and refuse a filter that would also pick another listed test. read_report walks
 * each TestCase depth-first with collect to gather failures, then takes the verdict from its
 * OverallResult.
 */
#include "harness/foreign/catch2.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "harness/foreign/cover.hpp"
#include "harness/foreign/text.hpp"
#include "harness/foreign/xml.hpp"

namespace harness::foreign::catch2 {
namespace {

// ASCII only: bytes outside A to Z, including those of multibyte UTF-8, are left as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Catch2's normalisation of names and patterns: lower case, trimmed.
std::string normalise(std::string_view text) {
  // Trimming comes before lower-casing, so only surrounding whitespace goes: "  Foo Bar " becomes
  // "foo bar".
  std::string out(text::trim(text));
  for (char& c : out) c = lower(c);
  return out;
}

// The pattern as Catch2 holds it once the escapes are removed: a name
// starting with the exclusion prefix gets an upper-case E, which the
// case-sensitive prefix test misses and the case-blind match ignores.
std::string token_for(std::string_view name) {
  std::string token(name);
  // For example "exclude:slow" becomes "Exclude:slow"; only the first byte changes, so the length
  // and every later character stay the same.
  if (token.starts_with("exclude:")) token[0] = 'E';
  return token;
}

// "name\t@file:line" (a name starting with '#' comes in double quotes).
std::expected<ForeignTest, std::string> parse_listing_line(std::string_view line) {
  const std::size_t at = line.rfind("\t@");
  if (at == std::string_view::npos) return std::unexpected("no location in `" + std::string(line) + "`");
  std::string_view name = line.substr(0, at);
  const std::string_view place = line.substr(at + 2);
  // The last colon splits file from line number, so a path that holds colons of its own keeps them
  // whole.
  const std::size_t colon = place.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected("bad location in `" + std::string(line) + "`");
  const auto number = text::parse_line_number(place.substr(colon + 1));
  if (!number) return std::unexpected("bad line number in `" + std::string(line) + "`");
  // Only a quoted name starting with '#' loses its quotes: "\"#tag\"" becomes "#tag", while other
  // quoted names keep them.
  if (name.size() >= 3 && name.starts_with("\"#") && name.ends_with('"')) name = name.substr(1, name.size() - 2);
  if (name.empty()) return std::unexpected("empty test name in `" + std::string(line) + "`");
  ForeignTest t;
  // name and test are the same text, since this listing carries no suite.
  t.name = name;
  t.test = name;
  t.file = place.substr(0, colon);
  t.line = *number;
  return t;
}

std::expected<std::vector<ForeignTest>, std::string> parse_names(std::string_view output) {
  std::vector<ForeignTest> tests;
  for (std::string_view line : text::lines(output)) {
    // A CR left by CRLF output is dropped before the suffix checks below.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // What the program prints around Catch2's listing (a main's banner)
    // has no location: not a test.
    if (line.empty() || line.find("\t@") == std::string_view::npos) continue;
    // One located line that fails to parse ends the whole parse with its error; it is not skipped.
    auto test = parse_listing_line(line);
    if (!test) return std::unexpected(std::move(test).error());
    tests.push_back(std::move(*test));
  }
  return tests;
}

std::string place_of(const xml::Element& e) {
  std::string place(e.attribute("filename"));
  if (e.has_attribute("line")) place += ":" + std::string(e.attribute("line"));
  // Gives "file:line: " as a failure prefix, "file: " without a line, and nothing when there is
  // neither, so a message never starts with a bare separator.
  return place.empty() ? place : place + ": ";
}

std::string body(const xml::Element& e) { return std::string(text::trim(e.text)); }

// The text of the first child named `name`.
std::string child_text(const xml::Document& doc, const xml::Element& e, std::string_view name) {
  // Only the first child with the name counts; none gives an empty string.
  for (const std::size_t c : e.children)
    if (doc.at(c).name == name) return body(doc.at(c));
  return {};
}

// One pending element of the walk, with the section path it sits under.
struct Walk {
  std::size_t element;
  std::string sections;  // "outer / inner" for elements inside sections
};

// The failures inside a test case, in report order, each with the INFO
// messages logged before it and the sections it happened in.
void collect(const xml::Document& doc, const xml::Element& test_case, ReportedTest& r) {
  std::vector<std::string> failures;
  std::vector<std::string> infos;
  std::vector<Walk> stack;
  // Children are pushed in reverse so that popping from the back visits them in document order;
  // the explicit stack keeps deep section nesting off the call stack.
  for (auto c = test_case.children.rbegin(); c != test_case.children.rend(); ++c) stack.push_back({*c, {}});
  while (!stack.empty()) {
    const Walk walk = std::move(stack.back());
    stack.pop_back();
    const xml::Element& e = doc.at(walk.element);
    std::string failure;
    if (e.name == "Section") {
      const std::string path = walk.sections.empty() ? std::string(e.attribute("name"))
                                                     : walk.sections + " / " + std::string(e.attribute("name"));
      for (auto c = e.children.rbegin(); c != e.children.rend(); ++c) stack.push_back({*c, path});
      continue;
    }
    if (e.name == "Info") {
      // INFO messages pile up until the next failure takes them, so each appears under the first
      // failure that follows it, even in a later section.
      infos.push_back(body(e));
      continue;
    }
    // An Expression whose success is anything but "false" reaches the final else and is skipped.
    if (e.name == "Expression" && e.attribute("success") == "false") {
      // For a failed REQUIRE( a == b ) at t.cpp:9 this gives "t.cpp:9: REQUIRE( a == b )\nwith
      // expansion:\n  1 == 2".
      failure = place_of(e) + std::string(e.attribute("type")) + "( " + child_text(doc, e, "Original") + " )" +
                "\nwith expansion:\n  " + child_text(doc, e, "Expanded");
      for (const std::size_t c : e.children)
        if (doc.at(c).name == "Exception") failure += "\ndue to unexpected exception: " + body(doc.at(c));
    } else if (e.name == "Failure") {
      failure = place_of(e) + body(e);
    } else if (e.name == "Exception") {
      failure = place_of(e) + "unexpected exception: " + body(e);
    } else if (e.name == "FatalErrorCondition") {
      failure = place_of(e) + "fatal error condition: " + body(e);
      // Only this element kind sets ended_run; its text is built like the other failures.
      r.ended_run = true;
    } else {
      continue;
    }
    // The section path goes in front and the INFO lines after: "in section a / b: file:line:
    // ...\nwith message: ...".
    if (!walk.sections.empty()) failure = "in section " + walk.sections + ": " + failure;
    for (const std::string& info : infos) failure += "\nwith message: " + info;
    // Clearing after each failure keeps a message from repeating under later failures.
    infos.clear();
    failures.push_back(std::move(failure));
  }
  // Failures are separated by a blank line; with none the message is empty.
  r.message = text::join(failures, "\n\n");
}

}  // namespace

std::vector<ListingStep> listing_steps() {
  // "*" matches hidden tests too; "[.]" only those (Catch2 gives every
  // hidden test the `.` tag).
  return {{{"--list-test-names-only", "--verbosity", "high", "*"}, false},
          {{"--list-test-names-only", "--verbosity", "high", "[.]"}, false}};
}

std::expected<std::vector<ForeignTest>, std::string> parse_listing(std::string_view all, std::string_view hidden) {
  auto tests = parse_names(all);
  if (!tests) return std::unexpected("malformed Catch2 listing: " + tests.error());
  auto hidden_tests = parse_names(hidden);
  if (!hidden_tests) return std::unexpected("malformed Catch2 listing of hidden tests: " + hidden_tests.error());
  // Every full-listing entry equal to a hidden one is marked, not just the first; the scan is
  // quadratic in the listing size.
  for (const ForeignTest& h : *hidden_tests) {
    bool found = false;
    for (ForeignTest& t : *tests) {
      if (t == h) {
        t.ignored = true;
        found = true;
      }
    }
    // A hidden test absent from the full listing means the two outputs disagree, so the whole
    // listing is refused.
    if (!found) return std::unexpected("malformed Catch2 listing: hidden test `" + h.name + "` is missing from the full listing");
  }
  return tests;
}

std::optional<std::string> pattern_for(std::string_view name) {
  const std::string token = token_for(name);
  std::string out;
  bool in_name = false;  // the filter parser has started a name; before that ' ', '~', '[', '"' mean other things
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char c = token[i];
    // Commas and backslashes are escaped wherever they occur. An escaped one does not start the
    // name, so a name of only these and the leading characters gives nullopt.
    bool escape = c == ',' || c == '\\';
    if (!in_name) {
      // A leading '-' would make the command line parser see an option.
      if (c == ' ' || c == '~' || c == '[' || c == '"' || (i == 0 && c == '-'))
        escape = true;
      else if (!escape)
        in_name = true;
    } else if (c == '[') {
      // Inside a name '[' is still escaped while ' ', '~' and '"' are not: "-a b[1]" becomes "\-a
      // b\[1]".
      escape = true;
    }
    if (escape) out += '\\';
    out += c;
  }
  // A name that never reaches an unescaped ordinary character, or is blank once trimmed, cannot be
  // named exactly: "   " gives nullopt.
  if (!in_name || text::trim(token).empty()) return std::nullopt;
  return out;
}

bool pattern_selects(std::string_view wanted, std::string_view name) {
  // The wanted name stands for the pattern once Catch2 has removed the escapes, so no escaping is
  // applied here.
  std::string pattern = normalise(token_for(wanted));
  bool at_start = false;
  bool at_end = false;
  // One '*' is stripped at each end; "*" alone becomes an empty suffix test and selects every
  // name.
  if (pattern.starts_with('*')) {
    pattern.erase(0, 1);
    at_start = true;
  }
  if (pattern.ends_with('*')) {
    pattern.pop_back();
    at_end = true;
  }
  const std::string subject = normalise(name);
  if (at_start && at_end) return subject.find(pattern) != std::string::npos;
  // Example: "*Foo" selects "  my foo " because it normalises to "my foo", which ends with "foo".
  if (at_start) return subject.ends_with(pattern);
  if (at_end) return subject.starts_with(pattern);
  // Without a wildcard only equal normalised text matches, so "Foo " and "foo" are one test to
  // Catch2.
  return subject == pattern;
}

namespace {

// A batch's filter as a few name prefixes, when they pick out exactly the
// batch from the listing; nothing when they do not, or would be many.
std::optional<std::string> covering_filter(std::span<const ForeignTest> targets, std::span<const ForeignTest> listing) {
  // Targets are matched by test name, so every listed test sharing a target's name counts as
  // wanted.
  std::unordered_set<std::string_view> wanted_names;
  for (const ForeignTest& t : targets) wanted_names.insert(t.test);
  std::vector<std::string> keys;
  std::vector<bool> wanted;
  for (const ForeignTest& t : listing) {
    std::string key = t.test;
    // Keys are lower-cased as Catch2 ignores case, so names that differ only in case share
    // prefixes.
    for (char& c : key) c = lower(c);
    keys.push_back(std::move(key));
    wanted.push_back(wanted_names.contains(t.test));
  }
  // The wanted entries must number exactly the distinct target names. A name listed twice, or a
  // target missing from the listing, drops the cover, and the caller falls back to exact names.
  if (static_cast<std::size_t>(std::count(wanted.begin(), wanted.end(), true)) != wanted_names.size()) return std::nullopt;
  const std::vector<CoverPart> parts = prefix_cover(keys, wanted);
  if (parts.size() > kMaxCoverParts) return std::nullopt;
  // Each piece as Catch2 reads it (to check) and as it is written.
  std::vector<std::string> pieces;
  std::vector<std::string> patterns;
  for (const CoverPart& part : parts) {
    // pieces hold the unescaped form for pattern_selects; patterns hold the escaped form for the
    // command line.
    pieces.push_back(part.whole ? keys[part.test] : keys[part.test].substr(0, part.length) + "*");
    // A zero-length prefix covers every listed test, and pattern_for would refuse it, so it
    // becomes a bare "*".
    auto pattern = part.length == 0 && !part.whole ? std::optional<std::string>("*")
                   : part.whole                    ? pattern_for(keys[part.test])
                                                   : pattern_for(keys[part.test].substr(0, part.length));
    if (!pattern) return std::nullopt;
    patterns.push_back(part.whole ? std::move(*pattern) : std::move(*pattern) + "*");
  }
  // Trimming can make a piece take in tests outside its key range, so each listed test is checked
  // against the whole cover. For example a piece "ab*" also selects an unwanted " ABx", which
  // normalises to "abx", and the mismatch drops the cover.
  for (std::size_t i = 0; i < listing.size(); ++i) {
    bool selected = false;
    for (const std::string& piece : pieces) selected = selected || pattern_selects(piece, listing[i].test);
    if (selected != wanted[i]) return std::nullopt;
  }
  return text::join(patterns, ",");
}

}  // namespace

std::expected<std::string, std::string> filter_for(std::span<const ForeignTest> targets,
                                                 std::span<const ForeignTest> listing) {
  // An empty batch is an error rather than an empty filter.
  if (targets.empty()) return std::unexpected("no test to select");
  // Only batches of kCoverFrom or more try the cover; if it gives nothing they fall through to
  // exact names.
  if (targets.size() >= kCoverFrom)
    if (auto covered = covering_filter(targets, listing)) return std::move(*covered);
  std::vector<std::string> patterns;
  for (const ForeignTest& t : targets) {
    auto pattern = pattern_for(t.test);
    // One name that cannot be expressed fails the whole batch.
    if (!pattern) return std::unexpected("a Catch2 test filter cannot name `" + t.test + "`");
    patterns.push_back(std::move(*pattern));
  }
  std::unordered_set<std::string_view> target_names;
  for (const ForeignTest& t : targets) target_names.insert(t.test);
  // Every other listed test is checked against every target, so the cost is targets times listing.
  // A listed test with a target's exact name is not treated as a clash, while "foo " beside a
  // target "Foo" is.
  for (const ForeignTest& other : listing) {
    if (target_names.contains(other.test)) continue;
    for (const ForeignTest& t : targets)
      if (pattern_selects(t.test, other.test))
        return std::unexpected("cannot select `" + t.test + "` without `" + other.test +
                               "`: Catch2 matches names ignoring case and surrounding spaces, "
                               "with a `*` at either end a wildcard");
  }
  return text::join(patterns, ",");
}

std::expected<std::vector<std::string>, std::string> run_args(std::span<const ForeignTest> targets,
                                                              std::span<const ForeignTest> listing,
                                                              const std::string& report_path) {
  auto filter = filter_for(targets, listing);
  if (!filter) return std::unexpected(std::move(filter).error());
  // A path starting with '%' would name one of Catch2's own streams.
  const std::string out = report_path.starts_with('%') ? "./" + report_path : report_path;
  return std::vector<std::string>{"--reporter", "xml", "--out", out, "--order", "decl", "--use-colour", "no", *filter};
}

// Trimming first gives the form the reporter's names are compared in.
std::string written_name(std::string_view name) { return xml_writer_form(text::trim(name)); }

RunReport read_report(std::string_view xml_text) {
  RunReport report;
  const xml::Document doc = xml::parse(xml_text);
  // A document with no root, or another root, gives a report with no tests and complete as
  // RunReport starts it.
  if (!doc.has_root() || doc.root().name != "Catch") return report;
  // A truncated file leaves complete false, yet the tests parsed so far are still returned.
  report.complete = doc.complete;
  for (const std::size_t g : doc.root().children) {
    const xml::Element& group = doc.at(g);
    if (group.name != "Group") continue;
    for (const std::size_t c : group.children) {
      const xml::Element& test_case = doc.at(c);
      if (test_case.name != "TestCase") continue;
      ReportedTest r;
      r.test = test_case.attribute("name");
      r.file = test_case.attribute("filename");
      // A missing or bad line attribute becomes 0 instead of failing the report.
      r.line = text::parse_line_number(test_case.attribute("line")).value_or(0);
      // collect runs before the verdict checks, so its message is what they later extend or clear.
      collect(doc, test_case, r);
      const xml::Element* overall = nullptr;
      // If several OverallResult children exist, the last one wins.
      for (const std::size_t d : test_case.children)
        if (doc.at(d).name == "OverallResult") overall = &doc.at(d);
      // A TestCase whose closing tag never came stays unfinished whatever it contains.
      r.finished = test_case.closed;
      if (overall) {
        // Each captured stream is trimmed and ends with one newline, in document order.
        for (const std::size_t o : overall->children)
          if (doc.at(o).name == "StdOut" || doc.at(o).name == "StdErr")
            r.output += std::string(text::trim(doc.at(o).text)) + "\n";
        // Without an OverallResult the verdict keeps its default.
        r.verdict = overall->attribute("success") == "true" ? Verdict::Passed : Verdict::Failed;
      }
      if (r.finished && !overall) r.message = text::join_lines(r.message, "the report has no overall result");
      // A finished failure with no recorded reason gets one; for a [!shouldfail] test the failed
      // verdict means it passed.
      if (r.finished && r.verdict == Verdict::Failed && r.message.empty()) {
        const std::string_view tags = test_case.attribute("tags");
        r.message = tags.find("[!shouldfail]") != std::string_view::npos ? "passed, but is tagged [!shouldfail]"
                                                                          : "failed without a failure message";
      }
      if (r.verdict == Verdict::Passed) r.message.clear();  // expected failures ([!mayfail], [!shouldfail])
      report.tests.push_back(std::move(r));
    }
  }
  return report;
}

Judgement judge(std::span<const ForeignTest> targets, const ChildRun& run) {
  // written_name lets the shared judge compare listed names with the trimmed, escaped names in the
  // report.
  return judge_report_file(targets, run, &read_report, written_name);
}

}  // namespace harness::foreign::catch2
