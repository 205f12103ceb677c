# Settings are passed down, not fetched: the layers below the back ends and
# the entry points (imaging/, micr/, recognition/) take the settings they
# follow as values, read once by the entry points (api/) and the back ends
# (devices/), and do not include the parameter store. A file there that
# includes it fails the check.
# cmake -DSOURCE_DIR=<the tree> -P check_settings_passed.cmake
cmake_policy(VERSION 3.25)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

set(_below imaging micr recognition)
set(_store "core/param_store.h")

set(_files 0)
set(_found "")
foreach(_room IN LISTS _below)
  file(GLOB_RECURSE _sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${_room}/*.c ${SOURCE_DIR}/${_room}/*.cc
       ${SOURCE_DIR}/${_room}/*.cpp ${SOURCE_DIR}/${_room}/*.h)
  foreach(_file IN LISTS _sources)
    math(EXPR _files "${_files} + 1")
    file(STRINGS ${SOURCE_DIR}/${_file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]" AND CMAKE_MATCH_1 STREQUAL _store)
        list(APPEND _found ${_file})
        message(SEND_ERROR "${_file} includes ${_store}: take the settings as a value from the caller")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_files LESS 120)
  message(SEND_ERROR "only ${_files} files read under ${SOURCE_DIR}")
endif()
list(LENGTH _found _count)
message(STATUS "${_files} files below the back ends, ${_count} still reading the parameter store")
