# `cpack -G DEB` in a build directory makes the Debian package tessaform,
# which installs what cmake/Install.cmake does under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaform)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Tessaform)
set(CPACK_PACKAGE_CONTACT "${TESSAFORM_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generate C++ XML parser classes from a sample document")
set(CPACK_PACKAGE_DESCRIPTION "\
Tessaform reads one sample XML file, prints every leaf of it with its slash
path, and writes the C++ source of a parser class for documents of the same
shape. The package holds the generator, the static runtime that generated
parsers build on, a CMake package with tessaform_generate() and a
pkg-config file.")

if(TESSAFORM_CONTACT MATCHES "<")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSAFORM_CONTACT}")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tessaform <${TESSAFORM_CONTACT}>")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)  # strips the executable; CMake leaves static archives alone

# Generated code is built against the static runtime, which needs libxml2's
# development files (its pkg-config file among them) at link time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxml2-dev")
find_program(TESSAFORM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TESSAFORM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev, name the executable's libraries by hand.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libc6, libgcc-s1, libstdc++6, libxml2")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkg-config")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.20), make")

include(CPack)
