cmake_minimum_required(VERSION 3.20)
# Fails when a source file includes a header of a layer above its own, so the
# arrows between the modules point down only and no include cycle comes back.
# Every include line counts, whatever its spacing ("# include", "  #include"),
# its spelling ("%:include", a comment or a line splice inside it) and its
# delimiters: a project header named in angle brackets is checked like one in
# quotes, and an include the check cannot read (a macro, a path relative to the
# including file) fails.
#
# Run as: cmake -DSOURCE_DIR=<repo>/src -P check_include_layers.cmake
#
# Folders: each may include itself and the folders listed after it. Program
# entry points (*_main.cpp) sit above everything and may include anything.
#
# The door's session code is one library in four rooms (its start-up, the BBS's
# records, the caller's screens, the SysOp's tools) with one layer list: the
# rooms group the files, the layers order the modules across them.
set(door_rooms door/startup door/records door/screens door/tools)
string(JOIN "," door_room_list ${door_rooms})
set(folder_rules
  "platform:platform"
  "shared:shared,platform"
  "texting:texting,shared,platform"
  "console:console,platform"
  "config:config,console,texting,shared,platform"
  "door/messages:door/messages,shared,platform")
foreach(room IN LISTS door_rooms)
  list(APPEND folder_rules "${room}:${door_room_list},door/messages,console,texting,shared,platform")
endforeach()
list(APPEND folder_rules
  "door/verify:door/verify,${door_room_list},door/messages,console,texting,shared,platform")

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
# The message bases: the message value and the file helpers, the formats, the
# writers under one interface, the one factory of areas, and the poster on top.
set(layers_door/messages
  "text_helpers;hudson_records;jam_records;message;file_search"
  "packed_time;message_support"
  "message_area;text_reader;message_listing"
  "base_writer"
  "hudson_area;jam_area"
  "area_factory"
  "message_poster")

# The folder whose layer list holds the modules of folder: the door's rooms
# share the list of "door".
function(layer_group folder out)
  if(folder IN_LIST door_rooms)
    set(${out} "door" PARENT_SCOPE)
  else()
    set(${out} "${folder}" PARENT_SCOPE)
  endif()
endfunction()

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

# The first folder of every rule: a header path in angle brackets that starts
# with one of them is the project's own.
set(project_roots "")
foreach(rule IN LISTS folder_rules)
  string(REGEX REPLACE "[:/].*$" "" root "${rule}")
  list(APPEND project_roots "${root}")
endforeach()
list(REMOVE_DUPLICATES project_roots)

function(project_header header out)
  string(REGEX REPLACE "/.*$" "" root "${header}")
  if(header MATCHES "/" AND root IN_LIST project_roots)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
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
  layer_group("${folder}" group)
  if(DEFINED layers_${group})
    layer_of(layers_${group} "${module}" own_layer)
    if(own_layer EQUAL -1)
      list(APPEND failures "${name}: its module has no place in the layers of ${group}")
      continue()
    endif()
  endif()
  # The directive lines as the preprocessor sees them: lines spliced at a
  # backslash, block comments gone, "%:" read as "#". Semicolons would split
  # the list of lines.
  file(READ "${source}" content)
  string(REPLACE ";" "," content "${content}")
  string(REPLACE "\\\n" "" content "${content}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " content "${content}")
  string(REGEX MATCHALL "(^|\n)[ \t]*(#|%:)[ \t]*include[^\n]*" includes "${content}")
  foreach(line IN LISTS includes)
    string(STRIP "${line}" line)
    if(line MATCHES "^(#|%:)[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^(#|%:)[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_2}")
      # System and library headers in angle brackets are not the layers' business.
      project_header("${header}" is_project)
      if(NOT is_project)
        continue()
      endif()
    else()
      list(APPEND failures "${name}: an include the check cannot read: ${line}")
      continue()
    endif()
    if(NOT header MATCHES "/" OR header MATCHES "(^|/)\\.\\.?/")
      list(APPEND failures "${name} includes ${header}: name a project header by its path from src/")
      continue()
    endif()
    get_filename_component(header_folder "${header}" DIRECTORY)
    get_filename_component(header_module "${header}" NAME_WE)
    layer_group("${header_folder}" header_group)
    if(NOT header_folder IN_LIST allowed)
      list(APPEND failures "${name} includes ${header}, from a folder above its own")
    elseif(folder STREQUAL "door/verify" AND header_group STREQUAL "door")
      layer_of(door_session_layers "${header_module}" header_layer)
      if(header_layer EQUAL -1)
        list(APPEND failures "${name} includes ${header}, above the door's session code")
      endif()
    elseif(header_group STREQUAL group AND DEFINED layers_${group}
           AND NOT header_module STREQUAL module)
      layer_of(layers_${group} "${header_module}" header_layer)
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
