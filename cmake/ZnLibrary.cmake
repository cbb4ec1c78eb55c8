# zn_library(<name> FOLDER dir SOURCES file... [FORMS form...] LINKS lib... [PCH qt|widgets])
# A static library of the project's own code kept in one folder: SOURCES are named relative to
# FOLDER (itself relative to the calling CMakeLists.txt), which is the library's public include
# folder; FORMS are Designer forms of app/forms, named without ".ui"; LINKS are public. Warnings
# are on (zn_warnings); PCH picks a precompiled header set (zn_qt_pch or zn_widgets_pch), none
# when left out.
function(zn_library name)
  cmake_parse_arguments(L "" "FOLDER;PCH" "SOURCES;FORMS;LINKS" ${ARGN})
  if(NOT L_FOLDER OR NOT L_SOURCES)
    message(FATAL_ERROR "zn_library(${name}): FOLDER and SOURCES are required")
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${L_FOLDER})
  list(TRANSFORM L_SOURCES PREPEND ${folder}/)
  list(TRANSFORM L_FORMS REPLACE "^(.+)$" "${CMAKE_SOURCE_DIR}/app/forms/\\1.ui")
  add_library(${name} STATIC ${L_SOURCES} ${L_FORMS})
  target_include_directories(${name} PUBLIC ${folder})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  zn_warnings(${name})
  if(L_PCH STREQUAL "qt")
    zn_qt_pch(${name})
  elseif(L_PCH STREQUAL "widgets")
    zn_widgets_pch(${name})
  elseif(L_PCH)
    message(FATAL_ERROR "zn_library(${name}): PCH is 'qt' or 'widgets', not '${L_PCH}'")
  endif()
endfunction()
