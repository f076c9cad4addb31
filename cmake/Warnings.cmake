# Shared compile flags for every target of the project.
function(tailor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
  # GCC 12 reports false -Wrestrict hits inside std::string concatenation at -O2 and above.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TAILOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
