# The web build (the `web` preset, emscripten): where its libraries come from, and how the page is
# linked. Included by the top-level CMakeLists.txt in place of the desktop's package look-ups.
#
# SDL2, SDL2_mixer, Box2D, Bullet and SQLite are built with emcc by scripts/web-libs into a prefix
# outside the clone (DANGLE_WEB_PREFIX, by default the one scripts/web-libs makes). Debian's
# header-only libraries (GLM, nlohmann-json, spdlog with its header-only fmt, CLI11, stb) are used
# as they are, through a folder of links to them alone: the host's /usr/include never becomes an
# include folder of the web build, so no host C library header is picked up by mistake.

if(NOT DANGLE_WEB_PREFIX)
  if(DEFINED ENV{DANGLE_WEB_PREFIX})
    set(DANGLE_WEB_PREFIX "$ENV{DANGLE_WEB_PREFIX}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(DANGLE_WEB_PREFIX "$ENV{XDG_CACHE_HOME}/dangle-web/prefix")
  else()
    set(DANGLE_WEB_PREFIX "$ENV{HOME}/.cache/dangle-web/prefix")
  endif()
endif()
set(DANGLE_WEB_PREFIX "${DANGLE_WEB_PREFIX}" CACHE PATH "where scripts/web-libs installed the web build's libraries" FORCE)
if(NOT EXISTS "${DANGLE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The web build's libraries are not in ${DANGLE_WEB_PREFIX}: run scripts/web-libs (scripts/web does)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${DANGLE_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${DANGLE_WEB_PREFIX}")

# Ours, never the SDL2 of emscripten's own ports (it would try to download it).
foreach(pkg SDL2 SDL2_mixer box2d)
  set(${pkg}_DIR "${DANGLE_WEB_PREFIX}/lib/cmake/${pkg}" CACHE PATH "" FORCE)
  find_package(${pkg} CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${DANGLE_WEB_PREFIX}/lib/cmake/${pkg}" NO_CMAKE_FIND_ROOT_PATH)
endforeach()
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2_mixer::SDL2_mixer AND TARGET SDL2_mixer::SDL2_mixer-static)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()

set(BULLET_INCLUDE_DIRS "${DANGLE_WEB_PREFIX}/include/bullet")
set(BULLET_LIBRARIES
  "${DANGLE_WEB_PREFIX}/lib/libBulletDynamics.a"
  "${DANGLE_WEB_PREFIX}/lib/libBulletCollision.a"
  "${DANGLE_WEB_PREFIX}/lib/libLinearMath.a")

add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SQLITE3 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${DANGLE_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${DANGLE_WEB_PREFIX}/lib/libsqlite3.a")

# GL: WebGL2 through emscripten's GLES 3.0 headers, behind the name the desktop build includes.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}/engine/platform/web/include"
  INTERFACE_LINK_OPTIONS "-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")

# The header-only libraries, each by a link to its own folder.
set(DANGLE_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
foreach(dir glm nlohmann spdlog fmt CLI stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup-deps")
  endif()
  file(MAKE_DIRECTORY "${DANGLE_WEB_HEADERS}")
  if(NOT EXISTS "${DANGLE_WEB_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${DANGLE_WEB_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(dangle_web_headers INTERFACE)
target_include_directories(dangle_web_headers SYSTEM INTERFACE "${DANGLE_WEB_HEADERS}")
target_compile_definitions(dangle_web_headers INTERFACE SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
foreach(t glm::glm nlohmann_json::nlohmann_json spdlog::spdlog CLI11::CLI11)
  add_library(${t} ALIAS dangle_web_headers)
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)

# Every object of the build: exceptions on (content errors and the store use them).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
