# Read by CTest (through the TEST_INCLUDE_FILES that veldmark_tests writes): one CTest test per
# GoogleTest suite of a test executable, run as --gtest_filter=Suite.* and named <folder>/Suite
# (two folders may have suites of the same name). A test process under the sanitizers spends most
# of its time starting (shadow memory, libraries, Qt), so a process per suite instead of per test
# case cuts the starts several times and still runs the suites in parallel. A failing suite's
# output names its failing cases ("[  FAILED  ] Suite.Case").
#
# Expects: VM_SUITES_EXECUTABLE, VM_SUITES_WORKING_DIR, VM_SUITES_LABEL, VM_SUITES_LONG (suites
# known to take longest: started first), VM_SUITES_FILE (where the list is kept between runs),
# VM_SUITES_INCLUDE_FILE (the file that set these), VM_SUITES_XVFB (suites run under VM_SUITES_XVFB_RUN
# on the xcb platform), VM_SUITES_BROWSER (suites that run Qt WebEngine), VM_SUITES_KEYRING_RUNNER
# (what runs the suites named Keyring*).
cmake_policy(VERSION 3.25)

# Each case may take up to this long; a suite's limit grows with its cases. The long suites run
# processes of their own whose pace follows the machine's load.
set(vm_case_timeout 300)
set(vm_case_share 30)
set(vm_long_timeout 900)

function(vm_write_suites_file)
  execute_process(
    COMMAND "${VM_SUITES_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${VM_SUITES_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 120)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${VM_SUITES_EXECUTABLE} failed (${result}):\n${listing}\n${errors}")
  endif()

  # Parameter values printed after '#' may hold any character: drop them before splitting lines.
  string(REGEX REPLACE "[ ]+#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "[" "" listing "${listing}")
  string(REPLACE "]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND suites "${suite}")
        set(count_${suite} 0)
      endif()
    elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
      if(DEFINED count_${suite} AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(content "# Written from `${VM_SUITES_EXECUTABLE} --gtest_list_tests`.\n")
  foreach(suite IN LISTS suites)
    set(count ${count_${suite}})
    if(count EQUAL 0)
      continue()
    endif()
    # Suites known to be long start first, in the order named; the others by their number of cases.
    set(cost ${count})
    list(FIND VM_SUITES_LONG "${suite}" long_index)
    if(long_index GREATER_EQUAL 0)
      math(EXPR cost "${cost} + 100000 - 1000 * ${long_index}")
    endif()
    math(EXPR timeout "${vm_case_share} * ${count}")
    if(timeout LESS vm_case_timeout)
      set(timeout ${vm_case_timeout})
    endif()
    if(long_index GREATER_EQUAL 0 AND timeout LESS vm_long_timeout)
      set(timeout ${vm_long_timeout})
    endif()
    # Office suites run against the one LibreOffice of the test run (the fixture "office").
    set(labels "${VM_SUITES_LABEL}")
    set(office "")
    if(VM_SUITES_OFFICE AND suite MATCHES "^Office")
      set(labels "${VM_SUITES_LABEL};office")
      # One suite at a time: a suite that stops its job or closes its documents must not pull the
      # office from under another one.
      set(office " FIXTURES_REQUIRED office RESOURCE_LOCK office")
    endif()
    # Suites that need OpenGL run on a virtual X display.
    set(launcher "")
    set(env "")
    set(asan "detect_leaks=1")
    set(skip "")
    list(FIND VM_SUITES_XVFB "${suite}" xvfb_index)
    if(xvfb_index GREATER_EQUAL 0)
      if(VM_SUITES_XVFB_RUN)
        set(launcher "[==[${VM_SUITES_XVFB_RUN}]==] -a -s [==[-screen 0 1280x1024x24]==] ")
      endif()
      # The GL driver that Mesa loads for the virtual display is unloaded at exit with blocks it
      # keeps for the process: LeakSanitizer sees them in an unknown module and cannot tell them
      # apart by name. Leaks of the same code are checked by its offscreen suites.
      list(APPEND env "QT_QPA_PLATFORM=xcb" "VELDMARK_GL_SKIP=1")
      set(asan "detect_leaks=0")
      set(skip " SKIP_RETURN_CODE 77")
    endif()
    # Suites that run the browser (Qt WebEngine): Chromium refuses to start as root with its
    # sandbox, and its own objects, built without the sanitizers, are freed by a delete of another
    # size than they were made with (Debian's build), which AddressSanitizer would stop at.
    list(FIND VM_SUITES_BROWSER "${suite}" browser_index)
    if(browser_index GREATER_EQUAL 0)
      list(APPEND env "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox")
      string(APPEND asan ":new_delete_type_mismatch=0")
    endif()
    set(gl "")
    if(env)
      list(APPEND env "ASAN_OPTIONS=${asan}")
      set(gl " ENVIRONMENT \"${env}\"${skip}")
    endif()
    # Keyring suites run in a D-Bus session of their own with a throwaway keyring.
    if(suite MATCHES "^Keyring")
      string(APPEND launcher "[==[${VM_SUITES_KEYRING_RUNNER}]==] ")
    endif()
    string(APPEND content
      "add_test([==[${VM_SUITES_LABEL}/${suite}]==] ${launcher}[==[${VM_SUITES_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${VM_SUITES_LABEL}/${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${VM_SUITES_WORKING_DIR}]==]"
      " LABELS \"${labels}\" TIMEOUT ${timeout} COST ${cost}${office}${gl})\n")
  endforeach()
  file(WRITE "${VM_SUITES_FILE}" "${content}")
endfunction()

if(NOT EXISTS "${VM_SUITES_EXECUTABLE}")
  get_filename_component(vm_name "${VM_SUITES_EXECUTABLE}" NAME)
  add_test(${vm_name}_NOT_BUILT ${vm_name}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${VM_SUITES_FILE}"
   OR NOT "${VM_SUITES_FILE}" IS_NEWER_THAN "${VM_SUITES_EXECUTABLE}"
   OR NOT "${VM_SUITES_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${VM_SUITES_FILE}" IS_NEWER_THAN "${VM_SUITES_INCLUDE_FILE}")
  vm_write_suites_file()
endif()
include("${VM_SUITES_FILE}")
