// Catch2 test cases as harness tests: tags, registration, and how one pass
// of a body runs.
#include "harness/catch2_layer/registry.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "harness/catch2_layer/report.hpp"
#include "harness/catch2_layer/thread_run.hpp"
#include "harness/entry/registry.hpp"

namespace harness::catch2_layer {
namespace {

// What a registered case runs: its body and how its failures count.
struct CaseContext {
  void (*body)();
  bool may_fail;
  support::SourcePlace where;
};

// Runs one pass of a body: a fatal assertion ends only this pass, and an
// exception escaping the body fails the test while the harness goes on
// with the other paths through its sections, as Catch2 does.
void run_case(const void* context) {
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
std::string anonymous_name() {
  static int count = 0;  // Owner: static initialisation; no lock.
  return "Anonymous test case " + std::to_string(++count);
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

Tags parse_tags(std::string_view text) {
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

std::vector<TestEntry>& test_entries() {
  static std::vector<TestEntry> entries;
  return entries;
}

void register_test(std::string name, std::string_view tag_text, void (*body)(), support::SourcePlace where) {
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

AutoReg::AutoReg(void (*body)(), const Catch::NameAndTags& name_and_tags, support::SourcePlace where) {
  register_test(std::string(name_and_tags.name_), name_and_tags.tags_, body, where);
}

}  // namespace harness::catch2_layer
