#pragma once
// Runs the current GoogleTest case again in a child process (under a wrapper such as unshare or
// setpriv), for tests that need what this process cannot give them: a mount namespace, another user.

#include "platform/testing/ChildProcess.hpp"

#include <string>
#include <vector>

namespace platform::testing {

// This executable, as the child runs it.
std::string selfExecutable();

struct CurrentTestRun {
    // The child's standard output.
    std::string output;
    // The child skipped the case; told by its exit status alone, as a failing run's output may quote
    // the skip marker.
    bool skipped = false;
};

// Runs `wrapper` followed by this executable filtered to the current case. A child that failed,
// ended otherwise or did not run the case adds a failure to the current case, naming `where`
// ("on the small disk") and quoting the child's output.
CurrentTestRun runCurrentTestInChild(const std::vector<std::string>& wrapper, ChildProcess::Options options,
                                     const std::string& where);

} // namespace platform::testing
