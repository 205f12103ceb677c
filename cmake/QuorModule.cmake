# Common settings for the project's own targets.
set(QUOR_WARNINGS -Wall -Wextra -Werror)

set(QUOR_SAN_FLAGS "")
if(QUOR_SANITIZE)
  set(QUOR_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${QUOR_SAN_FLAGS})
  add_link_options(${QUOR_SAN_FLAGS})
endif()

# quor_target(<target>): warnings on, the tree's root as the include root
# (headers are included by their path from it: "platform/profile.h"). The
# public C headers every layer shares lie in core/include, below the layers
# that use them; the interface header api/include/quorapi.h includes them
# by their bare names, as they lie beside it once installed, so that folder
# is an include root too.
function(quor_target tgt)
  get_target_property(_type ${tgt} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${tgt} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/core/include)
  else()
    target_compile_options(${tgt} PRIVATE ${QUOR_WARNINGS})
    target_include_directories(${tgt} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/core/include)
  endif()
endfunction()

# quor_test(<name> SOURCES ... LIBS ...): one GoogleTest program, its cases
# registered with CTest one by one.
function(quor_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  quor_target(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QUOR_SHARED_DIR=${QUOR_SHARED_DIR}")
endfunction()

# Where the shared material (fonts) lies: ../shared beside the checkout.
if(NOT DEFINED QUOR_SHARED_DIR)
  get_filename_component(QUOR_SHARED_DIR ${PROJECT_SOURCE_DIR}/../shared ABSOLUTE)
endif()

if(QUOR_BUILD_FUZZ)
  # Coverage for libFuzzer on every target; the fuzzers themselves link the
  # fuzzer runtime (fuzz/CMakeLists.txt). Undefined behaviour stops the
  # fuzzer as a crash does, instead of being printed and passed over.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
