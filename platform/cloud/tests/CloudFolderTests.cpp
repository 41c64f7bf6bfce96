// Two installations on one synced folder, with real inotify: one folder object each, reading
// inotify when a test says so, and the notices drained from a manual executor. The last test
// lets the live event loop read inotify by itself.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <tuple>

#include "platform/cloud/CloudFolder.hpp"
#include "platform/cloud/KeyFileName.hpp"
#include "platform/cloud/PropertyListSize.hpp"
#include "platform/cloud/StoredValueFile.hpp"
#include "platform/concurrency/MainExecutor.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/defaults/WarningCapture.hpp"
#include "platform/testing/SmallDisk.hpp"
#include "platform/testing/UnprivilegedUser.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::writeFile;

// "reason keys…" of a notice.
std::string describe(const KeyValueStoreChange& change) {
    // A notice without a reason reads as "no reason". Otherwise the reason's number comes first,
    // then each changed key after a space, so "0 k" is reason 0 with key k and a bare "0" carries
    // no keys.
    const auto reason = changeReason(change);
    std::string text = reason ? std::to_string(*reason) : "no reason";
    for (const auto& key : changedKeys(change)) {
        text += " " + key;
    }
    return text;
}

// One installation: its folder object, one store and what each reported.
struct Installation {
    // Opens with Watching::manually, so inotify is read only when a test calls
    // processPendingEvents, and notices still wait in the executor until it runs. Both observers
    // also append to the shared log under the installation's name, so order across installations
    // can be checked.
    Installation(const fs::path& root, Executor& executor, std::vector<std::string>& log, std::string name)
        : folder(CloudFolder::open(root, executor, CloudFolder::Watching::manually)),
          store(folder->makeStore()) {
        // The lambdas capture this, so an Installation must stay where it was built; the fixture
        // keeps each one behind a unique_ptr.
        storeObservation =
            store->observeExternalChanges([&log, name, this](const KeyValueStoreChange& change) {
                notices.push_back(describe(change));
                log.push_back(name + " store " + describe(change));
            });
        identityObservation = folder->observeIdentityChanges([&log, name, this] {
            ++identityNotices;
            log.push_back(name + " identity");
        });
    }

    std::shared_ptr<CloudFolder> folder;
    std::shared_ptr<KeyValueStore> store;
    std::vector<std::string> notices;
    int identityNotices = 0;
    Subscription storeObservation;
    Subscription identityObservation;
};

class CloudFolderTest : public ::testing::Test {
protected:
    // A subfolder of the temporary directory, so tests can create it, rename it away or put files
    // beside it.
    fs::path root() const { return fs::path(directory.path().toStdString()) / "sync"; }

    // Both installations share one executor and one log. A is opened before B.
    void open() {
        a = std::make_unique<Installation>(root(), executor, log, "A");
        b = std::make_unique<Installation>(root(), executor, log, "B");
    }
    // Both installations read what inotify queued, then the loop turns until idle.
    void settle() {
        // A reads before B, and only then does the executor run, so A's notices reach the log
        // ahead of B's.
        a->folder->processPendingEvents();
        b->folder->processPendingEvents();
        executor.runUntilIdle();
    }
    // Writes a well-formed key file directly, as another program would, bypassing both stores and
    // their limits.
    void writeValue(const std::string& key, const PropertyValue& value) {
        writeFile(root() / keyFileName(key), *encodeStoredValue(value));
    }

    // A file of that size that takes no room on the disk.
    void writeSparse(const std::string& key, off_t size) {
        // ftruncate extends the empty file with a hole, so even 20 MiB costs no blocks; fstatat
        // still reports the full size and reads return zeros.
        const int fd = ::open((root() / keyFileName(key)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    }

    QTemporaryDir directory;
    ManualExecutor executor;
    std::vector<std::string> log;
    std::unique_ptr<Installation> a;
    std::unique_ptr<Installation> b;
};

// Lists every entry, including temporary files, so a test can show that nothing stray was left.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST_F(CloudFolderTest, AWriteReachesTheOtherInstallationAsOneNoticeAndNeverItsWriter) {
    open();
    // set() writes the file and keeps the value in A's map. When A later reads its own inotify
    // event, refreshKey finds the same value and reports no change, so A hears nothing.
    a->store->setData("k", "one");
    EXPECT_TRUE(log.empty()) << "nothing is reported inside the call";
    settle();
    EXPECT_EQ(b->store->data("k"), "one");
    EXPECT_EQ(b->notices, std::vector<std::string>{"0 k"});
    EXPECT_TRUE(a->notices.empty());

    // The file is unlinked and k forgotten in A. B's refreshKey then finds the file absent and
    // reports k again.
    a->store->remove("k");
    settle();
    EXPECT_EQ(b->store->object("k"), std::nullopt);
    EXPECT_EQ(b->notices, (std::vector<std::string>{"0 k", "0 k"}));
    EXPECT_TRUE(a->notices.empty());
}

// B's set() first runs processPendingEvents, which reads A's write and posts "0 k" to B before B
// overwrites the file; settle() then gives A the value from B.
TEST_F(CloudFolderTest, AnOwnWriteOverwrittenByAnotherInstallationIsReported) {
    open();
    a->store->setData("k", "from A");
    b->store->setData("k", "from B"); // B reads A's write first, then overwrites it
    settle();
    EXPECT_EQ(a->store->data("k"), "from B");
    EXPECT_EQ(a->notices, std::vector<std::string>{"0 k"});
    EXPECT_EQ(b->notices, std::vector<std::string>{"0 k"}) << "B saw A's write before its own";
    EXPECT_EQ(b->store->data("k"), "from B");
}

TEST_F(CloudFolderTest, NoticesGoOnlyToObserversOfALiveStoreObject) {
    open();
    // Each extra store links to the folder's store observers through a weak pointer, so a store
    // dropped before the executor runs relays nothing.
    auto second = b->folder->makeStore();
    std::vector<std::string> secondNotices;
    auto observation = second->observeExternalChanges(
        [&](const KeyValueStoreChange& change) { secondNotices.push_back(describe(change)); });
    auto third = b->folder->makeStore();
    a->store->setData("k", "v");
    b->folder->processPendingEvents();
    // third is destroyed and B's first observation ended after the notice was posted but before it
    // is delivered.
    third.reset();
    b->storeObservation.reset();
    executor.runUntilIdle();
    EXPECT_EQ(secondNotices, std::vector<std::string>{"0 k"});
    EXPECT_TRUE(b->notices.empty()) << "an ended observation hears nothing, even of a notice already posted";

    // A write through one store of B changes the folder's shared map at once. B's later inotify
    // event finds the same value, so none of B's stores is told.
    second->setData("other", "v");
    b->folder->processPendingEvents();
    executor.runUntilIdle();
    EXPECT_EQ(secondNotices.size(), 1u) << "stores of one installation never hear each other's writes";
    EXPECT_EQ(b->store->data("other"), "v");
}

// Names that differ from keyFileName(k) by a conflict marker or a suffix are not key file names,
// so neither a running reader nor a newly opened one turns them into keys.
TEST_F(CloudFolderTest, ConflictCopiesAndTemporaryFilesAreInvisible) {
    open();
    const std::string name = keyFileName("k");
    const std::string value = *encodeStoredValue(PropertyValue::data("copy"));
    writeFile(root() / ("k (conflicted copy).kv"), value);
    writeFile(root() / (name.substr(0, name.size() - 3) + ".sync-conflict-20261210-ABC.kv"), value);
    writeFile(root() / (name + ".AbCdEf"), value);
    settle();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(b->store->dictionaryRepresentation().empty());
    // A late installation reads the folder from scratch through rescan, which skips these names
    // too.
    Installation late(root(), executor, log, "C");
    EXPECT_TRUE(late.store->dictionaryRepresentation().empty());
}

TEST_F(CloudFolderTest, ATornFileReadsAsItsBytesUntouchedAndRecoversWhenCompleted) {
    open();
    const std::string complete = *encodeStoredValue(PropertyValue::data("{\"version\":1}"));
    // Half of a valid file fails either the header check or the digest check, so decodeStoredValue
    // returns the raw bytes as data and the store takes them as the value.
    const std::string torn = complete.substr(0, complete.size() / 2);
    writeFile(root() / keyFileName("k"), torn);
    settle();
    EXPECT_EQ(a->store->data("k"), torn);
    EXPECT_EQ(a->notices, std::vector<std::string>{"0 k"});
    EXPECT_EQ(readFile(root() / keyFileName("k")), torn) << "never repaired";

    // The completed file decodes to a value that differs from the torn bytes, so both
    // installations report k again.
    writeFile(root() / keyFileName("k"), complete);
    settle();
    EXPECT_EQ(a->store->data("k"), "{\"version\":1}");
    EXPECT_EQ(b->notices, (std::vector<std::string>{"0 k", "0 k"}));
}

TEST_F(CloudFolderTest, AFolderOfTheMaximumKeysRefusesANewKeyAndReportsItLater) {
    // The files exist before open(), so both installations count them in their first rescan.
    fs::create_directories(root());
    for (std::size_t i = 0; i < CloudFolder::maximumKeys; ++i) {
        writeValue("key" + std::to_string(i), PropertyValue::data("x"));
    }
    open();
    // accepts() sees the count would pass maximumKeys, and refuse() posts the reason-2 notice for
    // a later turn, so nothing is reported inside the call and no file is written.
    a->store->setData("one too many", "x");
    EXPECT_TRUE(a->notices.empty());
    EXPECT_FALSE(fs::exists(root() / keyFileName("one too many")));
    EXPECT_EQ(a->store->object("one too many"), std::nullopt);
    executor.runUntilIdle();
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 one too many"});

    // An existing key adds nothing to the count, so the same full folder takes the write.
    a->store->setData("key7", "replaced"); // the count does not grow
    EXPECT_EQ(a->store->data("key7"), "replaced");
}

TEST_F(CloudFolderTest, KeysWrittenByTheOtherInstallationCountAtWriteTime) {
    open();
    // These files appear after open(), so A knows of them only through queued inotify events;
    // set() drains those through processPendingEvents before accepts() counts the keys.
    for (std::size_t i = 0; i < CloudFolder::maximumKeys; ++i) {
        writeValue("key" + std::to_string(i), PropertyValue::data("x"));
    }
    a->store->setData("late", "x"); // A has not turned its loop since, yet sees the full folder
    executor.runUntilIdle();
    EXPECT_EQ(a->notices.back(), "2 late");
    EXPECT_FALSE(fs::exists(root() / keyFileName("late")));
}

TEST_F(CloudFolderTest, TheByteLimitHoldsToTheByte) {
    // 85 + "\t<key>abc</key>\n" 16 + "\t<data>" 7 + base64 of 786345 bytes 1048460 + "</data>\n" 8
    const auto exactly = PropertyValue::data(std::string(786345, 'x'));
    // 85 + 16 + 7 + 1048460 + 8 adds up to 1048576; the 786345 bytes form 262115 groups of three,
    // each of which becomes four base64 characters.
    ASSERT_EQ(xmlPropertyListSize(PropertyValue::dictionary({{"abc", exactly}})), CloudFolder::maximumBytes);
    open();
    // One byte more adds one more group of four characters, which passes the limit, so the write
    // is refused and reported later.
    a->store->set("abc", PropertyValue::data(std::string(786346, 'x')));
    executor.runUntilIdle();
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 abc"});
    a->store->set("abc", exactly);
    EXPECT_EQ(a->store->object("abc"), exactly);
    // With abc filling the store to the byte, any entry for d adds at least its key's tags, so
    // accepts() refuses it.
    a->store->setData("d", ""); // any other key is one too many bytes
    executor.runUntilIdle();
    EXPECT_EQ(a->notices, (std::vector<std::string>{"2 abc", "2 d"}));
}

TEST_F(CloudFolderTest, RefusesKeysAndValuesItCannotHold) {
    open();
    // Each of these breaks one rule of validKey or isStorable: a 129-byte key (one byte longer
    // than the one accepted below), an empty key, a byte that is not UTF-8, a NaN real and a
    // control character in a string. Each refusal posts its own notice, five in all.
    a->store->setData(std::string(129, 'k'), "x");
    a->store->setData("", "x");
    a->store->setData("\xff", "x");
    a->store->set("n", PropertyValue::real(NAN));
    a->store->set("c", PropertyValue::string("\x01"));
    executor.runUntilIdle();
    EXPECT_EQ(a->notices.size(), 5u);
    EXPECT_TRUE(a->store->dictionaryRepresentation().empty());
    a->store->setData(std::string(128, 'k'), "x");
    EXPECT_EQ(a->store->data(std::string(128, 'k')), "x");
}

TEST_F(CloudFolderTest, AnAccountChangeGivesOneIdentityNoticeThenOneAccountNoticePerStore) {
    fs::create_directories(root());
    // Trailing whitespace is trimmed before hashing, so "first\n" and "first" give the same token.
    writeFile(root() / "account", "first\n");
    open();
    ASSERT_TRUE(a->folder->identityToken());
    EXPECT_EQ(a->folder->identityToken(), b->folder->identityToken());
    // Nothing has changed since open() read the account, so nothing is posted.
    settle();
    EXPECT_TRUE(log.empty()) << "an account that was there at start is no change";

    // Each installation posts its identity notice and then its account notice; A reads before B in
    // settle(), which gives the log order below.
    writeFile(root() / "account", "second");
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"A identity", "A store 3", "B identity", "B store 3"}));
    EXPECT_NE(a->folder->identityToken(), std::nullopt);

    log.clear();
    // Trailing CR and LF are trimmed, so the hash equals that of "second" and readAccount returns
    // an equal token.
    writeFile(root() / "account", "second\r\n");
    settle();
    EXPECT_TRUE(log.empty()) << "the same token written again is no change";

    const auto token = a->folder->identityToken();
    // A missing account file reads as no token, which differs from the last one, so a second
    // identity notice and a second keyless reason-3 notice follow.
    fs::remove(root() / "account");
    settle();
    EXPECT_EQ(a->folder->identityToken(), std::nullopt);
    EXPECT_EQ(a->identityNotices, 2);
    EXPECT_EQ(b->notices, (std::vector<std::string>{"3", "3"}));
    EXPECT_TRUE(token);
}

TEST_F(CloudFolderTest, WithoutAnAccountFileThereIsNoAccount) {
    open();
    EXPECT_EQ(a->folder->identityToken(), std::nullopt);
    // Spaces and a line break trim to nothing, which readAccount treats as no account; the token
    // stays empty and nothing is posted.
    writeFile(root() / "account", " \n");
    settle();
    EXPECT_EQ(a->folder->identityToken(), std::nullopt);
    EXPECT_TRUE(log.empty());
}

TEST_F(CloudFolderTest, AFolderThatGoesAwayDropsItsPostedNotices) {
    open();
    a->store->setData("k", "v");
    // B posts its notice, then its folder is destroyed before the executor runs. The posted task
    // holds only a weak pointer, finds nothing and drops the notice.
    b->folder->processPendingEvents();
    b.reset();
    EXPECT_NO_FATAL_FAILURE(executor.runUntilIdle());
    EXPECT_TRUE(log.empty());
}

TEST(CloudFolderOnAFullDisk, AValueThatCannotBeSavedIsRefusedAndTheKeyFileStaysWhole) {
    const auto disk = testing::SmallDisk::forCurrentTest(64 * 1024);
    // The test is skipped where skipped() says so, and the body does not run where here() is
    // false.
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    ManualExecutor executor;
    const fs::path root = disk.folder() / "sync";
    std::vector<std::string> log;
    Installation installation(root, executor, log, "A");
    // std::tie gives short names that refer to the installation's own members.
    const auto& [folder, store, notices] = std::tie(installation.folder, installation.store, installation.notices);
    store->setData("k", "first");
    const std::string saved = readFile(root / keyFileName("k"));
    ASSERT_EQ(saved, *encodeStoredValue(PropertyValue::data("first")));
    disk.fill();

    testing::WarningCapture warnings;
    // 20000 bytes do not fit on the filled disk, so saveFileAtomically fails: the old file stays,
    // writeRefused is set and refuse() posts reason 2.
    store->setData("k", std::string(20000, 'x'));
    EXPECT_EQ(readFile(root / keyFileName("k")), saved) << "another installation still reads the last value";
    EXPECT_EQ(store->data("k"), "first");
    executor.runUntilIdle();
    EXPECT_EQ(notices, std::vector<std::string>{"2 k"}) << "refused, as a write over the limits is";
    EXPECT_EQ(warnings.containing("No space left on device").size(), 1u);
    // The failed save leaves nothing beside the key file.
    EXPECT_EQ(namesIn(root), std::set<std::string>{keyFileName("k")});
}

TEST_F(CloudFolderTest, AFolderWritableAgainTellsTheInstallationWhoseWriteItRefused) {
    // Needs an unprivileged user, because the permission checks the test relies on do not refuse
    // root.
    const auto user = testing::UnprivilegedUser::forCurrentTest();
    if (user.skipped()) {
        GTEST_SKIP() << user.reason();
    }
    if (!user.here()) {
        return;
    }
    open();
    a->store->setData("k", "one");
    settle();
    b->notices.clear();

    // Each mode change is followed by a settle, so both installations read the folder's IN_ATTRIB
    // event.
    const auto mode = [this](fs::perms perms) {
        fs::permissions(root(), perms);
        settle();
    };
    // Read and search only, so saving a key file in the folder fails with permission denied.
    mode(fs::perms::owner_read | fs::perms::owner_exec);
    testing::WarningCapture warnings;
    a->store->setData("k", "two");
    settle();
    EXPECT_EQ(warnings.containing("Permission denied").size(), 1u);
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 k"});
    EXPECT_EQ(a->store->data("k"), "one");

    // A change that still leaves the folder read-only is no news.
    mode(fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec);
    // writableAgain() still fails the access check, so nothing is posted.
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 k"});

    // IN_ATTRIB on the folder itself, with writeRefused set and write access back, makes A post
    // one keyless reason-0 notice. B refused no write, so its check stops at writeRefused.
    mode(fs::perms::owner_all);
    EXPECT_EQ(a->notices, (std::vector<std::string>{"2 k", "0"})) << "the refused write may go again";
    EXPECT_TRUE(b->notices.empty()) << "B wrote nothing that was refused";

    // Told once: later changes of the folder's mode say nothing more.
    mode(fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(a->notices, (std::vector<std::string>{"2 k", "0"}));
    // The save succeeds and writeRefused is already clear, so no extra notice follows.
    a->store->setData("k", "two");
    settle();
    EXPECT_EQ(b->store->data("k"), "two");
    EXPECT_EQ(a->notices, (std::vector<std::string>{"2 k", "0"}));
}

TEST(CloudFolderOnAFullDisk, TheFirstWriteThatGoesThroughAfterARefusalTellsOfIt) {
    const auto disk = testing::SmallDisk::forCurrentTest(64 * 1024);
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    ManualExecutor executor;
    const fs::path root = disk.folder() / "sync";
    std::vector<std::string> log;
    Installation installation(root, executor, log, "A");
    const auto& [folder, store, notices] = std::tie(installation.folder, installation.store, installation.notices);
    disk.fill();
    testing::WarningCapture warnings;
    store->setData("k", std::string(20000, 'x'));
    executor.runUntilIdle();
    ASSERT_EQ(notices, std::vector<std::string>{"2 k"});

    // Room made without a change to the folder's own attributes: only the next write can tell.
    fs::remove(disk.folder() / "filler");
    // Removing a file beside the folder raises no attribute event on the watched folder, so
    // writeRefused stays set and nothing is posted.
    folder->processPendingEvents();
    executor.runUntilIdle();
    EXPECT_EQ(notices, std::vector<std::string>{"2 k"});
    // The first successful save clears writeRefused and posts the keyless notice.
    store->setData("other", "small");
    executor.runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"2 k", "0"})) << "the refused write may go again";
    // writeRefused is already clear, so this save is silent.
    store->setData("other", "again");
    executor.runUntilIdle();
    EXPECT_EQ(notices, (std::vector<std::string>{"2 k", "0"})) << "told once";
}

TEST_F(CloudFolderTest, NothingInTheFolderSteersAReadOrAWriteOutsideIt) {
    const fs::path outside = fs::path(directory.path().toStdString()) / "outside";
    fs::create_directories(outside);
    fs::create_directories(root());
    writeFile(outside / "victim", *encodeStoredValue(PropertyValue::data("someone else's")));
    writeFile(outside / "their account", "someone\n");
    // Links to a file, to a missing target, to a device and to a folder, plus a FIFO below: none
    // of these is a regular file under a check that does not follow links.
    fs::create_symlink(outside / "victim", root() / keyFileName("to a file"));
    fs::create_symlink(outside / "created", root() / keyFileName("dangling"));
    fs::create_symlink("/dev/zero", root() / keyFileName("device"));
    fs::create_symlink(outside, root() / keyFileName("folder"));
    fs::create_symlink(outside / "their account", root() / "account");
    ASSERT_EQ(::mkfifo((root() / keyFileName("pipe")).c_str(), 0600), 0);
    const std::vector<std::string> keys{"to a file", "dangling", "device", "folder", "pipe"};
    // readFolderFile's fstatat with AT_SYMLINK_NOFOLLOW finds a link or a FIFO, so each reads as
    // absent, and the linked account gives no token.
    open();

    for (const auto& key : keys) {
        EXPECT_EQ(b->store->object(key), std::nullopt) << key << " is no value";
    }
    EXPECT_EQ(b->folder->identityToken(), std::nullopt) << "an account file that is a link is no account";

    // saveFileAtomically with FileLinks::replace puts a regular file in place of each link or FIFO
    // instead of writing through it.
    for (const auto& key : keys) {
        a->store->setData(key, "ours");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root() / keyFileName(key)))) << key;
    }
    settle();
    for (const auto& key : keys) {
        EXPECT_EQ(b->store->data(key), "ours") << key;
    }
    // The target outside is unchanged, and nothing was created where the dangling link pointed.
    EXPECT_EQ(readFile(outside / "victim"), *encodeStoredValue(PropertyValue::data("someone else's")));
    EXPECT_EQ(namesIn(outside), (std::set<std::string>{"victim", "their account"}));
}

TEST(KeyFileSize, AValueThatTheStoreCanHoldFitsTheLargestKeyFileThatIsRead) {
    PropertyValue::Array emptyDictionaries(300, PropertyValue::dictionary({}));
    PropertyValue::Array emptyArrays(300, PropertyValue::array({}));
    PropertyValue::Array flags(300, PropertyValue::boolean(false));
    // The most negative finite double, whose text is long in JSON.
    PropertyValue::Array reals(300, PropertyValue::real(-1.7976931348623157e308));
    PropertyValue::Dictionary entries;
    for (int i = 0; i < 300; ++i) {
        // Each key begins with a quote, which JSON must escape.
        entries.emplace("\"" + std::to_string(i), PropertyValue::dictionary({}));
    }
    // The forms that grow most from the property list to JSON: escaped characters, and small items.
    const PropertyValue values[] = {
        PropertyValue::string(std::string(3000, '"')),
        PropertyValue::string(std::string(3000, '\\')),
        PropertyValue::string(std::string(3000, '\t')),
        PropertyValue::string(""),
        PropertyValue::data(std::string(3000, '\0')),
        PropertyValue::integer(std::numeric_limits<std::int64_t>::min()),
        PropertyValue::date(253402300799.999),
        PropertyValue::boolean(false),
        PropertyValue::array(emptyDictionaries),
        PropertyValue::array(emptyArrays),
        PropertyValue::array(flags),
        PropertyValue::array(reals),
        PropertyValue::dictionary(entries),
        PropertyValue::dictionary({}),
    };
    for (const auto& value : values) {
        const auto entry = xmlPropertyListEntrySize("k", value);
        ASSERT_TRUE(entry);
        // The encoded file must be no larger than the header plus twice the value's XML entry size
        // under key k.
        EXPECT_LE(encodeStoredValue(value)->size(), storedValueHeaderBytes + 2 * *entry)
            << encodeStoredValue(value)->substr(0, 120);
    }
}

TEST_F(CloudFolderTest, ReadingKeepsNoMoreThanTheStoreCanHoldWhateverTheFolderHolds) {
    fs::create_directories(root());
    for (const char* key : {"huge 1", "huge 2", "huge 3"}) {
        writeSparse(key, 20 * 1024 * 1024);
    }
    // Each alone is a key file that a value within the limits can fill; together they are not.
    writeSparse("largest a", CloudFolder::maximumKeyFileBytes);
    writeSparse("largest b", CloudFolder::maximumKeyFileBytes);
    writeValue("small", PropertyValue::data("kept"));
    // rescan reads keys in name order. Each huge file is over the per-file limit and kept as empty
    // data with no bytes counted. largest a takes its full size from maximumReadBytes, largest b
    // no longer fits what is left and reads as empty, and small fits in the remainder.
    open();

    const auto values = b->store->dictionaryRepresentation();
    std::size_t kept = 0;
    for (const auto& [key, value] : values) {
        kept += value.get<PropertyData>()->bytes.size();
    }
    EXPECT_LE(kept, CloudFolder::maximumReadBytes);
    EXPECT_EQ(values.size(), 6u) << "every file stands for its key";
    for (const char* key : {"huge 1", "huge 2", "huge 3", "largest b"}) {
        EXPECT_EQ(b->store->data(key), "") << key << " reads as empty data";
    }
    // The sparse file has no header, so its value is the raw zero bytes.
    EXPECT_EQ(b->store->data("largest a")->size(), CloudFolder::maximumKeyFileBytes);
    EXPECT_EQ(b->store->data("small"), "kept");

    // accepts() refuses while any other kept key is overLimit.
    a->store->setData("small", "new");
    executor.runUntilIdle();
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 small"}) << "a folder over the limits is full";

    for (const char* key : {"huge 1", "huge 2", "huge 3", "largest a", "largest b"}) {
        fs::remove(root() / keyFileName(key));
    }
    // Each removal makes refreshKey forget that key, so no overLimit entry remains and the write
    // goes through.
    settle();
    a->store->setData("small", "new");
    EXPECT_EQ(readFile(root() / keyFileName("small")), *encodeStoredValue(PropertyValue::data("new")));
}

TEST_F(CloudFolderTest, AFolderOfTooManyKeysKeepsTheFirstNamesAndTakesTheRestWhenThereIsRoom) {
    fs::create_directories(root());
    const std::size_t extra = 5;
    // Every name has the same width, so string order is numeric order and the first maximumKeys
    // names are the ones kept.
    for (std::size_t i = 0; i < CloudFolder::maximumKeys + extra; ++i) {
        writeValue("key" + std::to_string(10000 + i), PropertyValue::data("x"));
    }
    open();
    EXPECT_EQ(b->store->dictionaryRepresentation().size(), CloudFolder::maximumKeys);
    EXPECT_EQ(b->store->object("key" + std::to_string(10000 + CloudFolder::maximumKeys)), std::nullopt);
    // tooManyKeys makes accepts() refuse even a key that is already kept.
    a->store->setData("key10000", "replaced");
    executor.runUntilIdle();
    EXPECT_EQ(a->notices, std::vector<std::string>{"2 key10000"}) << "a folder over the limits is full";

    for (std::size_t i = 0; i < extra; ++i) {
        fs::remove(root() / keyFileName("key" + std::to_string(10000 + i)));
    }
    // Each removal is a key event in a folder over the limit, so processPendingEvents rescans. The
    // five names gone make room for the five that were not read, and the count fits again.
    settle();
    EXPECT_EQ(b->store->dictionaryRepresentation().size(), CloudFolder::maximumKeys);
    EXPECT_EQ(b->store->data("key" + std::to_string(10000 + CloudFolder::maximumKeys + extra - 1)), "x");
    // With tooManyKeys clear, a known key can be written again.
    a->store->setData("key10100", "replaced");
    EXPECT_EQ(a->store->data("key10100"), "replaced");

    // One more key for a moment: full while it is there, not after.
    writeValue("key99999", PropertyValue::data("x"));
    // key99999 sorts after every other name: refreshKey sees a new file at the key limit, sets
    // tooManyKeys, and the rescan drops the file while the flag stays set.
    settle();
    a->store->setData("key10100", "again");
    EXPECT_EQ(a->store->data("key10100"), "replaced");
    fs::remove(root() / keyFileName("key99999"));
    // The flag is still set, so this removal also triggers a rescan, which finds maximumKeys names
    // and clears it.
    settle();
    a->store->setData("key10100", "again");
    EXPECT_EQ(a->store->data("key10100"), "again");
}

TEST_F(CloudFolderTest, AFolderReplacedByANewOneIsReadAgainAndWrittenThere) {
    open();
    a->store->setData("old", "v");
    settle();
    const fs::path away = root().string() + " (old)";
    testing::WarningCapture warnings;
    // Renaming the folder raises IN_MOVE_SELF on its watch; each installation drops that watch and
    // watches the nearest folder above instead.
    fs::rename(root(), away);
    settle();
    // synchronize() answers whether the folder is watched, which is false while it is away.
    EXPECT_FALSE(a->store->synchronize()) << "no folder, nothing exchanged";
    EXPECT_EQ(warnings.containing("went away").size(), 2u);

    fs::create_directories(root());
    // Creating the folder raises an event on the ancestor watch. The next read finds no folder
    // watch, watch() succeeds, and the rescan drops old and reads fresh.
    writeValue("fresh", PropertyValue::data("from the new folder"));
    settle();
    EXPECT_TRUE(a->store->synchronize());
    EXPECT_EQ(a->store->data("fresh"), "from the new folder");
    EXPECT_EQ(a->store->object("old"), std::nullopt);
    // One notice lists both keys in set order.
    EXPECT_EQ(a->notices, std::vector<std::string>{"0 fresh old"});
    EXPECT_EQ(warnings.containing("is there: reading it again").size(), 2u);

    a->store->setData("mine", "v");
    settle();
    EXPECT_EQ(b->store->data("mine"), "v");
    EXPECT_EQ(b->notices.back(), "0 mine");
    EXPECT_FALSE(fs::exists(away / keyFileName("mine"))) << "nothing more goes into the folder that went away";

    // A folder back with what was known is still news: its readers were waiting for it.
    fs::rename(root(), away.string() + "2");
    settle();
    fs::rename(away.string() + "2", root());
    const std::size_t before = b->notices.size();
    settle();
    ASSERT_EQ(b->notices.size(), before + 1);
    EXPECT_EQ(b->notices.back(), "0");
}

TEST(CloudFolderIdentityToken, ArchivesAndReadsBackOnlyItsOwnArchive) {
    std::array<std::uint8_t, 32> digest{};
    digest[0] = 0xff;
    const CloudIdentityToken token(digest);
    EXPECT_EQ(CloudIdentityToken::unarchive(token.archive()), token);
    const std::string archive = token.archive();
    // A missing first character, one extra character, the first four characters replaced, and an
    // empty string: none of these reads back as a token.
    EXPECT_EQ(CloudIdentityToken::unarchive(archive.substr(1)), std::nullopt);
    EXPECT_EQ(CloudIdentityToken::unarchive(archive + "x"), std::nullopt);
    EXPECT_EQ(CloudIdentityToken::unarchive("XWID" + archive.substr(4)), std::nullopt);
    EXPECT_EQ(CloudIdentityToken::unarchive(""), std::nullopt);
}

// The live folder reads inotify on the event loop by itself.
class LiveCloudFolderTest : public ::testing::Test {
protected:
    // QCoreApplication keeps argc and argv by reference, so both are static; it exists once for
    // the suite, for the event loops and socket notifiers.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PlatformCloudTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // Turns the event loop until done() holds or a safety limit passes.
    bool runUntil(const std::function<bool()>& done) {
        // A zero-interval timer checks done() on each turn of the loop, and the single-shot safety
        // timer ends the loop after ten seconds; the final done() tells which of the two stopped
        // it.
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
        check.start(0);
        safety.start(10000);
        loop.exec();
        return done();
    }

    static inline QCoreApplication* application = nullptr;
    QTemporaryDir directory;
};

TEST_F(LiveCloudFolderTest, TheEventLoopDeliversTheOtherInstallationsWrite) {
    MainExecutor executor;
    const fs::path root = fs::path(directory.path().toStdString());
    // Opened without a Watching argument, and nothing here calls processPendingEvents, so notices
    // arrive only if the event loop reads inotify by itself.
    auto a = CloudFolder::open(root, executor);
    auto b = CloudFolder::open(root, executor);
    auto storeA = a->makeStore();
    auto storeB = b->makeStore();
    std::vector<std::string> noticesA;
    std::vector<std::string> noticesB;
    auto observeA =
        storeA->observeExternalChanges([&](const auto& change) { noticesA.push_back(describe(change)); });
    auto observeB =
        storeB->observeExternalChanges([&](const auto& change) { noticesB.push_back(describe(change)); });

    storeA->setData("first", "1");
    storeB->setData("second", "2"); // queued behind A's own write in A's inotify
    // Runs until each store has heard one notice, both delivered by MainExecutor on this loop.
    ASSERT_TRUE(runUntil([&] { return !noticesA.empty() && !noticesB.empty(); }));
    EXPECT_EQ(noticesA, std::vector<std::string>{"0 second"});
    EXPECT_EQ(noticesB, std::vector<std::string>{"0 first"}) << "B read A's write when it wrote its own";
    EXPECT_EQ(storeA->data("second"), "2");
}

} // namespace
} // namespace platform
