// The real program and the display: a second start on a display where it runs hands over to the
// first and touches no file, a session manager's restart leaves it alone (under a real session
// manager too), a missing display is one line and status 1 (also under a Wayland setting, which
// never takes it off X11), the shortcuts that another program holds are named in the log, and so
// are whether the synced folder holds an account file and a relative synced folder.

#include "platform/concurrency/ManualClock.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/hotkeys/ForeignKeyGrab.hpp"
#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "tidewright/preferences/PreferenceInstallation.hpp"
#include "tidewright/program/ProgramUnderTest.hpp"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tidewright {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramUnderTest;

const std::string conflictWarning = "another program holds ";

// Every file and folder under a root, with its contents and the time it was last written.
struct Written {
    std::string contents;
    fs::file_time_type at;
    bool operator==(const Written&) const = default;
};
using Tree = std::map<std::string, Written>;

Tree treeOf(const fs::path& root) {
    Tree tree{{".", {{}, fs::last_write_time(root)}}};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::string contents;
        if (entry.is_regular_file()) {
            std::ifstream input(entry.path(), std::ios::binary);
            contents.assign(std::istreambuf_iterator<char>(input), {});
        }
        tree[fs::relative(entry.path(), root).string()] = {contents, entry.last_write_time()};
    }
    return tree;
}

// Stops the process and returns once it is stopped (SIGSTOP cannot be caught or ignored).
bool stop(pid_t pid) {
    siginfo_t info{};
    return ::kill(pid, SIGSTOP) == 0 && ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOWAIT) == 0;
}

// A display number that no X server uses: neither its lock file nor its socket exists.
std::string freeDisplay() {
    for (int number = 900; number < 1000; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X" + n + "-lock") && !fs::exists("/tmp/.X11-unix/X" + n)) {
            return ":" + n;
        }
    }
    throw std::runtime_error("no free display number");
}

class ProgramInstanceTest : public ::testing::Test {
protected:
    // Turns operation on or off from another installation over the same synced folder.
    void switchOperation(bool enabled) {
        if (!other) {
            other = std::make_unique<testing::PreferenceInstallation>(setup.root() / "synced",
                                                                       setup.root() / "other.json", executor, clock);
        }
        other->repository->apply(PreferenceEdit::enabled(enabled));
        executor.runUntilIdle();
    }

    platform::testing::X11TestWorld world;
    ProgramUnderTest setup{world.display()};
    platform::ManualExecutor executor;
    platform::ManualClock clock{executor};
    std::unique_ptr<testing::PreferenceInstallation> other;
};

TEST_F(ProgramInstanceTest, ASecondStartHandsOverToTheFirstAndTouchesNoFile) {
    const auto first = setup.start();
    ASSERT_TRUE(first->waitForHeldHotkeys(6)) << "the first start runs";
    // Held still, the first writes nothing while the second runs: whatever changes is the second's.
    ASSERT_TRUE(stop(first->pid()));
    const Tree before = treeOf(setup.root());

    const auto second = setup.start();
    const std::optional<int> status = second->process().waitForExit(std::chrono::seconds(5));
    ASSERT_TRUE(status) << "the second start is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_TRUE(second->waitForLine("already runs on this display", std::chrono::seconds(1)))
        << second->remainingLog();
    EXPECT_TRUE(treeOf(setup.root()) == before) << "the second start wrote under the program's folders";

    ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
    EXPECT_TRUE(first->waitForLine("another start asked for the panel")) << first->remainingLog();
    // No tray here: the panel opens at the pointer, the first start's only window.
    EXPECT_TRUE(world.waitUntil([&] { return !world.viewableWindowsOf(first->pid()).empty(); },
                                std::chrono::seconds(10)))
        << "the first shows its panel";
}

// What a session manager runs to restore the program: alone it starts it; beside the display's
// program it ends at once with status 0, and the program shows no panel.
TEST_F(ProgramInstanceTest, ASessionRestartStartsAloneAndLeavesARunningProgramAlone) {
    const std::vector<std::string> restart{"-session", "10d4f8a7e3_1702456789_1"};
    const auto first = setup.start(restart);
    ASSERT_TRUE(first->waitForHeldHotkeys(6)) << first->remainingLog();

    const auto again = setup.start(restart);
    const std::optional<int> status = again->process().waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "the restart is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    const std::string log = again->wholeLog();
    EXPECT_THAT(log, HasSubstr("already runs on this display: the session's restart leaves it alone"));
    EXPECT_THAT(log, Not(HasSubstr("unknown option")));
    EXPECT_THAT(log, Not(HasSubstr("Usage:")));

    // A user's start after it: the requests reach the program in order, so the one panel request
    // it reports is the user's.
    const auto user = setup.start();
    ASSERT_TRUE(user->process().waitForExit(std::chrono::seconds(10)));
    ASSERT_TRUE(first->waitForLine("another start asked for the panel")) << first->remainingLog();
    ASSERT_TRUE(world.waitUntil([&] { return !world.viewableWindowsOf(first->pid()).empty(); },
                                std::chrono::seconds(10)));
    first->remainingLog();
    EXPECT_EQ(first->linesContaining("another start asked for the panel"), 1);
}

// A session id that begins with '-' is refused before anything starts. Taken as the id, such a word
// was still read as an option: "--snapshot-x" started a second full program beside the first, and
// Qt took "-platform -session" for a platform named "-session" and aborted.
TEST_F(ProgramInstanceTest, ASessionIdThatLooksLikeAnOptionEndsWithStatusTwoAloneAndBesideTheProgram) {
    const std::string refused = "tidewright: option '-session' needs a session id";
    const auto alone = setup.start({"-session", "-platform", "-session", "x"});
    std::optional<int> status = alone->process().waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "wait status " << *status;
    EXPECT_THAT(alone->wholeLog(), HasSubstr(refused));

    const auto first = setup.start();
    ASSERT_TRUE(first->waitForHeldHotkeys(6)) << first->remainingLog();
    // Held still, the first writes nothing while the other runs: whatever changes is the other's.
    ASSERT_TRUE(stop(first->pid()));
    const Tree before = treeOf(setup.root());
    const auto beside = setup.start({"-session", "--snapshot-x"});
    status = beside->process().waitForExit(std::chrono::seconds(10));
    ASSERT_EQ(::kill(first->pid(), SIGCONT), 0);
    ASSERT_TRUE(status) << "still running beside the program:\n" << beside->remainingLog();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << "wait status " << *status;
    const std::string log = beside->wholeLog();
    EXPECT_THAT(log, HasSubstr(refused));
    EXPECT_THAT(log, Not(HasSubstr("hot key ")));
    EXPECT_TRUE(treeOf(setup.root()) == before) << "the refused start wrote under the program's folders";

    // The program runs on with its keys: a later start still hands over to it.
    EXPECT_TRUE(world.selectionOwned("app.corbelthane.tidewright_S0"));
    const auto user = setup.start();
    ASSERT_TRUE(user->process().waitForExit(std::chrono::seconds(10)));
    EXPECT_TRUE(first->waitForLine("another start asked for the panel")) << first->remainingLog();
    EXPECT_EQ(first->linesContaining(" released"), 0) << first->remainingLog();
}

// Under a real session manager of the X11 session protocol (xsm, which starts the program): the
// program asks not to be restored with the session, as open at login is its way back, and the
// restart command it hands over ends quietly beside it and starts it alone.
TEST_F(ProgramInstanceTest, UnderASessionManagerItAsksNotToBeRestoredAndItsRestartCommandIsAccepted) {
    const fs::path home = setup.root() / "home";
    std::ofstream(home / ".xsmstartup") << TIDEWRIGHT_PROGRAM << "\n";
    setup.setProgram("/usr/bin/xsm");
    // The session manager's log holds the program's.
    const auto session = setup.start();
    setup.setProgram(TIDEWRIGHT_PROGRAM);
    ASSERT_TRUE(session->waitForHeldHotkeys(6)) << session->remainingLog();
    // The session manager asks a new client for its restart command at once.
    const std::string saves = "the session manager saves the session: not to be restarted; restart command: ";
    ASSERT_TRUE(session->waitForLine(saves)) << session->remainingLog();
    const std::string line = session->linesWith(saves).front();
    std::istringstream words(line.substr(line.find(saves) + saves.size()));
    const std::vector<std::string> restart{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(restart.size(), 3u) << line;
    EXPECT_EQ(restart[0], TIDEWRIGHT_PROGRAM);
    EXPECT_EQ(restart[1], "-session");

    // A checkpoint (xsm's SIGUSR1): the saved session holds no client to restart. Its lines: the
    // format, the session's id, the number of clients.
    ASSERT_EQ(::kill(session->pid(), SIGUSR1), 0);
    ASSERT_TRUE(session->waitForLines(saves, 2)) << "the checkpoint reached the program" << session->remainingLog();
    std::vector<std::string> saved;
    ASSERT_TRUE(world.waitUntil(
        [&] {
            std::ifstream file(home / ".XSM-Default");
            saved.clear();
            for (std::string text; std::getline(file, text);) {
                saved.push_back(text);
            }
            return saved.size() >= 3;
        },
        std::chrono::seconds(10)))
        << "no session saved" << session->remainingLog();
    EXPECT_EQ(saved[2], "0") << "clients to restart";

    const auto beside = setup.start({restart[1], restart[2]});
    const std::optional<int> status = beside->process().waitForExit(std::chrono::seconds(10));
    ASSERT_TRUE(status) << "the restart is still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    EXPECT_THAT(beside->wholeLog(), HasSubstr("the session's restart leaves it alone"));

    // The session's end (xsm's SIGTERM) ends the program; then the restart command starts it.
    ASSERT_EQ(::kill(session->pid(), SIGTERM), 0);
    ASSERT_TRUE(world.waitUntil([&] { return !world.selectionOwned("app.corbelthane.tidewright_S0"); },
                                std::chrono::seconds(10)))
        << "the program outlived the session";
    const auto alone = setup.start({restart[1], restart[2]});
    EXPECT_TRUE(alone->waitForHeldHotkeys(6)) << alone->remainingLog();
}

TEST_F(ProgramInstanceTest, TheDisplaysProgramEndingLetsTheNextStartRun) {
    {
        const auto first = setup.start();
        ASSERT_TRUE(first->waitForHeldHotkeys(6));
        ASSERT_EQ(::kill(first->pid(), SIGTERM), 0);
        ASSERT_TRUE(first->process().waitForExit(std::chrono::seconds(10)));
    }
    const auto next = setup.start();
    EXPECT_TRUE(next->waitForHeldHotkeys(6)) << next->remainingLog();
}

TEST(ProgramDisplayTest, WithoutAnX11DisplayOneLineAndStatusOne) {
    const std::string none = freeDisplay();
    const std::string cannotOpen = "Tidewright needs an X11 display: cannot open display '" + none + "'.";
    const struct {
        const char* name;
        std::vector<std::string> unset;
        std::map<std::string, std::string> environment;
        std::string line;
    } cases[] = {
        {"DISPLAY unset", {"DISPLAY", "QT_QPA_PLATFORM"}, {}, "Tidewright needs an X11 display: DISPLAY is not set."},
        {"DISPLAY empty", {"QT_QPA_PLATFORM"}, {{"DISPLAY", ""}}, "Tidewright needs an X11 display: DISPLAY is not set."},
        {"no server there, Qt's platform by default", {"QT_QPA_PLATFORM"}, {{"DISPLAY", none}}, cannotOpen},
        {"no server there, Qt's platform named", {}, {{"DISPLAY", none}, {"QT_QPA_PLATFORM", "xcb"}}, cannotOpen},
        // A Wayland session's setting does not take the program off X11.
        {"Wayland named, DISPLAY unset", {"DISPLAY"}, {{"QT_QPA_PLATFORM", "wayland"}},
         "Tidewright needs an X11 display: DISPLAY is not set."},
        {"Wayland first, no server there", {}, {{"DISPLAY", none}, {"QT_QPA_PLATFORM", "wayland;xcb"}}, cannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        platform::testing::ChildProcess::Options options;
        options.environment = c.environment;
        for (const char* folder : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            options.environment[folder] = home.path().toStdString();
        }
        options.environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        options.passedDescriptor = 2;
        options.quiet = true;
        std::vector<std::string> command{"/usr/bin/env"};
        for (const std::string& name : c.unset) {
            command.insert(command.end(), {"-u", name});
        }
        command.push_back(TIDEWRIGHT_PROGRAM);
        platform::testing::ChildProcess program(command, options);
        const std::optional<int> status = program.waitForExit(std::chrono::seconds(20));
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
        EXPECT_EQ(program.readLine(std::chrono::seconds(1)), c.line);
        EXPECT_FALSE(program.readLine(std::chrono::milliseconds(200))) << "one line only";
        EXPECT_TRUE(fs::is_empty(home.path().toStdString())) << "nothing written";
    }
}

// A Wayland setting (under XWayland) neither aborts Qt nor splits the program: its windows open on
// the X display its hot keys and window moves use.
TEST_F(ProgramInstanceTest, AWaylandPlatformSettingRunsOnX11) {
    for (const std::string named : {"wayland", "wayland;xcb"}) {
        SCOPED_TRACE(named);
        setup.setEnvironment("QT_QPA_PLATFORM", named);
        const auto program = setup.start();
        ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
        EXPECT_TRUE(program->waitForLine("QT_QPA_PLATFORM=" + named + " is not used")) << program->remainingLog();
        const auto second = setup.start();
        ASSERT_TRUE(second->process().waitForExit(std::chrono::seconds(10)));
        EXPECT_TRUE(world.waitUntil([&] { return !world.viewableWindowsOf(program->pid()).empty(); },
                                    std::chrono::seconds(10)))
            << "the panel shows on the X display";
    }
}

// Nothing in the panel says whether preferences sync: the log says it at start, and once each time
// the folder's account file comes or goes.
TEST_F(ProgramInstanceTest, WhetherPreferencesSyncIsSaidAtStartAndWhenTheAccountFileComesOrGoes) {
    const fs::path synced = setup.root() / "synced";
    const std::string notSynced = "preferences are not synced until " + synced.string() + " holds an account file";
    const std::string syncing = "preferences are synced through " + synced.string() + " from now on";
    fs::remove(synced / "account");
    {
        const auto program = setup.start();
        ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
        EXPECT_EQ(program->linesContaining(notSynced), 1);
        EXPECT_EQ(program->linesContaining(syncing), 0);

        // With the file, another installation's switch reaches the program.
        testing::writeAccountFile(synced, "alice\n");
        ASSERT_TRUE(program->waitForLine(syncing)) << program->remainingLog();
        switchOperation(false);
        ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
        fs::remove(synced / "account");
        ASSERT_TRUE(program->waitForLines(notSynced, 2)) << program->remainingLog();

        ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
        ASSERT_TRUE(program->process().waitForExit(std::chrono::seconds(10)));
        program->remainingLog();
        EXPECT_EQ(program->linesContaining("preferences are not synced"), 2);
        EXPECT_EQ(program->linesContaining("preferences are synced"), 1);
        EXPECT_EQ(program->linesContaining("TIDEWRIGHT_SYNC_FOLDER"), 0) << "an absolute path is used as it is";
    }
    // A start that finds the file says so at once.
    testing::writeAccountFile(synced, "alice\n");
    const auto program = setup.start();
    ASSERT_TRUE(program->waitForLine(syncing)) << program->remainingLog();
    EXPECT_EQ(program->linesContaining("preferences are not synced"), 0);
}

// A relative TIDEWRIGHT_SYNC_FOLDER is not used, and the log names the folder used instead.
TEST_F(ProgramInstanceTest, ARelativeSyncFolderIsSaidOnceWithTheFolderUsed) {
    const fs::path used = setup.root() / "data" / "tidewright" / "synced";
    setup.setEnvironment("TIDEWRIGHT_SYNC_FOLDER", "synced");
    const auto program = setup.start();
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
    ASSERT_TRUE(program->process().waitForExit(std::chrono::seconds(10)));
    program->remainingLog();
    EXPECT_THAT(program->linesWith("TIDEWRIGHT_SYNC_FOLDER"),
                ElementsAre(HasSubstr("TIDEWRIGHT_SYNC_FOLDER is not an absolute path ('synced'): the synced folder is " +
                                      used.string() + " instead")));
    // The folder used is the one named, and it has no account file yet.
    EXPECT_TRUE(fs::is_directory(used));
    EXPECT_THAT(program->linesWith("preferences are not synced"), ElementsAre(HasSubstr(used.string() + " holds")));
}

TEST_F(ProgramInstanceTest, ShortcutsAnotherProgramHoldsAreNamedOnceEachTimeTheyChange) {
    platform::testing::ForeignKeyGrab foreign(world.display());
    ASSERT_TRUE(foreign.grab(ProgramUnderTest::keysyms[0], ProgramUnderTest::controlAlt));
    const auto program = setup.start();
    ASSERT_TRUE(program->waitForHeldHotkeys(5));
    ASSERT_TRUE(program->waitForLine(conflictWarning));

    // Off, every key is let go; another key taken meanwhile joins the conflicts when it comes back.
    switchOperation(false);
    ASSERT_TRUE(program->waitForHeldHotkeys(0));
    // The program logs each release as it sends it: the server may not have it yet.
    ASSERT_TRUE(world.waitUntil([&] { return foreign.grab(ProgramUnderTest::keysyms[2], ProgramUnderTest::controlAlt); }));
    switchOperation(true);
    ASSERT_TRUE(program->waitForHeldHotkeys(4));
    ASSERT_TRUE(program->waitForLine("Control+Alt+Left, Control+Alt+Up"));

    ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
    ASSERT_TRUE(program->process().waitForExit(std::chrono::seconds(10)));
    program->remainingLog();
    EXPECT_THAT(program->linesWith(conflictWarning),
                ElementsAre(HasSubstr("holds Control+Alt+Left:"), HasSubstr("holds Control+Alt+Left, Control+Alt+Up:")));
}

} // namespace
} // namespace tidewright
