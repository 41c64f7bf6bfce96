// The real program's windows on a private display, driven as a user would: the widgets found over
// the assistive-technology bus, clicked and typed at through the X server's test extension. The
// welcome at the first start, in the desktop's dark or light style, and marking the keys that stock
// openbox and another program hold, an opening rule made in the preferences, the open-at-login
// switch, and SIGTERM with the panel and both windows open.

#include "platform/concurrency/ManualClock.hpp"
#include "platform/hotkeys/ForeignKeyGrab.hpp"
#include "platform/concurrency/ManualExecutor.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/screens/ScreenService.hpp"
#include "platform/screens/X11ScreenSource.hpp"
#include "platform/screenreader/AtspiLauncher.hpp"
#include "platform/testing/AtspiDriver.hpp"
#include "platform/testing/PrivateSessionBus.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "tidewright/core/WindowPlacement.hpp"
#include "tidewright/preferences/PreferenceInstallation.hpp"
#include "tidewright/program/ProgramUnderTest.hpp"
#include "tidewright/program/StatusNotifierHost.hpp"

#include <QCoreApplication>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tidewright {
namespace {

namespace fs = std::filesystem;
using platform::testing::AtspiElement;
using platform::testing::WindowId;

// Every test client has this window class and no desktop entry: this is its application. With no
// entry to name it, its rule is shown under its identifier.
const BundleID testApplication("wmclass.TidewrightTest");
const QString testApplicationName = QStringLiteral("wmclass.TidewrightTest");

const std::string welcomeTitle = "Tidewright";
const std::string preferencesTitle = "Tidewright Preferences";
const QString ruleMenuName = QStringLiteral("When it opens ") + testApplicationName;

DesktopFrame frameOf(double x, double y, double width, double height) {
    return DesktopFrame(DesktopPoint{Points(x), Points(y)}, WindowSize(Points(width), Points(height)));
}

class ProgramWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "ProgramWindowsTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    explicit ProgramWindowsTest(platform::testing::X11TestWorld::Options options = {}) : world(options) {
        launcher.start();
        atspi = std::make_unique<platform::testing::AtspiDriver>(bus.address());
        setup.setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        setup.setEnvironment("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void startProgram() {
        program = setup.start();
        ASSERT_TRUE(program->waitForHeldHotkeys(6)) << "the program runs";
    }

    std::optional<WindowId> windowTitled(const std::string& title) {
        const std::vector<WindowId> windows = world.mappedWindowsTitled(title);
        if (windows.size() > 1) {
            ADD_FAILURE() << windows.size() << " windows titled " << title;
        }
        return windows.empty() ? std::nullopt : std::optional<WindowId>(windows.front());
    }

    bool waitForWindow(const std::string& title, bool shown, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return world.waitUntil([&] { return windowTitled(title).has_value() == shown; }, timeout);
    }

    // One of our windows is active: the settings command opens the preferences window.
    void openPreferences() {
        ASSERT_TRUE(world.waitUntil([&] {
            const std::optional<WindowId> welcome = windowTitled(welcomeTitle);
            return welcome && world.activeWindow() == *welcome;
        })) << "the welcome is the active window";
        key("ctrl+comma");
        ASSERT_TRUE(waitForWindow(preferencesTitle, true)) << "the settings command opens the preferences";
    }

    // The element of this role and name inside the window of this title: the windows are the
    // children of the application's root, named by their titles.
    std::optional<AtspiElement> element(const std::string& window, const QString& role, const QString& name) {
        if (std::optional<AtspiElement> found =
                atspi->waitForElement(program->pid(), QString::fromStdString(window), role, name)) {
            return found;
        }
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        ADD_FAILURE() << "no " << role.toStdString() << " \"" << name.toStdString() << "\" in " << window << ":\n"
                      << (root ? atspi->describe(*root) : std::string("the program is not on the bus"));
        return std::nullopt;
    }

    // A press of the first button, at the middle of the element once its window holds still,
    // through the test extension.
    void click(const AtspiElement& target) {
        const std::optional<platform::testing::AtspiExtents> box = atspi->settledExtents(target);
        ASSERT_TRUE(box) << "the element holds still on the screen";
        xdotool("mousemove --sync " + std::to_string(box->centerX()) + " " + std::to_string(box->centerY()) +
                " click 1");
    }

    void key(const std::string& keys) { xdotool("key --delay 50 " + keys); }

    void xdotool(const std::string& arguments) {
        const std::string command = "DISPLAY=" + world.display() + " xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The second entry of the rule's menu is centre, the fourth (after a divider) removes it. A
    // menu opened by the mouse has no entry chosen yet: the first Down takes the first.
    void chooseInMenu(const AtspiElement& menuButton, int entry) {
        click(menuButton);
        std::string keys;
        for (int i = 0; i < entry; ++i) {
            keys += "Down ";
        }
        key(keys + "Return");
    }

    std::optional<std::string> storedWelcome() {
        platform::ManualExecutor executor;
        platform::UserDefaults defaults(setup.defaultsFile(), executor);
        return defaults.string("tidewright.welcomePresentation.v1");
    }

    // What another installation over the synced folder, started now, reads as the rules.
    std::map<BundleID, OpeningAction> rulesElsewhere() {
        platform::ManualExecutor executor;
        platform::ManualClock clock{executor};
        testing::PreferenceInstallation other(root / "synced", root / "other.json", executor, clock);
        executor.runUntilIdle();
        return other.repository->summary().usableRules();
    }

    WindowId launchClient(const std::string& options) {
        clients.push_back(world.startClient());
        return clients.back()->open(options);
    }

    DesktopFrame frame(WindowId window) {
        const platform::x11::PixelRect client = world.clientGeometry(window);
        const platform::x11::Extents wm = world.frameExtents(window);
        return frameOf(client.x - wm.left, client.y - wm.top, client.width + wm.left + wm.right,
                       client.height + wm.top + wm.bottom);
    }

    static QRectF rectOf(const DesktopFrame& frame) {
        return {frame.minX(), frame.minY(), frame.size().width().value(), frame.size().height().value()};
    }

    // Where the window of this title lies, for a failure's message.
    std::string describe(const std::string& title) {
        const std::optional<WindowId> window = windowTitled(title);
        if (!window) {
            return title + " not shown";
        }
        const QRectF frame = rectOf(this->frame(*window));
        return title + " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
               std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    }

    DesktopFrame centred(const DesktopFrame& from) {
        return WindowPlacement::plan(WindowAction::center, from, screens.screens(), SizeCapabilities::unknown(),
                                     PlacementOriginAlignment::wholePoints)
            .requested.frame;
    }

    // The desktop's settings as a desktop keeps them, in GSettings: here its key-file backend in the
    // program's own config folder, with the interface schema installed.
    void useDesktopSettings() {
        ASSERT_TRUE(fs::exists(schemas + "/org.gnome.desktop.interface.gschema.xml"));
        setup.setEnvironment("GSETTINGS_BACKEND", "keyfile");
        setup.setEnvironment("GSETTINGS_SCHEMA_DIR", schemas);
    }

    // What the desktop's own settings would write for its dark or light style.
    void setColorScheme(const std::string& value) {
        const std::string command = "GSETTINGS_BACKEND=keyfile GSETTINGS_SCHEMA_DIR='" + schemas +
                                    "' XDG_CONFIG_HOME='" + (root / "config").string() +
                                    "' gsettings set org.gnome.desktop.interface color-scheme " + value;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The window's pixels once the program has drawn it; none before (a window not drawn yet is one
    // plain colour) or while it cannot be read.
    std::optional<platform::testing::WindowImage> drawnImage(WindowId window) {
        std::optional<platform::testing::WindowImage> image = world.windowImage(window);
        if (!image || std::set<std::uint32_t>(image->pixels.begin(), image->pixels.end()).size() < 16) {
            return std::nullopt;
        }
        return image;
    }

    // The mean of the pixels of the image's first rows (all rows by default) as greys, from 0 (black)
    // to 1 (white).
    static double meanGrey(const platform::testing::WindowImage& image, int rows = INT_MAX) {
        const std::size_t count = static_cast<std::size_t>(std::min(rows, image.height) * image.width);
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t pixel = image.pixels[i];
            sum += ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff);
        }
        return sum / (3.0 * 255.0 * static_cast<double>(count));
    }

    static bool looksDark(double grey) { return grey < 0.3; }
    static bool looksLight(double grey) { return grey > 0.7; }

    void terminate() {
        ASSERT_EQ(::kill(program->pid(), SIGTERM), 0);
        const std::optional<int> status = program->process().waitForExit(std::chrono::seconds(10));
        const std::string log = program->remainingLog();
        EXPECT_EQ(status, 0) << log;
        EXPECT_EQ(log.find("unfinished at exit"), std::string::npos) << log;
        program.reset();
    }

    static inline QCoreApplication* application = nullptr;
    const std::string schemas = "/usr/share/glib-2.0/schemas";
    platform::testing::X11TestWorld world;
    platform::testing::PrivateSessionBus bus;
    platform::testing::AtspiLauncher launcher{bus};
    std::unique_ptr<platform::testing::AtspiDriver> atspi;
    testing::ProgramUnderTest setup{world.display(), /*firstStart=*/true};
    fs::path root = setup.root();
    platform::ScreenService screens{std::make_shared<platform::X11ScreenSource>(world.display())};
    std::vector<std::unique_ptr<platform::testing::TestClient>> clients;
    std::unique_ptr<testing::RunningProgram> program;
};

TEST_F(ProgramWindowsTest, TheWelcomeOpensOnceAtTheFirstStartAndGetStartedClosesIt) {
    ASSERT_EQ(storedWelcome(), std::nullopt);
    startProgram();
    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    // The defaults are written on a later turn than the one that shows the window.
    EXPECT_TRUE(world.waitUntil([&] { return storedWelcome() == "presented"; }, std::chrono::seconds(10)));

    const std::optional<AtspiElement> getStarted =
        element(welcomeTitle, QStringLiteral("push button"), QStringLiteral("Get started"));
    ASSERT_TRUE(getStarted);
    click(*getStarted);
    EXPECT_TRUE(waitForWindow(welcomeTitle, false)) << "Get started closes the welcome";

    // The permission goes with the window manager and comes back: the welcome was offered once in
    // this run and stays closed.
    world.stopWindowManager();
    ASSERT_TRUE(program->waitForHeldHotkeys(0));
    world.startWindowManager();
    ASSERT_TRUE(program->waitForHeldHotkeys(6));
    EXPECT_FALSE(waitForWindow(welcomeTitle, true, std::chrono::seconds(1)));

    terminate();
    startProgram();
    EXPECT_FALSE(waitForWindow(welcomeTitle, true, std::chrono::seconds(2))) << "the second start opens no welcome";
    EXPECT_EQ(storedWelcome(), "presented");
}

// Where the desktop states a dark or light style, the windows take it, from the first start's
// welcome on (offered before the program has read the desktop's looks), and follow it live, as the
// tray icon does.
TEST_F(ProgramWindowsTest, TheWelcomeFollowsTheDesktopsDarkOrLightStyleLive) {
    useDesktopSettings();
    setColorScheme("prefer-dark");
    startProgram();
    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    const std::optional<WindowId> welcome = windowTitled(welcomeTitle);
    ASSERT_TRUE(welcome);
    std::optional<platform::testing::WindowImage> image;
    ASSERT_TRUE(
        world.waitUntil([&] { return (image = drawnImage(*welcome)).has_value(); }, std::chrono::seconds(10)))
        << "the welcome is drawn";
    // Its top, where the first drawing starts: the window may still grow to its content's height,
    // and the part it grows by shows what lies behind until it is drawn.
    EXPECT_TRUE(looksDark(meanGrey(*image, 60)))
        << "drawn dark from the first: mean grey " << meanGrey(*image, 60);

    double grey = -1;
    const auto waitUntilLooks = [&](bool (*look)(double)) {
        return world.waitUntil(
            [&] {
                image = drawnImage(*welcome);
                return image && look(grey = meanGrey(*image));
            },
            std::chrono::seconds(10));
    };
    EXPECT_TRUE(waitUntilLooks(looksDark)) << "dark: mean grey " << grey;
    setColorScheme("prefer-light");
    EXPECT_TRUE(waitUntilLooks(looksLight)) << "light: mean grey " << grey;
    setColorScheme("prefer-dark");
    EXPECT_TRUE(waitUntilLooks(looksDark)) << "dark again: mean grey " << grey;
}

// Stock openbox holds Control+Alt with the four arrows, and no tray runs: the welcome invites the
// newcomer to try D, the first key the program holds, and says how the panel shows without a tray.
TEST_F(ProgramWindowsTest, TheWelcomeNamesAKeyTheProgramHoldsAndTheWayToThePanelWithoutATray) {
    platform::testing::ForeignKeyGrab openbox(world.display());
    for (const std::size_t arrow : {0U, 1U, 2U, 4U}) {
        ASSERT_TRUE(openbox.grab(testing::ProgramUnderTest::keysyms[arrow], testing::ProgramUnderTest::controlAlt));
    }
    program = setup.start();
    ASSERT_TRUE(program->waitForHeldHotkeys(2)) << program->remainingLog();
    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    EXPECT_TRUE(element(welcomeTitle, QStringLiteral("label"), QStringLiteral("Try it: press Control, Alt and D.")));
    EXPECT_TRUE(element(welcomeTitle, QStringLiteral("label"),
                        QStringLiteral("Start Tidewright again to see every shortcut.")));
}

// The program under openbox as it ships, which binds Control+Alt with the four arrows for its
// desktops.
class StockOpenboxWelcomeTest : public ProgramWindowsTest {
protected:
    StockOpenboxWelcomeTest() : ProgramWindowsTest({.stockConfiguration = true}) {}

    // The six rows of the welcome's list as tools read them: the action, then its keys.
    static inline const QString rows[] = {
        QStringLiteral("Left half, Control, Alt, Left Arrow"),   QStringLiteral("Right half, Control, Alt, Right Arrow"),
        QStringLiteral("Maximize, Control, Alt, Up Arrow"),      QStringLiteral("Almost maximize, Control, Alt, D"),
        QStringLiteral("Full height, Control, Alt, Down Arrow"), QStringLiteral("Center, Control, Alt, C"),
    };
    static inline const QString unavailable = QStringLiteral("Unavailable: another program uses this shortcut");

    // The rows whose description says the key is taken, by their index; none when a row is missing.
    std::optional<std::set<std::size_t>> markedRows() {
        std::set<std::size_t> marked;
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const std::optional<AtspiElement> row =
                atspi->waitForElement(program->pid(), QString::fromStdString(welcomeTitle),
                                      QStringLiteral("label"), rows[i], std::chrono::seconds(2));
            if (!row) {
                return std::nullopt;
            }
            const QString description = atspi->description(*row);
            if (description == unavailable) {
                marked.insert(i);
            } else if (!description.isEmpty()) {
                return std::nullopt;
            }
        }
        return marked;
    }

    ::testing::AssertionResult marksBecome(const std::set<std::size_t>& expected) {
        std::optional<std::set<std::size_t>> seen;
        if (world.waitUntil([&] { return (seen = markedRows()) == expected; }, std::chrono::seconds(10))) {
            return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        if (!seen) {
            return failure << "the rows are not all there, or one reads otherwise";
        }
        failure << "marked:";
        for (const std::size_t i : *seen) {
            failure << " " << rows[i].toStdString() << ";";
        }
        return failure;
    }

    // As the user would with the switch on another machine: the program lets go of every key, or
    // grabs them afresh.
    void switchOperation(bool enabled) {
        if (!other) {
            other = std::make_unique<testing::PreferenceInstallation>(root / "synced", root / "other.json",
                                                                       executor, clock);
        }
        other->repository->apply(PreferenceEdit::enabled(enabled));
        executor.runUntilIdle();
    }

    platform::ManualExecutor executor;
    platform::ManualClock clock{executor};
    std::unique_ptr<testing::PreferenceInstallation> other;
};

// The first start's welcome marks the four arrows that openbox holds and leaves D and C plain. A
// key another program takes while the welcome is open is marked from the program's next grab of
// the keys, and unmarked again once it is freed.
TEST_F(StockOpenboxWelcomeTest, TheWelcomeMarksTheKeysOtherProgramsHoldAsTheyAreTakenAndFreed) {
    const std::size_t c = 5;
    program = setup.start();
    ASSERT_TRUE(program->waitForHeldHotkeys(2)) << program->remainingLog();
    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    EXPECT_TRUE(marksBecome({0, 1, 2, 4})) << "openbox holds the arrows";

    platform::testing::ForeignKeyGrab another(world.display());
    switchOperation(false);
    ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
    EXPECT_TRUE(marksBecome({})) << "switched off, the program asks for no key";
    // The program logs each release as it sends it: the server may not have it yet.
    ASSERT_TRUE(world.waitUntil(
        [&] { return another.grab(testing::ProgramUnderTest::keysyms[c], testing::ProgramUnderTest::controlAlt); }));
    switchOperation(true);
    ASSERT_TRUE(program->waitForHeldHotkeys(1)) << program->remainingLog();
    EXPECT_TRUE(marksBecome({0, 1, 2, 4, c})) << "C taken";

    switchOperation(false);
    ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
    another.release();
    switchOperation(true);
    ASSERT_TRUE(program->waitForHeldHotkeys(2)) << program->remainingLog();
    EXPECT_TRUE(marksBecome({0, 1, 2, 4})) << "C freed";
}

TEST_F(ProgramWindowsTest, ARuleMadeInThePreferencesCentresTheNextLaunchUntilItIsRemoved) {
    launchClient("title=running x=100 y=100 w=500 h=300");
    startProgram();
    openPreferences();

    const std::optional<AtspiElement> add =
        element(preferencesTitle, QStringLiteral("button menu"), QStringLiteral("Add a running application"));
    ASSERT_TRUE(add);
    chooseInMenu(*add, 1);
    std::optional<AtspiElement> rule = element(preferencesTitle, QStringLiteral("button menu"), ruleMenuName);
    ASSERT_TRUE(rule) << "the rule for the running application is listed";
    chooseInMenu(*rule, 2);

    ASSERT_TRUE(world.waitUntil([&] {
        const auto rules = rulesElsewhere();
        return rules.contains(testApplication) && rules.at(testApplication) == OpeningAction::center;
    }, std::chrono::seconds(10))) << "another installation reads the rule from the synced folder";

    // Centring keeps the size that the window manager's frame gives the window.
    const WindowId launched = launchClient("title=launched x=100 y=100 w=500 h=300");
    EXPECT_TRUE(world.waitUntil([&] { return frame(launched) == centred(frame(launched)); }, std::chrono::seconds(10)))
        << "the next launch's first window is centred";

    // Removed through the menu's named action, as a screen reader offers it.
    rule = element(preferencesTitle, QStringLiteral("button menu"), ruleMenuName);
    ASSERT_TRUE(rule);
    ASSERT_TRUE(atspi->doAction(*rule, QStringLiteral("Remove rule ") + testApplicationName))
        << atspi->actionNames(*rule).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(world.waitUntil([&] { return !rulesElsewhere().contains(testApplication); },
                                std::chrono::seconds(10)))
        << "the removal reaches the synced folder";

    const WindowId alone = launchClient("title=alone x=100 y=100 w=500 h=300");
    const DesktopFrame before = frame(alone);
    EXPECT_FALSE(world.waitUntil([&] { return !(frame(alone) == before); }, std::chrono::milliseconds(1500)))
        << "a launch without a rule is left alone";
}

TEST_F(ProgramWindowsTest, TheOpenAtLoginSwitchesWriteAndRemoveTheAutostartEntry) {
    const fs::path entry = root / "config" / "autostart" / "app.corbelthane.tidewright.desktop";
    startProgram();
    ASSERT_TRUE(waitForWindow(welcomeTitle, true));
    const QString openAtLogin = QStringLiteral("Open at login");

    // On in the welcome; the preferences show the same state, and turn it off.
    std::optional<AtspiElement> welcomeSwitch = element(welcomeTitle, QStringLiteral("check box"), openAtLogin);
    ASSERT_TRUE(welcomeSwitch);
    EXPECT_FALSE(atspi->checked(*welcomeSwitch));
    click(*welcomeSwitch);
    EXPECT_TRUE(world.waitUntil([&] { return fs::exists(entry); })) << "switched on, the entry is written";
    EXPECT_TRUE(world.waitUntil([&] { return atspi->checked(*welcomeSwitch); }));

    openPreferences();
    std::optional<AtspiElement> preferencesSwitch =
        element(preferencesTitle, QStringLiteral("check box"), openAtLogin);
    ASSERT_TRUE(preferencesSwitch);
    EXPECT_TRUE(atspi->checked(*preferencesSwitch));
    click(*preferencesSwitch);
    EXPECT_TRUE(world.waitUntil([&] { return !fs::exists(entry); })) << "switched off, the entry is removed";
    EXPECT_TRUE(world.waitUntil([&] { return !atspi->checked(*preferencesSwitch) && !atspi->checked(*welcomeSwitch); }));
}

// The sanitizer builds run this too: a leak or a use after free at the end fails the exit status.
TEST_F(ProgramWindowsTest, TerminationWithThePanelThePreferencesAndTheWelcomeOpenEndsCleanly) {
    testing::StatusNotifierHost tray(bus.address());
    // The program waits for the tray's answer to its registration: serve it first.
    program = setup.start();
    ASSERT_TRUE(tray.waitForItem()) << "the status item is in the tray";
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << "the program runs";
    ASSERT_TRUE(waitForWindow(welcomeTitle, true));
    openPreferences();
    ASSERT_TRUE(windowTitled(welcomeTitle) && windowTitled(preferencesTitle)) << "both windows are open";
    tray.activate(700, 300);
    ASSERT_TRUE(world.waitUntil([&] {
        for (const WindowId window : world.viewableWindowsOf(program->pid())) {
            if (world.clientGeometry(window).width == 368 && world.parentOf(window) &&
                !world.parentOf(*world.parentOf(window))) {
                return true;
            }
        }
        return false;
    })) << "the panel is open";
    // The panel is titled as the welcome.
    ASSERT_EQ(world.mappedWindowsTitled(welcomeTitle).size(), 2U) << "the welcome is still open";
    terminate();
    EXPECT_TRUE(world.mappedWindowsTitled(welcomeTitle).empty());
    EXPECT_FALSE(windowTitled(preferencesTitle));
}

// The program on a 2560x1600 display with a 30-pixel panel along its top, scaled as desktops scale
// their programs: Xft.dpi in the display's resources, which Qt turns into a ratio of dpi / 96.
class ProgramScaledWindowsTest : public ProgramWindowsTest, public ::testing::WithParamInterface<int> {
protected:
    ProgramScaledWindowsTest() : ProgramWindowsTest({.width = 2560, .height = 1600}) {}

    // Wholly inside the usable area (device pixels, as the X server has the frame) and centred on
    // it, to the rounding of Qt's units.
    bool centredOnTheUsableArea(WindowId window) {
        const QRectF frame = rectOf(this->frame(window));
        return world.frameExtents(window).top > 0 && usable.contains(frame) &&
               std::abs(frame.center().x() - usable.center().x()) <= 2 * ratio &&
               std::abs(frame.center().y() - usable.center().y()) <= 2 * ratio;
    }

    const QRectF usable{0, 30, 2560, 1570};
    const double ratio = GetParam() / 96.0;
};

TEST_P(ProgramScaledWindowsTest, TheWelcomeAndThePreferencesFromThePanelOpenCentredOnTheUsableArea) {
    launchClient(
        "title=panel type=dock decor=0 x=0 y=0 w=2560 h=30 strutpartial=0,0,30,0,0,0,0,0,0,2559,0,0");
    const std::string resources =
        "echo 'Xft.dpi: " + std::to_string(GetParam()) + "' | DISPLAY=" + world.display() + " xrdb -merge";
    ASSERT_EQ(std::system(resources.c_str()), 0) << resources;
    testing::StatusNotifierHost tray(bus.address());
    program = setup.start();
    ASSERT_TRUE(tray.waitForItem()) << program->remainingLog();
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();

    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    EXPECT_TRUE(world.waitUntil([&] { return centredOnTheUsableArea(*windowTitled(welcomeTitle)); },
                                std::chrono::seconds(10)))
        << describe(welcomeTitle);

    // The panel opens centred on the pointer and just below it, as Qt places it in its own units.
    xdotool("mousemove 1800 500");
    tray.activate(1800, 500);
    const int panelWidth = static_cast<int>(std::lround(368 * ratio));
    std::optional<WindowId> panel;
    ASSERT_TRUE(world.waitUntil([&] {
        for (const WindowId window : world.viewableWindowsOf(program->pid())) {
            if (world.clientGeometry(window).width == panelWidth && world.parentOf(window) &&
                !world.parentOf(*world.parentOf(window))) {
                panel = window;
            }
        }
        return panel.has_value();
    })) << "the panel is open";
    const platform::x11::PixelRect at = world.clientGeometry(*panel);
    EXPECT_LE(std::abs(at.x - (1800 - panelWidth / 2.0)), ratio) << at.x;
    EXPECT_LE(std::abs(at.y - (500 + 5 * ratio)), ratio) << at.y;

    // The panel is titled as the welcome; the welcome has no such button.
    const std::optional<AtspiElement> button =
        element(welcomeTitle, QStringLiteral("push button"), QStringLiteral("Preferences"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(atspi->doAction(*button, QStringLiteral("Press")))
        << atspi->actionNames(*button).join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitForWindow(preferencesTitle, true)) << "the panel's button opens the preferences";
    EXPECT_TRUE(world.waitUntil([&] { return centredOnTheUsableArea(*windowTitled(preferencesTitle)); },
                                std::chrono::seconds(10)))
        << describe(preferencesTitle);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ProgramScaledWindowsTest, ::testing::Values(96, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Dpi" + std::to_string(info.param);
                         });

// The program on two monitors of different sizes whose top edges meet, a large primary one on the
// left and a smaller one on its right, with the pointer on the smaller one: where Qt keeps each
// monitor's corner at its device pixels and scales only within it, the smaller one's area lies far
// right of where the larger one ends in Qt's units.
class ProgramTwoMonitorsTest : public ProgramWindowsTest, public ::testing::WithParamInterface<int> {
protected:
    ProgramTwoMonitorsTest() : ProgramWindowsTest({.width = 3840, .height = 1600}) {
        world.setMonitors({{"left", {0, 0, 2560, 1600}, true}, {"right", {2560, 0, 1280, 1024}, false}});
    }

    // Wholly inside the pointer's monitor's usable area, in device pixels as the X server has it.
    bool wholeOnThePointersMonitor(const std::string& title) {
        const std::optional<WindowId> window = windowTitled(title);
        if (!window || world.frameExtents(*window).top == 0) {
            return false;
        }
        const DesktopFrame at = frame(*window);
        return at.minX() >= 2560 && at.minY() >= 30 && at.maxX() <= 3840 && at.maxY() <= 1024;
    }
};

TEST_P(ProgramTwoMonitorsTest, TheWelcomeAndThePreferencesOpenedFromItOpenWholeOnThePointersMonitor) {
    launchClient(
        "title=panel type=dock decor=0 x=0 y=0 w=3840 h=30 strutpartial=0,0,30,0,0,0,0,0,0,3839,0,0");
    const std::string resources =
        "echo 'Xft.dpi: " + std::to_string(GetParam()) + "' | DISPLAY=" + world.display() + " xrdb -merge";
    ASSERT_EQ(std::system(resources.c_str()), 0) << resources;
    xdotool("mousemove --sync 3200 500");
    startProgram();

    ASSERT_TRUE(waitForWindow(welcomeTitle, true)) << "the first start opens the welcome";
    EXPECT_TRUE(
        world.waitUntil([&] { return wholeOnThePointersMonitor(welcomeTitle); }, std::chrono::seconds(10)))
        << describe(welcomeTitle);
    // Taller than that monitor allows: capped to it, its page scrolls.
    openPreferences();
    EXPECT_TRUE(world.waitUntil([&] { return wholeOnThePointersMonitor(preferencesTitle); },
                                std::chrono::seconds(10)))
        << describe(preferencesTitle);
    // Settled there, as a window the user may move.
    world.settleMoves();
    EXPECT_TRUE(wholeOnThePointersMonitor(preferencesTitle)) << describe(preferencesTitle);
    EXPECT_TRUE(wholeOnThePointersMonitor(welcomeTitle)) << describe(welcomeTitle);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, ProgramTwoMonitorsTest, ::testing::Values(144, 192),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Dpi" + std::to_string(info.param);
                         });

} // namespace
} // namespace tidewright
