#!/bin/bash
# The installed package of the 32-bit Windows build: find_package(vq CONFIG)
# with the mingw toolchain and pkg-config with the mingw compiler, the
# programs run under Wine.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"
emulator=${VQ_EMULATOR:?}

# Wine's first start of a prefix is slow; it must not count as running.
check "Wine ready" "$emulator" cmd /c exit 0
check "cmake --install" install_package
check "vq.pc installed" test -f "$work/prefix/lib/pkgconfig/vq.pc"
check "built with find_package(vq CONFIG)" \
    cmake_build -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake"
check "that build runs" runs_until_stopped 30 "$emulator" "$work/project/build/palette_cycle.exe"
# Only the package's own pkg-config files: none of the host's.
export PKG_CONFIG_LIBDIR="$work/prefix/lib/pkgconfig" PKG_CONFIG_PATH=
check "built with pkg-config" pkg_config_build i686-w64-mingw32-g++-posix "$work/palette_cycle.exe" \
    -static -static-libgcc -static-libstdc++
check "that build runs" runs_until_stopped 30 "$emulator" "$work/palette_cycle.exe"
exit $((failures > 0))
