// User defaults over a real file in a temporary folder, driven by a manual executor.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/testing/UnprivilegedUser.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/defaults/WarningCapture.hpp"
#include "platform/testing/SmallDisk.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::readFile;
using testing::writeFile;

// Each test gets a fresh QTemporaryDir, which is removed along with the fixture, and a
// ManualExecutor whose posted jobs run only when a test calls runUntilIdle. That lets the tests
// choose when the deferred saves happen. The store file sits one folder down, in tidewright, so a
// test can delete and remake that folder between cases.
class UserDefaultsTest : public ::testing::Test {
protected:
    fs::path folder() const { return fs::path(directory.path().toStdString()); }
    fs::path file() const { return folder() / "tidewright" / "standard.json"; }
    // Lists every entry beside the store file, sorted by name. "standard.json" sorts before any
    // name that extends it, such as a damaged copy's, which is why the tests below can index the
    // result.
    std::vector<std::string> siblings() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir directory;
    ManualExecutor executor;
};

// One instance writes the values and another reads them, so each type must come back through the
// file itself and not from memory. That includes a negative date with a fraction and a nested
// dictionary. The count of 7 shows that no other key was added.
TEST_F(UserDefaultsTest, EveryTypeSurvivesARestart) {
    const PropertyValue nested = PropertyValue::dictionary({
        {"list", PropertyValue::array({PropertyValue::real(-0.5), PropertyValue::boolean(true)})},
        {"when", PropertyValue::date(1700000000.125)},
    });
    {
        UserDefaults defaults(file(), executor);
        ASSERT_TRUE(defaults.setData("data", std::string("\x00\x01", 2)));
        ASSERT_TRUE(defaults.setString("string", "text"));
        ASSERT_TRUE(defaults.set("integer", PropertyValue::integer(-42)));
        ASSERT_TRUE(defaults.set("real", PropertyValue::real(1.0 / 3.0)));
        ASSERT_TRUE(defaults.set("bool", PropertyValue::boolean(true)));
        ASSERT_TRUE(defaults.set("date", PropertyValue::date(-86400.5)));
        ASSERT_TRUE(defaults.set("nested", nested));
        // The posted save runs here, while the instance is still alive.
        executor.runUntilIdle();
    }
    UserDefaults reopened(file(), executor);
    EXPECT_EQ(reopened.data("data"), std::string("\x00\x01", 2));
    EXPECT_EQ(reopened.string("string"), "text");
    EXPECT_EQ(reopened.object("integer"), PropertyValue::integer(-42));
    EXPECT_EQ(reopened.object("real"), PropertyValue::real(1.0 / 3.0));
    EXPECT_EQ(reopened.object("bool"), PropertyValue::boolean(true));
    EXPECT_EQ(reopened.date("date"), PropertyDate{-86400.5});
    EXPECT_EQ(reopened.object("nested"), nested);
    EXPECT_EQ(reopened.dictionaryRepresentation().size(), 7u);
}

// A stored string read as data or as a date answers nullopt rather than a converted value. A key
// that was never set answers nullopt from object too.
TEST_F(UserDefaultsTest, TypedReadsAnswerNothingForAnotherType) {
    UserDefaults defaults(file(), executor);
    defaults.setString("key", "text");
    EXPECT_EQ(defaults.data("key"), std::nullopt);
    EXPECT_EQ(defaults.date("key"), std::nullopt);
    EXPECT_EQ(defaults.string("key"), "text");
    EXPECT_EQ(defaults.object("missing"), std::nullopt);
}

TEST_F(UserDefaultsTest, WritesOncePerTurnWithMode0600AndAtDestruction) {
    {
        UserDefaults defaults(file(), executor);
        defaults.setString("a", "1");
        defaults.setString("b", "2");
        defaults.remove("b");
        EXPECT_FALSE(fs::exists(file())) << "nothing is written inside the call";
        // Three changes, one of them undoing another, leave exactly one pending job, so all the
        // saves of one turn are merged into a single write.
        EXPECT_EQ(executor.pendingJobs(), 1u);
        executor.runUntilIdle();
        ASSERT_TRUE(fs::exists(file()));
        struct stat status {};
        ASSERT_EQ(stat(file().c_str(), &status), 0);
        // Only the permission bits are compared; masking with 0777 drops the file-type bits of
        // st_mode.
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        // This change comes after the save, and the scope ends before the executor runs again.
        defaults.setString("c", "3");
        // Destroyed before the loop turns: the destructor writes.
    }
    // The one job run here is the save posted for "c", run after its instance is gone. That "c" is
    // on disk below comes from the destructor's write, not from this job.
    EXPECT_EQ(executor.runUntilIdle(), 1u) << "the posted write outlives the defaults and does nothing";
    UserDefaults reopened(file(), executor);
    EXPECT_EQ(reopened.string("a"), "1");
    EXPECT_EQ(reopened.object("b"), std::nullopt);
    EXPECT_EQ(reopened.string("c"), "3");
    EXPECT_EQ(siblings(), std::vector<std::string>{"standard.json"}) << "no temporary file is left";
}

// Each refused set answers false and leaves the key as it was. NaN and infinity cannot be stored,
// and neither can a value or a key that is a lone 0xff byte. Afterwards synchronize still answers
// true.
TEST_F(UserDefaultsTest, RefusesValuesThatCannotBeStoredAndKeepsTheOldOne) {
    UserDefaults defaults(file(), executor);
    defaults.set("key", PropertyValue::integer(1));
    EXPECT_FALSE(defaults.set("key", PropertyValue::real(std::nan(""))));
    EXPECT_FALSE(defaults.set("key", PropertyValue::date(INFINITY)));
    EXPECT_FALSE(defaults.setString("key", "\xff"));
    EXPECT_FALSE(defaults.setString("\xff", "text"));
    EXPECT_EQ(defaults.object("key"), PropertyValue::integer(1));
    EXPECT_TRUE(defaults.synchronize());
}

// Each moved aside and said to be, with the reason the log gives: a file of a later version is
// not called damaged, whatever else it holds.
TEST_F(UserDefaultsTest, ADamagedFileIsMovedAsideNeverOverwrittenAndSaidToBeWithItsReason) {
    using Reason = SetAsideFile::Reason;
    // Each case pairs a file text with the reason the store must give when it moves that file
    // aside. Malformed JSON, a non-object, and a version that is missing, not a number or zero all
    // count as notTheFormat. Version 2 holding entries instead of values, and the largest unsigned
    // 64-bit number, still count as newerVersion.
    const struct {
        std::string text;
        Reason reason;
    } damaged[] = {
        {"", Reason::notTheFormat},
        {"{\"version\": 1, \"values\": {\"a\": {\"string\": \"x\"}", Reason::notTheFormat},
        {R"({"values": {}})", Reason::notTheFormat},
        {"[1, 2]", Reason::notTheFormat},
        {R"({"version": "2", "values": {}})", Reason::notTheFormat},
        {R"({"version": 0, "values": {}})", Reason::notTheFormat},
        {R"({"version": 2, "values": {}})", Reason::newerVersion},
        {R"({"version": 2, "entries": [1]})", Reason::newerVersion},
        {R"({"version": 18446744073709551615})", Reason::newerVersion},
    };
    for (const auto& [text, reason] : damaged) {
        // Removing and remaking the folder gives each case an empty folder, so siblings() sees
        // only what that case leaves.
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        writeFile(file(), text);
        testing::WarningCapture warnings;
        {
            UserDefaults defaults(file(), executor);
            EXPECT_TRUE(defaults.dictionaryRepresentation().empty()) << text;
            // By the end of construction the file has already been renamed. The only sibling is
            // the copy, and setAside() must give that path and the case's reason.
            const auto names = siblings();
            ASSERT_EQ(names.size(), 1u) << text;
            EXPECT_EQ(defaults.setAside(),
                      (SetAsideFile{.copy = file().parent_path() / names[0], .reason = reason}))
                << text;
            const bool newer = reason == Reason::newerVersion;
            // Exactly one of the two warnings appears for each case, and the reason picks which
            // one. A newer version is never logged as a file that does not parse.
            EXPECT_EQ(warnings.containing("was written by a newer version: moved to").size(), newer ? 1u : 0u)
                << text;
            EXPECT_EQ(warnings.containing("does not parse: moved to").size(), newer ? 0u : 1u) << text;
            // A fresh value and a drained executor write a new standard.json beside the copy.
            defaults.setString("fresh", "value");
            executor.runUntilIdle();
        }
        const auto names = siblings();
        ASSERT_EQ(names.size(), 2u) << text;
        EXPECT_EQ(names[0], "standard.json");
        // rfind with position 0 tests for a prefix. Sorting puts the copy, whose name extends
        // standard.json, second.
        EXPECT_EQ(names[1].rfind("standard.json.damaged-", 0), 0u) << names[1];
        EXPECT_EQ(readFile(file().parent_path() / names[1]), text) << "the damaged file is kept as it was";
        UserDefaults reopened(file(), executor);
        EXPECT_EQ(reopened.string("fresh"), "value") << text;
        EXPECT_EQ(reopened.setAside(), std::nullopt) << "the file saved since reads: " << text;
    }
    fs::remove_all(file().parent_path());
    EXPECT_EQ(UserDefaults(file(), executor).setAside(), std::nullopt) << "no file at all";
}

// A file a newer version wrote, or a hand edit: one value of a type tag not known here, one of a
// known tag with a body of the wrong type, one bare value, beside values that read well.
TEST_F(UserDefaultsTest, AValueThatDoesNotDecodeSpoilsNoOtherAndKeepsItsTextThroughSaves) {
    // The rule is a JSON document stored as data, which is why it appears as base64 in the file
    // below. The three texts after it are values the store cannot read: an unknown tag, a known
    // tag whose integer is fractional, and an object whose quotes and brackets inside strings must
    // not end the value.
    const std::string rule = R"({"rules":[{"action":"center","app":"org.example.Editor"}],"version":1})";
    const std::string ruleKey = "tidewright.preference.cache.offline.tidewright.preference.v1.rule.ab12";
    const std::string unknownTag = R"({"uuid": "6C1E0F9A-2B7D-4E1C-9A55-3D1B0C2E7F10"})";
    const std::string wrongType = R"({"integer": 1.5})";
    const std::string tricky = R"({"note" : "a \"}\" b, [c]", "n": [1, {"x": null}]})";
    fs::create_directories(file().parent_path());
    const QByteArray ruleBase64 = QByteArray::fromStdString(rule).toBase64();
    const std::string lines[] = {
        R"("tidewright.preference.writer": {"string": "writer-1"})",
        R"("tidewright.installation": )" + unknownTag,
        R"("tidewright.welcomePresentation.v1": {"string": "presented"})",
        R"("count": )" + wrongType,
        R"("caf\u00e9": )" + tricky,
        R"("bare": 7)",
        "\"" + ruleKey + R"(": {"data": ")" + ruleBase64.toStdString() + "\"}",
    };
    std::string text = "{\n  \"version\": 1,\n  \"values\": {\n";
    for (const std::string& line : lines) {
        // Every line except the last gets a trailing comma, the last being found by its address.
        // The result is valid JSON in an indented layout that the store does not reproduce when it
        // saves.
        text += "    " + line + (&line == &lines[std::size(lines) - 1] ? "\n" : ",\n");
    }
    writeFile(file(), text + "  }\n}\n");

    testing::WarningCapture warnings;
    {
        UserDefaults defaults(file(), executor);
        EXPECT_EQ(defaults.string("tidewright.preference.writer"), "writer-1");
        EXPECT_EQ(defaults.string("tidewright.welcomePresentation.v1"), "presented");
        EXPECT_EQ(defaults.data(ruleKey), rule);
        EXPECT_EQ(defaults.object("tidewright.installation"), std::nullopt);
        EXPECT_EQ(defaults.object("count"), std::nullopt);
        // Only the three decoded values are listed. The four unreadable keys are left out here,
        // but, as checked below, not dropped from the file.
        EXPECT_EQ(defaults.dictionaryRepresentation().size(), 3u) << "the values not read are not listed";

        const auto named = warnings.containing("values not read");
        ASSERT_EQ(named.size(), 1u);
        // All four unread keys appear in one warning, quoted, comma-separated and in byte order.
        EXPECT_NE(named[0].find(R"("bare", "café", "count", "tidewright.installation")"), std::string::npos)
            << named[0];
        EXPECT_TRUE(warnings.containing("does not parse").empty());

        defaults.setString("fresh", "value");
        executor.runUntilIdle();
    }
    EXPECT_EQ(siblings(), std::vector<std::string>{"standard.json"}) << "nothing was moved aside";
    const std::string saved = readFile(file());
    // The text of each unread value is written back unchanged inside the new save, even though the
    // store lays out everything around it in its own way. The bare number comes back compact, as
    // "bare":7.
    for (const std::string& text : {unknownTag, wrongType, tricky}) {
        EXPECT_NE(saved.find(text), std::string::npos) << "lost " << text << " in " << saved;
    }
    EXPECT_NE(saved.find(R"("bare":7)"), std::string::npos) << saved;

    // Read again after that save, then the program's own use of two of the keys replaces them.
    {
        UserDefaults reopened(file(), executor);
        EXPECT_EQ(reopened.string("fresh"), "value");
        EXPECT_EQ(reopened.data(ruleKey), rule);
        // Setting count to a readable integer and removing bare replace the texts held for those
        // keys, so neither old text survives this save. The unknown tag, which nothing touched, is
        // still kept.
        EXPECT_TRUE(reopened.set("count", PropertyValue::integer(2)));
        reopened.remove("bare");
        EXPECT_TRUE(reopened.synchronize());
    }
    const std::string replaced = readFile(file());
    EXPECT_EQ(replaced.find(wrongType), std::string::npos) << replaced;
    EXPECT_EQ(replaced.find("\"bare\""), std::string::npos) << replaced;
    EXPECT_NE(replaced.find(unknownTag), std::string::npos) << replaced;
    UserDefaults last(file(), executor);
    EXPECT_EQ(last.object("count"), PropertyValue::integer(2));

    // removeAll writes at once. The empty suite is compact, with values before version, and no
    // unread text is left in it.
    ASSERT_TRUE(last.removeAll());
    EXPECT_EQ(readFile(file()), R"({"values":{},"version":1})") << "emptied, the values not read too";
}

// The value's own text is found whatever the file's layout around it.
TEST_F(UserDefaultsTest, AnUnreadValueKeepsItsOwnTextInAnyLayout) {
    // Each case gives the whole file text and the exact text that must follow "b": after a save,
    // so only keeping the value's own text passes. The cases are: a byte order mark with CRLF and
    // tabs, which must still be accepted; duplicated keys, including a second values object; and a
    // 30-digit number.
    const struct {
        const char* name;
        std::string file;
        std::string kept;
    } cases[] = {
        {"compact", R"({"version":1,"values":{"a":{"string":"s"},"b":{"x":[1,2]}}})", R"({"x":[1,2]})"},
        {"byte order mark, tabs and CRLF",
         "\xEF\xBB\xBF{\r\n\t\"values\" :\t{ \"b\" :\r\n\t[ true , \"\\\\\" ] }, \"version\": 1 }\r\n",
         "[ true , \"\\\\\" ]"},
        {"a key given twice keeps its last value",
         R"({"values":{"b":{"x":1},"b":{"y":2}},"version":1,"values":{"b":{"z":3}}})", R"({"z":3})"},
        // Past 64 bits: the parser holds it as a double, whose text would lose digits.
        {"values before and after",
         R"({"values":{"a":{"integer":1},"b":123456789012345678901234567890,"c":{"integer":1}},"version":1})",
         "123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        writeFile(file(), c.file);
        {
            UserDefaults defaults(file(), executor);
            EXPECT_EQ(defaults.object("b"), std::nullopt);
            defaults.setString("fresh", "value");
            ASSERT_TRUE(defaults.synchronize());
        }
        const std::string saved = readFile(file());
        // The kept text is looked up right after "b": with no space. So the store writes its own
        // compact layout around the value, while spaces inside the value survive.
        EXPECT_NE(saved.find("\"b\":" + c.kept), std::string::npos) << saved;
        EXPECT_EQ(UserDefaults(file(), executor).string("fresh"), "value") << "the file still parses";
    }
}

// A value nested deeper than any stack (a hand edit, another program's write) beside the writer,
// the welcome's state and a cached rule: the program starts, reads the others and keeps that
// value's text, byte for byte, like any value it cannot read.
TEST_F(UserDefaultsTest, AValueNestedBeyondAnyStackIsNotReadAndKeepsItsText) {
    const std::string rule = R"({"rules":[{"action":"maximize","app":"org.example.Editor"}],"version":1})";
    const std::string ruleKey = "tidewright.preference.cache.offline.tidewright.preference.v1.rule.ab12";
    // At this depth the arrays text is 400000 bytes. The objects text is 1200001 bytes: five bytes
    // to open each level and one to close it, plus the 0.
    const std::size_t depth = 200000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
    for (std::size_t level = 0; level < depth; ++level) {
        objects += R"({"a":)";
    }
    objects += "0" + std::string(depth, '}');
    const struct {
        const char* name;
        std::string text;
    } deepValues[] = {
        {"bare arrays", arrays},
        {"an array value of arrays", R"({"array":)" + arrays + "}"},
        {"objects", objects},
    };
    // Each case puts the deep value first in values, so the readable keys that follow it are found
    // only if the store gets past it.
    for (const auto& deep : deepValues) {
        SCOPED_TRACE(deep.name);
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        writeFile(file(), R"({"values":{"tidewright.deep":)" + deep.text +
                              R"(,"tidewright.preference.writer":{"string":"writer-1"},)"
                              R"("tidewright.welcomePresentation.v1":{"string":"presented"},)" +
                              "\"" + ruleKey + R"(":{"data":")" +
                              QByteArray::fromStdString(rule).toBase64().toStdString() +
                              R"("}},"version":1})");

        testing::WarningCapture warnings;
        {
            UserDefaults defaults(file(), executor);
            EXPECT_EQ(defaults.string("tidewright.preference.writer"), "writer-1");
            EXPECT_EQ(defaults.string("tidewright.welcomePresentation.v1"), "presented");
            EXPECT_EQ(defaults.data(ruleKey), rule);
            EXPECT_EQ(defaults.object("tidewright.deep"), std::nullopt);
            // The warning names the deep key. The absence of any "does not parse" warning shows
            // the file was not treated as damaged.
            const auto named = warnings.containing("values not read");
            ASSERT_EQ(named.size(), 1u);
            EXPECT_NE(named[0].find(R"(: "tidewright.deep")"), std::string::npos) << named[0];
            EXPECT_TRUE(warnings.containing("does not parse").empty());

            defaults.setString("fresh", "value");
            executor.runUntilIdle();
        }
        EXPECT_EQ(siblings(), std::vector<std::string>{"standard.json"}) << "nothing was moved aside";
        // Not printed on failure: the text is some hundred kilobytes.
        EXPECT_TRUE(readFile(file()).find("\"tidewright.deep\":" + deep.text + ",") != std::string::npos);

        UserDefaults reopened(file(), executor);
        EXPECT_EQ(reopened.string("fresh"), "value");
        EXPECT_EQ(reopened.string("tidewright.preference.writer"), "writer-1");
        EXPECT_EQ(reopened.object("tidewright.deep"), std::nullopt);
    }
}

// Root ignores a folder's permissions: this runs as an ordinary user.
TEST(UserDefaultsInAFolderWithoutWritePermission, SaysSoUntilALaterChangeOrTheLastSaveSucceeds) {
    // The test skips with the helper's reason when it cannot run as an ordinary user. It returns
    // at once when the helper says the body does not run here.
    const auto user = testing::UnprivilegedUser::forCurrentTest();
    if (user.skipped()) {
        GTEST_SKIP() << user.reason();
    }
    if (!user.here()) {
        return;
    }
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const fs::path folder = fs::path(directory.path().toStdString()) / "tidewright";
    const fs::path file = folder / "standard.json";
    ManualExecutor executor;
    // lock leaves the folder readable and searchable but not writable. The existing file can still
    // be read, while no entry in the folder can be created, removed or renamed.
    const auto lock = [&] {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    };
    const auto unlock = [&] {
        fs::permissions(folder, fs::perms::owner_all);
    };
    {
        UserDefaults defaults(file, executor);
        defaults.setString("writer", "w");
        ASSERT_TRUE(defaults.synchronize());
    }
    // The file as first saved, compared against later to show that nothing overwrote it while the
    // folder was locked.
    const std::string before = readFile(file);

    // The log says when what was held lands: once per refusal, the destructor's save included.
    testing::WarningCapture log;
    // Counts the info lines announcing that held changes finally reached this file.
    const auto landed = [&] { return log.infoContaining(file.string() + " saved at last").size(); };
    std::vector<bool> heard;
    {
        UserDefaults defaults(file, executor);
        // heard records every value the observer is given, in order.
        const auto subscription =
            defaults.observeSaveFailing([&](const bool& failing) { heard.push_back(failing); });
        lock();
        defaults.setString("rule", "one");
        executor.runUntilIdle();
        EXPECT_TRUE(defaults.saveFailing());
        EXPECT_EQ(readFile(file), before);
        // A second change while the folder is locked is refused too, and is held together with the
        // first.
        defaults.setString("rule", "two");
        executor.runUntilIdle();
        EXPECT_EQ(heard, std::vector<bool>{true}) << "a second refusal tells nobody again";

        unlock();
        // Unlocking alone writes nothing. Only the next save, prompted by another change, writes
        // the held rule with it, clears the failure and passes false to the observer.
        EXPECT_TRUE(defaults.saveFailing()) << "nothing was saved yet";
        EXPECT_EQ(landed(), 0u);
        defaults.setString("other", "x");
        executor.runUntilIdle();
        EXPECT_FALSE(defaults.saveFailing());
        EXPECT_EQ(heard, (std::vector<bool>{true, false}));
        EXPECT_EQ(landed(), 1u);
        defaults.setString("other", "y");
        executor.runUntilIdle();
        EXPECT_EQ(landed(), 1u) << "an ordinary save is no news";
        EXPECT_EQ(UserDefaults(file, executor).string("rule"), "two")
            << "what was held is saved with the change";

        // The folder is locked and then unlocked again with no turn of the loop in between, so
        // only the destructor's save can write "three".
        lock();
        defaults.setString("rule", "three");
        executor.runUntilIdle();
        EXPECT_TRUE(defaults.saveFailing());
        unlock();
        // Quitting now: the destructor saves what is held.
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true})) << "the destructor's save tells nobody";
    EXPECT_EQ(landed(), 2u) << "but the log says it landed";
    EXPECT_EQ(UserDefaults(file, executor).string("rule"), "three");
}

// Each round writes text that is not JSON and opens a store on it, which moves the file aside. Two
// siblings means both copies have distinct names and there is no standard.json, because neither
// instance had a change to save.
TEST_F(UserDefaultsTest, TwoDamagedFilesInOneSecondGetTwoNames) {
    fs::create_directories(file().parent_path());
    for (int round = 0; round < 2; ++round) {
        writeFile(file(), "damaged " + std::to_string(round));
        UserDefaults defaults(file(), executor);
    }
    EXPECT_EQ(siblings().size(), 2u) << "both damaged files are kept; no new file was needed";
}

// A first instance saves two values. A new instance's removeAll must answer true and leave the
// compact empty suite on disk without the executor being run.
TEST_F(UserDefaultsTest, RemoveAllWritesTheEmptySuiteAtOnceOrSaysItCannot) {
    {
        UserDefaults defaults(file(), executor);
        defaults.setString("a", "b");
        defaults.set("n", PropertyValue::integer(1));
        executor.runUntilIdle();
    }
    UserDefaults emptied(file(), executor);
    ASSERT_TRUE(emptied.removeAll());
    EXPECT_TRUE(emptied.dictionaryRepresentation().empty());
    EXPECT_EQ(readFile(file()), R"({"values":{},"version":1})") << "written before any turn of the loop";
    EXPECT_TRUE(UserDefaults(file(), executor).dictionaryRepresentation().empty());

    // A folder that cannot be made: its place is taken by a file.
    const fs::path blocked = folder() / "blocked";
    writeFile(blocked, "a file");
    UserDefaults nowhere(blocked / "suite.json", executor);
    EXPECT_FALSE(nowhere.removeAll());
}

// Root ignores a folder's permissions: this runs as an ordinary user.
TEST_F(UserDefaultsTest, AFileThatCannotBeMovedAsideIsNeverWritten) {
    const auto user = testing::UnprivilegedUser::forCurrentTest();
    if (user.skipped()) {
        GTEST_SKIP() << user.reason();
    }
    if (!user.here()) {
        return;
    }
    fs::create_directories(file().parent_path());
    writeFile(file(), "damaged");
    // The folder becomes read-only so the damaged file cannot be renamed aside. access with W_OK
    // then confirms the folder really refuses writing before the test relies on that.
    fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(file().parent_path().c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running with privileges that ignore folder permissions";
    }
    {
        UserDefaults defaults(file(), executor);
        defaults.setString("a", "b");
        EXPECT_EQ(defaults.string("a"), "b") << "changes still live in memory";
        // With the damaged file still in place, the store does not save over it, so synchronize
        // answers false.
        EXPECT_EQ(defaults.setAside(), std::nullopt) << "it stayed where it was";
        EXPECT_FALSE(defaults.synchronize());
    }
    // Restoring write permission also lets the fixture's temporary folder be removed afterwards.
    fs::permissions(file().parent_path(), fs::perms::owner_all);
    EXPECT_EQ(readFile(file()), "damaged");
}

TEST(UserDefaultsOnAFullDisk, ASaveThatFailsSaysSoAndKeepsTheFileAndTheChanges) {
    // A 64 KiB disk from the helper, with the same skip-and-return pattern as the ordinary-user
    // tests.
    const auto disk = testing::SmallDisk::forCurrentTest(64 * 1024);
    if (disk.skipped()) {
        GTEST_SKIP() << disk.reason();
    }
    if (!disk.here()) {
        return;
    }
    ManualExecutor executor;
    const fs::path file = disk.folder() / "tidewright" / "standard.json";
    {
        UserDefaults defaults(file, executor);
        defaults.setString("tidewright.preference.writer", "writer");
        ASSERT_TRUE(defaults.synchronize());
    }
    // The good file from the first save, compared against after the failing one.
    const std::string saved = readFile(file);
    disk.fill();

    testing::WarningCapture warnings;
    {
        UserDefaults defaults(file, executor);
        // An 8192-byte value that cannot fit once the disk is full. The failing save must leave
        // the previous file whole and log both that the file was kept and the system's error text.
        defaults.setString("tidewright.welcomePresentation.v1", std::string(8192, 'x'));
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_EQ(readFile(file), saved) << "the previous file stays whole";
        EXPECT_EQ(warnings.containing("standard.json kept as it was").size(), 1u);
        EXPECT_EQ(warnings.containing("No space left on device").size(), 1u);

        // Removing the filler frees space. The same instance's change, still held, then saves, and
        // the info log reports that it landed.
        fs::remove(disk.folder() / "filler");
        EXPECT_TRUE(defaults.synchronize()) << "the change was kept for the next save";
        EXPECT_EQ(warnings.infoContaining("standard.json saved at last").size(), 1u) << "the log says it landed";
    }
    UserDefaults reopened(file, executor);
    // A fresh instance reads the old value and the large one, showing that the held change reached
    // the file.
    EXPECT_EQ(reopened.string("tidewright.preference.writer"), "writer");
    EXPECT_EQ(reopened.string("tidewright.welcomePresentation.v1"), std::string(8192, 'x'));
}

} // namespace
} // namespace platform
