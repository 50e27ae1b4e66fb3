/*
 * Compares expected bytes with actual ones and composes a message only when they differ. The
 * comparisons nest: a list hands its first differing pair to the comparison of optional bytes,
 * which passes two present values on to the byte comparison and describes the other cases itself.
 * No state is kept between calls.
 */
#include "same_bytes.h"

#include <algorithm>

#include "escaped.h"

namespace test_support {

namespace {

// Enough to locate the difference within its line, few enough to keep each
// line of the message short whatever the bytes are.
constexpr std::size_t Shown_Before = 16;
constexpr std::size_t Shown = 48;

std::string Described(const std::optional<std::string>& bytes) {
  return bytes ? std::to_string(bytes->size()) + " bytes " + Escaped(*bytes, Shown)
               : std::string("none");
}

}  // namespace

testing::AssertionResult Same_Bytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const auto [at, ignored] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t offset = static_cast<std::size_t>(at - expected.begin());
  // The window starts up to 16 bytes early without wrapping below zero: a difference at byte 100
  // is shown from 84, one at byte 5 from 0.
  const std::size_t from = offset < Shown_Before ? 0 : offset - Shown_Before;
  auto around = [&](std::string_view bytes) {
    // The offset is at most the shorter length, so only an empty view has nothing at from.
    return from < bytes.size() ? Escaped(bytes.substr(from), Shown) : std::string("(ended)");
  };
  return testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at byte " << offset << "\n  expected from byte " << from << ": "
         << around(expected) << "\n  actual from byte   " << from << ": " << around(actual);
}

testing::AssertionResult Same_Contents(const std::optional<std::string>& expected,
                                       const std::optional<std::string>& actual) {
  if (expected && actual) return Same_Bytes(*expected, *actual);
  // At least one side is absent here, so they match only when both are; an empty file still
  // differs from none.
  if (expected == actual) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "expected " << Described(expected) << ", got " << Described(actual);
}

testing::AssertionResult Same_Entries(const std::vector<std::string>& expected,
                                      const std::vector<std::string>& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  const auto [at, ignored] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::size_t index = static_cast<std::size_t>(at - expected.begin());
  // An index past the shorter list becomes an absent entry: {a} against {a, b} differs at entry 1,
  // none against b.
  auto entry = [index](const std::vector<std::string>& entries) {
    return index < entries.size() ? std::optional<std::string>(entries[index]) : std::nullopt;
  };
  return testing::AssertionFailure()
         << "expected " << expected.size() << " entries, got " << actual.size()
         << "; first difference at entry " << index << ": "
         << Same_Contents(entry(expected), entry(actual)).message();
}

}  // namespace test_support
