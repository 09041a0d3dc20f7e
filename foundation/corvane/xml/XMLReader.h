// A small, strict, non-validating XML reader: a UTF-8 document in memory
// becomes a tree of elements with attributes and text. Its one user is the
// reader of the dialog descriptions in the application's nib files. Every
// syntax failure is an XFormatViolation with the target "xml_format", the
// property "line_number" and one property that names the kind of error.
#pragma once

#include "foundation/corvane/TextPackage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSCorvane {

class CXMLAttribute;
class CXMLElement;

using TXMLAttributeList = std::vector<std::shared_ptr<CXMLAttribute>>;
using TXMLElementList = std::vector<std::shared_ptr<CXMLElement>>;

// Names of elements and attributes may not hold "/", " " or "="; such a
// name raises std::invalid_argument.
class CXMLAttribute {
 public:
  CXMLAttribute(const TUTF16String& name, const TUTF16String& value);

  const TUTF16String& GetName() const noexcept { return fName; }
  const TUTF16String& GetValue() const noexcept { return fValue; }

 private:
  TUTF16String fName;
  TUTF16String fValue;
};

class CXMLElement {
 public:
  CXMLElement(const TUTF16String& name, std::int32_t line);
  // Releases deep trees without deep recursion.
  ~CXMLElement();

  CXMLElement(const CXMLElement&) = delete;
  CXMLElement& operator=(const CXMLElement&) = delete;

  const TUTF16String& GetName() const noexcept { return fName; }
  const TUTF16String& GetText() const noexcept { return fText; }
  // The line (from 1) on which the start tag begins.
  std::int32_t GetLine() const noexcept { return fLine; }
  const TXMLAttributeList& GetAttributes() const noexcept { return fAttributes; }
  const TXMLElementList& GetChildren() const noexcept { return fChildren; }

  // The value of the first attribute of that name, or an empty string.
  TUTF16String GetAttributeValue(const TUTF16String& name) const;

  void SetName(const TUTF16String& name);
  void SetText(const TUTF16String& text) { fText = text; }
  void AddAttribute(const std::shared_ptr<CXMLAttribute>& attribute) { fAttributes.push_back(attribute); }
  void AddChildren(const TXMLElementList& children);

 private:
  TUTF16String fName;
  TUTF16String fText;
  std::int32_t fLine;
  TXMLAttributeList fAttributes;
  TXMLElementList fChildren;
};

// The top-level elements of the document in [first, last); more than one
// is accepted. The document must begin with "<?xml"; a version, when the
// declaration names one, must be "1.0" in double quotes.
TXMLElementList ParseXML(const char* first, const char* last);

}  // namespace NSCorvane
