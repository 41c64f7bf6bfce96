# Read by CTest (tidewright_test()): registers a test executable's cases as GoogleTest's discovery
# does, less the skip pattern it gives every case, so that only the exit status says "skipped".
#
# tidewright_register_cases(DISCOVERY <GoogleTestAddTests.cmake> EXECUTABLE <file>
#   WORKING_DIRECTORY <dir> PROPERTIES <list> LIST <variable> FILE <CTest file to write>)
function(tidewright_register_cases)
  cmake_parse_arguments(ARG "" "DISCOVERY;EXECUTABLE;WORKING_DIRECTORY;LIST;FILE" "PROPERTIES" ${ARGN})
  include("${ARG_DISCOVERY}")
  set(discovered "${ARG_FILE}.discovered")
  gtest_discover_tests_impl(
    TEST_EXECUTABLE "${ARG_EXECUTABLE}"
    TEST_WORKING_DIR "${ARG_WORKING_DIRECTORY}"
    TEST_PROPERTIES "${ARG_PROPERTIES}"
    TEST_LIST "${ARG_LIST}"
    CTEST_FILE "${discovered}"
    TEST_DISCOVERY_TIMEOUT 30)
  file(READ "${discovered}" cases)
  set(pattern [===[ SKIP_REGULAR_EXPRESSION [==[\[  SKIPPED \]]==]]===])
  string(FIND "${cases}" "set_tests_properties(" anyCase)
  string(FIND "${cases}" "${pattern}" anyPattern)
  if(NOT anyCase EQUAL -1 AND anyPattern EQUAL -1)
    message(FATAL_ERROR "GoogleTest's discovery no longer registers cases as ${ARG_FILE} expects: "
                        "see TidewrightTestRegistration.cmake")
  endif()
  string(REPLACE "${pattern}" "" cases "${cases}")
  file(WRITE "${ARG_FILE}" "${cases}")
  file(REMOVE "${discovered}")
endfunction()
