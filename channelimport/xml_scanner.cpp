/*
 * Pulls start and end tags one at a time out of an XML text, checking well-formedness as it goes
 * and throwing SourceError with the file and line at the first fault. The constructor reads an
 * optional declaration at the very start to choose UTF-8 or ISO-8859-1. Next then walks from pos_
 * to each '<': it checks the text in between through CheckText, skips comments, declarations and
 * CDATA through SkipMarkup, and parses tags with ReadName, SkipBlanks and DecodeValue. The open_
 * stack, rootSeen_ and the pendingEnd_/pendingTag_ pair carry state between calls. LineAt counts
 * newlines incrementally, so positions must be asked for in increasing order.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "channelimport/channel_sources.h"
#include "channelimport/reader_support_internal.h"
#include "channelimport/source_readers_internal.h"
#include "channelimport/xml_scanner_internal.h"
#include "common/latin1_utf8.h"

namespace orvane::channelimport {

namespace {

// A reference is searched for only within this many bytes after '&'. A reference whose ';' lies
// further away fails as a stray '&'.
constexpr std::size_t kLongestReference = 12;  // "&#x10FFFF;" and a little room

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Every byte from 0x80 up counts, so multi-byte names pass byte by byte without their sequences
// being decoded.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool StartsWith(std::string_view text, std::size_t pos, std::string_view prefix) {
  return text.substr(pos, prefix.size()) == prefix;
}

// Characters XML allows.
bool IsXmlChar(std::uint32_t c) {
  // Surrogates, 0xFFFE, 0xFFFF and controls below 0x20 other than tab, LF and CR are refused, so
  // &#0; or &#xD800; fails.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Encodes a code point in 1 to 4 bytes. For example, 0xE9 is below 0x800 and gives 0xC0|(0xE9>>6)
// = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9. Callers pass only values checked by IsXmlChar or single
// Latin-1 bytes.
void AppendUtf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Linear search that returns the first match. Next uses it to refuse a repeated attribute before
// adding it, so names in a tag stay unique.
const std::string* XmlTag::Find(std::string_view attribute) const {
  for (const auto& a : attributes)
    if (a.name == attribute) return &a.value;
  return nullptr;
}

// path_ is a reference, so the caller's path string must outlive the scanner. ReadDeclaration runs
// here, so a bad or unsupported declaration throws from the constructor.
XmlScanner::XmlScanner(std::string_view text, const std::string& path)
    : text_(WithoutBom(text)), path_(path) {
  ReadDeclaration();
}

// Counts newlines only between the last counted position and pos, so one pass through the file
// costs linear time in all. A position before countedTo_ gets the line of countedTo_, which is why
// callers must ask in order; positions past the end are clamped.
int XmlScanner::LineAt(std::size_t pos) {
  pos = std::min(pos, text_.size());
  if (pos > countedTo_) {
    countedLine_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                                text_.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
    countedTo_ = pos;
  }
  return countedLine_;
}

void XmlScanner::Fail(std::size_t pos, const std::string& reason) {
  throw SourceError(path_, LineAt(pos), reason);
}

void XmlScanner::SkipBlanks(std::size_t& pos) const {
  while (pos < text_.size() && IsBlank(text_[pos])) ++pos;
}

std::string_view XmlScanner::ReadName(std::size_t& pos) {
  const std::size_t start = pos;
  if (pos >= text_.size() || !IsNameStart(text_[pos])) Fail(pos, "a name was expected here");
  while (pos < text_.size() && IsNameChar(text_[pos])) ++pos;
  return text_.substr(start, pos - start);
}

// Recognised only at offset 0, and only when "<?xml" is followed by a blank. Otherwise nothing
// happens here, and a later "<?xml" is skipped by SkipMarkup as a processing instruction.
void XmlScanner::ReadDeclaration() {
  if (!StartsWith(text_, 0, "<?xml") || text_.size() < 6 || !IsBlank(text_[5])) return;
  const std::size_t end = text_.find("?>");
  if (end == std::string_view::npos) Fail(0, "the XML declaration is not closed");
  // Its pseudo-attributes read as attributes do; only the encoding matters.
  std::size_t pos = 5;
  for (;;) {
    SkipBlanks(pos);
    if (pos >= end) break;
    const std::string_view name = ReadName(pos);
    SkipBlanks(pos);
    if (pos >= end || text_[pos] != '=') Fail(pos, "bad attribute syntax in the XML declaration");
    ++pos;
    SkipBlanks(pos);
    const char quote = pos < end ? text_[pos] : '\0';
    if (quote != '"' && quote != '\'') Fail(pos, "bad attribute syntax in the XML declaration");
    const std::size_t close = text_.find(quote, pos + 1);
    if (close == std::string_view::npos || close > end)
      Fail(pos, "bad attribute syntax in the XML declaration");
    const std::string_view value = text_.substr(pos + 1, close - pos - 1);
    pos = close + 1;
    // Version and standalone are checked for syntax only. Without an encoding pseudo-attribute,
    // latin1_ stays false.
    if (name != "encoding") continue;
    if (EqualsNoCase(value, "UTF-8") || EqualsNoCase(value, "UTF8") || EqualsNoCase(value, "US-ASCII") ||
        EqualsNoCase(value, "ASCII")) {
      latin1_ = false;
    } else if (EqualsNoCase(value, "ISO-8859-1") || EqualsNoCase(value, "ISO_8859-1") ||
               EqualsNoCase(value, "LATIN1") || EqualsNoCase(value, "LATIN-1")) {
      latin1_ = true;
    } else {
      Fail(pos, "the encoding " + std::string(value) + " is not read (UTF-8 or ISO-8859-1)");
    }
  }
  // Next starts after the declaration, so it is not met again as a processing instruction.
  pos_ = end + 2;
}

// Resolves one reference that starts at amp and moves pos past its ';'; with out null it only
// validates. Only a lowercase 'x' marks hex. For example, "&#x41;" gives ref "#x41", digits "41"
// and c = 0x41, and appends "A".
void XmlScanner::AppendReference(std::size_t amp, std::size_t& pos, std::string* out) {
  // Looked for near the '&' only, so that many '&' without ';' cost no more than the text.
  const std::size_t near = text_.substr(amp + 1, kLongestReference).find(';');
  if (near == std::string_view::npos) Fail(amp, "'&' that starts no entity (write &amp;)");
  const std::size_t semi = amp + 1 + near;
  const std::string_view ref = text_.substr(amp + 1, semi - amp - 1);
  pos = semi + 1;
  if (!ref.empty() && ref[0] == '#') {
    const bool hex = ref.size() > 1 && ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    std::uint32_t c = 0;
    // from_chars refuses an empty string, a sign and values that overflow 32 bits. Together with
    // the end check, "&#12a;" and "&#x;" both fail.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !IsXmlChar(c))
      Fail(amp, "bad character reference &" + std::string(ref) + ";");
    if (out != nullptr) AppendUtf8(c, *out);
    return;
  }
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, c] : kEntities)
    if (ref == name) {
      if (out != nullptr) *out += c;
      return;
    }
  Fail(amp, "unknown entity &" + std::string(ref) + ";");
}

// Tab, LF and CR each become a space, and with latin1_ each byte 0x80–0xFF becomes two UTF-8
// bytes. A newline written as &#10; survives, because references skip the blank replacement.
std::string XmlScanner::DecodeValue(std::size_t from, std::size_t to) {
  std::string out;
  out.reserve(to - from);
  std::size_t pos = from;
  while (pos < to) {
    const char c = text_[pos];
    if (c == '&') {
      AppendReference(pos, pos, &out);
      // AppendReference searches past to. In a="&x" b="y;", the ';' found lies beyond the closing
      // quote, and this check refuses it.
      if (pos > to) Fail(to, "'&' that starts no entity (write &amp;)");
      continue;
    }
    if (c == '<') Fail(pos, "'<' in an attribute value");
    if (c == '\t' || c == '\n' || c == '\r')
      out += ' ';
    else if (latin1_ && static_cast<unsigned char>(c) >= 0x80)
      AppendUtf8(static_cast<unsigned char>(c), out);
    else
      out += c;
    ++pos;
  }
  return out;
}

// Outside the root, only blanks are allowed. Inside an element, every '&' must start a valid
// reference; the text itself is not kept.
void XmlScanner::CheckText(std::size_t from, std::size_t to) {
  if (open_.empty()) {
    for (std::size_t p = from; p < to; ++p)
      if (!IsBlank(text_[p]))
        Fail(p, rootSeen_ ? "text after the root element" : "text before the root element");
    return;
  }
  // The view ends at to, so the search for '&' stops at the next '<'.
  const std::string_view text = text_.substr(0, to);
  for (std::size_t p = text.find('&', from); p != std::string_view::npos; p = text.find('&', p))
    AppendReference(p, p, nullptr);
}

void XmlScanner::SkipMarkup(std::size_t start) {
  auto skipTo = [&](std::string_view close, const char* what) {
    const std::size_t end = text_.find(close, start);
    if (end == std::string_view::npos) Fail(start, std::string(what) + " is not closed");
    pos_ = end + close.size();
  };
  if (StartsWith(text_, start, "<!--")) return skipTo("-->", "a comment");
  if (StartsWith(text_, start, "<?")) return skipTo("?>", "a processing instruction");
  // CDATA is accepted only inside an element, and its contents, including any '&' or '<', are
  // skipped without checks.
  if (StartsWith(text_, start, "<![CDATA[")) {
    if (open_.empty()) Fail(start, "CDATA outside the root element");
    return skipTo("]]>", "a CDATA section");
  }
  if (StartsWith(text_, start, "<!DOCTYPE")) {
    if (rootSeen_) Fail(start, "a document type declaration after the root element");
    // An internal subset in brackets may hold '>' of its own.
    const std::size_t close = text_.find('>', start);
    // For example, in <!DOCTYPE r [<!ENTITY e "x>y">]> the first '>' lies inside the subset. The
    // '[' before it sends the search on to ']' and then to the '>' after it.
    const std::size_t bracket = text_.substr(0, close).find('[', start);
    if (bracket != std::string_view::npos) {
      const std::size_t end = text_.find(']', bracket);
      const std::size_t after = end == std::string_view::npos ? end : text_.find('>', end);
      if (after == std::string_view::npos) Fail(start, "the document type declaration is not closed");
      pos_ = after + 1;
      return;
    }
    return skipTo(">", "the document type declaration");
  }
  Fail(start, "markup that is no element, comment or declaration");
}

// Each call resumes at pos_ and loops over skipped markup until it meets a tag. At the end of the
// text, it returns false only when no element is open and a root was seen.
bool XmlScanner::Next(XmlTag& tag) {
  // For <x/>, the start tag was returned on the previous call, and its end tag follows here with
  // the same line and depth.
  if (pendingEnd_) {
    pendingEnd_ = false;
    tag.kind = XmlTag::Kind::End;
    tag.name = pendingTag_.name;
    tag.attributes.clear();
    tag.line = pendingTag_.line;
    tag.depth = pendingTag_.depth;
    return true;
  }
  for (;;) {
    const std::size_t lt = text_.find('<', pos_);
    CheckText(pos_, lt == std::string_view::npos ? text_.size() : lt);
    if (lt == std::string_view::npos) {
      if (!open_.empty())
        Fail(text_.size(), "the file ends inside <" + std::string(open_.back().first) + "> (opened on line " +
                               std::to_string(open_.back().second) + ")");
      if (!rootSeen_) Fail(text_.size(), "no root element");
      return false;
    }
    // Taken before the tag is parsed, so a tag's line is where its '<' stands.
    const int line = LineAt(lt);
    if (lt + 1 < text_.size() && (text_[lt + 1] == '!' || text_[lt + 1] == '?')) {
      SkipMarkup(lt);
      continue;
    }
    std::size_t pos = lt + 1;
    if (pos < text_.size() && text_[pos] == '/') {
      ++pos;
      const std::string_view name = ReadName(pos);
      SkipBlanks(pos);
      if (pos >= text_.size() || text_[pos] != '>') Fail(pos, "bad end tag </" + std::string(name) + ">");
      // Matching is by exact bytes against the innermost open element, so <a></A> fails and names
      // where <a> was opened.
      if (open_.empty() || open_.back().first != name)
        Fail(lt, "</" + std::string(name) + "> closes no open element" +
                     (open_.empty() ? std::string()
                                    : " (<" + std::string(open_.back().first) + "> opened on line " +
                                          std::to_string(open_.back().second) + " is open)"));
      open_.pop_back();
      pos_ = pos + 1;
      tag.kind = XmlTag::Kind::End;
      tag.name = name;
      tag.attributes.clear();
      tag.line = line;
      // Taken after the pop, so an end tag has the same depth as its start tag: the root's end tag
      // gives 0.
      tag.depth = open_.size();
      return true;
    }
    if (rootSeen_ && open_.empty()) Fail(lt, "a second root element");
    tag.kind = XmlTag::Kind::Start;
    tag.name = ReadName(pos);
    tag.attributes.clear();
    tag.line = line;
    tag.depth = open_.size();
    for (;;) {
      // before is compared after skipping blanks, so <a x='1'y='2'> fails: attributes must be
      // separated by blanks.
      const std::size_t before = pos;
      SkipBlanks(pos);
      if (pos >= text_.size()) Fail(pos, "the file ends inside the tag <" + std::string(tag.name) + ">");
      if (text_[pos] == '>' || StartsWith(text_, pos, "/>")) break;
      if (pos == before) Fail(pos, "bad attribute syntax in <" + std::string(tag.name) + ">");
      if (!IsNameStart(text_[pos])) Fail(pos, "bad attribute syntax in <" + std::string(tag.name) + ">");
      XmlAttribute attribute;
      attribute.name = ReadName(pos);
      SkipBlanks(pos);
      if (pos >= text_.size() || text_[pos] != '=')
        Fail(pos, "bad attribute syntax in <" + std::string(tag.name) + ">: '=' expected after " +
                      std::string(attribute.name));
      ++pos;
      SkipBlanks(pos);
      const char quote = pos < text_.size() ? text_[pos] : '\0';
      if (quote != '"' && quote != '\'')
        Fail(pos, "bad attribute syntax in <" + std::string(tag.name) + ">: the value of " +
                      std::string(attribute.name) + " is not in quotes");
      const std::size_t close = text_.find(quote, pos + 1);
      if (close == std::string_view::npos)
        Fail(pos, "the value of " + std::string(attribute.name) + " is not closed");
      attribute.value = DecodeValue(pos + 1, close);
      pos = close + 1;
      // The check runs before the push, so an earlier value is never replaced.
      if (tag.Find(attribute.name) != nullptr)
        Fail(pos, "attribute " + std::string(attribute.name) + " twice");
      tag.attributes.push_back(std::move(attribute));
    }
    const bool empty = text_[pos] == '/';
    pos_ = pos + (empty ? 2 : 1);
    rootSeen_ = true;
    if (empty) {
      pendingEnd_ = true;
      pendingTag_.name = tag.name;
      pendingTag_.line = line;
      pendingTag_.depth = tag.depth;
    } else {
      // An empty element is never pushed, so the limit counts only elements still waiting for an
      // end tag.
      if (open_.size() >= kMaxDepth)
        Fail(lt, "elements nested deeper than " + std::to_string(kMaxDepth) + " levels");
      open_.emplace_back(tag.name, line);
    }
    return true;
  }
}

}  // namespace orvane::channelimport
