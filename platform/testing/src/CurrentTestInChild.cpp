/*
 * Reruns the gtest test now running in a child process of this same executable, optionally behind
 * a wrapper command, and reports the outcome to the parent test. runCurrentTestInChild builds the
 * argument list from the wrapper, the executable read from /proc/self/exe and a filter naming the
 * current test. It then collects the child's piped standard output and turns its wait status into
 * a skip, a failure or a pass.
 */
#include "platform/testing/CurrentTestInChild.hpp"

#include "platform/testing/TestExit.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace platform::testing {

namespace {

// Dereferences the test info unchecked, so it may only be called while a test is running.
std::string currentTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

// A child's wait status, as a reader wants it.
std::string howItEnded(const std::optional<int>& status) {
    if (!status) {
        return "did not end";
    }
    if (WIFEXITED(*status)) {
        return "exit status " + std::to_string(WEXITSTATUS(*status));
    }
    if (WIFSIGNALED(*status)) {
        return "killed by signal " + std::to_string(WTERMSIG(*status));
    }
    return "wait status " + std::to_string(*status);
}

} // namespace

std::string selfExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

CurrentTestRun runCurrentTestInChild(const std::vector<std::string>& wrapper, ChildProcess::Options options,
                                     const std::string& where) {
    CurrentTestRun run;
    std::vector<std::string> arguments = wrapper;
    arguments.insert(arguments.end(), {selfExecutable(), "--gtest_filter=" + currentTestName(),
                                       "--gtest_also_run_disabled_tests", "--gtest_color=no"});
    options.pipeStdout = true;
    std::optional<int> status;
    try {
        ChildProcess child(arguments, std::move(options));
        while (const std::optional<std::string> line = child.readLine(std::chrono::minutes(2))) {
            run.output += *line + "\n";
        }
        status = child.waitForExit(std::chrono::seconds(30));
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot run the test " << where << ": " << error.what();
        return run;
    }
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == skippedExitCode) {
        run.skipped = true;
    } else if (status != 0 || run.output.find("[       OK ]") == std::string::npos) {
        ADD_FAILURE() << where << " (" << howItEnded(status) << "):\n" << run.output;
    }
    return run;
}

} // namespace platform::testing
