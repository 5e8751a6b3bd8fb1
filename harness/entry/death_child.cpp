// A death check's child: it runs no report, no exit hooks and no other
// test, only its test up to the check, and ends by the statement's effect
// or with the marker that says why it did not.
#include "harness/entry/death_child.hpp"

#include <string>

#include "harness/check/death_child.hpp"
#include "harness/execution/runnable.hpp"
#include "harness/platform/env.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/self_process.hpp"
#include "harness/platform/system.hpp"
#include "harness/platform/test_thread.hpp"
#include "harness/support/numbers.hpp"

namespace harness::entry {

namespace {

const model::TestDescAndFn* find_test(StaticTests tests, std::string_view name) {
  for (const auto* test : tests)
    if (test->desc.name.as_slice() == name) return test;
  return nullptr;
}

}  // namespace

void run_death_child_if_asked(StaticTests tests) {
  const auto ordinal_text = platform::env_var(check::kDeathCheckVariable);
  if (!ordinal_text) return;
  const std::string name = platform::env_var(check::kDeathTestVariable).value_or("");
  // Whatever the statement starts must not take itself for a death check.
  platform::unset_env_var(check::kDeathCheckVariable);
  platform::unset_env_var(check::kDeathTestVariable);
  platform::die_with_parent();
  const auto ordinal = support::parse_nonzero_u64(*ordinal_text);
  const model::TestDescAndFn* test = find_test(tests, name);
  if (!ordinal || test == nullptr) check::end_death_child("the child could not find test `" + name + "`");
  check::enter_death_child(*ordinal);

  model::TestFn fn = test->testfn.clone_static();
  if (fn.is_bench()) fn = std::move(fn).into_bench_as_test();
  execution::RunnableTest runnable(std::move(fn));
  const platform::CurrentTestScope current(test->desc.name.as_slice());
  (void)platform::catch_panic([&] { (void)runnable.run(); });
  check::end_death_child("the test ended before it reached the death check");
}

void refuse_death_child() {
  if (!platform::env_var(check::kDeathCheckVariable)) return;
  check::end_death_child("death checks need the test executable's main to be main_registered or "
                         "main_registered_abort");
}

}  // namespace harness::entry
