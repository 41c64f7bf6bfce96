// The settings opener: its checks with scripted resolve and launch functions, where it says the
// keys are freed, then the live functions over temporary XDG data folders, where a settings entry
// that opens writes a marker file.

#include "tidewright/shell/SystemSettingsOpening.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/concurrency/Task.hpp"
#include "platform/settings/DesktopSettings.hpp"

namespace tidewright {
namespace {

const BundleID settingsID("org.gnome.Settings");

// The live settings lookup over the entries of these folders, scanned afresh at each look.
platform::DesktopSettings scannedSettings(const QString& currentDesktop,
                                          const platform::xdg::IndexSettings& folders) {
    return platform::DesktopSettings(
        currentDesktop,
        [folders] {
            return std::make_shared<const platform::xdg::DesktopEntrySnapshot>(
                platform::xdg::DesktopEntrySnapshot::scan(folders));
        },
        folders.searchPath);
}

TEST(SystemSettingsOpener, LaunchesOnlyAFileThatIsTheSettingsApplication) {
    const QUrl file =
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/org.gnome.Settings.desktop"));
    struct Case {
        const char* name;
        std::optional<SystemSettingsApplication> resolved;
        bool launchAnswer;
        bool opened;
        bool launched;
    };
    const Case cases[] = {
        {"nothing found", std::nullopt, true, false, false},
        {"another application", SystemSettingsApplication{file, BundleID("org.example.Other")}, true, false,
         false},
        {"no identifier", SystemSettingsApplication{file, std::nullopt}, true, false, false},
        {"not a file", SystemSettingsApplication{QUrl(QStringLiteral("https://example.org/")), settingsID},
         true, false, false},
        {"launched", SystemSettingsApplication{file, settingsID}, true, true, true},
        {"launch refused", SystemSettingsApplication{file, settingsID}, false, false, true},
    };
    for (const Case& c : cases) {
        std::vector<QUrl> launches;
        std::vector<BundleID> resolved;
        SystemSettingsOpener opener(
            [] { return settingsID; },
            [&](const BundleID& identifier) {
                resolved.push_back(identifier);
                return c.resolved;
            },
            [&](const QUrl& url) {
                launches.push_back(url);
                return c.launchAnswer;
            });
        EXPECT_EQ(opener.open(), c.opened) << c.name;
        EXPECT_EQ(resolved, std::vector<BundleID>{settingsID}) << c.name;
        EXPECT_EQ(launches.size(), c.launched ? 1U : 0U) << c.name;
        if (c.launched && !launches.empty()) {
            EXPECT_EQ(launches.front(), file) << c.name;
        }
    }
}

TEST(SystemSettingsOpener, InACancelledTaskNothingIsLookedUp) {
    platform::ManualExecutor executor;
    int resolves = 0;
    SystemSettingsOpener opener(
        [] { return settingsID; },
        [&](const BundleID&) -> std::optional<SystemSettingsApplication> {
            ++resolves;
            return std::nullopt;
        },
        [](const QUrl&) { return true; });
    std::optional<bool> answer;
    platform::Task<> task = platform::spawn(executor, [&]() -> platform::Async<> {
        answer = opener.open();
        co_return;
    });
    task.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(resolves, 0);
}

// A settings application found names its page, and the window manager is not asked; without one
// the window manager that runs is named, and with neither nothing is.
TEST(SystemSettingsOpener, SaysWhereTheKeysAreFreed) {
    struct Case {
        const char* name;
        std::optional<KeyBindingsPage> page;
        std::optional<std::string> windowManager;
        KeyBindingsPlace place;
        int windowManagerReads;
    };
    const Case cases[] = {
        {"settings found",
         KeyBindingsPage::windowManagerThenKeyboard,
         "Xfwm4",
         {KeyBindingsPage::windowManagerThenKeyboard, ""},
         0},
        {"no settings", std::nullopt, "Openbox", {std::nullopt, "Openbox"}, 1},
        {"no settings, no window manager", std::nullopt, std::nullopt, {std::nullopt, ""}, 1},
    };
    for (const Case& c : cases) {
        int reads = 0;
        const SystemSettingsOpener opener(
            [] { return settingsID; },
            [](const BundleID&) { return std::optional<SystemSettingsApplication>(); },
            [](const QUrl&) { return true; }, [&] { return c.page; },
            [&] {
                ++reads;
                return c.windowManager;
            });
        EXPECT_EQ(opener.keyBindingsPlace(), c.place) << c.name;
        EXPECT_EQ(reads, c.windowManagerReads) << c.name;
    }
    // An opener given neither function knows no page and no window manager.
    const SystemSettingsOpener bare(
        [] { return settingsID; }, [](const BundleID&) { return std::optional<SystemSettingsApplication>(); },
        [](const QUrl&) { return true; });
    EXPECT_EQ(bare.keyBindingsPlace(), KeyBindingsPlace{});
}

// Waits for a file to appear, on inotify events; false when it did not within the limit.
bool appears(const QString& path, std::chrono::milliseconds limit) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::inotify_add_watch(fd, QFileInfo(path).absolutePath().toLocal8Bit().constData(),
                        IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool found = QFile::exists(path);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        pollfd descriptor{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        ::poll(&descriptor, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        char buffer[4096];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        found = QFile::exists(path);
    }
    ::close(fd);
    return found;
}

TEST(SystemSettingsOpenerLive, OpensTheDesktopsSettingsEntryFromTheDataFolders) {
    const QByteArray opens = "touch \"@MARKER@\"";
    const QByteArray missing = "/nonexistent/xfwm4-settings";
    struct Case {
        const char* name;
        std::optional<QByteArray> systemExec; // an entry in the system folder, with this Exec
        std::optional<QByteArray> userExec;   // and in the user's; "hidden" writes a hidden one
        bool opened;
    };
    const Case cases[] = {
        {"an entry that starts", opens, std::nullopt, true},
        {"a program that is not there", missing, std::nullopt, false},
        {"no entry", std::nullopt, std::nullopt, false},
        {"an entry the user hid", opens, QByteArray("hidden"), false},
        {"the user's entry over the system's", missing, opens, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString marker = root.filePath(QStringLiteral("opened"));
        const QString user = root.filePath(QStringLiteral("user"));
        const QString system = root.filePath(QStringLiteral("system"));
        auto write = [&](const QString& folder, const QByteArray& exec) {
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/applications")));
            QFile file(folder + QStringLiteral("/applications/xfce-wm-settings.desktop"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QByteArray text = "[Desktop Entry]\nType=Application\nName=Window Manager\n";
            text += exec == "hidden" ? QByteArray("Hidden=true\n") : "Exec=" + exec + "\n";
            file.write(text.replace("@MARKER@", marker.toUtf8()));
        };
        if (c.systemExec) {
            write(system, *c.systemExec);
        }
        if (c.userExec) {
            write(user, *c.userExec);
        }
        const platform::xdg::IndexSettings folders{
            {user, system}, QStringLiteral("C"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}};
        const platform::DesktopSettings settings = scannedSettings(QStringLiteral("XFCE"), folders);
        SystemSettingsOpener opener = SystemSettingsOpener::live(settings, [] { return std::nullopt; });
        EXPECT_EQ(opener.application(), BundleID("desktop.xfce--wm--settings")) << c.name;
        EXPECT_EQ(opener.open(), c.opened) << c.name;
        if (c.opened) {
            EXPECT_TRUE(appears(marker, std::chrono::seconds(10))) << c.name;
        }
    }
}

// The desktop's settings application is looked for at every open: one installed while the program
// runs is found, and from then on its identity is the one whose deactivation means the user left
// the settings.
TEST(SystemSettingsOpenerLive, FindsASettingsApplicationInstalledAfterItWasMade) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString marker = root.filePath(QStringLiteral("opened"));
    const platform::xdg::IndexSettings folders{
        {root.path()}, QStringLiteral("C"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}};
    // A desktop outside the table tries every settings application; none is installed yet.
    const platform::DesktopSettings settings = scannedSettings(QStringLiteral("Openbox"), folders);
    SystemSettingsOpener opener = SystemSettingsOpener::live(settings, [] { return std::nullopt; });
    EXPECT_FALSE(opener.open());
    EXPECT_EQ(opener.application(), BundleID("org.gnome.Settings"));

    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("applications"))));
    QFile file(root.filePath(QStringLiteral("applications/lxqt-config.desktop")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Settings\nExec=touch \"" + marker.toUtf8() + "\"\n");
    file.close();

    EXPECT_EQ(opener.application(), BundleID("desktop.lxqt--config"));
    EXPECT_TRUE(opener.open());
    EXPECT_TRUE(appears(marker, std::chrono::seconds(10)));
}

// Xfce's advice for taken keys opens xfwm4's own settings, as its Debian package ships the entry:
// the real entry, copied into a private data folder, with a stand-in for xfwm4-settings on the
// search path that writes a marker and ends.
TEST(SystemSettingsOpenerLive, UnderXfceTheWindowManagerSettingsEntryStartsXfwm4Settings) {
    const QString shipped = QStringLiteral("/usr/share/applications/xfce-wm-settings.desktop");
    QFile real(shipped);
    ASSERT_TRUE(real.open(QIODevice::ReadOnly)) << "xfwm4's entry is not installed";
    const QByteArray entry = real.readAll();
    ASSERT_TRUE(entry.contains("\nExec=xfwm4-settings\n")) << "its Exec is no longer xfwm4-settings";

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString marker = root.filePath(QStringLiteral("opened"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    ASSERT_TRUE(QDir().mkpath(bin));
    QFile copy(data + QStringLiteral("/applications/xfce-wm-settings.desktop"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(entry);
    copy.close();
    QFile program(bin + QStringLiteral("/xfwm4-settings"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\ntouch \"" + marker.toUtf8() + "\"\n");
    program.close();
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const platform::xdg::IndexSettings folders{{data}, QStringLiteral("C"), {bin, QStringLiteral("/bin")}};
    const platform::DesktopSettings settings = scannedSettings(QStringLiteral("XFCE"), folders);
    SystemSettingsOpener opener = SystemSettingsOpener::live(settings, [] { return std::string("Xfwm4"); });
    EXPECT_EQ(opener.keyBindingsPlace(), (KeyBindingsPlace{KeyBindingsPage::windowManagerThenKeyboard, ""}));
    EXPECT_EQ(opener.application(), BundleID("desktop.xfce--wm--settings"));
    const auto found = settings.resolve(BundleID("desktop.xfce--wm--settings"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, copy.fileName());
    EXPECT_TRUE(opener.open());
    EXPECT_TRUE(appears(marker, std::chrono::seconds(10)));

    // Meant for Xfce only: under a desktop that is not Xfce it is not the desktop's, and the
    // window manager is named instead.
    const platform::DesktopSettings elsewhere(
        QString(),
        [folders] {
            return std::make_shared<const platform::xdg::DesktopEntrySnapshot>(
                platform::xdg::DesktopEntrySnapshot::scan(folders));
        },
        folders.searchPath);
    EXPECT_EQ(SystemSettingsOpener::live(elsewhere, [] { return std::string("Openbox"); }).keyBindingsPlace(),
              (KeyBindingsPlace{std::nullopt, "Openbox"}));
}

} // namespace
} // namespace tidewright
