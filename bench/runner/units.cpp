/*
 * Names a byte count in the largest unit that suits it, for tables and target lines.
 */
#include "units.h"

#include <cstdio>

namespace bench {

std::string Size_Text(std::uint64_t bytes) {
  char text[32];
  // GiB is used only for whole multiples: 1.5 GiB prints as 1536 MiB.
  if (bytes >= GiB && bytes % GiB == 0) {
    std::snprintf(text, sizeof text, "%llu GiB", static_cast<unsigned long long>(bytes / GiB));
  } else if (bytes >= MiB) {
    std::snprintf(text, sizeof text, "%.0f MiB", In_MiB(bytes));
  } else if (bytes >= KiB) {
    std::snprintf(text, sizeof text, "%.0f KiB", static_cast<double>(bytes) / KiB);
  } else {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  }
  return text;
}

}  // namespace bench
