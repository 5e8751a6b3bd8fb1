// Sections: which one a run enters, and the path a failure names.
#include <algorithm>
#include <utility>

#include "harness/check/section_runs.hpp"

namespace harness::check::detail {

namespace {

// The sections of the test this thread runs; null outside a registered body.
thread_local SectionRuns* active = nullptr;

// Outside a registered body: the names entered, for failure messages.
thread_local std::vector<std::string> unmanaged_path;

}  // namespace

void SectionRuns::begin_run() {
  stack_.clear();
  root_.entered_child = nullptr;
  root_.another_pass = false;
}

bool SectionRuns::enter(std::string_view name, unsigned line, Revisit revisit) {
  Node& parent = current();
  auto found = std::find_if(parent.children.begin(), parent.children.end(),
                            [&](const auto& child) { return child->line == line && child->name == name; });
  if (found == parent.children.end()) {
    parent.children.push_back(std::make_unique<Node>());
    parent.children.back()->name = name;
    parent.children.back()->line = line;
    found = parent.children.end() - 1;
  }
  Node& child = **found;
  if (revisit == Revisit::Enter && parent.entered_child == &child) {
    stack_.push_back(&child);
    return true;
  }
  // One new path per run: a sibling already entered leaves this one for later.
  if (child.done || parent.entered_child != nullptr) return false;
  parent.entered_child = &child;
  child.entered_child = nullptr;
  child.another_pass = false;
  stack_.push_back(&child);
  return true;
}

void SectionRuns::leave() {
  if (stack_.empty()) return;
  settle(*stack_.back());
  stack_.pop_back();
}

bool SectionRuns::end_run() {
  // A body with no sections at all is done after its first run.
  settle(root_);
  return !root_.done;
}

void SectionRuns::settle(Node& node) {
  node.done = !node.another_pass &&
              std::all_of(node.children.begin(), node.children.end(), [](const auto& child) { return child->done; });
}

void SectionRuns::request_another_pass() { current().another_pass = true; }

std::string SectionRuns::path() const {
  std::string text;
  for (const Node* node : stack_) {
    if (node != stack_.front()) text += " / ";
    text += node->name;
  }
  return text;
}

Section::Section(std::string_view name, support::SourcePlace where) : Section(name, Revisit::Skip, where) {}

Section::Section(std::string_view name, Revisit revisit, support::SourcePlace where) {
  if (active == nullptr) {
    entered_ = true;
    unmanaged_path.emplace_back(name);
    return;
  }
  entered_ = active->enter(name, where.line(), revisit);
}

Section::~Section() {
  if (!entered_) return;
  if (active == nullptr) {
    if (!unmanaged_path.empty()) unmanaged_path.pop_back();
    return;
  }
  active->leave();
}

void request_another_pass() {
  if (active != nullptr) active->request_another_pass();
}

std::string current_section_path() {
  if (active != nullptr) return active->path();
  std::string text;
  for (const std::string& name : unmanaged_path) {
    if (!text.empty()) text += " / ";
    text += name;
  }
  return text;
}

SectionScope::SectionScope(SectionRuns& runs) : previous_(std::exchange(active, &runs)) {}

SectionScope::~SectionScope() { active = previous_; }

}  // namespace harness::check::detail
