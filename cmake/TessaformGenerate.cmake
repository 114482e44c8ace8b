# tessaform_generate(<target> <sample.xml>)
#
# Runs the generator on the sample at build time and compiles the parser it
# writes into <target>, linked with the Tessaform runtime. The generated
# header can be included by its own name, such as "ConfigParser.h".
#
# The generator writes into its current directory, so each sample gets a
# build directory of its own. The generated file names come from the
# sample's name; a small fixed-name source includes the generated one, so
# that the build knows its output before the generator has run.
function(tessaform_generate target sample)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tessaform_generate: ${target} is not a target")
  endif()
  get_filename_component(sample_path "${sample}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(sample_name "${sample_path}" NAME)
  string(MD5 sample_key "${sample_path}")
  string(SUBSTRING "${sample_key}" 0 8 sample_key)
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/tessaform/${target}-${sample_key}")
  set(wrapper "${out_dir}/tessaform_parser.cpp")
  set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TessaformRun.cmake")

  add_custom_command(
    OUTPUT "${wrapper}"
    COMMAND "${CMAKE_COMMAND}"
            "-DTESSAFORM_EXE=$<TARGET_FILE:Tessaform::tessaform>"
            "-DSAMPLE=${sample_path}"
            "-DOUT_DIR=${out_dir}"
            -P "${run_script}"
    DEPENDS "${sample_path}" "$<TARGET_FILE:Tessaform::tessaform>" "${run_script}"
    COMMENT "Generating the parser of ${sample_name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${wrapper}")
  target_include_directories(${target} PRIVATE "${out_dir}/generated")
  target_link_libraries(${target} PRIVATE Tessaform::runtime)
endfunction()
