/*
 * Implements the X11 accessibility backend. Elements are shared objects for the system-wide
 * element, an application by process id, or a window by X window id, and each carries an optional
 * timeout. Every query goes through withSession, which takes the session's turn before the
 * deadline, reopens the connection when it is missing or broken, settles earlier writes before a
 * read, runs the body and maps each XcbFailure kind to an AXError. The helpers send several
 * property requests before they wait for any reply, then judge owner, kind, visibility and
 * settability from the replies. The trust check uses a second session with the default timeout and
 * keeps the window manager's name under its own mutex.
 */
#include "platform/accessibility/x11/X11AccessibilityBackend.hpp"

#include "platform/accessibility/AccessibilityNames.hpp"
#include "platform/x11/X11Desktop.hpp"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <utility>

namespace platform {

namespace {

using x11::Deadline;
using x11::X11Desktop;
using x11::XcbFailure;

// The platform's timeout when none was set.
constexpr float defaultTimeout = 6.0F;
// 365 days in seconds, 31,536,000; withSession clamps every timeout to it before it builds the
// deadline.
constexpr double longestTimeout = 365.0 * 24 * 3600;

// Base of all three element kinds, so that as<TimedObject> in timeoutOf and setMessagingTimeout
// matches every element this backend creates. A zero timeout makes timeoutOf fall back to
// systemTimeout_.
struct TimedObject : AXElementObject {
    // Zero: no timeout of its own. The only thing that changes, hence atomic.
    mutable std::atomic<float> timeout{0.0F};
};
// The only kind whose setMessagingTimeout changes the process-wide timeout; copyAttributeValue
// answers attributeUnsupported for it.
struct SystemWideObject final : TimedObject {};
// Nothing checks the pid at creation; each query first tests it with processExists, which gives
// invalidUIElement for a process that has ended.
struct ApplicationObject final : TimedObject {
    explicit ApplicationObject(std::int32_t pid) : pid(pid) {}
    const std::int32_t pid;
};
// Holds only the window id. Every read and settable test checks again that the window manager
// still manages it, so a closed window answers invalidUIElement.
struct WindowObject final : TimedObject {
    explicit WindowObject(xcb_window_t window) : window(window) {}
    const xcb_window_t window;
};

// Each call makes a new object with no timeout of its own, so the element follows the system-wide
// timeout until one is set on it.
AXUIElement windowElement(xcb_window_t window) {
    return AXUIElement(std::make_shared<WindowObject>(window));
}

bool contains(const std::vector<xcb_atom_t>& values, xcb_atom_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Throws an xError failure carrying the window error code, the same failure the catch blocks here
// test with isBadWindow.
[[noreturn]] void windowGone() {
    throw XcbFailure(XcbFailure::Kind::xError, XCB_WINDOW);
}

// copyAttributeValue maps these to subroles: normal to standard window, dialog to dialog, utility
// to floating window, other to unknown.
enum class WindowKind { normal, dialog, utility, other };

// A window's transient-for read, asked for together with the other reads of a step and taken at
// most once: both the window's kind and its parent may need it, and a read that neither needs is
// dropped unread, errors and all.
class TransientRead {
public:
    // The request goes out at construction, so its reply is already on its way while the other
    // reads of the step are sent.
    TransientRead(X11Desktop& desktop, xcb_window_t window)
        : desktop_(desktop), window_(window), pending_(std::in_place, desktop.requestTransientFor(window)) {}

    // The first call takes the reply and keeps either the value or the failure; later calls give
    // the same value or throw the same failure with no second round trip. Example: isOwnNormal
    // reads it through kindOf, then mainWindowOf reads the parent from the same reply.
    std::optional<xcb_window_t> get(Deadline deadline) {
        if (pending_) {
            // Moved out and reset before the wait, so a throwing transientFrom cannot leave a
            // consumed request behind for a second wait.
            X11Desktop::PendingProperty pending = std::move(*pending_);
            pending_.reset();
            try {
                value_ = desktop_.transientFrom(std::move(pending), window_, deadline);
            } catch (const XcbFailure& failure) {
                // Kept so a later get throws the same error; mainWindowOf, for one, ignores a
                // BadWindow here that kindOf already met.
                failure_ = failure;
            }
        }
        if (failure_)
            throw *failure_;
        return value_;
    }

private:
    X11Desktop& desktop_;
    xcb_window_t window_;
    std::optional<X11Desktop::PendingProperty> pending_;
    std::optional<xcb_window_t> value_;
    std::optional<XcbFailure> failure_;
};

// The reads that tell a window's owner and kind, sent together.
struct OwnerAndKindReads {
    // Members are built in declaration order, so the owner, types and transient-for requests go
    // out in that order before any reply is awaited.
    OwnerAndKindReads(X11Desktop& desktop, xcb_window_t window)
        : owner(x11::requestOwner(desktop.connection(), window)), types(desktop.requestTypes(window)),
          transient(desktop, window) {}
    x11::PendingOwner owner;
    X11Desktop::PendingProperty types;
    TransientRead transient;
};

// The first standard type decides; an untyped window is a dialog when it is transient.
WindowKind kindOf(X11Desktop& desktop, X11Desktop::PendingProperty types, TransientRead& transient,
                  Deadline deadline) {
    // The first recognised type decides and unknown atoms are skipped. Example: a list of an
    // unknown atom, then DIALOG, then NORMAL gives dialog. The transient-for reply is awaited only
    // when no standard type is found; otherwise it stays unread.
    const x11::Atoms& a = desktop.atoms();
    for (xcb_atom_t type : desktop.atomsFrom(std::move(types), deadline)) {
        if (type == a.netWmWindowTypeNormal)
            return WindowKind::normal;
        if (type == a.netWmWindowTypeDialog)
            return WindowKind::dialog;
        if (type == a.netWmWindowTypeUtility)
            return WindowKind::utility;
        if (std::find(std::begin(a.netWmWindowTypeOthers), std::end(a.netWmWindowTypeOthers), type) !=
            std::end(a.netWmWindowTypeOthers)) {
            return WindowKind::other;
        }
    }
    // Only types of other standards: judged as if untyped.
    return transient.get(deadline) ? WindowKind::dialog : WindowKind::normal;
}

// Used for AXSubrole: the types and transient-for requests are sent together before the first
// wait.
WindowKind kindOf(X11Desktop& desktop, xcb_window_t window, Deadline deadline) {
    auto types = desktop.requestTypes(window);
    TransientRead transient(desktop, window);
    return kindOf(desktop, std::move(types), transient, deadline);
}

// Compares the owner from the reply with pid; failures other than BadWindow reach withSession.
bool belongsTo(x11::PendingOwner owner, std::int32_t pid, Deadline deadline) {
    try {
        return x11::ownerFrom(std::move(owner), deadline) == pid;
    } catch (const XcbFailure& failure) {
        if (failure.isBadWindow())
            return false; // gone meanwhile: it belongs to nobody now
        throw;
    }
}

// One request and its wait, for a caller with nothing else to send alongside.
bool belongsTo(X11Desktop& desktop, xcb_window_t window, std::int32_t pid, Deadline deadline) {
    return belongsTo(x11::requestOwner(desktop.connection(), window), pid, deadline);
}

// A window gone while its kind was read counts as not normal, so mainWindowOf moves on to the
// parent and stacking steps.
bool isNormal(X11Desktop& desktop, X11Desktop::PendingProperty types, TransientRead& transient,
              Deadline deadline) {
    try {
        return kindOf(desktop, std::move(types), transient, deadline) == WindowKind::normal;
    } catch (const XcbFailure& failure) {
        if (failure.isBadWindow())
            return false;
        throw;
    }
}

// Owned by the process and normal; the kind is judged only for a window of the process.
bool isOwnNormal(X11Desktop& desktop, OwnerAndKindReads& reads, std::int32_t pid, Deadline deadline) {
    // The && short-circuits: for a window of another process the types and transient-for replies
    // are never read.
    return belongsTo(std::move(reads.owner), pid, deadline) &&
           isNormal(desktop, std::move(reads.types), reads.transient, deadline);
}

// A window destroyed between the client list and this reply counts as not shown.
bool isViewable(X11Desktop& desktop, X11Desktop::PendingAttributes attributes, Deadline deadline) {
    try {
        return desktop.viewableFrom(std::move(attributes), deadline);
    } catch (const XcbFailure& failure) {
        if (failure.isBadWindow())
            return false;
        throw;
    }
}

// Only the windows the window manager shows, as the window-created signal and the window list's
// on-screen flag count them: a window listed before it is shown must not count yet, or the opening
// rules would take it for a window from before and never act on it.
std::vector<xcb_window_t> windowsOf(X11Desktop& desktop, std::int32_t pid, Deadline deadline) {
    // Every window's reads go out at once; a window not of the process has its map state dropped.
    struct Reads {
        // One window's pending owner and attribute reads, kept until the second loop waits on
        // them.
        xcb_window_t window;
        x11::PendingOwner owner;
        X11Desktop::PendingAttributes attributes;
    };
    std::vector<Reads> reads;
    // The client list is awaited first, then every window's owner and attribute requests go out
    // before any reply is read: one round trip for the whole list instead of two per window.
    for (xcb_window_t window : desktop.clientList(deadline)) {
        reads.push_back(Reads{window, x11::requestOwner(desktop.connection(), window),
                              desktop.requestAttributes(window)});
    }
    std::vector<xcb_window_t> result;
    // Replies are taken in request order; the result keeps the client list's order, and the &&
    // skips the attribute reply of any window not owned by pid.
    for (Reads& read : reads) {
        if (belongsTo(std::move(read.owner), pid, deadline) &&
            isViewable(desktop, std::move(read.attributes), deadline)) {
            result.push_back(read.window);
        }
    }
    return result;
}

// Serves AXFocusedWindow and AXFrontmost; unlike mainWindowOf it does not test the kind, so a
// dialog of the process counts as focused.
std::optional<xcb_window_t> activeOf(X11Desktop& desktop, std::int32_t pid, Deadline deadline) {
    std::optional<xcb_window_t> active = desktop.activeWindow(deadline);
    if (active && belongsTo(desktop, *active, pid, deadline))
        return active;
    return std::nullopt;
}

// Implements the four steps of the main-window rule in the header, in that order.
std::optional<xcb_window_t> mainWindowOf(X11Desktop& desktop, std::int32_t pid, Deadline deadline) {
    if (std::optional<xcb_window_t> active = desktop.activeWindow(deadline)) {
        OwnerAndKindReads reads(desktop, *active);
        if (isOwnNormal(desktop, reads, pid, deadline))
            return active;
        // A BadWindow here means the active window vanished, leaving no parent and sending the
        // search to the stacking list; other failures reach withSession.
        std::optional<xcb_window_t> parent;
        try {
            parent = reads.transient.get(deadline);
        } catch (const XcbFailure& failure) {
            if (!failure.isBadWindow())
                throw;
        }
        // Toolkits name an unmapped group leader as the parent; only a managed window can be main.
        if (parent) {
            // The client list and the parent's owner are requested together before either reply is
            // awaited.
            auto clients = desktop.requestClientList();
            auto owner = x11::requestOwner(desktop.connection(), *parent);
            if (desktop.isManaged(std::move(clients), *parent, deadline) &&
                belongsTo(std::move(owner), pid, deadline)) {
                return parent;
            }
        }
    }
    // EWMH orders this list bottom to top, so walking it in reverse tests the topmost window
    // first; each candidate costs one round trip for its three reads.
    std::vector<xcb_window_t> stacking = desktop.clientListStacking(deadline);
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        OwnerAndKindReads reads(desktop, *it);
        if (isOwnNormal(desktop, reads, pid, deadline))
            return *it;
    }
    return std::nullopt;
}

// Signal 0 only tests that the process exists and may be signalled; EPERM means it exists under
// another user. pid zero and negative pids are refused because kill would address process groups.
bool processExists(std::int32_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// A fullscreen window's allowed actions describe the fullscreen state, which a move leaves first
// (window managers take resizing, and some moving, away from it): they say nothing of the window.
bool allows(X11Desktop& desktop, X11Desktop::PendingProperty states, X11Desktop::PendingProperty allowed,
            xcb_atom_t action, Deadline deadline) {
    // A fullscreen window counts as movable and resizable whatever its allowed actions say.
    if (contains(desktop.atomsFrom(std::move(states), deadline), desktop.atoms().netWmStateFullscreen))
        return true;
    std::vector<xcb_atom_t> actions = desktop.atomsFrom(std::move(allowed), deadline);
    // An empty list, as when the window has no allowed-actions property, is taken to allow every
    // action.
    return actions.empty() || contains(actions, action);
}

bool sizeSettable(X11Desktop& desktop, xcb_window_t window, Deadline deadline) {
    // All three requests go out before the first wait. Equal minimum and maximum hints, say
    // 400x300 both, make the size fixed, and the state and action replies are then left unread.
    auto hintsRead = desktop.requestSizeHints(window);
    auto states = desktop.requestStates(window);
    auto allowed = desktop.requestAllowedActions(window);
    x11::SizeHints hints = desktop.sizeHintsFrom(std::move(hintsRead), deadline);
    if (hints.minimum && hints.maximum && *hints.minimum == *hints.maximum)
        return false;
    return allows(desktop, std::move(states), std::move(allowed), desktop.atoms().netWmActionResize,
                  deadline);
}

// Position needs no size hints, only the fullscreen state and the move action.
bool positionSettable(X11Desktop& desktop, xcb_window_t window, Deadline deadline) {
    auto states = desktop.requestStates(window);
    auto allowed = desktop.requestAllowedActions(window);
    return allows(desktop, std::move(states), std::move(allowed), desktop.atoms().netWmActionMove, deadline);
}

// The four application attributes; anything else on an application element answers
// attributeUnsupported.
bool isApplicationAttribute(std::string_view name) {
    return name == ax::frontmostAttribute || name == ax::mainWindowAttribute ||
           name == ax::focusedWindowAttribute || name == ax::windowsAttribute;
}

// The six window attributes; getAttributeValueCount answers illegalArgument for these, since none
// is an array.
bool isWindowAttribute(std::string_view name) {
    return name == ax::modalAttribute || name == ax::minimizedAttribute || name == ax::roleAttribute ||
           name == ax::subroleAttribute || name == ax::positionAttribute || name == ax::sizeAttribute;
}

// X coordinates and sizes are 16-bit on the wire.
std::optional<std::int32_t> pixels(double value) {
    // 32767 is the largest signed 16-bit value. lround rounds halves away from zero: 10.5 gives
    // 11, -10.5 gives -11; NaN, infinity or 40000 give none, which setAttributeValue turns into
    // illegalArgument.
    if (!std::isfinite(value) || std::fabs(value) > 32767.0)
        return std::nullopt;
    return static_cast<std::int32_t>(std::lround(value));
}

} // namespace

// One call at a time uses the connection. The turn is a flag under a condition variable rather
// than a timed mutex, whose deadline wait the thread checker cannot follow.
struct X11AccessibilityBackend::Session {
    // Holds the connection's turn; its destructor clears busy under the mutex and wakes one
    // waiter. A moved-from Turn holds nothing, so each turn is given back once.
    class Turn {
    public:
        explicit Turn(Session& session) : session_(&session) {}
        Turn(Turn&& other) noexcept : session_(std::exchange(other.session_, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (session_ == nullptr)
                return;
            {
                std::lock_guard lock(session_->mutex);
                session_->busy = false;
            }
            session_->freed.notify_one();
        }

    private:
        Session* session_;
    };
    // The connection's turn, or nothing when another call keeps it past the deadline.
    std::optional<Turn> take(Deadline deadline) {
        // The predicate guards against spurious wakeups; wait_until returns false only when the
        // deadline passes while busy is still set.
        std::unique_lock lock(mutex);
        if (!freed.wait_until(lock, deadline, [&] { return !busy; }))
            return std::nullopt;
        // Set under the same mutex the predicate read, so two callers cannot both take the turn.
        busy = true;
        return std::optional<Turn>(std::in_place, *this);
    }

    std::mutex mutex;
    std::condition_variable freed;
    // Guarded by mutex; true while a Turn is alive.
    bool busy = false;
    // Used only by the call that has the turn.
    std::unique_ptr<x11::XcbConnection> connection;
    // Built on connection and holding it by reference, so it is always released before connection
    // is replaced.
    std::unique_ptr<X11Desktop> desktop;
};

// Opens nothing; the first withSession on each session connects. The process-wide timeout starts
// at the 6-second default.
X11AccessibilityBackend::X11AccessibilityBackend(std::string display)
    : display_(std::move(display)), systemTimeout_(defaultTimeout), operations_(std::make_unique<Session>()),
      trust_(std::make_unique<Session>()) {}

// Each desktop is released while its connection still exists.
X11AccessibilityBackend::~X11AccessibilityBackend() {
    for (Session* session : {operations_.get(), trust_.get()})
        session->desktop.reset();
}

// The element's own timeout when positive, else the process-wide one. Example: a window element
// with timeout 0 and a system timeout of 6 waits up to 6 seconds.
float X11AccessibilityBackend::timeoutOf(const AXUIElement& element) const {
    if (const auto* timed = element.as<TimedObject>()) {
        float own = timed->timeout.load();
        if (own > 0)
            return own;
    }
    return systemTimeout_.load();
}

template <class Body>
AXError X11AccessibilityBackend::withSession(Session& session, const AXUIElement& element, Body&& body,
                                             Access access) {
    // The element's timeout picks the deadline; this overload never reports a timeout to its
    // caller.
    return withSession(session, timeoutOf(element), std::forward<Body>(body), access);
}

template <class Body>
AXError X11AccessibilityBackend::withSession(Session& session, float timeout, Body&& body, Access access,
                                             bool* timedOut) {
    // Any finite timeout is allowed; past a year it is as good as none, and the cap keeps the
    // deadline within the clock's range.
    const double seconds = std::min(static_cast<double>(timeout), longestTimeout);
    // Every timeout that reaches here is positive and finite, and the clamp keeps the sum within
    // the clock's range.
    const Deadline deadline = x11::Clock::now() + std::chrono::duration_cast<x11::Clock::duration>(
                                                      std::chrono::duration<double>(seconds));
    // Waiting for the connection counts against the timeout like waiting for the server.
    std::optional<Session::Turn> turn = session.take(deadline);
    // No turn before the deadline: the call answers cannotComplete and, when asked, flags the
    // timeout.
    if (!turn) {
        if (timedOut)
            *timedOut = true;
        return AXError::cannotComplete;
    }
    try {
        // The connection is reset before open, so a failure thrown by open leaves it empty and the
        // next call tries again.
        if (!session.connection || session.connection->broken()) {
            session.desktop.reset();
            session.connection.reset();
            session.connection = x11::XcbConnection::open(display_, deadline);
            // Every step of a window operation asks for trust and reads the same few properties of
            // the same window: they are kept between calls while the server reports no change.
            session.connection->keepReplies();
            session.desktop = std::make_unique<X11Desktop>(*session.connection);
        }
        session.connection->discardEvents();
        // A read sees every write before it applied, as if each write had waited for it.
        if (access == Access::read)
            session.desktop->settle(deadline);
        // The body gets the session's desktop and the deadline; its AXError is the call's answer
        // unless it throws.
        return body(*session.desktop, deadline);
    } catch (const XcbFailure& failure) {
        // BadWindow becomes invalidUIElement, any other X error becomes failure, and every other
        // kind becomes cannotComplete; only the timedOut kind sets the flag.
        if (failure.isBadWindow())
            return AXError::invalidUIElement;
        if (failure.kind == XcbFailure::Kind::xError)
            return AXError::failure;
        if (timedOut && failure.kind == XcbFailure::Kind::timedOut)
            *timedOut = true;
        return AXError::cannotComplete;
    }
}

// A trust check that timed out counts as not trusted.
bool X11AccessibilityBackend::isProcessTrusted() {
    return checkProcessTrusted().value_or(false);
}

// Answers none only when the check ran out of time; any other failure answers whatever trusted
// held when it stopped.
std::optional<bool> X11AccessibilityBackend::checkProcessTrusted() {
    bool trusted = false;
    bool timedOut = false;
    std::optional<std::string> name;
    // The process-wide timeout is the time left to the operation that set it last, a few
    // milliseconds near its deadline; the trust check is no part of that operation.
    withSession(*trust_, defaultTimeout, [&](X11Desktop& desktop, Deadline deadline) {
        // The supported list rides along with the root's check; it is read only when a window
        // manager runs.
        auto check = desktop.requestSupportingCheck();
        auto supportedRead = desktop.requestSupported();
        // No live check window means no window manager: trusted stays false and no name is read.
        const std::optional<xcb_window_t> checkWindow = desktop.liveCheckWindow(std::move(check), deadline);
        if (!checkWindow)
            return AXError::success;
        const x11::Atoms& a = desktop.atoms();
        std::vector<xcb_atom_t> supported = desktop.atomsFrom(std::move(supportedRead), deadline);
        // All nine atoms must be listed; one missing makes trusted false, though the name is still
        // read.
        trusted = true;
        for (xcb_atom_t needed : {a.netClientList, a.netClientListStacking, a.netActiveWindow,
                                  a.netFrameExtents, a.netRequestFrameExtents, a.netMoveresizeWindow,
                                  a.netWmState, a.netWmStateMaximizedVert, a.netWmStateMaximizedHorz}) {
            trusted = trusted && contains(supported, needed);
        }
        name = desktop.windowManagerName(*checkWindow, deadline);
        return AXError::success;
    }, Access::read, &timedOut);
    // Stored after every check, so a check that failed or timed out before reading the name clears
    // it.
    const std::lock_guard lock(windowManagerNameMutex_);
    windowManagerName_ = std::move(name);
    if (timedOut)
        return std::nullopt;
    return trusted;
}

std::optional<std::string> X11AccessibilityBackend::windowManagerName() const {
    const std::lock_guard lock(windowManagerNameMutex_);
    return windowManagerName_;
}

// Creating an element checks nothing; the pid is tested at each query.
AXUIElement X11AccessibilityBackend::createApplication(std::int32_t pid) {
    return AXUIElement(std::make_shared<ApplicationObject>(pid));
}

// Only setMessagingTimeout acts on this element; each attribute query answers
// attributeUnsupported.
AXUIElement X11AccessibilityBackend::createSystemWide() {
    return AXUIElement(std::make_shared<SystemWideObject>());
}

// Elements not made by this backend and NaN or infinite seconds answer illegalArgument. Negative
// seconds count as zero. Example: -2 on a window clears its own timeout, so it follows the
// system-wide one; zero on the system-wide element restores the 6-second default.
AXError X11AccessibilityBackend::setMessagingTimeout(const AXUIElement& element, float seconds) {
    const auto* timed = element.as<TimedObject>();
    if (timed == nullptr)
        return AXError::illegalArgument;
    if (!std::isfinite(seconds))
        return AXError::illegalArgument;
    const float value = seconds > 0 ? seconds : 0.0F;
    if (element.as<SystemWideObject>() != nullptr) {
        systemTimeout_.store(value > 0 ? value : defaultTimeout);
    } else {
        timed->timeout.store(value);
    }
    return AXError::success;
}

AXError X11AccessibilityBackend::copyAttributeValue(const AXUIElement& element, std::string_view attribute,
                                                    std::optional<AXAttributeValue>& value) {
    // The attribute is checked before the process, and the process before any connection, so those
    // errors never wait for the server.
    if (const auto* application = element.as<ApplicationObject>()) {
        if (!isApplicationAttribute(attribute))
            return AXError::attributeUnsupported;
        if (!processExists(application->pid))
            return AXError::invalidUIElement;
        const std::int32_t pid = application->pid;
        // Runs as a read, so it waits until the window manager has applied earlier moves and
        // resizes.
        return withSession(*operations_, element, [&](X11Desktop& desktop, Deadline deadline) {
            std::optional<AXAttributeValue> result;
            if (attribute == ax::frontmostAttribute) {
                // True only when the active window is owned by pid.
                result = activeOf(desktop, pid, deadline).has_value();
            } else if (attribute == ax::focusedWindowAttribute) {
                if (auto active = activeOf(desktop, pid, deadline))
                    result = windowElement(*active);
            } else if (attribute == ax::mainWindowAttribute) {
                if (auto main = mainWindowOf(desktop, pid, deadline))
                    result = windowElement(*main);
            } else {
                // An empty array when the process shows no windows.
                AXElementArray windows;
                for (xcb_window_t window : windowsOf(desktop, pid, deadline)) {
                    windows.push_back(windowElement(window));
                }
                result = std::move(windows);
            }
            value = std::move(result);
            return AXError::success;
        });
    }
    if (const auto* window = element.as<WindowObject>()) {
        if (!isWindowAttribute(attribute))
            return AXError::attributeUnsupported;
        const xcb_window_t id = window->window;
        return withSession(*operations_, element, [&](X11Desktop& desktop, Deadline deadline) {
            // The client list is requested first and checked after the attribute's reads, so a
            // window unmanaged meanwhile answers invalidUIElement even when those reads succeeded.
            auto managed = desktop.requestClientList();
            const x11::Atoms& a = desktop.atoms();
            AXAttributeValue result;
            if (attribute == ax::modalAttribute) {
                result = contains(desktop.states(id, deadline), a.netWmStateModal);
            } else if (attribute == ax::minimizedAttribute) {
                // Minimized is either the hidden EWMH state or an iconic WM_STATE; both requests
                // go out before either wait.
                auto states = desktop.requestStates(id);
                auto wmState = desktop.requestWmState(id);
                result = contains(desktop.atomsFrom(std::move(states), deadline), a.netWmStateHidden) ||
                         desktop.iconicFrom(std::move(wmState), deadline);
            } else if (attribute == ax::roleAttribute) {
                // Constant, but still subject to the managed check below, so a gone window does
                // not answer AXWindow.
                result = std::string(ax::windowRole);
            } else if (attribute == ax::subroleAttribute) {
                switch (kindOf(desktop, id, deadline)) {
                case WindowKind::normal:
                    result = std::string(ax::standardWindowSubrole);
                    break;
                case WindowKind::dialog:
                    result = std::string(ax::dialogSubrole);
                    break;
                case WindowKind::utility:
                    result = std::string(ax::floatingWindowSubrole);
                    break;
                case WindowKind::other:
                    result = std::string(ax::unknownSubrole);
                    break;
                }
            } else {
                // Position and size both come from the same frame read.
                x11::PixelRect frame = desktop.frame(id, deadline);
                if (attribute == ax::positionAttribute) {
                    result = AXValue(CGPoint{static_cast<double>(frame.x), static_cast<double>(frame.y)});
                } else {
                    result =
                        AXValue(CGSize{static_cast<double>(frame.width), static_cast<double>(frame.height)});
                }
            }
            if (!desktop.isManaged(std::move(managed), id, deadline))
                windowGone();
            value = std::move(result);
            return AXError::success;
        });
    }
    return AXError::attributeUnsupported;
}

AXError X11AccessibilityBackend::getAttributeValueCount(const AXUIElement& element,
                                                        std::string_view attribute, std::int64_t& count) {
    // Only the windows attribute of an application has a count; other known attributes answer
    // illegalArgument, and everything else, the system-wide element included,
    // attributeUnsupported.
    const auto* application = element.as<ApplicationObject>();
    if (application != nullptr && attribute == ax::windowsAttribute) {
        if (!processExists(application->pid))
            return AXError::invalidUIElement;
        return withSession(*operations_, element, [&](X11Desktop& desktop, Deadline deadline) {
            count = static_cast<std::int64_t>(windowsOf(desktop, application->pid, deadline).size());
            return AXError::success;
        });
    }
    if ((application != nullptr && isApplicationAttribute(attribute)) ||
        (element.as<WindowObject>() != nullptr && isWindowAttribute(attribute))) {
        return AXError::illegalArgument;
    }
    return AXError::attributeUnsupported;
}

AXError X11AccessibilityBackend::isAttributeSettable(const AXUIElement& element, std::string_view attribute,
                                                     bool& settable) {
    if (const auto* application = element.as<ApplicationObject>()) {
        if (!isApplicationAttribute(attribute))
            return AXError::attributeUnsupported;
        if (!processExists(application->pid))
            return AXError::invalidUIElement;
        // No application attribute is settable here.
        settable = false;
        return AXError::success;
    }
    if (const auto* window = element.as<WindowObject>()) {
        if (!isWindowAttribute(attribute))
            return AXError::attributeUnsupported;
        // Only size and position can be settable; the other window attributes answer false, yet
        // still fail with invalidUIElement for a window no longer managed.
        return withSession(*operations_, element, [&](X11Desktop& desktop, Deadline deadline) {
            auto managed = desktop.requestClientList();
            bool result = false;
            if (attribute == ax::sizeAttribute)
                result = sizeSettable(desktop, window->window, deadline);
            if (attribute == ax::positionAttribute) {
                result = positionSettable(desktop, window->window, deadline);
            }
            if (!desktop.isManaged(std::move(managed), window->window, deadline))
                windowGone();
            settable = result;
            return AXError::success;
        });
    }
    return AXError::attributeUnsupported;
}

AXError X11AccessibilityBackend::setAttributeValue(const AXUIElement& element, std::string_view attribute,
                                                   const AXAttributeValue& value) {
    // Only position and size of a window can be written.
    const auto* window = element.as<WindowObject>();
    if (window == nullptr || (attribute != ax::positionAttribute && attribute != ax::sizeAttribute)) {
        return AXError::attributeUnsupported;
    }
    // A value that is not an AXValue, or holds no point or size, answers illegalArgument before
    // any connection is used.
    const auto* boxed = std::get_if<AXValue>(&value);
    std::optional<x11::PixelPoint> position;
    std::optional<x11::PixelSize> size;
    if (attribute == ax::positionAttribute) {
        std::optional<CGPoint> point = boxed != nullptr ? boxed->point() : std::nullopt;
        if (!point)
            return AXError::illegalArgument;
        // Example: x 100.4 becomes 100; x 40000 is refused.
        auto x = pixels(point->x);
        auto y = pixels(point->y);
        if (!x || !y)
            return AXError::illegalArgument;
        position = x11::PixelPoint{*x, *y};
    } else {
        std::optional<CGSize> wanted = boxed != nullptr ? boxed->size() : std::nullopt;
        if (!wanted)
            return AXError::illegalArgument;
        auto width = pixels(wanted->width);
        auto height = pixels(wanted->height);
        // A width or height that rounds below 1, such as 0.4, is refused.
        if (!width || !height || *width < 1 || *height < 1)
            return AXError::illegalArgument;
        size = x11::PixelSize{*width, *height};
    }
    // The write returns once sent: the window manager applies the writes of one window in order,
    // and the next read waits until it has.
    return withSession(
        *operations_, element,
        [&](X11Desktop& desktop, Deadline deadline) {
            // The client list request goes along with the move-resize; as a write it skips settle,
            // and the next read waits for the window manager to apply it.
            desktop.sendMoveResize(desktop.requestClientList(), window->window, position, size, deadline);
            return AXError::success;
        },
        Access::write);
}

} // namespace platform
