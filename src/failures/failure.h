// Failure kinds and failure records: what every layer raises and what the
// failure report reads. This module depends on nothing but the language.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <source_location>
#include <string_view>

namespace failures {

// One constant descriptor per kind; a kind is identified by the address of
// its descriptor, never by its name.
struct Exception_Data {
  const char* Full_Name;  // upper case, NUL-terminated
  int Name_Length;        // counts the terminating NUL
};

template <std::size_t N>
consteval Exception_Data Kind(const char (&full_name)[N]) {
  return Exception_Data{full_name, static_cast<int>(N)};
}

inline constexpr int Max_Message_Length = 200;

// A message of at most Max_Message_Length bytes held inline, so that a failure
// can be created and reported without allocating from the heap. Text beyond the
// limit is truncated.
class Message_Text {
 public:
  Message_Text() = default;
  Message_Text(std::initializer_list<std::string_view> pieces);

  void Append(std::string_view piece);
  std::string_view View() const { return {bytes_, static_cast<std::size_t>(length_)}; }
  int Length() const { return length_; }

 private:
  char bytes_[Max_Message_Length];
  int length_ = 0;
};

// The record that is raised and propagated, one per failure.
struct Exception_Occurrence {
  const Exception_Data* Id;
  Message_Text Msg;

  bool Is(const Exception_Data& kind) const { return Id == &kind; }
};

[[noreturn]] void Raise_Exception(const Exception_Data& kind, const Message_Text& message);
[[noreturn]] void Raise_Exception(const Exception_Data& kind, std::string_view message);

// Raises with the source position of the caller ("file.cpp:123") as message,
// for checks whose failure carries no system text.
[[noreturn]] void Raise_At(const Exception_Data& kind,
                           std::source_location where = std::source_location::current());

}  // namespace failures
