# Shared build settings, applied per target rather than per directory.

add_library(tidewright_defaults INTERFACE)
target_compile_options(tidewright_defaults INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wsuggest-override
  # Geometry must compute the same on every machine: no fused multiply-add, never fast-math.
  -ffp-contract=off)

if(TIDEWRIGHT_SANITIZE)
  target_compile_options(tidewright_defaults INTERFACE
    -fsanitize=${TIDEWRIGHT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(tidewright_defaults INTERFACE -fsanitize=${TIDEWRIGHT_SANITIZE})
endif()

# tidewright_sanitizer_suppressions(<executable>)
# Under ThreadSanitizer, builds the one suppression file (cmake/ThreadSanitizer.supp) into an
# executable; every test gets it through tidewright_test(), the program by this call.
set(TIDEWRIGHT_TSAN_SUPPRESSION_FILE ${CMAKE_CURRENT_LIST_DIR}/ThreadSanitizer.supp)
if(TIDEWRIGHT_SANITIZE MATCHES "thread")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TIDEWRIGHT_TSAN_SUPPRESSION_FILE})
  file(READ ${TIDEWRIGHT_TSAN_SUPPRESSION_FILE} TIDEWRIGHT_TSAN_SUPPRESSIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ThreadSanitizerSuppressions.cpp.in
                 ${CMAKE_BINARY_DIR}/ThreadSanitizerSuppressions.cpp @ONLY)
  add_library(tidewright_tsan_suppressions OBJECT ${CMAKE_BINARY_DIR}/ThreadSanitizerSuppressions.cpp)
  target_link_libraries(tidewright_tsan_suppressions PRIVATE tidewright_defaults)
endif()
function(tidewright_sanitizer_suppressions name)
  if(TARGET tidewright_tsan_suppressions)
    target_link_libraries(${name} PRIVATE tidewright_tsan_suppressions)
  endif()
endfunction()

# Strict Qt settings for every target that links Qt.
add_library(tidewright_qt_defaults INTERFACE)
target_compile_definitions(tidewright_qt_defaults INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_FOREACH
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The exit status by which a test executable says that the cases it ran skipped and none failed
# (platform/testing/main/TestMain.cpp).
set(TIDEWRIGHT_TEST_SKIPPED_EXIT_CODE 77)

# tidewright_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [APART <variable>])
# One GoogleTest executable per module, its cases registered with CTest one by one. Discovery runs
# at test time so that building never starts a test binary (nor an X server). A case counts as
# skipped by its exit status alone: GoogleTest's discovery gives every case a skip pattern that
# CTest lets win over a failure, so a failing case that printed GoogleTest's skip marker (in an
# expectation's text, in a child's output it quotes) would read as skipped; the registration drops it.
# APART: the cases are left out of this build's tests; <variable> is set to the CTest file that
# registers them, for a check that runs them under a CTest of its own.
set(TIDEWRIGHT_TEST_REGISTRATION ${CMAKE_CURRENT_LIST_DIR}/TidewrightTestRegistration.cmake)
function(tidewright_test name)
  cmake_parse_arguments(ARG "" "APART" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock PlatformTestingMain tidewright_defaults)
  tidewright_sanitizer_suppressions(${name})
  set(props SKIP_RETURN_CODE ${TIDEWRIGHT_TEST_SKIPPED_EXIT_CODE})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(executable "$<TARGET_FILE:${name}>")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS \"${executable}\")
  if(NOT EXISTS \"${base}_tests.cmake\" OR
     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"${executable}\" OR
     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    include([==[${TIDEWRIGHT_TEST_REGISTRATION}]==])
    tidewright_register_cases(
      DISCOVERY [==[${_GOOGLETEST_DISCOVER_TESTS_SCRIPT}]==]
      EXECUTABLE [==[${executable}]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      PROPERTIES [==[${props}]==]
      LIST [==[${name}_TESTS]==]
      FILE [==[${base}_tests.cmake]==])
  endif()
  include(\"${base}_tests.cmake\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  if(ARG_APART)
    set(${ARG_APART} "${base}_include.cmake" PARENT_SCOPE)
  else()
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  endif()
endfunction()
