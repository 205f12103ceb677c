# What `cmake --install` puts under the prefix:
#   lib/libquorapi.so.1 (and the link name libquorapi.so)  the library
#   lib/quor/                    its private libraries (the platform layer and
#                                the window layer) and the device stand-ins,
#                                where the library finds them at run time
#   include/quor/                the public C headers
#   bin/Tarnwell                 the demonstration
#   share/quor/                  the demonstration's rivuzada.ini files
#   lib/cmake/quor/              the CMake package (find_package(quor) gives
#                                the imported target quor::quorapi)
#   lib/pkgconfig/quor.pc        the pkg-config file
#   share/man/man3/              the manual pages: quorapi(3) and a page for
#                                each group of calls, and one for every call
#                                that points at its group's
#   share/doc/quor/examples/     example programs with their build line
# Every run path is relative ($ORIGIN), so the tree can be moved whole.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QUOR_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quor)
set(QUOR_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/quor)
set(QUOR_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/quor)
set(QUOR_DEVICE_STANDINS zo2viv rk4dll wnaspi32 kivel_standin)

# Run paths: the library finds its private part in lib/quor, the private
# libraries and the stand-ins find each other there, the program finds
# both folders from bin/.
file(RELATIVE_PATH _bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(quorapi PROPERTIES INSTALL_RPATH "$ORIGIN/quor")
set_target_properties(quor_platform quor_ui ${QUOR_DEVICE_STANDINS} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS quorapi EXPORT quorTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${QUOR_INSTALL_INCLUDEDIR})
# The interface header and the shared public headers it includes.
file(GLOB _quor_public_headers ${PROJECT_SOURCE_DIR}/api/include/*.h ${PROJECT_SOURCE_DIR}/core/include/*.h)
install(FILES ${_quor_public_headers} DESTINATION ${QUOR_INSTALL_INCLUDEDIR})
install(TARGETS quor_platform quor_ui ${QUOR_DEVICE_STANDINS}
  LIBRARY DESTINATION ${QUOR_INSTALL_PRIVATE_LIBDIR})

if(TARGET Tarnwell)
  set_target_properties(Tarnwell PROPERTIES
    INSTALL_RPATH "$ORIGIN/${_bin_to_lib};$ORIGIN/${_bin_to_lib}/quor")
  install(TARGETS Tarnwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/app/rivuzada.ini ${PROJECT_SOURCE_DIR}/app/rivuzada-rk400.ini
    DESTINATION ${CMAKE_INSTALL_DATADIR}/quor)
endif()

# The manual pages, the package's version in their title lines; every call
# a page's NAME section lists gets a page of its own name that points at
# the group's page (so that "man RIVUZada" finds quorscan(3)).
file(GLOB _quor_man_pages ${PROJECT_SOURCE_DIR}/api/man/*.3)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_quor_man_pages})
foreach(_page ${_quor_man_pages})
  get_filename_component(_file ${_page} NAME)
  get_filename_component(_stem ${_page} NAME_WE)
  configure_file(${_page} ${PROJECT_BINARY_DIR}/man/${_file} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/man/${_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
  file(READ ${_page} _text)
  if(NOT _text MATCHES "\n\\.SH NAME\n([^\\]*)\\\\-")
    message(FATAL_ERROR "${_page}: no NAME section")
  endif()
  string(REGEX REPLACE "[ \n]" "" _calls "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" _calls "${_calls}")
  foreach(_call ${_calls})
    if(NOT _call STREQUAL _stem)
      file(WRITE ${PROJECT_BINARY_DIR}/man/links/${_call}.3 ".so man3/${_file}\n")
      install(FILES ${PROJECT_BINARY_DIR}/man/links/${_call}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
    endif()
  endforeach()
endforeach()

# The example programs.
file(GLOB _quor_examples ${PROJECT_SOURCE_DIR}/api/examples/*.c)
install(FILES ${_quor_examples} ${PROJECT_SOURCE_DIR}/api/examples/README
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The CMake package.
install(EXPORT quorTargets NAMESPACE quor:: DESTINATION ${QUOR_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quorConfig.cmake INSTALL_DESTINATION ${QUOR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quorConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quorConfig.cmake ${PROJECT_BINARY_DIR}/quorConfigVersion.cmake
  DESTINATION ${QUOR_INSTALL_CMAKEDIR})

# The pkg-config file, its paths relative to its own place.
file(RELATIVE_PATH _pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" _pc_to_prefix "${_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quor.pc.in ${PROJECT_BINARY_DIR}/quor.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
