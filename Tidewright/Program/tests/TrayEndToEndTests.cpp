// The real program's tray icon on real trays of a private display: embedded in an XEmbed tray
// (trayer) and clicked, registered with a StatusNotifierItem watcher on a private session bus and
// activated over D-Bus, and with no tray at all. Each activation must bring up the panel's popup;
// on either tray the panel's widgets are then driven over a private assistive-technology bus.

#include "corbel/ui/CorbelBrand.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/FileContents.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/hotkeys/ForeignKeyGrab.hpp"
#include "platform/screenreader/AtspiLauncher.hpp"
#include "platform/testing/AtspiDriver.hpp"
#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/PrivateSessionBus.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "tidewright/program/ProgramUnderTest.hpp"
#include "tidewright/program/StatusNotifierHost.hpp"

#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidewright {
namespace {

using platform::testing::WindowId;

constexpr int panelWidth = 368;

class TrayTest : public ::testing::Test {
protected:
    explicit TrayTest(platform::testing::X11TestWorld::Options options = {}) : world(options) {}

    // The program's viewable windows whose parent is the root: the popup, nothing else here.
    std::vector<WindowId> topLevelWindows() {
        std::vector<WindowId> found;
        for (const WindowId window : world.viewableWindowsOf(program->pid())) {
            const std::optional<WindowId> parent = world.parentOf(window);
            if (parent && world.parentOf(*parent) == std::nullopt) {
                found.push_back(window);
            }
        }
        return found;
    }

    // The popup, once exactly one top-level window of the panel's width is up.
    std::optional<WindowId> waitForPopup() {
        std::optional<WindowId> popup;
        world.waitUntil(
            [&] {
                const std::vector<WindowId> windows = topLevelWindows();
                if (windows.size() == 1 && world.clientGeometry(windows[0]).width == panelWidth) {
                    popup = windows[0];
                }
                return popup.has_value();
            },
            std::chrono::seconds(10));
        return popup;
    }

    bool waitForNoPopup() {
        return world.waitUntil([&] { return topLevelWindows().empty(); }, std::chrono::seconds(10));
    }

    void xdotool(const std::string& arguments) {
        const std::string command = "DISPLAY=" + world.display() + " xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::unique_ptr<platform::testing::ChildProcess> startTrayer() {
        platform::testing::ChildProcess::Options options;
        options.environment = {{"DISPLAY", world.display()}, {"HOME", (setup.root() / "home").string()}};
        options.quiet = true;
        // A bar along the bottom edge: the panel opens above the icon.
        return std::make_unique<platform::testing::ChildProcess>(
            std::vector<std::string>{"trayer", "--edge", "bottom", "--height", "24", "--SetDockType", "true"},
            options);
    }

    // The program's icon as embedded in the tray: its window nested in one of trayer's.
    std::optional<WindowId> waitForEmbeddedIcon(pid_t trayer) {
        std::optional<WindowId> icon;
        world.waitUntil([&] { return (icon = world.windowEmbeddedIn(program->pid(), trayer)).has_value(); },
                        std::chrono::seconds(10));
        return icon;
    }

    platform::testing::X11TestWorld world;
    testing::ProgramUnderTest setup{world.display()};
    std::unique_ptr<testing::RunningProgram> program;
};

TEST_F(TrayTest, AnXEmbedTrayEmbedsTheIconAndAClickOnItOpensThePanelAboveIt) {
    const auto trayer = startTrayer();
    ASSERT_TRUE(world.waitUntil([&] { return world.selectionOwned("_NET_SYSTEM_TRAY_S0"); }, std::chrono::seconds(10)));
    program = setup.start();
    const std::optional<WindowId> icon = waitForEmbeddedIcon(trayer->pid());
    ASSERT_TRUE(icon) << program->remainingLog();
    EXPECT_TRUE(topLevelWindows().empty()) << "no panel before a click";
    EXPECT_EQ(program->linesContaining("no system tray"), 0);
    // The icon came once the keys were held, not when the wait for them ran out.
    ASSERT_TRUE(program->waitForLine("the looks and the tray icon set up")) << program->remainingLog();
    EXPECT_EQ(program->linesContaining("set up: the hot keys settled"), 1) << program->remainingLog();

    const platform::x11::PixelRect at = world.clientGeometry(*icon);
    xdotool("mousemove " + std::to_string(at.x + at.width / 2) + " " + std::to_string(at.y + at.height / 2) +
            " click 1");
    const std::optional<WindowId> popup = waitForPopup();
    ASSERT_TRUE(popup) << program->remainingLog();
    const platform::x11::PixelRect panel = world.clientGeometry(*popup);
    EXPECT_GT(panel.height, 200);
    EXPECT_LE(panel.y + panel.height, at.y) << "above the icon in a bottom bar";
    EXPECT_GE(panel.x, 0);
    EXPECT_LE(panel.x + panel.width, 1920);

    xdotool("key Escape");
    EXPECT_TRUE(waitForNoPopup()) << "Escape closes it";

    xdotool("mousemove " + std::to_string(at.x + at.width / 2) + " " + std::to_string(at.y + at.height / 2) +
            " click 1");
    ASSERT_TRUE(waitForPopup());
    xdotool("mousemove 900 200 click 1");
    EXPECT_TRUE(waitForNoPopup()) << "a click elsewhere closes it";
}

// A screen scaled as X11 users scale theirs, Xft.dpi in the display's resources before the start.
struct ScaledScreen {
    int width = 0;
    int height = 0;
    int dpi = 96;
};

std::string scaledName(const ::testing::TestParamInfo<ScaledScreen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) + "Dpi" +
           std::to_string(info.param.dpi);
}

// The program on tint2's stock panel (a fresh HOME: a bar with a tray along the bottom edge, which
// reserves its height), with a key taken before the start, so that the panel shows the card that
// says so; the panel opened with a click on the icon and its frame read back from the server in
// device pixels.
class ScaledTrayTest : public TrayTest, public ::testing::WithParamInterface<ScaledScreen> {
protected:
    ScaledTrayTest() : TrayTest({.width = GetParam().width, .height = GetParam().height}) {}

    void startOnTint2() {
        const std::string resources = "echo 'Xft.dpi: " + std::to_string(GetParam().dpi) +
                                      "' | DISPLAY=" + world.display() + " xrdb -merge";
        ASSERT_EQ(std::system(resources.c_str()), 0) << resources;
        ASSERT_TRUE(other.grab(testing::ProgramUnderTest::keysyms[3], testing::ProgramUnderTest::controlAlt));
        platform::testing::ChildProcess::Options options;
        options.environment = {{"DISPLAY", world.display()}, {"HOME", (setup.root() / "home").string()}};
        options.quiet = true;
        tint2 = std::make_unique<platform::testing::ChildProcess>(std::vector<std::string>{"tint2"}, options);
        ASSERT_TRUE(world.waitUntil([&] { return world.selectionOwned("_NET_SYSTEM_TRAY_S0"); },
                                    std::chrono::seconds(10)));
        // The usable area: the screen above tint2's bar, as the bar itself lies.
        std::optional<platform::x11::PixelRect> bar;
        ASSERT_TRUE(world.waitUntil([&] {
            for (const WindowId window : world.viewableWindowsOf(tint2->pid())) {
                const platform::x11::PixelRect at = world.clientGeometry(window);
                if (at.width == GetParam().width && at.y + at.height == GetParam().height) {
                    bar = at;
                }
            }
            return bar.has_value();
        })) << "tint2's bar along the bottom";
        usable = {0, 0, GetParam().width, bar->y};
        program = setup.start();
        icon = waitForEmbeddedIcon(tint2->pid());
        ASSERT_TRUE(icon) << program->remainingLog();
        ASSERT_TRUE(program->waitForHeldHotkeys(5)) << program->remainingLog();
        // The decision that the key is taken, which brings the card.
        ASSERT_TRUE(program->waitForLine("another program holds")) << program->remainingLog();
    }

    // A click on the icon once tint2 holds it still (it lays its tray out again as icons come),
    // and the popup it opens, whatever its width: the one top-level window of the program. A click
    // that came while the icon was still being laid out is made again, as a user would.
    std::optional<WindowId> openPanel() {
        std::optional<WindowId> panel;
        for (int attempt = 0; attempt < 3 && !panel; ++attempt) {
            platform::x11::PixelRect at = world.clientGeometry(*icon);
            world.waitUntil([&] {
                const platform::x11::PixelRect before = at;
                at = world.clientGeometry(*icon);
                return at == before;
            });
            xdotool("mousemove --sync " + std::to_string(at.x + at.width / 2) + " " +
                    std::to_string(at.y + at.height / 2) + " click 1");
            world.waitUntil(
                [&] {
                    const std::vector<WindowId> windows = topLevelWindows();
                    if (windows.size() == 1) {
                        panel = windows[0];
                    }
                    return panel.has_value();
                },
                std::chrono::seconds(4));
        }
        return panel;
    }

    bool onTheUsableArea(const platform::x11::PixelRect& frame) const {
        return frame.x >= usable.x && frame.y >= usable.y &&
               frame.x + frame.width <= usable.x + usable.width &&
               frame.y + frame.height <= usable.y + usable.height;
    }

    static std::string describe(const platform::x11::PixelRect& frame) {
        return std::to_string(frame.width) + "x" + std::to_string(frame.height) + "+" +
               std::to_string(frame.x) + "+" + std::to_string(frame.y);
    }

    double ratio() const { return GetParam().dpi / 96.0; }

    platform::testing::ForeignKeyGrab other{world.display()};
    std::unique_ptr<platform::testing::ChildProcess> tint2;
    std::optional<WindowId> icon;
    platform::x11::PixelRect usable;
};

// At 192 the panel is taller than the screen: it scrolls, wider by its scroll bar; at 144 its frame
// ends where Qt's rounding of the icon's corner once put it a pixel past the right edge.
TEST_P(ScaledTrayTest, ThePanelLiesWhollyOnTheUsableAreaScrollingWhereTaller) {
    startOnTint2();
    ASSERT_LT(usable.height, GetParam().height) << "tint2 reserves its bar";
    const std::optional<WindowId> panel = openPanel();
    ASSERT_TRUE(panel) << program->remainingLog();
    const platform::x11::PixelRect frame = world.clientGeometry(*panel);
    EXPECT_TRUE(onTheUsableArea(frame)) << describe(frame) << " on " << describe(usable);
    const int contentWidth = static_cast<int>(std::lround(panelWidth * ratio()));
    if (GetParam().dpi == 192) {
        EXPECT_GE(frame.height, usable.height - ratio())
            << "as tall as the usable area, the content scrolling";
        EXPECT_GT(frame.width, contentWidth) << "the scroll bar beside the content";
    } else {
        EXPECT_EQ(frame.width, contentWidth) << "all of it shows: no scroll bar";
    }
    EXPECT_LE(frame.y + frame.height, usable.y + usable.height) << "above the icon in the bottom bar";
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ScaledTrayTest,
                         ::testing::Values(ScaledScreen{1920, 1080, 192}, ScaledScreen{2560, 1600, 144}),
                         scaledName);

// At 120 the switch turned off takes the card away and on brings it back, while the panel stays
// open above the icon: its bottom edge and its centre stay where they were, to Qt's rounding of a
// unit to device pixels.
class ScaledTrayShrinkTest : public ScaledTrayTest {};

TEST_P(ScaledTrayShrinkTest, ThePanelKeepsItsBottomEdgeAboveTheTrayWhenItShrinksAndGrowsWhileOpen) {
    startOnTint2();
    const std::optional<WindowId> panel = openPanel();
    ASSERT_TRUE(panel) << program->remainingLog();
    const platform::x11::PixelRect opened = world.clientGeometry(*panel);
    EXPECT_TRUE(onTheUsableArea(opened)) << describe(opened);

    const auto keepsItsEdge = [&](const platform::x11::PixelRect& now) {
        return std::abs((now.y + now.height) - (opened.y + opened.height)) <= 1 &&
               std::abs((2 * now.x + now.width) - (2 * opened.x + opened.width)) <= 2;
    };
    // The panel opens on its switch.
    xdotool("key space");
    ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
    platform::x11::PixelRect shrunk;
    EXPECT_TRUE(
        world.waitUntil([&] { return (shrunk = world.clientGeometry(*panel)).height < opened.height; },
                        std::chrono::seconds(10)))
        << "the card went: " << describe(shrunk);
    EXPECT_TRUE(keepsItsEdge(shrunk)) << describe(shrunk) << " from " << describe(opened);

    xdotool("key space");
    ASSERT_TRUE(program->waitForHeldHotkeys(5)) << program->remainingLog();
    platform::x11::PixelRect grown;
    EXPECT_TRUE(world.waitUntil([&] { return (grown = world.clientGeometry(*panel)).height > shrunk.height; },
                                std::chrono::seconds(10)))
        << "the card came back: " << describe(grown);
    EXPECT_TRUE(keepsItsEdge(grown)) << describe(grown) << " from " << describe(opened);
    EXPECT_TRUE(onTheUsableArea(grown)) << describe(grown);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ScaledTrayShrinkTest, ::testing::Values(ScaledScreen{1920, 1080, 120}),
                         scaledName);

// WCAG's contrast ratio of two colours given as 0xAARRGGBB (alpha ignored).
double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = corbel::relativeLuminance(QColor::fromRgb(a));
    const double lb = corbel::relativeLuminance(QColor::fromRgb(b));
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How the icon shows on its tray, measured on the screen's pixels: the tray's colour (the commonest
// pixel of the ring just outside the icon's window) and the share of the pixels over the window
// that stand out from it by at least 4.5:1.
struct IconOnTray {
    std::uint32_t background = 0;
    double standingOut = 0;
};

// The whole screen as the server holds it, and where a window lies on it; none while either cannot
// be read.
struct WindowOnScreen {
    platform::testing::WindowImage screen;
    platform::x11::PixelRect at;
};

std::optional<WindowOnScreen> windowOnScreen(platform::testing::X11TestWorld& world, WindowId window) {
    WindowId root = window;
    while (const std::optional<WindowId> parent = world.parentOf(root)) {
        root = *parent;
    }
    const platform::x11::PixelRect at = world.clientGeometry(window);
    std::optional<platform::testing::WindowImage> screen = world.windowImage(root);
    if (!screen || at.width <= 0 || at.height <= 0) {
        return std::nullopt;
    }
    return WindowOnScreen{std::move(*screen), at};
}

class TrayLookTest : public TrayTest {
protected:
    std::optional<IconOnTray> measure(WindowId icon) {
        const std::optional<WindowOnScreen> shot = windowOnScreen(world, icon);
        if (!shot) {
            return std::nullopt;
        }
        const platform::testing::WindowImage* screen = &shot->screen;
        const platform::x11::PixelRect& at = shot->at;
        const auto pixelAt = [&](int x, int y) {
            return screen->pixels[static_cast<std::size_t>(y * screen->width + x)] & 0xffffff;
        };
        std::map<std::uint32_t, int> counts;
        std::vector<std::uint32_t> pixels;
        for (int y = at.y - 1; y <= at.y + at.height; ++y) {
            for (int x = at.x - 1; x <= at.x + at.width; ++x) {
                if (x < 0 || y < 0 || x >= screen->width || y >= screen->height) {
                    continue;
                }
                const bool inside = x >= at.x && x < at.x + at.width && y >= at.y && y < at.y + at.height;
                if (inside) {
                    pixels.push_back(pixelAt(x, y));
                } else {
                    ++counts[pixelAt(x, y)];
                }
            }
        }
        if (counts.empty()) {
            return std::nullopt;
        }
        IconOnTray look;
        look.background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
        const auto standing = std::count_if(pixels.begin(), pixels.end(),
                                            [&](std::uint32_t pixel) { return contrast(pixel, look.background) >= 4.5; });
        look.standingOut = static_cast<double>(standing) / static_cast<double>(pixels.size());
        return look;
    }

    // Starts the program on a tray already up and measures its icon once the tray has drawn it.
    std::optional<IconOnTray> iconOn(pid_t trayPid) {
        program = setup.start();
        const std::optional<WindowId> icon = waitForEmbeddedIcon(trayPid);
        if (!icon) {
            ADD_FAILURE() << program->remainingLog();
            return std::nullopt;
        }
        std::optional<IconOnTray> look;
        // The tray draws the icon a moment after it embeds it.
        world.waitUntil([&] { return (look = measure(*icon)) && look->standingOut > 0.05; }, std::chrono::seconds(5));
        return look;
    }

    std::unique_ptr<platform::testing::ChildProcess> startTray(const std::vector<std::string>& command) {
        platform::testing::ChildProcess::Options options;
        options.environment = {{"DISPLAY", world.display()}, {"HOME", (setup.root() / "home").string()}};
        options.quiet = true;
        auto tray = std::make_unique<platform::testing::ChildProcess>(command, options);
        EXPECT_TRUE(world.waitUntil([&] { return world.selectionOwned("_NET_SYSTEM_TRAY_S0"); },
                                    std::chrono::seconds(10)));
        return tray;
    }
};

// tint2's stock panel is dark and states no colours: there the icon drew black on black.
TEST_F(TrayLookTest, TheIconShowsOnTint2sStockDarkPanel) {
    const auto tint2 = startTray({"tint2"});
    const std::optional<IconOnTray> look = iconOn(tint2->pid());
    ASSERT_TRUE(look);
    EXPECT_LT(contrast(look->background, 0x000000), 2.0) << "a dark tray: " << std::hex << look->background;
    EXPECT_GT(look->standingOut, 0.05) << "the icon stands out from the tray";
}

// A light tray (trayer tinted white, opaque), where the icon always showed.
TEST_F(TrayLookTest, TheIconShowsOnALightTray) {
    const auto trayer = startTray({"trayer", "--edge", "bottom", "--height", "24", "--transparent", "true",
                                   "--alpha", "0", "--tint", "0xffffff"});
    const std::optional<IconOnTray> look = iconOn(trayer->pid());
    ASSERT_TRUE(look);
    EXPECT_LT(contrast(look->background, 0xffffff), 1.2) << "a light tray: " << std::hex << look->background;
    EXPECT_GT(look->standingOut, 0.05) << "the icon stands out from the tray";
}

// A tray that states its colours (as Xfce's does) gets its icons in its normal colour.
TEST_F(TrayLookTest, TheIconTakesTheNormalColourATrayStates) {
    const auto trayer = startTray({"trayer", "--edge", "bottom", "--height", "24", "--transparent", "true",
                                   "--alpha", "0", "--tint", "0xffffff"});
    const std::optional<WindowId> manager = world.selectionOwner("_NET_SYSTEM_TRAY_S0");
    ASSERT_TRUE(manager);
    // Normal a dark blue, then error, warning and success.
    const std::string command = "DISPLAY=" + world.display() + " xprop -id " + std::to_string(*manager) +
                                " -f _NET_SYSTEM_TRAY_COLORS 32c -set _NET_SYSTEM_TRAY_COLORS "
                                "0,0,40960,65535,0,0,65535,32768,0,0,40960,0";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    program = setup.start();
    const std::optional<WindowId> icon = waitForEmbeddedIcon(trayer->pid());
    ASSERT_TRUE(icon) << program->remainingLog();
    const auto blue = [&] {
        const std::optional<platform::testing::WindowImage> image = world.windowImage(*icon);
        return image && std::count_if(image->pixels.begin(), image->pixels.end(), [](std::uint32_t pixel) {
                            return (pixel & 0xffff00) == 0 && (pixel & 0xff) >= 0x9f && (pixel & 0xff) <= 0xa0;
                        }) > 20;
    };
    EXPECT_TRUE(world.waitUntil(blue)) << "drawn in the tray's colour";
}

// How far apart the darkest and the lightest pixel over the icon's window are on the screen, in grey
// from 0 to 1: 0 where the icon is one colour with its panel.
std::optional<double> greySpanOnScreen(platform::testing::X11TestWorld& world, WindowId icon) {
    const std::optional<WindowOnScreen> shot = windowOnScreen(world, icon);
    if (!shot) {
        return std::nullopt;
    }
    const platform::testing::WindowImage* screen = &shot->screen;
    const platform::x11::PixelRect& at = shot->at;
    int darkest = 255, lightest = 0;
    for (int y = std::max(at.y, 0); y < std::min(at.y + at.height, screen->height); ++y) {
        for (int x = std::max(at.x, 0); x < std::min(at.x + at.width, screen->width); ++x) {
            const int grey = qGray(screen->pixels[static_cast<std::size_t>(y * screen->width + x)]);
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    return lightest < darkest ? 0.0 : (lightest - darkest) / 255.0;
}

// The desktop's colour scheme, as a desktop states it through GSettings (its key-file backend, the
// interface schema installed), for the program's later starts.
void preferScheme(testing::ProgramUnderTest& setup, const std::string& scheme) {
    const std::string schemas = "/usr/share/glib-2.0/schemas";
    ASSERT_TRUE(std::filesystem::exists(schemas + "/org.gnome.desktop.interface.gschema.xml"));
    setup.setEnvironment("GSETTINGS_BACKEND", "keyfile");
    setup.setEnvironment("GSETTINGS_SCHEMA_DIR", schemas);
    const std::string command = "GSETTINGS_BACKEND=keyfile GSETTINGS_SCHEMA_DIR='" + schemas +
                                "' XDG_CONFIG_HOME='" + (setup.root() / "config").string() +
                                "' gsettings set org.gnome.desktop.interface color-scheme " + scheme;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// tint2 states no colours, and the desktop's colour scheme speaks of windows, not of the panel:
// tint2's stock black panel under a light scheme and a light panel under a dark one both occur.
// The icon drew black on the black panel and white on the light one; it must show on each, the
// warning sign for a shortcut another program holds too.
TEST_F(TrayLookTest, OnTint2TheIconShowsOnADarkAndALightPanelWhateverTheDesktopsScheme) {
    const struct {
        const char* name;
        const char* panel;
        std::uint32_t panelColor;
        const char* scheme;
        bool keyTaken;
    } cases[] = {
        {"a black panel, a light scheme", "#000000", 0x000000, "prefer-light", false},
        {"a light panel, a dark scheme", "#eeeeee", 0xeeeeee, "prefer-dark", false},
        {"a black panel, a light scheme, a shortcut taken", "#000000", 0x000000, "prefer-light", true},
        {"a light panel, a dark scheme, a shortcut taken", "#eeeeee", 0xeeeeee, "prefer-dark", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(preferScheme(setup, c.scheme));
        // An opaque panel along the bottom that holds only the tray, its 22-pixel icons inside it
        // with panel around them.
        const std::filesystem::path config = setup.root() / "tint2rc";
        std::ofstream(config)
            << "rounded = 0\nborder_width = 0\nbackground_color = " << c.panel
            << " 100\nborder_color = " << c.panel
            << " 100\n"
               "panel_items = S\npanel_size = 100% 30\npanel_padding = 8 4 8\n"
               "panel_position = bottom center horizontal\npanel_background_id = 1\n"
               "systray_padding = 0 0 4\nsystray_background_id = 0\nsystray_icon_size = 22\n";
        const auto tint2 = startTray({"tint2", "-c", config.string()});
        std::optional<platform::testing::ForeignKeyGrab> other;
        if (c.keyTaken) {
            other.emplace(world.display());
            ASSERT_TRUE(
                other->grab(testing::ProgramUnderTest::keysyms[3], testing::ProgramUnderTest::controlAlt));
        }
        program = setup.start();
        const std::optional<WindowId> icon = waitForEmbeddedIcon(tint2->pid());
        ASSERT_TRUE(icon) << program->remainingLog();
        ASSERT_TRUE(program->waitForLine("the looks and the tray icon set up")) << program->remainingLog();
        if (c.keyTaken) {
            ASSERT_TRUE(program->waitForLine("another program holds ")) << program->remainingLog();
        }
        std::optional<IconOnTray> look;
        ASSERT_TRUE(world.waitUntil([&] { return (look = measure(*icon)).has_value(); }));
        EXPECT_LT(contrast(look->background, c.panelColor), 1.2)
            << "the panel: " << std::hex << look->background;
        // Drawn a moment after it is embedded.
        std::optional<double> span;
        world.waitUntil([&] { return (span = greySpanOnScreen(world, *icon)) && *span >= 0.3; },
                        std::chrono::seconds(10));
        ASSERT_TRUE(span);
        EXPECT_GE(*span, 0.3) << "the icon's pixels on the screen";
        program.reset();
    }
}

TEST_F(TrayTest, WithoutATrayTheProgramSaysSoOnceAndKeepsItsHotKeys) {
    program = setup.start();
    ASSERT_TRUE(program->waitForLine("no system tray")) << program->remainingLog();
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    EXPECT_TRUE(setup.hotkeysHeld(true));
    EXPECT_EQ(program->linesContaining("no system tray"), 1);
}

TEST_F(TrayTest, ATrayThatAppearsLaterTakesTheIcon) {
    program = setup.start();
    ASSERT_TRUE(program->waitForLine("no system tray")) << program->remainingLog();
    const auto trayer = startTrayer();
    EXPECT_TRUE(waitForEmbeddedIcon(trayer->pid())) << program->remainingLog();
}

// The program on a private session bus of the test's own; the trays' hosts and the
// assistive-technology bus live there.
class BusTrayTest : public TrayTest {
protected:
    BusTrayTest() { setup.useSessionBus(bus.address()); }
    // The program goes before the bus it talks to.
    ~BusTrayTest() override { program.reset(); }

    int argc = 1;
    char name[16] = "tray-tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    platform::testing::PrivateSessionBus bus;
};

class StatusNotifierTrayTest : public BusTrayTest {
protected:
    QVariant itemProperty(const QString& property) { return host.itemProperty(property); }

    testing::StatusNotifierHost host{bus.address()};
};

TEST_F(StatusNotifierTrayTest, TheItemRegistersShowsTheStatusAndActivateOpensThePanelAtThePointer) {
    program = setup.start();
    ASSERT_TRUE(host.waitForItem()) << program->remainingLog();
    EXPECT_EQ(program->linesContaining("no system tray"), 0);

    EXPECT_EQ(itemProperty(QStringLiteral("Title")).toString(), QStringLiteral("Tidewright"));
    EXPECT_EQ(itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));

    // The item registers before its hot keys are held: the word reaches Ready a moment later.
    world.waitUntil([&] { return host.toolTipTitle() == QStringLiteral("Tidewright: Ready"); },
                    std::chrono::seconds(10));
    EXPECT_EQ(host.toolTipTitle(), QStringLiteral("Tidewright: Ready"))
        << "the status word, where hosts show and read it";

    const std::vector<testing::StatusNotifierPixmap> pixmaps = host.iconPixmaps();
    ASSERT_FALSE(pixmaps.empty());
    bool drawn = false;
    for (const testing::StatusNotifierPixmap& p : pixmaps) {
        EXPECT_EQ(p.argb.size(), p.width * p.height * 4) << p.width;
        for (qsizetype i = 0; i < p.argb.size(); i += 4) {
            drawn = drawn || p.argb.at(i) != 0; // network order: alpha first
        }
    }
    EXPECT_TRUE(drawn) << "the symbol, not an empty picture";

    xdotool("mousemove 700 300");
    host.activate(700, 300);
    const std::optional<WindowId> popup = waitForPopup();
    ASSERT_TRUE(popup) << program->remainingLog();
    const platform::x11::PixelRect panel = world.clientGeometry(*popup);
    EXPECT_EQ(panel.x, 700 - panelWidth / 2) << "centred on the pointer";
    EXPECT_EQ(panel.y, 300 + 1 + 4) << "just below it";
}

// A StatusNotifierItem host draws the item's pictures on its own panel, whose colour it does not
// state: under a light scheme the pictures held black strokes alone, lost on a dark panel.
TEST_F(StatusNotifierTrayTest, UnderALightSchemeTheItemsPicturesHoldLightAndDarkStrokes) {
    ASSERT_NO_FATAL_FAILURE(preferScheme(setup, "prefer-light"));
    program = setup.start();
    ASSERT_TRUE(host.waitForItem()) << program->remainingLog();
    ASSERT_TRUE(program->waitForLine("the looks and the tray icon set up")) << program->remainingLog();
    // The grey span of each picture's opaque pixels; the smallest of them.
    const auto span = [&] {
        std::optional<double> smallest;
        for (const testing::StatusNotifierPixmap& p : host.iconPixmaps()) {
            int darkest = 255, lightest = 0;
            for (qsizetype i = 0; i + 3 < p.argb.size(); i += 4) {
                const auto byte = [&](qsizetype at) {
                    return static_cast<unsigned char>(p.argb.at(at));
                };
                if (byte(i) >= 0xc0) { // network order: alpha first
                    const int grey = qGray(byte(i + 1), byte(i + 2), byte(i + 3));
                    darkest = std::min(darkest, grey);
                    lightest = std::max(lightest, grey);
                }
            }
            const double own = lightest < darkest ? 0.0 : (lightest - darkest) / 255.0;
            smallest = std::min(smallest.value_or(own), own);
        }
        return smallest.value_or(0.0);
    };
    EXPECT_TRUE(world.waitUntil([&] { return span() >= 0.3; }, std::chrono::seconds(10)))
        << "the smallest grey span of a picture: " << span();
}

enum class Tray { xembed, statusNotifier };

std::string trayName(const ::testing::TestParamInfo<Tray>& info) {
    return info.param == Tray::xembed ? "XEmbed" : "StatusNotifierItem";
}

using platform::testing::AtspiElement;

// The popup is titled as the status item.
const QString panelWindow = QStringLiteral("Tidewright");
const QString labelRole = QStringLiteral("label");
// The six shortcut rows as tools read them: the action, then its keys.
const QString shortcutRows[] = {
    QStringLiteral("Left half, Control, Alt, Left Arrow"),   QStringLiteral("Right half, Control, Alt, Right Arrow"),
    QStringLiteral("Maximize, Control, Alt, Up Arrow"),      QStringLiteral("Almost maximize, Control, Alt, D"),
    QStringLiteral("Full height, Control, Alt, Down Arrow"), QStringLiteral("Center, Control, Alt, C"),
};

// The program on either kind of tray with its widgets on the assistive-technology bus.
class TrayPanelTest : public BusTrayTest, public ::testing::WithParamInterface<Tray> {
protected:
    TrayPanelTest() {
        launcher.start();
        atspi = std::make_unique<platform::testing::AtspiDriver>(bus.address());
        setup.setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    // Starts the program once the tray is there and waits for its icon in it and for `hotkeys`
    // hot keys held.
    void startOnTray(int hotkeys = 6) {
        if (GetParam() == Tray::statusNotifier) {
            host = std::make_unique<testing::StatusNotifierHost>(bus.address());
            program = setup.start();
            ASSERT_TRUE(host->waitForItem()) << program->remainingLog();
        } else {
            trayer = startTrayer();
            ASSERT_TRUE(world.waitUntil([&] { return world.selectionOwned("_NET_SYSTEM_TRAY_S0"); },
                                        std::chrono::seconds(10)));
            program = setup.start();
            icon = waitForEmbeddedIcon(trayer->pid());
            ASSERT_TRUE(icon) << program->remainingLog();
        }
        ASSERT_TRUE(program->waitForHeldHotkeys(hotkeys)) << program->remainingLog();
    }

    // A click on the embedded icon, or the host's activation as its click makes it.
    void openPanel() {
        if (GetParam() == Tray::statusNotifier) {
            host->activate(700, 300);
        } else {
            const platform::x11::PixelRect at = world.clientGeometry(*icon);
            xdotool("mousemove " + std::to_string(at.x + at.width / 2) + " " +
                    std::to_string(at.y + at.height / 2) + " click 1");
        }
        popup = waitForPopup();
        ASSERT_TRUE(popup) << program->remainingLog();
    }

    bool popupShown() {
        const std::vector<WindowId> windows = topLevelWindows();
        return std::find(windows.begin(), windows.end(), *popup) != windows.end();
    }

    // What the tray tells its user of the state: the item's tool tip, or what assistive technology
    // reads of the embedded icon (its window's accessible description).
    QString trayStatus() {
        if (GetParam() == Tray::statusNotifier) {
            return host->toolTipTitle();
        }
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        if (!root) {
            return {};
        }
        for (const AtspiElement& window : atspi->children(*root)) {
            const QString description = atspi->description(window);
            if (atspi->name(window) == QStringLiteral("Tidewright") && !description.isEmpty()) {
                return QStringLiteral("Tidewright: ") + description;
            }
        }
        return {};
    }

    bool trayStatusBecomes(const QString& word) {
        const QString expected = QStringLiteral("Tidewright: ") + word;
        const bool reached = world.waitUntil([&] { return trayStatus() == expected; }, std::chrono::seconds(10));
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        EXPECT_TRUE(reached) << "the tray says \"" << trayStatus().toStdString() << "\", not \""
                             << expected.toStdString() << "\"\n"
                             << (root ? atspi->describe(*root) : std::string());
        return reached;
    }

    // The icon's look once it has held still for a moment: an embedded icon is drawn again a little
    // after its state changes, and the tray's background under it may change before that.
    std::string steadyIconLook() {
        using Clock = std::chrono::steady_clock;
        std::string last = iconLook();
        Clock::time_point since = Clock::now();
        world.waitUntil(
            [&] {
                std::string now = iconLook();
                if (now != last) {
                    last = std::move(now);
                    since = Clock::now();
                    return false;
                }
                return Clock::now() - since >= std::chrono::milliseconds(300);
            },
            std::chrono::seconds(10));
        return last;
    }

    // The icon as the tray has it: the item's pictures, or the embedded window's pixels.
    std::string iconLook() {
        std::string look;
        if (GetParam() == Tray::statusNotifier) {
            for (const testing::StatusNotifierPixmap& p : host->iconPixmaps()) {
                look += p.argb.toStdString();
            }
        } else if (const std::optional<platform::testing::WindowImage> image = world.windowImage(*icon)) {
            look.assign(reinterpret_cast<const char*>(image->pixels.data()), image->pixels.size() * 4);
        }
        return look;
    }

    std::optional<AtspiElement> element(const QString& window, const QString& role, const QString& name) {
        if (std::optional<AtspiElement> found = atspi->waitForElement(program->pid(), window, role, name)) {
            return found;
        }
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        ADD_FAILURE() << "no " << role.toStdString() << " \"" << name.toStdString() << "\" in "
                      << window.toStdString() << ":\n"
                      << (root ? atspi->describe(*root) : std::string("the program is not on the bus"));
        return std::nullopt;
    }

    // The move and the press go in one request stream, so the server takes them in order. No
    // --sync: it waits for the pointer to move, which it does not when it already rests there (the
    // switch clicked a second time), and xdotool then gives up only after some 16 seconds.
    void click(const AtspiElement& target) {
        const std::optional<platform::testing::AtspiExtents> box = atspi->settledExtents(target);
        ASSERT_TRUE(box) << "the element holds still on the screen";
        xdotool("mousemove " + std::to_string(box->centerX()) + " " + std::to_string(box->centerY()) +
                " click 1");
    }

    bool preferencesShown() {
        return world.waitUntil([&] { return !world.mappedWindowsTitled("Tidewright Preferences").empty(); },
                               std::chrono::seconds(10));
    }

    platform::testing::AtspiLauncher launcher{bus};
    std::unique_ptr<platform::testing::AtspiDriver> atspi;
    std::unique_ptr<testing::StatusNotifierHost> host;
    std::unique_ptr<platform::testing::ChildProcess> trayer;
    std::optional<WindowId> icon;
    std::optional<WindowId> popup;
};

TEST_P(TrayPanelTest, ThePanelListsTheShortcutsItsSwitchWithdrawsAndRestoresThemAndPreferencesLeavesIt) {
    startOnTray();
    trayStatusBecomes(QStringLiteral("Ready"));
    const std::string workingIcon = steadyIconLook();
    ASSERT_FALSE(workingIcon.empty());
    openPanel();
    for (const QString& row : shortcutRows) {
        EXPECT_TRUE(element(panelWindow, labelRole, row)) << row.toStdString();
    }

    const std::optional<AtspiElement> toggle =
        element(panelWindow, QStringLiteral("check box"), QStringLiteral("Tidewright"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(atspi->checked(*toggle));
    click(*toggle);
    ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
    EXPECT_TRUE(setup.hotkeysHeld(false)) << "another client now gets every combination";
    EXPECT_TRUE(world.waitUntil([&] { return iconLook() != workingIcon; })) << "the icon shows the off symbol";
    EXPECT_TRUE(element(panelWindow, labelRole, QStringLiteral("Off"))) << "the status word";
    trayStatusBecomes(QStringLiteral("Off"));
    // Taken once the tray says Off and the icon holds still, so that it is the off symbol and not a
    // redraw of the working one over a changed background.
    const std::string offIcon = steadyIconLook();
    EXPECT_FALSE(atspi->checked(*toggle));
    EXPECT_TRUE(popupShown()) << "the switch leaves the panel open";

    click(*toggle);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    EXPECT_TRUE(setup.hotkeysHeld(true));
    // Not compared with the first look to the pixel: an embedded icon's pixels take in the tray's
    // background under them, which the open panel's redraws may change.
    EXPECT_TRUE(world.waitUntil([&] { return iconLook() != offIcon; })) << "the working symbol again";
    EXPECT_TRUE(element(panelWindow, labelRole, QStringLiteral("Ready")));
    trayStatusBecomes(QStringLiteral("Ready"));

    const std::optional<AtspiElement> preferences =
        element(panelWindow, QStringLiteral("push button"), QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences);
    click(*preferences);
    EXPECT_TRUE(world.waitUntil([&] { return !popupShown(); })) << "the panel closes";
    EXPECT_TRUE(preferencesShown()) << program->remainingLog();
}

INSTANTIATE_TEST_SUITE_P(Trays, TrayPanelTest, ::testing::Values(Tray::xembed, Tray::statusNotifier), trayName);

using TrayConflictTest = TrayPanelTest;

TEST_P(TrayConflictTest, AShortcutTakenBeforeTheStartIsNoticedFirstAndMarkedAndTheNoticeOpensThePreferences) {
    platform::testing::ForeignKeyGrab other(world.display());
    ASSERT_TRUE(other.grab(testing::ProgramUnderTest::keysyms[3], testing::ProgramUnderTest::controlAlt));
    startOnTray(5);
    trayStatusBecomes(QStringLiteral("Needs attention"));
    openPanel();

    const std::optional<AtspiElement> notice =
        element(panelWindow, labelRole, QStringLiteral("Some shortcuts are taken"));
    const std::optional<AtspiElement> firstRow = element(panelWindow, labelRole, shortcutRows[0]);
    const std::optional<AtspiElement> dRow = element(panelWindow, labelRole, shortcutRows[3]);
    ASSERT_TRUE(notice && firstRow && dRow);
    EXPECT_LT(atspi->settledExtents(*notice).value().y, atspi->settledExtents(*firstRow).value().y)
        << "the notice comes before the rows";
    EXPECT_EQ(atspi->description(*dRow).toStdString(), "Unavailable: another program uses this shortcut");
    EXPECT_EQ(atspi->description(*firstRow).toStdString(), "");

    const std::optional<AtspiElement> show =
        element(panelWindow, QStringLiteral("push button"), QStringLiteral("Show shortcuts"));
    ASSERT_TRUE(show);
    click(*show);
    EXPECT_TRUE(world.waitUntil([&] { return !popupShown(); })) << "the panel closes";
    ASSERT_TRUE(preferencesShown()) << program->remainingLog();
    EXPECT_TRUE(element(QStringLiteral("Tidewright Preferences"), QStringLiteral("heading"), QStringLiteral("Shortcuts")));
}

INSTANTIATE_TEST_SUITE_P(Trays, TrayConflictTest, ::testing::Values(Tray::statusNotifier), trayName);

using TraySetAsideTest = TrayPanelTest;

// A preferences file that does not read is kept aside as it was, and the panel names the copy
// until the user dismisses the notice; the file saved meanwhile reads at the next start.
TEST_P(TraySetAsideTest, APreferencesFileThatDoesNotReadIsNamedInThePanelUntilDismissedAndNotAgain) {
    const std::string saved = platform::testing::readFile(setup.defaultsFile());
    ASSERT_GT(saved.size(), 40u) << saved;
    const QString title = QStringLiteral("Saved preferences couldn’t be read");
    const struct {
        const char* name;
        std::string bytes;
        bool newer;
    } files[] = {
        {"cut short", saved.substr(0, saved.size() / 2), false},
        {"empty", "", false},
        {"of a newer format",
         R"({"version": 2, "values": {"tidewright.welcomePresentation.v1": {"string": "presented"}}})", true},
    };
    const std::filesystem::path folder = setup.defaultsFile().parent_path();
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        platform::testing::writeFile(setup.defaultsFile(), file.bytes);

        startOnTray();
        EXPECT_TRUE(program->waitForLine(file.newer ? "was written by a newer version: moved to"
                                                    : "does not parse: moved to"))
            << program->wholeLog();
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("standard.json.damaged-")) {
                kept.push_back(entry.path());
            }
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(platform::testing::readFile(kept[0]), file.bytes) << "the copy holds the original bytes";

        trayStatusBecomes(QStringLiteral("Needs attention"));
        openPanel();
        ASSERT_TRUE(element(panelWindow, labelRole, title));
        const QString copy = QString::fromStdString(kept[0].filename().string());
        const QString where = QStringLiteral("Your old file is kept as “") + copy +
                              QStringLiteral("” in the folder “") + QString::fromStdString(folder.string()) +
                              QStringLiteral("”, so you can restore it from there");
        const QString message =
            file.newer
                ? QStringLiteral(
                      "They were written by a newer version of Tidewright, so Tidewright started from "
                      "its defaults. ") +
                      where + QStringLiteral(" for that version.")
                : QStringLiteral("Tidewright started from its defaults. ") + where + QStringLiteral(".");
        EXPECT_TRUE(element(panelWindow, labelRole, message));

        const std::optional<AtspiElement> dismiss =
            element(panelWindow, QStringLiteral("push button"), QStringLiteral("Dismiss"));
        ASSERT_TRUE(dismiss);
        click(*dismiss);
        EXPECT_TRUE(world.waitUntil([&] {
            const std::optional<AtspiElement> root = atspi->application(program->pid());
            return root && !atspi->find(*root, labelRole, title);
        })) << "the notice goes";
        EXPECT_TRUE(popupShown()) << "the panel stays open";
        trayStatusBecomes(QStringLiteral("Ready"));

        // The next start reads the file saved meanwhile: no notice. The tray's watcher goes with
        // the program it watched.
        program.reset();
        host.reset();
        startOnTray();
        trayStatusBecomes(QStringLiteral("Ready"));
        openPanel();
        ASSERT_TRUE(element(panelWindow, labelRole, shortcutRows[0]));
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        ASSERT_TRUE(root);
        EXPECT_FALSE(atspi->find(*root, labelRole, title)) << atspi->describe(*root);
        EXPECT_EQ(program->linesContaining("moved to"), 0) << program->wholeLog();
        program.reset();
        host.reset();
        EXPECT_EQ(platform::testing::readFile(kept[0]), file.bytes) << "the copy is left as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Trays, TraySetAsideTest, ::testing::Values(Tray::statusNotifier), trayName);

// The program offering a newer version (as a check answered a moment ago left it, so that no check
// is due), on an XEmbed tray, with a PATH of the test's own: the desktop's browser launcher is what
// the test puts there, or nothing.
class UpdateCardTrayTest : public TrayPanelTest {
protected:
    UpdateCardTrayTest() {
        std::filesystem::create_directories(bin());
        platform::ManualExecutor executor;
        platform::UserDefaults defaults(setup.defaultsFile(), executor);
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        EXPECT_TRUE(defaults.set("CorbelThaneUpdateLastAnswer", platform::PropertyValue::date(now)));
        EXPECT_TRUE(defaults.setString("CorbelThaneUpdatePublished", "99.0"));
        setup.setEnvironment("PATH", bin().string());
        // Qt asks these before the PATH.
        setup.setEnvironment("BROWSER", "");
        setup.setEnvironment("DEFAULT_BROWSER", "");
    }

    ~UpdateCardTrayTest() override {
        if (browserInput_ >= 0) {
            ::close(browserInput_);
        }
        if (const std::optional<pid_t> browser = browserPid()) {
            ::kill(*browser, SIGTERM);
        }
    }

    std::filesystem::path bin() const { return setup.root() / "bin"; }
    std::filesystem::path handedOver() const { return setup.root() / "handed-over"; }

    // An xdg-open that writes down what it was given and then opens a window titled "Browser": the
    // test's X client, reading its commands from a pipe the test holds open.
    void installBrowserLauncher() {
        const std::filesystem::path pipe = setup.root() / "browser-commands";
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        browserInput_ = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(browserInput_, 0);
        const std::string command = "open title=Browser w=480 h=320\n";
        ASSERT_EQ(::write(browserInput_, command.data(), command.size()), static_cast<ssize_t>(command.size()));
        const std::filesystem::path launcher = bin() / "xdg-open";
        std::ofstream script(launcher);
        script << "#!/bin/sh\n"
               << "printf '%s\\n' \"$@\" > '" << handedOver().string() << "'\n"
               << "echo $$ > '" << (setup.root() / "browser-pid").string() << "'\n"
               << "exec '" << TIDEWRIGHT_TEST_CLIENT << "' < '" << pipe.string() << "'\n";
        script.close();
        std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    }

    std::optional<pid_t> browserPid() const {
        std::ifstream file(setup.root() / "browser-pid");
        pid_t pid = 0;
        if (file >> pid && pid > 0) {
            return pid;
        }
        return std::nullopt;
    }

    std::string handedOverText() const {
        std::ifstream file(handedOver());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The card's Download, pressed as a user does.
    void pressDownload() {
        const std::optional<AtspiElement> download =
            element(panelWindow, QStringLiteral("push button"), QStringLiteral("Download"));
        ASSERT_TRUE(download);
        click(*download);
    }

    const QString offer = QStringLiteral("Version 99.0 is here");
    const std::string address = CORBEL_UPDATE_DOWNLOADS_ADDRESS "tidewright-latest.tar.gz";

private:
    int browserInput_ = -1;
};

// With no xdg-open (nor any browser) on the PATH, Download changed nothing on the screen: now the
// card says so and holds the address as text to select, selected and focused to copy at once.
TEST_P(UpdateCardTrayTest, WithoutABrowserLauncherDownloadLeavesTheAddressOnTheCardToCopy) {
    startOnTray();
    openPanel();
    ASSERT_TRUE(element(panelWindow, labelRole, offer));
    ASSERT_NO_FATAL_FAILURE(pressDownload());

    const std::optional<AtspiElement> field =
        element(panelWindow, QStringLiteral("text"), QStringLiteral("Download address"));
    ASSERT_TRUE(field) << program->remainingLog();
    EXPECT_EQ(atspi->text(*field).toStdString(), address);
    EXPECT_TRUE(element(panelWindow, labelRole,
                        QStringLiteral("Couldn’t open a web browser. Copy this address into your browser:")));
    constexpr std::uint32_t readOnly = 43;
    EXPECT_TRUE(atspi->hasState(*field, readOnly)) << atspi->describe(*field, true);
    EXPECT_TRUE(world.waitUntil([&] { return atspi->focused(*field); })) << "ready to copy";
    EXPECT_EQ(atspi->selectedText(*field).toStdString(), address) << "all of it selected";
    EXPECT_TRUE(popupShown()) << "the panel stays, the address on it";
    EXPECT_TRUE(element(panelWindow, labelRole, offer)) << "the offer stays";
}

// With a launcher that opens a window, Download hands it the address, the window takes the focus,
// and the panel goes as on a click elsewhere; the offer stays for the next opening.
TEST_P(UpdateCardTrayTest, DownloadHandsTheAddressToTheLauncherAndThePanelGivesWayToItsWindow) {
    ASSERT_NO_FATAL_FAILURE(installBrowserLauncher());
    startOnTray();
    openPanel();
    ASSERT_NO_FATAL_FAILURE(pressDownload());

    EXPECT_TRUE(world.waitUntil([&] { return handedOverText() == address + "\n"; }))
        << "handed over: \"" << handedOverText() << "\"";
    std::vector<WindowId> browser;
    ASSERT_TRUE(world.waitUntil([&] { return !(browser = world.mappedWindowsTitled("Browser")).empty(); }))
        << program->remainingLog();
    EXPECT_TRUE(world.waitUntil([&] { return world.activeWindow() == browser.front(); }))
        << "the window manager gave it the focus";
    EXPECT_TRUE(waitForNoPopup()) << "the panel closes " << program->remainingLog();

    openPanel();
    EXPECT_TRUE(element(panelWindow, labelRole, offer)) << "Download leaves the offer in place";
    EXPECT_TRUE(atspi->find(*atspi->application(program->pid()), QStringLiteral("text"),
                            QStringLiteral("Download address")) == std::nullopt)
        << "the launcher took the address: nothing to copy";
}

INSTANTIATE_TEST_SUITE_P(Trays, UpdateCardTrayTest, ::testing::Values(Tray::xembed), trayName);

} // namespace
} // namespace tidewright
