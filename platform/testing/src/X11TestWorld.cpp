/*
 * Builds a throwaway X display for tests and inspects it from a single connection. X11TestWorld
 * starts Xvfb on a free display number, then connects, wraps the connection in an X11Desktop and,
 * if asked, starts one of four window managers with its configuration in a temporary home. Startup
 * waits until the manager's event loop answers. The world owns the server, connection, desktop,
 * window manager and an optional private session bus, and shutdown releases them in dependency
 * order before deleting the home. TestClient drives a separate client process one request line and
 * one answer line at a time, then uses the world's waitUntil to wait until the window manager
 * shows the result through the root's client list, frame extents or window states.
 */
#include "platform/testing/X11TestWorld.hpp"

#include "platform/testing/PrivateSessionBus.hpp"
#include "platform/x11/Properties.hpp"
#include "platform/x11/X11Desktop.hpp"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platform::testing {

namespace {

// startTimeout bounds every start: the server's display number, opening the connection, the window
// manager's announcement and the event-loop probe. answerTimeout bounds single answers: a client's
// reply line, a command run by run(), and the exit of a killed window manager.
constexpr auto startTimeout = std::chrono::seconds(10);
constexpr auto answerTimeout = std::chrono::seconds(5);

// A linear search, used for short lists such as a window's states or the root's client list.
bool contains(const std::vector<xcb_atom_t>& values, xcb_atom_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Copies a configuration file of the world's into its home, where the window manager may write.
void install(const std::string& file, const std::filesystem::path& to) {
    // A fresh mkdtemp home has no subfolders such as .fluxbox or the xfconf channel path, and
    // copy_file fails when the target folder is missing. The copy overwrites earlier copies, so
    // starting the manager again replaces them.
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::string(TIDEWRIGHT_WINDOW_MANAGER_CONFIGS) + "/" + file, to,
                               std::filesystem::copy_options::overwrite_existing);
}

// The program the system's session bus starts for a name, from its service file.
std::string serviceExec(const std::string& name) {
    // A missing file leaves the stream failed, so the loop never runs and the throw below is
    // reached. The rfind(…, 0) test checks for a prefix, and the first Exec= line wins:
    // "Exec=/usr/lib/x" gives "/usr/lib/x".
    std::ifstream file("/usr/share/dbus-1/services/" + name + ".service");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    }
    throw std::runtime_error("no D-Bus service file for " + name);
}

} // namespace

// These names are also the tokens matched in the selection variable by testedWindowManagers. "?"
// is returned only for a value outside the four enumerators.
const char* nameOf(WindowManager manager) {
    switch (manager) {
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::fluxbox:
        return "fluxbox";
    case WindowManager::icewm:
        return "icewm";
    case WindowManager::xfwm4:
        return "xfwm4";
    }
    return "?";
}

// An unset or empty variable selects every manager in `among`. Otherwise both the list and each
// name get surrounding commas, so only whole tokens match: "openbox,icewm" becomes
// ",openbox,icewm,", which contains ",icewm," but not ",fluxbox,". The result keeps the order of
// `among`, ignores unknown names and may be empty.
std::vector<WindowManager> testedWindowManagers(std::initializer_list<WindowManager> among) {
    const char* chosen = ::getenv("TIDEWRIGHT_TEST_WINDOW_MANAGERS");
    if (chosen == nullptr || *chosen == '\0')
        return among;
    const std::string names = std::string(",") + chosen + ",";
    std::vector<WindowManager> result;
    for (WindowManager manager : among) {
        if (names.find(std::string(",") + nameOf(manager) + ",") != std::string::npos)
            result.push_back(manager);
    }
    return result;
}

// The stock-configuration check comes before mkdtemp, so a rejected option leaves no folder
// behind. mkdtemp overwrites the trailing XXXXXX in the string's own buffer, which is why
// folder.data() is passed.
X11TestWorld::X11TestWorld(Options options)
    : manager_(options.manager), stockConfiguration_(options.stockConfiguration) {
    if (stockConfiguration_ && manager_ != WindowManager::openbox)
        throw std::logic_error("only openbox runs with its stock configuration");
    std::string folder = (std::filesystem::temp_directory_path() / "tidewright-x11-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    home_ = folder;
    try {
        start(options);
    } catch (...) {
        // No destructor runs for a half-built world: stop what started and remove its folder here.
        shutdown();
        throw;
    }
}

// Order matters: the display name must exist before the connection opens, and the desktop must
// exist before startWindowManager can ask whether a manager runs.
void X11TestWorld::start(const Options& options) {
    // Xvfb picks a free display number itself and writes it to the descriptor once it listens.
    ChildProcess::Options serverOptions;
    // The child receives descriptor 3, which matches "-displayfd 3". With -nolisten tcp the server
    // takes only local clients, and -noreset keeps it from resetting when its last client
    // disconnects.
    serverOptions.passedDescriptor = 3;
    serverOptions.quiet = true;
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                 std::to_string(options.width) + "x" + std::to_string(options.height) + "x24",
                                 "-nolisten", "tcp", "-noreset"},
        serverOptions);
    // A timeout, end of output or an empty line all count as a failed start. A line "7" gives
    // display ":7".
    std::optional<std::string> number = server_->readLine(startTimeout);
    if (!number || number->empty())
        throw std::runtime_error("Xvfb did not start");
    display_ = ":" + *number;

    connection_ = x11::XcbConnection::open(display_, x11::Clock::now() + startTimeout);
    desktop_ = std::make_unique<x11::X11Desktop>(*connection_);
    // Property and substructure changes on the root arrive as events, which end the waits in
    // waitUntil as soon as the desktop's state changes.
    connection_->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);

    if (options.windowManager)
        startWindowManager();
}

// This can be called again after stopWindowManager or killWindowManager, but throws while a
// manager still runs. HOME and the XDG folders point into the world's home, so the manager reads
// and writes there and not in the user's own folders.
void X11TestWorld::startWindowManager() {
    if (windowManager_)
        throw std::logic_error("the window manager runs already");
    ChildProcess::Options wmOptions;
    wmOptions.quiet = true;
    wmOptions.environment = {{"DISPLAY", display_},
                             {"HOME", home_},
                             {"XDG_CONFIG_HOME", home_ + "/config"},
                             {"XDG_CACHE_HOME", home_ + "/cache"},
                             {"XDG_DATA_HOME", home_ + "/data"}};
    std::vector<std::string> command;
    switch (manager_) {
    case WindowManager::openbox:
        // Openbox reads its rc.xml straight from the configuration folder, or from the system's
        // stock file, so nothing is copied. --sm-disable keeps it from connecting to a session
        // manager.
        command = {"openbox", "--sm-disable", "--config-file",
                   stockConfiguration_ ? std::string("/etc/xdg/openbox/rc.xml")
                                       : std::string(TIDEWRIGHT_WINDOW_MANAGER_CONFIGS) + "/openbox/rc.xml"};
        break;
    case WindowManager::fluxbox:
        // Fluxbox writes its files back, so it gets copies in the world's home.
        install("fluxbox/init", std::filesystem::path(home_) / ".fluxbox" / "init");
        install("fluxbox/keys", std::filesystem::path(home_) / ".fluxbox" / "keys");
        install("fluxbox/overlay", std::filesystem::path(home_) / ".fluxbox" / "overlay");
        command = {"fluxbox", "-rc", home_ + "/.fluxbox/init"};
        break;
    case WindowManager::icewm:
        install("icewm/preferences", std::filesystem::path(home_) / "icewm" / "preferences");
        install("icewm/keys", std::filesystem::path(home_) / "icewm" / "keys");
        // ICEWM_PRIVCFG makes icewm read its private configuration from the copied folder instead
        // of the default one.
        wmOptions.environment["ICEWM_PRIVCFG"] = home_ + "/icewm";
        command = {"icewm"};
        break;
    case WindowManager::xfwm4: {
        // xfwm4 reads its settings and bindings through xfconf, which its bus starts on demand and
        // which reads the world's channels in the bus's configuration folder.
        if (!bus_) {
            // The bus is created once and kept across restarts, so the service registration and
            // the channel copies happen only on the first xfwm4 start. shutdown releases the bus.
            bus_ = std::make_unique<PrivateSessionBus>();
            bus_->addService("org.xfce.Xfconf", serviceExec("org.xfce.Xfconf"));
            const std::filesystem::path channels =
                std::filesystem::path(bus_->folder()) / "config" / "xfce4" / "xfconf" / "xfce-perchannel-xml";
            install("xfwm4/xfwm4.xml", channels / "xfwm4.xml");
            install("xfwm4/xfce4-keyboard-shortcuts.xml", channels / "xfce4-keyboard-shortcuts.xml");
        }
        // This replaces the whole environment built above, so xfwm4 gets the bus's variables plus
        // DISPLAY but not the HOME and XDG entries.
        wmOptions.environment = bus_->environment();
        wmOptions.environment["DISPLAY"] = display_;
        command = {"xfwm4", "--compositor=off"};
        break;
    }
    }
    windowManager_ = std::make_unique<ChildProcess>(command, wmOptions);
    // The lambda is true once the manager announces itself or once its process has ended, so an
    // early crash stops the wait before the timeout. The check after waitUntil then tells a real
    // start from an exit.
    auto startedOrEnded = [&] {
        return desktop_->windowManagerRuns(soon()) ||
               windowManager_->waitForExit(std::chrono::milliseconds(0)).has_value();
    };
    if (!waitUntil(startedOrEnded, startTimeout) || !desktop_->windowManagerRuns(soon()))
        throw std::runtime_error(std::string(nameOf(manager_)) + " did not start");
    // A window manager takes the windows already mapped before its event loop runs, so once that
    // loop answers they are managed again.
    waitForEventLoop();
}

void X11TestWorld::waitForEventLoop() {
    // A window manager announces itself before its event loop runs, and events that reach it in
    // between can sit unread until another one arrives. It answers a frame-extents request only
    // from its loop, so the request is repeated until an answer comes; each repetition also wakes
    // it up. Fluxbox answers only for the root window, the others for a window it does not manage.
    xcb_connection_t* c = connection_->raw();
    // The probe is a 1×1 input-only window at (-1,-1) that selects property changes, so a frame
    // extents property written on it reaches this connection as an event.
    xcb_window_t probe = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, probe, connection_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // For fluxbox the root is asked, and the root's property changes are already selected in
    // start().
    const xcb_window_t asked = manager_ == WindowManager::fluxbox ? connection_->root() : probe;
    const auto deadline = x11::Clock::now() + startTimeout;
    bool answered = false;
    // Each round sends the request again, then reads events for up to 10 ms. Events other than the
    // awaited property notification are dropped.
    while (!answered && x11::Clock::now() < deadline) {
        desktop_->requestFrameExtents(asked);
        const auto slice = std::min(deadline, x11::Clock::now() + std::chrono::milliseconds(10));
        while (auto event = connection_->waitForEvent(slice)) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            // Masking with 0x7f clears the bit the server sets on events sent by a client, so a
            // forwarded notification still matches.
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == asked &&
                notify->atom == connection_->atoms().netFrameExtents) {
                answered = true;
                break;
            }
        }
    }
    // The probe is removed whether or not an answer came. On the root, the extents the manager
    // wrote are deleted so that later reads of the root do not see them. The flush is needed
    // because none of these requests waits for a reply.
    xcb_destroy_window(c, probe);
    if (asked == connection_->root())
        xcb_delete_property(c, asked, connection_->atoms().netFrameExtents);
    xcb_flush(c);
    if (!answered)
        throw std::runtime_error(std::string(nameOf(manager_)) + " does not answer");
}

X11TestWorld::~X11TestWorld() {
    shutdown();
}

// Resetting an already empty pointer does nothing, so this works on a world that started only
// partly. remove_all with an error_code reports failures instead of throwing.
void X11TestWorld::shutdown() {
    // The window manager and the connection go before the server they talk to, the bus after the
    // window manager that uses it.
    windowManager_.reset();
    bus_.reset();
    desktop_.reset();
    connection_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

// This waits until the desktop no longer reports a running manager, but does not check whether
// that happened.
void X11TestWorld::stopWindowManager() {
    windowManager_.reset();
    // A window manager leaves its check window behind only if it crashes; a clean stop removes it.
    waitUntil([&] { return !desktop_->windowManagerRuns(soon()); });
}

// A world without a manager returns at once. After SIGKILL it waits up to answerTimeout for the
// process to exit, then requires the desktop to stop reporting the manager.
void X11TestWorld::killWindowManager() {
    if (!windowManager_)
        return;
    ::kill(windowManager_->pid(), SIGKILL);
    windowManager_->waitForExit(answerTimeout);
    windowManager_.reset();
    // The server destroys the check window with the connection that made it, and maps the windows
    // that the window manager had framed back onto the root window.
    if (!waitUntil([&] { return !desktop_->windowManagerRuns(soon()); }))
        throw std::runtime_error("the killed window manager still looks alive");
}

void X11TestWorld::requestFrame(WindowId window, x11::PixelRect frame) {
    // The requested rectangle's corner and size are sent as the position and size of the
    // move-resize.
    desktop_->sendMoveResize(std::nullopt, window, x11::PixelPoint{frame.x, frame.y},
                             x11::PixelSize{frame.width, frame.height}, soon());
}

void X11TestWorld::settleMoves() {
    desktop_->settle(soon());
}

// The predicate is checked before any wait, so a condition that already holds returns true at
// once. Each wait lasts at most 100 ms, so a 5 s timeout with no events means about 50 checks. The
// predicate is checked once more after the last wait before false is returned.
bool X11TestWorld::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
    const auto deadline = x11::Clock::now() + timeout;
    for (;;) {
        if (predicate())
            return true;
        const auto now = x11::Clock::now();
        if (now >= deadline)
            return false;
        // Some predicates watch more than this connection (a child process, another client), so
        // they are looked at again now and then even when no event comes.
        connection_->waitForEvent(std::min(deadline, now + std::chrono::milliseconds(100)));
        // Take every event that arrived together before looking again.
        connection_->discardEvents();
    }
}

// This replaces this connection's event mask on that window. The checked request makes a vanished
// window fail here instead of in some later reply.
void X11TestWorld::watch(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    connection_->check(
        xcb_change_window_attributes_checked(connection_->raw(), window, XCB_CW_EVENT_MASK, &mask), soon());
}

// The size comes from the window itself. The corner is the window's origin translated to root
// coordinates, so a reparented client reports its own area, not its frame's. With a frame at
// (100,50) that holds the client 4 right and 20 down, the result is x=104, y=70.
x11::PixelRect X11TestWorld::clientGeometry(xcb_window_t window) {
    xcb_connection_t* c = connection_->raw();
    auto geometry =
        connection_->pending<xcb_get_geometry_reply_t>(xcb_get_geometry(c, window).sequence).get(soon());
    auto corner = connection_
                      ->pending<xcb_translate_coordinates_reply_t>(
                          xcb_translate_coordinates(c, window, connection_->root(), 0, 0).sequence)
                      .get(soon());
    return {corner->dst_x, corner->dst_y, geometry->width, geometry->height};
}

// Reads up to four 32-bit CARDINALs in the standard's order: left, right, top, bottom. A missing
// property, another format or a length other than 16 bytes gives default Extents.
x11::Extents X11TestWorld::frameExtents(xcb_window_t window) {
    auto reply = connection_
                     ->pending<xcb_get_property_reply_t>(
                         xcb_get_property(connection_->raw(), 0, window, connection_->atoms().netFrameExtents,
                                          XCB_ATOM_CARDINAL, 0, 4)
                             .sequence)
                     .get(soon());
    if (reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
            static_cast<std::int32_t>(v[3])};
}

// XCB_NONE stands in when the desktop reports no active window.
xcb_window_t X11TestWorld::activeWindow() {
    return desktop_->activeWindow(soon()).value_or(XCB_NONE);
}

// Either axis counts here, whereas waitUntilShown requires both axes for a window opened
// maximized.
bool X11TestWorld::maximized(WindowId window) {
    const x11::Atoms& atoms = connection_->atoms();
    std::vector<xcb_atom_t> states = desktop_->states(window, soon());
    return contains(states, atoms.netWmStateMaximizedHorz) || contains(states, atoms.netWmStateMaximizedVert);
}

bool X11TestWorld::fullscreen(WindowId window) {
    return contains(desktop_->states(window, soon()), connection_->atoms().netWmStateFullscreen);
}

// A timeout or any status other than 0 throws, and the message names the program.
void X11TestWorld::run(const std::vector<std::string>& arguments) {
    ChildProcess::Options options;
    options.environment = {{"DISPLAY", display_}};
    ChildProcess process(arguments, options);
    std::optional<int> status = process.waitForExit(answerTimeout);
    if (!status || *status != 0)
        throw std::runtime_error(arguments[0] + " failed");
}

void X11TestWorld::setMonitors(const std::vector<Monitor>& monitors) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Monitor& m = monitors[i];
        // Millimetres at 96 dots per inch; the name's star makes it the primary monitor.
        std::string geometry = std::to_string(m.area.width) + "/" + std::to_string(m.area.width * 254 / 960) +
                               "x" + std::to_string(m.area.height) + "/" +
                               std::to_string(m.area.height * 254 / 960) + "+" + std::to_string(m.area.x) +
                               "+" + std::to_string(m.area.y);
        // Only the first monitor takes the server's "screen" output; the others name "none".
        run({"xrandr", "--setmonitor", (m.primary ? "*" : "") + m.name, geometry,
             i == 0 ? "screen" : "none"});
    }
}

std::unique_ptr<TestClient> X11TestWorld::startClient() {
    ChildProcess::Options options;
    options.environment = {{"DISPLAY", display_}};
    // Both pipes are needed because TestClient::request writes a line to the client and reads its
    // answer.
    options.pipeStdin = true;
    options.pipeStdout = true;
    return std::unique_ptr<TestClient>(new TestClient(
        *this, std::make_unique<ChildProcess>(std::vector<std::string>{TIDEWRIGHT_TEST_CLIENT}, options)));
}

// The exchange is one line out and one line in: "open x" answered with "opened 4194305" returns
// "4194305". A timeout, end of output or an answer without the prefix throws.
std::string TestClient::request(const std::string& line, const std::string& answerPrefix) {
    process_->writeLine(line);
    std::optional<std::string> answer = process_->readLine(answerTimeout);
    if (!answer || answer->rfind(answerPrefix, 0) != 0) {
        throw std::runtime_error("the test client did not answer \"" + line + "\"");
    }
    return answer->substr(answerPrefix.size());
}

xcb_window_t TestClient::open(const std::string& options) {
    // stoul throws if the answer does not start with a number.
    const auto window = static_cast<xcb_window_t>(std::stoul(request("open " + options, "opened ")));
    waitUntilShown(window, options);
    return window;
}

// Every open request is sent before any wait, so the windows are created one right after another.
// Each is then awaited with its own options, in the same order.
std::vector<xcb_window_t> TestClient::openAll(const std::vector<std::string>& options) {
    std::vector<xcb_window_t> windows;
    for (const std::string& one : options)
        windows.push_back(static_cast<xcb_window_t>(std::stoul(request("open " + one, "opened "))));
    for (std::size_t i = 0; i < windows.size(); ++i)
        waitUntilShown(windows[i], options[i]);
    return windows;
}

// The options are matched as substrings, so "override=1", "maximized=1" and "fullscreen=1" are
// seen anywhere in the option string.
void TestClient::waitUntilShown(xcb_window_t window, const std::string& options) {
    world_.watch(window);
    x11::X11Desktop& desktop = world_.desktop();
    if (options.find("override=1") != std::string::npos) {
        // No window manager ever manages it: it shows as soon as the server maps it.
        if (!world_.waitUntil([&] { return desktop.viewable(window, world_.soon()); }))
            throw std::runtime_error("the override-redirect window did not show");
        return;
    }
    const x11::Atoms& atoms = desktop.atoms();
    const bool maximized = options.find("maximized=1") != std::string::npos;
    const bool fullscreen = options.find("fullscreen=1") != std::string::npos;
    // The window counts as managed only once it is in the client list, carries a frame extents
    // property of any type, and has both maximized states or the fullscreen state if those were
    // asked for.
    bool managed = world_.waitUntil([&] {
        if (!contains(desktop.clientList(world_.soon()), window))
            return false;
        auto frame = desktop.connection()
                         .pending<xcb_get_property_reply_t>(xcb_get_property(desktop.connection().raw(), 0,
                                                                             window, atoms.netFrameExtents,
                                                                             XCB_ATOM_CARDINAL, 0, 4)
                                                                .sequence)
                         .get(world_.soon());
        // A reply type of None means the property is absent; the manager has not framed the window
        // yet.
        if (frame->type == XCB_NONE)
            return false;
        auto states = desktop.states(window, world_.soon());
        return (!maximized || (contains(states, atoms.netWmStateMaximizedVert) &&
                               contains(states, atoms.netWmStateMaximizedHorz))) &&
               (!fullscreen || contains(states, atoms.netWmStateFullscreen));
    });
    if (!managed)
        throw std::runtime_error("the window manager did not manage the window");
}

xcb_window_t TestClient::openLeader() {
    return static_cast<xcb_window_t>(std::stoul(request("leader", "leader ")));
}

void TestClient::setProperty(xcb_window_t window, const std::string& property) {
    // The answer's text after "set " is discarded, and the call only checks that the answer came.
    request("prop " + std::to_string(window) + " " + property, "set ");
}

void TestClient::destroy(xcb_window_t window) {
    request("destroy " + std::to_string(window), "destroyed ");
    x11::X11Desktop& desktop = world_.desktop();
    // The request's answer alone is not enough: this waits until the manager also drops the window
    // from its client list.
    if (!world_.waitUntil([&] { return !contains(desktop.clientList(world_.soon()), window); })) {
        throw std::runtime_error("the window manager kept a destroyed window");
    }
}

void TestClient::unmap(xcb_window_t window) {
    request("unmap " + std::to_string(window), "unmapped ");
    x11::X11Desktop& desktop = world_.desktop();
    if (!world_.waitUntil([&] { return !contains(desktop.clientList(world_.soon()), window); })) {
        throw std::runtime_error("the window manager kept a withdrawn window");
    }
}

void TestClient::minimize(xcb_window_t window) {
    request("minimize " + std::to_string(window), "minimized ");
    x11::X11Desktop& desktop = world_.desktop();
    // The window manager gives the focus away just after it iconifies the window.
    auto minimized = [&] {
        return desktop.iconic(window, world_.soon()) && world_.activeWindow() != window;
    };
    if (!world_.waitUntil(minimized)) {
        throw std::runtime_error("the window manager did not minimize the window");
    }
}

namespace {

// Reads up to 1024 32-bit units (4096 bytes), so longer text is cut off. Only 8-bit data counts: a
// missing property or another format gives an empty string. A type other than the one requested
// also gives an empty string, because the server then returns no value bytes.
std::string textProperty(x11::XcbConnection& connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type, x11::Deadline deadline) {
    auto reply = connection
                     .pending<xcb_get_property_reply_t>(
                         xcb_get_property(connection.raw(), 0, window, property, type, 0, 1024).sequence)
                     .get(deadline);
    if (reply->format != 8) {
        return {};
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

} // namespace

// The root is always searched, even though it is never matched against the viewable test. An
// unmapped window is skipped together with its whole subtree, because its children are never
// queried. A window matches only if _NET_WM_PID holds exactly one value equal to pid.
std::vector<xcb_window_t> X11TestWorld::viewableWindowsOf(pid_t pid) {
    xcb_connection_t* c = connection_->raw();
    const x11::Atoms& atoms = connection_->atoms();
    std::vector<xcb_window_t> found;
    // Depth-first; a window that goes meanwhile is skipped with its subtree.
    std::vector<xcb_window_t> pending{connection_->root()};
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        try {
            auto attributes = connection_
                                  ->pending<xcb_get_window_attributes_reply_t>(
                                      xcb_get_window_attributes(c, window).sequence)
                                  .get(soon());
            if (window != connection_->root() && attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                continue;
            }
            const std::vector<std::uint32_t> owner =
                x11::valuesOf(x11::requestProperty(*connection_, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 1)
                                  .get(soon()),
                              XCB_ATOM_CARDINAL);
            if (owner.size() == 1 && owner[0] == static_cast<std::uint32_t>(pid)) {
                found.push_back(window);
            }
            auto tree = connection_->pending<xcb_query_tree_reply_t>(xcb_query_tree(c, window).sequence).get(soon());
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            // Children are pushed in reverse, so the first child the server lists is popped first
            // and the tree is walked in preorder.
            pending.insert(pending.end(), std::make_reverse_iterator(first + xcb_query_tree_children_length(tree.get())),
                           std::make_reverse_iterator(first));
        } catch (const x11::XcbFailure&) {
        }
    }
    return found;
}

bool X11TestWorld::selectionOwned(const std::string& selection) {
    return selectionOwner(selection).has_value();
}

std::optional<xcb_window_t> X11TestWorld::selectionOwner(const std::string& selection) {
    xcb_connection_t* c = connection_->raw();
    auto owner = connection_
                     ->pending<xcb_get_selection_owner_reply_t>(
                         xcb_get_selection_owner(c, connection_->atom(selection, soon())).sequence)
                     .get(soon());
    // The selection's atom is looked up by name, and an owner of None becomes nullopt.
    return owner->owner != XCB_WINDOW_NONE ? std::optional(owner->owner) : std::nullopt;
}

// Returns the first viewable window of the client that has any of the host's viewable windows
// among its ancestors. The parent chain is followed up to the root, whose parent is None.
std::optional<xcb_window_t> X11TestWorld::windowEmbeddedIn(pid_t client, pid_t host) {
    const std::vector<xcb_window_t> hosts = viewableWindowsOf(host);
    for (const xcb_window_t window : viewableWindowsOf(client)) {
        for (std::optional<xcb_window_t> up = parentOf(window); up; up = parentOf(*up)) {
            if (std::find(hosts.begin(), hosts.end(), *up) != hosts.end()) {
                return window;
            }
        }
    }
    return std::nullopt;
}

// Gives nullopt for the root and for a window that no longer exists.
std::optional<xcb_window_t> X11TestWorld::parentOf(xcb_window_t window) {
    try {
        auto tree = connection_->pending<xcb_query_tree_reply_t>(xcb_query_tree(connection_->raw(), window).sequence)
                        .get(soon());
        if (tree->parent == XCB_WINDOW_NONE) {
            return std::nullopt;
        }
        return tree->parent;
    } catch (const x11::XcbFailure&) {
        return std::nullopt;
    }
}

// Only two levels are searched: the root's children and their direct children, such as a client
// inside a manager's frame. Once a top-level window matches, its children are not checked.
// _NET_WM_NAME is read as UTF-8 first, and WM_NAME is used only when that is empty.
std::vector<xcb_window_t> X11TestWorld::mappedWindowsTitled(const std::string& title) {
    xcb_connection_t* c = connection_->raw();
    const x11::Atoms& atoms = connection_->atoms();
    std::vector<xcb_window_t> found;
    const auto childrenOf = [&](xcb_window_t parent) {
        std::vector<xcb_window_t> children;
        try {
            auto tree = connection_->pending<xcb_query_tree_reply_t>(xcb_query_tree(c, parent).sequence).get(soon());
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            children.assign(first, first + xcb_query_tree_children_length(tree.get()));
        } catch (const x11::XcbFailure&) {
            // Gone meanwhile: no children.
        }
        return children;
    };
    const auto matches = [&](xcb_window_t window) {
        try {
            auto attributes = connection_
                                  ->pending<xcb_get_window_attributes_reply_t>(
                                      xcb_get_window_attributes(c, window).sequence)
                                  .get(soon());
            if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                return false;
            }
            std::string name = textProperty(*connection_, window, atoms.netWmName, atoms.utf8String, soon());
            if (name.empty()) {
                name = textProperty(*connection_, window, atoms.wmName, XCB_ATOM_STRING, soon());
            }
            return name == title;
        } catch (const x11::XcbFailure&) {
            return false;
        }
    };
    // childrenOf returns an empty list for a window that has vanished, so the loop just skips it.
    for (xcb_window_t top : childrenOf(connection_->root())) {
        if (matches(top)) {
            found.push_back(top);
            continue;
        }
        for (xcb_window_t inner : childrenOf(top)) {
            if (matches(inner)) {
                found.push_back(inner);
            }
        }
    }
    return found;
}

std::optional<WindowImage> X11TestWorld::windowImage(xcb_window_t window) {
    xcb_connection_t* c = connection_->raw();
    try {
        auto geometry =
            connection_->pending<xcb_get_geometry_reply_t>(xcb_get_geometry(c, window).sequence).get(soon());
        auto image = connection_
                         ->pending<xcb_get_image_reply_t>(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                                        geometry->width, geometry->height,
                                                                        ~0U)
                                                              .sequence)
                         .get(soon());
        WindowImage result;
        result.width = geometry->width;
        result.height = geometry->height;
        result.depth = image->depth;
        // The multiplication is done in size_t because 16-bit width and height can produce a
        // product larger than int holds.
        const std::size_t count = static_cast<std::size_t>(result.width) * static_cast<std::size_t>(result.height);
        if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) {
            return std::nullopt; // not 32 bits a pixel: not a layout the world's server uses
        }
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        // The pixels are copied as a packed array, which assumes four bytes per pixel and no
        // padding between rows.
        result.pixels.assign(data, data + count);
        // Windows with depth below 32 carry no alpha, so the top byte is set to opaque: 0x00336699
        // becomes 0xff336699.
        if (result.depth < 32) {
            for (std::uint32_t& pixel : result.pixels) {
                pixel |= 0xff000000U;
            }
        }
        return result;
    } catch (const x11::XcbFailure&) {
        return std::nullopt;
    }
}

} // namespace platform::testing
