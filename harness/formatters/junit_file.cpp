// The XML_OUTPUT_FILE report: the document kept in memory as tests finish,
// put in place by renaming, and written without taking memory when the
// run is stopped.
#include "harness/formatters/junit_file.hpp"

#include <cerrno>
#include <cstring>

#include "harness/console/test_state.hpp"
#include "harness/formatters/junit.hpp"
#include "harness/formatters/xml_text.hpp"
#include "harness/platform/signal_safe_io.hpp"

namespace harness::formatters {
namespace {

// The report a stop handler may write, and how many handlers are inside.
std::atomic<JunitFileFormatter*> active_report{nullptr};
// Raised on each entry to on_fatal_stop. The destructor polls it before it finishes.
std::atomic<int> handlers_inside{0};

constexpr std::string_view kVariable = "XML_OUTPUT_FILE";

// Buffered writes to a descriptor, on the stack: nothing is allocated.
class SafeWriter {
 public:
  explicit SafeWriter(int fd) : fd_(fd) {}
  void put(std::string_view text) {
    // Text too long for the free space flushes the buffer first. Text longer than the whole buffer
    // is then written directly: 3000 bytes bypass the 2048-byte buffer.
    if (text.size() > sizeof buffer_ - used_) {
      flush();
      if (text.size() > sizeof buffer_) {
        // The write runs before ok_ is tested, so later writes still happen after a failure, while
        // ok_ stays false.
        ok_ = platform::write_all_signal_safe(fd_, text) && ok_;
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }
  void put_number(std::size_t value) {
    // Digits fill from the end, so 305 stores 5, 0, 3 right to left. The do-while makes zero print
    // "0". Twenty-four places hold the twenty digits of the largest 64-bit value.
    char digits[24];
    std::size_t at = sizeof digits;
    do {
      digits[--at] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    put(std::string_view(digits + at, sizeof digits - at));
  }
  void put_attribute(std::string_view text) {
    put_xml_text(text, true, [this](std::string_view piece) { put(piece); });
  }
  bool flush() {
    ok_ = platform::write_all_signal_safe(fd_, std::string_view(buffer_, used_)) && ok_;
    used_ = 0;
    return ok_;
  }

 private:
  int fd_;
  char buffer_[2048];
  std::size_t used_ = 0;
  bool ok_ = true;
};

// The message is cause, detail and tail, each escaped and written one after another, so they read
// as one sentence.
void put_failed_testcase(SafeWriter& out, std::string_view class_name, std::string_view name, const JunitFileFormatter::StopWords& why,
                         std::string_view tail) {
  out.put("<testcase classname=\"");
  out.put_attribute(class_name);
  out.put("\" name=\"");
  out.put_attribute(name);
  out.put("\" time=\"0\"><failure message=\"");
  out.put_attribute(why.cause);
  out.put_attribute(why.detail);
  out.put_attribute(tail);
  out.put("\" type=\"fatal\"/></testcase>");
}

struct RunningCases {
  SafeWriter* out;
  const JunitFileFormatter::StopWords* why;
};

// A running test as a testcase, its name divided as a unit test's is.
void put_running_test(std::string_view name, void* context) {
  const auto& cases = *static_cast<const RunningCases*>(context);
  // The same last-"::" split as a unit test's classname, done on views without building strings:
  // "m::t" gives "m" and "t".
  std::size_t last = std::string_view::npos;
  for (std::size_t at = name.find("::"); at != std::string_view::npos; at = name.find("::", at + 2)) last = at;
  if (last == std::string_view::npos) {
    put_failed_testcase(*cases.out, "crate", name, *cases.why, " while this test was running");
  } else {
    put_failed_testcase(*cases.out, name.substr(0, last), name.substr(last + 2), *cases.why,
                        " while this test was running");
  }
}

}  // namespace

IoResult<std::unique_ptr<JunitFileFormatter>> JunitFileFormatter::create(const std::string& path) {
  const auto named = [&](std::string_view doing, const support::IoError& error) {
    return support::io_fail(error.in_context(std::string(doing) + " " + std::string(kVariable) + " `" + path + "`"));
  };
  const platform::PathKind kind = platform::path_kind(path);
  // An existing path that is neither missing nor a regular file is opened and written once, at the
  // end. It gets no temporary file and no early report.
  if (kind != platform::PathKind::Missing && kind != platform::PathKind::Regular) {
    auto file = platform::File::open_output(path);
    if (!file) return named("cannot create", file.error());
    std::unique_ptr<JunitFileFormatter> report(new JunitFileFormatter(path, std::move(*file), {}, true));
    return report;
  }
  // A report of an unfinished run replaces whatever was there: a stale
  // report of an earlier run must not pass for this one's.
  std::string first_path;
  auto first = platform::File::create_temp_beside(path, first_path);
  if (!first) return named("cannot create", first.error());
  // The first temporary file gets a document with no results and one failed "harness" "run"
  // testcase; with total_ and failed_ at zero, that is failures 1 and tests 1.
  std::unique_ptr<JunitFileFormatter> report(new JunitFileFormatter(path, std::move(*first), first_path, false));
  if (!report->write_stopped_document(StopWords{"the test run did not finish", ""}, false, false)) {
    // errno is read at once because write_stopped_document reports only success or failure.
    const int code = errno;
    return named("cannot write", support::IoError::from_errno(code));
  }
  if (auto renamed = platform::rename_file(first_path, path); !renamed) return named("cannot create", renamed.error());
  // The second temporary file receives the full report, and temp_path_ now names it.
  auto second = platform::File::create_temp_beside(path, report->temp_path_);
  if (!second) {
    // Cleared so the destructor, which removes temp_path_ when the report is not done, leaves that
    // path alone.
    report->temp_path_.clear();
    return named("cannot create", second.error());
  }
  report->file_ = std::move(*second);
  return report;
}

JunitFileFormatter::JunitFileFormatter(std::string path, platform::File file, std::string temp_path, bool direct)
    : path_(std::move(path)), file_(std::move(file)), temp_path_(std::move(temp_path)), direct_(direct) {
  // From here on a fatal stop may write this report.
  active_report.store(this);
  platform::set_fatal_stop_hook(&JunitFileFormatter::on_fatal_stop);
}

JunitFileFormatter::~JunitFileFormatter() {
  // The hook and the pointer are cleared before waiting, so any later handler entry finds no
  // report.
  platform::set_fatal_stop_hook(nullptr);
  active_report.store(nullptr);
  // A handler already inside is ending the process; give it a moment.
  for (int wait = 0; wait < 1000 && handlers_inside.load() > 0; ++wait) platform::pause_signal_safe(1000);
  if (!done_.load() && !temp_path_.empty()) (void)platform::remove_file(temp_path_);
}

IoResult<void> JunitFileFormatter::fail_write(const support::IoError& error) const {
  return support::io_fail(error.in_context("cannot write " + std::string(kVariable) + " `" + path_ + "`"));
}

IoResult<void> JunitFileFormatter::write_run_start(std::size_t test_count, std::optional<std::uint64_t>) {
  // Kept for the tests count of a stopped document.
  total_ = test_count;
  return {};
}

IoResult<void> JunitFileFormatter::write_result(const model::TestDesc& desc, const model::TestResult& result,
                                                const std::optional<model::TestExecTime>& exec_time,
                                                std::string_view stdout, const console::ConsoleTestState& state) {
  using Kind = model::TestResult::Kind;
  // The element is built before busy_ is set, which keeps short the window in which a stop handler
  // waits.
  const std::string text = junit_testcase(desc, result, exec_time ? exec_time->value : model::Duration{0}, stdout,
                                          state.options.display_output);
  // Once a stop handler has frozen the report, nothing changes under it.
  if (frozen_.load()) return {};
  // busy_ is set before frozen_ is read a second time. A freeze after the first check is seen
  // here, and a freeze after this store waits for busy_ to clear.
  busy_.store(true);
  if (frozen_.load()) {
    busy_.store(false);
    return {};
  }
  body_ += text;
  if (result.kind == Kind::Failed || result.kind == Kind::FailedWithMessage || result.kind == Kind::TimedFailed)
    ++failed_;
  if (result.kind == Kind::Ignored) ++ignored_;
  busy_.store(false);
  return {};
}

IoResult<bool> JunitFileFormatter::write_run_finish(const console::ConsoleTestState& state) {
  std::string document(kJunitDeclaration);
  document += junit_suite_open(state.failed, state.total, state.ignored);
  busy_.store(true);
  // A frozen report belongs to the stop handler, so the full report is not written, but the run's
  // success is still returned.
  if (frozen_.load()) {
    busy_.store(false);
    return state.failed == 0;
  }
  document += body_;
  document += kJunitSuiteClose;
  document += '\n';
  auto written = file_.write_all(document);
  // Renaming replaces the unfinished-run report at the target in one step.
  if (written && !direct_) written = platform::rename_file(temp_path_, path_);
  // Once this is set, a stop handler leaves the report alone.
  if (written) done_.store(true);
  busy_.store(false);
  if (!written) return std::unexpected(fail_write(written.error()).error());
  return state.failed == 0;
}

bool JunitFileFormatter::write_stopped_document(const StopWords& why, bool running_tests, bool with_body) noexcept {
  SafeWriter out(file_.fd());
  // A first pass with an empty callback only counts the running tests.
  const std::size_t running = running_tests ? platform::for_each_running_test([](std::string_view, void*) {}, nullptr) : 0;
  const std::size_t added = running == 0 ? 1 : running;
  out.put(kJunitDeclaration);
  out.put(kJunitSuiteOpen[0]);
  // With 2 failed, 10 total and 3 running, this writes failures 5 and tests 10, since running
  // tests are already in the total. With none running, it writes failures 3 and tests 11, the
  // extra testcase being the run itself.
  out.put_number(failed_ + added);
  out.put(kJunitSuiteOpen[1]);
  out.put_number(total_ + (running == 0 ? 1 : 0));
  out.put(kJunitSuiteOpen[2]);
  out.put_number(ignored_);
  out.put(kJunitSuiteOpen[3]);
  // body_ is left out when the console thread may have been midway through appending to it.
  if (with_body) out.put(body_);
  if (running == 0) {
    put_failed_testcase(out, "harness", "run", why, running_tests ? " while no test was running" : "");
  } else {
    RunningCases cases{&out, &why};
    platform::for_each_running_test(put_running_test, &cases);
  }
  out.put(kJunitSuiteClose);
  out.put("\n");
  return out.flush();
}

void JunitFileFormatter::on_fatal_stop(const platform::FatalStop& stop) {
  handlers_inside.fetch_add(1);
  JunitFileFormatter* self = active_report.load();
  if (self == nullptr) return;
  // Frozen first, so write_result and write_run_finish stop changing the fields the handler reads.
  self->frozen_.store(true);
  // The console thread may be adding a result: let it finish, unless it
  // is the thread that stopped (then the results are left out).
  for (int wait = 0; wait < 1000 && self->busy_.load(); ++wait) platform::pause_signal_safe(1000);
  if (self->done_.load()) return;
  // If busy_ is still set after the wait, the console thread is midway through a change, so the
  // finished testcases are left out.
  const bool results_whole = !self->busy_.load();
  // In temporary-file mode the file may already hold part of the full report, so it is emptied
  // first. A direct target is not truncated.
  if (!self->direct_ && !platform::truncate_signal_safe(self->file_.fd())) return;
  // A signal of zero marks a process end through exit or quick_exit.
  const StopWords why = stop.signal == 0
                            ? StopWords{"a test ended the process (exit or quick_exit)", ""}
                            : StopWords{"the test run was stopped by signal ", platform::fatal_signal_name(stop.signal)};
  // The temporary file replaces the unfinished-run report at the target. A direct target was
  // already written in place.
  if (!self->write_stopped_document(why, true, results_whole) || self->direct_) return;
  (void)platform::rename_signal_safe(self->temp_path_.c_str(), self->path_.c_str());
}

}  // namespace harness::formatters
