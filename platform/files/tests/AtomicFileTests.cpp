// Saves on a real file system: a tmpfs that the test fills to the last byte, real symbolic links,
// and the permissions a save leaves.

#include "platform/files/AtomicFile.hpp"

#include "platform/testing/SmallDisk.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so the saved contents compare byte for byte.
std::string contents(const fs::path& path) {
    std::ifstream input(path, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

void put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Every entry's name in the folder, so a test can see that no temporary file was left beside the
// saved one.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

// stat follows links, so these are the final file's permission bits.
mode_t permissionsOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

class AtomicFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder of its own; mkdtemp fills in the XXXXXX, and TearDown removes
    // the folder with all it holds.
    void SetUp() override {
        char folderTemplate[] = "/tmp/tidewright-atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(folderTemplate), nullptr);
        root = folderTemplate;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// The 64 KiB disk takes the 5000-byte file. After fill() a 20000-byte save cannot fit, so it must
// fail with the reason, leave settings.json as it was and leave no temporary file.
TEST(AtomicFileOnAFullDisk, FailsWithTheReasonAndLeavesTheOldFileWhole) {
    const auto disk = testing::SmallDisk::forCurrentTest(64 * 1024);
    // The test is skipped with disk.reason() when skipped() holds, and it returns without any
    // check when here() is false.
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    const fs::path file = disk.folder() / "settings.json";
    const std::string old(5000, 'o');
    ASSERT_EQ(saveFileAtomically(file, old), std::nullopt);
    disk.fill();

    const auto failure = saveFileAtomically(file, std::string(20000, 'n'));
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("No space left on device"), std::string::npos) << *failure;
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(names(disk.folder()), (std::set<std::string>{"settings.json", "filler"}))
        << "no temporary file is left behind";

    // Removing the filler frees room, which shows that the failed save left nothing behind to
    // block the next one.
    fs::remove(disk.folder() / "filler");
    EXPECT_EQ(saveFileAtomically(file, "new"), std::nullopt) << "room again: the next save goes through";
    EXPECT_EQ(contents(file), "new");
}

// Three links could steer a write outside: to a file, to nothing, and to a folder. With replace,
// each becomes a plain file that holds "ours", and outside keeps only victim, unchanged.
TEST_F(AtomicFileTest, ReplacingALinkNeverWritesOrCreatesWhereItPoints) {
    const fs::path folder = root / "synced";
    const fs::path outside = root / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    put(outside / "victim", "theirs");
    fs::create_symlink(outside / "victim", folder / "to-file.kv");
    fs::create_symlink(outside / "absent", folder / "dangling.kv");
    fs::create_symlink(outside, folder / "to-folder.kv");

    for (const char* name : {"to-file.kv", "dangling.kv", "to-folder.kv"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(saveFileAtomically(folder / name, "ours", {.links = FileLinks::replace}), std::nullopt);
        EXPECT_FALSE(fs::is_symlink(folder / name));
        EXPECT_EQ(contents(folder / name), "ours");
    }
    EXPECT_EQ(contents(outside / "victim"), "theirs");
    EXPECT_EQ(names(outside), std::set<std::string>{"victim"});
}

// second-hop.json points to config/standard.json, which points relatively to
// ../dotfiles/standard.json. Following both hops must resolve the relative link against config,
// rewrite the dotfiles entry and leave both links in place.
TEST_F(AtomicFileTest, FollowingALinkSavesBesideItsTargetAndKeepsTheLink) {
    fs::create_directories(root / "dotfiles");
    fs::create_directories(root / "config");
    put(root / "dotfiles" / "standard.json", "old");
    fs::create_symlink("../dotfiles/standard.json", root / "config" / "standard.json");
    fs::create_symlink(root / "config" / "standard.json", root / "config" / "second-hop.json");

    ASSERT_EQ(saveFileAtomically(root / "config" / "second-hop.json", "new"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(root / "config" / "standard.json"));
    EXPECT_TRUE(fs::is_symlink(root / "config" / "second-hop.json"));
    EXPECT_EQ(contents(root / "dotfiles" / "standard.json"), "new");
    EXPECT_EQ(names(root / "dotfiles"), std::set<std::string>{"standard.json"});
}

// Under umask 0077 an explicit 0600 is kept exactly. Under umask 0022 a new file gets 0666 & ~0022
// = 0644. After a chmod to 0640, a second save keeps 0640 from the replaced file instead of using
// the umask.
TEST_F(AtomicFileTest, GivenPermissionsAreExactOtherwiseTheReplacedFilesAreKept) {
    const ::mode_t umask = ::umask(0077);
    ASSERT_EQ(saveFileAtomically(root / "private", "x", {.permissions = 0600}), std::nullopt);
    EXPECT_EQ(permissionsOf(root / "private"), 0600u);
    ::umask(0022);
    ASSERT_EQ(saveFileAtomically(root / "entry", "x"), std::nullopt);
    EXPECT_EQ(permissionsOf(root / "entry"), 0644u);
    fs::permissions(root / "entry", fs::perms(0640));
    ASSERT_EQ(saveFileAtomically(root / "entry", "y"), std::nullopt);
    EXPECT_EQ(permissionsOf(root / "entry"), 0640u);
    ::umask(umask);
}

// Opening root/missing fails with ENOENT, so the answer carries strerror's text, and no folder is
// created.
TEST_F(AtomicFileTest, AMissingFolderIsAFailureNotACrash) {
    const auto failure = saveFileAtomically(root / "missing" / "file", "x");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("No such file or directory"), std::string::npos) << *failure;
    EXPECT_FALSE(fs::exists(root / "missing"));
}

} // namespace
} // namespace platform
