# rxui_add_resource_files(<target> DATA_DIR <dir> [COMPONENT <install component>] FILES <file.uir>...)
#
# Gives a program its panel resource files, the way uic serves .ui files: for each file the build
# generates the constants header <name>.h into <binary dir>/rxui_include/<target>, on the target's
# include path, copies the file beside the executables, and installs it into DATA_DIR (relative
# to the install prefix). The layer looks for the files beside the executable, then in DATA_DIR,
# relative to the executable first so that an installed tree can be moved.
function(rxui_add_resource_files target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DATA_DIR;COMPONENT" "FILES")
  if(NOT arg_DATA_DIR OR NOT arg_FILES)
    message(FATAL_ERROR "rxui_add_resource_files: give DATA_DIR and FILES")
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT Unspecified)
  endif()
  set(include_dir ${CMAKE_CURRENT_BINARY_DIR}/rxui_include/${target})
  set(outputs)
  foreach(file ${arg_FILES})
    get_filename_component(source ${file} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    get_filename_component(stem ${source} NAME_WE)
    add_custom_command(OUTPUT ${include_dir}/${stem}.h
      COMMAND rxui_constants ${source} ${include_dir}/${stem}.h
      DEPENDS ${source} rxui_constants
      COMMENT "Generating ${stem}.h from ${name}")
    add_custom_command(OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}
      DEPENDS ${source}
      COMMENT "Copying ${name} beside the executables")
    list(APPEND outputs ${include_dir}/${stem}.h ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
    install(FILES ${source} DESTINATION ${arg_DATA_DIR} COMPONENT ${arg_COMPONENT})
  endforeach()
  # As sources of the target, the headers are generated before anything that links it compiles.
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${include_dir})

  file(RELATIVE_PATH bin_to_data ${CMAKE_INSTALL_FULL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${arg_DATA_DIR})
  target_compile_definitions(rxui PRIVATE
    RXUI_BIN_TO_DATA="${bin_to_data}"
    RXUI_INSTALLED_DATA="${CMAKE_INSTALL_PREFIX}/${arg_DATA_DIR}")
endfunction()
