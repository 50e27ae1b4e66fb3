# The native build and its whole test suite.
ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev
cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
