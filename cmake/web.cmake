# The browser build: Debian's Emscripten, programs as .js and .wasm beside a
# page of our own (cmake/web/page.html.in).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcc's JavaScript tools look for acorn where Debian installs node modules.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

# This Emscripten's C++ library lacks std::bit_cast; the compiler has the builtin.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/web/bit_cast.h")
