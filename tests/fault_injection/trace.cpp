/*
 * Parses the record line by line, the first word choosing which part of the Trace the rest fills,
 * and yields the whole Trace or nothing.
 */
#include "trace.h"

#include <fstream>
#include <sstream>

namespace fault_injection {

std::optional<Trace> Read_Trace(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  Trace trace;
  for (std::string text; std::getline(file, text);) {
    std::istringstream line(text);
    std::string kind;
    line >> kind;
    if (kind == "call") {
      std::size_t number = 0;
      Traced_Call call;
      std::string mark;
      line >> number >> call.call >> call.target >> call.site >> mark;
      // Numbers must run 1, 2, 3 without a gap, so that call n sits at calls[n - 1]; an empty site
      // means too few fields.
      if (number != trace.calls.size() + 1 || call.site.empty()) return std::nullopt;
      // A missing mark counts as a call that succeeded.
      call.failed = mark == "failed";
      trace.calls.push_back(call);
    } else if (kind == "open") {
      std::string name;
      line >> name;
      trace.open_at_exit.push_back(name);
    } else if (kind == "descriptor") {
      std::string number;
      std::string target;
      line >> number >> target;
      // Fields 5 and input.txt become "5 (input.txt)".
      trace.descriptors_left.push_back(number + " (" + target + ")");
    } else if (kind == "blocks") {
      line >> trace.held_blocks;
    } else {
      return std::nullopt;
    }
  }
  if (trace.held_blocks < 0) return std::nullopt;  // cut short: the process did not exit
  return trace;
}

}  // namespace fault_injection
