// CDATA sections and attribute values that keep a document on one line.
#include "harness/formatters/xml_writer.hpp"

#include <gtest/gtest.h>

namespace harness::formatters {
namespace {

TEST(StrToCdata, SplitsTerminatorsAndLineFeeds) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // Line feeds become &#xA; between sections, and ]]> is split after ]] so no section closes
  // early; with "\n\n" the empty section between the two references is dropped, but those at
  // either end stay.
  const Case cases[] = {
      {"", "<![CDATA[]]>"},
      {"x", "<![CDATA[x]]>"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"x\ny", "<![CDATA[x]]>&#xA;<![CDATA[y]]>"},
      {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"\n\n", "<![CDATA[]]>&#xA;&#xA;<![CDATA[]]>"},
      {"out\n", "<![CDATA[out]]>&#xA;<![CDATA[]]>"},
      {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
      {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
      {"<b>&amp;</b>", "<![CDATA[<b>&amp;</b>]]>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(str_to_cdata(c.input), c.expected);
  }
}

TEST(XmlAttributeValue, OnlyLineFeedsAreReplaced) {
  EXPECT_EQ(xml_attribute_value("panic did not contain expected string\n      panic message: \"x\""),
            "panic did not contain expected string&#xA;      panic message: \"x\"");
  // Characters other than the line feed, including markup, quote characters, carriage returns and
  // tabs, pass through unchanged.
  EXPECT_EQ(xml_attribute_value("a<b & 'c'\r\t"), "a<b & 'c'\r\t");
}

TEST(ReplaceAll, ScansOnceFromTheLeftWithoutOverlap) {
  EXPECT_EQ(replace_all("aaa", "aa", "X"), "Xa");
  EXPECT_EQ(replace_all("abab", "ab", "ba"), "baba");
  // Removing the inner empty section joins the outer halves into a new empty section, which stays
  // because replaced text is never scanned again.
  EXPECT_EQ(replace_all("<![CDATA[<![CDATA[]]>]]>", "<![CDATA[]]>", ""), "<![CDATA[]]>");
  EXPECT_EQ(replace_all("none", "x", "y"), "none");
}

}  // namespace
}  // namespace harness::formatters
