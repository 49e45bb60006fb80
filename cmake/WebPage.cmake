# The browser page: our own index.html, web app manifest, icons and service worker beside
# what Emscripten links, rappel.js (the loader, minified), rappel.wasm (the game) and
# rappel.data (the assets, packed smaller for the download), all in RAPPEL_WEB_PAGE_DIR,
# ready to be served as static files. The last step names the build by its content
# (scripts/stamp-web-page.py), so the service worker knows a new build from the one it keeps.
include_guard(GLOBAL)

set(RAPPEL_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the browser page is written")
set(web_dir "${PROJECT_SOURCE_DIR}/app/web")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
file(GLOB web_icons CONFIGURE_DEPENDS "${web_dir}/icons/*.png")
file(GLOB web_strings CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/strings/*.json")

# Debian's Python, which has fontTools (python3-fonttools) for cutting the font down; a
# Python of another installation on PATH may not.
find_program(RAPPEL_WEB_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT RAPPEL_WEB_PYTHON)
  find_program(RAPPEL_WEB_PYTHON NAMES python3 NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endif()
find_program(RAPPEL_WEB_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(web_tools "${PROJECT_SOURCE_DIR}/scripts/web-tools")
if(NOT EXISTS "${web_tools}/node_modules/terser")
  message(FATAL_ERROR "terser is missing from ${web_tools}/node_modules: "
                      "scripts/build-web.sh installs it (npm ci there)")
endif()

# The assets as the page ships them: JSON without whitespace, the font cut down to the
# characters the texts use (scripts/pack-web-assets.py).
set(web_packed_assets "${CMAKE_BINARY_DIR}/web-assets")
set(web_packed_stamp "${CMAKE_BINARY_DIR}/web-assets.stamp")
add_custom_command(OUTPUT "${web_packed_stamp}"
  COMMAND "${RAPPEL_WEB_PYTHON}" "${PROJECT_SOURCE_DIR}/scripts/pack-web-assets.py"
          "${PROJECT_SOURCE_DIR}/assets" "${web_packed_assets}"
  COMMAND ${CMAKE_COMMAND} -E touch "${web_packed_stamp}"
  DEPENDS "${PROJECT_SOURCE_DIR}/scripts/pack-web-assets.py" ${web_assets}
  COMMENT "Packing the page's assets")
add_custom_target(rappel_web_assets DEPENDS "${web_packed_stamp}")
add_dependencies(rappel rappel_web_assets)

set_target_properties(rappel PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${RAPPEL_WEB_PAGE_DIR}" SUFFIX ".js")
target_link_options(rappel PRIVATE
  "SHELL:--preload-file ${web_packed_assets}@/assets"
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
set_property(TARGET rappel APPEND PROPERTY LINK_DEPENDS "${web_dir}/pre.js" "${web_packed_stamp}")
# Emscripten's optimiser shortens the game's own JavaScript but not the loader around it.
add_custom_command(TARGET rappel POST_BUILD
  COMMAND "${RAPPEL_WEB_NODE}" "${web_tools}/minify.mjs" "$<TARGET_FILE:rappel>"
  VERBATIM)

# The page's own files, then the stamp over everything.
set(web_page_files "${web_dir}/index.html" "${web_dir}/sw.js" "${web_dir}/manifest.webmanifest" ${web_icons})
set(web_page_stamp "${CMAKE_BINARY_DIR}/web-page.stamp")
add_custom_command(OUTPUT "${web_page_stamp}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${RAPPEL_WEB_PAGE_DIR}/icons"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${RAPPEL_WEB_PAGE_DIR}/icons"
  COMMAND ${CMAKE_COMMAND} -E copy ${web_icons} "${RAPPEL_WEB_PAGE_DIR}/icons/"
  COMMAND ${CMAKE_COMMAND} -E copy "${web_dir}/manifest.webmanifest" "${RAPPEL_WEB_PAGE_DIR}/"
  COMMAND "${RAPPEL_WEB_PYTHON}" "${PROJECT_SOURCE_DIR}/scripts/stamp-web-page.py" "${RAPPEL_WEB_PAGE_DIR}" "${web_dir}"
          "${PROJECT_SOURCE_DIR}/assets/strings"
  COMMAND ${CMAKE_COMMAND} -E touch "${web_page_stamp}"
  DEPENDS rappel ${web_page_files} "${PROJECT_SOURCE_DIR}/scripts/stamp-web-page.py" ${web_strings}
  COMMENT "Stamping the page with its build")
add_custom_target(rappel_page ALL DEPENDS "${web_page_stamp}")
