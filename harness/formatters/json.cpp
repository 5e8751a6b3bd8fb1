// The JSON format's objects, one per event, each built whole and written in
// a single call.
#include "harness/formatters/json.hpp"

#include "harness/formatters/json_writer.hpp"
#include "harness/model/time.hpp"
#include "harness/platform/panic.hpp"
#include "harness/support/utf8.hpp"

namespace harness::formatters {

JsonFormatter::JsonFormatter(OutputLocation out) : out_(std::move(out)) {}

IoResult<void> JsonFormatter::writeln_message(std::string_view line) {
  // An empty line also fails this check.
  if (line.empty() || line.back() != '\n') {
    platform::panic("assertion failed: a JSON line must end with a line feed, got " + std::string(line));
  }
  // No flush: standard output passes each line on by itself.
  return out_.write_all(line);
}

IoResult<void> JsonFormatter::write_event(std::string_view type, std::string_view name, std::string_view event,
                                          const std::optional<model::TestExecTime>& exec_time,
                                          const std::optional<std::string>& stdout,
                                          std::optional<std::string_view> extra) {
  JsonLine line;
  line.string("type", type).string("name", name).string("event", event);
  // The time is written as fractional seconds.
  if (exec_time) line.decimal("exec_time", model::as_secs_f64(exec_time->value));
  if (stdout) line.string("stdout", *stdout);
  // The extra member is inserted unescaped, so callers must pass it already in JSON form.
  if (extra) line.member(*extra);
  return writeln_message(line.finish());
}

IoResult<void> JsonFormatter::write_discovery_start() {
  return writeln_message(JsonLine().string("type", "suite").string("event", "discovery").finish());
}

IoResult<void> JsonFormatter::write_test_discovered(const model::TestDesc& desc, std::string_view test_type) {
  // The ignore_message key is always present, as an empty string when the test has no message.
  return writeln_message(JsonLine()
                             .string("type", test_type)
                             .string("event", "discovered")
                             .string("name", desc.name.as_slice())
                             .boolean("ignore", desc.ignore)
                             .string("ignore_message", desc.ignore_message.value_or(""))
                             .string("source_path", desc.source_file)
                             .integer("start_line", desc.start_line)
                             .integer("start_col", desc.start_col)
                             .integer("end_line", desc.end_line)
                             .integer("end_col", desc.end_col)
                             .finish());
}

IoResult<void> JsonFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState& state) {
  return writeln_message(JsonLine()
                             .string("type", "suite")
                             .string("event", "completed")
                             .integer("tests", state.tests)
                             .integer("benchmarks", state.benchmarks)
                             .integer("total", state.tests + state.benchmarks)
                             .integer("ignored", state.ignored)
                             .finish());
}

IoResult<void> JsonFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  JsonLine line;
  line.string("type", "suite").string("event", "started").integer("test_count", test_count);
  // The seed member appears only when the run is shuffled.
  if (shuffle_seed) line.integer("shuffle_seed", *shuffle_seed);
  return writeln_message(line.finish());
}

IoResult<void> JsonFormatter::write_test_start(const model::TestDesc& desc) {
  return writeln_message(
      JsonLine().string("type", "test").string("event", "started").string("name", desc.name.as_slice()).finish());
}

IoResult<void> JsonFormatter::write_timeout(const model::TestDesc& desc) {
  return writeln_message(
      JsonLine().string("type", "test").string("event", "timeout").string("name", desc.name.as_slice()).finish());
}

IoResult<void> JsonFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                           const std::optional<model::TestExecTime>& exec_time,
                                           std::string_view stdout, const console::ConsoleTestState& state) {
  using Kind = model::TestResult::Kind;
  // A passing test's output is shown only when successes are displayed.
  std::optional<std::string> output;
  // A failed test carries its non-empty output in every case; a passing test carries it only with
  // display_output on. Invalid UTF-8 is replaced before escaping.
  if (!stdout.empty() && (state.options.display_output || result.kind != Kind::Ok)) {
    output = support::from_utf8_lossy(stdout);
  }
  const std::string_view name = desc.name.as_slice();
  const auto message_member = [](std::string_view message) {
    // The message is escaped here because member() copies its text unchanged.
    return "\"message\": \"" + json_escaped(message) + "\"";
  };
  switch (result.kind) {
    case Kind::Ok: return write_event("test", name, "ok", exec_time, output, std::nullopt);
    case Kind::Failed: return write_event("test", name, "failed", exec_time, output, std::nullopt);
    case Kind::FailedWithMessage:
      return write_event("test", name, "failed", exec_time, output, message_member(result.message));
    case Kind::Ignored: {
      // An ignored test with no reason gets no message member.
      const auto reason = model::ignore_reason(desc, result);
      if (!reason) return write_event("test", name, "ignored", exec_time, output, std::nullopt);
      return write_event("test", name, "ignored", exec_time, output, message_member(*reason));
    }
    case Kind::TimedFailed:
      // A test that ran out of time shows as failed, with a reason member instead of a message.
      return write_event("test", name, "failed", exec_time, output, "\"reason\": \"time limit exceeded\"");
    case Kind::Bench: {
      // Measured statistics only: a benchmark object has no time or output.
      const bench::Summary& summary = result.samples.ns_iter_summ;
      JsonLine line;
      line.string("type", "bench")
          .string("name", name)
          .decimal("median", summary.median)
          .decimal("deviation", summary.max - summary.min);
      // A zero throughput is left out.
      if (result.samples.mb_s != 0) line.integer("mib_per_second", result.samples.mb_s);
      return writeln_message(line.finish());
    }
  }
  // Reached only for a kind outside the enumerators.
  return {};
}

IoResult<bool> JsonFormatter::write_run_finish(const console::ConsoleTestState& state) {
  // Only failures decide success; ignored and filtered tests do not. A write error is returned in
  // place of the verdict.
  const bool success = state.failed == 0;
  JsonLine line;
  line.string("type", "suite")
      .string("event", success ? "ok" : "failed")
      .integer("passed", state.passed)
      .integer("failed", state.failed)
      .integer("ignored", state.ignored)
      .integer("measured", state.measured)
      .integer("filtered_out", state.filtered_out);
  if (state.exec_time) line.decimal("exec_time", model::as_secs_f64(state.exec_time->value));
  HARNESS_TRY(writeln_message(line.finish()));
  return success;
}

IoResult<void> JsonFormatter::write_merged_doctests_times(double total, double compilation) {
  // The "report" type keeps these timings apart from suite and test events.
  return writeln_message(JsonLine()
                             .string("type", "report")
                             .decimal("total_time", total)
                             .decimal("compilation_time", compilation)
                             .finish());
}

}  // namespace harness::formatters
