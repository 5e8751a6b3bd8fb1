/*
 * Builds and updates the console's records of a run and of a listing. Both state types open the
 * optional log file the same way through open_log. Every log write goes through write_log_file, so
 * any write error names the file. write_log_result turns one result into a log line.
 * handle_test_result moves a completed test into the counters and into the kept-output lists the
 * formatters read afterwards.
 */
#include "harness/console/test_state.hpp"

#include "harness/bench/bench_format.hpp"

namespace harness::console {

namespace {

IoResult<std::optional<platform::File>> open_log(const cli::TestOpts& opts) {
  // When no log file is named, that is not an error: the state gets no file and later log writes
  // do nothing.
  if (!opts.logfile) return std::optional<platform::File>();
  auto file = platform::File::open_output(*opts.logfile);
  if (!file) {
    // An OS error stays as the OS says it; a refusal of the harness's own
    // (a FIFO nobody reads) must say which file.
    if (file.error().is_os()) return std::unexpected(std::move(file).error());
    return support::io_fail(file.error().in_context("cannot create log file `" + *opts.logfile + "`"));
  }
  return std::optional<platform::File>(std::move(*file));
}

std::string result_text(const model::TestDesc& desc, const model::TestResult& result) {
  using Kind = model::TestResult::Kind;
  switch (result.kind) {
    case Kind::Ok: return "ok";
    case Kind::Failed: return "failed";
    case Kind::FailedWithMessage: return "failed: " + result.message;
    case Kind::Ignored:
      // An ignored test shows its reason when ignore_reason gives one, so a reason "slow" yields
      // "ignored: slow".
      if (const auto reason = model::ignore_reason(desc, result)) return "ignored: " + std::string(*reason);
      return "ignored";
    case Kind::Bench: return bench::fmt_bench_samples(result.samples.ns_iter_summ, result.samples.mb_s);
    case Kind::TimedFailed: return "failed (time limit exceeded)";
  }
  // Reached only for a kind outside the listed cases, since every listed case returns.
  return "failed";
}

}  // namespace

IoResult<void> write_log_file(platform::File& log, const std::string& path, std::string_view text) {
  auto written = log.write_all(text);
  if (!written) return support::io_fail(written.error().in_context("cannot write log file `" + path + "`"));
  return written;
}

IoResult<ConsoleTestState> ConsoleTestState::create(const cli::TestOpts& opts) {
  auto log = open_log(opts);
  if (!log) return std::unexpected(std::move(log).error());
  ConsoleTestState state;
  state.log_out = std::move(*log);
  // log_path stays empty without a log file. It is read only in error messages from writes, and
  // those need an open file.
  if (opts.logfile) state.log_path = *opts.logfile;
  state.options = opts.options;
  return state;
}

IoResult<void> ConsoleTestState::write_log_result(const model::TestDesc& desc, const model::TestResult& result,
                                                  const std::optional<model::TestExecTime>& exec_time) {
  // Without a log file the result text is never built, so a run with no log pays nothing here.
  if (!log_out) return {};
  // Three writes, each reaching the file at once.
  HARNESS_TRY(write_log_text(result_text(desc, result) + " " + std::string(desc.name.as_slice())));
  // The time part is added only when the result carries an execution time.
  if (exec_time) HARNESS_TRY(write_log_text(" <" + exec_time->to_string() + ">"));
  return write_log_text("\n");
}

IoResult<void> ConsoleTestState::write_log_text(std::string_view text) {
  return write_log_file(*log_out, log_path, text);
}

void handle_test_result(ConsoleTestState& state, model::CompletedTest completed) {
  using Kind = model::TestResult::Kind;
  switch (completed.result.kind) {
    case Kind::Ok:
      ++state.passed;
      // Only --show-output prints them: a run of many tests keeps nothing.
      if (state.options.display_output)
        state.not_failures.emplace_back(std::move(completed.desc), std::move(completed.stdout));
      break;
    case Kind::Failed:
      ++state.failed;
      state.failures.emplace_back(std::move(completed.desc), std::move(completed.stdout));
      break;
    case Kind::FailedWithMessage:
      ++state.failed;
      // The message is appended straight after the captured output, with no line break added, so
      // it is shown along with the failure's output.
      completed.stdout += "note: " + completed.result.message;
      state.failures.emplace_back(std::move(completed.desc), std::move(completed.stdout));
      break;
    case Kind::Ignored:
      ++state.ignored;
      state.ignores.emplace_back(std::move(completed.desc), std::move(completed.stdout));
      break;
    case Kind::Bench: {
      // Benchmarks count as measured, not as passed. The metric stores the median and the spread
      // max minus min, so min 10, median 12, max 14 stores 12 and 4.
      ++state.measured;
      const auto& summary = completed.result.samples.ns_iter_summ;
      state.metrics.insert_metric(std::string(completed.desc.name.as_slice()), summary.median,
                                  summary.max - summary.min);
      break;
    }
    case Kind::TimedFailed:
      ++state.failed;
      // Time-limit failures count in failed but are kept in their own list, apart from failures.
      state.time_failures.emplace_back(std::move(completed.desc), std::move(completed.stdout));
      break;
  }
}

// The discovery state has no options or result lists; it only opens the same log file and keeps
// its counts.
IoResult<ConsoleTestDiscoveryState> ConsoleTestDiscoveryState::create(const cli::TestOpts& opts) {
  auto log = open_log(opts);
  if (!log) return std::unexpected(std::move(log).error());
  ConsoleTestDiscoveryState state;
  state.log_out = std::move(*log);
  if (opts.logfile) state.log_path = *opts.logfile;
  return state;
}

IoResult<void> ConsoleTestDiscoveryState::write_log_text(std::string_view text) {
  return write_log_file(*log_out, log_path, text);
}

}  // namespace harness::console
