# Configures and builds the project beside this script, whose generator
# writes down its arguments and fails, and checks the arguments it was given.
#   cmake -DWORK_DIR=... -DCXX=... -DGENERATE=... -P check.cmake
set(project "${CMAKE_CURRENT_LIST_DIR}")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${project}" -B "${WORK_DIR}" "-DCMAKE_CXX_COMPILER=${CXX}"
          "-DTESSAFORM_GENERATE=${GENERATE}" "-DTESSAFORM_EXE=${project}/print_arguments.sh"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# Options in the function's order, whatever the order of the keywords.
set(expected "[--typed]\n[--output-dir]\n[.]\n[--name]\n[maven-pom]\n[--namespace]\n"
  "[build::pom]\n[--list]\n[/project/modules/module]\n[--optional]\n[/project/version]\n"
  "[--optional]\n[/project/@xsi:schemaLocation]\n[--required]\n[/project/name]\n[--type]\n"
  "[/project/version=string]\n[--type]\n[/project/@count=integer]\n[--strings]\n[--]\n"
  "[${WORK_DIR}/pom.xml]\n")
string(CONCAT expected ${expected})
file(GLOB written "${WORK_DIR}/tessaform/app-*/generated/arguments.txt")
if(written)
  file(READ "${written}" written)
endif()
if(status EQUAL 0 OR NOT written STREQUAL expected)
  message(FATAL_ERROR "the generator was given\n${written}\nnot\n${expected}\n"
    "The build printed:\n${output}")
endif()
