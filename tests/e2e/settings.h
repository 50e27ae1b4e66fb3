// What the harness reads from its environment, and the facts of the
// platform it is built for that the shared parts of it need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Empty when the variable is not set.
std::string Environment(const char* name);
std::vector<std::string> Split_At_Blanks(const std::string& text);

// The line end that the program of this platform writes.
std::string_view Line_End();

}  // namespace e2e
