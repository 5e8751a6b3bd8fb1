// The JSON format's objects, one per event, each written whole.
#include "harness/formatters/json.hpp"

#include "harness/formatters/json_writer.hpp"
#include "harness/model/time.hpp"
#include "harness/platform/panic.hpp"
#include "harness/support/utf8.hpp"

namespace harness::formatters {

namespace {

// The string member text `, "<key>": "<escaped value>"`.
std::string string_member(std::string_view key, std::string_view value) {
  std::string text = ", \"";
  text += key;
  text += "\": \"";
  append_json_escaped(text, value);
  text += '"';
  return text;
}

}  // namespace

JsonFormatter::JsonFormatter(OutputLocation out) : out_(std::move(out)) {}

IoResult<void> JsonFormatter::writeln_message(std::string_view line) {
  if (line.empty() || line.back() != '\n') {
    platform::panic("assertion failed: a JSON line must end with a line feed, got " + std::string(line));
  }
  return out_.write_all(line);
}

IoResult<void> JsonFormatter::write_event(std::string_view type, std::string_view name, std::string_view event,
                                          const std::optional<model::TestExecTime>& exec_time,
                                          const std::optional<std::string>& stdout,
                                          std::optional<std::string_view> extra) {
  std::string line = "{ \"type\": \"";
  line += type;
  line += "\", \"name\": \"";
  append_json_escaped(line, name);
  line += "\", \"event\": \"";
  line += event;
  line += '"';
  if (exec_time) line += ", \"exec_time\": " + json_double(model::as_secs_f64(exec_time->value));
  if (stdout) line += string_member("stdout", *stdout);
  if (extra) {
    line += ", ";
    line += *extra;
  }
  line += " }\n";
  return writeln_message(line);
}

IoResult<void> JsonFormatter::write_discovery_start() {
  return writeln_message("{ \"type\": \"suite\", \"event\": \"discovery\" }\n");
}

IoResult<void> JsonFormatter::write_test_discovered(const model::TestDesc& desc, std::string_view test_type) {
  std::string line = "{ \"type\": \"";
  line += test_type;
  line += "\", \"event\": \"discovered\", \"name\": \"";
  append_json_escaped(line, desc.name.as_slice());
  line += "\", \"ignore\": ";
  line += desc.ignore ? "true" : "false";
  line += string_member("ignore_message", desc.ignore_message.value_or(""));
  line += string_member("source_path", desc.source_file);
  line += ", \"start_line\": " + std::to_string(desc.start_line);
  line += ", \"start_col\": " + std::to_string(desc.start_col);
  line += ", \"end_line\": " + std::to_string(desc.end_line);
  line += ", \"end_col\": " + std::to_string(desc.end_col);
  line += " }\n";
  return writeln_message(line);
}

IoResult<void> JsonFormatter::write_discovery_finish(const console::ConsoleTestDiscoveryState& state) {
  return writeln_message("{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": " + std::to_string(state.tests) +
                         ", \"benchmarks\": " + std::to_string(state.benchmarks) +
                         ", \"total\": " + std::to_string(state.tests + state.benchmarks) +
                         ", \"ignored\": " + std::to_string(state.ignored) + " }\n");
}

IoResult<void> JsonFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) {
  std::string line = "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": " + std::to_string(test_count);
  if (shuffle_seed) line += ", \"shuffle_seed\": " + std::to_string(*shuffle_seed);
  line += " }\n";
  return writeln_message(line);
}

IoResult<void> JsonFormatter::write_test_start(const model::TestDesc& desc) {
  return writeln_message("{ \"type\": \"test\", \"event\": \"started\", \"name\": \"" +
                         json_escaped(desc.name.as_slice()) + "\" }\n");
}

IoResult<void> JsonFormatter::write_timeout(const model::TestDesc& desc) {
  return writeln_message("{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"" +
                         json_escaped(desc.name.as_slice()) + "\" }\n");
}

IoResult<void> JsonFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                           const std::optional<model::TestExecTime>& exec_time,
                                           std::string_view stdout, const console::ConsoleTestState& state) {
  using Kind = model::TestResult::Kind;
  // A passing test's output is shown only when successes are displayed.
  std::optional<std::string> output;
  if (!stdout.empty() && (state.options.display_output || result.kind != Kind::Ok)) {
    output = support::from_utf8_lossy(stdout);
  }
  const std::string_view name = desc.name.as_slice();
  switch (result.kind) {
    case Kind::Ok: return write_event("test", name, "ok", exec_time, output, std::nullopt);
    case Kind::Failed: return write_event("test", name, "failed", exec_time, output, std::nullopt);
    case Kind::FailedWithMessage: {
      const std::string extra = "\"message\": \"" + json_escaped(result.message) + "\"";
      return write_event("test", name, "failed", exec_time, output, extra);
    }
    case Kind::Ignored: {
      if (!desc.ignore_message) return write_event("test", name, "ignored", exec_time, output, std::nullopt);
      const std::string extra = "\"message\": \"" + json_escaped(*desc.ignore_message) + "\"";
      return write_event("test", name, "ignored", exec_time, output, extra);
    }
    case Kind::TimedFailed:
      return write_event("test", name, "failed", exec_time, output, "\"reason\": \"time limit exceeded\"");
    case Kind::Bench: {
      const bench::Summary& summary = result.samples.ns_iter_summ;
      std::string line = "{ \"type\": \"bench\", \"name\": \"" + json_escaped(name) +
                         "\", \"median\": " + json_double(summary.median) +
                         ", \"deviation\": " + json_double(summary.max - summary.min);
      if (result.samples.mb_s != 0) line += ", \"mib_per_second\": " + std::to_string(result.samples.mb_s);
      line += " }\n";
      return writeln_message(line);
    }
  }
  return {};
}

IoResult<bool> JsonFormatter::write_run_finish(const console::ConsoleTestState& state) {
  const bool success = state.failed == 0;
  std::string line = "{ \"type\": \"suite\", \"event\": \"";
  line += success ? "ok" : "failed";
  line += "\", \"passed\": " + std::to_string(state.passed) + ", \"failed\": " + std::to_string(state.failed) +
          ", \"ignored\": " + std::to_string(state.ignored) + ", \"measured\": " + std::to_string(state.measured) +
          ", \"filtered_out\": " + std::to_string(state.filtered_out);
  if (state.exec_time) line += ", \"exec_time\": " + json_double(model::as_secs_f64(state.exec_time->value));
  line += " }\n";
  HARNESS_TRY(writeln_message(line));
  return success;
}

IoResult<void> JsonFormatter::write_merged_doctests_times(double total, double compilation) {
  return writeln_message("{ \"type\": \"report\", \"total_time\": " + json_double(total) +
                         ", \"compilation_time\": " + json_double(compilation) + " }\n");
}

}  // namespace harness::formatters
