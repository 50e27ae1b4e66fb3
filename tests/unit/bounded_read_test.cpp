// Which bytes a read consumes and how it counts them: the bounded read on
// its own, and the whole-line read where its look-ahead takes bytes.
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "failures/kinds.h"
#include "support.h"

namespace text_files_test {
namespace {

using failures::io_failures::End_Error;
using text_files::Count;
using text_files::Get_Line;

constexpr auto File = Input_Kind::Regular_File;
constexpr auto Pipe = Input_Kind::Pipe;
constexpr long Not_Checked = -1;  // a pipe has no position

struct Counters {
  Count page;
  Count line;
  Count column;

  bool operator==(const Counters&) const = default;
};

void PrintTo(const Counters& counters, std::ostream* out) {
  *out << "page " << counters.page << ", line " << counters.line << ", column " << counters.column;
}

Counters Counters_Of(text_files::Text_File file) {
  return {file->page_number, file->line_number, file->column_number};
}

struct Bounded_Case {
  std::string name;
  Input_Kind kind;
  std::string input;
  std::size_t item_size;
  std::string stored;
  long position;  // of the stream afterwards
  Counters counters;
};

void PrintTo(const Bounded_Case& bounded_case, std::ostream* out) {
  *out << bounded_case.name;
}

std::vector<Bounded_Case> Bounded_Cases() {
  std::vector<Bounded_Case> cases = {
      {"Empty_Item_Reads_Nothing", File, "\nabc", 0, "", 0, {1, 1, 1}},
      {"Shorter_Line_Takes_Its_Terminator", File, "ab\ncd", 10, "ab", 3, {1, 2, 1}},
      {"Item_Of_One_Byte", File, "ab\n", 1, "a", 1, {1, 1, 2}},
      {"Page_Mark_After_The_Terminator_Is_Taken", File, "ab\n\fc", 10, "ab", 4, {2, 1, 1}},
      {"Page_Mark_Through_A_Pipe_Is_Left", Pipe, "ab\n\fc", 10, "ab", Not_Checked, {1, 2, 1}},
      {"Ordinary_Byte_After_The_Terminator_Is_Left", File, "ab\ncd", 10, "ab", 3, {1, 2, 1}},
  };
  // A line that fills the item leaves its terminator unread and moves the
  // column past what it stored.
  for (std::size_t size : {1, 2, 79, 80, 81, 159, 160, 500}) {
    cases.push_back({"Line_Filling_Item_Of_" + std::to_string(size),
                     File,
                     Pattern(size) + "\nz",
                     size,
                     Pattern(size),
                     static_cast<long>(size),
                     {1, 1, static_cast<Count>(size) + 1}});
  }
  // An unterminated line that the last single-byte read finds ended counts
  // no terminator; one that a chunk finds ended does.
  for (std::size_t size : {5, 80, 81, 500}) {
    const std::string suffix = "_In_Item_Of_" + std::to_string(size);
    cases.push_back({"Unterminated_Line_One_Short" + suffix,
                     File,
                     Pattern(size - 1),
                     size,
                     Pattern(size - 1),
                     static_cast<long>(size - 1),
                     {1, 1, 1}});
    cases.push_back({"Unterminated_Line_Two_Short" + suffix,
                     File,
                     Pattern(size - 2),
                     size,
                     Pattern(size - 2),
                     static_cast<long>(size - 2),
                     {1, 2, 1}});
  }
  return cases;
}

class Bounded_Read : public testing::TestWithParam<Bounded_Case> {};

TEST_P(Bounded_Read, Stores_Consumes_And_Counts) {
  const Bounded_Case& bounded_case = GetParam();
  const Opened_Input input(bounded_case.kind, bounded_case.input);
  std::string item(bounded_case.item_size, '?');
  const Count stored = Get_Line(input.File(), std::span<char>(item));
  ASSERT_GE(stored, 0);
  EXPECT_TRUE(Same_Bytes(bounded_case.stored, item.substr(0, static_cast<std::size_t>(stored))));
  if (bounded_case.position != Not_Checked) {
    EXPECT_EQ(input.Position(), bounded_case.position);
  }
  EXPECT_EQ(Counters_Of(input.File()), bounded_case.counters);
}

INSTANTIATE_TEST_SUITE_P(Cases, Bounded_Read, testing::ValuesIn(Bounded_Cases()),
                         testing::PrintToStringParamName());

TEST(Bounded_Read_At_The_End, Fails_With_End_Error_For_Every_Item_Size) {
  for (std::size_t size : {1, 2, 10, 80, 500}) {
    SCOPED_TRACE("item of " + std::to_string(size));
    const Opened_Input input(File, "");
    std::string item(size, '?');
    EXPECT_THAT(Failure_Of([&] { Get_Line(input.File(), std::span<char>(item)); }),
                Failed_With(End_Error));
  }
}

// Room for a span larger than a count can say, of which only the pages
// that a read writes take memory.
class Mapped_Item {
 public:
  explicit Mapped_Item(std::size_t size)
      : size_(size),
        bytes_(mmap(nullptr, size, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~Mapped_Item() {
    if (bytes_ != MAP_FAILED) munmap(bytes_, size_);
  }
  Mapped_Item(const Mapped_Item&) = delete;
  Mapped_Item& operator=(const Mapped_Item&) = delete;

  bool Mapped() const { return bytes_ != MAP_FAILED; }
  std::span<char> Span() const { return {static_cast<char*>(bytes_), size_}; }

 private:
  std::size_t size_;
  void* bytes_;
};

// However large the item, a line that it holds is read whole with its
// terminator: its size is not cut down to a count that wrapped.
TEST(Bounded_Read_Into_An_Item_Beyond_A_Count, Reads_The_Whole_Line) {
  if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
    GTEST_SKIP() << "no span of more than 2^31 - 1 bytes fits the address space";
  }
  constexpr std::uint64_t Beyond_A_Count = std::uint64_t{1} << 31;
  for (const std::uint64_t size : {Beyond_A_Count, (Beyond_A_Count << 1) + 10}) {
    SCOPED_TRACE("item of " + std::to_string(size));
    const Mapped_Item item(static_cast<std::size_t>(size));
    ASSERT_TRUE(item.Mapped()) << std::strerror(errno);
    const Opened_Input input(File, Pattern(100) + "\nz");
    const Count stored = Get_Line(input.File(), item.Span());
    ASSERT_EQ(stored, 100);
    EXPECT_TRUE(Same_Bytes(Pattern(100), std::string_view(item.Span().data(), 100)));
    EXPECT_EQ(input.Position(), 101);
    EXPECT_EQ(Counters_Of(input.File()), (Counters{1, 2, 1}));
  }
}

// A whole line that fills its buffers exactly has the reader look past it;
// what that look-ahead took must be settled before the read returns.
struct Look_Past_Case {
  const char* name;
  Input_Kind kind;
  std::string input;
  std::size_t line_length;  // of the first line, a run of Pattern
  long position;            // after the first whole-line read
  Counters counters;
};

void PrintTo(const Look_Past_Case& look_past_case, std::ostream* out) {
  *out << look_past_case.name;
}

const Look_Past_Case Look_Past_Cases[] = {
    {"Line_500_Then_Text", File, Pattern(500) + "\nX\n", 500, 501, {1, 2, 1}},
    {"Line_500_Then_Empty_Line", File, Pattern(500) + "\n\n", 500, 501, {1, 2, 1}},
    {"Line_500_Page_Mark_Then_Text", File, Pattern(500) + "\n\fX\n", 500, 502, {2, 1, 1}},
    {"Line_500_Two_Page_Marks", File, Pattern(500) + "\n\f\fX\n", 500, 502, {2, 1, 1}},
    {"Line_500_Page_Mark_At_The_End", File, Pattern(500) + "\n\f", 500, 502, {2, 1, 1}},
    {"Line_500_Page_Mark_Through_A_Pipe",
     Pipe,
     Pattern(500) + "\n\fX\n",
     500,
     Not_Checked,
     {1, 2, 1}},
    {"Line_1000_Page_Mark_Then_Text", File, Pattern(1000) + "\n\fX", 1000, 1002, {2, 1, 1}},
    {"Line_499_Page_Mark_Then_Text", File, Pattern(499) + "\n\fX", 499, 501, {2, 1, 1}},
    {"Line_501", File, Pattern(501) + "\nX", 501, 502, {1, 2, 1}},
};

class Look_Past_Full_Buffer : public testing::TestWithParam<Look_Past_Case> {};

TEST_P(Look_Past_Full_Buffer, Settles_What_The_Look_Ahead_Took) {
  const Look_Past_Case& look_past_case = GetParam();
  const Opened_Input input(look_past_case.kind, look_past_case.input);
  EXPECT_TRUE(Same_Bytes(Pattern(look_past_case.line_length), Whole_Line(input.File())));
  if (look_past_case.position != Not_Checked) {
    EXPECT_EQ(input.Position(), look_past_case.position);
  }
  EXPECT_EQ(Counters_Of(input.File()), look_past_case.counters);
  EXPECT_FALSE(input.File()->line_mark_pending);
  EXPECT_FALSE(input.File()->page_mark_pending);
}

INSTANTIATE_TEST_SUITE_P(Cases, Look_Past_Full_Buffer, testing::ValuesIn(Look_Past_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace text_files_test
