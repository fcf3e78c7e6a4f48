# The web page of the game (the `web` preset): dangle.js + dangle.wasm + dangle.data (the content
# and the font, packed), beside index.html, the app manifest, its icons and the service worker,
# all in ${CMAKE_BINARY_DIR}/page: a folder that any static web server can serve.
set(DANGLE_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(DANGLE_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${DANGLE_FONT})
  message(FATAL_ERROR "${DANGLE_FONT} is missing: run scripts/setup-deps")
endif()

add_executable(dangle ${CMAKE_CURRENT_SOURCE_DIR}/web_main.cpp)
target_link_libraries(dangle PRIVATE dangle_game_app)
set_target_properties(dangle PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${DANGLE_PAGE_DIR} SUFFIX ".js")
target_link_options(dangle PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=1048576
  -sENVIRONMENT=web,worker
  -sEXPORTED_FUNCTIONS=_main,_dangle_state,_dangle_make_daily,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS,addRunDependency,removeRunDependency
  -lidbfs.js
  # What SDL's audio and events call in the page's runtime (emscripten's own SDL port adds these).
  # (Read from a file: a '$' would not survive the build tool's shell.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/runtime_functions.json
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/dangle-page.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${DANGLE_FONT}@${DANGLE_FONT}"
  "SHELL:--exclude-file *.md")


# The page's other files, copied beside the build; the service worker gets the build's stamp, so a
# new build replaces the cached one.
set(page_files index.html daily-worker.js manifest.webmanifest icon.svg icon-192.png icon-512.png)
# (A changed page file relinks, so that it is copied and the service worker's stamp changes.)
foreach(f dangle-page.js sw.js ${page_files})
  set_property(TARGET dangle APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${f})
endforeach()
foreach(f ${page_files})
  add_custom_command(TARGET dangle POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/${f} ${DANGLE_PAGE_DIR}/${f})
endforeach()
add_custom_command(TARGET dangle POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js -DOUT=${DANGLE_PAGE_DIR}/sw.js
          -DDIR=${DANGLE_PAGE_DIR} -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/web/stamp_sw.cmake)
