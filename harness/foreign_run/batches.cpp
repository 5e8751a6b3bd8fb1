#include "harness/foreign_run/batches.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <unordered_map>
#include <utility>

#include "harness/execution/time_limit.hpp"
#include "harness/foreign/foreign.hpp"
#include "harness/platform/file.hpp"
#include "harness/platform/process.hpp"
#include "harness/platform/self_process.hpp"
#include "harness/platform/test_thread.hpp"

namespace harness::foreign_run {

namespace {

struct ChildEnd {
  foreign::Judgement judgement;
  std::string out;
  std::string err;
  bool timed_out = false;
};

// When the child must end: a little before the harness gives up on the
// test, so that its output and the reason still reach the report.
platform::Deadline child_deadline(const ForeignSuite& suite) {
  const platform::Deadline deadline = platform::current_test_deadline();
  if (!deadline) return deadline;
  const auto margin = std::min(std::chrono::milliseconds(600), std::chrono::milliseconds(suite.limit_ms / 4));
  return *deadline - margin;
}

// Why no child ran: the framework cannot select the targets, or the
// executable could not be started.
struct NoRun {
  bool unselectable;
  std::string why;
};

// Runs `targets` in one child and judges them. A `batch`, whose passes
// alone are taken, goes without the report file where the framework allows.
std::expected<ChildEnd, NoRun> run_targets(const ForeignSuite& suite, const std::vector<foreign::ForeignTest>& targets,
                                           bool batch = false) {
  const bool console = batch && foreign::console_batches(suite.framework);
  const std::string report = console ? std::string() : suite.reports.new_path();
  const std::string exit_mark = foreign::has_exit_mark(suite.framework) ? suite.reports.new_path() : std::string();
  auto args = foreign::run_args(suite.framework, targets, suite.tests, report);
  if (!args) return std::unexpected(NoRun{true, "cannot run this test alone: " + args.error()});
  platform::EnvList env;
  if (!exit_mark.empty()) env.emplace_back("TEST_PREMATURE_EXIT_FILE", exit_mark);
  const platform::ChildCommand command{suite.executable, std::move(*args), std::move(env), kRemovedEnv, true,
                                       child_deadline(suite)};
  auto child = platform::run_child(command);
  if (!child) return std::unexpected(NoRun{false, "could not run `" + suite.executable + "`: " + child.error().display()});
  const auto report_text = console ? std::nullopt : take_report(report);
  std::optional<std::string_view> report_view;
  if (report_text) report_view = *report_text;
  auto judgement =
      foreign::judge(suite.framework, targets, foreign::ChildRun{child->wait_status, child->out, child->err, report_view});
  if (!exit_mark.empty() && platform::path_exists(exit_mark)) {
    (void)platform::remove_file(exit_mark);
    // A test exited in the middle of the run, after printing what may look
    // like the rest of it: no pass or skip of this run stands, and those
    // tests run again (a batch's without the test the console names as
    // open). A signal already reads as a crash of that test.
    if (WIFEXITED(child->wait_status)) {
      const std::string why = "the child " + platform::describe_wait_status(child->wait_status) + " before its test run ended";
      for (foreign::TestResult& result : judgement.results) {
        if (result.verdict != foreign::Verdict::Passed && result.verdict != foreign::Verdict::Skipped) continue;
        result.verdict = foreign::Verdict::NotRun;
        result.message = why;
      }
    }
  }
  return ChildEnd{std::move(judgement), std::move(child->out), std::move(child->err), child->timed_out};
}

// The name as filters may confuse it with others: without case, with each
// wildcard or separator character alike.
std::string look_alike_key(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '*' || c == '?' || c == ':' || c == '-' || c == ',') c = '?';
  }
  return key;
}

// The test first, then every other test its framework's filter may not
// tell from it.
std::vector<foreign::ForeignTest> with_look_alikes(const ForeignSuite& suite, std::size_t index) {
  const std::string key = look_alike_key(foreign::full_name(suite.framework, suite.tests[index]));
  std::vector<foreign::ForeignTest> group{suite.tests[index]};
  for (std::size_t i = 0; i < suite.tests.size(); ++i)
    if (i != index && look_alike_key(foreign::full_name(suite.framework, suite.tests[i])) == key)
      group.push_back(suite.tests[i]);
  return group;
}

// Whether every byte of a name part is one no framework's filter treats
// specially, and it starts and ends plainly.
bool plain_part(std::string_view part) {
  if (part.empty()) return true;
  if (part.front() == ' ' || part.back() == ' ' || part.front() == '#' || part.front() == '-') return false;
  std::string lowered;
  for (const char c : part) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && std::string_view(" _./<>()=+&%$@!'^|;{}#:-").find(c) == std::string_view::npos) return false;
    lowered += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Catch2 reads this prefix as an exclusion.
  return !lowered.starts_with("exclude:");
}

// For each listed test, whether its framework's filter may fail to pick it
// out alone. A plain name no other test resembles is always selectable;
// only the rest are asked of the framework's filter builder, which checks
// against the whole listing (costly for thousands of tests).
std::vector<bool> hard_to_select(const ForeignSuite& suite) {
  std::unordered_map<std::string, std::size_t> resemblance;
  std::vector<std::string> keys;
  keys.reserve(suite.tests.size());
  for (const foreign::ForeignTest& t : suite.tests) {
    keys.push_back(look_alike_key(foreign::full_name(suite.framework, t)));
    ++resemblance[keys.back()];
  }
  std::vector<bool> hard(suite.tests.size(), false);
  for (std::size_t i = 0; i < suite.tests.size(); ++i) {
    const foreign::ForeignTest& t = suite.tests[i];
    if (resemblance[keys[i]] == 1 && plain_part(t.suite) && plain_part(t.test)) continue;
    hard[i] = !foreign::run_args(suite.framework, std::span(&t, 1), suite.tests, "-");
  }
  return hard;
}

}  // namespace

TestRun run_alone(const ForeignSuite& suite, std::size_t index) {
  auto end = run_targets(suite, {suite.tests[index]});
  bool grouped = false;
  if (!end && end.error().unselectable) {
    // A test the filters cannot pick out alone runs with the tests they
    // confuse it with; the report tells them apart.
    auto group = with_look_alikes(suite, index);
    if (group.size() > 1) {
      if (auto again = run_targets(suite, group)) {
        end = std::move(again);
        grouped = true;
      }
    }
  }
  if (!end) return TestRun{foreign::TestResult{foreign::Verdict::Failed, end.error().why, {}}, {}, end.error().why + "\n"};
  TestRun run{std::move(end->judgement.results.front()), std::move(end->out), std::move(end->err), end->timed_out};
  if (run.timed_out) {
    run.result = foreign::TestResult{foreign::Verdict::Failed, execution::time_limit_message(suite.limit_ms), {}};
    return run;
  }
  // Only the test's own part of a shared run's output is its own.
  if (grouped) {
    run.out = run.result.output;
    run.err.clear();
  }
  // How the test's process ended, when its output does not say.
  const std::string& message = run.result.message;
  const bool judged_bad = run.result.verdict == foreign::Verdict::Failed || run.result.verdict == foreign::Verdict::NotRun;
  if (judged_bad && !message.empty() && run.out.find(message) == std::string::npos &&
      run.err.find(message) == std::string::npos) {
    if (!run.err.empty() && run.err.back() != '\n') run.err += '\n';
    run.err += message + "\n";
  }
  return run;
}

Batches::Batches(const ForeignSuite& suite, const std::vector<std::size_t>& plan, std::size_t max_batch)
    : suite_(suite), plan_(plan), max_batch_(max_batch), slots_(suite.tests.size()) {
  // A test its framework cannot select alone would spoil every batch it
  // joined: it runs by itself (with its look-alikes).
  const std::vector<bool> hard = hard_to_select(suite);
  for (std::size_t at = 0; at < plan_.size(); ++at) {
    Slot& slot = slots_[plan_[at]];
    slot.plan_at = at;
    slot.alone = hard[plan_[at]];
  }
}

TestRun Batches::take(std::size_t index) {
  std::unique_lock lock(mutex_);
  // Asked again: a new round of a repeated run, which starts once the last
  // has ended. Its tests batch as the first round's did.
  if (slots_[index].state == State::Taken) {
    for (Slot& slot : slots_)
      if (slot.state == State::Taken) slot.state = State::Idle;
    unclaimed_ = 0;
  }
  for (;;) {
    Slot& slot = slots_[index];
    if (slot.state == State::Ready) {
      TestRun run = std::move(*slot.run);
      slot.run.reset();
      slot.state = State::Taken;
      return run;
    }
    if (slot.state == State::Running) {
      // Rather than wait for another thread's batch, run the next one the
      // run will ask for: the batches of all threads then run side by side.
      if (const auto ahead = next_unclaimed()) {
        const std::vector<std::size_t> batch = claim_batch(*ahead);
        lock.unlock();
        run_batch(batch);
        lock.lock();
      } else {
        ready_.wait(lock);
      }
      continue;
    }
    if (slot.alone || max_batch_ <= 1) {
      slot.alone = false;
      lock.unlock();
      return run_alone(suite_, index);
    }
    const std::vector<std::size_t> batch = claim_batch(index);
    lock.unlock();
    run_batch(batch);
    lock.lock();
  }
}

std::optional<std::size_t> Batches::next_unclaimed() {
  // Tests behind the cursor that become idle again run when asked for.
  while (unclaimed_ < plan_.size() &&
         (slots_[plan_[unclaimed_]].state != State::Idle || slots_[plan_[unclaimed_]].alone))
    ++unclaimed_;
  if (unclaimed_ == plan_.size()) return std::nullopt;
  return plan_[unclaimed_];
}

std::vector<std::size_t> Batches::claim_batch(std::size_t index) {
  // The test and the ones after it in the plan: neighbours in name order,
  // which a framework's filter names with a few prefixes.
  std::vector<std::size_t> batch{index};
  const std::size_t at = slots_[index].plan_at;
  if (at < plan_.size()) {
    for (std::size_t next = at + 1; next < plan_.size() && batch.size() < max_batch_; ++next) {
      const Slot& slot = slots_[plan_[next]];
      if (slot.state == State::Idle && !slot.alone) batch.push_back(plan_[next]);
    }
  }
  for (const std::size_t member : batch) slots_[member].state = State::Running;
  return batch;
}

void Batches::run_batch(const std::vector<std::size_t>& batch) {
  std::vector<foreign::ForeignTest> targets;
  targets.reserve(batch.size());
  for (const std::size_t member : batch) targets.push_back(suite_.tests[member]);
  auto end = run_targets(suite_, targets, true);
  {
    std::lock_guard lock(mutex_);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      Slot& slot = slots_[batch[k]];
      const foreign::TestResult* result = end ? &end->judgement.results[k] : nullptr;
      const bool clean = end && end->judgement.run_problem.empty();
      if (clean && result->verdict == foreign::Verdict::Passed) {
        slot.run = TestRun{*result, result->output, {}};
        slot.state = State::Ready;
      } else {
        // Kept from running by another test's crash: batched again. The
        // test that asked for the batch runs alone next, so it cannot be
        // left out of batch after batch.
        slot.state = State::Idle;
        slot.alone = k == 0 || !(clean && result->verdict == foreign::Verdict::NotRun);
      }
    }
  }
  ready_.notify_all();
}

}  // namespace harness::foreign_run
