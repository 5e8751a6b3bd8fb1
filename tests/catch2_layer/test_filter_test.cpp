// Catch2's test filters and tags as the layer reads them: which tests a
// command line selects, checked against what Catch2 2.13 selects.
#include "harness/catch2_layer/test_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace harness::catch2_layer {
namespace {

// Builds a test from a name and its parsed tag text; the third member stays empty.
TestEntry entry(std::string name, std::string_view tags) { return TestEntry{std::move(name), parse_tags(tags), {}}; }

// Adds each argument to one TestFilter, then joins the names of the seven tests it selects with
// '|', in declaration order; "<malformed>" when add rejects any argument.
std::string selected(const std::vector<std::string>& args) {
  // Three tests are hidden, by "[.]", "[.integration]" and "[!hide]", so an empty filter leaves
  // them out; "  padded  " checks that names are trimmed before matching.
  const std::vector<TestEntry> tests{
      entry("Parser reads numbers", "[parser][fast]"),
      entry("parser rejects junk", "[parser]"),
      entry("Lexer, with commas", "[lexer]"),
      entry("slow one", "[.][slow]"),
      entry("hidden integration", "[.integration]"),
      entry("#42 issue", "[!hide][issue]"),
      entry("  padded  ", ""),
  };
  TestFilter filter;
  for (const std::string& arg : args) {
    // Stops at the first rejected argument; the ones after it are never added.
    if (!filter.add(arg)) return "<malformed>";
  }
  std::string out;
  for (const TestEntry& test : tests)
    if (filter.selects(test)) out += (out.empty() ? "" : "|") + test.name;
  return out;
}

TEST(TestFilter, SelectsAsCatch2Does) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  // Hidden tests appear only when named, matched by a tag or by "*", which selects all seven; "~"
  // and "exclude:" give the same complement.
  const Case cases[] = {
      {{}, "Parser reads numbers|parser rejects junk|Lexer, with commas|  padded  "},
      {{"parser reads numbers"}, "Parser reads numbers"},            // case-blind
      {{"Parser*"}, "Parser reads numbers|parser rejects junk"},     // wildcard at the end
      {{"*numbers"}, "Parser reads numbers"},                        // at the start
      {{"*with*"}, "Lexer, with commas"},                            // both
      {{"Parser r*s"}, ""},                                          // a * inside is a plain character
      {{"padded"}, "  padded  "},                                    // names are trimmed
      {{"[parser]"}, "Parser reads numbers|parser rejects junk"},
      {{"[PARSER][fast]"}, "Parser reads numbers"},                  // tags and together
      {{"[parser]~[fast]"}, "parser rejects junk"},
      {{"~[parser]"}, "Lexer, with commas|slow one|hidden integration|#42 issue|  padded  "},
      {{"exclude:[parser]"}, "Lexer, with commas|slow one|hidden integration|#42 issue|  padded  "},
      {{"[fast],[lexer]"}, "Parser reads numbers|Lexer, with commas"},  // `,` is or
      {{"[parser]", "*junk"}, "parser rejects junk"},                // separate arguments are and
      {{"Lexer\\, with commas"}, "Lexer, with commas"},              // an escaped comma
      {{"\"parser rejects junk\""}, "parser rejects junk"},          // a quoted name
      {{"\"Lexer, with commas\""}, "<malformed>"},                   // but a comma in quotes is an error
      {{"[.]"}, "slow one|hidden integration|#42 issue"},            // hidden tests when named
      {{"[integration]"}, "hidden integration"},
      {{"[.integration]"}, "hidden integration"},
      {{"slow one"}, "slow one"},
      {{"#42 issue"}, "#42 issue"},
      {{"*"}, "Parser reads numbers|parser rejects junk|Lexer, with commas|slow one|hidden integration|#42 issue|  padded  "},
      {{"nothing like it"}, ""},
      {{"\"unclosed, quote"}, "<malformed>"},
  };
  for (const Case& c : cases) {
    std::string label;
    // Each argument is shown in backticks so a failing expectation says which case it came from.
    for (const std::string& a : c.args) label += "`" + a + "` ";
    EXPECT_EQ(selected(c.args), c.expected) << label;
  }
}

// "[.slow]" yields both "." and "slow" and also adds "!hide"; spelled keeps the case and lowered
// folds it, each sorted by byte, so "Net" comes before "slow" because 'N' is below 's'.
TEST(Tags, HiddenMayfailAndShouldfailAreRead) {
  const Tags hidden = parse_tags("[.slow][Net]");
  EXPECT_TRUE(hidden.hidden);
  EXPECT_EQ(hidden.spelled, (std::vector<std::string>{"!hide", ".", "Net", "slow"}));  // byte order
  EXPECT_EQ(hidden.lowered, (std::vector<std::string>{"!hide", ".", "net", "slow"}));
  EXPECT_TRUE(parse_tags("[!hide]").hidden);
  EXPECT_TRUE(parse_tags("[.]").hidden);
  // A dot hides a test only at the start of a tag, not inside one.
  EXPECT_FALSE(parse_tags("[a.b]").hidden);

  // "[x]" and "[X]" stay as two spelled tags, "X" (0x58) before "x" (0x78); the two flag tags set
  // their fields without hiding the test.
  const Tags flags = parse_tags("[!mayfail][!shouldfail][x][X]");
  EXPECT_TRUE(flags.may_fail);
  EXPECT_TRUE(flags.should_fail);
  EXPECT_FALSE(flags.hidden);
  EXPECT_EQ(flags.spelled, (std::vector<std::string>{"!mayfail", "!shouldfail", "X", "x"}));
}

}  // namespace
}  // namespace harness::catch2_layer
