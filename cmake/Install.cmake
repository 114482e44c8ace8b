# Installs the generator, the runtime of the generated parsers and a CMake
# package: find_package(Tessaform CONFIG REQUIRED), then
# tessaform_generate(<target> <sample.xml>).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TESSAFORM_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tessaform")

install(TARGETS tessaform tessaform_platform tessaform_runtime
  EXPORT TessaformTargets
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
install(FILES runtime/common.h runtime/Utils.h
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
