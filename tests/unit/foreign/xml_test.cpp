// The XML reader: what it decodes, and how it stops on damaged input
// without losing what came before.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "harness/foreign/xml.hpp"

namespace {

namespace xml = harness::foreign::xml;

// One report covers a prolog, a comment, all five named entities, decimal and hex character
// references, both quote styles, a self-closed element, and CDATA mixed with text.
const std::string kReport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- a comment -->\n"
    "<run name=\"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &#233;&#x41;\">\n"
    "  <case name='one' line=\"3\"/>\n"
    "  <case name=\"two\">\n"
    "    <failure message=\"m\"><![CDATA[x < y && <tag>]]> and &amp; more</failure>\n"
    "  </case>\n"
    "</run>\n";

TEST(Xml, DecodesAttributesTextAndCdata) {
  const xml::Document doc = xml::parse(kReport);
  ASSERT_TRUE(doc.complete) << doc.problem;
  const xml::Element& run = doc.root();
  // &#233; decodes to the UTF-8 bytes C3 A9 and &#x41; to 'A'. The literal is split because 'A' is
  // a hex digit and would otherwise extend the \xa9 escape.
  EXPECT_EQ(run.attribute("name"), "a <b> & \"c\" 'd' \xc3\xa9"
                                   "A");
  ASSERT_EQ(run.children.size(), 2u);
  const xml::Element& one = doc.at(run.children[0]);
  EXPECT_EQ(one.attribute("name"), "one");
  EXPECT_EQ(one.attribute("line"), "3");
  EXPECT_TRUE(one.closed);
  EXPECT_FALSE(one.has_attribute("missing"));
  // failure is the first child of the second case. Its text joins the raw CDATA content with the
  // decoded text after it.
  const xml::Element& failure = doc.at(doc.at(run.children[1]).children.at(0));
  EXPECT_EQ(failure.text, "x < y && <tag> and & more");
}

TEST(Xml, SkipsAByteOrderMark) {
  // The three leading bytes are the UTF-8 byte order mark.
  const xml::Document doc = xml::parse("\xEF\xBB\xBF<a/>");
  EXPECT_TRUE(doc.complete) << doc.problem;
}

// Every cut of a whole report: reading stops without a crash, says why,
// and keeps the elements begun so far, the open ones marked so.
TEST(Xml, EveryTruncationKeepsWhatCameBefore) {
  // Covers every prefix from empty up to the one that stops just before the final closing '>'.
  // Only the prefix that ends after "</run>" is whole, so the loop stops before it.
  for (std::size_t size = 0; size < kReport.size() - 1; ++size) {  // the last byte is a newline
    SCOPED_TRACE(size);
    const xml::Document doc = xml::parse(std::string_view(kReport).substr(0, size));
    EXPECT_FALSE(doc.complete);
    EXPECT_FALSE(doc.problem.empty());
    if (doc.has_root()) {
      EXPECT_EQ(doc.root().name, "run");
    }
  }
  // Cutting just before "<failure" leaves case one closed by its "/>", case two opened but never
  // closed, and the root still open.
  const std::size_t inside_two = kReport.find("<failure");
  const xml::Document cut = xml::parse(std::string_view(kReport).substr(0, inside_two));
  ASSERT_EQ(cut.root().children.size(), 2u);
  EXPECT_TRUE(cut.at(cut.root().children[0]).closed);
  EXPECT_FALSE(cut.at(cut.root().children[1]).closed);
  EXPECT_FALSE(cut.root().closed);
}

struct BadCase {
  std::string text;
  std::string problem;
};

// gtest uses PrintTo to show a parameter in failure output. Control characters print as '?' so
// cases such as the newline one stay on one line.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.problem << " in ";
  for (const char ch : c.text) *os << (std::iscntrl(static_cast<unsigned char>(ch)) ? '?' : ch);
}

// Each BadCase must leave the document incomplete, with its problem text found somewhere in
// doc.problem.
class XmlBad : public testing::TestWithParam<BadCase> {};

TEST_P(XmlBad, StopsAndSaysWhy) {
  const xml::Document doc = xml::parse(GetParam().text);
  EXPECT_FALSE(doc.complete);
  EXPECT_NE(doc.problem.find(GetParam().problem), std::string::npos) << doc.problem;
}

INSTANTIATE_TEST_SUITE_P(All, XmlBad,
                         testing::Values(BadCase{"", "no root element"}, BadCase{"   \n", "no root element"},
                                         BadCase{"<a></b>", "unexpected </b>"}, BadCase{"<a>&nope;</a>", "unknown entity"},
                                         BadCase{"<a>&#xD800;</a>", "unknown entity"},
                                         BadCase{"<a x=1/>", "unquoted attribute value"},
                                         BadCase{"<a x/>", "attribute without a value"},
                                         BadCase{"<a/><b/>", "a second root element"},
                                         BadCase{"text<a/>", "text outside the root element"},
                                         BadCase{"<a><!-- open", "unterminated comment"},
                                         BadCase{"<a><![CDATA[open", "unterminated CDATA"},
                                         BadCase{"< a/>", "bad start tag"}));

// 200000 nested start tags, none closed. Each start tag must still become an element.
TEST(Xml, DeepNestingCostsNoStack) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  const xml::Document doc = xml::parse(deep);
  EXPECT_FALSE(doc.complete);
  EXPECT_EQ(doc.elements.size(), 200000u);
}

}  // namespace
