// Cases that a check runs under a CTest of its own (CTestVerdicts.cmake): each suite's name is the
// verdict CTest must give its cases, whatever they print.

#include <gtest/gtest.h>

#include <iostream>

namespace {

TEST(Failed, AfterPrintingTheSkipMarker) {
    std::cout << "[  SKIPPED ] in a child's output, quoted\n";
    ADD_FAILURE() << "expected no \"[  SKIPPED ]\"";
}

TEST(Failed, WhenItSkipsAfterAFailure) {
    ADD_FAILURE() << "failed first";
    GTEST_SKIP() << "then skipped";
}

TEST(Skipped, WhenItSkips) {
    GTEST_SKIP() << "nothing here to run on";
}

TEST(Passed, AfterPrintingTheSkipMarker) {
    std::cout << "[  SKIPPED ] in a child's output, quoted\n";
}

} // namespace
