# A test program's own files carry line tables only (-g1: enough for a backtrace with file and
# line), a fraction of the full debug information the libraries and the application keep.
function(zn_test_debug_info target)
  target_compile_options(${target} PRIVATE $<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-g1>)
endfunction()

# zn_add_test(NAME name SOURCES src... LIBS lib... [TIMEOUT seconds] [LABELS label...])
# Builds a QtTest executable and registers it with CTest. Every run starts in a fresh
# scratch working directory (settings.ini, logs/ and reports/ are read from the current
# directory) under the offscreen platform with the Russian default locale expected by the widgets.
# ZONDARIS_PORTS=none: a Device built without a port list of its own never opens a real port.
function(zn_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  zn_warnings(${T_NAME})
  zn_test_debug_info(${T_NAME})
  zn_test_pch(${T_NAME})
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/run_in_scratch.sh $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZONDARIS_PORTS=none;ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZN_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(ZN_SANITIZE STREQUAL "address")
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-qt.supp")
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    if("threads" IN_LIST T_LABELS)
      set_property(GLOBAL APPEND PROPERTY ZN_THREAD_TESTS ${T_NAME})
    endif()
  endif()
endfunction()
