// linecopy built with a main-thread stack smaller than the driver's: the
// copy cannot have the stack it runs on, so it does not start, and neither
// file is touched.
#include "harness.h"

namespace e2e {
namespace {

TEST(Small_Stack_Reserve, Keeps_The_Copy_From_Starting) {
  Scratch_Directory directory;
  directory.Write_Input("line\n");
  directory.Write_Output("output of an earlier run\n");
  const Run_Result result = e2e::Run(directory);
  EXPECT_EQ(result.exit_status, 1) << testing::PrintToString(result);
  EXPECT_TRUE(Same_Bytes(With_Line_Ends(Report("raised STORAGE_ERROR : heap exhausted")),
                         result.standard_error));
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(directory.Read_Output(), "output of an earlier run\n");
}

}  // namespace
}  // namespace e2e
