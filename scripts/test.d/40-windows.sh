# The Windows build: cross-built with MinGW-w64, its tests run under wine.
# groff renders the manual that goes beside linecopy.exe.
ensure_packages "${build_packages[@]}" libgtest-dev libgmock-dev g++-mingw-w64-x86-64-posix \
  wine wine64 groff-base
windows_dir="$root/build-windows"
cmake -S "$root" -B "$windows_dir" --toolchain "$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release
cmake --build "$windows_dir" -j "$(nproc)"

# wine keeps its state in a prefix inside the build tree, made before the
# tests start wine side by side. A program that ends by an unhandled fault
# ends there as on a machine without a debugger, rather than handing its
# console to one.
wine_environment=(WINEDEBUG=-all "WINEPREFIX=$windows_dir/wineprefix")
[ -d "$windows_dir/wineprefix" ] || env "${wine_environment[@]}" wineboot --init
env "${wine_environment[@]}" wine reg add \
  'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >/dev/null

# The suites are native programs: a host build of them runs each case
# against linecopy.exe under wine.
host_dir="$windows_dir/host"
cmake -S "$root" -B "$host_dir" -DCMAKE_BUILD_TYPE=Release -DLINECOPY_WINDOWS_BUILD="$windows_dir"
cmake --build "$host_dir" --target windows_tests -j "$(nproc)"
ctest --test-dir "$host_dir" -R '^windows\.' --output-on-failure -j "$(nproc)"
# Nothing of wine outlives the stage.
env "${wine_environment[@]}" wineserver --wait
