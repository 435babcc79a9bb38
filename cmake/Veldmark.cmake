# Helpers shared by the folders' build files.

# veldmark_library(<folder> [EXCLUDE <sub-folders>...] [DEPS <targets>...])
# One static library per top folder, made of every .cpp below the folder
# (a file named main.cpp is left to the folder's executable). Sub-folders named under EXCLUDE
# build libraries of their own.
function(veldmark_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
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

# veldmark_tests(<folder> [OFFICE] [DEPS <targets>...])
# One test executable per folder under tests/, every test labelled with the folder's name. With
# OFFICE, the test suites named Office* also carry the label "office" and run against the one
# LibreOffice of the test run (the CTest fixture "office" of tests/CMakeLists.txt).
function(veldmark_tests folder)
  cmake_parse_arguments(ARG "OFFICE" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${folder} ${sources})
  target_link_libraries(test_${folder} PRIVATE vm_testmain ${ARG_DEPS})
  target_compile_definitions(test_${folder} PRIVATE
      VELDMARK_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
      VELDMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELDMARK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT ARG_OFFICE)
    gtest_discover_tests(test_${folder}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${folder} TIMEOUT 300)
    return()
  endif()
  target_link_libraries(test_${folder} PRIVATE vm_testoffice)
  gtest_discover_tests(test_${folder}
      TEST_FILTER "-Office*"
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${folder} TIMEOUT 300)
  gtest_discover_tests(test_${folder}
      TEST_FILTER "Office*"
      TEST_LIST test_${folder}_office_tests
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
  # A list-valued property does not survive the discovery's own PROPERTIES; this script runs
  # after the discovered tests are added.
  set(labels ${CMAKE_CURRENT_BINARY_DIR}/test_${folder}_office_labels.cmake)
  file(WRITE ${labels}
      "foreach(test IN LISTS test_${folder}_office_tests)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${folder};office\" FIXTURES_REQUIRED office)\n"
      "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
endfunction()
