// The autostart login item against temporary configuration folders: what it writes, how the
// effective entry is chosen, and what its failures report.

#include "platform/login/AutostartLoginItem.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/testing/SmallDisk.hpp"
#include "platform/xdg/DesktopEntry.hpp"
#include "platform/xdg/DesktopEntryFile.hpp"
#include "platform/xdg/ExecLine.hpp"

namespace platform {
namespace {

// The file name under autostart/ in every test, passed in as Settings.fileName.
const QString entryName = QStringLiteral("app.corbelthane.tidewright.desktop");

// Every test gets a fresh temporary root holding home for the user's folder, etc-xdg as the only
// system folder, and bin for real executables.
class AutostartLoginItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_TRUE(QDir().mkpath(system()));
        executable = makeExecutable(QStringLiteral("tidewright"));
    }

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString system() const { return root.filePath(QStringLiteral("etc-xdg")); }
    // Must match entryIn(home()): the home folder, then autostart/, then the file name.
    QString userEntry() const { return home() + QStringLiteral("/autostart/") + entryName; }

    // A real executable file, so the entry's program resolves as the running one would.
    QString makeExecutable(const QString& name) {
        const QString path = root.filePath(QStringLiteral("bin/") + name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("bin"))));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // Read, write and execute for the owner only.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    AutostartLoginItem item(std::optional<QString> configHome) const {
        // The search path is empty, so the entries in these tests name their programs by absolute
        // path.
        return AutostartLoginItem(
            {std::move(configHome), {system()}, executable, entryName, QStringLiteral("Tidewright"), {}});
    }
    AutostartLoginItem item() const { return item(home()); }

    void writeSystemEntry(const QByteArray& exec) {
        ASSERT_TRUE(QDir().mkpath(system() + QStringLiteral("/autostart")));
        QFile file(system() + QStringLiteral("/autostart/") + entryName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Opening WriteOnly truncates the file, so each call replaces the previous system entry.
        file.write("[Desktop Entry]\nType=Application\nName=Tidewright\nExec=" + exec + "\n");
    }

    // The user's entry as the desktop's reader sees it; nothing when it is hidden or unreadable.
    std::optional<QStringList> readBack() const {
        // The same steps as status() up to expansion, without resolving the program or comparing
        // it with the executable.
        auto file = xdg::DesktopEntryFile::read(userEntry());
        if (!file) {
            return std::nullopt;
        }
        auto entry = xdg::applicationEntry(*file, entryName, userEntry(), {}, {});
        if (!entry) {
            return std::nullopt;
        }
        auto arguments = xdg::splitExec(entry->exec);
        if (!arguments) {
            return std::nullopt;
        }
        return xdg::expandFieldCodes(*arguments, {});
    }

    // Removed together with everything in it when the fixture is destroyed.
    QTemporaryDir root;
    QString executable;
};

TEST_F(AutostartLoginItemTest, RegisterWritesAnEntryThatStartsThisExecutableAndUnregisterRemovesIt) {
    // Neither a user file nor a system file exists yet.
    EXPECT_EQ(item().status(), loginItemStatus::notRegistered);
    item().registerItem();
    EXPECT_EQ(item().status(), loginItemStatus::enabled);
    EXPECT_EQ(readBack(), QStringList{executable});
    item().registerItem(); // again: still one entry, still enabled
    EXPECT_EQ(item().status(), loginItemStatus::enabled);

    item().unregisterItem();
    // With no system entry, unregistering deletes the user's file; the second call below finds
    // nothing and does not throw.
    EXPECT_FALSE(QFile::exists(userEntry()));
    EXPECT_EQ(item().status(), loginItemStatus::notRegistered);
    item().unregisterItem(); // nothing to remove is no failure
}

TEST_F(AutostartLoginItemTest, ASystemWideEntryIsHiddenByTheUserAndShownAgainOnRegister) {
    // Only a system entry exists, and it starts this executable, so it is the effective one.
    writeSystemEntry(executable.toUtf8());
    EXPECT_EQ(item().status(), loginItemStatus::enabled);

    // Unregistering must write a hidden user entry rather than delete one, since deleting would
    // leave the system entry in effect.
    item().unregisterItem();
    ASSERT_TRUE(QFile::exists(userEntry()));
    auto file = xdg::DesktopEntryFile::read(userEntry());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->boolean(QString::fromLatin1(xdg::desktopEntryGroup), QStringLiteral("Hidden")), true);
    EXPECT_EQ(item().status(), loginItemStatus::notRegistered);

    // Registering overwrites the hidden entry with an Exec line.
    item().registerItem();
    EXPECT_EQ(item().status(), loginItemStatus::enabled);
}

TEST_F(AutostartLoginItemTest, AnEntryCountsOnlyWhenItStartsThisExecutable) {
    const QString other = makeExecutable(QStringLiteral("other"));
    struct Case {
        const char* name;
        QByteArray exec;
        int status;
    };
    // Traces: "this program with arguments" splits into the executable, --hidden and %U, and its
    // first word is this executable, so it is enabled. The open quote fails to split, and the path
    // under /nonexistent cannot be resolved.
    const Case cases[] = {
        {"another program", other.toUtf8(), loginItemStatus::notRegistered},
        {"this program with arguments", executable.toUtf8() + " --hidden %U", loginItemStatus::enabled},
        {"a program that is not there", "/nonexistent/tidewright", loginItemStatus::notRegistered},
        {"an open quote", "\"" + executable.toUtf8(), loginItemStatus::notRegistered},
        {"only a field code", "%U", loginItemStatus::notRegistered},
    };
    for (const Case& c : cases) {
        // The same system file is rewritten for each case, with no user file shadowing it.
        writeSystemEntry(c.exec);
        EXPECT_EQ(item().status(), c.status) << c.name;
    }
}

TEST_F(AutostartLoginItemTest, APathWithBlanksQuotesAndEscapesSurvivesTheEntry) {
    // Every character that the Exec line, the string escapes or the field codes treat specially.
    executable = makeExecutable(QStringLiteral("odd name \"q\" 'a' $HOME `x` \\back %f 100% ;&|<>*?#()~"));
    item().registerItem();
    // readBack must return the single path unchanged, so the quoting, the escaping and the %%
    // doubling all undo exactly.
    EXPECT_EQ(readBack(), QStringList{executable});
    EXPECT_EQ(item().status(), loginItemStatus::enabled);
}

TEST_F(AutostartLoginItemTest, TheEntryTriesItsExecutableAndNamesItsIcon) {
    // TryExec is what makes a session skip the entry once the program is removed.
    const QString odd = makeExecutable(QStringLiteral("odd name \"q\" $HOME \\back %f"));
    for (const QString& path : {executable, odd}) {
        SCOPED_TRACE(path.toStdString());
        // executable is reassigned, so after the loop it names the odd file, which is the one
        // removed below.
        executable = path;
        AutostartLoginItem::Settings settings{
            home(), {system()}, executable, entryName, QStringLiteral("Tidewright"), {}};
        settings.icon = QStringLiteral("app.corbelthane.tidewright");
        AutostartLoginItem(settings).registerItem();

        auto file = xdg::DesktopEntryFile::read(userEntry());
        ASSERT_TRUE(file);
        auto entry = xdg::applicationEntry(*file, entryName, userEntry(), {}, {});
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->tryExec, executable);
        EXPECT_FALSE(entry->tryExecMissing);
        EXPECT_EQ(entry->icon, QStringLiteral("app.corbelthane.tidewright"));
    }

    // With the file gone, the same entry now reports its TryExec program missing.
    ASSERT_TRUE(QFile::remove(executable));
    const auto file = xdg::DesktopEntryFile::read(userEntry());
    ASSERT_TRUE(file);
    const auto entry = xdg::applicationEntry(*file, entryName, userEntry(), {}, {});
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->tryExecMissing);
}

TEST(ExecArgumentValue, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(execArgumentValue(QStringLiteral("/usr/bin/tidewright")),
              QStringLiteral("/usr/bin/tidewright"));
    EXPECT_EQ(execArgumentValue(QStringLiteral("/opt/my app")), QStringLiteral("\"/opt/my app\""));
    // Four backslashes in the expected value: quoting doubles the one, and string escaping doubles
    // both.
    EXPECT_EQ(execArgumentValue(QStringLiteral("/a\\b")), QStringLiteral("\"/a\\\\\\\\b\""));
    // A % alone needs no quotes, only doubling.
    EXPECT_EQ(execArgumentValue(QStringLiteral("/50%")), QStringLiteral("/50%%"));
}

TEST_F(AutostartLoginItemTest, WithoutAConfigurationFolderTheItemIsNotFound) {
    // With no configHome, status reports notFound and both writing calls throw.
    const AutostartLoginItem noFolder = item(std::nullopt);
    EXPECT_EQ(noFolder.status(), loginItemStatus::notFound);
    EXPECT_THROW(noFolder.registerItem(), LoginItemError);
    EXPECT_THROW(noFolder.unregisterItem(), LoginItemError);
}

TEST_F(AutostartLoginItemTest, AWriteThatFailsIsReportedAndChangesNothing) {
    // A file where the folder should be: refused even for root, which CI runs as.
    QFile blocker(home() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // mkpath fails on the blocking file, so no user entry is made.
    EXPECT_THROW(item().registerItem(), LoginItemError);
    EXPECT_EQ(item().status(), loginItemStatus::notRegistered);

    writeSystemEntry(executable.toUtf8());
    // Unregistering over the system entry also needs the folder, so it throws too.
    EXPECT_THROW(item().unregisterItem(), LoginItemError);
    EXPECT_EQ(item().status(), loginItemStatus::enabled); // the system-wide entry still starts us
}

TEST(AutostartLoginItemOnAFullDisk, AnEntryThatCannotBeWrittenIsReportedAndTheOldOneStays) {
    // A 64 KiB disk for this test; the test is skipped where the disk cannot be made.
    const auto disk = testing::SmallDisk::forCurrentTest(64 * 1024);
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    // The system folder lives on the ordinary temporary disk; only the user's folder is on the
    // small one.
    QTemporaryDir system;
    ASSERT_TRUE(QDir().mkpath(system.filePath(QStringLiteral("autostart"))));
    QFile systemEntry(system.filePath(QStringLiteral("autostart/") + entryName));
    ASSERT_TRUE(systemEntry.open(QIODevice::WriteOnly));
    systemEntry.write("[Desktop Entry]\nType=Application\nName=Tidewright\nExec=/bin/true\n");
    systemEntry.close();
    const QString home = QString::fromStdString((disk.folder() / "config").string());
    // The entries start /bin/true, which is also the executable, so status is enabled from either
    // entry.
    const AutostartLoginItem item({home, {system.path()}, QStringLiteral("/bin/true"), entryName,
                                   QStringLiteral("Tidewright"), {}});
    item.registerItem();
    const QString entry = home + QStringLiteral("/autostart/") + entryName;
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    // The disk is filled only after the user's entry has been written.
    disk.fill();

    // Unregistering over a system-wide entry writes a hidden entry, which no longer fits.
    try {
        item.unregisterItem();
        ADD_FAILURE() << "the failed write went unreported";
    } catch (const LoginItemError& error) {
        // The message must carry the system's no-space reason.
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The user's entry keeps its old bytes and still starts the executable.
    EXPECT_EQ(written.readAll(), before);
    EXPECT_EQ(item.status(), loginItemStatus::enabled);
    // QDir::Hidden also lists dot files, so a leftover temporary file of any name would show up
    // here.
    EXPECT_EQ(QDir(home + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{entryName})
        << "no temporary file is left behind";
}

} // namespace
} // namespace platform
