# The include check fails on a wrong include in every form a compiler accepts.
# Each case writes a small tree of sources, right except for one line: in
# platform/clock.h reaching up into shared/, or in the lowest layer of
# door/messages reaching up to the poster. The check runs on it; the same tree
# with the line left out must pass, so each failure is the line's.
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
  "%:include <shared/dates.h>"
  "#/* a comment */include \"shared/dates.h\""
  "#include \\\n  \"shared/dates.h\""
  "#\\\ninclude <shared/dates.h>"
  "#include ZVK_DATES_HEADER")
set(wrong_layer_forms
  "#include <door/messages/message_poster.h>"
  "# include \"door/messages/message_poster.h\"")

# A tree whose includes keep to the layers, angle-bracket project headers and
# system headers among them; extra goes at the end of the file named wrong.
function(write_tree root wrong extra)
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/platform/file.h" "#pragma once\n#include <string>\n#include <sys/types.h>\n")
  file(WRITE "${root}/platform/clock.h" "#pragma once\n#include \"platform/file.h\"\n")
  file(WRITE "${root}/shared/dates.h" "#pragma once\n#include <platform/clock.h>\n")
  # Right includes in the rarer spellings, which the check must read, not refuse.
  file(WRITE "${root}/shared/dates.cpp"
       "#include \"shared/dates.h\"\n\n%:include <vector>\n#/* kept */include \"platform/file.h\"\n"
       "#include \\\n  \"platform/clock.h\"\n")
  file(WRITE "${root}/door/messages/text_helpers.h" "#pragma once\n#include \"shared/dates.h\"\n")
  file(WRITE "${root}/door/messages/message_poster.h"
       "#pragma once\n#include <door/messages/text_helpers.h>\n")
  if(wrong)
    file(APPEND "${root}/${wrong}" "${extra}\n")
  endif()
endfunction()

function(run_check root result_out output_out)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_out} "${result}" PARENT_SCOPE)
  set(${output_out} "${output}" PARENT_SCOPE)
endfunction()

set(problems "")
write_tree("${WORK}/right" "" "")
run_check("${WORK}/right" result output)
if(NOT result EQUAL 0)
  list(APPEND problems "a tree that keeps to the layers failed:\n${output}")
endif()

# Writes each form into wrong and expects the check to fail, naming the file.
function(expect_failures wrong)
  set(forms ${ARGN})
  foreach(form IN LISTS forms)
    string(MD5 name "${wrong}${form}")
    write_tree("${WORK}/${name}" "${wrong}" "${form}")
    run_check("${WORK}/${name}" result output)
    string(REPLACE "." "\\." pattern "${wrong}")
    if(result EQUAL 0)
      list(APPEND problems "passed in ${wrong}: ${form}")
    elseif(NOT output MATCHES "${pattern}")
      list(APPEND problems "failed without naming ${wrong}: ${form}\n${output}")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

expect_failures("platform/clock.h" ${wrong_forms})
expect_failures("door/messages/text_helpers.h" ${wrong_layer_forms})

file(REMOVE_RECURSE "${WORK}")
if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The include check read includes wrongly:\n  ${report}")
endif()
message(STATUS "The include check catches every wrong form of include")
