#include "foundation/corvane/xml/XMLReader.h"

#include "foundation/vorlith/Vorlith.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace NSCorvane;

namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";

TXMLElementList Parse(const std::string& text) { return ParseXML(text.data(), text.data() + text.size()); }

struct TFailure {
  std::string error;
  std::string value;
  std::int64_t line = 0;
};

// Runs the parse and answers what its XFormatViolation carries.
TFailure ParseFailure(const std::string& text) {
  try {
    Parse(text);
  } catch (const NSVorlith::XFormatViolation& e) {
    EXPECT_STREQ(e.what(), "");
    NSVorlith::CExceptionBodyRef body(e);
    EXPECT_TRUE(body.HasTargetObjectType(CopyXmlFormatTargetName()));
    const NSVorlith::TExceptionChainEntry entry = NSVorlith::GetEffectiveChainEntry(body.GetBodyId());
    TFailure failure;
    failure.line = NSVorlith::FindExceptionProperty(entry.fProperties, "line_number").GetInt64();
    for (const char* name : {"tag_mismatch_error", "unsupported_amp_error", "unexpected_end_of_file_error",
                             "unexpected_char_error", "expected_char_error", "xml_format_tag_error"}) {
      const NSVorlith::TExceptionValue value = NSVorlith::FindExceptionProperty(entry.fProperties, name);
      if (value.GetType() == NSVorlith::kExceptionValueString) {
        EXPECT_TRUE(failure.error.empty()) << "two error properties";
        failure.error = name;
        failure.value = value.GetString();
      }
    }
    return failure;
  }
  ADD_FAILURE() << "no XFormatViolation for: " << text;
  return {};
}

}  // namespace

TEST(XMLReader, ElementWithAttributeAndText) {
  const auto elements = Parse(kDecl + "\n<a x=\"1\">hi</a>");
  ASSERT_EQ(elements.size(), 1u);
  const CXMLElement& a = *elements[0];
  EXPECT_EQ(a.GetName(), u"a");
  EXPECT_EQ(a.GetText(), u"hi");
  EXPECT_EQ(a.GetLine(), 2);
  ASSERT_EQ(a.GetAttributes().size(), 1u);
  EXPECT_EQ(a.GetAttributes()[0]->GetName(), u"x");
  EXPECT_EQ(a.GetAttributeValue(u"x"), u"1");
  EXPECT_EQ(a.GetAttributeValue(u"y"), u"");
  EXPECT_TRUE(a.GetChildren().empty());
}

TEST(XMLReader, TreeWithEveryKindOfMarkup) {
  const std::string doc = kDecl +
                          "\n<!DOCTYPE nib [ <!ENTITY x \"&amp;\"> ]>\n"
                          "<!-- a comment - with -- dashes -->\n"
                          "<?tool skip me?>\n"
                          "<document kind='nib' a=\"x &lt; y &quot;q&quot; &apos;\">\n"
                          "  <objects>\n"
                          "    <window id=\"1\"/>\n"
                          "    <window\tid=\"2\" />\n"
                          "  </objects>trailing text is dropped\n"
                          "</document>\n"
                          "<second/>\n";
  const auto elements = Parse(doc);
  ASSERT_EQ(elements.size(), 2u);
  const CXMLElement& document = *elements[0];
  EXPECT_EQ(document.GetName(), u"document");
  EXPECT_EQ(document.GetLine(), 5);
  EXPECT_EQ(document.GetAttributeValue(u"kind"), u"nib");
  EXPECT_EQ(document.GetAttributeValue(u"a"), u"x < y \"q\" '");
  EXPECT_EQ(document.GetText(), u"");
  ASSERT_EQ(document.GetChildren().size(), 1u);
  const CXMLElement& objects = *document.GetChildren()[0];
  ASSERT_EQ(objects.GetChildren().size(), 2u);
  EXPECT_EQ(objects.GetChildren()[0]->GetAttributeValue(u"id"), u"1");
  EXPECT_EQ(objects.GetChildren()[1]->GetAttributeValue(u"id"), u"2");
  EXPECT_EQ(objects.GetChildren()[1]->GetLine(), 8);
  EXPECT_EQ(elements[1]->GetName(), u"second");
}

TEST(XMLReader, TextRules) {
  struct TCase {
    const char* what;
    std::string content;  // between <a...> and </a>
    bool preserve;
    std::u16string text;
  };
  const TCase cases[] = {
      {"runs of tabs and newlines become one space", "\n\t\tx\ny", false, u"x y"},
      {"spaces stay, the ends are trimmed", "  x  y  ", false, u"x  y"},
      {"preserved white space", "\n\t\tx\ny\n", true, u"\t\tx\ny"},
      {"one final CR LF pair goes", "x\r\n\r\n", true, u"x\r\n"},
      {"numeric white space is kept", "x&#9;y&#10;", false, u"x\ty"},
      {"decimal and hexadecimal references", "&#65;&#x41;&#X4a;&#  +66;", false, u"AAJB"},
      {"references above the basic plane", "&#x1F600;&#233;", false, u"\U0001F600\u00E9"},
      {"CDATA is raw and ends the text", "<![CDATA[a &amp; <b>]]>after", false, u"a &amp; <b>"},
      {"text after a child is dropped", "x<b/>y", false, u"x"},
      {"UTF-8 text", "caf\xC3\xA9", false, u"caf\u00E9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string open = c.preserve ? "<a xml::space=\"preserve\">" : "<a>";
    const auto elements = Parse(kDecl + open + c.content + "</a>");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->GetText(), c.text);
  }
}

TEST(XMLReader, Declarations) {
  const std::string accepted[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
      "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>",
      "<?xml   ?><a/>",
      "<?xml?>",
  };
  for (const auto& doc : accepted) {
    SCOPED_TRACE(doc);
    EXPECT_NO_THROW(Parse(doc));
  }
  EXPECT_TRUE(Parse("<?xml?>").empty());
}

TEST(XMLReader, SyntaxErrorsWithTheirLines) {
  struct TCase {
    const char* what;
    std::string doc;
    const char* error;
    const char* value;
    std::int64_t line;
  };
  const TCase cases[] = {
      {"single-quoted version", "<?xml version='1.0'?><a/>", "xml_format_tag_error", "", 1},
      {"another version", "<?xml version=\"1.1\"?><a/>", "xml_format_tag_error", "", 1},
      {"blank line first", "\n<?xml version=\"1.0\"?><a/>", "xml_format_tag_error", "", 1},
      {"no declaration", "<a/>", "xml_format_tag_error", "", 1},
      {"only the declaration's start", "<?xml", "xml_format_tag_error", "", 1},
      {"declaration's ? without >", "<?xml version=\"1.0\"?x<a/>", "expected_char_error", ">", 1},
      {"no digits in a reference", kDecl + "\n<a>&#;</a>", "unsupported_amp_error", "", 2},
      {"nbsp is unknown", kDecl + "<a>\n\n&nbsp;</a>", "unsupported_amp_error", "", 3},
      {"not a hex digit", kDecl + "<a>&#x4G;</a>", "unsupported_amp_error", "", 1},
      {"not a number", kDecl + "<a>&#abc;</a>", "unsupported_amp_error", "", 1},
      {"not a scalar value", kDecl + "<a>&#xD800;</a>", "unsupported_amp_error", "", 1},
      {"beyond Unicode", kDecl + "<a>&#x110000;</a>", "unsupported_amp_error", "", 1},
      {"reference zero", kDecl + "<a>&#0;</a>", "unsupported_amp_error", "", 1},
      {"newline after &", kDecl + "<a>&\n</a>", "unsupported_amp_error", "", 2},
      {"amp as the last five bytes", kDecl + "<a>&amp;", "unexpected_end_of_file_error", "", 1},
      {"end inside a start tag", kDecl + "\n<a x=\"1\"", "unexpected_end_of_file_error", "", 2},
      {"end inside text", kDecl + "<a>text\n", "unexpected_end_of_file_error", "", 2},
      {"end inside a comment", kDecl + "<!-- open\n\n", "unexpected_end_of_file_error", "", 3},
      {"end inside CDATA", kDecl + "<a><![CDATA[x]]", "unexpected_end_of_file_error", "", 1},
      {"end inside a closing tag", kDecl + "<a></a", "unexpected_end_of_file_error", "", 1},
      {"space in a closing tag", kDecl + "<a>x</a >", "unexpected_char_error", " ", 1},
      {"child left open", kDecl + "<a>\n<b>\n</a>", "tag_mismatch_error", "b", 3},
      {"end inside an element", kDecl + "<a><b/>\n", "tag_mismatch_error", "a", 2},
      {"stray closing tag", kDecl + "</a>", "tag_mismatch_error", "", 1},
      {"attribute name then a space", kDecl + "<a x =\"1\"/>", "unexpected_char_error", " ", 1},
      {"attribute without a name", kDecl + "<a =\"1\"/>", "unexpected_char_error", "=", 1},
      {"unquoted attribute", kDecl + "<a x=1/>", "expected_char_error", "\"'", 1},
      {"raw < in a value", kDecl + "<a x=\"<\"/>", "unexpected_char_error", "<", 1},
      {"raw > in a value", kDecl + "\n<a x=\"a>b\"/>", "unexpected_char_error", ">", 2},
      {"/ without >", kDecl + "<a/ >", "expected_char_error", ">", 1},
      {"empty element without a name", kDecl + "<x><a=\"1\"/></x>", "unexpected_char_error", "/", 1},
      {"element without a name", kDecl + "<x><></x>", "unexpected_char_error", ">", 1},
      {"malformed & in a DOCTYPE", kDecl + "\n<!DOCTYPE a [ &bad; ]><a/>", "unsupported_amp_error", "", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TFailure failure = ParseFailure(c.doc);
    EXPECT_EQ(failure.error, c.error);
    EXPECT_EQ(failure.value, c.value);
    EXPECT_EQ(failure.line, c.line);
  }
}

TEST(XMLReader, InvalidNames) {
  // An equals sign that arrives through a reference.
  EXPECT_THROW(Parse(kDecl + "<a&#61;b/>"), std::invalid_argument);
  EXPECT_THROW(Parse(kDecl + "<a&#47;b>x</a&#47;b>"), std::invalid_argument);
  EXPECT_THROW(CXMLAttribute(u"a b", u""), std::invalid_argument);
  EXPECT_THROW(CXMLElement(u"a/b", 1), std::invalid_argument);
  CXMLElement element(u"a", 1);
  EXPECT_THROW(element.SetName(u"="), std::invalid_argument);
  EXPECT_EQ(element.GetName(), u"a");
}

// Text that is not UTF-8 fails as every undecodable text does: the memory
// failure with the target "unicode".
TEST(XMLReader, UndecodableTextIsTheUnicodeFailure) {
  try {
    Parse(kDecl + "<a>\xFF\xFE</a>");
    FAIL() << "undecodable text must fail";
  } catch (const std::bad_alloc& e) {
    EXPECT_TRUE(NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("unicode"));
  }
}

TEST(XMLReader, DeepNestingNeedsNoDeepStack) {
  constexpr int kDepth = 200000;
  std::string doc = kDecl;
  for (int i = 0; i < kDepth; ++i) doc += "<e>";
  for (int i = 0; i < kDepth; ++i) doc += "</e>";
  const auto elements = Parse(doc);
  ASSERT_EQ(elements.size(), 1u);
  int depth = 1;
  for (const CXMLElement* e = elements[0].get(); !e->GetChildren().empty(); e = e->GetChildren()[0].get())
    ++depth;
  EXPECT_EQ(depth, kDepth);
  // Unclosed, the partly built tree is released as the failure passes.
  const TFailure unclosed = ParseFailure(doc.substr(0, kDecl.size() + 3 * kDepth) + "<x/>");
  EXPECT_EQ(unclosed.error, "tag_mismatch_error");
  EXPECT_EQ(unclosed.value, "e");
}
