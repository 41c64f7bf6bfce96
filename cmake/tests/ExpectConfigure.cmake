# Configures the small project that takes the update addresses with one case's addresses, and
# checks that it is refused with the given words, or taken when none are given.
#   cmake -D ADDRESSES=<initial cache> -D BINARY=<folder> -D GENERATOR=<name> [-D REFUSAL=<words>]
#         -P ExpectConfigure.cmake
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -C "${ADDRESSES}" -G "${GENERATOR}" -S "${CMAKE_CURRENT_LIST_DIR}/addresses"
          -B "${BINARY}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${BINARY}")

if("${REFUSAL}" STREQUAL "")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Refused, though it should be taken:\n${errors}")
  endif()
else()
  if(result EQUAL 0)
    message(FATAL_ERROR "Taken, though it should be refused with \"${REFUSAL}\"")
  endif()
  # CMake wraps a message's lines where it likes.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${errors}")
  string(FIND "${said}" "${REFUSAL}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Refused, but not with \"${REFUSAL}\":\n${errors}")
  endif()
endif()
