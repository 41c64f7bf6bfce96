#include "platform/testing/SmallDisk.hpp"

#include "platform/testing/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform::testing {

namespace {

// Set in the child: the folder to mount the tmpfs on.
constexpr const char* folderVariable = "TIDEWRIGHT_SMALL_DISK";
constexpr const char* unshare = "/usr/bin/unshare";

std::string currentTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name();
}

std::string selfExecutable() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace

SmallDisk SmallDisk::forCurrentTest(std::size_t bytes) {
    SmallDisk disk;
    if (const char* folder = std::getenv(folderVariable)) {
        disk.folder_ = folder;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            disk.reason_ = std::string("cannot mount a tmpfs in the private mount namespace: ") +
                           std::strerror(errno);
            return disk;
        }
        disk.here_ = true;
        return disk;
    }
    if (::geteuid() != 0) {
        disk.reason_ = "a private tmpfs needs root";
        return disk;
    }
    if (::access(unshare, X_OK) != 0) {
        disk.reason_ = std::string(unshare) + " is missing";
        return disk;
    }
    char folderTemplate[] = "/tmp/tidewright-small-disk-XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) {
        ADD_FAILURE() << "cannot make a folder for the small disk: " << std::strerror(errno);
        return disk;
    }
    disk.folder_ = folderTemplate;

    std::string output;
    std::optional<int> status;
    try {
        ChildProcess::Options options;
        options.environment[folderVariable] = disk.folder_.string();
        options.pipeStdout = true;
        ChildProcess child({unshare, "--mount", "--propagation", "private", selfExecutable(),
                            "--gtest_filter=" + currentTestName(), "--gtest_color=no"},
                           options);
        while (const std::optional<std::string> line = child.readLine(std::chrono::minutes(2))) {
            output += *line + "\n";
        }
        status = child.waitForExit(std::chrono::seconds(30));
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot run the test on a small disk: " << error.what();
    }
    std::error_code ignored;
    std::filesystem::remove_all(disk.folder_, ignored);

    if (output.find("[  SKIPPED ]") != std::string::npos && status == 0) {
        disk.reason_ = "skipped on the small disk:\n" + output;
    } else if (status != 0 || output.find("[       OK ]") == std::string::npos) {
        ADD_FAILURE() << "on the small disk (exit status "
                      << (status ? std::to_string(*status) : std::string("none")) << "):\n"
                      << output;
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
