#include "foundation/corvane/xml/XMLReader.h"

#include "foundation/vorlith/Vorlith.h"
#include "platform/lumcommon/LumUTF8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace NSCorvane {

namespace {

// Made on first use, so that no static initialiser elsewhere can meet them
// unbuilt.
const TUTF16String& SpaceAttributeName() {
  static const TUTF16String name = u"xml::space";
  return name;
}

const TUTF16String& PreserveValue() {
  static const TUTF16String value = u"preserve";
  return value;
}

void CheckName(const TUTF16String& name) {
  if (name.find_first_of(u"/ =") != TUTF16String::npos) {
    NSVorlith::RaiseWithMessage<std::invalid_argument>("");
  }
}

// One character of content: the bytes it yields, and whether it came from a
// reference (so it is never markup) or from a numeric one (so white space in
// it is kept as it stands).
struct TXMLChar {
  char bytes[4] = {};
  std::size_t count = 0;
  bool reference = false;
  bool numeric = false;

  bool IsRaw(char c) const noexcept { return !reference && count == 1 && bytes[0] == c; }
};

class CXMLParser {
 public:
  CXMLParser(const char* first, const char* last) : fPos(first), fEnd(last) {}

  TXMLElementList ParseDocument() {
    static const char kDeclarationStart[] = "<?xml";
    if (Remaining() <= 5 || std::memcmp(fPos, kDeclarationStart, 5) != 0)
      Fail(CopyXmlFormatTagErrorName(), "");
    ConsumeXMLChars(5);

    std::string declaration;
    while (!AtEnd()) {
      const char b = Next();
      if (b == ' ' && declaration.empty()) continue;
      if (b == '?') {
        if (Next() != '>') Fail(CopyExpectedCharErrorName(), ">");
        break;
      }
      declaration.push_back(b);
    }
    const std::size_t version = declaration.find("version=");
    if (version != std::string::npos && declaration.compare(version, 13, "version=\"1.0\"") != 0)
      Fail(CopyXmlFormatTagErrorName(), "");

    return ParseXMLElements();
  }

 private:
  struct TFrame {
    std::shared_ptr<CXMLElement> element;  // null at the top level
    std::string closingName;
    TXMLElementList children;
  };

  // ---- Reading primitives. Newlines passed are counted.

  std::size_t Remaining() const noexcept { return static_cast<std::size_t>(fEnd - fPos); }
  bool AtEnd() const noexcept { return fPos == fEnd; }

  char Peek() const {
    if (AtEnd()) FailEnd();
    return *fPos;
  }

  char Next() {
    const char b = Peek();
    ++fPos;
    if (b == '\n') CountLine();
    return b;
  }

  void CountLine() noexcept {
    if (fLine < std::numeric_limits<std::int32_t>::max()) ++fLine;
  }

  // Takes n bytes without moving, needing at least one more after them,
  // and answers whether they are the text.
  bool TakeXMLChars(const char* text, std::size_t n) const {
    if (Remaining() <= n) FailEnd();
    return std::memcmp(fPos, text, n) == 0;
  }

  void ConsumeXMLChars(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Next();
  }

  bool At(std::size_t offset, const char* text) const noexcept {
    const std::size_t n = std::strlen(text);
    return Remaining() >= offset + n && std::memcmp(fPos + offset, text, n) == 0;
  }

  // ---- Failures.

  [[noreturn]] void Fail(const NSVorlith::TTargetTypeName& errorName, const std::string& value) const {
    NSVorlith::CExceptionBuilder builder{NSVorlith::TExceptionBody()};
    builder.SetException(NSVorlith::XFormatViolation(""));
    builder.SetTargetObjectType(CopyXmlFormatTargetName());
    builder.AddProperty(NSVorlith::TExceptionProperty(CopyLineNumberPropertyName().c_str(),
                                                      NSVorlith::TExceptionValue(std::int64_t(fLine))));
    builder.AddProperty(NSVorlith::TExceptionProperty(errorName.c_str(), NSVorlith::TExceptionValue(value)));
    NSVorlith::RaiseException(builder);
  }

  [[noreturn]] void FailEnd() const { Fail(CopyUnexpectedEndOfFileErrorName(), ""); }
  [[noreturn]] void FailAmp() const { Fail(CopyUnsupportedAmpErrorName(), ""); }
  [[noreturn]] void FailChar(char c) const { Fail(CopyUnexpectedCharErrorName(), std::string(1, c)); }

  // ---- Characters and references.

  static TXMLChar Reference(char c) {
    TXMLChar result;
    result.bytes[0] = c;
    result.count = 1;
    result.reference = true;
    return result;
  }

  TXMLChar ReadXMLChar() {
    const char b = Next();
    if (b != '&') {
      TXMLChar result;
      result.bytes[0] = b;
      result.count = 1;
      return result;
    }
    switch (Next()) {
      case 'a':
        if (TakeXMLChars("mp;", 3)) {
          ConsumeXMLChars(3);
          return Reference('&');
        }
        if (TakeXMLChars("pos;", 4)) {
          ConsumeXMLChars(4);
          return Reference('\'');
        }
        FailAmp();
      case 'g':
        if (!TakeXMLChars("t;", 2)) FailAmp();
        ConsumeXMLChars(2);
        return Reference('>');
      case 'l':
        if (!TakeXMLChars("t;", 2)) FailAmp();
        ConsumeXMLChars(2);
        return Reference('<');
      case 'q':
        if (!TakeXMLChars("uot;", 4)) FailAmp();
        ConsumeXMLChars(4);
        return Reference('"');
      case '#': return ReadNumericReference();
      default: FailAmp();
    }
  }

  TXMLChar ReadNumericReference() {
    bool hexadecimal = false;
    if (Peek() == 'x' || Peek() == 'X') {
      Next();
      hexadecimal = true;
    }
    std::string digits;
    for (;;) {
      const char d = Next();
      if (d == ';') break;
      digits.push_back(d);
      if (digits.size() == 8) {
        Next();
        break;
      }
    }
    if (digits.empty()) FailAmp();

    std::int64_t value = 0;
    if (hexadecimal) {
      for (const char d : digits) {
        int digit;
        if (d >= '0' && d <= '9')
          digit = d - '0';
        else if (d >= 'a' && d <= 'f')
          digit = d - 'a' + 10;
        else if (d >= 'A' && d <= 'F')
          digit = d - 'A' + 10;
        else
          FailAmp();
        value = value * 16 + digit;
      }
    } else if (!NSTextPackageUtils::ParseInt64(NSTextPackageUtils::ASCIIToUTF16(digits, u'?'), value)) {
      FailAmp();
    }
    // Only Unicode scalar values have a UTF-8 form; a zero would cut the
    // text short when it is converted.
    if (value <= 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) FailAmp();

    TXMLChar result;
    result.reference = true;
    result.numeric = true;
    result.count = NSLumUTF8::EncodeSequence(static_cast<char32_t>(value), result.bytes);
    return result;
  }

  static void Append(std::string& text, const TXMLChar& c) { text.append(c.bytes, c.count); }

  // ---- Content. Nesting is kept on an explicit stack, so that a deeply
  // nested document cannot exhaust the call stack.

  TXMLElementList ParseXMLElements() {
    std::vector<TFrame> stack(1);
    for (;;) {
      if (AtEnd()) {
        while (stack.size() > 1) {
          if (!stack.back().closingName.empty()) Fail(CopyTagMismatchErrorName(), stack.back().closingName);
          CloseFrame(stack);
        }
        return std::move(stack.back().children);
      }
      if (*fPos != '<') {
        Next();
        continue;
      }
      if (Remaining() - 1 > 6 && At(1, "!--")) {
        SkipComment();
      } else if (Remaining() - 1 > 8 && At(1, "!DOCTYPE")) {
        SkipDocumentType();
      } else if (At(1, "?")) {
        SkipProcessingInstruction();
      } else if (At(1, "/")) {
        ConsumeXMLChars(2);
        std::string name;
        for (;;) {
          const char b = Next();
          if (b == '>') break;
          if (b == ' ') FailChar(b);
          name.push_back(b);
        }
        if (name != stack.back().closingName) Fail(CopyTagMismatchErrorName(), stack.back().closingName);
        if (stack.size() == 1) return std::move(stack.back().children);
        CloseFrame(stack);
      } else {
        ParseElement(stack);
      }
    }
  }

  static void CloseFrame(std::vector<TFrame>& stack) {
    TFrame frame = std::move(stack.back());
    stack.pop_back();
    frame.element->AddChildren(frame.children);
    stack.back().children.push_back(std::move(frame.element));
  }

  void SkipComment() {
    ConsumeXMLChars(4);
    for (;;) {
      if (Next() != '-') continue;
      if (TakeXMLChars("->", 2)) {
        ConsumeXMLChars(2);
        return;
      }
    }
  }

  void SkipDocumentType() {
    ConsumeXMLChars(9);
    for (;;) {
      const TXMLChar c = ReadXMLChar();
      if (c.IsRaw('>')) return;
      if (c.IsRaw('[')) {
        while (!ReadXMLChar().IsRaw(']')) {
        }
      }
    }
  }

  void SkipProcessingInstruction() {
    ConsumeXMLChars(2);
    for (;;) {
      if (Next() == '?' && Peek() == '>') {
        Next();
        return;
      }
    }
  }

  // The start tag, at its "<". An empty element goes to the open list at
  // once; one with content opens a frame.
  void ParseElement(std::vector<TFrame>& stack) {
    auto element = std::make_shared<CXMLElement>(TUTF16String(), fLine);
    Next();
    std::string token;
    std::string name;
    bool hasName = false;
    for (;;) {
      const char b = Peek();
      switch (b) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
          Next();
          if (!hasName) {
            name.swap(token);
            token.clear();
            hasName = true;
          } else if (!token.empty()) {
            FailChar(b);
          }
          break;
        case '=': {
          Next();
          if (token.empty()) FailChar('=');
          const char quote = Next();
          if (quote != '"' && quote != '\'') Fail(CopyExpectedCharErrorName(), "\"'");
          std::string value;
          while (Peek() != quote) {
            const TXMLChar c = ReadXMLChar();
            if (c.IsRaw('<') || c.IsRaw('>')) FailChar(c.bytes[0]);
            Append(value, c);
          }
          Next();
          element->AddAttribute(std::make_shared<CXMLAttribute>(NSTextPackageUtils::UTF8ToUTF16(token),
                                                                NSTextPackageUtils::UTF8ToUTF16(value)));
          token.clear();
          break;
        }
        case '/':
          Next();
          if (Next() != '>') Fail(CopyExpectedCharErrorName(), ">");
          if (!hasName) {
            name.swap(token);
            if (name.empty()) FailChar('/');
          }
          element->SetName(NSTextPackageUtils::UTF8ToUTF16(name));
          stack.back().children.push_back(std::move(element));
          return;
        case '>': {
          Next();
          if (!hasName) {
            name.swap(token);
            if (name.empty()) FailChar('>');
          }
          const TUTF16String text = ReadText(*element);
          element->SetName(NSTextPackageUtils::UTF8ToUTF16(name));
          element->SetText(text);
          stack.push_back(TFrame{std::move(element), std::move(name), {}});
          return;
        }
        default: Append(token, ReadXMLChar()); break;
      }
    }
  }

  // The text right after a start tag: what stands before the first child
  // or closing tag, or one CDATA section there.
  TUTF16String ReadText(const CXMLElement& element) {
    if (!AtEnd() && *fPos == '\r') Next();
    if (!AtEnd() && *fPos == '\n') Next();
    const bool preserve = element.GetAttributeValue(SpaceAttributeName()) == PreserveValue();

    std::string bytes;
    bool inRun = false;
    for (;;) {
      if (Peek() == '<') {
        if (At(0, "<![CDATA[")) {
          ConsumeXMLChars(9);
          while (!At(0, "]]>")) bytes.push_back(Next());
          ConsumeXMLChars(3);
        }
        break;
      }
      const TXMLChar c = ReadXMLChar();
      const bool space = c.count == 1 && (c.bytes[0] == '\t' || c.bytes[0] == '\n' || c.bytes[0] == '\r');
      if (space && !preserve && !c.numeric) {
        if (!inRun && !bytes.empty()) bytes.push_back(' ');
        inRun = true;
        continue;
      }
      inRun = false;
      Append(bytes, c);
    }

    TUTF16String text = NSTextPackageUtils::UTF8ToUTF16(bytes);
    if (!preserve) {
      TrimTrailingChars(text, u" ");
      TrimLeadingChars(text, u" ");
    }
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
      text.resize(text.size() - 2);
    else if (!text.empty() && (text.back() == u'\r' || text.back() == u'\n'))
      text.pop_back();
    return text;
  }

  const char* fPos;
  const char* const fEnd;
  std::int32_t fLine = 1;
};

}  // namespace

CXMLAttribute::CXMLAttribute(const TUTF16String& name, const TUTF16String& value)
    : fName(name), fValue(value) {
  CheckName(fName);
}

CXMLElement::CXMLElement(const TUTF16String& name, std::int32_t line) : fName(name), fLine(line) {
  CheckName(fName);
}

CXMLElement::~CXMLElement() {
  TXMLElementList pending;
  pending.swap(fChildren);
  while (!pending.empty()) {
    std::shared_ptr<CXMLElement> last = std::move(pending.back());
    pending.pop_back();
    if (last && last.use_count() == 1) {
      pending.insert(pending.end(), std::make_move_iterator(last->fChildren.begin()),
                     std::make_move_iterator(last->fChildren.end()));
      last->fChildren.clear();
    }
  }
}

TUTF16String CXMLElement::GetAttributeValue(const TUTF16String& name) const {
  for (const auto& attribute : fAttributes) {
    if (attribute->GetName() == name) return attribute->GetValue();
  }
  return TUTF16String();
}

void CXMLElement::SetName(const TUTF16String& name) {
  CheckName(name);
  fName = name;
}

void CXMLElement::AddChildren(const TXMLElementList& children) {
  fChildren.insert(fChildren.end(), children.begin(), children.end());
}

TXMLElementList ParseXML(const char* first, const char* last) {
  if (first == nullptr || last < first) last = first;
  return CXMLParser(first, last).ParseDocument();
}

}  // namespace NSCorvane
