# Build-time step of tessaform_generate: runs the generator with ARGUMENTS
# and SAMPLES (each a list joined by "|") in OUT_DIR/generated, and writes
# OUT_DIR/tessaform_parser.cpp, which includes the generated source. What
# the generator prints is shown only when it fails.
set(generated "${OUT_DIR}/generated")
file(REMOVE_RECURSE "${generated}")
file(MAKE_DIRECTORY "${generated}")
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
string(REPLACE "|" ";" samples "${SAMPLES}")
execute_process(
  COMMAND "${TESSAFORM_EXE}" ${arguments} ${samples}
  WORKING_DIRECTORY "${generated}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tessaform could not generate code from ${samples}:\n${output}")
endif()
file(GLOB sources RELATIVE "${generated}" "${generated}/*.cpp")
list(LENGTH sources count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "tessaform wrote ${count} sources for ${samples}: ${sources}")
endif()
file(WRITE "${OUT_DIR}/tessaform_parser.cpp"
     "// The code that tessaform generated from ${samples}.\n#include \"generated/${sources}\"\n")
