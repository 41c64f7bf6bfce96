// A fixed-size window on a real X server and window manager: where it opens, what the window
// manager lets the user do with it, whether it takes the focus, and Control+W; and where the
// windows open, and how much of them fits, when Qt scales the screens.

#include "corbel/ui/FixedWindowGeometry.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "corbel/ui/WindowKinds.hpp"
#include "platform/concurrency/MainExecutor.hpp"
#include "platform/hotkeys/SyntheticKeyboard.hpp"
#include "platform/screens/ScreenService.hpp"
#include "platform/screens/X11ScreenSource.hpp"
#include "platform/testing/X11TestWorld.hpp"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corbel {
namespace {

using platform::testing::Monitor;
using platform::testing::X11TestWorld;

// Runs the Qt event loop until the predicate holds, checking it every few milliseconds; false at the
// deadline. The window's events reach it only while the loop runs.
bool runUntil(const std::function<bool()>& done,
              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.hasExpired(timeout.count())) {
            loop.quit();
        }
    });
    check.start(5);
    if (!done()) {
        loop.exec();
    }
    return done();
}

// Runs the Qt event loop for a span; false as soon as the condition stops holding.
bool holdsFor(const std::function<bool()>& condition, std::chrono::milliseconds span) {
    QElapsedTimer elapsed;
    elapsed.start();
    bool held = true;
    runUntil(
        [&] {
            held = held && condition();
            return !held || elapsed.hasExpired(span.count());
        },
        span + std::chrono::seconds(1));
    return held;
}

// A preferences page of a given ideal size, measured in its scroll area as the real one is.
class Page final : public QWidget {
public:
    QSize sizeHint() const override { return hint; }
    QSize hint{560, 1048};
};

// Qt on the test world's display, and the kit's windows placed over its screens and Qt's pointer.
class KitOnDisplay {
public:
    explicit KitOnDisplay(const std::string& display)
        : application(argcOn(display), argv), screens(std::make_shared<platform::ScreenService>(
                                                  std::make_shared<platform::X11ScreenSource>(display))) {
        KitWindows::install({&executor, screens, makeQtDesktopPointer()});
    }
    // The kit's windows go before the application, also when a check ends a test early.
    ~KitOnDisplay() { KitWindows::reset(); }

private:
    // Qt reads its display and platform as the application is made.
    static int& argcOn(const std::string& display) {
        qputenv("DISPLAY", QByteArray::fromStdString(display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        return argc;
    }
    static inline int argc = 1;
    static inline char name[] = "LiveFixedWindowTests";
    static inline char* argv[] = {name, nullptr};

public:
    QApplication application;
    platform::MainExecutor executor;
    std::shared_ptr<platform::ScreenService> screens;
};

// A property as xprop prints it: of the window, or of the root without one.
std::string property(const std::string& display, std::optional<WId> window, const std::string& name) {
    platform::testing::ChildProcess::Options options;
    options.pipeStdout = true;
    std::vector<std::string> arguments{"xprop", "-display", display};
    if (window) {
        arguments.insert(arguments.end(), {"-id", std::to_string(*window)});
    } else {
        arguments.emplace_back("-root");
    }
    arguments.push_back(name);
    platform::testing::ChildProcess xprop(arguments, options);
    std::string text;
    while (auto line = xprop.readLine(std::chrono::seconds(5))) {
        text += *line;
    }
    return text;
}

// The visible outer frame: the client grown by the window manager's decorations.
QRect outerFrame(X11TestWorld& world, WId window) {
    const platform::x11::PixelRect client =
        world.clientGeometry(static_cast<platform::x11::WindowId>(window));
    const platform::x11::Extents extents = world.frameExtents(static_cast<platform::x11::WindowId>(window));
    return {client.x - extents.left, client.y - extents.top, client.width + extents.left + extents.right,
            client.height + extents.top + extents.bottom};
}

// A display as a scaling desktop leaves it, before the kit starts: its monitors, Qt's factors per
// screen (read when the application starts), Xft.dpi, and the pointer where the windows open.
void scaleDisplay(X11TestWorld& world, const std::vector<Monitor>& monitors, const char* screenFactors, int dpi,
                  QPoint pointer) {
    if (!monitors.empty()) {
        world.setMonitors(monitors);
    }
    if (std::string(screenFactors).empty()) {
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
    } else {
        qputenv("QT_SCREEN_SCALE_FACTORS", screenFactors);
    }
    qunsetenv("QT_SCALE_FACTOR");
    const std::string display = "DISPLAY=" + world.display() + " ";
    const std::string resources = "echo 'Xft.dpi: " + std::to_string(dpi) + "' | " + display + "xrdb -merge";
    ASSERT_EQ(std::system(resources.c_str()), 0) << resources;
    const std::string moved =
        display + "xdotool mousemove --sync " + std::to_string(pointer.x()) + " " + std::to_string(pointer.y());
    ASSERT_EQ(std::system(moved.c_str()), 0) << moved;
}

TEST(LiveFixedWindow, OpensActiveAtThePlannedFrameCannotBeResizedOrMinimizedAndClosesOnControlW) {
    X11TestWorld world;
    // The primary screen on the left; the mouse will be on the right one.
    world.setMonitors({{"left", {0, 0, 1280, 1080}, true}, {"right", {1280, 0, 640, 1080}, false}});
    const KitOnDisplay kit(world.display());
    QCursor::setPos(1600, 500);
    ASSERT_TRUE(runUntil([&] { return QCursor::pos() == QPoint(1600, 500); }));

    QWidget* hosted = nullptr;
    int closes = 0;
    FixedNativeWindow& window = WelcomeStepsWindow::show(
        QStringLiteral("Fixed"), [&closes] { ++closes; },
        [&hosted] {
            auto content = std::make_unique<QWidget>();
            hosted = content.get();
            return content;
        });
    KitEnvironment::values(*hosted).fixedWindowSize->report(QSizeF(560, 401));
    const WId id = window.winId();

    // Centred on the right screen at the reported size, the height rounded up, decorations counted.
    auto planned = [&] {
        const platform::x11::Extents e = world.frameExtents(static_cast<platform::x11::WindowId>(id));
        const QSizeF size(560 + e.left + e.right, 404 + e.top + e.bottom);
        const QRectF visible = rectOf(kit.screens->screens().at(1).usableArea());
        return QRect(centredOrigin(size, visible).toPoint(), size.toSize());
    };
    const bool placed = runUntil([&] {
        return world.activeWindow() == id &&
               world.frameExtents(static_cast<platform::x11::WindowId>(id)).top > 0 &&
               outerFrame(world, id) == planned();
    });
    EXPECT_TRUE(placed) << "frame " << outerFrame(world, id).x() << "," << outerFrame(world, id).y() << " "
                        << outerFrame(world, id).width() << "x" << outerFrame(world, id).height()
                        << ", planned " << planned().x() << "," << planned().y() << " " << planned().width()
                        << "x" << planned().height() << ", active " << (world.activeWindow() == id);
    EXPECT_EQ(window.size(), QSize(560, 404));

    // Resizing: the window manager offers none, the size hints pin it.
    const std::string actions = property(world.display(), id, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    // Minimizing: the window asks for neither the function nor the button. Openbox lists the action
    // for every ordinary window whatever the window asks, so its list is not the check here.
    const std::string motif = property(world.display(), id, "_MOTIF_WM_HINTS");
    unsigned flags = 0, functions = 0, decorations = 0;
    ASSERT_EQ(std::sscanf(motif.c_str(), "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x, %x", &flags, &functions,
                          &decorations),
              3)
        << motif;
    constexpr unsigned functionsGiven = 0x1, minimizeFunction = 0x8, minimizeButton = 0x20;
    EXPECT_TRUE(flags & functionsGiven) << motif;
    EXPECT_FALSE(functions & minimizeFunction) << motif;
    EXPECT_FALSE(decorations & minimizeButton) << motif;

    platform::testing::SyntheticKeyboard keyboard(world.display());
    keyboard.type({platform::testing::SyntheticKeyboard::controlL, 'w'});
    EXPECT_TRUE(runUntil([&] { return closes == 1 && !window.isVisible(); }));
    // Closed means gone from the window manager's list, not only hidden in Qt.
    const std::string hex = QStringLiteral("0x%1").arg(id, 0, 16).toStdString();
    EXPECT_TRUE(runUntil(
        [&] { return property(world.display(), {}, "_NET_CLIENT_LIST").find(hex) == std::string::npos; }));

    KitWindows::reset();
}

// Where the user moves a window, and how it is re-fitted there: on a display of one or two
// monitors, scaled by Xft.dpi or by Qt's factor per monitor.
struct Move {
    const char* name;
    QSize display;
    // None is one monitor over the whole display; the window opens centred on the pointer's one.
    std::vector<Monitor> monitors;
    int dpi;
    const char* screenFactors;
    QPoint pointer;
    // The outer frame's corner the user moves the window to, in device pixels.
    QPoint moveTo;
    // The monitor the window is on after the move: its area in device pixels, and the ratio Qt
    // gives it.
    QRect monitor;
    double ratio;
    // Whether the move puts the window's centre on no monitor (checked, so that the row means what it
    // says).
    bool centreOnNoMonitor;
    // Whether the content changes while another desktop shows, where nothing of the window is on
    // screen, rather than on the window's own.
    bool refitOnAnotherDesktop;
};

void PrintTo(const Move& move, std::ostream* out) {
    *out << move.name;
}

const std::vector<Monitor> twoAlike = {{"left", {0, 0, 1280, 1600}, true},
                                       {"right", {1280, 0, 1280, 1600}, false}};
// A large primary monitor on the left and a smaller one beside it, whose top edges meet.
const std::vector<Monitor> twoSizes = {{"left", {0, 0, 2560, 1600}, true},
                                       {"right", {2560, 0, 1280, 1024}, false}};

const Move moves[] = {
    {"OnAnotherDesktop", {1920, 1080}, {}, 96, "", {700, 400}, {300, 20}, {0, 0, 1920, 1080}, 1, false, true},
    // Its centre below the bottom edge.
    {"PartlyBelowTheScreen",
     {1920, 1080},
     {},
     96,
     "",
     {700, 400},
     {1300, 800},
     {0, 0, 1920, 1080},
     1,
     true,
     false},
    // Its centre in the empty area below the smaller monitor, beside the larger one, at 1.5.
    {"BesideASmallerMonitorAt1_5",
     {3840, 1600},
     twoSizes,
     144,
     "",
     {3200, 500},
     {2800, 600},
     {2560, 0, 1280, 1024},
     1.5,
     true,
     false},
    // Carried from the primary monitor to one that Qt scales otherwise.
    {"ToAMonitorAt1_5FromOneAt2",
     {2560, 1600},
     twoAlike,
     96,
     "left=2;right=1.5",
     {600, 800},
     {1400, 100},
     {1280, 0, 1280, 1600},
     1.5,
     false,
     false},
    {"ToAMonitorAt1_5FromOneAt1",
     {2560, 1600},
     twoAlike,
     96,
     "left=1;right=1.5",
     {600, 800},
     {1400, 100},
     {1280, 0, 1280, 1600},
     1.5,
     false,
     false},
};

class LiveMovedWindowTest : public ::testing::TestWithParam<Move> {};

// A window the user moved keeps that place through a re-fit (a change of screens or of its
// decorations as it arrives, then its content): the re-fit starts from where the window is, and
// only pulls back inside the usable area of the monitor it is on what would fall off it.
TEST_P(LiveMovedWindowTest, AMovedWindowStaysWhereTheUserPutItThroughARefit) {
    const Move& move = GetParam();
    X11TestWorld world({.width = move.display.width(), .height = move.display.height()});
    ASSERT_NO_FATAL_FAILURE(scaleDisplay(world, move.monitors, move.screenFactors, move.dpi, move.pointer));
    const std::string display = "DISPLAY=" + world.display() + " ";
    if (move.refitOnAnotherDesktop) {
        const std::string desktops = display + "xdotool set_num_desktops 2";
        ASSERT_EQ(std::system(desktops.c_str()), 0) << desktops;
    }
    KitOnDisplay kit(world.display());
    Page* page = nullptr;
    FixedNativeWindow& preferences =
        PreferencesWindow::show(QStringLiteral("Preferences"), false, {}, [&page] {
            auto content = std::make_unique<Page>();
            content->hint = QSize(560, 600);
            page = content.get();
            return content;
        });
    const auto id = static_cast<platform::x11::WindowId>(preferences.winId());
    const auto describe = [&] {
        const QRect frame = outerFrame(world, id);
        return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
               std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    };
    // Settled: shown, decorated, the decorations known to Qt, and centred with them on the
    // pointer's monitor.
    QRect opening(QPoint(), move.display);
    for (const Monitor& monitor : move.monitors) {
        const QRect area(monitor.area.x, monitor.area.y, monitor.area.width, monitor.area.height);
        if (area.contains(move.pointer)) {
            opening = area;
        }
    }
    const auto centred = [&] {
        const QPoint centre = outerFrame(world, id).center();
        return std::abs(centre.x() - opening.center().x()) <= 3 &&
               std::abs(centre.y() - opening.center().y()) <= 3;
    };
    ASSERT_TRUE(runUntil([&] {
        return world.frameExtents(id).top > 0 && preferences.windowHandle()->isExposed() &&
               preferences.frameMargins().top() > 0 && centred();
    })) << describe();
    const QRect first = outerFrame(world, id);

    if (move.centreOnNoMonitor) {
        const QPoint centre = QRect(move.moveTo, first.size()).center();
        const auto holds = [&](const Monitor& monitor) {
            return QRect(monitor.area.x, monitor.area.y, monitor.area.width, monitor.area.height)
                .contains(centre);
        };
        ASSERT_FALSE(move.monitors.empty() ? QRect(QPoint(), move.display).contains(centre)
                                           : std::any_of(move.monitors.begin(), move.monitors.end(), holds))
            << "the row moves the window's centre onto a monitor";
    }

    // The user moves it. It stays there while Qt and the window manager settle the move: long
    // enough for a change of screens and of its decorations to arrive, which Qt measures anew where
    // it scales the monitor otherwise.
    world.requestFrame(id, {move.moveTo.x(), move.moveTo.y(), first.width(), first.height()});
    world.settleMoves();
    EXPECT_TRUE(runUntil([&] { return world.clientGeometry(id).width == qRound(560 * move.ratio); }))
        << describe() << ", its size on the monitor it was moved to";
    const auto whereMoved = [&] {
        const QPoint corner = outerFrame(world, id).topLeft();
        return std::abs(corner.x() - move.moveTo.x()) <= 3 && std::abs(corner.y() - move.moveTo.y()) <= 3;
    };
    EXPECT_TRUE(holdsFor(whereMoved, std::chrono::seconds(2)))
        << describe() << ", moved to " << move.moveTo.x() << "," << move.moveTo.y() << ", first at "
        << first.x() << "," << first.y();

    if (move.refitOnAnotherDesktop) {
        const std::string away = display + "xdotool set_desktop 1";
        ASSERT_EQ(std::system(away.c_str()), 0) << away;
        ASSERT_TRUE(runUntil([&] { return !preferences.windowHandle()->isExposed(); }));
    }
    // The content shrinks, as when the program is turned off from the panel.
    const int height = outerFrame(world, id).height();
    page->hint = QSize(560, 400);
    page->updateGeometry();
    ASSERT_TRUE(runUntil([&] { return outerFrame(world, id).height() < height; })) << describe();
    if (move.refitOnAnotherDesktop) {
        const std::string back = display + "xdotool set_desktop 0";
        ASSERT_EQ(std::system(back.c_str()), 0) << back;
    }
    // Where the user put it, only pulled up inside the monitor.
    const QRect frame = outerFrame(world, id);
    const int expectedTop = std::min(move.moveTo.y(), move.monitor.bottom() + 1 - frame.height());
    EXPECT_TRUE(runUntil([&] {
        const QRect now = outerFrame(world, id);
        return std::abs(now.left() - move.moveTo.x()) <= 3 && std::abs(now.top() - expectedTop) <= 3 &&
               move.monitor.contains(now);
    })) << describe()
        << ", moved to " << move.moveTo.x() << "," << move.moveTo.y() << ", first at " << first.x() << ","
        << first.y();
    KitWindows::reset();
}

INSTANTIATE_TEST_SUITE_P(Moves, LiveMovedWindowTest, ::testing::ValuesIn(moves),
                         [](const ::testing::TestParamInfo<Move>& info) {
                             return std::string(info.param.name);
                         });

// How the user scales the program's windows, on a display with a 30-pixel panel along its top:
// Xft.dpi in the display's resources (as desktops set it, and Qt reads it), or Qt's factor per
// monitor, on one monitor or on two side by side.
struct Scaling {
    const char* name;
    int dpi;
    const char* screenFactors;
    // The display's size and its monitors; none is one monitor over the whole display.
    QSize display;
    std::vector<Monitor> monitors;
    // The monitor under the pointer: its usable area in device pixels, where the pointer is, and
    // the ratio Qt gives it.
    QRect usable;
    QPoint pointer;
    double ratio;
    // Whether the preferences page below is taller than that usable area allows.
    bool scrolls;
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
    *out << scaling.name;
}

// The pointer is moved off the centre, where Xvfb starts it: xdotool's --sync waits for a move.
const Scaling scalings[] = {
    {"Dpi96", 96, "", {2560, 1600}, {}, {0, 30, 2560, 1570}, {1000, 700}, 1, false},
    {"Dpi144", 144, "", {2560, 1600}, {}, {0, 30, 2560, 1570}, {1000, 700}, 1.5, true},
    {"Dpi192", 192, "", {2560, 1600}, {}, {0, 30, 2560, 1570}, {1000, 700}, 2, true},
    // The primary monitor on the left at 2, the pointer on the right one at 1.5.
    {"TwoMonitorsAt2And1_5",
     96,
     "left=2;right=1.5",
     {2560, 1600},
     twoAlike,
     {1280, 30, 1280, 1570},
     {1900, 800},
     1.5,
     true},
    // The pointer on the smaller monitor, both at the ratio Xft.dpi gives: Qt keeps the smaller
    // monitor's corner at its device pixels, far right of where the larger one ends in its units.
    {"TwoSizesAt1_5", 144, "", {3840, 1600}, twoSizes, {2560, 30, 1280, 994}, {3200, 500}, 1.5, true},
    {"TwoSizesAt2", 192, "", {3840, 1600}, twoSizes, {2560, 30, 1280, 994}, {3200, 500}, 2, true},
};

class LiveScaledWindowsTest : public ::testing::TestWithParam<Scaling> {};

// Every process runs one case (CTest runs each on its own), so Qt reads this case's scaling when
// the application starts.
TEST_P(LiveScaledWindowsTest, TheWelcomeAndThePreferencesOpenCentredInsideTheUsableAreaAndTallPagesScroll) {
    const Scaling& scaling = GetParam();
    X11TestWorld world({.width = scaling.display.width(), .height = scaling.display.height()});
    ASSERT_NO_FATAL_FAILURE(
        scaleDisplay(world, scaling.monitors, scaling.screenFactors, scaling.dpi, scaling.pointer));
    auto panel = world.startClient();
    const std::string width = std::to_string(scaling.display.width());
    panel->open("title=panel type=dock decor=0 x=0 y=0 w=" + width +
                " h=30 strutpartial=0,0,30,0,0,0,0,0,0," + std::to_string(scaling.display.width() - 1) +
                ",0,0");

    KitOnDisplay kit(world.display());

    // Where Qt puts a window it has just mapped varies from one opening to the next: five
    // first openings, each of windows built anew.
    for (int opening = 1; opening <= 5; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        if (opening > 1) {
            KitWindows::install({&kit.executor, kit.screens, makeQtDesktopPointer()});
        }
        // The welcome reports its size, as the step-by-step welcome does.
        QWidget* welcomeContent = nullptr;
        FixedNativeWindow& welcome =
            WelcomeStepsWindow::show(QStringLiteral("Welcome"), {}, [&welcomeContent] {
                auto content = std::make_unique<QWidget>();
                welcomeContent = content.get();
                return content;
            });
        KitEnvironment::values(*welcomeContent).fixedWindowSize->report(QSizeF(560, 724));
        // The preferences page is measured in its scroll area.
        Page* page = nullptr;
        FixedNativeWindow& preferences =
            PreferencesWindow::show(QStringLiteral("Preferences"), false, {}, [&page] {
                auto content = std::make_unique<Page>();
                page = content.get();
                return content;
            });

        const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->devicePixelRatio(), scaling.ratio) << "Qt scales the pointer's screen";

        // Inside the usable area, and centred on it to the rounding of Qt's units and of the
        // decorations measured in them.
        const double ratio = scaling.ratio;
        const auto placed = [&](FixedNativeWindow& window) {
            const auto id = static_cast<platform::x11::WindowId>(window.winId());
            const QRect frame = outerFrame(world, id);
            return world.frameExtents(id).top > 0 && scaling.usable.contains(frame) &&
                   std::abs(frame.center().x() - scaling.usable.center().x()) <= 2 * ratio &&
                   std::abs(frame.center().y() - scaling.usable.center().y()) <= 2 * ratio;
        };
        const auto describe = [&](FixedNativeWindow& window) {
            const QRect frame = outerFrame(world, static_cast<platform::x11::WindowId>(window.winId()));
            return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                   std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " at ratio " +
                   std::to_string(ratio);
        };
        EXPECT_TRUE(runUntil([&] { return placed(welcome) && placed(preferences); }))
            << "welcome " << describe(welcome) << ", preferences " << describe(preferences);

        const QScrollArea* area = preferences.findChild<QScrollArea*>();
        QScrollBar* bar = area->verticalScrollBar();
        EXPECT_EQ(page->height(), 1048);
        if (scaling.scrolls) {
            EXPECT_GT(bar->maximum(), 0) << "the page scrolls";
            // Scrolled to its end, the page's last row shows in the window.
            bar->setValue(bar->maximum());
            EXPECT_EQ(page->mapTo(area->viewport(), QPoint(0, page->height())).y(),
                      area->viewport()->height());
        } else {
            EXPECT_EQ(bar->maximum(), 0);
            EXPECT_GE(area->viewport()->height(), page->height()) << "the whole page shows";
        }

        // Once both have settled, a page that shrinks fits the window where it is: on the pointer's
        // monitor, its top edge kept.
        const int top = outerFrame(world, static_cast<platform::x11::WindowId>(preferences.winId())).top();
        page->hint = QSize(560, 300);
        page->updateGeometry();
        EXPECT_TRUE(runUntil([&] {
            const QRect frame = outerFrame(world, static_cast<platform::x11::WindowId>(preferences.winId()));
            return frame.height() < 400 * ratio && frame.top() == top && scaling.usable.contains(frame);
        })) << "preferences "
            << describe(preferences) << ", top edge at " << top;
    }
    KitWindows::reset();
}

INSTANTIATE_TEST_SUITE_P(Scalings, LiveScaledWindowsTest, ::testing::ValuesIn(scalings),
                         [](const ::testing::TestParamInfo<Scaling>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace corbel
