// Which settings entry stands for the desktop, which page of it holds the window manager's key
// bindings, and what a resolve reads back, over temporary XDG data folders.

#include "platform/settings/DesktopSettings.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

class DesktopSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    void install(const QString& id, const QByteArray& extra = {}, const QByteArray& exec = "true") {
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("applications"))));
        QFile file(root.filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Settings\nExec=" + exec + "\n" + extra);
    }

    DesktopSettings settings(const QString& currentDesktop) const {
        const xdg::IndexSettings folders{{root.path()}, QStringLiteral("C"), {QStringLiteral("/usr/bin")}};
        return DesktopSettings(
            currentDesktop,
            [folders] {
                return std::make_shared<const xdg::DesktopEntrySnapshot>(
                    xdg::DesktopEntrySnapshot::scan(folders));
            },
            folders.searchPath);
    }

    QTemporaryDir root;
};

TEST_F(DesktopSettingsTest, TheCurrentDesktopChoosesTheSettingsEntry) {
    struct Case {
        const char* currentDesktop;
        QStringList installed;
        const char* identifier;
    };
    const Case cases[] = {
        {"GNOME", {QStringLiteral("org.gnome.Settings")}, "org.gnome.Settings"},
        {"ubuntu:GNOME", {}, "org.gnome.Settings"}, // none installed: still the desktop's own
        {"KDE", {QStringLiteral("kdesystemsettings")}, "desktop.kdesystemsettings"},
        {"KDE",
         {QStringLiteral("systemsettings"), QStringLiteral("kdesystemsettings")},
         "desktop.systemsettings"},
        {"XFCE", {QStringLiteral("org.gnome.Settings")}, "desktop.xfce--wm--settings"},
        {"LXQt", {QStringLiteral("lxqt-config")}, "desktop.lxqt--config"},
        {"mate", {QStringLiteral("matecc")}, "desktop.matecc"},
        {"X-Cinnamon", {QStringLiteral("cinnamon-settings")}, "desktop.cinnamon--settings"},
        // A desktop outside the table tries the whole table in order.
        {"Openbox", {QStringLiteral("matecc"), QStringLiteral("lxqt-config")}, "desktop.lxqt--config"},
        {"", {}, "org.gnome.Settings"},
    };
    for (const Case& c : cases) {
        QDir(root.filePath(QStringLiteral("applications"))).removeRecursively();
        for (const QString& id : c.installed) {
            install(id);
        }
        EXPECT_EQ(settings(QString::fromUtf8(c.currentDesktop)).identifier(),
                  tidewright::BundleID(c.identifier))
            << c.currentDesktop << " " << c.installed.join(u' ').toStdString();
    }
}

// Each desktop's entries as its Debian packages ship them, each meant for its own desktop: the page
// of the window manager's key bindings, the identifier, and whether a resolve finds that entry.
TEST_F(DesktopSettingsTest, EachDesktopPointsAtThePageOfItsWindowManagersKeyBindings) {
    using tidewright::KeyBindingsPage;
    struct Installed {
        const char* id;
        QByteArray keys;
        QByteArray exec = "true";
    };
    struct Case {
        const char* currentDesktop;
        std::vector<Installed> installed;
        std::optional<KeyBindingsPage> page;
        const char* identifier;
        bool resolves;
    };
    const Case cases[] = {
        {"GNOME",
         {{"org.gnome.Settings", "OnlyShowIn=GNOME;Unity;\n"}},
         KeyBindingsPage::keyboardThenShortcuts,
         "org.gnome.Settings",
         true},
        {"KDE",
         {{"systemsettings", "OnlyShowIn=KDE;\n"}, {"kdesystemsettings", "NotShowIn=KDE;\n"}},
         KeyBindingsPage::shortcuts,
         "desktop.systemsettings",
         true},
        {"XFCE",
         {{"xfce-wm-settings", "OnlyShowIn=XFCE;\n"}, {"xfce-settings-manager", "OnlyShowIn=XFCE;\n"}},
         KeyBindingsPage::windowManagerThenKeyboard,
         "desktop.xfce--wm--settings",
         true},
        {"LXQt",
         {{"lxqt-config", "OnlyShowIn=LXQt;\n"}},
         KeyBindingsPage::shortcutKeys,
         "desktop.lxqt--config",
         true},
        {"MATE",
         {{"matecc", "OnlyShowIn=MATE;\n"}},
         KeyBindingsPage::keyboardShortcuts,
         "desktop.matecc",
         true},
        {"X-Cinnamon",
         {{"cinnamon-settings", "OnlyShowIn=X-Cinnamon;\n"}},
         KeyBindingsPage::keyboardThenShortcuts,
         "desktop.cinnamon--settings",
         true},
        // The settings manager alone does not hold xfwm4's keys.
        {"XFCE",
         {{"xfce-settings-manager", "OnlyShowIn=XFCE;\n"}},
         std::nullopt,
         "desktop.xfce--wm--settings",
         false},
        // Openbox and its kind have none; another desktop's entries, meant for that desktop, are
        // not theirs.
        {"", {}, std::nullopt, "org.gnome.Settings", false},
        {"",
         {{"xfce-wm-settings", "OnlyShowIn=XFCE;\n"}, {"org.gnome.Settings", "OnlyShowIn=GNOME;Unity;\n"}},
         std::nullopt,
         "org.gnome.Settings",
         false},
        // KDE's entry for use outside Plasma is meant for any other desktop.
        {"",
         {{"kdesystemsettings", "NotShowIn=KDE;\n"}},
         KeyBindingsPage::shortcuts,
         "desktop.kdesystemsettings",
         true},
        // An entry that cannot start is as good as none for the page; a program that is not there
        // is left for the launch to find.
        {"XFCE",
         {{"xfce-wm-settings", "", "/nonexistent/xfwm4-settings"}},
         std::nullopt,
         "desktop.xfce--wm--settings",
         true},
        {"XFCE",
         {{"xfce-wm-settings", "TryExec=/nonexistent/xfwm4-settings\n"}},
         std::nullopt,
         "desktop.xfce--wm--settings",
         false},
    };
    for (const Case& c : cases) {
        QDir(root.filePath(QStringLiteral("applications"))).removeRecursively();
        std::string installed;
        for (const Installed& entry : c.installed) {
            install(QString::fromUtf8(entry.id), entry.keys, entry.exec);
            installed += std::string(entry.id) + " ";
        }
        const DesktopSettings desktop = settings(QString::fromUtf8(c.currentDesktop));
        const std::string label = std::string(c.currentDesktop) + ": " + installed;
        EXPECT_EQ(desktop.keyBindingsPage(), c.page) << label;
        EXPECT_EQ(desktop.identifier(), tidewright::BundleID(c.identifier)) << label;
        EXPECT_EQ(desktop.resolve(desktop.identifier()).has_value(), c.resolves) << label;
    }
}

TEST(SettingsDesktopIds, FollowTheOrderOfTheNamedDesktops) {
    EXPECT_EQ(settingsDesktopIds(QStringLiteral("MATE:GNOME")),
              (QStringList{QStringLiteral("matecc"), QStringLiteral("org.gnome.Settings")}));
    EXPECT_EQ(settingsDesktopIds(QStringLiteral("Openbox")).size(), 7);
}

TEST_F(DesktopSettingsTest, AResolveReadsTheIdentifierBackFromTheEntryFile) {
    install(QStringLiteral("lxqt-config"));
    const DesktopSettings lxqt = settings(QStringLiteral("LXQt"));
    const auto found = lxqt.resolve(lxqt.identifier());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, root.filePath(QStringLiteral("applications/lxqt-config.desktop")));
    EXPECT_EQ(found->bundleID, tidewright::BundleID("desktop.lxqt--config"));
    EXPECT_FALSE(lxqt.resolve(tidewright::BundleID("org.gnome.Settings")));

    // An entry whose TryExec is not there counts as not installed.
    QDir(root.filePath(QStringLiteral("applications"))).removeRecursively();
    install(QStringLiteral("lxqt-config"), "TryExec=/nonexistent/lxqt-config\n");
    EXPECT_FALSE(lxqt.resolve(tidewright::BundleID("desktop.lxqt--config")));
}

} // namespace
} // namespace platform
