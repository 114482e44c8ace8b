# tessaform_generate(<target> <sample.xml>)
# tessaform_generate(<target> TYPED [NAME <name>] [NAMESPACE <ns>] [LISTS <path>...]
#                    [OPTIONAL <path>...] [REQUIRED <path>...] [TYPES <path>=<type>...]
#                    [STRINGS] SAMPLES <sample.xml>...)
#
# Runs the generator on the sample at build time and compiles the parser it
# writes into <target>, linked with the Tessaform runtime. The generated
# header can be included by its own name, such as "ConfigParser.h". The
# TYPED form writes the typed binding of all the samples instead, whose
# header is "<Name>Binding.h" after NAME or, without it, the first sample in
# name order. Its keywords are the options of tessaform --typed: NAME is
# --name, each path of LISTS, OPTIONAL and REQUIRED one --list, --optional
# or --required, and each of TYPES one --type, such as
# /project/version=string.
#
# The generator writes into its current directory, so each sample gets a
# build directory of its own. The generated file names come from the
# sample's name; a small fixed-name source includes the generated one, so
# that the build knows its output before the generator has run.
#
# Two samples that give the same class would define it twice, so that the
# link fails: such a pair stops the configuration instead. The generator
# itself names each sample's class (tessaform --class-name, which does not
# read the sample), so the check follows its rules of case and identifiers.

# The class that the generator writes for the sample, or "" inside
# Tessaform's own build: there the generator is a target of the same build,
# not built yet while it is configured, and that build gives no two of its
# targets' samples one class.
function(_tessaform_class_name sample_path result)
  get_target_property(imported Tessaform::tessaform IMPORTED)
  if(NOT imported)
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  get_target_property(generator Tessaform::tessaform LOCATION)
  execute_process(COMMAND "${generator}" --class-name "${sample_path}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE class_name
    ERROR_VARIABLE class_name
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tessaform_generate: ${generator} could not name the class of "
      "${sample_path} (${status}): ${class_name}")
  endif()
  set(${result} "${class_name}" PARENT_SCOPE)
endfunction()

# Records the sample's class for the project, and stops when another sample,
# or the same one in the same target, already gives it.
function(_tessaform_claim_class target sample_path class_name)
  get_property(claims GLOBAL PROPERTY TESSAFORM_CLASS_CLAIMS)
  foreach(claim IN LISTS claims)
    string(REPLACE "|" ";" fields "${claim}")
    list(GET fields 0 claimed_class)
    list(GET fields 1 claimed_sample)
    list(GET fields 2 claimed_target)
    if(claimed_class STREQUAL class_name AND
       (NOT claimed_sample STREQUAL sample_path OR claimed_target STREQUAL target))
      message(FATAL_ERROR "tessaform_generate: ${claimed_sample} (target ${claimed_target}) and "
        "${sample_path} (target ${target}) both give the class ${class_name}, which would be "
        "defined twice. Rename one of the samples.")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TESSAFORM_CLASS_CLAIMS
    "${class_name}|${sample_path}|${target}")
endfunction()

# The build directory of one use of tessaform_generate, after its samples.
function(_tessaform_out_dir target samples result)
  string(MD5 key "${samples}")
  string(SUBSTRING "${key}" 0 8 key)
  set(${result} "${CMAKE_CURRENT_BINARY_DIR}/tessaform/${target}-${key}" PARENT_SCOPE)
endfunction()

# Has the generator run at build time in `out_dir`, with `arguments` before
# the samples, and compiles what it writes into the target.
function(_tessaform_add_generation target out_dir arguments samples comment)
  set(wrapper "${out_dir}/tessaform_parser.cpp")
  set(run_script "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TessaformRun.cmake")
  string(REPLACE ";" "|" arguments_joined "${arguments}")
  string(REPLACE ";" "|" samples_joined "${samples}")
  add_custom_command(
    OUTPUT "${wrapper}"
    COMMAND "${CMAKE_COMMAND}"
            "-DTESSAFORM_EXE=$<TARGET_FILE:Tessaform::tessaform>"
            "-DARGUMENTS=${arguments_joined}"
            "-DSAMPLES=${samples_joined}"
            "-DOUT_DIR=${out_dir}"
            -P "${run_script}"
    DEPENDS ${samples} "$<TARGET_FILE:Tessaform::tessaform>" "${run_script}"
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE "${wrapper}")
  target_include_directories(${target} PRIVATE "${out_dir}/generated")
  target_link_libraries(${target} PRIVATE Tessaform::runtime)
endfunction()

function(_tessaform_generate_typed target)
  cmake_parse_arguments(PARSE_ARGV 2 typed "STRINGS" "NAME;NAMESPACE"
    "LISTS;OPTIONAL;REQUIRED;TYPES;SAMPLES")
  if(typed_UNPARSED_ARGUMENTS OR NOT typed_SAMPLES)
    message(FATAL_ERROR "tessaform_generate(${target} TYPED ...) takes [NAME name] "
      "[NAMESPACE ns] [LISTS path...] [OPTIONAL path...] [REQUIRED path...] "
      "[TYPES path=type...] [STRINGS] SAMPLES sample.xml...")
  endif()
  set(arguments --typed --output-dir .)
  if(typed_NAME)
    list(APPEND arguments --name "${typed_NAME}")
  endif()
  if(typed_NAMESPACE)
    list(APPEND arguments --namespace "${typed_NAMESPACE}")
  endif()
  foreach(keyword_option IN ITEMS "LISTS;--list" "OPTIONAL;--optional" "REQUIRED;--required"
                                  "TYPES;--type")
    list(GET keyword_option 0 keyword)
    list(GET keyword_option 1 option)
    foreach(value IN LISTS typed_${keyword})
      list(APPEND arguments ${option} "${value}")
    endforeach()
  endforeach()
  if(typed_STRINGS)
    list(APPEND arguments --strings)
  endif()
  set(sample_paths "")
  foreach(sample IN LISTS typed_SAMPLES)
    get_filename_component(sample_path "${sample}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND sample_paths "${sample_path}")
  endforeach()
  list(GET sample_paths 0 first)
  get_filename_component(first_name "${first}" NAME)
  # The options are part of the key: one target may hold two bindings of
  # the same samples under two names.
  _tessaform_out_dir("${target}" "${arguments};${sample_paths}" out_dir)
  _tessaform_add_generation("${target}" "${out_dir}" "${arguments};--" "${sample_paths}"
    "Generating the typed binding of ${first_name}")
endfunction()

function(tessaform_generate target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "tessaform_generate: ${target} is not a target")
  endif()
  if(ARGV1 STREQUAL "TYPED")
    _tessaform_generate_typed(${target} ${ARGN})
    return()
  endif()
  if(NOT ARGC EQUAL 2)
    message(FATAL_ERROR "tessaform_generate(${target} <sample.xml>) takes one sample")
  endif()
  get_filename_component(sample_path "${ARGV1}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(sample_name "${sample_path}" NAME)
  _tessaform_class_name("${sample_path}" class_name)
  if(class_name)
    _tessaform_claim_class("${target}" "${sample_path}" "${class_name}")
  endif()
  _tessaform_out_dir("${target}" "${sample_path}" out_dir)
  _tessaform_add_generation("${target}" "${out_dir}" "--" "${sample_path}"
    "Generating the parser of ${sample_name}")
endfunction()
