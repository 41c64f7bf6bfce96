#pragma once
// A disk of a few kilobytes for tests of what a full disk does to a save: a tmpfs mounted in a
// private mount namespace. The test runs again in a child process under `unshare --mount`; the
// child mounts the tmpfs, which nobody else sees and which goes away with it. Needs root with the
// right to mount (a container's root may lack it: the test is then skipped, saying what was refused).
//
//   const auto disk = platform::testing::SmallDisk::forCurrentTest(64 * 1024);
//   if (disk.skipped()) GTEST_SKIP() << disk.reason();
//   if (!disk.here()) return; // the child ran the test; its failures are this test's
//   ... the test, on disk.folder() ...

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace platform::testing {

class SmallDisk {
public:
    // In the test's process: runs the current test in the child and adds the child's failures to
    // it. In the child: mounts a tmpfs of `bytes` on the folder the test's process made for it.
    static SmallDisk forCurrentTest(std::size_t bytes);

    // True in the child: the tmpfs is mounted and the test goes on there.
    bool here() const { return here_; }
    // True where this machine cannot do it (not root, no unshare, a namespace or mount refused);
    // reason() says why. Any other trouble making the disk fails the test.
    bool skipped() const { return !reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Why this machine cannot give a test a small disk (what a test that asks for one is skipped
    // with), or nothing where it can: the same probe as forCurrentTest(). Trouble other than a
    // refusal fails the current test. REQUIRES: not in the child.
    static std::optional<std::string> refusal();

    // Fills what is left of the disk with one file of zeros, `name` in the folder.
    void fill(const std::string& name = "filler") const;

private:
    bool here_ = false;
    std::string reason_;
    std::filesystem::path folder_;
};

} // namespace platform::testing
