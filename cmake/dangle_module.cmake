# The project's libraries, one per module folder, and the three rules that keep their order:
#
#   dangle_module(game_level DEPS game_core game_merge engine_scene ...)
#
# 1. A module links only modules defined before it: the order of DANGLE_ENGINE_MODULES and
#    DANGLE_GAME_MODULES in the top CMakeLists.txt is the dependency order, and naming a module
#    (engine_*, game_*) that is not defined yet stops the configure step.
# 2. A module lists every module whose headers it includes: an #include "engine/x/..." or
#    "game/x/..." in its sources or headers needs engine_x or game_x among its DEPS (engine/reflect
#    belongs to engine_scene), directly and not through another module.
# 3. A module includes no program's header ("apps/..."): the programs sit above every module, so
#    what two programs share belongs in a module (game/session has the headless play runner).
# Other dependencies (imported targets such as box2d::box2d, plain library names) are not checked.

# Checks the three rules for a library `name` built from the folders DIRS with the dependencies DEPS.
function(dangle_check_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  foreach(dep ${M_DEPS})
    if(dep MATCHES "^(engine|game)_" AND NOT TARGET ${dep})
      message(FATAL_ERROR "${name}: depends on ${dep}, which is not defined before it "
                          "(modules are defined in the order of the top CMakeLists.txt)")
    endif()
  endforeach()
  set(files "")
  foreach(dir ${M_DIRS})
    file(GLOB_RECURSE found ${dir}/*.cpp ${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(include_re "^[ \t]*#[ \t]*include[ \t]+\"(engine|game)/([a-z0-9_]+)/")
  set(app_re "^[ \t]*#[ \t]*include[ \t]+\"(apps/[^\"]*)\"")
  foreach(f ${files})
    file(STRINGS ${f} app_lines REGEX "${app_re}")
    if(app_lines)
      list(GET app_lines 0 line)
      string(REGEX MATCH "${app_re}" hit "${line}")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
      message(FATAL_ERROR "${name}: ${rel} includes ${CMAKE_MATCH_1}, a program's header (programs sit "
                          "above every module: move what they share into a module)")
    endif()
    file(STRINGS ${f} lines REGEX "${include_re}")
    foreach(line ${lines})
      string(REGEX MATCH "${include_re}" hit "${line}")
      set(used "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
      if(used STREQUAL "engine_reflect")
        set(used engine_scene)
      endif()
      if(NOT used STREQUAL name AND NOT used IN_LIST M_DEPS)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
        message(FATAL_ERROR "${name}: ${rel} includes headers of ${used}, which is not among its DEPS")
      endif()
    endforeach()
  endforeach()
endfunction()

# A module library from every .cpp file below the calling folder, linked with DEPS.
function(dangle_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  dangle_check_module(${name} DIRS ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${M_DEPS})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A module of headers only is still a real library, so that it can carry properties.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_stub.cpp)
    file(WRITE ${stub} "// ${name} has no sources of its own yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC dangle_options ${M_DEPS})
endfunction()
