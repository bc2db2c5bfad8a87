// Names are Latin-1 byte strings; text files and terminals want UTF-8. (No Qt: for the cores.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::text {

inline std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// UTF-8 text as Latin-1 bytes. A character beyond U+00FF becomes '?', and so does each malformed sequence
// (a stray or missing continuation byte, an overlong form, a surrogate, anything past U+10FFFF): one '?' for
// the longest start of a valid sequence, so the bytes after a broken one are read again as they are.
// `replaced`, when given, is set to whether any '?' was put in.
inline std::string Utf8ToLatin1(std::string_view s, bool* replaced = nullptr) {
  std::string out;
  out.reserve(s.size());
  bool any = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < n) {
    const unsigned char b = byte(i);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // Length and the range the second byte must fall in (it excludes overlong forms and surrogates).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t taken = 1;
    if (length != 0) {
      for (; taken < length && i + taken < n; ++taken) {
        const unsigned char c = byte(i + taken);
        if (taken == 1 ? c < low || c > high : c < 0x80 || c > 0xBF) break;
      }
    }
    if (length != 0 && taken == length && length == 2 && b <= 0xC3) {
      out += static_cast<char>(((b & 0x1F) << 6) | (byte(i + 1) & 0x3F));
    } else {
      out += '?';
      any = true;
    }
    i += taken;
  }
  if (replaced != nullptr) *replaced = any;
  return out;
}

}  // namespace orvane::text
