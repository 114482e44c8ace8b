# Build-time step of tessaform_generate: runs the generator on SAMPLE in
# OUT_DIR/generated and writes OUT_DIR/tessaform_parser.cpp, which includes
# the generated source. Its leaf dump is shown only when it fails.
set(generated "${OUT_DIR}/generated")
file(REMOVE_RECURSE "${generated}")
file(MAKE_DIRECTORY "${generated}")
execute_process(
  COMMAND "${TESSAFORM_EXE}" "${SAMPLE}"
  WORKING_DIRECTORY "${generated}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tessaform could not generate a parser from ${SAMPLE}:\n${output}")
endif()
file(GLOB sources RELATIVE "${generated}" "${generated}/*.cpp")
list(LENGTH sources count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "tessaform wrote ${count} sources for ${SAMPLE}: ${sources}")
endif()
file(WRITE "${OUT_DIR}/tessaform_parser.cpp"
     "// The parser that tessaform generated from ${SAMPLE}.\n#include \"generated/${sources}\"\n")
