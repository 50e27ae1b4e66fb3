#include "harness.h"

namespace e2e {
namespace {

TEST(Copy_Cases, Smoke) {
  Scratch_Directory directory;
  directory.Write_Input("a\nb");
  const Run_Result result = e2e::Run(directory, {});
  EXPECT_EQ(result.exit_status, 0) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes(With_Line_Ends("a\nb\n"), result.standard_output));
  EXPECT_TRUE(Same_Bytes(With_Line_Ends("a\nb\n"), directory.Read_Output().value_or("(none)")));
  EXPECT_EQ(result.standard_error, "");
}

}  // namespace
}  // namespace e2e
