# The browser page: our own index.html beside what Emscripten links, rappel.js (the loader),
# rappel.wasm (the game) and rappel.data (assets/, the UI font among them), all in
# RAPPEL_WEB_PAGE_DIR, ready to be served as static files.
include_guard(GLOBAL)

set(RAPPEL_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the browser page is written")
set(web_dir "${PROJECT_SOURCE_DIR}/app/web")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")

set_target_properties(rappel PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RAPPEL_WEB_PAGE_DIR}" SUFFIX ".js")
target_link_options(rappel PRIVATE
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--pre-js ${web_dir}/pre.js"
  # Saves live in an IndexedDB-backed folder (app/web/pre.js mounts it).
  -lidbfs.js
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # Module.rappelSavedValue (app/web/pre.js) reads the game's store through it.
  -sEXPORTED_RUNTIME_METHODS=ccall
  # main() returns once the browser drives the frames; the runtime must stay up.
  -sEXIT_RUNTIME=0)
# Debian's Emscripten runs its JavaScript optimiser with Debian's node-acorn, from Debian's
# Node.js module folder, which a Node.js installed from elsewhere does not search.
if(IS_DIRECTORY /usr/share/nodejs/acorn)
  set_property(TARGET rappel PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()
set_property(TARGET rappel APPEND PROPERTY LINK_DEPENDS "${web_dir}/pre.js" ${web_assets})
add_custom_command(OUTPUT "${RAPPEL_WEB_PAGE_DIR}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${web_dir}/index.html" "${RAPPEL_WEB_PAGE_DIR}/index.html"
  DEPENDS "${web_dir}/index.html"
  COMMENT "Copying the page's index.html")
add_custom_target(rappel_page DEPENDS "${RAPPEL_WEB_PAGE_DIR}/index.html")
add_dependencies(rappel rappel_page)
