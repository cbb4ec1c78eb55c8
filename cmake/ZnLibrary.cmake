# zn_library(<name> [FOLDER dir] [SOURCES file...] [FORMS form...] [LINKS lib...]
#            [PRIVATE_LINKS lib...] [PCH qt|widgets] [HEADER_ONLY])
# A library of the project's own code kept in one folder: SOURCES are named relative to FOLDER
# (itself relative to the calling CMakeLists.txt; the calling folder when left out), which is the
# library's one public include folder; FORMS are Designer forms of app/forms, named without ".ui";
# LINKS are public, PRIVATE_LINKS private. HEADER_ONLY makes an interface library (headers and
# LINKS only). Warnings are on (zn_warnings); PCH picks a precompiled header set (zn_qt_pch or
# zn_widgets_pch), none when left out. The library and its folder are recorded for
# zn_write_layer_map.
function(zn_library name)
  cmake_parse_arguments(L "HEADER_ONLY" "FOLDER;PCH" "SOURCES;FORMS;LINKS;PRIVATE_LINKS" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zn_library(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT L_SOURCES AND NOT L_HEADER_ONLY)
    message(FATAL_ERROR "zn_library(${name}): SOURCES are required")
  endif()
  if(L_FOLDER)
    get_filename_component(folder ${L_FOLDER} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(L_HEADER_ONLY)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${folder})
    target_link_libraries(${name} INTERFACE ${L_LINKS})
    zn_record_folder(${name} ${folder})
    return()
  endif()
  list(TRANSFORM L_SOURCES PREPEND ${folder}/)
  list(TRANSFORM L_FORMS REPLACE "^(.+)$" "${CMAKE_SOURCE_DIR}/app/forms/\\1.ui")
  add_library(${name} STATIC ${L_SOURCES} ${L_FORMS})
  target_include_directories(${name} PUBLIC ${folder})
  target_link_libraries(${name} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
  zn_warnings(${name})
  if(L_PCH STREQUAL "qt")
    zn_qt_pch(${name})
  elseif(L_PCH STREQUAL "widgets")
    zn_widgets_pch(${name})
  elseif(L_PCH)
    message(FATAL_ERROR "zn_library(${name}): PCH is 'qt' or 'widgets', not '${L_PCH}'")
  endif()
  zn_record_folder(${name} ${folder})
endfunction()

# zn_record_folder(<target> <absolute folder>): the folder whose layer the target belongs to.
function(zn_record_folder target folder)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
  set_property(GLOBAL APPEND PROPERTY ZN_TARGET_FOLDERS "${target} ${rel}")
endfunction()

# zn_write_layer_map(): writes zn-target-folders.txt into the build folder, one line
# "<target> <folder relative to the source root>" per recorded target; scripts/check-layers.sh
# reads it beside CMake's link graph.
function(zn_write_layer_map)
  get_property(lines GLOBAL PROPERTY ZN_TARGET_FOLDERS)
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/zn-target-folders.txt "${text}\n")
endfunction()
