# Runs the cases of TestMainVerdicts.cpp, registered as tidewright_test() registers every test, under
# a CTest of their own, and fails unless CTest gives each case the verdict its suite names.
#   cmake -DCTEST=<ctest> -DTESTS=<the cases' CTest file> -DWORK=<a folder> -P CTestVerdicts.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/CTestTestfile.cmake" "include([==[${TESTS}]==])\n")
execute_process(COMMAND "${CTEST}" --test-dir "${WORK}" --no-tests=error
                OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(wrong "")
set(seen 0)
string(REGEX MATCHALL "Test +#[0-9]+: [A-Za-z]+\\.[A-Za-z]+ [^\n]*" lines "${output}")
foreach(line IN LISTS lines)
  string(REGEX MATCH "Test +#[0-9]+: ([A-Za-z]+)\\.([A-Za-z]+) " ignored "${line}")
  set(expected "${CMAKE_MATCH_1}")
  set(case "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}")
  math(EXPR seen "${seen} + 1")
  if(line MATCHES "[*]Failed|[*]Skipped|[*]Exception|[*]Timeout|Not Run")
    string(REGEX MATCH "[*]([A-Za-z ]+)" got "${line}")
    set(got "${CMAKE_MATCH_1}")
  elseif(line MATCHES " Passed ")
    set(got "Passed")
  else()
    set(got "?")
  endif()
  string(STRIP "${got}" got)
  if(NOT got STREQUAL expected)
    string(APPEND wrong "  ${case}: ${got}\n")
  endif()
endforeach()

if(NOT seen EQUAL 4 OR wrong)
  message(FATAL_ERROR "CTest gave ${seen} of 4 cases, these with the wrong verdict:\n${wrong}\n"
                      "Its output:\n${output}")
endif()
message(STATUS "each of the 4 cases got its verdict")
