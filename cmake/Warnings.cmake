# Shared compile flags for every target of the project.
function(tailor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
  if(TAILOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
