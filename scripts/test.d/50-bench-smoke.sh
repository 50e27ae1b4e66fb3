# A few seconds of the benchmark on tiny inputs, so that it cannot rot: it
# fails when a contender fails or gives back something other than its input.
bash "$root/bench/run" --smoke
