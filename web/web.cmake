# The browser build (emscripten): the libraries come from the prefix that
# scripts/web/build-deps.sh fills, the header-only ones from the system's own headers, and the
# compiler gets the few flags and bridges it needs to take the game's sources as they are.

set(LODESTONE_WEB_PREFIX "" CACHE PATH "Where scripts/web/build-deps.sh installed the web libraries")
if(NOT LODESTONE_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DLODESTONE_WEB_PREFIX (see scripts/build-web.sh)")
endif()
set(LODESTONE_WEB_PAGE_FILES "" CACHE PATH
    "The page's own copies of the content and the font (web/page-files.sh); empty: the originals")
list(PREPEND CMAKE_FIND_ROOT_PATH "${LODESTONE_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${LODESTONE_WEB_PREFIX}")

# Header-only libraries: targets of our own over the linked folders, so that the system's whole
# include folder (with its C library) never comes into a web compile.
set(_web_headers "${LODESTONE_WEB_PREFIX}/include/system-headers")
foreach(_lib nlohmann_json::nlohmann_json glm::glm fmt::fmt CLI11::CLI11)
  add_library(${_lib} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${_lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}")
endforeach()
set_property(TARGET fmt::fmt PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
set_property(TARGET glm::glm PROPERTY INTERFACE_COMPILE_DEFINITIONS GLM_FORCE_PURE=1)

# The coroutine and bit_cast bridges; exceptions on; the routines need tail calls; clang 14
# cannot split one of the interface's coroutines at -O2 and above, so the build optimises for
# size: -Oz, which makes the wasm a twelfth smaller than -Os and plays as fast in the page.
set(_web_compat "${CMAKE_CURRENT_LIST_DIR}/compat")
add_compile_options(-isystem "${_web_compat}" "SHELL:-include ${_web_compat}/bit_cast.hpp"
                    -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-Oz" CACHE STRING "" FORCE)

# The picture library reads PNG with its built-in loader, yet its package file still asks for
# the PNG library; a stand-in with nothing in it answers.
if(NOT TARGET PNG::PNG)
  add_library(PNG::PNG INTERFACE IMPORTED GLOBAL)
endif()
