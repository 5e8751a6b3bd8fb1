#include "harness/support/glob.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace harness::support {
namespace {

struct Case {
  std::string_view text;
  std::string_view pattern;
  bool case_sensitive;
  bool matches;
};

TEST(Glob, MatchesAsTheFrameworksFiltersDo) {
  const Case cases[] = {
      {"", "", true, true},
      {"", "*", true, true},
      {"", "?", true, false},
      {"Suite.Name", "Suite.Name", true, true},
      {"Suite.Name", "Suite.*", true, true},
      {"Suite.Name", "*.Name", true, true},
      {"Suite.Name", "S?ite.N?me", true, true},
      {"Suite.Name", "Suite.Nam", true, false},
      {"Suite.Name", "uite.Name", true, false},
      {"Suite.Name", "*Name*", true, true},
      {"Suite.Name", "**.**", true, true},
      // The backtrack point moves to the last star: `*a*b` over text that
      // has `a` before and after the `b`.
      {"xaxbxab", "*a*b", true, true},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", true, false},
      // A star in the text is a plain byte; in the pattern always a wildcard.
      {"a*b", "a*", true, true},
      {"a*b", "a\\*b", true, false},
      {"Suite.Name", "suite.name", true, false},
      {"Suite.Name", "suite.NAME", false, true},
      {"Suite.Name", "SUITE.*", false, true},
      {"naïve", "NAÏVE", false, false},  // ASCII letters only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glob_matches(c.text, c.pattern, c.case_sensitive), c.matches)
        << '"' << c.text << "\" against \"" << c.pattern << '"';
  }
}

}  // namespace
}  // namespace harness::support
