# Read by CTest (a TEST_INCLUDE_FILES entry): lists the tests of the test executable and declares
# one CTest test per folder of tests/ ("shell", "git/mutation"), which runs that folder's suites in
# one process. Starting the sanitizer build of the executable costs more than most tests take, so
# a process per test, or per suite, would spend much of the run starting processes.
# Expects OVIX_TESTS_BINARY, OVIX_TESTS_SOURCE_DIR and OVIX_TESTS_LISTING (a file to write).
#
#   ctest -R git/mutation                       one folder
#   ovix_tests --gtest_filter='Suite.*'         one suite, or one test: 'Suite.Name'

execute_process(
  COMMAND "${OVIX_TESTS_BINARY}" --gtest_list_tests "--gtest_output=json:${OVIX_TESTS_LISTING}"
  OUTPUT_QUIET
  RESULT_VARIABLE listing_result)
if(listing_result EQUAL 0)
  file(READ "${OVIX_TESTS_LISTING}" listing)
  string(JSON suite_count ERROR_VARIABLE listing_error LENGTH "${listing}" testsuites)
endif()
if(NOT listing_result EQUAL 0 OR listing_error)
  # Run the listing again as a test, so that its failure and output show in the run.
  add_test([==[list-tests]==] "${OVIX_TESTS_BINARY}" --gtest_list_tests)
  return()
endif()

if(suite_count EQUAL 0)
  # An executable without tests is a broken build, not an empty suite.
  add_test([==[ovix_tests-lists-no-tests]==] "${CMAKE_COMMAND}" -E false)
  return()
endif()

set(areas)
math(EXPR last "${suite_count} - 1")
foreach(i RANGE ${last})
  string(JSON suite GET "${listing}" testsuites ${i} name)
  string(JSON count LENGTH "${listing}" testsuites ${i} testsuite)
  string(JSON source GET "${listing}" testsuites ${i} testsuite 0 file)
  # A suite belongs to the folder of its first test. The file name is relative to the build
  # folder when the compiler was given a relative path (ccache's base_dir does that).
  get_filename_component(binary_dir "${OVIX_TESTS_BINARY}" DIRECTORY)
  get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${binary_dir}")
  file(RELATIVE_PATH source "${OVIX_TESTS_SOURCE_DIR}" "${source}")
  get_filename_component(area "${source}" DIRECTORY)
  if(area STREQUAL "")
    set(area "tests")
  endif()
  string(MAKE_C_IDENTIFIER "${area}" key)
  if(NOT DEFINED filter_${key})
    list(APPEND areas "${area}")
    set(filter_${key} "${suite}.*")
    set(count_${key} ${count})
  else()
    string(APPEND filter_${key} ":${suite}.*")
    math(EXPR count_${key} "${count_${key}} + ${count}")
  endif()
endforeach()

foreach(area IN LISTS areas)
  string(MAKE_C_IDENTIFIER "${area}" key)
  set(count ${count_${key}})
  # The end-to-end folders drive the real binaries in tmux and take the longest: start them first.
  set(cost ${count})
  if(area MATCHES "^(shell|tools|git_probe)$")
    math(EXPR cost "${count} * 20")
  endif()
  # Generous, for a loaded machine: the tests themselves wait for events, not for fixed times.
  math(EXPR timeout "300 + 120 * ${count}")
  add_test("${area}" "${OVIX_TESTS_BINARY}" "--gtest_filter=${filter_${key}}")
  set_tests_properties("${area}" PROPERTIES COST ${cost} TIMEOUT ${timeout})
endforeach()
