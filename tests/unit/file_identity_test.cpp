// Which identities the same-file refusals take for one file: a file index
// is told apart by its volume where both volumes are known, and by the
// stamp where either is not (as wine gives none for an inherited handle).
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace text_files_test {
namespace {

using platform::File_Identity;

struct Identity_Case {
  const char* name;
  File_Identity one;
  File_Identity other;
  bool same;
};

void PrintTo(const Identity_Case& identity_case, std::ostream* out) {
  *out << identity_case.name;
}

const Identity_Case Identity_Cases[] = {
    {"Same_Volume_And_Index", {1, 7, 10}, {1, 7, 20}, true},
    {"Other_Index", {1, 7, 10}, {1, 8, 10}, false},
    {"Same_Index_On_Other_Volumes", {1, 7, 10}, {2, 7, 10}, false},
    {"Unknown_Volume_With_The_Same_Stamp", {0, 7, 10}, {2, 7, 10}, true},
    {"Unknown_Volume_With_Another_Stamp", {1, 7, 10}, {0, 7, 20}, false},
    {"Both_Volumes_Unknown_With_Another_Stamp", {0, 7, 10}, {0, 7, 20}, false},
};

class Same_File : public testing::TestWithParam<Identity_Case> {};

TEST_P(Same_File, Is_Told_By_Volume_And_Index_Or_By_The_Stamp) {
  const Identity_Case& identity_case = GetParam();
  EXPECT_EQ(platform::Same_File(identity_case.one, identity_case.other), identity_case.same);
  EXPECT_EQ(platform::Same_File(identity_case.other, identity_case.one), identity_case.same);
}

INSTANTIATE_TEST_SUITE_P(Cases, Same_File, testing::ValuesIn(Identity_Cases),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace text_files_test
