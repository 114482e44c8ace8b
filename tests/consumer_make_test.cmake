# Installs this build into a fresh prefix and builds examples/consumer-make
# with make and the installed pkg-config file, as a user without CMake would,
# then runs it on its sample.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DLIBDIR=... -DCXX=... -DMAKE=...
#         -DPKG_CONFIG=... -DFLAGS=... -P consumer_make_test.cmake
cmake_minimum_required(VERSION 3.20)  # for IN_LIST

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
set(build "${WORK_DIR}/build")
set(example "${SOURCE_DIR}/examples/consumer-make")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${build}")

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")
# Found through PKG_CONFIG_PATH, the flags must lead into this prefix, not to
# an installed copy elsewhere, and name the libraries in link order.
set(env "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig")
run(${env} "${PKG_CONFIG}" --cflags --libs tessaform)
string(STRIP "${output}" flags)
set(dirs "")
string(REGEX MATCHALL "-[IL][^ ]+" dir_flags "${flags}")
foreach(flag IN LISTS dir_flags)
  string(SUBSTRING "${flag}" 0 2 kind)
  string(SUBSTRING "${flag}" 2 -1 dir)
  get_filename_component(dir "${dir}" ABSOLUTE)
  list(APPEND dirs "${kind}${dir}")
endforeach()
foreach(wanted "-I${prefix}/include/tessaform" "-L${prefix}/${LIBDIR}")
  if(NOT wanted IN_LIST dirs)
    message(FATAL_ERROR "pkg-config gave no ${wanted}: ${flags}")
  endif()
endforeach()
if(NOT flags MATCHES " -ltessaform_runtime -ltessaform_platform( .*)? -lxml2( |$)")
  message(FATAL_ERROR "pkg-config gave the libraries out of order: ${flags}")
endif()

run(${env} "${MAKE}" -f "${example}/Makefile" "TESSAFORM=${prefix}/bin/tessaform"
    "PKG_CONFIG=${PKG_CONFIG}" "CXX=${CXX}" "CXXFLAGS=-Wall -Wextra -Werror ${FLAGS}"
    "LDFLAGS=${FLAGS}"
    WORKING_DIRECTORY "${build}")

execute_process(COMMAND "${build}/consumer" "${SOURCE_DIR}/examples/consumer/config.xml"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(READ "${SOURCE_DIR}/examples/consumer/expected-output.txt" expected)
if(NOT status EQUAL 0 OR NOT output STREQUAL expected OR NOT errors STREQUAL "")
  message(FATAL_ERROR "consumer printed:\n${output}${errors}\nexpected:\n${expected}")
endif()
