#include "platform/testing/SmallDisk.hpp"

#include "platform/testing/CurrentTestInChild.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

namespace platform::testing {

namespace {

// Set in the child: the folder to mount the tmpfs on.
constexpr const char* folderVariable = "TIDEWRIGHT_SMALL_DISK";
constexpr const char* unshare = "/usr/bin/unshare";

// A container's root, say, may be denied mount namespaces or mounts: then this machine cannot give
// the test a small disk, which says nothing of the code under test.
bool refused(int error) {
    return error == EPERM || error == EACCES;
}

std::string tmpfsOptions(std::size_t bytes) {
    return "size=" + std::to_string(bytes) + ",mode=0700";
}

struct ProbeFailure {
    std::string step;
    int error = 0;
};

// Does in a forked probe what the child under `unshare --mount --propagation private` will do, so
// that a refusal is known by its errno, not guessed from a failed child. The probe's namespace, and
// its mount with it, go away when it exits.
std::optional<ProbeFailure> probeSmallDisk(const std::filesystem::path& folder, const std::string& options) {
    static constexpr const char* steps[] = {"make a private mount namespace", "make the mounts private",
                                            "mount a tmpfs"};
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return ProbeFailure{"make a pipe for the probe", errno};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        return ProbeFailure{"fork a probe", error};
    }
    if (pid == 0) {
        // Nothing but system calls between fork and _exit: the test process may run threads.
        const auto fail = [&](int step) {
            const int report[2] = {step, errno};
            [[maybe_unused]] const ssize_t written = ::write(channel[1], report, sizeof report);
            ::_exit(1);
        };
        if (::unshare(CLONE_NEWNS) != 0) {
            fail(0);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            fail(1);
        }
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            fail(2);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    int report[2] = {0, 0};
    ssize_t count = 0;
    do {
        count = ::read(channel[0], report, sizeof report);
    } while (count < 0 && errno == EINTR);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (count == static_cast<ssize_t>(sizeof report) && report[0] >= 0 && report[0] < 3) {
        return ProbeFailure{steps[report[0]], report[1]};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return ProbeFailure{"run the probe", ECHILD};
    }
    return std::nullopt;
}

// What the probe says of this machine: an empty refusal where it gives a small disk.
struct Probed {
    std::string refusal;
    bool troubled = false; // trouble other than a refusal, added to the test's failures
};

// Probes on a folder of its own, which it removes; folder, when given, is set to a fresh one.
Probed probeMachine(std::size_t bytes, std::filesystem::path* folder) {
    if (::geteuid() != 0) {
        return {"a private tmpfs needs root"};
    }
    if (::access(unshare, X_OK) != 0) {
        return {std::string(unshare) + " is missing"};
    }
    char folderTemplate[] = "/tmp/tidewright-small-disk-XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) {
        ADD_FAILURE() << "cannot make a folder for the small disk: " << std::strerror(errno);
        return {{}, true};
    }
    const std::filesystem::path made = folderTemplate;
    const std::optional<ProbeFailure> probe = probeSmallDisk(made, tmpfsOptions(bytes));
    if (probe || !folder) {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    } else {
        *folder = made;
    }
    if (!probe) {
        return {};
    }
    const std::string what = "cannot " + probe->step + ": " + std::strerror(probe->error);
    if (refused(probe->error)) {
        return {"this machine refuses a small disk: " + what};
    }
    ADD_FAILURE() << what;
    return {{}, true};
}

} // namespace

std::optional<std::string> SmallDisk::refusal() {
    Probed probed = probeMachine(4096, nullptr);
    if (probed.refusal.empty()) {
        return std::nullopt;
    }
    return std::move(probed.refusal);
}

SmallDisk SmallDisk::forCurrentTest(std::size_t bytes) {
    SmallDisk disk;
    if (const char* folder = std::getenv(folderVariable)) {
        disk.folder_ = folder;
        if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, tmpfsOptions(bytes).c_str()) != 0) {
            const int error = errno;
            const std::string what =
                std::string("cannot mount a tmpfs in the private mount namespace: ") + std::strerror(error);
            if (refused(error)) {
                disk.reason_ = what;
            } else {
                ADD_FAILURE() << what;
            }
            return disk;
        }
        disk.here_ = true;
        return disk;
    }
    Probed probed = probeMachine(bytes, &disk.folder_);
    if (probed.troubled || !probed.refusal.empty()) {
        disk.reason_ = std::move(probed.refusal);
        return disk;
    }

    ChildProcess::Options options;
    options.environment[folderVariable] = disk.folder_.string();
    const CurrentTestRun run =
        runCurrentTestInChild({unshare, "--mount", "--propagation", "private"}, options, "on the small disk");
    std::error_code ignored;
    std::filesystem::remove_all(disk.folder_, ignored);
    if (run.skipped) {
        disk.reason_ = "skipped on the small disk:\n" + run.output;
    }
    return disk;
}

void SmallDisk::fill(const std::string& name) const {
    const int fd = ::open((folder_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string zeros(4096, '\0');
    ssize_t count = 0;
    do {
        count = ::write(fd, zeros.data(), zeros.size());
    } while (count > 0 || (count < 0 && errno == EINTR));
    const int error = errno;
    ::close(fd);
    EXPECT_EQ(error, ENOSPC) << "the disk should be full";
}

} // namespace platform::testing
