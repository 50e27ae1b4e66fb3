// What every copy in the benchmark must produce: exactly its input.
#pragma once

#include <string>

#include "contender.h"
#include "workloads.h"

namespace bench {

// Each input ends with a line end and contains no page mark, so output.txt in
// directory and what came through the pipe must both be the input. Compares
// output.txt byte for byte when compare_bytes is true, its size otherwise;
// throws when the copy differs.
void Check_Copy(const Contender& contender, const Measured& measured, Sink sink,
                const std::string& directory, const Made_Input& input, bool compare_bytes);

}  // namespace bench
