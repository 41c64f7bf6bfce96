// The live workspace on a private X display with openbox: test clients are the applications, and
// their desktop entries come from a fixture folder.

#include "platform/workspace/LiveWorkspace.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/concurrency/MainExecutor.hpp"
#include "platform/concurrency/ThreadPool.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "platform/x11/XcbConnection.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::TestClient;
using testing::X11TestWorld;

// WM_CLASS as the test client writes raw properties: the bytes as numbers.
std::string windowClassOption(const std::string& instance, const std::string& windowClass) {
    // WM_CLASS is the instance then the class, each ended by a NUL byte. The terminators are part
    // of the value, so "live" and "LiveClient" give 16 bytes.
    std::string bytes = instance + '\0' + windowClass + '\0';
    std::string option = "prop=WM_CLASS:STRING:8:";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast to unsigned char prints each byte as 0 to 255, never negative, and the numbers
        // are joined by commas.
        option += (i == 0 ? "" : ",") + std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    return option;
}

// A test client started on a chosen process number (clone3 with set_tid), to reuse the pid of a
// client that just ended. Choosing a pid needs CAP_SYS_ADMIN; without it the client does not start.
class ClientOnPid {
public:
    // input carries command lines to the child's standard input, and output carries its answers
    // back. O_CLOEXEC keeps the pipe ends from leaking into other children. dup2 gives the copies
    // on 0 and 1 no such flag, so they survive execve.
    ClientOnPid(pid_t pid, const std::string& display) {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
            // The members keep their defaults: pid() stays -1, so the caller's check against the
            // wanted pid fails and the test skips.
            return;
        }
        // Everything the child needs is ready before the clone: between it and exec only
        // async-signal-safe calls are allowed.
        const std::string displayVariable = "DISPLAY=" + display;
        const char* program = TIDEWRIGHT_TEST_CLIENT;
        char* const arguments[] = {const_cast<char*>(program), nullptr};
        char* const environment[] = {const_cast<char*>(displayVariable.c_str()), nullptr};
        // Zeroed clone_args ask for no flags, so the child is a plain copy of the process. SIGCHLD
        // as the exit signal lets waitpid reap it like a forked child.
        clone_args args{};
        args.exit_signal = SIGCHLD;
        // set_tid is the address of a one-entry pid array; size 1 sets the pid only in the
        // innermost pid namespace.
        args.set_tid = reinterpret_cast<std::uintptr_t>(&pid);
        args.set_tid_size = 1;
        // Returns 0 in the child and the child's pid in the parent. On failure it returns -1 with
        // errno set, as when the pid is taken or the process may not choose it.
        const long child = ::syscall(SYS_clone3, &args, sizeof args);
        // The child swaps in the pipe ends and runs the client. _exit(127) reports a failed exec
        // without running the parent's destructors or exit handlers in the copy.
        if (child == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::execve(program, arguments, environment);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        // The parent keeps the write end of the command pipe and the read end of the answer pipe.
        input_ = input[1];
        output_ = output[0];
        pid_ = child > 0 ? static_cast<pid_t>(child) : -1;
        // errno is read straight after the clone3 call, before anything else can change it, for
        // the skip message.
        error_ = child > 0 ? 0 : errno;
    }
    // Kills and reaps the child so the pid is freed; the pipe ends are closed after that.
    ~ClientOnPid() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(input_);
        ::close(output_);
    }

    pid_t pid() const { return pid_; }
    int error() const { return error_; }

    // Asks for a window; true once the client answered that it mapped one.
    bool open(const std::string& options) {
        // The client reads one command per line, so the newline ends the request.
        const std::string line = "open " + options + "\n";
        if (::write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return false;
        }
        std::string answer;
        pollfd descriptor{output_, POLLIN, 0};
        char c = 0;
        // Reads byte by byte up to the newline, each poll waiting at most 10 s. A silent, closed
        // or failing client stops the loop, and open returns false instead of hanging.
        while (::poll(&descriptor, 1, 10000) > 0 && ::read(output_, &c, 1) == 1 && c != '\n') {
            answer.push_back(c);
        }
        // rfind from 0 only matches at the start, so this tests whether the answer begins with
        // "opened ".
        return answer.rfind("opened ", 0) == 0;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = 0;
};

// The options of a window whose class matches the fixture's entry.
std::string live(const std::string& title) {
    // The class "LiveClient" matches the fixture entry's StartupWMClass, so the workspace names
    // these windows org.example.Live.
    return "title=" + title + " " + windowClassOption("live", "LiveClient");
}

class LiveWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own data folder, holding one desktop entry.
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("applications"))));
        QFile entry(data.filePath(QStringLiteral("applications/org.example.Live.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        // Windows opened with live() carry the window class of this entry.
        entry.write("[Desktop Entry]\nType=Application\nName=Live Client\nExec=tidewright-test-client\n"
                    "StartupWMClass=LiveClient\n");
        entry.close();
        // The index reads only the temporary folder, with the "C" locale.
        index = std::make_unique<xdg::DesktopEntryIndex>(
            xdg::IndexSettings{{data.path()}, QStringLiteral("C"), {}}, executor, pool);
    }

    // Every workspace observes all four messages and appends each notice in arrival order, so
    // tests can check both presence and order. The observations are kept in the fixture for the
    // whole test.
    std::unique_ptr<LiveWorkspace> makeWorkspace(std::int32_t ownPid = 0) {
        auto workspace = std::make_unique<LiveWorkspace>(
            LiveWorkspace::Settings{world.display(), ownPid, {}, {}}, *index, executor);
        for (WorkspaceMessage message :
             {WorkspaceMessage::didLaunchApplication, WorkspaceMessage::didActivateApplication,
              WorkspaceMessage::didDeactivateApplication, WorkspaceMessage::didTerminateApplication}) {
            observations.push_back(
                workspace->observe(message, [this, message](const RunningApplication& app) {
                    notices.push_back(WorkspaceNotice{message, app});
                }));
        }
        return workspace;
    }

    // Runs the event loop until done holds; the time limit only ends a failing test.
    bool until(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        // Each turn blocks for at most 100 ms, so done is checked again at least that often until
        // the 10 s limit.
        while (!done() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        // done is asked once more, so the result matches the state when the loop ended.
        return done();
    }
    bool received(WorkspaceMessage message, pid_t pid) const {
        return std::any_of(notices.begin(), notices.end(), [&](const WorkspaceNotice& notice) {
            return notice.message == message && notice.application.processIdentifier == pid;
        });
    }
    std::vector<WorkspaceMessage> messagesOf(pid_t pid) const {
        std::vector<WorkspaceMessage> messages;
        for (const WorkspaceNotice& notice : notices) {
            if (notice.application.processIdentifier == pid) {
                messages.push_back(notice.message);
            }
        }
        return messages;
    }

    // Asks the window manager to activate a window, as a pager does.
    void activate(x11::WindowId window) {
        auto& connection = world.connection();
        // A _NET_ACTIVE_WINDOW message to the root: source 2 marks it as sent by a pager, and the
        // other fields are zero.
        connection.sendToRoot(window, connection.atoms().netActiveWindow, {2, 0, 0, 0, 0});
        // Flushed so the request reaches the server now, instead of waiting in the connection's
        // buffer.
        xcb_flush(connection.raw());
    }

    // Members are destroyed in reverse order, so the index goes before the pool and executor it
    // was given, and the display goes last.
    X11TestWorld world;
    MainExecutor executor;
    ThreadPool pool{1, "workspace-test"};
    QTemporaryDir data;
    // Made in SetUp because it needs the data folder's path.
    std::unique_ptr<xdg::DesktopEntryIndex> index;
    std::vector<WorkspaceObservation> observations;
    std::vector<WorkspaceNotice> notices;
};

TEST_F(LiveWorkspaceTest, ClientsRunningAtStartAreListedAndNeverLaunched) {
    auto early = world.startClient();
    const auto earlyWindow = early->open(live("early"));
    // The workspace reads the frontmost application when it starts: only once openbox has made
    // the window active is that this client.
    ASSERT_TRUE(world.waitUntil([&] { return world.activeWindow() == earlyWindow; }));
    // early's pid is passed as the workspace's own process.
    auto workspace = makeWorkspace(early->pid());

    const auto running = workspace->runningApplications();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].processIdentifier, early->pid());
    // The bundle identifier is the desktop file's name without ".desktop".
    EXPECT_EQ(running[0].bundleIdentifier, std::optional<std::string>("org.example.Live"));
    EXPECT_EQ(running[0].localizedName, QStringLiteral("Live Client"));
    // The pid given as this application's own makes it an accessory application.
    EXPECT_EQ(running[0].activationPolicy, ActivationPolicy::accessory);
    ASSERT_TRUE(workspace->frontmostApplication().has_value());
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, early->pid());

    // A second window of a known process, and a new process whose launch shows the loop is live.
    early->open(live("early-second"));
    auto late = world.startClient();
    late->open("title=late " + windowClassOption("solo", "Solo"));
    // Waiting for late's launch shows the workspace is still taking in new windows after it
    // started.
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didLaunchApplication, late->pid()); }));
    EXPECT_FALSE(received(WorkspaceMessage::didLaunchApplication, early->pid()));
    const auto lateApplication = workspace->runningApplications().back();
    // No entry matches the class "Solo", so the identifier is "wmclass." plus the class, and the
    // name is the class.
    EXPECT_EQ(lateApplication.bundleIdentifier, std::optional<std::string>("wmclass.Solo"));
    EXPECT_EQ(lateApplication.localizedName, QStringLiteral("Solo"));
    EXPECT_EQ(lateApplication.activationPolicy, ActivationPolicy::regular);
}

TEST_F(LiveWorkspaceTest, LaunchActivationAndTerminationArriveInOrder) {
    auto workspace = makeWorkspace();
    // Made before any client, so nothing is running yet.
    EXPECT_TRUE(workspace->runningApplications().empty());

    auto first = world.startClient();
    const auto firstWindow = first->open(live("first"));
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didActivateApplication, first->pid()); }));
    auto second = world.startClient();
    second->open(live("second"));
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didActivateApplication, second->pid()); }));
    // openbox gives a new window the focus: the first application was deactivated before.
    EXPECT_EQ(messagesOf(first->pid()),
              (std::vector{WorkspaceMessage::didLaunchApplication, WorkspaceMessage::didActivateApplication,
                           WorkspaceMessage::didDeactivateApplication}));
    EXPECT_EQ(messagesOf(second->pid()), (std::vector{WorkspaceMessage::didLaunchApplication,
                                                      WorkspaceMessage::didActivateApplication}));
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, second->pid());

    // Switching back: the second is deactivated, then the first activated.
    notices.clear();
    activate(firstWindow);
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didActivateApplication, first->pid()); }));
    // until stops at the first's activation, so exactly the second's deactivation and then the
    // first's activation have arrived.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].message, WorkspaceMessage::didDeactivateApplication);
    EXPECT_EQ(notices[0].application.processIdentifier, second->pid());
    EXPECT_EQ(workspace->frontmostApplication()->processIdentifier, first->pid());

    // Killing a client: its pidfd reports the exit.
    const pid_t secondPid = second->pid();
    second.reset();
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didTerminateApplication, secondPid); }));
    const auto running = workspace->runningApplications();
    EXPECT_TRUE(std::none_of(running.begin(), running.end(), [&](const RunningApplication& app) {
        return app.processIdentifier == secondPid;
    }));
    EXPECT_EQ(messagesOf(secondPid).back(), WorkspaceMessage::didTerminateApplication);
}

TEST_F(LiveWorkspaceTest, APidReusedAtOnceGivesTheExitFirst) {
    auto workspace = makeWorkspace();
    auto client = world.startClient();
    client->open(live("old"));
    const pid_t pid = client->pid();
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didLaunchApplication, pid); }));

    // The old client ends and is reaped; a new client takes its pid at once.
    client.reset();
    // Started right after the old client is gone, so the workspace may see the new window before
    // it learns of the old exit.
    ClientOnPid reused(pid, world.display());
    // Without a client on the very same pid the test would prove nothing, so it skips, with the
    // reason from errno.
    if (reused.pid() != pid) {
        GTEST_SKIP() << "cannot start a process on a chosen pid here: " << std::strerror(reused.error());
    }
    ASSERT_TRUE(reused.open("title=new " + windowClassOption("reused", "Reused")));
    // Two launches on one pid: the old client's and the reused one's.
    ASSERT_TRUE(until([&] {
        return std::count_if(notices.begin(), notices.end(), [&](const WorkspaceNotice& notice) {
                   return notice.message == WorkspaceMessage::didLaunchApplication &&
                          notice.application.processIdentifier == pid;
               }) == 2;
    }));
    std::vector<std::pair<WorkspaceMessage, std::optional<std::string>>> sequence;
    for (const WorkspaceNotice& notice : notices) {
        // Activation notices are left out, leaving only launches and terminations with their
        // identifiers.
        if (notice.application.processIdentifier == pid &&
            notice.message != WorkspaceMessage::didActivateApplication &&
            notice.message != WorkspaceMessage::didDeactivateApplication) {
            sequence.emplace_back(notice.message, notice.application.bundleIdentifier);
        }
    }
    // The old application's termination, still under its own identifier, must come between the two
    // launches.
    EXPECT_EQ(sequence, (std::vector<std::pair<WorkspaceMessage, std::optional<std::string>>>{
                            {WorkspaceMessage::didLaunchApplication, "org.example.Live"},
                            {WorkspaceMessage::didTerminateApplication, "org.example.Live"},
                            {WorkspaceMessage::didLaunchApplication, "wmclass.Reused"},
                        }));
    const auto running = workspace->runningApplications();
    // Only the reused client is left running.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundleIdentifier, std::optional<std::string>("wmclass.Reused"));
}

TEST_F(LiveWorkspaceTest, AProcessWithoutWindowsLeftRunsUntilItExits) {
    auto workspace = makeWorkspace();
    auto client = world.startClient();
    const auto window = client->open(live("only"));
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didLaunchApplication, client->pid()); }));
    // The client loses its only window but keeps running.
    client->destroy(window);
    // The window list has changed; the application is still running.
    auto probe = world.startClient();
    probe->open(live("probe"));
    ASSERT_TRUE(until([&] { return received(WorkspaceMessage::didLaunchApplication, probe->pid()); }));
    EXPECT_FALSE(received(WorkspaceMessage::didTerminateApplication, client->pid()));
    // Both the windowless client and the probe.
    EXPECT_EQ(workspace->runningApplications().size(), 2u);
}

TEST_F(LiveWorkspaceTest, InstalledApplicationsComeFromTheIndex) {
    auto workspace = makeWorkspace();
    auto installed = workspace->installedApplication(tidewright::BundleID("org.example.Live"));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->name, QStringLiteral("Live Client"));
    EXPECT_FALSE(workspace->installedApplication(tidewright::BundleID("org.example.Other")).has_value());
    // The fixture holds one entry, and it is offered.
    ASSERT_EQ(workspace->choosableApplications().size(), 1u);
}

TEST_F(LiveWorkspaceTest, TheChooserLeavesOutWhatTheDesktopHidesAndTheLookupKeepsIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString applications = folder.filePath(QStringLiteral("applications"));
    ASSERT_TRUE(QDir().mkpath(applications));
    auto write = [&](const char* name, const QByteArray& text) {
        QFile file(applications + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=run\n" + text);
    };
    // Hack is shown only in MATE, Panel is hidden in MATE, and Plain is shown everywhere.
    write("org.example.Hack.desktop", "Name=Hack\nIcon=hack-icon\nOnlyShowIn=MATE;\n");
    write("org.example.Panel.desktop", "Name=Panel\nNotShowIn=MATE;\n");
    write("org.example.Plain.desktop", "Name=Plain\n");
    xdg::DesktopEntryIndex entries(xdg::IndexSettings{{folder.path()}, QStringLiteral("C"), {}}, executor,
                                   pool);

    // Each call builds a fresh workspace over the same index, with the current desktop as the
    // settings' last field.
    auto offered = [&](const char* currentDesktop) {
        LiveWorkspace workspace(
            LiveWorkspace::Settings{world.display(), 0, {}, QString::fromUtf8(currentDesktop)}, entries,
            executor);
        QStringList names;
        for (const InstalledApplication& application : workspace.choosableApplications()) {
            names.append(application.name);
        }
        // A rule made for a hidden application still has its name and icon.
        const auto hack = workspace.installedApplication(tidewright::BundleID("org.example.Hack"));
        EXPECT_TRUE(hack.has_value()) << currentDesktop;
        if (hack) {
            EXPECT_EQ(hack->name, QStringLiteral("Hack"));
            EXPECT_EQ(hack->iconKey, QStringLiteral("hack-icon"));
        }
        return names.join(QStringLiteral(", ")).toStdString();
    };
    // With no desktop or one not named in any entry, OnlyShowIn drops Hack. MATE drops Panel, and
    // a colon-separated list counts if any of its desktops matches.
    EXPECT_EQ(offered(""), "Panel, Plain");
    EXPECT_EQ(offered("XFCE"), "Panel, Plain");
    EXPECT_EQ(offered("MATE"), "Hack, Plain");
    EXPECT_EQ(offered("GNOME:MATE"), "Hack, Plain");
}

} // namespace
} // namespace platform
