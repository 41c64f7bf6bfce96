#pragma once
// Runs the current test as an ordinary user, for tests of folders without write permission, which
// root ignores. Under root the test runs again in a child process as the user nobody (setpriv);
// under any other user it simply goes on.
//
//   const auto user = platform::testing::OrdinaryUser::forCurrentTest();
//   if (user.skipped()) GTEST_SKIP() << user.reason();
//   if (!user.here()) return; // the child ran the test; its failures are this test's
//   ... the test, which makes its folders itself ...

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/testing/ChildProcess.hpp"

namespace platform::testing {

class OrdinaryUser {
public:
    static OrdinaryUser forCurrentTest() {
        OrdinaryUser user;
        if (::geteuid() != 0) {
            user.here_ = true;
            return user;
        }
        if (std::getenv(childVariable) != nullptr) {
            ADD_FAILURE() << "still root in the child meant to run as nobody";
            return user;
        }
        if (::access(setpriv, X_OK) != 0) {
            user.reason_ = std::string(setpriv) + " is missing";
            return user;
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        // A build under root's home, say: nobody could not even start the test.
        if (!reachable(self)) {
            user.reason_ = "nobody cannot run " + self.string();
            return user;
        }

        std::string output;
        std::optional<int> status;
        try {
            ChildProcess::Options options;
            options.environment[childVariable] = "1";
            // Nothing of root's: the child's temporary folders and home are its own.
            options.environment["TMPDIR"] = "/tmp";
            options.environment["HOME"] = "/nonexistent";
            options.environment["XDG_RUNTIME_DIR"] = "";
            options.pipeStdout = true;
            ChildProcess child({setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", self.string(),
                                "--gtest_filter=" + name, "--gtest_also_run_disabled_tests",
                                "--gtest_color=no"},
                               options);
            while (const std::optional<std::string> line = child.readLine(std::chrono::minutes(1))) {
                output += *line + "\n";
            }
            status = child.waitForExit(std::chrono::seconds(30));
        } catch (const std::exception& failure) {
            ADD_FAILURE() << "cannot run the test as nobody: " << failure.what();
            return user;
        }
        if (output.find("[  SKIPPED ]") != std::string::npos && status == 0) {
            user.reason_ = "skipped as nobody:\n" + output;
        } else if (status != 0 || output.find("[       OK ]") == std::string::npos) {
            ADD_FAILURE() << "as nobody (wait status "
                          << (status ? std::to_string(*status) : std::string("none")) << "):\n"
                          << output;
        }
        return user;
    }

    // True where the test goes on: in the child, or when not root in the first place.
    bool here() const { return here_; }
    bool skipped() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    // Whether others may run the file and pass through every folder above it.
    static bool reachable(const std::filesystem::path& file) {
        struct stat status {};
        if (file.empty() || ::stat(file.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
            return false;
        }
        for (std::filesystem::path folder = file.parent_path(); folder != folder.root_path();
             folder = folder.parent_path()) {
            if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) {
                return false;
            }
        }
        return true;
    }

    static constexpr const char* childVariable = "TIDEWRIGHT_ORDINARY_USER";
    static constexpr const char* setpriv = "/usr/bin/setpriv";

    bool here_ = false;
    std::string reason_;
};

} // namespace platform::testing
