#include "platform/testing/UnprivilegedUser.hpp"

#include "platform/testing/CurrentTestInChild.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace platform::testing {

namespace {

// Set in the child, so that it runs the test instead of starting another child.
constexpr const char* childVariable = "TIDEWRIGHT_UNPRIVILEGED_CHILD";
constexpr const char* setpriv = "/usr/bin/setpriv";
constexpr const char* userName = "nobody";

// Whether the user can run the executable at all (a build folder under root's home cannot be):
// asked in a forked probe that takes the user's identity, as the child will. The errno of the
// refusal; 0 when it can.
int probeExecutable(const std::string& executable, uid_t uid, gid_t gid) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return errno;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int error = errno;
        ::close(channel[0]);
        ::close(channel[1]);
        return error;
    }
    if (pid == 0) {
        // Nothing but system calls between fork and _exit: the test process may run threads.
        int error = 0;
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0 ||
            ::syscall(SYS_setresuid, uid, uid, uid) != 0 || ::access(executable.c_str(), X_OK) != 0) {
            error = errno;
        }
        [[maybe_unused]] const ssize_t written = ::write(channel[1], &error, sizeof error);
        ::_exit(0);
    }
    ::close(channel[1]);
    int error = ECHILD;
    ssize_t count = 0;
    do {
        count = ::read(channel[0], &error, sizeof error);
    } while (count < 0 && errno == EINTR);
    ::close(channel[0]);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return count == static_cast<ssize_t>(sizeof error) ? error : ECHILD;
}

// Whether this process's access ignores file modes: the capabilities to override them, which root
// has unless a container dropped them.
bool overridesFileModes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0) {
            const unsigned long long effective = std::stoull(line.substr(7), nullptr, 16);
            constexpr unsigned long long dacOverride = 1ULL << 1;
            constexpr unsigned long long dacReadSearch = 1ULL << 2;
            return (effective & (dacOverride | dacReadSearch)) != 0;
        }
    }
    return true;
}

} // namespace

UnprivilegedUser UnprivilegedUser::forCurrentTest() {
    UnprivilegedUser user;
    if (std::getenv(childVariable) != nullptr) {
        if (::geteuid() == 0) {
            ADD_FAILURE() << "the child meant to run without root's rights runs as root";
            return user;
        }
        user.here_ = true;
        return user;
    }
    // A root without the capabilities that override modes (a container's, say) is refused as any
    // user is.
    if (::geteuid() != 0 || !overridesFileModes()) {
        user.here_ = true;
        return user;
    }
    const passwd* entry = ::getpwnam(userName);
    if (entry == nullptr || entry->pw_uid == 0) {
        user.reason_ = std::string("this machine has no user \"") + userName + "\" to run the test as";
        return user;
    }
    const uid_t uid = entry->pw_uid;
    const gid_t gid = entry->pw_gid;
    if (::access(setpriv, X_OK) != 0) {
        user.reason_ = std::string(setpriv) + " is missing";
        return user;
    }
    const std::string executable = selfExecutable();
    if (const int error = probeExecutable(executable, uid, gid); error != 0) {
        user.reason_ = std::string("the user \"") + userName + "\" cannot run " + executable + ": " +
                       std::strerror(error);
        return user;
    }

    ChildProcess::Options options;
    options.environment[childVariable] = "1";
    // Nothing of root's: the child's temporary folders and home are its own.
    options.environment["TMPDIR"] = "/tmp";
    options.environment["HOME"] = "/nonexistent";
    options.environment["XDG_RUNTIME_DIR"] = "";
    const CurrentTestRun run = runCurrentTestInChild(
        {setpriv, "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups",
         "--no-new-privs", "--"},
        options, std::string("as \"") + userName + "\"");
    if (run.skipped) {
        user.reason_ = std::string("skipped as \"") + userName + "\":\n" + run.output;
    }
    return user;
}

} // namespace platform::testing
