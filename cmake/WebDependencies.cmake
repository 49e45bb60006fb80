# The browser build's libraries, as the same target names the desktop build finds.
#
# SDL2 and Bullet are built from Debian's source packages with Emscripten by
# scripts/build-web.sh, once per machine, into RAPPEL_WEB_DEPS (outside the source tree).
# GLM, nlohmann/json and stb are header-only: the browser build reads the headers of the
# same Debian packages the desktop build uses. GL comes with Emscripten (WebGL 2).
include_guard(GLOBAL)

if(DEFINED ENV{RAPPEL_WEB_CACHE})
  set(rappel_web_cache "$ENV{RAPPEL_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(rappel_web_cache "$ENV{XDG_CACHE_HOME}/rappel-web")
else()
  set(rappel_web_cache "$ENV{HOME}/.cache/rappel-web")
endif()
set(RAPPEL_WEB_DEPS "${rappel_web_cache}/prefix" CACHE PATH
    "Where scripts/build-web.sh installed SDL2 and Bullet for the browser")

foreach(lib SDL2 BulletDynamics BulletCollision LinearMath)
  if(NOT EXISTS "${RAPPEL_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing from ${RAPPEL_WEB_DEPS}/lib: "
                        "scripts/build-web.sh builds the browser's libraries there")
  endif()
endforeach()

function(rappel_web_library target)
  cmake_parse_arguments(LIB "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(paths)
  foreach(lib ${LIB_LIBS})
    list(APPEND paths "${RAPPEL_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LIB_INCLUDES}"
                                             INTERFACE_LINK_LIBRARIES "${paths}"
                                             INTERFACE_LINK_OPTIONS "${LIB_OPTIONS}")
endfunction()

# SDL2's browser back ends call into two of Emscripten's JavaScript helpers that are only
# linked when something asks for them: the audio context that resumes on the first touch,
# and the call-by-pointer used for the audio callback. Their names start with '$', which
# no quoting carries through CMake and Ninja intact, so the list is read from a file.
set(rappel_web_js_helpers "${CMAKE_BINARY_DIR}/web-js-helpers.json")
file(WRITE "${rappel_web_js_helpers}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
rappel_web_library(SDL2::SDL2 INCLUDES "${RAPPEL_WEB_DEPS}/include/SDL2" LIBS SDL2
                   OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${rappel_web_js_helpers}")
rappel_web_library(PkgConfig::BULLET INCLUDES "${RAPPEL_WEB_DEPS}/include/bullet"
                   LIBS BulletDynamics BulletCollision LinearMath)
# WebGL 2 only: the renderer needs GLES 3.0 (instancing, vertex arrays, blits).
rappel_web_library(PkgConfig::EPOXY OPTIONS "SHELL:-sMIN_WEBGL_VERSION=2" "SHELL:-sMAX_WEBGL_VERSION=2")

# Header-only libraries: their Debian folders hold nothing but their own headers, except
# GLM's and nlohmann's parent (/usr/include), which must not be searched by a cross compile;
# those two are reached through links in the build folder.
find_path(RAPPEL_GLM_ROOT glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(RAPPEL_JSON_ROOT nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(RAPPEL_STB_DIR stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(rappel_web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${rappel_web_headers}")
file(CREATE_LINK "${RAPPEL_GLM_ROOT}/glm" "${rappel_web_headers}/glm" SYMBOLIC)
file(CREATE_LINK "${RAPPEL_JSON_ROOT}/nlohmann" "${rappel_web_headers}/nlohmann" SYMBOLIC)
rappel_web_library(glm::glm INCLUDES "${rappel_web_headers}")
rappel_web_library(nlohmann_json::nlohmann_json INCLUDES "${rappel_web_headers}")
rappel_web_library(PkgConfig::STB INCLUDES "${RAPPEL_STB_DIR}")

# The page runs without threads (no cross-origin isolation needed to serve it): the audio
# layer makes its sounds on the spot instead of on a worker, and links no thread library.
if(NOT TARGET Threads::Threads)
  add_library(Threads::Threads INTERFACE IMPORTED)
endif()
