# A test program's own files carry line tables only (-g1: enough for a backtrace with file and
# line), a fraction of the full debug information the libraries and the application keep, and
# are optimised at -O1: the code under test is the libraries', compiled as the application is,
# while a test's own code runs once and compiles a quarter faster that way.
function(zn_test_build_flags target)
  target_compile_options(${target} PRIVATE $<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-g1>
                                           $<$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>>:-O1>)
endfunction()

# zn_add_test(NAME name SOURCES src... LIBS lib... [TIMEOUT seconds] [KIND kind] [LABELS label...]
#             [TSAN_QT_QUEUE])
# Builds a QtTest executable and registers it with CTest, labelled by its kind (`ctest -L kind`):
# KIND end-to-end for a test that runs the real executable; left out, a test whose main builds a
# QApplication (QTEST_MAIN) is of kind widgets, any other of kind unit. LABELS adds labels such as
# threads (the threaded tests, also built alone as zn_thread_tests). Every run starts in a fresh
# scratch working directory (settings.ini, logs/ and reports/ are read from the current
# directory) under the offscreen platform with the Russian default locale expected by the widgets.
# ZONDARIS_PORTS=none: a Device built without a port list of its own never opens a real port.
# TSAN_QT_QUEUE: a threaded test whose threads' queued signals are handled while the sending
# thread still runs (the instrument's reader task, a trace source's batches reaching a window that
# draws them). Qt's event queue changes hands under Qt's QMutex, which TSan cannot see, and TSan
# judges what it sees of it: the posted-event list that the sender grows or inserts into and the
# receiver erases from, in functions the distribution's stripped library leaves unnamed; the event
# and the argument copies that the sender's queued_activate (unnamed) and QMetaType::create
# allocate and the receiver reads in our slot (QtPrivate::FunctorCall, into which our lambdas are
# inlined) or our event filter. The file source's test, whose many short reads leave the global
# pool's threads idle and wake them again, also meets the pool's own list of waiting threads,
# moved in place by two pool threads in QListData::append, which is also the frame of our own
# QLists' appends. No suppression can name Qt's side alone, so such a test's
# ThreadSanitizer run leaves the uninstrumented libraries' own accesses unjudged
# (ignore_noninstrumented_modules=1), while every access of the project's code is still judged.
# A threaded test is marked only when its run without the option reports these and nothing of
# the project's own (a race of ours is mended, not hidden by the mark).
# The ThreadSanitizer lane's options: the suppressions of tests/tsan-qt.supp (Qt's own frames
# only), and the first report ends the program with TSan's exit code, 66, which fails the test.
# What the uninstrumented Qt and C libraries do is judged too (their frees, copies and pthread
# locks), so a column freed by Qt on another thread is seen.
set(ZN_TSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/tests/tsan-qt.supp halt_on_error=1 exitcode=66")

# zn_test_time(<env var> <backstop var> <seconds>): a test's time. Its own limit is its TIMEOUT
# (seconds on a quiet machine, built without a sanitizer) times the machine's slowness, which
# tests/run_in_scratch.sh works out when the test starts: the sanitizer's factor given here
# (ZN_TEST_SANITIZER_SCALE: ThreadSanitizer 3, AddressSanitizer 2) times the load per core, at
# most 4. The script ends a test that runs out of it, with every process it started, and removes
# its scratch folder; CTest's own TIMEOUT is only a backstop behind it. The waits inside a test
# scale the same way (tests/support/testtime.h).
set(ZN_TEST_LOAD_SCALE_MAX 4)
function(zn_test_time env_var backstop_var seconds)
  set(factor 1)
  if(ZN_SANITIZE STREQUAL "thread")
    set(factor 3)
  elseif(ZN_SANITIZE STREQUAL "address")
    set(factor 2)
  endif()
  math(EXPR backstop "${seconds} * ${factor} * ${ZN_TEST_LOAD_SCALE_MAX} + 60")
  set(${env_var} "ZN_TEST_TIMEOUT=${seconds};ZN_TEST_SANITIZER_SCALE=${factor};ZN_TEST_LOAD_SCALE_MAX=${ZN_TEST_LOAD_SCALE_MAX}" PARENT_SCOPE)
  set(${backstop_var} ${backstop} PARENT_SCOPE)
endfunction()

function(zn_add_test)
  cmake_parse_arguments(T "TSAN_QT_QUEUE" "NAME;TIMEOUT;KIND" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  zn_test_time(time_env backstop ${T_TIMEOUT})
  if(NOT T_KIND)
    set(T_KIND unit)
    foreach(src IN LISTS T_SOURCES)
      if(src MATCHES "\\.cpp$")
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} main REGEX "^QTEST_MAIN\\(")
        if(main)
          set(T_KIND widgets)
        endif()
      endif()
    endforeach()
  endif()
  if(NOT T_KIND MATCHES "^(unit|widgets|end-to-end)$")
    message(FATAL_ERROR "zn_add_test(${T_NAME}): KIND is unit, widgets or end-to-end, not '${T_KIND}'")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt5::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  zn_warnings(${T_NAME})
  zn_test_build_flags(${T_NAME})
  zn_test_pch(${T_NAME})
  # Every file of a test starts with the waits' scaled limits (tests/support/testtime.h).
  target_compile_options(${T_NAME} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/support/testtime.h")
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/run_in_scratch.sh $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${backstop}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZONDARIS_PORTS=none;ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZN_BINARY_DIR=${CMAKE_BINARY_DIR};${time_env}")
  if(ZN_SANITIZE STREQUAL "address")
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-qt.supp")
  elseif(ZN_SANITIZE STREQUAL "thread")
    set(tsan_options "${ZN_TSAN_OPTIONS}")
    if(T_TSAN_QT_QUEUE)
      string(APPEND tsan_options " ignore_noninstrumented_modules=1")
    endif()
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT "TSAN_OPTIONS=${tsan_options}")
  endif()
  set(labels ${T_KIND} ${T_LABELS})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}")
  if(ZN_SANITIZE STREQUAL "thread" AND T_TSAN_QT_QUEUE)
    # The same program once more with Qt's own accesses judged too, each report judged by
    # tests/tsan_judge.py: one made by the project's code fails, Qt's own queue passes.
    add_test(NAME ${T_NAME}_judged
             COMMAND ${CMAKE_SOURCE_DIR}/tests/run_in_scratch.sh python3
                     ${CMAKE_SOURCE_DIR}/tests/tsan_judge.py $<TARGET_FILE:${T_NAME}>)
    set_tests_properties(${T_NAME}_judged PROPERTIES
      TIMEOUT ${backstop} LABELS "${labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZONDARIS_PORTS=none;ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZN_BINARY_DIR=${CMAKE_BINARY_DIR};TSAN_OPTIONS=${ZN_TSAN_OPTIONS};${time_env}")
  endif()
  if("threads" IN_LIST T_LABELS)
    set_property(GLOBAL APPEND PROPERTY ZN_THREAD_TESTS ${T_NAME})
  endif()
endfunction()

# zn_add_script_test(NAME name SCRIPT file [TIMEOUT seconds] [KIND kind]): a bash script of the
# calling folder run as a test in its own scratch directory, with ZN_SOURCE_DIR and ZN_BINARY_DIR.
function(zn_add_script_test)
  cmake_parse_arguments(T "" "NAME;SCRIPT;TIMEOUT;KIND" "" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_KIND)
    set(T_KIND unit)
  endif()
  zn_test_time(time_env backstop ${T_TIMEOUT})
  add_test(NAME ${T_NAME}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/run_in_scratch.sh bash ${CMAKE_CURRENT_SOURCE_DIR}/${T_SCRIPT})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${backstop} LABELS ${T_KIND}
    ENVIRONMENT "ZN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZN_BINARY_DIR=${CMAKE_BINARY_DIR};${time_env}")
  # A script that runs one of the test programs runs it with the same leak suppressions.
  if(ZN_SANITIZE STREQUAL "address")
    set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
                 "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan-qt.supp")
  endif()
endfunction()
