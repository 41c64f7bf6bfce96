#pragma once
// How a test executable's run ends, for those that run one (CTest, a test that runs its own
// executable in a child).

namespace platform::testing {

// The exit status of a run whose cases skipped and none failed (set by the build, which tells
// CTest the same number). A run that failed exits with 1, one that passed with 0.
inline constexpr int skippedExitCode = TIDEWRIGHT_TEST_SKIPPED_EXIT_CODE;

// Runs the cases GoogleTest was initialised with; the exit status for main() to return, as above.
// For a test executable with a main of its own; every other one gets it from PlatformTestingMain.
int runAllTests();

} // namespace platform::testing
