/*
 * Builds the quoted text in one pass over at most limit bytes, with dots before the closing quote
 * when more were given.
 */
#include "escaped.h"

#include <cstdio>

namespace test_support {

std::string Escaped(std::string_view bytes, std::size_t limit) {
  std::string text;
  for (unsigned char byte : bytes.substr(0, limit)) {
    switch (byte) {
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\f':
        text += "\\f";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (byte >= 32 && byte < 127) {
          text += static_cast<char>(byte);
        } else {
          // Holds the four characters of a code such as \x07 and its NUL; byte is unsigned, so
          // 0xFF gives \xff.
          char code[8];
          std::snprintf(code, sizeof code, "\\x%02x", byte);
          text += code;
        }
    }
  }
  if (bytes.size() > limit) text += "...";
  return '"' + text + '"';
}

}  // namespace test_support
