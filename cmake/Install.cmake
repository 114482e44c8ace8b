# Installs the generator with its manual page, the runtime of the generated
# parsers, a pkg-config file and a CMake package:
# find_package(Tessaform CONFIG REQUIRED), then
# tessaform_generate(<target> <sample.xml>).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSAFORM_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tessaform")

install(TARGETS tessaform tessaform_platform tessaform_runtime
  EXPORT TessaformTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(FILES runtime/common.h runtime/Utils.h runtime/tessaform_binding.h runtime/tessaform_values.h
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tessaform")
install(FILES src/platform/com_runtime.h src/platform/types.h src/platform/xml_dom.h
  DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/tessaform/platform")
install(EXPORT TessaformTargets NAMESPACE Tessaform:: DESTINATION "${TESSAFORM_CMAKE_DIR}")

configure_package_config_file(cmake/TessaformConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/TessaformConfig.cmake"
  INSTALL_DESTINATION "${TESSAFORM_CMAKE_DIR}")
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/TessaformConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${CMAKE_CURRENT_BINARY_DIR}/TessaformConfig.cmake"
  "${CMAKE_CURRENT_BINARY_DIR}/TessaformConfigVersion.cmake"
  cmake/TessaformGenerate.cmake
  cmake/TessaformRun.cmake
  DESTINATION "${TESSAFORM_CMAKE_DIR}")

# A pkg-config file, for builds of generated code with Make or Meson. With a
# relative libdir it finds the prefix from its own place, which holds for the
# package and for any `cmake --install --prefix`.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TESSAFORM_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TESSAFORM_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH pc_up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
  set(TESSAFORM_PC_PREFIX "\${pcfiledir}/${pc_up}")
  set(TESSAFORM_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TESSAFORM_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(TESSAFORM_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(cmake/tessaform.pc.in "${CMAKE_CURRENT_BINARY_DIR}/tessaform.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/tessaform.pc"
  DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# The manual page, gzipped as Debian policy wants where gzip is at hand.
configure_file(doc/tessaform.1.in "${CMAKE_CURRENT_BINARY_DIR}/tessaform.1" @ONLY)
set(tessaform_man "${CMAKE_CURRENT_BINARY_DIR}/tessaform.1")
find_program(TESSAFORM_GZIP gzip)
if(TESSAFORM_GZIP)
  add_custom_command(OUTPUT "${tessaform_man}.gz"
    COMMAND "${TESSAFORM_GZIP}" -9nkf tessaform.1
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    DEPENDS "${tessaform_man}"
    VERBATIM)
  add_custom_target(tessaform_man ALL DEPENDS "${tessaform_man}.gz")
  string(APPEND tessaform_man ".gz")
endif()
install(FILES "${tessaform_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
