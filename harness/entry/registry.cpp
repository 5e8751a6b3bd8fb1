// The process-wide registry of static records, and the registration of
// macro-defined bodies, each run inside the check wrapper.
#include "harness/entry/registry.hpp"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "harness/bench/bencher.hpp"
#include "harness/check/test_body.hpp"
#include "harness/entry/death_child.hpp"
#include "harness/entry/registered.hpp"
#include "harness/entry/test_main.hpp"
#include "harness/platform/capture.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"
#include "harness/support/sort_in_place.hpp"

namespace harness::entry {

namespace {

// Filled during static initialisation, read after main starts. The records
// sit in one vector, so the usual main hands them to the run whole: a suite
// holds each record once.
std::vector<model::TestDescAndFn>& registry() {
  static auto* records = new std::vector<model::TestDescAndFn>;
  return *records;
}

// Stable by name, in place: a large suite is not copied to be sorted.
void sort_by_name(std::vector<model::TestDescAndFn>& records) {
  support::stable_sort_in_place(records, [](const model::TestDescAndFn& a, const model::TestDescAndFn& b) {
    return a.desc.name.as_slice() < b.desc.name.as_slice();
  });
}

// What a wrapped body needs at run time; one per registration, never freed.
// The place stays in its static form: a suite of many tests keeps no string
// per test.
template <class Body>
struct Wrapped {
  Body body;
  const void* context;
  support::SourcePlace where;
};

template <class Body>
const Wrapped<Body>* wrap(Body body, const void* context, const support::SourcePlace& where) {
  static auto* const store = new std::deque<Wrapped<Body>>;  // stable addresses as it grows
  return &store->emplace_back(Wrapped<Body>{body, context, where});
}

model::TestOutcome run_plain(const void* context) {
  const auto* wrapped = static_cast<const Wrapped<detail::TestBody>*>(context);
  check::run_test_body([](const void* c) { static_cast<const Wrapped<detail::TestBody>*>(c)->body(); }, wrapped,
                       wrapped->where);
  return {};
}

model::TestOutcome run_with_context(const void* context) {
  const auto* wrapped = static_cast<const Wrapped<detail::CaseBody>*>(context);
  check::run_test_body(wrapped->body, wrapped->context, wrapped->where);
  return {};
}

model::TestOutcome run_outcome(const void* context) {
  struct Run {
    const Wrapped<detail::OutcomeBody>* wrapped;
    Outcome outcome;
  } run{static_cast<const Wrapped<detail::OutcomeBody>*>(context), {}};
  check::run_test_body(
      [](const void* c) {
        auto* self = static_cast<Run*>(const_cast<void*>(c));
        self->outcome = self->wrapped->body();
      },
      &run, run.wrapped->where);
  if (!run.outcome.failed()) return {};
  return detail::report_outcome(std::unexpected(run.outcome.text()));
}

model::TestOutcome run_bench(const void* context, bench::Bencher& bencher) {
  struct Run {
    const Wrapped<detail::BenchBody>* wrapped;
    bench::Bencher* bencher;
  } run{static_cast<const Wrapped<detail::BenchBody>*>(context), &bencher};
  check::run_test_body(
      [](const void* c) {
        const auto* self = static_cast<const Run*>(c);
        self->wrapped->body(*self->bencher);
      },
      &run, run.wrapped->where);
  return {};
}

// Registered names must outlive the registry: generated ones are kept here,
// for the whole program (reachable, so leak checkers stay quiet).
std::string_view keep(std::string name) {
  static auto* const kept = new std::deque<std::string>;  // stable addresses as it grows
  return kept->emplace_back(std::move(name));
}

}  // namespace

Registration::Registration(std::string_view name, TestAttrs attrs, model::TestFn fn, support::SourcePlace where) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  desc.ignore = attrs.ignore;
  if (attrs.ignore_message != nullptr) desc.ignore_message = attrs.ignore_message;
  desc.source_file = where.file_name();
  desc.start_line = desc.end_line = where.line();
  desc.start_col = desc.end_col = where.column();
  desc.should_panic = attrs.should_panic;
  desc.compile_fail = attrs.compile_fail;
  desc.no_run = attrs.no_run;
  desc.test_type = attrs.kind;
  desc.timeout_ms = attrs.timeout_ms;
  registry().push_back(model::TestDescAndFn{std::move(desc), std::move(fn)});
}

detail::Registrar::Registrar(std::string_view name, const TestAttrs& attrs, TestBody body, support::SourcePlace where) {
  Registration(name, attrs, model::TestFn::static_test({&run_plain, wrap(body, nullptr, where)}), where);
}

detail::Registrar::Registrar(std::string_view name, const TestAttrs& attrs, OutcomeBody body,
                             support::SourcePlace where) {
  Registration(name, attrs, model::TestFn::static_test({&run_outcome, wrap(body, nullptr, where)}), where);
}

detail::Registrar::Registrar(std::string_view name, const TestAttrs& attrs, BenchBody body,
                             support::SourcePlace where) {
  Registration(name, attrs, model::TestFn::static_bench({&run_bench, wrap(body, nullptr, where)}), where);
}

void detail::register_case(std::string name, CaseBody body, const void* context, support::SourcePlace where,
                           const TestAttrs& attrs) {
  Registration(keep(std::move(name)), attrs,
               model::TestFn::static_test({&run_with_context, wrap(body, context, where)}), where);
}

void detail::register_case(std::string name, TestBody body, support::SourcePlace where, const TestAttrs& attrs) {
  Registration(keep(std::move(name)), attrs, model::TestFn::static_test({&run_plain, wrap(body, nullptr, where)}),
               where);
}

namespace {

std::string place_of(const model::TestDesc& desc) {
  return std::string(desc.source_file) + ":" + std::to_string(desc.start_line);
}

template <class Sorted, class DescOf>
std::string duplicates_in(const Sorted& sorted, DescOf desc_of) {
  std::string text;
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t end = first + 1;
    const std::string_view name = desc_of(sorted[first]).name.as_slice();
    while (end < sorted.size() && desc_of(sorted[end]).name.as_slice() == name) ++end;
    if (end - first > 1) {
      text += "  ";
      text += name;
      text += ':';
      for (std::size_t i = first; i < end; ++i) text += (i == first ? " " : ", ") + place_of(desc_of(sorted[i]));
      text += '\n';
    }
    first = end;
  }
  return text;
}

// Two tests of one name would both run under --exact, and CTest would get
// two tests of that name: the suite is refused before anything runs.
template <class Sorted>
void refuse_duplicates(const Sorted& sorted) {
  const std::string duplicates = duplicate_names(sorted);
  if (duplicates.empty()) return;
  (void)platform::stderr_write_all("error: test names must be unique; registered more than once:\n" + duplicates);
  platform::exit_process(101);
}

}  // namespace

std::string duplicate_names(std::span<const model::TestDescAndFn> sorted) {
  return duplicates_in(sorted, [](const model::TestDescAndFn& test) -> const model::TestDesc& { return test.desc; });
}

std::string duplicate_names(std::span<const model::TestDescAndFn* const> sorted) {
  return duplicates_in(sorted, [](const model::TestDescAndFn* test) -> const model::TestDesc& { return test->desc; });
}

std::span<const model::TestDescAndFn* const> registered_tests() {
  static auto* const pointers = new std::vector<const model::TestDescAndFn*>;
  auto& records = registry();
  sort_by_name(records);
  pointers->clear();
  for (const auto& record : records) pointers->push_back(&record);
  return *pointers;
}

std::vector<model::TestDescAndFn> take_registered_tests() {
  auto& records = registry();
  sort_by_name(records);
  return std::exchange(records, {});
}

int main_registered(int argc, char** argv) {
  run_death_child_if_asked(registered_tests());
  auto tests = take_registered_tests();
  refuse_duplicates(std::span<const model::TestDescAndFn>(tests));
  test_main_static_owned(argc, argv, std::move(tests));
  return 0;
}

int main_registered_abort(int argc, char** argv) {
  const auto tests = registered_tests();
  run_death_child_if_asked(tests);
  refuse_duplicates(tests);
  test_main_static_abort(argc, argv, tests);
  return 0;
}

model::TestOutcome detail::report_outcome(model::TestOutcome outcome) {
  if (!outcome) platform::write_stderr("Error: " + outcome.error() + "\n");
  return outcome;
}

}  // namespace harness::entry
