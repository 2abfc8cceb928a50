# The build's structure and its speed: the layers as object libraries (each source compiled
# once per configuration), shared precompiled headers, and ccache when it is installed.

# ---- ccache: used when installed (scripts/setup-deps installs it). With precompiled headers
# it needs to be told that the header's time stamps and macros are part of what it hashes.
if(PARAPAP_CCACHE)
  find_program(PARAPAP_CCACHE_PROGRAM ccache)
  foreach(lang C CXX)
    if(NOT CMAKE_${lang}_COMPILER_LAUNCHER AND PARAPAP_CCACHE_PROGRAM)
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${PARAPAP_CCACHE_PROGRAM})
    endif()
    if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
      set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CMAKE_${lang}_COMPILER_LAUNCHER})
    endif()
  endforeach()
endif()

# ---- precompiled headers
# The standard and third-party headers nearly every file includes, and the engine's most
# included headers. A header here is parsed once per precompiled header instead of once per
# file; a change to one of them rebuilds everything that uses the header, as before.
set(PARAPAP_STD_HEADERS <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <filesystem> <fstream>
  <functional> <map> <memory> <optional> <set> <string> <string_view> <vector>)
set(PARAPAP_ENGINE_HEADERS ${PARAPAP_STD_HEADERS} <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
  <host/Object.h> <host/Runtime.h> <host/Log.h> <host/PrefStore.h> <host/UiWidgets.h>)

# parapap_precompile(TARGET HEADERS h...) gives TARGET a precompiled header of its own;
# parapap_precompile(TARGET REUSE_FROM OTHER) uses OTHER's, which needs the same compiler
# flags and definitions. Nothing when PARAPAP_PCH is OFF.
function(parapap_precompile target)
  cmake_parse_arguments(P "" "REUSE_FROM" "HEADERS" ${ARGN})
  if(NOT PARAPAP_PCH)
    return()
  endif()
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${P_HEADERS})
  endif()
endfunction()

# ---- layers
# parapap_layer(TARGET DIRS folder... USES target... [DESKTOP_USES target...])
# An object library of the .cpp files in src/<folder>/ (app/main.cpp apart), with an include
# root build/.../include/TARGET linking those folders. The files matching
# PARAPAP_DESKTOP_SOURCES go into TARGET_desktop instead, an object library of the desktop
# module that also uses DESKTOP_USES. The layers are listed in the global properties
# PARAPAP_LAYERS and PARAPAP_DESKTOP_LAYERS, lowest first.
function(parapap_layer target)
  cmake_parse_arguments(L "" "" "DIRS;USES;DESKTOP_USES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  set(files)
  foreach(dir ${L_DIRS})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${dir} ${root}/${dir} SYMBOLIC)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX ".*/app/main\\.cpp$")
  list(JOIN PARAPAP_DESKTOP_SOURCES "|" desktop_regex)
  set(desktop ${files})
  list(FILTER desktop INCLUDE REGEX "${desktop_regex}")
  list(FILTER files EXCLUDE REGEX "${desktop_regex}")
  add_library(${target} OBJECT ${files})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_USES})
  get_property(layers GLOBAL PROPERTY PARAPAP_LAYERS)
  if(layers)
    list(GET layers 0 lowest)
    parapap_precompile(${target} REUSE_FROM ${lowest})
  else()
    parapap_precompile(${target} HEADERS ${PARAPAP_ENGINE_HEADERS})
  endif()
  set_property(GLOBAL APPEND PROPERTY PARAPAP_LAYERS ${target})
  if(desktop)
    # position-independent: these objects make the module (and are linked into the tests)
    add_library(${target}_desktop OBJECT ${desktop})
    set_target_properties(${target}_desktop PROPERTIES POSITION_INDEPENDENT_CODE ON)
    get_property(desktop_layers GLOBAL PROPERTY PARAPAP_DESKTOP_LAYERS)
    target_link_libraries(${target}_desktop PUBLIC ${target} ${desktop_layers} ${L_DESKTOP_USES})
    if(desktop_layers)
      list(GET desktop_layers 0 lowest)
      parapap_precompile(${target}_desktop REUSE_FROM ${lowest})
    else()
      parapap_precompile(${target}_desktop HEADERS ${PARAPAP_ENGINE_HEADERS})
    endif()
    set_property(GLOBAL APPEND PROPERTY PARAPAP_DESKTOP_LAYERS ${target}_desktop)
  endif()
endfunction()

# parapap_layer_closure(OUT LAYER...): the LAYERs and every layer they use, lowest first.
# An object library passes on only its usage requirements, not its objects, so a program
# that uses some layers (the service uses the replay checks) links this list.
function(parapap_layer_closure out)
  get_property(all GLOBAL PROPERTY PARAPAP_LAYERS)
  set(found ${ARGN})
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo t)
    get_target_property(uses ${t} INTERFACE_LINK_LIBRARIES)
    foreach(u ${uses})
      if(u IN_LIST all AND NOT u IN_LIST found)
        list(APPEND found ${u})
        list(APPEND todo ${u})
      endif()
    endforeach()
  endwhile()
  set(ordered)
  foreach(l ${all})
    if(l IN_LIST found)
      list(APPEND ordered ${l})
    endif()
  endforeach()
  set(${out} ${ordered} PARENT_SCOPE)
endfunction()
