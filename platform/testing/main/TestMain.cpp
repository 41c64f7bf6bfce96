// The main of every test executable that has none of its own: GoogleTest's, except that a run whose
// cases skipped and none failed exits with a status of its own (TestExit.hpp).

#include "platform/testing/TestExit.hpp"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return platform::testing::runAllTests();
}
