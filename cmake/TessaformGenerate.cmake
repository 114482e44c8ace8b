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
#
# Two samples that give the same parser name would define the same class,
# so that the link fails: such a pair stops the configuration instead.

# The parser name that the generator derives from a sample's file name. Only
# ASCII letters change case here; the generator lowers all of Unicode.
function(_tessaform_parser_name sample_name result)
  string(REGEX REPLACE "^.*[\\]" "" stem "${sample_name}")
  string(REGEX REPLACE "[.].*$" "" stem "${stem}")
  string(TOLOWER "${stem}" stem)
  if(stem MATCHES "^[a-z]")
    string(SUBSTRING "${stem}" 0 1 first)
    string(SUBSTRING "${stem}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    set(stem "${first}${rest}")
  endif()
  set(${result} "${stem}Parser" PARENT_SCOPE)
endfunction()

# Records the sample's parser name for the project, and stops when another
# sample, or the same one in the same target, already has it.
function(_tessaform_claim_parser_name target sample_path parser)
  get_property(claims GLOBAL PROPERTY TESSAFORM_PARSER_CLAIMS)
  foreach(claim IN LISTS claims)
    string(REPLACE "|" ";" fields "${claim}")
    list(GET fields 0 claimed_parser)
    list(GET fields 1 claimed_sample)
    list(GET fields 2 claimed_target)
    if(claimed_parser STREQUAL parser AND
       (NOT claimed_sample STREQUAL sample_path OR claimed_target STREQUAL target))
      message(FATAL_ERROR "tessaform_generate: ${claimed_sample} (target ${claimed_target}) and "
        "${sample_path} (target ${target}) both give the parser name ${parser}, so the class "
        "C${parser} would be defined twice. Rename one of the samples.")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TESSAFORM_PARSER_CLAIMS "${parser}|${sample_path}|${target}")
endfunction()

function(tessaform_generate target sample)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tessaform_generate: ${target} is not a target")
  endif()
  get_filename_component(sample_path "${sample}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(sample_name "${sample_path}" NAME)
  _tessaform_parser_name("${sample_name}" parser)
  _tessaform_claim_parser_name("${target}" "${sample_path}" "${parser}")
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
