#include "platform/testing/TestExit.hpp"

#include <gtest/gtest.h>

namespace platform::testing {

// CTest takes this status, and nothing the cases print, as the sign of a skip: a failure whose
// output quotes GoogleTest's skip marker still reads as a failure.
int runAllTests() {
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.failed_test_count() == 0 && run.skipped_test_count() > 0) {
        return skippedExitCode;
    }
    return result;
}

} // namespace platform::testing
