// The small disk as the full-disk tests meet it: run where the machine may mount, skipped with the
// refusal named where it may not (a container's root without CAP_SYS_ADMIN, made here with capsh, or
// one whose security profile refuses mounts, made with a preloaded mount()), and a failure on the
// disk still a failure. Each case runs this executable's own disabled test in a child, as a
// developer's or CI's ctest would.

#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/SmallDisk.hpp"
#include "platform/testing/TestExit.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

constexpr const char* capsh = "/sbin/capsh";
constexpr const char* failVariable = "TIDEWRIGHT_SMALL_DISK_TEST_FAILS";
// A library that makes every mount() of the process it is preloaded into fail with EACCES.
constexpr const char* refuseMount = TIDEWRIGHT_REFUSE_MOUNT;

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
    // The failure quotes GoogleTest's skip marker, as a failure may: it is still a failure.
    EXPECT_EQ(std::getenv(failVariable), nullptr)
        << "failed on the small disk as asked, not \"[  SKIPPED ]\"";
}

struct ProbeRun {
    std::optional<int> status; // the exit status, when it exited
    std::string output;
};

ProbeRun runCommand(const std::vector<std::string>& arguments,
                    std::map<std::string, std::string> environment = {}) {
    ChildProcess::Options options;
    options.environment = std::move(environment);
    options.pipeStdout = true;
    ChildProcess child(arguments, options);
    ProbeRun run;
    while (const std::optional<std::string> line = child.readLine(std::chrono::minutes(2))) {
        run.output += *line + "\n";
    }
    const std::optional<int> status = child.waitForExit(std::chrono::seconds(30));
    if (status && WIFEXITED(*status)) {
        run.status = WEXITSTATUS(*status);
    }
    return run;
}

// The probe, under the command of `prefix` (capsh) if any.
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
    return runCommand(arguments, std::move(environment));
}

// The probe, skipped by this machine's refusal: it exits as a skip does and names the refusal.
void expectSkippedSaying(const ProbeRun& run, const std::string& refusal) {
    EXPECT_EQ(run.status, skippedExitCode) << run.output;
    EXPECT_NE(run.output.find(refusal), std::string::npos) << "not said: " << refusal << "\n" << run.output;
}

TEST(SmallDiskTest, WithoutTheRightToMountTheTestIsSkippedSayingWhatWasRefused) {
    // Where this process may not mount already, the probe meets that as it is.
    if (const std::optional<std::string> refusal = SmallDisk::refusal()) {
        expectSkippedSaying(runProbe({}), *refusal);
        return;
    }
    if (::access(capsh, X_OK) != 0) {
        GTEST_SKIP() << "needs capsh to take the right to mount away";
    }
    // A container may hold the right to mount but not the right to give up rights.
    const ProbeRun dropping = runCommand(
        {"/bin/sh", "-c", std::string("exec 2>&1; exec ") + capsh + " --drop=cap_sys_admin -- -c 'exit 0'"});
    if (dropping.status != 0) {
        GTEST_SKIP() << "capsh cannot take the right to mount away here:\n" << dropping.output;
    }
    expectSkippedSaying(runProbe({capsh, "--drop=cap_sys_admin"}),
                        "cannot make a private mount namespace: Operation not permitted");
}

// As in a container whose security profile refuses mounts although it holds the right to mount.
TEST(SmallDiskTest, WhereMountsAreRefusedTheTestIsSkippedSayingWhatWasRefused) {
    const std::optional<std::string> refusal = SmallDisk::refusal();
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    // AddressSanitizer wants to be the first library loaded; the preloaded one comes before it.
    const ProbeRun run = runProbe(
        {}, {{"LD_PRELOAD", refuseMount},
             {"ASAN_OPTIONS", std::string(asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"}});
    expectSkippedSaying(run, refusal.value_or("cannot make the mounts private: Permission denied"));
}

TEST(SmallDiskTest, WhereItMayMountTheTestRunsOnTheDiskAndItsFailureStaysAFailure) {
    if (const std::optional<std::string> refusal = SmallDisk::refusal()) {
        GTEST_SKIP() << *refusal;
    }
    const ProbeRun passing = runProbe({});
    EXPECT_EQ(passing.status, 0) << passing.output;
    EXPECT_NE(passing.output.find("[       OK ]"), std::string::npos) << passing.output;

    const ProbeRun failing = runProbe({}, {{failVariable, "1"}});
    EXPECT_EQ(failing.status, 1) << failing.output;
    EXPECT_NE(failing.output.find("failed on the small disk as asked"), std::string::npos) << failing.output;
}

} // namespace
} // namespace platform::testing
