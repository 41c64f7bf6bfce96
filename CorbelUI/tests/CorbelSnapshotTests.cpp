/*
 * Tests CorbelSnapshot's argument queries on built argument lists and on the running process. It
 * also tests its defaults suite in a temporary folder: the suite starts empty, other suites stay
 * as they were, and bad names or an unwritable folder end the process.
 */
#include "corbel/ui/CorbelSnapshot.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/xdg/BaseDirectories.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using corbel::CorbelSnapshot;

QStringList line(std::initializer_list<const char*> arguments) {
    // The program path comes first, as in QCoreApplication::arguments(), so every case checks
    // arguments after it.
    QStringList list{QStringLiteral("/usr/bin/tidewright")};
    for (const char* argument : arguments) {
        list.append(QString::fromUtf8(argument));
    }
    return list;
}

TEST(CorbelSnapshotArgumentsTest, RequestIsAnExactCaseSensitivePrefix) {
    struct Case {
        QStringList arguments;
        bool requested;
    };
    const Case cases[] = {
        {line({}), false},
        {line({"--snapshot-"}), true},
        {line({"--snapshot-state", "welcome"}), true},
        {line({"-v", "--snapshot-menu"}), true},
        {line({"-snapshot-state"}), false},
        {line({"--Snapshot-state"}), false},
        {line({"x--snapshot-state"}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorbelSnapshot::isRequested(c.arguments), c.requested)
            << c.arguments.join(u' ').toStdString();
    }
}

TEST(CorbelSnapshotArgumentsTest, ValueIsTheArgumentAfterTheFirstMatch) {
    const QString option = QStringLiteral("--snapshot-state");
    // The first match's value is the second "--snapshot-state", an option itself.
    EXPECT_EQ(CorbelSnapshot::value(line({"--snapshot-state", "--snapshot-state", "many"}), option), option);
    EXPECT_EQ(CorbelSnapshot::value(line({"--snapshot-state", "menu"}), option), QStringLiteral("menu"));
    EXPECT_EQ(CorbelSnapshot::value(line({"--snapshot-state"}), option), std::nullopt);
    // The option must match an argument whole; a longer argument with the option as its prefix is
    // not a match.
    EXPECT_EQ(CorbelSnapshot::value(line({"--snapshot-statex", "menu"}), option), std::nullopt);
    EXPECT_TRUE(CorbelSnapshot::hasArgument(line({"--snapshot-menu"}), QStringLiteral("--snapshot-menu")));
    // hasArgument also compares whole arguments.
    EXPECT_FALSE(CorbelSnapshot::hasArgument(line({"--snapshot-menu2"}), QStringLiteral("--snapshot-menu")));
}

TEST(CorbelSnapshotArgumentsTest, ProcessFormsReadTheRunningApplicationsArguments) {
    // The kit's test executable is started without snapshot arguments.
    EXPECT_FALSE(CorbelSnapshot::isRequested());
    EXPECT_EQ(CorbelSnapshot::value(QStringLiteral("--snapshot-state")), std::nullopt);
}

class CorbelSnapshotDefaultsTest : public ::testing::Test {
protected:
    // The temporary folder and everything written under it are removed when the fixture is
    // destroyed.
    std::filesystem::path root() const { return directory.path().toStdString(); }
    // Only home and configHome are set; every defaults path in these tests lies under them.
    platform::xdg::BaseDirectoryVariables folders() const {
        platform::xdg::BaseDirectoryVariables variables;
        variables.home = (root() / "home").string();
        variables.configHome = (root() / "config").string();
        return variables;
    }

    QTemporaryDir directory;
    platform::ManualExecutor executor;
};

TEST_F(CorbelSnapshotDefaultsTest, TheSuiteStartsEmptyAndLeavesOtherSuitesAlone) {
    // The test expects the suite file under configHome in a "tidewright" folder, named after the
    // suite.
    const std::filesystem::path suite = root() / "config" / "tidewright" / "snapshot.json";
    const std::filesystem::path standard = root() / "config" / "tidewright" / "standard.json";
    {
        // Both writers go out of scope at the end of the block, before CorbelSnapshot::defaults
        // reads or wipes the suite.
        platform::UserDefaults earlier(suite, executor);
        earlier.setString("tidewright.welcomePresentation.v1", "presented");
        platform::UserDefaults own(standard, executor);
        own.setString("kept", "yes");
    }
    const std::unique_ptr<platform::UserDefaults> defaults =
        CorbelSnapshot::defaults(QStringLiteral("snapshot"), folders(), executor);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->file(), suite);
    EXPECT_TRUE(defaults->dictionaryRepresentation().empty());
    // A separate reader of the same file also sees nothing, so the wipe reached the disk.
    EXPECT_TRUE(platform::UserDefaults(suite, executor).dictionaryRepresentation().empty())
        << "emptied on disk too, before any turn of the loop";
    // The standard suite's value survives.
    EXPECT_EQ(platform::UserDefaults(standard, executor).string("kept"), "yes");
}

using CorbelSnapshotDefaultsDeathTest = CorbelSnapshotDefaultsTest;

TEST_F(CorbelSnapshotDefaultsDeathTest, ASuiteThatCannotBeMadeStopsTheProcess) {
    // Forked from this process, so that the child's death leaves the fixture's folder to the
    // parent to remove (a re-executed child would make a folder of its own and leave it behind).
    GTEST_FLAG_SET(death_test_style, "fast");
    // Empty, "..", a name with a slash, and "standard" each die with the message about making the
    // suite.
    for (const char* name : {"", "..", "a/b", "standard"}) {
        EXPECT_DEATH(CorbelSnapshot::defaults(QString::fromUtf8(name), folders(), executor),
                     "cannot make the defaults suite")
            << name;
    }
    // The configuration folder's place is taken by a file.
    platform::testing::writeFile(root() / "config", "a file");
    EXPECT_DEATH(CorbelSnapshot::defaults(QStringLiteral("snapshot"), folders(), executor),
                 "cannot write the defaults suite");
}

} // namespace
