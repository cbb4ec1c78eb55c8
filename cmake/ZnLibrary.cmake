# zn_library(<name> [FOLDER dir] [SOURCES file...] [FORMS form...] [LINKS lib...]
#            [PRIVATE_LINKS lib...] [PCH qt|widgets] [UNITY_ALONE file...] [HEADER_ONLY])
# A library of the project's own code kept in one folder: SOURCES are named relative to FOLDER
# (itself relative to the calling CMakeLists.txt; the calling folder when left out), which is the
# library's one public include folder; FORMS are Designer forms of app/forms, named without ".ui";
# LINKS are public, PRIVATE_LINKS private. HEADER_ONLY makes an interface library (headers and
# LINKS only). Warnings are on (zn_warnings); PCH picks a precompiled header set (zn_qt_pch or
# zn_widgets_pch), none when left out. The library and its folder are recorded for
# zn_write_layer_map.
# With ZN_UNITY (the default) the library's sources are compiled in unity batches, several .cpp
# files as one translation unit, so the Qt headers and the inline code they bring are parsed and
# optimised once per batch instead of once per file. A file whose file-local names (an anonymous
# namespace's helpers, a static function) clash with another file's is named in UNITY_ALONE and
# compiled on its own; a clash shows as a redefinition or an ambiguous call in a
# Unity/unity_*.cxx file of the build folder.
option(ZN_UNITY "Compile each library's sources in unity batches" ON)
set(ZN_UNITY_BATCH 16 CACHE STRING "Most .cpp files of a library in one unity batch (0: all)")

function(zn_library name)
  cmake_parse_arguments(L "HEADER_ONLY" "FOLDER;PCH" "SOURCES;FORMS;LINKS;PRIVATE_LINKS;UNITY_ALONE"
                        ${ARGN})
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
    set_property(TARGET ${name} PROPERTY ZN_DECLARED zn_library)
    return()
  endif()
  list(TRANSFORM L_SOURCES PREPEND ${folder}/)
  # A form is found by AUTOUIC through app/forms (CMAKE_AUTOUIC_SEARCH_PATHS) when a source
  # includes its ui_<form>.h, and generated into the library's own autogen folder. Listed as a
  # source instead, a form two folders below app/ would be announced outside that folder, where
  # the forms of two libraries of one folder collide.
  foreach(form IN LISTS L_FORMS)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/app/forms/${form}.ui)
      message(FATAL_ERROR "zn_library(${name}): no form app/forms/${form}.ui")
    endif()
  endforeach()
  add_library(${name} STATIC ${L_SOURCES})
  if(ZN_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZN_UNITY_BATCH})
    foreach(alone IN LISTS L_UNITY_ALONE)
      if(NOT ${folder}/${alone} IN_LIST L_SOURCES)
        message(FATAL_ERROR "zn_library(${name}): UNITY_ALONE ${alone} is none of its SOURCES")
      endif()
      set_source_files_properties(${folder}/${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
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
  set_property(TARGET ${name} PROPERTY ZN_DECLARED zn_library)
endfunction()

# zn_record_folder(<target> <absolute folder>): the folder whose layer the target belongs to.
function(zn_record_folder target folder)
  set_property(TARGET ${target} PROPERTY ZN_FOLDER ${folder})
endfunction()

# zn_write_layer_map(): writes zn-target-folders.txt into the build folder, one line
# "<target> <folder relative to the source root> <how it was declared>" for every library and
# program of the source tree outside tests/ and bench/: its zn_library folder ("zn_library", or
# "recorded" for one given by zn_record_folder) or, for a target declared otherwise, the folder of
# its CMakeLists.txt ("plain"). scripts/check-layers.sh reads it beside CMake's link graph.
function(zn_write_layer_map)
  set(lines "")
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(tooling ${t} ZN_BUILD_TOOLING)
      if(NOT type MATCHES "LIBRARY$|^EXECUTABLE$" OR tooling)
        continue()
      endif()
      get_target_property(folder ${t} ZN_FOLDER)
      get_target_property(declared ${t} ZN_DECLARED)
      if(NOT folder)
        set(folder ${dir})
        set(declared plain)
      elseif(NOT declared)
        set(declared recorded)
      endif()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
      if(NOT rel MATCHES "^(tests|bench)(/|$)")
        list(APPEND lines "${t} ${rel} ${declared}")
      endif()
    endforeach()
  endwhile()
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/zn-target-folders.txt "${text}\n")
endfunction()
