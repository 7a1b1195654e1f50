cmake_minimum_required(VERSION 3.20)
# Fails when a source file includes a header of a layer above its own, so the
# arrows between the modules point down only and no include cycle comes back.
#
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_include_layers.cmake
#
# Folders: each may include itself and the folders listed after it. Program
# entry points (*_main.cpp) sit above everything and may include anything.
set(folder_rules
  "platform:platform"
  "shared:shared,platform"
  "texting:texting,shared,platform"
  "console:console,platform"
  "config:config,console,texting,shared,platform"
  "door/messages:door/messages,shared,platform"
  "door:door,door/messages,console,texting,shared,platform"
  "door/verify:door/verify,door,door/messages,console,texting,shared,platform")

# Inside a folder with a list here, modules from the bottom up, one layer an
# entry: a module includes only modules of lower entries (and its own header).
# The door's session code, which the verification builds on:
set(door_session_layers
  "log_line_form"
  "caller_values;caller_line;user_record;log_file;external_program;dialable_number"
  "command_line;drop_file;exit_info;number_checks;run_outcome"
  "door_context;record_show;log_report"
  "screens;door_startup;door_posting;installation_check"
  "prompts;sysop_modes"
  "display_file;session_end;caller_dialogue"
  "page_header")
# The door's main flow, which receives the verification from the program:
set(door_flow_layers
  "program_information;intro_message;tutorial"
  "main_flow")
set(layers_door ${door_session_layers} ${door_flow_layers})
set(layers_door/verify
  "dialing_display;door_numbers;event_log;local_calls;sysop_notices"
  "modem_command;callback_login"
  "dial_back;text_verification"
  "verification")

# The index of the entry of layers that holds module, or -1.
function(layer_of layers module out)
  set(index 0)
  foreach(layer IN LISTS ${layers})
    if(module IN_LIST layer)
      set(${out} ${index} PARENT_SCOPE)
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

set(failures "")
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  if(source MATCHES "_main\\.cpp$")
    continue()
  endif()
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  get_filename_component(folder "${name}" DIRECTORY)
  get_filename_component(module "${name}" NAME_WE)
  set(allowed "")
  foreach(rule IN LISTS folder_rules)
    if(rule MATCHES "^${folder}:(.*)$")
      string(REPLACE "," ";" allowed "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT allowed)
    list(APPEND failures "${name}: its folder has no place in the layers")
    continue()
  endif()
  if(DEFINED layers_${folder})
    layer_of(layers_${folder} "${module}" own_layer)
    if(own_layer EQUAL -1)
      list(APPEND failures "${name}: its module has no place in the layers of ${folder}")
      continue()
    endif()
  endif()
  file(STRINGS "${source}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*$" "\\1" header "${line}")
    get_filename_component(header_folder "${header}" DIRECTORY)
    get_filename_component(header_module "${header}" NAME_WE)
    if(NOT header_folder IN_LIST allowed)
      list(APPEND failures "${name} includes ${header}, from a folder above its own")
    elseif(folder STREQUAL "door/verify" AND header_folder STREQUAL "door")
      layer_of(door_session_layers "${header_module}" header_layer)
      if(header_layer EQUAL -1)
        list(APPEND failures "${name} includes ${header}, above the door's session code")
      endif()
    elseif(header_folder STREQUAL folder AND DEFINED layers_${folder}
           AND NOT header_module STREQUAL module)
      layer_of(layers_${folder} "${header_module}" header_layer)
      if(header_layer EQUAL -1 OR NOT header_layer LESS own_layer)
        list(APPEND failures "${name} includes ${header}, not of a lower layer")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " report)
  message(FATAL_ERROR "Includes against the layering:\n  ${report}")
endif()
list(LENGTH sources count)
message(STATUS "The includes of ${count} files keep to the layers")
