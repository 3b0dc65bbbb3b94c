# The installed package, used from outside: installs the build into a fresh
# prefix, then builds an example out of tree with find_package(vq CONFIG) and
# with pkg-config, and runs each build. Sourced by native_package.sh and
# win32_package.sh, which set the compilers.
set -u
build=${VQ_BUILD_DIR:?}
source_dir=${VQ_SOURCE_DIR:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check name command...
    if "${@:2}" >"$work/log" 2>&1; then echo "ok: $1"; else
        echo "FAILED: $1"; tail -30 "$work/log"; failures=$((failures + 1)); fi
}
# The build's own compiler flags (sanitizers among them) for the programs too.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
cxx_flags=$(cache_value CMAKE_CXX_FLAGS)
linker_flags=$(cache_value CMAKE_EXE_LINKER_FLAGS)

install_package() {
    cmake --install "$build" --prefix "$work/prefix"
}

# A stranger's project: one example and four lines of CMake.
cmake_build() {  # cmake_build extra cmake arguments...
    mkdir -p "$work/project"
    cp "$source_dir/examples/palette_cycle.cpp" "$work/project/"
    cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(palette_cycle CXX)
find_package(vq CONFIG REQUIRED)
add_executable(palette_cycle palette_cycle.cpp)
target_link_libraries(palette_cycle PRIVATE vq::vq)
CMAKE
    cmake -S "$work/project" -B "$work/project/build" -DCMAKE_PREFIX_PATH="$work/prefix" \
        -Dvq_DIR="$work/prefix/lib/cmake/vq" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" "$@" &&
        cmake --build "$work/project/build"
}

# The same with the compiler alone and pkg-config's flags.
pkg_config_build() {  # pkg_config_build compiler output extra flags...
    local compiler=$1 output=$2
    shift 2
    # shellcheck disable=SC2046,SC2086
    $compiler -std=c++20 $cxx_flags "$source_dir/examples/palette_cycle.cpp" -o "$output" \
        $(pkg-config --cflags --libs vq) $linker_flags "$@"
}

# The program opens its screen (no display: VQGFX=null) and cycles until a
# key comes, so it must still be running when the time runs out; a failed
# start ends it at once with status 1.
runs_until_stopped() {  # runs_until_stopped seconds command...
    VQGFX=null timeout "$1" "${@:2}" </dev/null
    [ $? -eq 124 ]
}
