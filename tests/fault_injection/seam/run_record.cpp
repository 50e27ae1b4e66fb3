/*
 * Numbers each platform call that the wrappers announce, decides from environment variables which
 * of them fail, and writes what happened as a text trace when the process exits. A wrapper asks
 * Should_Fail first; on true it takes the error from the failure table through Fail_With or
 * Last_Error_Of. The functions for streams, descriptors and blocks keep the names that calls are
 * recorded under, and what remains in them at exit shows as left open or still held. All of them
 * share one Run_Record, built on first use.
 */
#include "run_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace fault_injection {

namespace {

struct Call_Record {
  // Kept as a bare pointer until the trace is written at exit, so it must point to text that lives
  // that long, such as a literal.
  const char* call;
  std::string target;
  std::intptr_t site;
  bool failed;
};

struct Stream_Record {
  std::string name;
  bool output;
};

std::intptr_t Site_Offset(const void* site) {
  // The program may be loaded anywhere; an offset from a function of the
  // same executable names the same code address in every run.
  return reinterpret_cast<std::intptr_t>(site) - reinterpret_cast<std::intptr_t>(&Should_Fail);
}

std::string Hex(std::intptr_t value) {
  char digits[24];
  const char sign = value < 0 ? '-' : '+';
  // Negated as an unsigned number, because negating the smallest signed value would overflow. -26
  // becomes "-0x1a".
  const std::uintptr_t magnitude =
      value < 0 ? 0 - static_cast<std::uintptr_t>(value) : static_cast<std::uintptr_t>(value);
  char* const end = std::to_chars(digits, digits + sizeof digits, magnitude, 16).ptr;
  return std::string(1, sign) + "0x" + std::string(digits, end);
}

// The numbers in the variable's value, separated by commas.
std::set<long> Environment_Numbers(const char* name) {
  std::set<long> numbers;
  const char* text = std::getenv(name);
  // "3,7" gives 3 and 7. Reading stops at the first number that no comma follows, and an unset or
  // empty variable gives the empty set, which plans no failure.
  while (text != nullptr && *text != '\0') {
    char* end = nullptr;
    numbers.insert(std::strtol(text, &end, 10));
    text = *end == ',' ? end + 1 : nullptr;
  }
  return numbers;
}

long Environment_Number(const char* name) {
  const char* text = std::getenv(name);
  return text == nullptr ? 0 : std::strtol(text, nullptr, 10);
}

class Run_Record {
 public:
  Run_Record()
      : fail_at_(Environment_Numbers("LINECOPY_FAULT_AT")),
        error_number_(static_cast<int>(Environment_Number("LINECOPY_FAULT_ERRNO"))),
        persist_(std::string_view(std::getenv("LINECOPY_FAULT_MODE") != nullptr
                                      ? std::getenv("LINECOPY_FAULT_MODE")
                                      : "") == "persist"),
        descriptors_at_start_(Open_Descriptors()) {
    if (const char* trace = std::getenv("LINECOPY_FAULT_TRACE")) trace_path_ = trace;
    streams_[stdin] = {"stdin", false};
    streams_[stdout] = {"stdout", true};
    streams_[stderr] = {"stderr", true};
  }
  Run_Record(const Run_Record&) = delete;
  Run_Record& operator=(const Run_Record&) = delete;

  // Runs when the process exits, after everything the program does.
  ~Run_Record() { Write_Trace(); }

  bool Should_Fail(const char* call, const std::string& target, const void* site) {
    // This call's number is one more than the calls recorded so far, so counting starts at 1 and a
    // planned 0 matches nothing. With "persist", once call 3 on output.txt has failed, later calls
    // on output.txt fail too, while those on other targets still go through.
    const bool fail = fail_at_.contains(static_cast<long>(calls_.size()) + 1) ||
                      (persist_ && failed_target_ && *failed_target_ == target);
    // Only the first failure sets the target that a persistent fault sticks to.
    if (fail && !failed_target_) failed_target_ = target;
    calls_.push_back({call, target, Site_Offset(site), fail});
    return fail;
  }

  int Error_Number(int usual) const { return error_number_ != 0 ? error_number_ : usual; }

  std::map<std::FILE*, Stream_Record>& Streams() { return streams_; }
  std::map<int, std::string>& Descriptors() { return descriptors_; }
  std::set<void*>& Blocks() { return blocks_; }

 private:
  void Write_Trace() const {
    if (trace_path_.empty()) return;
    std::string text;
    for (std::size_t index = 0; index < calls_.size(); ++index) {
      const Call_Record& call = calls_[index];
      text += "call " + std::to_string(index + 1) + ' ' + call.call + ' ' + call.target + ' ' +
              Hex(call.site) + (call.failed ? " failed" : "") + '\n';
    }
    // Stream_Closed erases its entry, so a stream other than the standard three that is still here
    // was never reported closed.
    for (const auto& [stream, record] : streams_) {
      if (stream != stdin && stream != stdout && stream != stderr) {
        text += "open " + record.name + '\n';
      }
    }
    for (const int descriptor : Descriptors_Left()) {
      text += "descriptor " + std::to_string(descriptor) + ' ' +
              fault_injection::Target_Of_Descriptor(descriptor) + '\n';
    }
    text += "blocks " + std::to_string(blocks_.size()) + '\n';
    Write_Record_File(trace_path_, text);
  }

  // Opened since the record was made and held by no stream that is still
  // open. Start-up may occupy a closed standard descriptor for good.
  std::set<int> Descriptors_Left() const {
    std::set<int> left;
    const std::optional<std::set<int>> now = Open_Descriptors();
    // Without both lists there is nothing to compare, so no descriptor is reported; this is how it
    // goes on a platform whose Open_Descriptors returns nothing.
    if (!descriptors_at_start_ || !now) return left;
    for (const int descriptor : *now) {
      // A descriptor under an open stream already shows in the trace as that stream's "open" line
      // and must not count twice.
      const bool of_a_stream = std::ranges::any_of(
          streams_, [descriptor](const auto& entry) { return fileno(entry.first) == descriptor; });
      if (descriptor > 2 && !descriptors_at_start_->contains(descriptor) && !of_a_stream) {
        left.insert(descriptor);
      }
    }
    return left;
  }

  std::set<long> fail_at_;
  int error_number_;
  bool persist_;
  std::string trace_path_;
  std::optional<std::string> failed_target_;
  std::vector<Call_Record> calls_;
  std::map<std::FILE*, Stream_Record> streams_;
  std::map<int, std::string> descriptors_;
  std::set<void*> blocks_;
  std::optional<std::set<int>> descriptors_at_start_;
};

Run_Record& Record() {
  static Run_Record record;
  return record;
}

}  // namespace

// Builds the record now rather than at the first wrapped call, since its construction takes the
// list of descriptors that count as open from the start. Static objects completed after it are
// also destroyed before it, so calls from their destructors still reach the trace.
void Start_Record() {
  Record();
}

bool Should_Fail(const char* call, const std::string& target, const void* site) {
  return Record().Should_Fail(call, target, site);
}

namespace {

// A wrapper that injects a failure the table does not list is a defect of
// the seam, which no run may hide.
const Call_Failure& Row_Of(std::string_view call, Target_Class on) {
  const Call_Failure* const row = Failure_Of(call, on);
  if (row == nullptr) std::abort();
  return *row;
}

}  // namespace

void Fail_With(std::string_view call, Target_Class on) {
  // The override from the environment applies here alone: with LINECOPY_FAULT_ERRNO at 4000 errno
  // becomes 4000, with 0 or unset it is the table's error. Last_Error_Of returns the table's error
  // regardless.
  errno = Record().Error_Number(Row_Of(call, on).error);
}

int Last_Error_Of(std::string_view call, Target_Class on) {
  return Row_Of(call, on).error;
}

void Descriptor_Opened(int descriptor, const char* name) {
  Record().Descriptors()[descriptor] = name;
}

void Stream_Opened(std::FILE* stream, const char* name, const char* mode) {
  // The stream now owns the descriptor, so the descriptor's own entry goes and its name is found
  // through the stream. This needs the stream to be open still, as fileno reads it.
  Record().Descriptors().erase(fileno(stream));
  // A mode without 'r' counts as output: "w" and "a" do, "r" and "r+" do not.
  Record().Streams()[stream] = {name, std::strchr(mode, 'r') == nullptr};
}

void Stream_Closed(std::FILE* stream) {
  Record().Streams().erase(stream);
}

std::string Target_Of(std::FILE* stream) {
  const auto& streams = Record().Streams();
  const auto found = streams.find(stream);
  return found == streams.end() ? "unknown-stream" : found->second.name;
}

std::string Target_Of_Descriptor(int descriptor) {
  for (const auto& [stream, record] : Record().Streams()) {
    if (fileno(stream) == descriptor) return record.name;
  }
  const auto& descriptors = Record().Descriptors();
  if (const auto found = descriptors.find(descriptor); found != descriptors.end()) {
    return found->second;
  }
  return "descriptor-" + std::to_string(descriptor);
}

bool Is_Output_Stream(std::FILE* stream) {
  const auto& streams = Record().Streams();
  const auto found = streams.find(stream);
  return found != streams.end() && found->second.output;
}

Target_Class Class_Of(std::FILE* stream) {
  if (stream == stdin || stream == stdout || stream == stderr) return Target_Class::Standard_Stream;
  // A stream that was never recorded is no output stream, and so falls under File_Read.
  return Is_Output_Stream(stream) ? Target_Class::File_Written : Target_Class::File_Read;
}

// From a name alone the direction of a file cannot be told, so "output.txt" gives Any here, where
// its stream would give File_Written.
Target_Class Class_Of(std::string_view target) {
  const bool standard = target == "stdin" || target == "stdout" || target == "stderr";
  return standard ? Target_Class::Standard_Stream : Target_Class::Any;
}

void Block_Held(void* block) {
  Record().Blocks().insert(block);
}

void Block_Released(void* block) {
  Record().Blocks().erase(block);
}

}  // namespace fault_injection
