# Settings are passed down, not fetched: the layers below the back ends and
# the entry points (imaging/, micr/, recognition/ocr/, recognition/iqa/)
# take the settings they follow as values and do not include the parameter
# store. The files below still do, each for the road named; the list only
# shrinks (a file that no longer includes the store fails the check until
# it leaves the list).
#   recognition/ocr/cmc7_merge.cpp: the CMC7 merge of the best-image scan
#   recognition/iqa/iqa_double_feed.cpp, recognition/iqa/iqa_gray.cpp,
#   recognition/iqa/iqa_status.cpp: public entry points, which read their
#     settings themselves
# cmake -DSOURCE_DIR=<the tree> -P check_settings_passed.cmake
cmake_policy(VERSION 3.25)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR is not a folder: ${SOURCE_DIR}")
endif()

set(_below imaging micr recognition/ocr recognition/iqa)
set(_still
    recognition/ocr/cmc7_merge.cpp
    recognition/iqa/iqa_double_feed.cpp recognition/iqa/iqa_gray.cpp recognition/iqa/iqa_status.cpp)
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
        if(NOT _file IN_LIST _still)
          message(SEND_ERROR "${_file} includes ${_store}: take the settings as a value from the caller")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(_file IN LISTS _still)
  if(NOT _file IN_LIST _found)
    message(SEND_ERROR "${_file} no longer includes ${_store}: take it off the list")
  endif()
endforeach()

if(_files LESS 120)
  message(SEND_ERROR "only ${_files} files read under ${SOURCE_DIR}")
endif()
list(LENGTH _found _count)
message(STATUS "${_files} files below the back ends, ${_count} still reading the parameter store")
