// The tree of a test's sections as its runs discover them. Library-internal.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "harness/check/section.hpp"

namespace harness::check::detail {

class SectionRuns {
 public:
  // Starts a run of the body from the top.
  void begin_run();
  // Ends a run; returns whether a path remains unvisited.
  bool end_run();

  // Section's view: whether to enter the section named so under the current
  // one; then its end.
  bool enter(std::string_view name, unsigned line, Revisit revisit = Revisit::Skip);
  void leave();
  std::string path() const;
  // The innermost entered section (or the root) is not done after this
  // pass, whatever its children.
  void request_another_pass();

 private:
  struct Node {
    std::string name;
    unsigned line = 0;
    std::vector<std::unique_ptr<Node>> children;
    bool done = false;
    Node* entered_child = nullptr;  // the child this run has entered, if any
    bool another_pass = false;   // asked for once more, however its children stand
  };
  static void settle(Node& node);
  Node& current() { return stack_.empty() ? root_ : *stack_.back(); }

  // Held in place, and the stack starts empty: a test without sections
  // allocates nothing for them.
  Node root_;
  std::vector<Node*> stack_;  // the sections entered this run, outermost first
};

}  // namespace harness::check::detail
