// The desktop's appearance settings as GSettings keeps them: written by the gsettings tool into a
// key file of the test's own (the keyfile backend, which a session without dconf uses), read back
// and followed as they change.

#include "platform/appearance/DesktopAppearance.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

class DesktopAppearanceTest : public ::testing::Test {
protected:
    std::filesystem::path keyfile() const {
        return std::filesystem::path(folder.path().toStdString()) / "glib-2.0" / "settings" / "keyfile";
    }

    // What a desktop's settings panel does.
    void set(const std::string& key, const std::string& value) {
        const std::string command = "GSETTINGS_BACKEND=keyfile XDG_CONFIG_HOME='" + folder.path().toStdString() +
                                    "' gsettings set org.gnome.desktop.interface " + key + " " + value;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Runs the event loop, which runs GLib's, until the source told of a change; the limit only
    // ends a failing test.
    bool changeHeard(DesktopAppearanceSource& source) {
        bool heard = false;
        source.onChange = [&] { heard = true; };
        QElapsedTimer waited;
        waited.start();
        while (!heard && waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        source.onChange = nullptr;
        return heard;
    }

    int argc = 1;
    char name[24] = "DesktopAppearanceTests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir folder;
};

TEST_F(DesktopAppearanceTest, ReadsAndFollowsTheDarkStyleAndReducedMotion) {
    const auto source = DesktopAppearanceSource::open(keyfile());
    EXPECT_EQ(source->current(), (DesktopAppearance{std::nullopt, false})) << "the schema's defaults";

    set("color-scheme", "prefer-dark");
    ASSERT_TRUE(changeHeard(*source));
    EXPECT_EQ(source->current(), (DesktopAppearance{true, false}));

    set("enable-animations", "false");
    ASSERT_TRUE(changeHeard(*source));
    EXPECT_EQ(source->current(), (DesktopAppearance{true, true}));

    set("color-scheme", "prefer-light");
    ASSERT_TRUE(changeHeard(*source));
    EXPECT_EQ(source->current(), (DesktopAppearance{false, true}));

    set("color-scheme", "default");
    ASSERT_TRUE(changeHeard(*source));
    EXPECT_EQ(source->current().prefersDark, std::nullopt);
}

TEST_F(DesktopAppearanceTest, ASettingWrittenBeforeTheStartIsRead) {
    set("color-scheme", "prefer-dark");
    set("enable-animations", "false");
    EXPECT_EQ(DesktopAppearanceSource::open(keyfile())->current(), (DesktopAppearance{true, true}));
}

// A deferred source states nothing until connected; connecting tells whoever drew with nothing of
// a preference set before.
TEST_F(DesktopAppearanceTest, ADeferredSourceReadsOnlyOnceConnectedAndThenTellsOfWhatItFound) {
    set("color-scheme", "prefer-dark");
    const auto source = DesktopAppearanceSource::deferred(keyfile());
    EXPECT_EQ(source->current(), DesktopAppearance{});
    int heard = 0;
    source->onChange = [&] { ++heard; };
    source->connect();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(source->current(), (DesktopAppearance{true, false}));
    source->connect();
    EXPECT_EQ(heard, 1) << "once";

    // The defaults found: nothing to tell.
    set("color-scheme", "default");
    const auto plain = DesktopAppearanceSource::deferred(keyfile());
    plain->onChange = [&] { ++heard; };
    plain->connect();
    EXPECT_EQ(heard, 1);
}

} // namespace
} // namespace platform
