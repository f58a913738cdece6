# The dependencies of the WebAssembly build (Emscripten's toolchain file),
# under the same target names as the native build's, so that the modules'
# CMakeLists.txt stay the same:
#   - SDL2, Bullet, libsndfile, utf8proc, HarfBuzz and FriBidi: Debian's source packages built
#     for WebAssembly by scripts/web-deps; RUNNER_WEB_PREFIXES lists the
#     folders it printed;
#   - nlohmann-json, fmt (header-only mode), stb and CLI11: the headers of Debian's
#     -dev packages, seen through a folder that holds only them, so that no
#     other header of the host's /usr/include is reachable;
#   - OpenAL and OpenGL ES 3 (WebGL 2): Emscripten's own;
#   - epoxy, fontconfig and OpenSSL: not used; the web build has GL functions
#     straight from Emscripten's headers, a font file packed with the page and
#     its own AES (see platform/render and platform/io).
set(RUNNER_WEB_PREFIXES "" CACHE STRING "Folders of the libraries scripts/web-deps built")
if(NOT RUNNER_WEB_PREFIXES)
  message(FATAL_ERROR "RUNNER_WEB_PREFIXES is empty: configure through scripts/web")
endif()
set(BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(BUILD_FUZZERS OFF CACHE BOOL "" FORCE)

# Exceptions are caught as in the native build (JSON parsing reports through them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Emscripten 3.1.6's libc++ lacks some of C++20's library (std::bit_cast,
# <coroutine>, floating-point to_chars and from_chars); web/compat adds them
# in front of its headers. Its coroutines are those of the coroutines TS.
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcoroutines-ts>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

find_package(Threads REQUIRED)

function(_web_library target)
  cmake_parse_arguments(L "" "" "NAMES;INCLUDES;LINK" ${ARGN})
  set(libs)
  foreach(name IN LISTS L_NAMES)
    find_library(_web_${name} NAMES ${name} PATHS ${RUNNER_WEB_PREFIXES} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _web_${name})
      message(FATAL_ERROR "${name} is not among ${RUNNER_WEB_PREFIXES}: run scripts/web-deps")
    endif()
    list(APPEND libs ${_web_${name}})
  endforeach()
  set(includes)
  foreach(include IN LISTS L_INCLUDES)
    find_path(_web_inc_${target}_${include} NAMES ${include} PATHS ${RUNNER_WEB_PREFIXES}
              PATH_SUFFIXES include include/SDL2 include/bullet include/harfbuzz
                            include/fribidi NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    if(NOT _web_inc_${target}_${include})
      message(FATAL_ERROR "${include} is not among ${RUNNER_WEB_PREFIXES}: run scripts/web-deps")
    endif()
    list(APPEND includes ${_web_inc_${target}_${include}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                             INTERFACE_LINK_LIBRARIES "${libs};${L_LINK}")
endfunction()

_web_library(PkgConfig::SDL2 NAMES SDL2 INCLUDES SDL.h)
_web_library(PkgConfig::BULLET NAMES BulletDynamics BulletCollision LinearMath
             INCLUDES btBulletDynamicsCommon.h)
_web_library(PkgConfig::SNDFILE NAMES sndfile INCLUDES sndfile.h)
_web_library(PkgConfig::UTF8PROC NAMES utf8proc INCLUDES utf8proc.h)
# utf8proc's header exports its functions from a DLL unless told it is static.
set_property(TARGET PkgConfig::UTF8PROC APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
# Text is shaped in the page as on the desktop (joined Arabic, right to left).
option(RUNNER_TEXT_SHAPING "Shape text with HarfBuzz and FriBidi" ON)
if(RUNNER_TEXT_SHAPING)
  _web_library(PkgConfig::HARFBUZZ NAMES harfbuzz INCLUDES hb.h)
  _web_library(PkgConfig::FRIBIDI NAMES fribidi INCLUDES fribidi.h)
endif()
add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_LINK_OPTIONS
                      "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)

# The header-only libraries, through a folder of links to their folders only.
set(_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${_web_headers})
foreach(folder nlohmann fmt stb CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup --web")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${_web_headers}/${folder} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${_web_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_headers})
add_library(fmt::fmt INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_web_headers}
                      INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY)
# stb's implementations, which the native build links from Debian's libstb.
add_library(web_stb STATIC ${PROJECT_SOURCE_DIR}/web/src/stb_implementations.c)
target_include_directories(web_stb SYSTEM PUBLIC ${_web_headers} ${_web_headers}/stb)
target_compile_options(web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS web_stb)
# OpenSSL's place in platform/io: nothing to link.
add_library(OpenSSL::Crypto INTERFACE IMPORTED GLOBAL)

# The floating-point conversions of web/compat, linked into every target made after this.
add_library(web_compat STATIC ${PROJECT_SOURCE_DIR}/web/compat/floating_chars.cpp)
target_link_libraries(web_compat PRIVATE fmt::fmt)
link_libraries(web_compat)
