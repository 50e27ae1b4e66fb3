/*
 * Reads the harness's settings afresh from environment variables at each call, and turns them into
 * yes-or-no answers or a reason why a measured peak is not the program's own.
 */
#include "settings.h"

#include <cstdlib>
#include <sstream>

#include "harness.h"

namespace e2e {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> Split_At_Blanks(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> split;
  // Runs of blanks yield no empty words: "  a  b " gives "a" and "b", and a text of blanks alone
  // gives none.
  for (std::string word; words >> word;) split.push_back(word);
  return split;
}

bool Under_Runner() {
  return !Split_At_Blanks(Environment("LINECOPY_RUNNER")).empty();
}

bool Under_Emulator() {
  return !Split_At_Blanks(Environment("LINECOPY_EMULATOR")).empty();
}

std::optional<std::string> Peak_Memory_Not_The_Programs() {
  if (Under_Emulator()) return "the emulator's own memory counts in the peak";
  if (const std::string tool = Environment("LINECOPY_TOOL"); !tool.empty()) {
    return tool + "'s own memory counts in the peak";
  }
  if (Built_With_Address_Sanitizer) return "the sanitizers' own memory counts in the peak";
  return std::nullopt;
}

std::string With_Line_Ends(std::string_view lf_text) {
  std::string text;
  for (char byte : lf_text) {
    // "a\n" becomes "a\r\n" where Line_End() is "\r\n"; a carriage return already there stays, and
    // would be doubled.
    if (byte == '\n') {
      text += Line_End();
    } else {
      text += byte;
    }
  }
  return text;
}

}  // namespace e2e
