# The libraries of the browser build (emscripten). The header-only ones are the same Debian packages
# as the desktop's, reached through a folder of links (the host's /usr/include as a whole would shadow
# emscripten's own C library). SQLite is compiled from its amalgamation, which `scripts/setup --web`
# fetches and checks (TAILOR_SQLITE_DIR). There is no SDL and no libepoxy: the window is the page's
# canvas (src/engine/platform/web/), and GL is WebGL 2 through emscripten's GLES 3 header.
set(TAILOR_SQLITE_DIR "${PROJECT_SOURCE_DIR}/build/web-deps/sqlite" CACHE PATH
  "Folder holding sqlite3.c and sqlite3.h (scripts/setup --web puts them there)")
if(NOT EXISTS "${TAILOR_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "${TAILOR_SQLITE_DIR}/sqlite3.c is missing: run scripts/setup --web")
endif()

set(TAILOR_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TAILOR_HOST_HEADERS}")
function(tailor_host_header name)
  if(NOT EXISTS "/usr/include/${name}")
    message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${name}" "${TAILOR_HOST_HEADERS}/${name}" SYMBOLIC)
endfunction()
foreach(header glm nlohmann CLI stb tiny_gltf.h)
  tailor_host_header(${header})
endforeach()

function(tailor_header_target name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${TAILOR_HOST_HEADERS}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${TAILOR_HOST_HEADERS}")
endfunction()
tailor_header_target(glm::glm)
tailor_header_target(nlohmann_json::nlohmann_json)
tailor_header_target(CLI11::CLI11)
set(STB_INCLUDE_DIR "${TAILOR_HOST_HEADERS}/stb")
set(TINYGLTF_INCLUDE_DIR "${TAILOR_HOST_HEADERS}")

# Built like the desktop's Debian library as far as one thread allows; -Oz keeps it small, as it only
# runs when a preference is written.
enable_language(C)
add_library(tailor_sqlite STATIC "${TAILOR_SQLITE_DIR}/sqlite3.c")
target_include_directories(tailor_sqlite SYSTEM PUBLIC "${TAILOR_SQLITE_DIR}")
target_compile_definitions(tailor_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE)
target_compile_options(tailor_sqlite PRIVATE -Oz -w)
add_library(SQLite::SQLite3 ALIAS tailor_sqlite)

# The browser's GL: WebGL 2 behind <epoxy/gl.h> (see that header in the web platform folder).
add_library(tailor_webgl INTERFACE)
target_include_directories(tailor_webgl INTERFACE "${PROJECT_SOURCE_DIR}/src/engine/platform/web/include")
target_link_options(tailor_webgl INTERFACE -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
add_library(PkgConfig::EPOXY ALIAS tailor_webgl)

# Every target of the browser build: the toolchain's fixes (a <coroutine> for libc++ 13) come first
# on the include path; exceptions are WebAssembly's own (emscripten ignores them otherwise: a throw
# would end the program).
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/engine/platform/web/include")
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
