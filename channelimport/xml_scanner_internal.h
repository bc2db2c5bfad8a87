// A small pull reader of XML, enough for satellites.xml and strict about what it takes: elements, attributes
// in ' or ", the XML declaration (UTF-8 or ISO-8859-1), comments, processing instructions, a document type
// declaration, CDATA, the five predefined entities and numeric character references. Tags must nest and
// match, and everything after the root element is at most comments and blanks. It keeps a list of the open
// elements instead of recursing, so deep nesting cannot exhaust the stack (and is refused past a limit).
// Errors are SourceError naming the file and line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::channelimport {

struct XmlAttribute {
  std::string_view name;
  std::string value;  // entities resolved, UTF-8
};

struct XmlTag {
  enum class Kind { Start, End };
  Kind kind = Kind::Start;
  std::string_view name;
  std::vector<XmlAttribute> attributes;  // of a start tag
  int line = 0;                          // where the tag begins
  std::size_t depth = 0;                 // of the element: 0 for the root

  // The attribute's value, or nullptr.
  const std::string* Find(std::string_view attribute) const;
};

class XmlScanner {
 public:
  static constexpr std::size_t kMaxDepth = 256;

  XmlScanner(std::string_view text, const std::string& path);

  // The next start or end tag (an empty element <x/> gives both). False once the root element has closed and
  // the rest of the file holds nothing else.
  bool Next(XmlTag& tag);

  // The line of a byte position (positions asked for never go back).
  int LineAt(std::size_t pos);
  [[noreturn]] void Fail(std::size_t pos, const std::string& reason);

 private:
  void ReadDeclaration();
  void SkipMarkup(std::size_t start);  // comment, processing instruction, CDATA or document type
  void CheckText(std::size_t from, std::size_t to);
  std::string_view ReadName(std::size_t& pos);
  void SkipBlanks(std::size_t& pos) const;
  std::string DecodeValue(std::size_t from, std::size_t to);
  void AppendReference(std::size_t amp, std::size_t& pos, std::string* out);

  std::string_view text_;
  const std::string& path_;
  std::size_t pos_ = 0;
  bool latin1_ = false;
  bool rootSeen_ = false;
  bool pendingEnd_ = false;  // the end of an empty element is due
  XmlTag pendingTag_;
  std::vector<std::pair<std::string_view, int>> open_;  // names and lines of the open elements
  std::size_t countedTo_ = 0;
  int countedLine_ = 1;
};

}  // namespace orvane::channelimport
