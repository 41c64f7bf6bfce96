// The small disk as the full-disk tests meet it: run where the machine may mount, skipped with the
// refusal named where it may not (a container's root without CAP_SYS_ADMIN, made here with capsh),
// and a failure on the disk still a failure. Each case runs this executable's own disabled test in
// a child, as a developer's or CI's ctest would.

#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/SmallDisk.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

constexpr const char* capsh = "/sbin/capsh";
constexpr const char* failVariable = "TIDEWRIGHT_SMALL_DISK_TEST_FAILS";
constexpr int capSysAdmin = 21;

// Runs only as the cases below ask: a save that fills the small disk, failing on request.
TEST(SmallDiskProbe, DISABLED_OnTheDisk) {
    const auto disk = SmallDisk::forCurrentTest(16 * 1024);
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    disk.fill();
    EXPECT_EQ(std::getenv(failVariable), nullptr) << "failed on the small disk as asked";
}

struct ProbeRun {
    std::optional<int> status;
    std::string output;
};

ProbeRun runProbe(std::vector<std::string> prefix, std::map<std::string, std::string> environment = {}) {
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    std::vector<std::string> arguments = std::move(prefix);
    const std::vector<std::string> probe{self, "--gtest_filter=SmallDiskProbe.DISABLED_OnTheDisk",
                                         "--gtest_also_run_disabled_tests", "--gtest_color=no"};
    if (arguments.empty()) {
        arguments = probe;
    } else {
        // capsh runs the probe through a shell: each argument quoted.
        std::string command = "exec";
        for (const std::string& argument : probe) {
            command += " '" + argument + "'";
        }
        arguments.insert(arguments.end(), {"--", "-c", command});
    }
    ChildProcess::Options options;
    options.environment = std::move(environment);
    options.pipeStdout = true;
    ChildProcess child(arguments, options);
    ProbeRun run;
    while (const std::optional<std::string> line = child.readLine(std::chrono::minutes(2))) {
        run.output += *line + "\n";
    }
    run.status = child.waitForExit(std::chrono::seconds(30));
    return run;
}

bool hasEffectiveCapability(int capability) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            return (std::stoull(line.substr(7), nullptr, 16) >> capability) & 1;
        }
    }
    return false;
}

TEST(SmallDiskTest, AContainerThatMayNotMountSkipsTheTestAndSaysWhatWasRefused) {
    if (::geteuid() != 0 || ::access(capsh, X_OK) != 0) {
        GTEST_SKIP() << "needs root and capsh to drop the right to mount";
    }
    const ProbeRun run = runProbe({capsh, "--drop=cap_sys_admin"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cannot make a private mount namespace: Operation not permitted"), std::string::npos)
        << run.output;
}

TEST(SmallDiskTest, WhereItMayMountTheTestRunsOnTheDiskAndItsFailureStaysAFailure) {
    if (::geteuid() != 0 || !hasEffectiveCapability(capSysAdmin)) {
        GTEST_SKIP() << "needs root with the right to mount";
    }
    const ProbeRun passing = runProbe({});
    EXPECT_EQ(passing.status, 0) << passing.output;
    EXPECT_NE(passing.output.find("[       OK ]"), std::string::npos) << passing.output;
    EXPECT_EQ(passing.output.find("[  SKIPPED ]"), std::string::npos) << passing.output;

    const ProbeRun failing = runProbe({}, {{failVariable, "1"}});
    EXPECT_NE(failing.status, 0) << failing.output;
    EXPECT_NE(failing.output.find("failed on the small disk as asked"), std::string::npos) << failing.output;
    EXPECT_EQ(failing.output.find("[  SKIPPED ]"), std::string::npos) << failing.output;
}

} // namespace
} // namespace platform::testing
