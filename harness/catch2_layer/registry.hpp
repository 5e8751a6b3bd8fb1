// Registering Catch2 test cases: each becomes a harness test of the same
// name, and the layer keeps its tags so that the command line's test specs
// and listings can see them. Tags decide the test's attributes: hidden tags
// make it ignored, [!shouldfail] makes it a test that must fail.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "harness/catch2_layer/macros.hpp"
#include "harness/catch2_layer/report.hpp"
#include "harness/catch2_layer/run_state.hpp"
#include "harness/entry/registry.hpp"
#include "harness/support/source_place.hpp"

namespace Catch {

// A test case's name and tags as TEST_CASE takes them.
struct NameAndTags {
  NameAndTags(std::string_view name = {}, std::string_view tags = {}) : name_(name), tags_(tags) {}
  std::string_view name_;
  std::string_view tags_;
};

// Where Catch2's own macros say they stand (CATCH_INTERNAL_LINEINFO).
struct SourceLineInfo {
  const char* file;
  std::size_t line;
};

}  // namespace Catch

namespace harness::catch2_layer {

inline std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A test case's tags, as Catch2 reads "[a][.b][!mayfail]".
struct Tags {
  std::vector<std::string> spelled;  // as written, sorted, as listings show them
  std::vector<std::string> lowered;  // the same in lower case, what test specs match
  bool hidden = false;
  bool may_fail = false;
  bool should_fail = false;
};

inline Tags parse_tags(std::string_view text) {
  Tags tags;
  std::size_t open = text.find('[');
  while (open != std::string_view::npos) {
    const std::size_t close = text.find(']', open);
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(open + 1, close - open - 1);
    const std::string low = lower(tag);
    if (low == "." || low == "!hide" || (!tag.empty() && tag[0] == '.')) tags.hidden = true;
    if (low == "!mayfail") tags.may_fail = true;
    if (low == "!shouldfail") tags.should_fail = true;
    // [.name] is [.][name].
    if (tag.size() > 1 && tag[0] == '.') tag.remove_prefix(1);
    tags.spelled.emplace_back(tag);
    open = text.find('[', close);
  }
  if (tags.hidden) {
    tags.spelled.emplace_back(".");
    tags.spelled.emplace_back("!hide");
  }
  std::sort(tags.spelled.begin(), tags.spelled.end());
  tags.spelled.erase(std::unique(tags.spelled.begin(), tags.spelled.end()), tags.spelled.end());
  for (const std::string& tag : tags.spelled) tags.lowered.push_back(lower(tag));
  return tags;
}

// One registered test case, as test specs and listings see it.
struct TestEntry {
  std::string name;
  Tags tags;
  support::SourcePlace where;
};

// Every Catch2 test case, in registration order. Owner: static
// initialisation writes, the main thread reads before the run; no lock.
inline std::vector<TestEntry>& test_entries() {
  static std::vector<TestEntry> entries;
  return entries;
}

// What a registered case runs: its body and how its failures count.
struct CaseContext {
  void (*body)();
  bool may_fail;
  support::SourcePlace where;
};

// Runs one pass of a body: a fatal assertion ends only this pass, and an
// exception escaping the body fails the test while the harness goes on
// with the other paths through its sections, as Catch2 does.
inline void run_case(const void* context) {
  const CaseContext& test = *static_cast<const CaseContext*>(context);
  const RunScope scope(test.may_fail);
  try {
    test.body();
  } catch (const AbortRun&) {
  } catch (...) {
    record_failure(test.where, unexpected_exception(), kContinue);
  }
}

// The name Catch2 gives a test case without one.
inline std::string anonymous_name() {
  static int count = 0;  // Owner: static initialisation; no lock.
  return "Anonymous test case " + std::to_string(++count);
}

inline void register_test(std::string name, std::string_view tag_text, void (*body)(), support::SourcePlace where) {
  if (name.empty()) name = anonymous_name();
  Tags tags = parse_tags(tag_text);
  // Owner: static initialisation; no lock. Each context stays in place.
  static std::vector<std::unique_ptr<CaseContext>> contexts;
  contexts.push_back(std::make_unique<CaseContext>(CaseContext{body, tags.may_fail, where}));
  entry::TestAttrs attrs;
  attrs.ignore = tags.hidden;
  if (tags.should_fail) attrs.should_panic = model::ShouldPanicMode::yes();
  entry::detail::register_case(name, &run_case, contexts.back().get(), where, attrs);
  test_entries().push_back(TestEntry{std::move(name), std::move(tags), where});
}

// TEST_CASE's registration: the name and tags, the body, the place.
struct AutoReg {
  AutoReg(void (*body)(), const Catch::NameAndTags& name_and_tags,
          support::SourcePlace where = support::SourcePlace::current()) {
    register_test(std::string(name_and_tags.name_), name_and_tags.tags_, body, where);
  }
};

}  // namespace harness::catch2_layer

#define HARNESS_C2_TEST_CASE(...) HARNESS_C2_TEST_CASE_(HARNESS_C2_ID(harness_c2_test_), __VA_ARGS__)
#define HARNESS_C2_TEST_CASE_(ID, ...)                                                     \
  static void ID();                                                                        \
  static const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&ID, ::Catch::NameAndTags{__VA_ARGS__}}; \
  static void ID()

// The body is a member of a class derived from CLASS, made afresh for each
// pass, so it reaches the fixture's protected members.
#define HARNESS_C2_TEST_CASE_METHOD(CLASS, ...) \
  HARNESS_C2_TEST_CASE_METHOD_(HARNESS_C2_ID(harness_c2_method_), CLASS, __VA_ARGS__)
#define HARNESS_C2_TEST_CASE_METHOD_(ID, CLASS, ...)                                       \
  namespace {                                                                              \
  struct ID : CLASS {                                                                      \
    void test();                                                                           \
  };                                                                                       \
  void HARNESS_CAT(ID, _run)() {                                                           \
    ID fixture;                                                                            \
    fixture.test();                                                                        \
  }                                                                                        \
  const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&HARNESS_CAT(ID, _run), \
                                                                     ::Catch::NameAndTags{__VA_ARGS__}}; \
  }                                                                                        \
  void ID::test()

// METHOD_AS_TEST_CASE(Class::method, name, tags): a default-made Class runs it.
#define HARNESS_C2_METHOD_AS_TEST_CASE(METHOD, ...) \
  HARNESS_C2_METHOD_AS_TEST_CASE_(HARNESS_C2_ID(harness_c2_method_), METHOD, __VA_ARGS__)
#define HARNESS_C2_METHOD_AS_TEST_CASE_(ID, METHOD, ...)                                                 \
  namespace {                                                                                            \
  template <class C>                                                                                     \
  void HARNESS_CAT(ID, _call)(void (C::*method)()) {                                                     \
    C object;                                                                                            \
    (object.*method)();                                                                                  \
  }                                                                                                      \
  void ID() { HARNESS_CAT(ID, _call)(&METHOD); }                                                          \
  const ::harness::catch2_layer::AutoReg HARNESS_CAT(ID, _registrar){&ID, ::Catch::NameAndTags{__VA_ARGS__}}; \
  }

// REGISTER_TEST_CASE(function, name, tags): registers when it runs, so in a
// user's main it must come before Catch::Session::run.
#define HARNESS_C2_REGISTER_TEST_CASE(FUNCTION, ...) \
  ::harness::catch2_layer::AutoReg HARNESS_C2_ID(harness_c2_register_)(FUNCTION, ::Catch::NameAndTags{__VA_ARGS__})
