# The layers run one way: a folder includes its own headers and those of
# the floors below it, never one above. The floors, lowest first:
#   platform/ -> codecs/ -> core/ -> micr/, imaging/, recognition/ -> devices/ -> api/ -> app/
# On the floor they share, recognition/ reads what micr/ and imaging/ give
# (code lines, images), and micr/ and imaging/ use neither each other nor
# recognition/. The demonstration takes the caller's road: of the library
# app/ includes only the public header api/include/quorapi.h, and of the
# stand-in layer not the simulated devices and documents (platform/devices,
# platform/synth) nor the test seams (platform/testing).
# The public calls are defined in api/ alone, each an entry point over the
# layer that does its work: no source of another library folder holds a C
# definition (the stand-in device libraries of platform/ have their own C
# interfaces; headers may declare the device callbacks).
# Includes are resolved as the compiler resolves them: a quoted name beside
# the including file first, then from the tree's root and from core/include
# (the include roots every target has); a name found in none of them is
# not the tree's.
# cmake -DSOURCE_DIR=<the tree> -P check_layers.cmake
cmake_policy(VERSION 3.25)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

set(_floors platform codecs core "micr imaging recognition" devices api app)
set(_beside_micr "")
set(_beside_imaging "")
set(_beside_recognition micr imaging)
set(_app_may_use api/include/quorapi.h)
set(_app_may_not_use platform/devices/ platform/synth/ platform/testing/)

set(_rooms "")
set(_floor 0)
foreach(_level IN LISTS _floors)
  string(REPLACE " " ";" _level "${_level}")
  foreach(_room IN LISTS _level)
    set(_floor_${_room} ${_floor})
    list(APPEND _rooms ${_room})
  endforeach()
  math(EXPR _floor "${_floor} + 1")
endforeach()

# Why `from` (a folder of the tree) may not include the header at `to` (a
# path from the tree's root); empty when it may.
function(layer_error from to out)
  string(REGEX REPLACE "/.*" "" _to "${to}")
  set(_why "")
  if(NOT DEFINED _floor_${_to})
    set(_why "${_to}/ is none of the layers")
  elseif(from STREQUAL "app")
    if(NOT _to STREQUAL "app" AND NOT _to STREQUAL "platform" AND NOT to IN_LIST _app_may_use)
      set(_why "app/ includes nothing of the library but the public header")
    endif()
    foreach(_seam IN LISTS _app_may_not_use)
      string(FIND "${to}" "${_seam}" _at)
      if(_at EQUAL 0)
        set(_why "app/ does not include ${_seam}")
      endif()
    endforeach()
  elseif(_floor_${_to} GREATER _floor_${from})
    set(_why "${_to}/ stands above ${from}/")
  elseif(_floor_${_to} EQUAL _floor_${from} AND NOT _to STREQUAL from AND NOT _to IN_LIST _beside_${from})
    set(_why "${from}/ does not use ${_to}/ beside it")
  endif()
  set(${out} "${_why}" PARENT_SCOPE)
endfunction()

# The rule itself first: includes that run up, or across where they may
# not, are seen, and those that run down are let through.
foreach(_case "codecs core/state.h 1" "imaging recognition/ocr_verify.h 1" "micr imaging/raw_image.h 1"
              "devices api/init.h 1" "app core/state.h 1" "app platform/synth/cheque.h 1" "core tests/x.h 1"
              "recognition imaging/raw_image.h 0" "recognition micr/micr.h 0" "api devices/rk200/rk200.h 0"
              "app api/include/quorapi.h 0" "app platform/files.h 0" "codecs platform/files.h 0")
  string(REPLACE " " ";" _case "${_case}")
  list(GET _case 0 _from)
  list(GET _case 1 _to)
  list(GET _case 2 _refused)
  layer_error(${_from} ${_to} _why)
  if(_refused AND _why STREQUAL "")
    message(FATAL_ERROR "the check lets ${_from}/ include ${_to}")
  elseif(NOT _refused AND NOT _why STREQUAL "")
    message(FATAL_ERROR "the check refuses ${_from}/ including ${_to}: ${_why}")
  endif()
endforeach()

set(_files 0)
set(_includes 0)
set(_wrong 0)
foreach(_room IN LISTS _rooms)
  file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_room}/*.c ${SOURCE_DIR}/${_room}/*.cc
       ${SOURCE_DIR}/${_room}/*.cpp ${SOURCE_DIR}/${_room}/*.h)
  foreach(_file IN LISTS _sources)
    math(EXPR _files "${_files} + 1")
    get_filename_component(_dir ${SOURCE_DIR}/${_file} DIRECTORY)
    if(NOT _room STREQUAL "api" AND NOT _room STREQUAL "platform" AND NOT _file MATCHES "\\.h$")
      file(STRINGS ${SOURCE_DIR}/${_file} _c_lines REGEX "^[ \t]*extern[ \t]+\"C\"")
      if(_c_lines)
        message(SEND_ERROR "${_file} defines a C entry point outside api/")
        math(EXPR _wrong "${_wrong} + 1")
      endif()
    endif()
    file(STRINGS ${SOURCE_DIR}/${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(_line IN LISTS _lines)
      if(NOT _line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(_name ${CMAKE_MATCH_2})
      set(_roots ${SOURCE_DIR} ${SOURCE_DIR}/core/include)
      if(CMAKE_MATCH_1 STREQUAL "\"")
        list(PREPEND _roots ${_dir})
      endif()
      set(_to "")
      foreach(_root IN LISTS _roots)
        if(_to STREQUAL "" AND EXISTS ${_root}/${_name} AND NOT IS_DIRECTORY ${_root}/${_name})
          cmake_path(SET _path NORMALIZE "${_root}/${_name}")
          cmake_path(RELATIVE_PATH _path BASE_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE _to)
        endif()
      endforeach()
      if(_to STREQUAL "" OR _to MATCHES "^\\.\\./")
        continue()
      endif()
      math(EXPR _includes "${_includes} + 1")
      layer_error(${_room} ${_to} _why)
      if(NOT _why STREQUAL "")
        message(SEND_ERROR "${_file} includes ${_to}: ${_why}")
        math(EXPR _wrong "${_wrong} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_files LESS 400 OR _includes LESS 1200)
  message(SEND_ERROR "only ${_files} files and ${_includes} includes of the tree read under ${SOURCE_DIR}")
endif()
message(STATUS "${_files} files, ${_includes} includes of the tree, ${_wrong} against the layers")
