// The JUnit document: class names, CDATA and attribute forms, testcase
// elements and the closing of the suite, all on one line.
#include "harness/formatters/junit.hpp"

#include <utility>

#include "harness/platform/panic.hpp"
#include "harness/support/numbers.hpp"
#include "harness/support/utf8.hpp"

namespace harness::formatters {

namespace {

// Replaces every non-overlapping occurrence of `from`, scanning once from
// the left; replacements are not scanned again.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // Each search resumes after the previous match, so matches never overlap and the inserted text
  // is never searched: replacing "aa" in "aaa" changes only the first two bytes.
  for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
    out.append(text.substr(start, found - start));
    out.append(to);
    start = found + from.size();
  }
  // Appends what follows the last match, or the whole text when nothing matched.
  out.append(text.substr(start));
  return out;
}

// The code point of `bytes` when they are exactly one well-formed sequence.
std::optional<char32_t> decode_one(std::string_view bytes) {
  std::size_t invalid_len = 0;
  const std::size_t len = support::utf8_sequence_length(bytes, &invalid_len);
  // A length of zero means no valid first sequence; a valid sequence followed by more bytes is
  // refused too.
  if (len == 0 || len != bytes.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
  // The lead byte keeps its payload bits and each continuation byte adds six more: C3 A9 gives
  // (0x03 << 6) | 0x29 = 0xE9.
  switch (len) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The text without leading and trailing white space; invalid UTF-8 at
// either end stops the trimming there.
std::string_view trim(std::string_view text) {
  while (!text.empty()) {
    std::size_t invalid_len = 0;
    const std::size_t len = support::utf8_sequence_length(text, &invalid_len);
    const auto c = len == 0 ? std::nullopt : decode_one(text.substr(0, len));
    if (!c || !is_white_space(*c)) break;
    text.remove_prefix(len);
  }
  while (!text.empty()) {
    // Steps back over continuation bytes (10xxxxxx), at most four bytes from the end, to find
    // where the last sequence starts: for a text ending in E3 80 80, start lands on E3, which
    // decodes to 0x3000 (white space), so those three bytes are removed.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    // Stray continuation bytes or a cut-off sequence make decode_one fail, and trimming stops
    // there.
    const auto c = decode_one(text.substr(start));
    if (!c || !is_white_space(*c)) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

JunitClassName parse_class_name_unit(std::string_view name) {
  // The last separator of a left-to-right split: ":::" is "" and ":".
  std::size_t last = std::string_view::npos;
  // Each search starts after the previous match, so last ends on the final separator: "a::b::c"
  // gives the class "a::b" and the name "c".
  for (std::size_t at = name.find("::"); at != std::string_view::npos; at = name.find("::", at + 2)) last = at;
  if (last == std::string_view::npos) return {"crate", std::string(name)};
  return {std::string(name.substr(0, last)), std::string(name.substr(last + 2))};
}

JunitClassName parse_class_name_doc(std::string_view name) {
  // Documentation tests are named "<file> - <item> (line N)". A name that
  // does not fit must not stop the run, so it is divided at the first
  // separator, or kept whole under the class "doc".
  const std::size_t separator = name.find(" - ");
  if (separator == std::string_view::npos) return {"doc", std::string(trim(name))};
  // "a  -  b" is split at index 2 into "a " and " b", and trimming leaves "a" and "b".
  return {std::string(trim(name.substr(0, separator))), std::string(trim(name.substr(separator + 3)))};
}

// Seconds as the shortest decimal that reads back the same: 0, 0.5, 1.25.
std::string time_text(double seconds) { return support::format_shortest(seconds); }

// The tag is left open so each caller picks its ending: "/>", ">" with children, or " />" for
// benchmarks. The time is inserted unescaped.
std::string testcase_open(const JunitClassName& names, const std::string& time) {
  return "<testcase classname=\"" + xml_attribute_value(names.class_name) + "\" name=\"" +
         xml_attribute_value(names.name) + "\" time=\"" + time + "\"";
}

// The output is made valid UTF-8 first, and the CDATA form leaves no line feed in the one-line
// document.
std::string system_out(std::string_view output) {
  return "<system-out>" + str_to_cdata(support::from_utf8_lossy(output)) + "</system-out>";
}

}  // namespace

std::string str_to_cdata(std::string_view text) {
  // Each step works on the result of the one before, in this order: the
  // line-feed step creates the empty sections the last step drops.
  std::string cdata = replace_all(xml_chars(text), "]]>", "]]]]><![CDATA[>");
  cdata = replace_all(cdata, "<?", "<]]><![CDATA[?");
  cdata = replace_all(cdata, "\n", "]]>&#xA;<![CDATA[");
  // "a\n\nb" becomes "a]]>&#xA;<![CDATA[]]>&#xA;<![CDATA[b" after the previous step, and this step
  // turns it into "a]]>&#xA;&#xA;<![CDATA[b".
  cdata = replace_all(cdata, "<![CDATA[]]>", "");
  return "<![CDATA[" + cdata + "]]>";
}

JunitClassName parse_class_name(const model::TestDesc& desc) {
  const std::string_view name = desc.name.as_slice();
  switch (desc.test_type) {
    case model::TestKind::Unit: return parse_class_name_unit(name);
    case model::TestKind::Integration: return {"integration", std::string(name)};
    case model::TestKind::Doc: return parse_class_name_doc(name);
    // Unknown leaves the switch for the shared fallback, which also covers any kind value no case
    // names.
    case model::TestKind::Unknown: break;
  }
  return {"unknown", std::string(name)};
}

// With failed 1, total 3 and ignored 0, the text ends in failures="1" tests="3" skipped="0" >.
std::string junit_suite_open(std::size_t failed, std::size_t total, std::size_t ignored) {
  return std::string(kJunitSuiteOpen[0]) + std::to_string(failed) + std::string(kJunitSuiteOpen[1]) +
         std::to_string(total) + std::string(kJunitSuiteOpen[2]) + std::to_string(ignored) +
         std::string(kJunitSuiteOpen[3]);
}

JunitFormatter::JunitFormatter(OutputLocation out) : out_(std::move(out)) {}

// The document's only line feed is sent by write_run_finish straight through out_, so every piece
// written here must be free of one.
IoResult<void> JunitFormatter::write_message(std::string_view text) {
  if (text.find('\n') != std::string_view::npos) {
    platform::panic("assertion failed: a JUnit document piece must not hold a line feed");
  }
  return out_.write_all(text);
}

IoResult<void> JunitFormatter::write_discovery_start() {
  return support::io_fail(support::IoError::custom(support::IoErrorKind::NotFound, "not yet implemented!"));
}

IoResult<void> JunitFormatter::write_test_discovered(const model::TestDesc&, std::string_view) {
  return support::io_fail(support::IoError::custom(support::IoErrorKind::NotFound, "not yet implemented!"));
}

IoResult<void> JunitFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState&) {
  return support::io_fail(support::IoError::custom(support::IoErrorKind::NotFound, "not yet implemented!"));
}

// The suite opening needs the final counts, so it is written by write_run_finish.
IoResult<void> JunitFormatter::write_run_start(std::size_t, std::optional<std::uint64_t>) {
  return write_message(kJunitDeclaration);
}

// Testcases come only from recorded results, so test starts and timeouts write nothing.
IoResult<void> JunitFormatter::write_test_start(const model::TestDesc&) { return {}; }

IoResult<void> JunitFormatter::write_timeout(const model::TestDesc&) { return {}; }

IoResult<void> JunitFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                            const std::optional<model::TestExecTime>& exec_time,
                                            std::string_view stdout, const console::ConsoleTestState&) {
  // The output is copied because the view need not outlive the call.
  results_.push_back(Recorded{desc, result, exec_time ? exec_time->value : model::Duration{0}, std::string(stdout)});
  return {};
}

std::string junit_testcase(const model::TestDesc& desc, const model::TestResult& result, model::Duration exec_time,
                           std::string_view output, bool display_output) {
  using Kind = model::TestResult::Kind;
  const JunitClassName names = parse_class_name(desc);
  const std::string time = time_text(model::as_secs_f64(exec_time));
  switch (result.kind) {
    case Kind::Ok:
      // A passing test shows its output only when display_output is set and the output is not
      // empty.
      if (output.empty() || !display_output) return testcase_open(names, time) + "/>";
      return testcase_open(names, time) + ">" + system_out(output) + "</testcase>";
    case Kind::Failed:
    case Kind::FailedWithMessage: {
      std::string text = testcase_open(names, time) + ">";
      if (result.kind == Kind::Failed) {
        text += "<failure type=\"assert\"/>";
      } else {
        text += "<failure message=\"" + xml_attribute_value(result.message) + "\" type=\"assert\"/>";
      }
      // A failure carries its output whenever there is any, whatever display_output says.
      if (!output.empty()) text += system_out(output);
      return text + "</testcase>";
    }
    case Kind::TimedFailed:
      // The output of a time-limit failure is never shown.
      return testcase_open(names, time) + "><failure type=\"timeout\"/></testcase>";
    case Kind::Bench: {
      JunitClassName bench_names = names;
      bench_names.class_name = "benchmark::" + names.class_name;
      // The benchmark's time comes from the sum of its sample summary, not from exec_time.
      return testcase_open(bench_names, time_text(result.samples.ns_iter_summ.sum)) + " />";
    }
    // An ignored test falls through to the empty string, which write_run_finish skips.
    case Kind::Ignored: break;
  }
  return {};
}

IoResult<bool> JunitFormatter::write_run_finish(const console::ConsoleTestState& state) {
  // The counts come from the console state, not from the recorded results.
  HARNESS_TRY(write_message(junit_suite_open(state.failed, state.total, state.ignored)));
  // Taking the vector empties results_, so a second finish writes no testcase twice.
  const std::vector<Recorded> recorded = std::exchange(results_, {});
  for (const Recorded& entry : recorded) {
    const std::string text =
        junit_testcase(entry.desc, entry.result, entry.exec_time, entry.stdout, state.options.display_output);
    if (!text.empty()) HARNESS_TRY(write_message(text));
  }
  HARNESS_TRY(write_message(kJunitSuiteClose));
  // Written through out_ directly, because write_message would stop the program on a line feed.
  HARNESS_TRY(out_.write_all("\n"));
  return state.failed == 0;
}

// Goes straight to out_ because it ends in a line feed, which write_message refuses.
IoResult<void> JunitFormatter::write_merged_doctests_times(double total, double compilation) {
  return out_.write_all("<report total_time=\"" + time_text(total) + "\" compilation_time=\"" +
                        time_text(compilation) + "\"></report>\n");
}

}  // namespace harness::formatters
