// Sections: subcases of a test. The test's body runs once per leaf path of
// its sections, each time from the top with fresh locals, entering one
// unvisited path. Compiles as C++17 and C++20.
#pragma once

#include "harness/support/source_place.hpp"
#include <string>
#include <string_view>

#include "harness/support/unique_name.hpp"

namespace harness::check::detail {

// What a section met again in the pass of the body that entered it (in a
// loop) does: stay out (the harness's sections, Catch2's), or run again,
// and its own entered sections with it (doctest's subcases).
enum class Revisit { Skip, Enter };

// Decides, where a section begins, whether this run enters it. Outside a
// registered test's body (nothing re-runs it) every section is entered.
class Section {
 public:
  // The name is copied: any text will do, such as one built per table row.
  Section(std::string_view name, support::SourcePlace where = support::SourcePlace::current());
  Section(std::string_view name, Revisit revisit, support::SourcePlace where = support::SourcePlace::current());
  ~Section();
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_ = false;
};

// The calling thread's sections entered so far, "outer / inner"; empty
// outside any.
std::string current_section_path();

// Asks for one more pass through the innermost section the calling thread
// has entered (the test's body outside any), even when every section known
// under it is done. For check layers whose failed assertion ends only the
// current pass: the sections after the one that failed were never reached,
// and the next pass finds them. Nothing outside a registered test's body.
void request_another_pass();

// The state of one test's sections across the runs of its body; used on
// the test's own thread only.
class SectionRuns;

// Installs runs as the calling thread's sections while it lives.
class SectionScope {
 public:
  explicit SectionScope(SectionRuns& runs);
  ~SectionScope();
  SectionScope(const SectionScope&) = delete;
  SectionScope& operator=(const SectionScope&) = delete;

 private:
  SectionRuns* previous_;
};

}  // namespace harness::check::detail

// HARNESS_SECTION(name) { ... }: a subcase; a failure inside it names the
// path of sections it is in. The name is any text (a string literal, a
// std::string built for a table row); sections are told apart by name and
// line.
#define HARNESS_SECTION(NAME) HARNESS_SECTION_(HARNESS_UNIQUE_ID(harness_section_), NAME)
#define HARNESS_SECTION_(ID, NAME) if (const ::harness::check::detail::Section ID{NAME}; ID)
