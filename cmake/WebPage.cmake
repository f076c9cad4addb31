# The browser build's page (emscripten): `tailor` becomes tailor.js + tailor.wasm + tailor.data in
# TAILOR_WEB_OUT, beside our own index.html. The data file holds the asset folder (less the art's
# sources) at /assets and the UI font at /fonts/ui.ttf (the desktop's sans font cut to the characters
# the renderer draws: printable ASCII and Latin-1), fetched before main starts.
set(TAILOR_WEB_OUT "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")
set(TAILOR_WEB_PAGE "${PROJECT_SOURCE_DIR}/src/engine/platform/web/page")

if(NOT TAILOR_WEB_FONT)
  execute_process(COMMAND fc-match -f "%{file}" sans OUTPUT_VARIABLE found RESULT_VARIABLE failed)
  if(failed OR NOT EXISTS "${found}")
    message(FATAL_ERROR "no sans font for the page (fc-match sans found none): run scripts/setup")
  endif()
  set(TAILOR_WEB_FONT "${found}" CACHE FILEPATH "The TrueType font the page ships")
endif()
find_program(TAILOR_PYFTSUBSET pyftsubset REQUIRED)
set(font "${CMAKE_CURRENT_BINARY_DIR}/page-files/ui.ttf")
add_custom_command(OUTPUT "${font}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/page-files"
  COMMAND ${TAILOR_PYFTSUBSET} "${TAILOR_WEB_FONT}" "--unicodes=U+0020-007E,U+00A0-00FF" "--layout-features=*"
          --no-hinting "--output-file=${font}"
  DEPENDS "${TAILOR_WEB_FONT}"
  COMMENT "The page's font: ${TAILOR_WEB_FONT}, Latin-1")
add_custom_target(tailor_web_font DEPENDS "${font}")

file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
add_dependencies(tailor tailor_web_font)
set_target_properties(tailor PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${TAILOR_WEB_OUT}"
  LINK_DEPENDS "${TAILOR_WEB_PAGE}/page_glue.js;${font};${asset_files}")
target_link_options(tailor PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -lidbfs.js
  "SHELL:--pre-js ${TAILOR_WEB_PAGE}/page_glue.js"
  # assets/Art holds the art's sources and catalogues, which only tools/ read: not for the page.
  "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/Art"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${font}@/fonts/ui.ttf")
add_custom_command(TARGET tailor POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${TAILOR_WEB_PAGE}/index.html" "${TAILOR_WEB_OUT}/index.html")
