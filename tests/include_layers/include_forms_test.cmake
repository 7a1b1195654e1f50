# The include check fails on a wrong include in every form a compiler accepts.
# Each case writes a small tree of sources, right except for one line in
# platform/clock.h that reaches up into shared/, and runs the check on it; the
# same tree with the line left out must pass, so each failure is the line's.
#
# Run as: cmake -DCHECK=<check_include_layers.cmake> -DWORK=<scratch dir> -P include_forms_test.cmake
cmake_minimum_required(VERSION 3.20)

set(tab "\t")
set(wrong_forms
  "#include <shared/dates.h>"
  "#include<shared/dates.h>"
  "# include \"shared/dates.h\""
  "  #include \"shared/dates.h\""
  "#${tab}include${tab}\"shared/dates.h\""
  "#  include  <shared/dates.h>  // a comment"
  "#include \"../shared/dates.h\""
  "#include \"dates.h\""
  "#include ZVK_DATES_HEADER")

# A tree of three folders whose includes keep to the layers, angle-bracket
# project headers and system headers among them; extra goes into clock.h.
function(write_tree root extra)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/platform/file.h" "#pragma once\n#include <string>\n#include <sys/types.h>\n")
  file(WRITE "${root}/platform/clock.h" "#pragma once\n#include \"platform/file.h\"\n${extra}\n")
  file(WRITE "${root}/shared/dates.h" "#pragma once\n#include <platform/clock.h>\n")
  file(WRITE "${root}/shared/dates.cpp" "#include \"shared/dates.h\"\n\n#include <vector>\n")
endfunction()

function(run_check root result_out output_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_out} "${result}" PARENT_SCOPE)
  set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

set(problems "")
write_tree("${WORK}/right" "")
run_check("${WORK}/right" result output)
if(NOT result EQUAL 0)
  list(APPEND problems "a tree that keeps to the layers failed:\n${output}")
endif()

set(number 0)
foreach(form IN LISTS wrong_forms)
  math(EXPR number "${number} + 1")
  write_tree("${WORK}/case${number}" "${form}")
  run_check("${WORK}/case${number}" result output)
  if(result EQUAL 0)
    list(APPEND problems "passed: ${form}")
  elseif(NOT output MATCHES "platform/clock\\.h")
    list(APPEND problems "failed without naming platform/clock.h: ${form}\n${output}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The include check missed wrong includes:\n  ${report}")
endif()
message(STATUS "The include check catches every wrong form of include")
