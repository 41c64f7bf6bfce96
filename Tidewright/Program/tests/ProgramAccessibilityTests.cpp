// The real program's windows as a screen-reader or keyboard-only user meets them, over a private
// assistive-technology bus on a private display: each window's controls with their roles, names
// and actions; no decoration among them; the events a change sends; the order Tab walks in and the
// focus ring around each control it reaches (read back from the window's pixels); menus that say
// they open and read out their first entry; and the hot keys kept while a screen reader that
// leaves them alone runs. One program start per window.

#include "platform/hotkeys/ForeignKeyGrab.hpp"
#include "platform/screenreader/AtspiLauncher.hpp"
#include "platform/testing/AtspiDriver.hpp"
#include "platform/testing/ChildProcess.hpp"
#include "platform/testing/PrivateSessionBus.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "tidewright/program/ProgramUnderTest.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace platform::testing {
// Elements in failure messages by their object path.
inline void PrintTo(const AtspiElement& element, std::ostream* out) {
    *out << element.path.toStdString();
}
} // namespace platform::testing

namespace tidewright {
namespace {

namespace fs = std::filesystem;
using platform::testing::AtspiElement;
using platform::testing::AtspiEvent;
using platform::testing::AtspiExtents;
using platform::testing::WindowId;

const QString press = QStringLiteral("Press");
const QString toggle = QStringLiteral("Toggle");
const QString showMenu = QStringLiteral("ShowMenu");
const QString setFocus = QStringLiteral("SetFocus");
// AtspiStateType: a menu button says it opens a menu as collapsed while closed, expanded while open.
constexpr std::uint32_t stateCollapsed = 5;
constexpr std::uint32_t stateExpanded = 10;

const QString focusedEvent = QStringLiteral("object:state-changed:focused");
const QString checkedEvent = QStringLiteral("object:state-changed:checked");
const QString nameEvent = QStringLiteral("object:property-change:accessible-name");
const QString descriptionEvent = QStringLiteral("object:property-change:accessible-description");

// A control as a tool lists it.
struct Control {
    QString role;
    QString name;
    QStringList actions;

    bool operator==(const Control&) const = default;
};

void PrintTo(const Control& control, std::ostream* out) {
    *out << control.role.toStdString() << " \"" << control.name.toStdString() << "\" {"
         << control.actions.join(QLatin1Char(',')).toStdString() << "}";
}

class ProgramAccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "ProgramAccessibilityTests";
        static char* argv[] = {name, nullptr};
        application = new QCoreApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete application;
        application = nullptr;
    }

    // As a screen-reader user's desktop has it: it says a screen reader runs (which also turns Qt's
    // bridge on).
    ProgramAccessibilityTest() {
        launcher.start();
        EXPECT_TRUE(launcher.setScreenReader(true));
        atspi = std::make_unique<platform::testing::AtspiDriver>(bus.address());
        // As a screen reader: told of every change and every focus.
        atspi->listen({QStringLiteral("object:"), QStringLiteral("focus:")});
        QDir().mkpath(QStringLiteral(TIDEWRIGHT_ACCESSIBILITY_SHOTS));
    }

    // Re-checks the condition every tenth of a second, letting the bus's signals in meanwhile, until
    // it holds; false at the timeout.
    bool poll(const std::function<bool()>& holds, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!holds()) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            atspi->waitForEvent([](const AtspiEvent&) { return false; }, std::chrono::milliseconds(100));
        }
        return true;
    }

    // locale: the session's LC_ALL, if any.
    void startProgram(bool firstStart, const std::string& locale = {}) {
        setup = std::make_unique<testing::ProgramUnderTest>(world.display(), firstStart);
        setup->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        if (!locale.empty()) {
            setup->setEnvironment("LC_ALL", locale);
        }
        program = setup->start();
    }

    // A stand-in reader of this process name, listening on the accessibility bus.
    std::unique_ptr<platform::testing::ChildProcess> startReader(const std::string& name) {
        platform::testing::ChildProcess::Options options;
        options.environment = bus.environment();
        options.pipeStdout = true;
        auto reader = std::make_unique<platform::testing::ChildProcess>(
            std::vector<std::string>{TIDEWRIGHT_TEST_SCREEN_READER, name}, options);
        EXPECT_EQ(reader->readLine(std::chrono::seconds(10)), "listening");
        return reader;
    }

    // The program's window of this title as tools see it, once it is there.
    std::optional<AtspiElement> window(const QString& title) {
        std::optional<AtspiElement> found;
        poll([&] {
            if (const std::optional<AtspiElement> root = atspi->application(program->pid())) {
                for (const AtspiElement& top : atspi->children(*root)) {
                    if (atspi->name(top) == title && atspi->showing(top)) {
                        found = top;
                    }
                }
            }
            return found.has_value();
        });
        return found;
    }

    std::optional<AtspiElement> element(const QString& window, const QString& role, const QString& name) {
        if (std::optional<AtspiElement> found = atspi->waitForElement(program->pid(), window, role, name)) {
            return found;
        }
        const std::optional<AtspiElement> root = atspi->application(program->pid());
        ADD_FAILURE() << "no " << role.toStdString() << " \"" << name.toStdString() << "\" in "
                      << window.toStdString() << ":\n"
                      << (root ? atspi->describe(*root, true) : std::string("the program is not on the bus"));
        return std::nullopt;
    }

    // The showing elements under root, depth first, children in the order tools read them.
    std::vector<AtspiElement> showingElements(const AtspiElement& root) {
        std::vector<AtspiElement> found;
        std::vector<AtspiElement> pending{root};
        while (!pending.empty()) {
            const AtspiElement at = pending.back();
            pending.pop_back();
            if (!atspi->showing(at)) {
                continue;
            }
            found.push_back(at);
            const std::vector<AtspiElement> below = atspi->children(at);
            pending.insert(pending.end(), below.rbegin(), below.rend());
        }
        return found;
    }

    // What a tool may operate in the window, in reading order.
    std::vector<Control> controlsOf(const AtspiElement& root) {
        std::vector<Control> controls;
        for (const AtspiElement& at : showingElements(root)) {
            const QStringList actions = atspi->actionNames(at);
            if (!actions.isEmpty() && atspi->roleName(at) != QStringLiteral("scroll bar")) {
                controls.push_back({atspi->roleName(at), atspi->name(at), actions});
            }
        }
        return controls;
    }

    // Pictures and unnamed leaves that tools would stop on and read nothing.
    std::vector<std::string> decorationIn(const AtspiElement& root) {
        std::vector<std::string> found;
        for (const AtspiElement& at : showingElements(root)) {
            const QString role = atspi->roleName(at);
            const bool picture = role == QStringLiteral("graphic") || role == QStringLiteral("image") ||
                                 role == QStringLiteral("icon");
            const bool emptyLeaf = role == QStringLiteral("filler") && atspi->children(at).empty();
            if (picture || emptyLeaf) {
                found.push_back(role.toStdString() + " \"" + atspi->name(at).toStdString() + "\"");
            }
        }
        return found;
    }

    void key(const std::string& keys) {
        const std::string command = "DISPLAY=" + world.display() + " xdotool key --delay 40 " + keys;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // The element the focus went to after these keys, as the focus events tell it.
    std::optional<AtspiElement> focusAfterKeys(const std::string& keys) {
        atspi->takeEvents(std::chrono::milliseconds(100)); // what came before the keys
        key(keys);
        return nextFocus();
    }

    // The element the next focus event names, among those not taken yet.
    std::optional<AtspiElement> nextFocus() {
        std::optional<AtspiElement> focused;
        atspi->waitForEvent([&](const AtspiEvent& event) {
            if (event.type == focusedEvent && event.detail1 == 1) {
                focused = event.source;
            }
            return focused.has_value();
        });
        atspi->takeEvents(std::chrono::milliseconds(0));
        return focused;
    }

    QString reading(const std::optional<AtspiElement>& at) {
        return at ? atspi->roleName(*at) + QStringLiteral(" \"") + atspi->name(*at) + QLatin1Char('"')
                  : QStringLiteral("nothing");
    }

    // The viewable top-level window of the program that holds this box.
    std::optional<WindowId> windowHolding(const AtspiExtents& box) {
        for (const WindowId candidate : world.viewableWindowsOf(program->pid())) {
            const platform::x11::PixelRect client = world.clientGeometry(candidate);
            const std::optional<WindowId> parent = world.parentOf(candidate);
            const bool topLevel = parent && (!world.parentOf(*parent) || !world.parentOf(*world.parentOf(*parent)));
            if (topLevel && box.x >= client.x && box.y >= client.y && box.x + box.width <= client.x + client.width &&
                box.y + box.height <= client.y + client.height) {
                return candidate;
            }
        }
        return std::nullopt;
    }

    QImage image(WindowId window) {
        const std::optional<platform::testing::WindowImage> pixels = world.windowImage(window);
        if (!pixels) {
            return {};
        }
        QImage result(pixels->width, pixels->height, QImage::Format_RGB32);
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                result.setPixel(x, y, pixels->pixels[static_cast<std::size_t>(y * pixels->width + x)]);
            }
        }
        return result;
    }

    // Whether a ring shows around the element: around it (the ring lies 4 pixels outside the control,
    // or the shape inside it, such as a switch's track) at least half as many pixels as its box's
    // outline is long differ from `without` (the window before the keyboard was used). The region
    // is written to the shots folder under `name`, to look at.
    bool ringShownAround(const AtspiElement& control, const QImage& without, const std::string& name) {
        bool shown = false;
        poll(
            [&] {
                const std::optional<AtspiExtents> box = atspi->extents(control);
                const std::optional<WindowId> holder = box ? windowHolding(*box) : std::nullopt;
                if (!holder) {
                    return false;
                }
                const platform::x11::PixelRect client = world.clientGeometry(*holder);
                const QImage now = image(*holder);
                if (now.size() != without.size()) {
                    return false;
                }
                const QRect around = QRect(box->x - client.x, box->y - client.y, box->width, box->height)
                                         .adjusted(-6, -6, 6, 6)
                                         .intersected(now.rect());
                int changed = 0;
                for (int y = around.top(); y <= around.bottom(); ++y) {
                    for (int x = around.left(); x <= around.right(); ++x) {
                        changed += now.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
                    }
                }
                shown = changed >= box->width + box->height;
                now.copy(around.adjusted(-6, -6, 6, 6))
                    .save(QStringLiteral(TIDEWRIGHT_ACCESSIBILITY_SHOTS "/") + QString::fromStdString(name) +
                          QStringLiteral(".png"));
                return shown;
            },
            std::chrono::seconds(5));
        return shown;
    }

    // The window's current pixels, found by one of its elements.
    QImage imageOf(const AtspiElement& inside) {
        const std::optional<AtspiExtents> box = atspi->settledExtents(inside);
        const std::optional<WindowId> holder = box ? windowHolding(*box) : std::nullopt;
        return holder ? image(*holder) : QImage();
    }

    // The events of these types sent since the last take, as "type role name".
    std::vector<std::string> eventsOf(const std::vector<AtspiEvent>& events, const std::vector<QString>& types) {
        std::vector<std::string> found;
        for (const AtspiEvent& event : events) {
            if (std::find(types.begin(), types.end(), event.type) != types.end()) {
                found.push_back(event.type.section(QLatin1Char(':'), -1).toStdString() + " " +
                                reading(event.source).toStdString());
            }
        }
        return found;
    }

    // Without a tray a second start shows the first one's panel at the pointer.
    std::optional<AtspiElement> openPanel() {
        // Nothing of ours is left open under it. Escape closes a window of ours only once it is the
        // active one: a window just opened (the welcome) may not be yet on a loaded machine.
        constexpr std::uint32_t stateActive = 1; // AtspiStateType
        poll(
            [&] {
                bool open = false;
                if (const std::optional<AtspiElement> root = atspi->application(program->pid())) {
                    for (const AtspiElement& top : atspi->children(*root)) {
                        if (atspi->showing(top)) {
                            open = true;
                            if (atspi->hasState(top, stateActive)) {
                                key("Escape");
                            }
                        }
                    }
                }
                return !open;
            },
            std::chrono::seconds(5));
        const auto second = setup->start();
        EXPECT_TRUE(second->process().waitForExit(std::chrono::seconds(10)));
        return window(QStringLiteral("Tidewright"));
    }

    // Opens the panel and presses its button of this name; false when either cannot be done.
    bool pressInPanel(const QString& button) {
        const std::optional<AtspiElement> found =
            openPanel() ? element(QStringLiteral("Tidewright"), QStringLiteral("push button"), button) : std::nullopt;
        return found && atspi->doAction(*found, press);
    }

    static inline QCoreApplication* application = nullptr;
    platform::testing::X11TestWorld world;
    platform::testing::PrivateSessionBus bus;
    platform::testing::AtspiLauncher launcher{bus};
    std::unique_ptr<platform::testing::AtspiDriver> atspi;
    std::unique_ptr<testing::ProgramUnderTest> setup;
    std::unique_ptr<testing::RunningProgram> program;
};

// The welcome at the first start, with Orca running: the keys stay held, and the window can be
// read, walked and operated from the keyboard and by tools.
TEST_F(ProgramAccessibilityTest, TheWelcomeWithAScreenReaderRunning) {
    auto orca = startReader("orca");
    startProgram(/*firstStart=*/true);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << "Orca takes Insert or Caps Lock: the six keys stay\n"
                                                << program->remainingLog();
    const QString title = QStringLiteral("Tidewright");
    const std::optional<AtspiElement> welcome = window(title);
    ASSERT_TRUE(welcome) << "the welcome opens\n" << program->remainingLog();
    ASSERT_TRUE(element(title, QStringLiteral("push button"), QStringLiteral("Get started")));
    EXPECT_EQ(atspi->roleName(*welcome), QStringLiteral("frame"));

    EXPECT_EQ(controlsOf(*welcome), (std::vector<Control>{
                                        {QStringLiteral("check box"), QStringLiteral("Open at login"), {toggle, setFocus}},
                                        {QStringLiteral("push button"), QStringLiteral("Skip setup"), {press, setFocus}},
                                        {QStringLiteral("push button"), QStringLiteral("Get started"), {press, setFocus}},
                                    }));
    EXPECT_EQ(decorationIn(*welcome), std::vector<std::string>{}) << atspi->describe(*welcome, true);

    // The first focus is on the first control, and no ring shows before a key is pressed.
    const std::optional<AtspiElement> openAtLogin =
        element(title, QStringLiteral("check box"), QStringLiteral("Open at login"));
    ASSERT_TRUE(openAtLogin);
    ASSERT_TRUE(poll([&] { return atspi->focused(*openAtLogin); }))
        << "the first control has the focus";
    const QImage mouseOnly = imageOf(*openAtLogin);
    ASSERT_FALSE(mouseOnly.isNull());

    const std::optional<AtspiElement> skip = focusAfterKeys("Tab");
    EXPECT_EQ(reading(skip), QStringLiteral("push button \"Skip setup\""));
    ASSERT_TRUE(skip);
    EXPECT_TRUE(ringShownAround(*skip, mouseOnly, "welcome-skip")) << "the ring from the first Tab";
    EXPECT_EQ(reading(focusAfterKeys("Tab")), QStringLiteral("push button \"Get started\""));
    EXPECT_EQ(reading(focusAfterKeys("Tab")), QStringLiteral("check box \"Open at login\""));
    EXPECT_TRUE(ringShownAround(*openAtLogin, mouseOnly, "welcome-switch"));
    EXPECT_EQ(reading(focusAfterKeys("shift+Tab")), QStringLiteral("push button \"Get started\""));

    // Toggled by a tool: one state change for the switch, and no other reading changes.
    atspi->takeEvents();
    ASSERT_TRUE(atspi->doAction(*openAtLogin, toggle));
    EXPECT_TRUE(poll([&] { return atspi->checked(*openAtLogin); }));
    EXPECT_TRUE(fs::exists(setup->root() / "config" / "autostart" / "app.corbelthane.tidewright.desktop"));
    EXPECT_EQ(eventsOf(atspi->takeEvents(), {checkedEvent, nameEvent, descriptionEvent}),
              std::vector<std::string>{"checked check box \"Open at login\""});

    // Pressed by a tool, the primary button finishes the welcome.
    const std::optional<AtspiElement> getStarted =
        element(title, QStringLiteral("push button"), QStringLiteral("Get started"));
    ASSERT_TRUE(getStarted);
    ASSERT_TRUE(atspi->doAction(*getStarted, press));
    EXPECT_TRUE(world.waitUntil([&] { return world.mappedWindowsTitled("Tidewright").empty(); },
                                std::chrono::seconds(10)))
        << "Get started closes the welcome";
    EXPECT_EQ(program->linesContaining("another program holds"), 0);
    EXPECT_EQ(program->linesContaining("left to it"), 0);
}

// The tray panel with a shortcut another program took: its controls in the order it shows them, a
// switch a tool toggles, and what that change tells tools.
TEST_F(ProgramAccessibilityTest, ThePanel) {
    platform::testing::ForeignKeyGrab other(world.display());
    ASSERT_TRUE(other.grab(testing::ProgramUnderTest::keysyms[3], testing::ProgramUnderTest::controlAlt));
    startProgram(/*firstStart=*/false);
    ASSERT_TRUE(program->waitForHeldHotkeys(5)) << program->remainingLog();
    const std::optional<AtspiElement> panel = openPanel();
    ASSERT_TRUE(panel) << "the panel opens\n" << program->remainingLog();
    const QString title = QStringLiteral("Tidewright");
    ASSERT_TRUE(element(title, QStringLiteral("push button"), QStringLiteral("Show shortcuts")));
    EXPECT_EQ(atspi->roleName(*panel), QStringLiteral("frame"));

    // As the panel shows them, top to bottom and along the footer.
    EXPECT_EQ(controlsOf(*panel),
              (std::vector<Control>{
                  {QStringLiteral("check box"), QStringLiteral("Tidewright"), {toggle, setFocus}},
                  {QStringLiteral("push button"), QStringLiteral("Show shortcuts"), {press, setFocus}},
                  {QStringLiteral("push button"), QStringLiteral("Preferences"), {press, setFocus}},
                  {QStringLiteral("push button"), QStringLiteral("Getting Started"), {press, setFocus}},
                  {QStringLiteral("push button"), QStringLiteral("Quit"), {press, setFocus}},
              }));
    EXPECT_EQ(decorationIn(*panel), std::vector<std::string>{}) << atspi->describe(*panel, true);

    // Tab walks the same order from the switch, which the panel opens with, and the ring shows
    // from the first Tab.
    const std::optional<AtspiElement> toggleElement =
        element(title, QStringLiteral("check box"), QStringLiteral("Tidewright"));
    ASSERT_TRUE(toggleElement);
    ASSERT_TRUE(poll([&] { return atspi->focused(*toggleElement); }));
    const QImage mouseOnly = imageOf(*toggleElement);
    ASSERT_FALSE(mouseOnly.isNull());
    const std::optional<AtspiElement> showShortcuts = focusAfterKeys("Tab");
    EXPECT_EQ(reading(showShortcuts), QStringLiteral("push button \"Show shortcuts\""));
    ASSERT_TRUE(showShortcuts);
    EXPECT_TRUE(ringShownAround(*showShortcuts, mouseOnly, "panel-show-shortcuts"));
    for (const char* next : {"push button \"Preferences\"", "push button \"Getting Started\"",
                             "push button \"Quit\"", "check box \"Tidewright\""}) {
        EXPECT_EQ(reading(focusAfterKeys("Tab")), QString::fromUtf8(next));
    }
    EXPECT_TRUE(ringShownAround(*toggleElement, mouseOnly, "panel-switch"));

    // A tool turns operation off: the switch's state, the status word and the taken key's row are
    // told of; the rows that stay as they were tell nothing.
    atspi->takeEvents();
    ASSERT_TRUE(atspi->doAction(*toggleElement, toggle));
    ASSERT_TRUE(program->waitForHeldHotkeys(0)) << program->remainingLog();
    EXPECT_TRUE(poll([&] { return !atspi->checked(*toggleElement); }));
    std::vector<std::string> told = eventsOf(atspi->takeEvents(), {checkedEvent, nameEvent, descriptionEvent});
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::string>{
                        "accessible-description label \"Almost maximize, Control, Alt, D\"",
                        "accessible-name label \"Off\"",
                        "checked check box \"Tidewright\"",
                    }));
    // And on again.
    ASSERT_TRUE(atspi->doAction(*toggleElement, toggle));
    ASSERT_TRUE(program->waitForHeldHotkeys(5)) << program->remainingLog();
    EXPECT_TRUE(poll([&] { return atspi->checked(*toggleElement); }));
    EXPECT_TRUE(program->waitForLines("another program holds Control+Alt+D", 2))
        << "the log names who holds the key, each time it is taken again";
}

// The preferences: the first focus, the controls, a rule made, changed and removed from the
// keyboard and by tools, the menus that read out their first entry, and where the focus goes.
TEST_F(ProgramAccessibilityTest, ThePreferences) {
    auto client = world.startClient();
    client->open("title=running x=100 y=100 w=400 h=300");
    startProgram(/*firstStart=*/false);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    const std::optional<AtspiElement> panelPreferences =
        openPanel() ? element(QStringLiteral("Tidewright"), QStringLiteral("push button"), QStringLiteral("Preferences"))
                    : std::nullopt;
    ASSERT_TRUE(panelPreferences);
    atspi->takeEvents();
    ASSERT_TRUE(atspi->doAction(*panelPreferences, press));
    const QString title = QStringLiteral("Tidewright Preferences");
    const std::optional<AtspiElement> preferences = window(title);
    ASSERT_TRUE(preferences) << program->remainingLog();
    EXPECT_EQ(atspi->roleName(*preferences), QStringLiteral("frame"));

    // The first focus is a named control, not the scroll area.
    const std::optional<AtspiElement> openAtLogin =
        element(title, QStringLiteral("check box"), QStringLiteral("Open at login"));
    ASSERT_TRUE(openAtLogin);
    EXPECT_TRUE(poll([&] { return atspi->focused(*openAtLogin); })) << "the first control has the focus";

    const Control addMenu{QStringLiteral("button menu"), QStringLiteral("Add a running application"),
                          {press, showMenu, setFocus}};
    const Control choose{QStringLiteral("push button"), QStringLiteral("Choose applications…"), {press, setFocus}};
    const Control login{QStringLiteral("check box"), QStringLiteral("Open at login"), {toggle, setFocus}};
    EXPECT_EQ(controlsOf(*preferences), (std::vector<Control>{login, addMenu, choose}));
    EXPECT_EQ(decorationIn(*preferences), std::vector<std::string>{}) << atspi->describe(*preferences, true);

    // The add menu says it opens a menu; Space opens it with its first entry read out.
    const QImage mouseOnly = imageOf(*openAtLogin);
    const std::optional<AtspiElement> add = focusAfterKeys("Tab");
    EXPECT_EQ(reading(add), QStringLiteral("button menu \"Add a running application\""));
    ASSERT_TRUE(add);
    EXPECT_TRUE(atspi->hasState(*add, stateCollapsed)) << "says it opens a menu";
    EXPECT_TRUE(ringShownAround(*add, mouseOnly, "preferences-add-menu"));
    const std::optional<AtspiElement> entry = focusAfterKeys("space");
    EXPECT_EQ(reading(entry), QStringLiteral("menu item \"TidewrightTest\""));
    EXPECT_TRUE(atspi->hasState(*add, stateExpanded));
    const std::optional<AtspiElement> popup = entry ? atspi->parent(*entry) : std::nullopt;
    EXPECT_EQ(popup ? atspi->roleName(*popup) : QString(), QStringLiteral("popup menu"));
    key("Return");
    const QString ruleMenu = QStringLiteral("When it opens wmclass.TidewrightTest");
    const std::optional<AtspiElement> rule = element(title, QStringLiteral("button menu"), ruleMenu);
    ASSERT_TRUE(rule) << "the rule is made";

    // The new rule stands above the add row, and Tab visits it there.
    EXPECT_TRUE(poll([&] { return atspi->focused(*add); })) << "the focus is back on the add menu";
    EXPECT_EQ(reading(focusAfterKeys("shift+Tab")), QStringLiteral("button menu \"") + ruleMenu + QLatin1Char('"'));
    EXPECT_EQ(reading(focusAfterKeys("shift+Tab")), QStringLiteral("check box \"Open at login\""));

    // A new rule centres. A tool opens its menu: the first entry, Maximize, is read out and
    // chosen from the keyboard, and the menu's new value is told, once; the rest of the window
    // (the shortcut rows' key caps among it) tells of no change it did not make.
    EXPECT_EQ(atspi->description(*rule), QStringLiteral("Center"));
    atspi->takeEvents();
    ASSERT_TRUE(atspi->doAction(*rule, press));
    EXPECT_EQ(reading(nextFocus()), QStringLiteral("menu item \"Maximize\""));
    key("Return");
    EXPECT_TRUE(poll([&] { return atspi->description(*rule) == QStringLiteral("Maximize"); }));
    EXPECT_EQ(eventsOf(atspi->takeEvents(), {descriptionEvent, nameEvent}),
              std::vector<std::string>{"accessible-description button menu \"" + ruleMenu.toStdString() + "\""});

    // Removed by the menu's named action while it has the focus: the focus goes to the control now
    // in its place.
    EXPECT_EQ(reading(focusAfterKeys("Tab")), QStringLiteral("button menu \"") + ruleMenu + QLatin1Char('"'));
    ASSERT_TRUE(atspi->doAction(*rule, QStringLiteral("Remove rule wmclass.TidewrightTest")));
    EXPECT_EQ(reading(nextFocus()), QStringLiteral("button menu \"Add a running application\""));
    EXPECT_EQ(controlsOf(*preferences), (std::vector<Control>{login, addMenu, choose}));
}

// Each opening of the panel puts the focus on its first control at once, whichever control the
// last opening left it on, so that keys act and a screen reader says where the user is; the ring
// still waits for the keyboard.
TEST_F(ProgramAccessibilityTest, ThePanelOpensOnItsFirstControl) {
    startProgram(/*firstStart=*/false);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    const QString title = QStringLiteral("Tidewright");
    for (const int opening : {1, 2}) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const std::optional<AtspiElement> panel = openPanel();
        ASSERT_TRUE(panel) << "the panel opens\n" << program->remainingLog();
        const std::optional<AtspiElement> toggleElement =
            element(title, QStringLiteral("check box"), QStringLiteral("Tidewright"));
        ASSERT_TRUE(toggleElement);
        ASSERT_TRUE(poll([&] { return atspi->focused(*toggleElement); }))
            << "the first control has the focus\n"
            << atspi->describe(*panel, true);
        const QImage opened = imageOf(*toggleElement);
        ASSERT_FALSE(opened.isNull());
        EXPECT_EQ(reading(focusAfterKeys("Tab")), QStringLiteral("push button \"Preferences\""));
        EXPECT_EQ(reading(focusAfterKeys("shift+Tab")), QStringLiteral("check box \"Tidewright\""));
        EXPECT_TRUE(ringShownAround(*toggleElement, opened, "panel-first-focus"))
            << "no ring showed at the opening, one shows once the keyboard is used";
        // Left on another control for the next opening.
        EXPECT_EQ(reading(focusAfterKeys("Tab")), QStringLiteral("push button \"Preferences\""));
    }
}

// The welcome's tree holds no control that tools can focus but not name, shown or not.
TEST_F(ProgramAccessibilityTest, TheWelcomeHoldsNoUnnamedControl) {
    startProgram(/*firstStart=*/true);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    const QString title = QStringLiteral("Tidewright");
    const std::optional<AtspiElement> welcome = window(title);
    ASSERT_TRUE(welcome) << "the welcome opens\n" << program->remainingLog();
    ASSERT_TRUE(element(title, QStringLiteral("push button"), QStringLiteral("Get started")));
    constexpr std::uint32_t stateFocusable = 11;
    std::vector<std::string> unnamed;
    // Every element, shown or not, depth first.
    std::vector<AtspiElement> pending{*welcome};
    while (!pending.empty()) {
        const AtspiElement at = pending.back();
        pending.pop_back();
        if (atspi->hasState(at, stateFocusable) && atspi->name(at).isEmpty()) {
            unnamed.push_back(atspi->roleName(at).toStdString() + (atspi->showing(at) ? "" : " (hidden)"));
        }
        const std::vector<AtspiElement> below = atspi->children(at);
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    EXPECT_EQ(unnamed, std::vector<std::string>{}) << atspi->describe(*welcome, true);
}

// The list of the "Choose Applications" dialog, reached from the preferences, reads by a name.
TEST_F(ProgramAccessibilityTest, TheApplicationChooserListIsNamed) {
    startProgram(/*firstStart=*/false);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    ASSERT_TRUE(pressInPanel(QStringLiteral("Preferences")));
    const std::optional<AtspiElement> choose = element(
        QStringLiteral("Tidewright Preferences"), QStringLiteral("push button"), QStringLiteral("Choose applications…"));
    ASSERT_TRUE(choose) << program->remainingLog();
    ASSERT_TRUE(atspi->doAction(*choose, press));
    const QString title = QStringLiteral("Choose Applications");
    const std::optional<AtspiElement> dialog = window(title);
    ASSERT_TRUE(dialog) << "the chooser opens\n" << program->remainingLog();
    std::vector<QString> lists;
    poll([&] {
        lists.clear();
        for (const AtspiElement& at : showingElements(*dialog)) {
            if (atspi->roleName(at) == QStringLiteral("list")) {
                lists.push_back(atspi->name(at));
            }
        }
        return !lists.empty();
    });
    EXPECT_EQ(lists, std::vector<QString>{title}) << atspi->describe(*dialog, true);
}

// A German user's chooser: its title from the program's tables, its buttons from Qt's, both German.
TEST_F(ProgramAccessibilityTest, TheApplicationChooserIsGermanUnderAGermanLocale) {
    startProgram(/*firstStart=*/false, "de_DE.UTF-8");
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    ASSERT_TRUE(pressInPanel(QStringLiteral("Einstellungen")));
    const std::optional<AtspiElement> choose = element(QStringLiteral("Tidewright-Einstellungen"),
                                                       QStringLiteral("push button"),
                                                       QStringLiteral("Programme auswählen …"));
    ASSERT_TRUE(choose) << program->remainingLog();
    ASSERT_TRUE(atspi->doAction(*choose, press));
    const QString title = QStringLiteral("Programme auswählen");
    ASSERT_TRUE(window(title)) << "the chooser opens under its German title\n" << program->remainingLog();
    EXPECT_TRUE(element(title, QStringLiteral("push button"), QStringLiteral("OK")));
    EXPECT_TRUE(element(title, QStringLiteral("push button"), QStringLiteral("Abbrechen")));
}

// Stock openbox holds Control+Alt with the arrows. In German, on a laptop's screen, the panel's
// "Tastenkürzel anzeigen" opens the preferences scrolled to the shortcuts group.
class GermanShortcutHelpTest : public ProgramAccessibilityTest {
protected:
    static constexpr std::uint32_t stateSensitive = 24; // AtspiStateType
    const QString title = QStringLiteral("Tidewright-Einstellungen");

    // Opens the preferences from the panel's help; their window, once there.
    std::optional<WindowId> openShortcutHelp() {
        world.setMonitors({{"laptop", {0, 0, 1280, 800}, true}});
        openbox = std::make_unique<platform::testing::ForeignKeyGrab>(world.display());
        for (const std::size_t arrow : {0U, 1U, 2U, 4U}) {
            EXPECT_TRUE(openbox->grab(testing::ProgramUnderTest::keysyms[arrow],
                                      testing::ProgramUnderTest::controlAlt));
        }
        // A desktop with a settings application, so that the group ends with its button.
        setup = std::make_unique<testing::ProgramUnderTest>(world.display(), /*firstStart=*/false);
        const std::filesystem::path applications = setup->root() / "dirs" / "applications";
        std::filesystem::create_directories(applications);
        std::ofstream(applications / "lxqt-config.desktop")
            << "[Desktop Entry]\nType=Application\nName=Settings\nExec=true\nOnlyShowIn=LXQt;\n";
        setup->setEnvironment("XDG_CURRENT_DESKTOP", "LXQt");
        setup->setEnvironment("DBUS_SESSION_BUS_ADDRESS", bus.address());
        setup->setEnvironment("LC_ALL", "de_DE.UTF-8");
        program = setup->start();
        if (!program->waitForHeldHotkeys(2) || !pressInPanel(QStringLiteral("Tastenkürzel anzeigen")) ||
            !window(title)) {
            ADD_FAILURE() << program->remainingLog();
            return std::nullopt;
        }
        const std::vector<WindowId> windows = world.mappedWindowsTitled(title.toStdString());
        EXPECT_EQ(windows.size(), 1U);
        return windows.empty() ? std::nullopt : std::optional<WindowId>(windows.front());
    }

    // Whether all of the element lies in the window's client area; why not, when not.
    ::testing::AssertionResult inWindow(const AtspiElement& element, WindowId window) {
        const std::optional<AtspiExtents> box = atspi->settledExtents(element);
        if (!box) {
            return ::testing::AssertionFailure() << "no extents";
        }
        const platform::x11::PixelRect client = world.clientGeometry(window);
        if (box->y < client.y || box->y + box->height > client.y + client.height) {
            return ::testing::AssertionFailure()
                   << "rows " << box->y << " to " << box->y + box->height << ", the window's " << client.y
                   << " to " << client.y + client.height;
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<platform::testing::ForeignKeyGrab> openbox;
};

// The shortcuts group shows whole: its first row and its last button, which opens the desktop's
// settings, lie in the window.
TEST_F(GermanShortcutHelpTest, TheShortcutHelpShowsTheWholeShortcutsGroupInGerman) {
    const std::optional<WindowId> preferences = openShortcutHelp();
    ASSERT_TRUE(preferences);
    const std::optional<AtspiElement> firstRow =
        element(title, QStringLiteral("label"), QStringLiteral("Linke Hälfte"));
    const std::optional<AtspiElement> settings =
        element(title, QStringLiteral("push button"), QStringLiteral("Desktop-Einstellungen öffnen"));
    ASSERT_TRUE(firstRow && settings);
    for (const AtspiElement& inGroup : {*firstRow, *settings}) {
        EXPECT_TRUE(inWindow(inGroup, *preferences)) << atspi->name(inGroup).toStdString();
    }
}

// After the help, the user adds rules for two running applications from the keyboard, with the add
// menu the help left in view: the rules and the add menu stay in view, rather than the view going
// back to the shortcuts group as the list grows.
TEST_F(GermanShortcutHelpTest, RulesAddedAfterTheShortcutHelpStayInView) {
    const std::unique_ptr<platform::testing::TestClient> running = world.startClient();
    running->open("title=running x=100 y=100 w=400 h=300");
    // Another application: WM_CLASS "notes", "Notizen", as the client writes raw bytes.
    std::string notes = "prop=WM_CLASS:STRING:8:";
    for (const char byte : std::string("notes\0Notizen", 13)) {
        notes += std::to_string(static_cast<unsigned char>(byte)) + ",";
    }
    const std::unique_ptr<platform::testing::TestClient> other = world.startClient();
    other->open("title=notes x=200 y=100 w=400 h=300 " + notes + "0");
    const std::optional<WindowId> preferences = openShortcutHelp();
    ASSERT_TRUE(preferences);
    const std::optional<AtspiElement> openAtLogin =
        element(title, QStringLiteral("check box"), QStringLiteral("Beim Anmelden öffnen"));
    ASSERT_TRUE(openAtLogin && poll([&] { return atspi->focused(*openAtLogin); }));
    const std::optional<AtspiElement> add = focusAfterKeys("Tab");
    ASSERT_EQ(reading(add), QStringLiteral("button menu \"Laufendes Programm hinzufügen\""));

    std::vector<AtspiElement> rules;
    for (const char* application : {"Notizen", "TidewrightTest"}) {
        SCOPED_TRACE(application);
        // The menu opens on its first entry that makes a new rule.
        std::optional<AtspiElement> entry = focusAfterKeys("space");
        if (entry && !atspi->hasState(*entry, stateSensitive)) {
            entry = focusAfterKeys("Down");
        }
        ASSERT_EQ(reading(entry),
                  QStringLiteral("menu item \"") + QString::fromUtf8(application) + QLatin1Char('"'));
        key("Return");
        ASSERT_TRUE(poll([&] { return atspi->focused(*add); })) << "the focus is back on the add menu";
    }
    for (const char* rule : {"Beim Öffnen wmclass.TidewrightTest", "Beim Öffnen wmclass.Notizen"}) {
        const std::optional<AtspiElement> menu =
            element(title, QStringLiteral("button menu"), QString::fromUtf8(rule));
        ASSERT_TRUE(menu) << "the rule is made";
        EXPECT_TRUE(inWindow(*menu, *preferences)) << rule;
    }
    EXPECT_TRUE(inWindow(*add, *preferences)) << "the add menu";
    image(*preferences).save(QStringLiteral(TIDEWRIGHT_ACCESSIBILITY_SHOTS "/shortcut-help-rules-added.png"));
}

// Menu buttons as a keyboard-only or screen-reader user works them: the keys that open one, what
// a tool hears as its menu opens and closes, a menu with nothing to choose, and the focus back on
// the button.
class ProgramMenuButtonTest : public ProgramAccessibilityTest {
protected:
    static constexpr std::uint32_t stateSensitive = 24;
    const QString title = QStringLiteral("Tidewright Preferences");
    const QString addReading = QStringLiteral("button menu \"Add a running application\"");
    const QString entryReading = QStringLiteral("menu item \"TidewrightTest\"");
    const QString ruleReading = QStringLiteral("button menu \"When it opens wmclass.TidewrightTest\"");

    // The preferences, opened from the panel while one other application runs, with the keyboard's
    // focus on the add menu; the add menu.
    std::optional<AtspiElement> focusOnTheAddMenu() {
        client = world.startClient();
        client->open("title=running x=100 y=100 w=400 h=300");
        startProgram(/*firstStart=*/false);
        EXPECT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
        if (!pressInPanel(QStringLiteral("Preferences"))) {
            return std::nullopt;
        }
        preferences = window(title);
        const std::optional<AtspiElement> openAtLogin =
            preferences ? element(title, QStringLiteral("check box"), QStringLiteral("Open at login")) : std::nullopt;
        if (!openAtLogin || !poll([&] { return atspi->focused(*openAtLogin); })) {
            return std::nullopt;
        }
        const std::optional<AtspiElement> add = focusAfterKeys("Tab");
        EXPECT_EQ(reading(add), addReading);
        return add;
    }

    // Makes a rule for the running application from the add menu: afterwards its one entry is
    // disabled, and the focus is back on the add menu.
    bool ruleForTheRunningApplication(const AtspiElement& add) {
        if (reading(focusAfterKeys("space")) != entryReading) {
            return false;
        }
        key("Return");
        return element(title, QStringLiteral("button menu"), QStringLiteral("When it opens wmclass.TidewrightTest")) &&
               poll([&] { return atspi->focused(add); });
    }

    bool preferencesOpen() {
        return !world.mappedWindowsTitled(title.toStdString()).empty() && preferences && atspi->showing(*preferences);
    }

    std::unique_ptr<platform::testing::TestClient> client;
    std::optional<AtspiElement> preferences;
};

// Return and keypad Enter open a menu button as Space does, on the add menu and on a rule's menu;
// Escape then closes the menu and leaves the window open.
TEST_F(ProgramMenuButtonTest, ReturnAndEnterOpenTheMenuAndEscapeClosesOnlyIt) {
    const std::optional<AtspiElement> add = focusOnTheAddMenu();
    ASSERT_TRUE(add) << program->remainingLog();
    for (const char* keys : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(reading(focusAfterKeys(keys)), entryReading);
        key("Escape");
        EXPECT_TRUE(poll([&] { return atspi->hasState(*add, stateCollapsed); })) << "the menu closes";
        EXPECT_TRUE(preferencesOpen()) << "Escape closes the menu alone";
        ASSERT_TRUE(poll([&] { return atspi->focused(*add); })) << "the focus is back on the button";
    }

    ASSERT_TRUE(ruleForTheRunningApplication(*add));
    const std::optional<AtspiElement> rule = focusAfterKeys("shift+Tab");
    ASSERT_EQ(reading(rule), ruleReading);
    for (const char* keys : {"Return", "KP_Enter"}) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(reading(focusAfterKeys(keys)), QStringLiteral("menu item \"Maximize\""));
        key("Escape");
        EXPECT_TRUE(poll([&] { return atspi->hasState(*rule, stateCollapsed); })) << "the menu closes";
        EXPECT_TRUE(preferencesOpen()) << "Escape closes the menu alone";
        ASSERT_TRUE(poll([&] { return atspi->focused(*rule); })) << "the focus is back on the button";
    }
}

// A tool hears the menu button expand as its menu opens and collapse as it closes, whether the
// keyboard or a tool opens it.
TEST_F(ProgramMenuButtonTest, TheButtonTellsItsMenuOpensAndCloses) {
    const std::optional<AtspiElement> add = focusOnTheAddMenu();
    ASSERT_TRUE(add) << program->remainingLog();
    const QString expandedEvent = QStringLiteral("object:state-changed:expanded");
    const QString collapsedEvent = QStringLiteral("object:state-changed:collapsed");
    const std::function<void()> openByKey = [&] { key("space"); };
    const std::function<void()> openByTool = [&] { EXPECT_TRUE(atspi->doAction(*add, showMenu)); };
    for (const auto& [how, open] : {std::pair{"Space", openByKey}, std::pair{"a tool", openByTool}}) {
        SCOPED_TRACE(how);
        atspi->takeEvents();
        open();
        EXPECT_TRUE(atspi->waitForEvent(
            [&](const AtspiEvent& event) { return event.type == expandedEvent && event.detail1 == 1; }))
            << "the menu opens";
        key("Escape");
        EXPECT_TRUE(atspi->waitForEvent(
            [&](const AtspiEvent& event) { return event.type == expandedEvent && event.detail1 == 0; }))
            << "the menu closes";
        std::vector<std::string> told;
        for (const AtspiEvent& event : atspi->takeEvents()) {
            if (event.type == expandedEvent || event.type == collapsedEvent) {
                told.push_back(event.type.section(QLatin1Char(':'), -1).toStdString() + " " +
                               std::to_string(event.detail1) + " " + reading(event.source).toStdString());
            }
        }
        const std::string button = addReading.toStdString();
        EXPECT_EQ(told, (std::vector<std::string>{"expanded 1 " + button, "collapsed 0 " + button,
                                                  "expanded 0 " + button, "collapsed 1 " + button}));
    }
}

// When every running application has a rule, the add menu's one entry is disabled: it takes the
// focus all the same, and reads as unavailable.
TEST_F(ProgramMenuButtonTest, AMenuWithNothingToChooseReadsItsEntry) {
    const std::optional<AtspiElement> add = focusOnTheAddMenu();
    ASSERT_TRUE(add && ruleForTheRunningApplication(*add)) << program->remainingLog();
    const std::optional<AtspiElement> entry = focusAfterKeys("space");
    EXPECT_EQ(reading(entry), entryReading);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(atspi->hasState(*entry, stateSensitive)) << "read as unavailable";
}

// Escape from a menu opened from the keyboard tells tools the focus is back on its button, whether
// the menu had an entry to choose (a rule's) or none (the add menu once each application has a
// rule).
TEST_F(ProgramMenuButtonTest, EscapeFromTheMenuTellsTheFocusIsBack) {
    const std::optional<AtspiElement> add = focusOnTheAddMenu();
    ASSERT_TRUE(add && ruleForTheRunningApplication(*add)) << program->remainingLog();
    const std::optional<AtspiElement> rule = focusAfterKeys("shift+Tab");
    ASSERT_EQ(reading(rule), ruleReading);
    for (const auto& [button, buttonReading, keys] :
         {std::tuple{rule, ruleReading, "space"}, std::tuple{add, addReading, "Tab space"}}) {
        SCOPED_TRACE(buttonReading.toStdString());
        key(keys);
        EXPECT_TRUE(poll([&] { return atspi->hasState(*button, stateExpanded); })) << "the menu opens";
        EXPECT_EQ(reading(focusAfterKeys("Escape")), buttonReading);
        EXPECT_TRUE(preferencesOpen());
    }
}

// Every switch says it can be checked, not only whether it is: tools read a check box that is not
// checkable as one that cannot be toggled.
TEST_F(ProgramAccessibilityTest, EverySwitchSaysItCanBeChecked) {
    constexpr std::uint32_t stateCheckable = 41; // AtspiStateType
    startProgram(/*firstStart=*/false);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    struct Visit {
        const char* window;
        const char* name;
        const char* openedBy; // a button of the panel
    };
    for (const Visit& visit : {Visit{"Tidewright", "Tidewright", nullptr},
                               Visit{"Tidewright", "Open at login", "Getting Started"},
                               Visit{"Tidewright Preferences", "Open at login", "Preferences"}}) {
        SCOPED_TRACE(std::string(visit.window) + ": " + visit.name);
        if (visit.openedBy != nullptr) {
            ASSERT_TRUE(pressInPanel(QString::fromUtf8(visit.openedBy))) << program->remainingLog();
        } else {
            ASSERT_TRUE(openPanel()) << program->remainingLog();
        }
        const std::optional<AtspiElement> control =
            element(QString::fromUtf8(visit.window), QStringLiteral("check box"), QString::fromUtf8(visit.name));
        ASSERT_TRUE(control);
        EXPECT_TRUE(atspi->hasState(*control, stateCheckable)) << atspi->describe(*control, true);
    }
}

// One toggle of a setting that two windows show is told once: the welcome, closed after its last
// step, keeps a switch bound to the same login item as the preferences, and tells nothing while it
// is closed. Shown again, it reads the setting as it is and tells its own next change.
TEST_F(ProgramAccessibilityTest, ASwitchInAClosedWindowTellsNothing) {
    startProgram(/*firstStart=*/true);
    ASSERT_TRUE(program->waitForHeldHotkeys(6)) << program->remainingLog();
    const QString welcomeTitle = QStringLiteral("Tidewright");
    const QString loginName = QStringLiteral("Open at login");
    ASSERT_TRUE(window(welcomeTitle)) << "the welcome opens\n" << program->remainingLog();
    // Read by tools while the welcome shows.
    ASSERT_TRUE(element(welcomeTitle, QStringLiteral("check box"), loginName));
    const std::optional<AtspiElement> getStarted =
        element(welcomeTitle, QStringLiteral("push button"), QStringLiteral("Get started"));
    ASSERT_TRUE(getStarted);
    ASSERT_TRUE(atspi->doAction(*getStarted, press));
    ASSERT_TRUE(world.waitUntil([&] { return world.mappedWindowsTitled("Tidewright").empty(); },
                                std::chrono::seconds(10)));

    ASSERT_TRUE(pressInPanel(QStringLiteral("Preferences")));
    const QString preferencesTitle = QStringLiteral("Tidewright Preferences");
    const std::optional<AtspiElement> login = element(preferencesTitle, QStringLiteral("check box"), loginName);
    ASSERT_TRUE(login);

    // Who told of a change of its checked state.
    const auto checkedSources = [&] {
        std::vector<AtspiElement> sources;
        for (const AtspiEvent& event : atspi->takeEvents()) {
            if (event.type == checkedEvent) {
                sources.push_back(event.source);
            }
        }
        return sources;
    };
    checkedSources();
    ASSERT_TRUE(atspi->doAction(*login, toggle));
    EXPECT_TRUE(poll([&] { return atspi->checked(*login); }));
    EXPECT_EQ(checkedSources(), std::vector<AtspiElement>{*login}) << "the preferences' switch alone";

    // The welcome again, from the panel: its switch reads on, and a toggle there is told by it.
    ASSERT_TRUE(pressInPanel(QStringLiteral("Getting Started")));
    ASSERT_TRUE(element(welcomeTitle, QStringLiteral("push button"), QStringLiteral("Get started")));
    const std::optional<AtspiElement> welcomeLogin = element(welcomeTitle, QStringLiteral("check box"), loginName);
    ASSERT_TRUE(welcomeLogin);
    EXPECT_TRUE(atspi->checked(*welcomeLogin));
    checkedSources();
    ASSERT_TRUE(atspi->doAction(*welcomeLogin, toggle));
    EXPECT_TRUE(poll([&] { return !atspi->checked(*welcomeLogin); }));
    const std::vector<AtspiElement> told = checkedSources();
    EXPECT_EQ(std::count(told.begin(), told.end(), *welcomeLogin), 1);
}

} // namespace
} // namespace tidewright
