# Helpers shared by the folders' build files.

# veldmark_library(<name> [FOLDERS <sub-folders>...] [EXCLUDE <sub-folders>...] [DEPS <targets>...])
# One static library vm_<name> per top folder, made of every .cpp below the folder (a file named
# main.cpp is left to the folder's executable). Sub-folders named under EXCLUDE build libraries of
# their own. With FOLDERS, the library is made of those sub-folders of the folder only, so that one
# folder can hold several libraries.
function(veldmark_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;FOLDERS" ${ARGN})
  if(ARG_FOLDERS)
    set(sources "")
    foreach(sub ${ARG_FOLDERS})
      file(GLOB_RECURSE sub_sources CONFIGURE_DEPENDS
           ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
      list(APPEND sources ${sub_sources})
    endforeach()
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  if(NOT sources)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty_${folder}.cpp "")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty_${folder}.cpp)
  endif()
  add_library(vm_${folder} STATIC ${sources})
  target_include_directories(vm_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vm_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# veldmark_tests(<folder> [OFFICE] [DEPS <targets>...] [LONG <suites>...] [XVFB <suites>...]
#                [BROWSER <suites>...])
# One test executable per folder under tests/, run by CTest one GoogleTest suite per test (see
# TestSuites.cmake), every test labelled with the folder's name. Suites named under LONG take
# longest and start first, so that the others run beside them. With OFFICE, the suites named
# Office* also carry the label "office" and run against the one LibreOffice of the test run (the
# CTest fixture "office" of tests/CMakeLists.txt). Suites named under XVFB need an OpenGL context:
# they run on the xcb platform under xvfb-run (when it exists) with VELDMARK_GL_SKIP=1, and exit
# with 77, which CTest counts as skipped, when no context can be had. Suites named under BROWSER run
# Qt WebEngine: without Chromium's sandbox (tests run as root) and with AddressSanitizer's check of
# delete sizes off, which Chromium's own objects fail.
function(veldmark_tests folder)
  cmake_parse_arguments(ARG "OFFICE" "" "DEPS;LONG;XVFB;BROWSER" ${ARGN})
  find_program(VELDMARK_XVFB_RUN xvfb-run)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE vm_testmain ${ARG_DEPS})
  if(ARG_OFFICE)
    target_link_libraries(test_${folder} PRIVATE vm_testoffice)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(VM_SUITES_EXECUTABLE [==[$<TARGET_FILE:test_${folder}>]==])
set(VM_SUITES_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VM_SUITES_LABEL [==[${folder}]==])
set(VM_SUITES_LONG [==[${ARG_LONG}]==])
set(VM_SUITES_OFFICE [==[${ARG_OFFICE}]==])
set(VM_SUITES_XVFB [==[${ARG_XVFB}]==])
set(VM_SUITES_BROWSER [==[${ARG_BROWSER}]==])
set(VM_SUITES_XVFB_RUN [==[${VELDMARK_XVFB_RUN}]==])
set(VM_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_suites.cmake]==])
set(VM_SUITES_INCLUDE_FILE [==[${include_file}]==])
set(VM_SUITES_KEYRING_RUNNER [==[${PROJECT_SOURCE_DIR}/scripts/with-test-keyring.sh]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# veldmark_fuzz_replay(<test executable> <fuzz target name>...)
# Each fuzz target's source (fuzz/fuzz_<name>.cpp) compiled into a test executable with its entry
# renamed FuzzInput_<name>, so that a test replays the target's corpus (fuzz/corpus/<name>) through
# the target's own checks in every test run, without libFuzzer.
function(veldmark_fuzz_replay test)
  foreach(name ${ARGN})
    set(source ${PROJECT_SOURCE_DIR}/fuzz/fuzz_${name}.cpp)
    target_sources(${test} PRIVATE ${source})
    set_source_files_properties(${source} PROPERTIES COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=FuzzInput_${name}")
  endforeach()
  target_include_directories(${test} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endfunction()
