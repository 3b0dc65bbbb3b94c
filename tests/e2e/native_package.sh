#!/bin/bash
# The installed package on Linux: find_package(vq CONFIG) and pkg-config.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_lib.sh"

check "cmake --install" install_package
check "vq.pc installed" test -f "$work/prefix/lib/pkgconfig/vq.pc"
check "headers installed" test -f "$work/prefix/include/vq/vq.h"
check "built with find_package(vq CONFIG)" cmake_build
check "that build runs" runs_until_stopped 3 "$work/project/build/palette_cycle"
export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}"
check "built with pkg-config" pkg_config_build "${CXX:-c++}" "$work/palette_cycle"
check "that build runs" runs_until_stopped 3 "$work/palette_cycle"
exit $((failures > 0))
