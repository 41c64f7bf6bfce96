/*
 * Reads and changes what the window manager knows of client windows: EWMH and ICCCM properties on
 * the root and on clients, window geometry, and stacking order. Most reads come in pairs: a
 * request method sends at once and returns a pending reply, and a From method waits for it, so a
 * caller can send several requests before waiting and pay one round trip. sendMoveResize ties
 * these together: it waits out an earlier move, reads states and placement together, leaves the
 * maximized and fullscreen states, waits for the window manager through MoveSettling, then sends
 * _NET_MOVERESIZE_WINDOW. Failures arrive as XcbFailure, and several readers turn a BadWindow into
 * an empty answer.
 */
#include "platform/x11/X11Desktop.hpp"

#include "platform/x11/Monitors.hpp"
#include "platform/x11/MoveSettling.hpp"
#include "platform/x11/Properties.hpp"
#include "platform/x11/WindowOwner.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace platform::x11 {

namespace {

// Fewer than four cardinals gives a default Extents; otherwise the first four are passed on in the
// property's order.
Extents extentsOf(const PropertyReply& reply) {
    std::vector<std::uint32_t> v = valuesOf(reply, XCB_ATOM_CARDINAL);
    if (v.size() < 4)
        return {};
    return Extents{static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]),
                   static_cast<std::int32_t>(v[2]), static_cast<std::int32_t>(v[3])};
}

bool contains(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// EWMH values: source indication 2 marks a pager-like requester, gravity 1 is NorthWest, and
// action 0 is _NET_WM_STATE_REMOVE.
constexpr std::uint32_t sourcePager = 2;
constexpr std::uint32_t gravityNorthWest = 1;
constexpr std::uint32_t stateRemove = 0;

} // namespace

// Sends and waits at once, a full round trip; the list read is capped at maxListLength.
std::vector<std::uint32_t> X11Desktop::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                 Deadline deadline) {
    return valuesOf(requestProperty(connection_, window, property, type, maxListLength).get(deadline), type);
}

X11Desktop::PendingProperty X11Desktop::requestSupportingCheck() {
    return requestProperty(connection_, connection_.root(), atoms().netSupportingWmCheck, XCB_ATOM_WINDOW,
                           maxListLength);
}

// The EWMH liveness check: the root names a window, and that window must name itself in the same
// property. With root saying 42 and window 42 saying 42, the result is 42; if window 42 says
// nothing or names 43, there is no live window manager.
std::optional<xcb_window_t> X11Desktop::liveCheckWindow(PendingProperty supportingCheck, Deadline deadline) {
    auto onRoot = valuesOf(supportingCheck.get(deadline), XCB_ATOM_WINDOW);
    if (onRoot.empty() || onRoot[0] == XCB_NONE)
        return std::nullopt;
    try {
        // This second read cannot share the first one's round trip, because its window is known
        // only from the first reply.
        auto onCheck = cardinals(onRoot[0], atoms().netSupportingWmCheck, XCB_ATOM_WINDOW, deadline);
        if (onCheck.empty() || onCheck[0] != onRoot[0])
            return std::nullopt;
        return onRoot[0];
    } catch (const XcbFailure& failure) {
        // A stale check window left behind by a window manager that has gone.
        if (failure.isBadWindow())
            return std::nullopt;
        throw;
    }
}

// An empty name counts as no name, like a missing one.
std::optional<std::string> X11Desktop::windowManagerName(xcb_window_t checkWindow, Deadline deadline) {
    // Far more than any window manager's name; a longer one is cut.
    constexpr std::uint32_t nameLength = 64;
    try {
        auto nameRead =
            requestProperty(connection_, checkWindow, atoms().netWmName, atoms().utf8String, nameLength);
        std::optional<std::string> text = textOf(nameRead.get(deadline));
        if (!text || text->empty())
            return std::nullopt;
        return text;
    } catch (const XcbFailure& failure) {
        // The window manager went since its check window was read.
        if (failure.isBadWindow())
            return std::nullopt;
        throw;
    }
}

X11Desktop::PendingProperty X11Desktop::requestSupported() {
    return requestProperty(connection_, connection_.root(), atoms().netSupported, XCB_ATOM_ATOM,
                           maxListLength);
}

std::vector<xcb_window_t> X11Desktop::clientList(Deadline deadline) {
    return cardinals(connection_.root(), atoms().netClientList, XCB_ATOM_WINDOW, deadline);
}

// Both reads are sent before either is awaited, so the fallback's client list costs no extra round
// trip.
std::vector<xcb_window_t> X11Desktop::clientListStacking(Deadline deadline) {
    auto stackingRead = requestProperty(connection_, connection_.root(), atoms().netClientListStacking,
                                        XCB_ATOM_WINDOW, maxListLength);
    auto clientsRead = requestClientList();
    std::vector<xcb_window_t> stacking = valuesOf(stackingRead.get(deadline), XCB_ATOM_WINDOW);
    std::vector<xcb_window_t> clients = valuesOf(clientsRead.get(deadline), XCB_ATOM_WINDOW);
    // The server's order is used only when the window manager gives no stacking list but does list
    // clients; with both empty, the empty list is returned.
    if (!stacking.empty() || clients.empty())
        return stacking;
    return inServerStacking(std::move(clients), deadline);
}

// Walks each window up to its ancestor that is a child of the root, then orders the windows by
// where those ancestors sit in the root's children, which the X protocol lists bottom to top.
// Example: root children A, B, C; w1 under C, w2 under A, w3 gone: positions 2, 0, -1 give w3, w2,
// w1.
std::vector<xcb_window_t> X11Desktop::inServerStacking(std::vector<xcb_window_t> windows, Deadline deadline) {
    xcb_connection_t* c = connection_.raw();
    const xcb_window_t root = connection_.root();
    const auto queryTree = [&](xcb_window_t window) {
        return connection_.pending<xcb_query_tree_reply_t>(xcb_query_tree(c, window).sequence);
    };
    // Asked first, so it goes out with the first level's queries and costs no round trip of its
    // own.
    auto rootTree = queryTree(root);
    // Each window's ancestor that is a child of the root, one level of the tree a round trip; a
    // window gone meanwhile has none and goes to the bottom.
    constexpr int deepest = 8;
    std::vector<std::optional<xcb_window_t>> topLevel(windows.begin(), windows.end());
    std::vector<bool> settled(windows.size(), false);
    // A window still unsettled after eight levels keeps the deepest ancestor reached; if that is
    // not a root child it sorts to the bottom.
    for (int level = 0; level < deepest; ++level) {
        std::vector<std::pair<std::size_t, PendingReply<xcb_query_tree_reply_t>>> asked;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            if (!settled[i])
                asked.emplace_back(i, queryTree(*topLevel[i]));
        }
        if (asked.empty())
            break;
        for (auto& [i, pending] : asked) {
            try {
                auto tree = pending.get(deadline);
                // A parent of root means topLevel already holds the root's child.
                if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
                    settled[i] = true;
                else
                    topLevel[i] = tree->parent;
            } catch (const XcbFailure& failure) {
                // Only a gone window is absorbed; any other error propagates, and the pending
                // replies left in asked are discarded as they are destroyed.
                if (!failure.isBadWindow())
                    throw;
                topLevel[i].reset();
                settled[i] = true;
            }
        }
    }
    auto tree = rootTree.get(deadline);
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree.get()));
    // Minus one marks a window whose top-level was not found, so it sorts below every found one.
    std::vector<std::ptrdiff_t> position(windows.size(), -1);
    std::vector<std::size_t> indices(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        indices[i] = i;
        if (const auto found = topLevel[i] ? std::find(order.begin(), order.end(), *topLevel[i]) : order.end();
            found != order.end())
            position[i] = found - order.begin();
    }
    // Stable, so windows with equal positions, such as several at minus one, keep their input
    // order.
    std::stable_sort(indices.begin(), indices.end(),
                     [&](std::size_t a, std::size_t b) { return position[a] < position[b]; });
    std::vector<xcb_window_t> result;
    result.reserve(windows.size());
    for (std::size_t i : indices)
        result.push_back(windows[i]);
    return result;
}

// None on the root means no window is active.
std::optional<xcb_window_t> X11Desktop::activeWindow(Deadline deadline) {
    auto values = cardinals(connection_.root(), atoms().netActiveWindow, XCB_ATOM_WINDOW, deadline);
    if (values.empty() || values[0] == XCB_NONE)
        return std::nullopt;
    return values[0];
}

X11Desktop::PendingProperty X11Desktop::requestStates(xcb_window_t window) {
    return requestProperty(connection_, window, atoms().netWmState, XCB_ATOM_ATOM, maxListLength);
}

X11Desktop::PendingProperty X11Desktop::requestTypes(xcb_window_t window) {
    return requestProperty(connection_, window, atoms().netWmWindowType, XCB_ATOM_ATOM, maxListLength);
}

X11Desktop::PendingProperty X11Desktop::requestAllowedActions(xcb_window_t window) {
    return requestProperty(connection_, window, atoms().netWmAllowedActions, XCB_ATOM_ATOM, maxListLength);
}

X11Desktop::PendingProperty X11Desktop::requestTransientFor(xcb_window_t window) {
    return requestProperty(connection_, window, atoms().wmTransientFor, XCB_ATOM_WINDOW, maxListLength);
}

X11Desktop::PendingProperty X11Desktop::requestWmState(xcb_window_t window) {
    return requestProperty(connection_, window, atoms().wmState, atoms().wmState, maxListLength);
}

X11Desktop::PendingProperty X11Desktop::requestSizeHints(xcb_window_t window) {
    // Capped at the 18 fields that ICCCM gives WM_SIZE_HINTS.
    return requestProperty(connection_, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
}

std::vector<xcb_atom_t> X11Desktop::atomsFrom(PendingProperty pending, Deadline deadline) {
    return valuesOf(pending.get(deadline), XCB_ATOM_ATOM);
}

// A window named as transient for itself is treated as not transient, as is None.
std::optional<xcb_window_t> X11Desktop::transientFrom(PendingProperty pending, xcb_window_t window,
                                                      Deadline deadline) {
    auto values = valuesOf(pending.get(deadline), XCB_ATOM_WINDOW);
    if (values.empty() || values[0] == XCB_NONE || values[0] == window)
        return std::nullopt;
    return values[0];
}

// Only WM_STATE's first field, the state, is read; a missing property means not iconic.
bool X11Desktop::iconicFrom(PendingProperty pending, Deadline deadline) {
    auto values = valuesOf(pending.get(deadline), atoms().wmState);
    return !values.empty() && values[0] == XCB_ICCCM_WM_STATE_ICONIC;
}

X11Desktop::PendingAttributes X11Desktop::requestAttributes(xcb_window_t window) {
    return connection_.pending<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes(connection_.raw(), window).sequence);
}

// Viewable needs the window and all its ancestors mapped, so a mapped window under an unmapped
// parent counts as not viewable.
bool X11Desktop::viewableFrom(PendingAttributes pending, Deadline deadline) {
    return pending.get(deadline)->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A reply the library rejects yields no limits at all.
SizeHints X11Desktop::sizeHintsFrom(PendingProperty pending, Deadline deadline) {
    auto reply = pending.get(deadline);
    xcb_size_hints_t hints{};
    if (xcb_icccm_get_wm_size_hints_from_reply(&hints, reply.get()) == 0)
        return {};
    // The library copies what the property holds and keeps the flags it claims, so a short
    // property would pass zeroes off as limits: a limit counts only when its fields are there.
    const auto fields = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    // Example: a 5-field property (20 bytes) with the minimum flag set: min_height sits at byte
    // 24, and 24 / 4 = 6 is not below 5, so no minimum. A full 18-field property holds max_height
    // (byte 32, field 8).
    const auto holds = [&](std::size_t offset) {
        return offset / 4 < fields;
    };
    SizeHints result;
    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE) != 0 &&
        holds(offsetof(xcb_size_hints_t, min_height))) {
        result.minimum = PixelSize{hints.min_width, hints.min_height};
    }
    if ((hints.flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE) != 0 &&
        holds(offsetof(xcb_size_hints_t, max_height))) {
        result.maximum = PixelSize{hints.max_width, hints.max_height};
    }
    return result;
}

PixelPoint X11Desktop::desktopOrigin(Deadline deadline) {
    return desktopOriginOf(readMonitors(connection_, deadline));
}

// All five requests are sent before any is awaited, so placementFrom costs one round trip.
X11Desktop::PendingPlacement X11Desktop::requestPlacement(xcb_window_t window) {
    // Five requests, one round trip.
    xcb_connection_t* c = connection_.raw();
    return PendingPlacement{
        connection_.pending<xcb_get_geometry_reply_t>(xcb_get_geometry(c, window).sequence),
        connection_.pending<xcb_translate_coordinates_reply_t>(
            xcb_translate_coordinates(c, window, connection_.root(), 0, 0).sequence),
        requestProperty(connection_, window, atoms().netFrameExtents, XCB_ATOM_CARDINAL, 4),
        requestProperty(connection_, window, atoms().gtkFrameExtents, XCB_ATOM_CARDINAL, 4),
        requestMonitors(connection_)};
}

ClientPlacement X11Desktop::placementFrom(PendingPlacement pending, Deadline deadline) {
    ClientPlacement result;
    auto geometryReply = pending.geometry.get(deadline);
    auto translatedReply = pending.translated.get(deadline);
    // Translating the client's own (0, 0) to the root gives the client area's position, not its
    // frame's.
    result.rootOrigin = {translatedReply->dst_x, translatedReply->dst_y};
    result.size = {geometryReply->width, geometryReply->height};
    result.border = geometryReply->border_width;
    result.decoration = extentsOf(pending.decoration.get(deadline));
    result.clientShadow = extentsOf(pending.shadow.get(deadline));
    result.desktopOrigin = desktopOriginOf(monitorsFrom(std::move(pending.monitors), deadline));
    return result;
}

bool X11Desktop::isManaged(PendingReply<xcb_get_property_reply_t> clientList, xcb_window_t window,
                           Deadline deadline) {
    return contains(valuesOf(clientList.get(deadline), XCB_ATOM_WINDOW), window);
}

PendingReply<xcb_get_property_reply_t> X11Desktop::requestClientList() {
    return requestProperty(connection_, connection_.root(), atoms().netClientList, XCB_ATOM_WINDOW,
                           maxListLength);
}

// Replaces this connection's event mask on the window; structure events bring the DestroyNotify
// that the settling wait watches for.
void X11Desktop::watch(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_.raw(), window, XCB_CW_EVENT_MASK, &mask);
}

void X11Desktop::requestFrameExtents(xcb_window_t window) {
    connection_.sendToRoot(window, atoms().netRequestFrameExtents, {0, 0, 0, 0, 0});
}

void X11Desktop::settle(Deadline deadline) {
    connection_.settling().settle(deadline);
}

// Moves or resizes a client through the window manager rather than configuring it directly;
// position and size are of the visible frame, and either may be left unchanged. THROWS XcbFailure,
// with a BadWindow code when the window is not managed or is destroyed during the wait.
void X11Desktop::sendMoveResize(std::optional<PendingProperty> clientList, xcb_window_t window,
                                std::optional<PixelPoint> position, std::optional<PixelSize> size,
                                Deadline deadline) {
    // A move still on its way for another window is waited out first, so settling only ever tracks
    // one window.
    MoveSettling& settling = connection_.settling();
    if (settling.unsettled() && *settling.unsettled() != window)
        settling.settle(deadline);
    // The window is watched before older events are dropped, so its destruction from here on is
    // seen by the waits below.
    watch(window);
    // Events from earlier calls say nothing about this one.
    connection_.discardEvents();

    // The states travel with the placement and the managed check: one round trip unless the window
    // must leave them.
    auto pendingStates = requestStates(window);
    auto pendingPlacement = requestPlacement(window);
    // A window missing from the client list is reported like a destroyed window.
    if (clientList && !isManaged(std::move(*clientList), window, deadline))
        throw XcbFailure(XcbFailure::Kind::xError, XCB_WINDOW);
    ClientPlacement now = placementFrom(std::move(pendingPlacement), deadline);
    std::vector<xcb_atom_t> current = atomsFrom(std::move(pendingStates), deadline);
    const Atoms& a = atoms();
    bool left = false;
    // One message removes both maximize directions: action, first state, second state, source.
    if (contains(current, a.netWmStateMaximizedVert) || contains(current, a.netWmStateMaximizedHorz)) {
        connection_.sendToRoot(
            window, a.netWmState,
            {stateRemove, a.netWmStateMaximizedVert, a.netWmStateMaximizedHorz, sourcePager, 0});
        left = true;
    }
    if (contains(current, a.netWmStateFullscreen)) {
        connection_.sendToRoot(window, a.netWmState,
                               {stateRemove, a.netWmStateFullscreen, 0, sourcePager, 0});
        left = true;
    }
    // Leaving those states changes the geometry and may change the decorations.
    if (left) {
        // False means the window was destroyed while the window manager was being waited for.
        if (!settling.waitForWindowManager(window, deadline))
            throw XcbFailure(XcbFailure::Kind::xError, XCB_WINDOW);
        // Re-read fully, since the earlier placement described the maximized or fullscreen
        // geometry.
        now = placement(window, deadline);
    }

    const PixelRect currentFrame = visibleFrame(now);
    PixelRect target = currentFrame;
    if (position) {
        target.x = position->x;
        target.y = position->y;
    }
    if (size) {
        target.width = size->width;
        target.height = size->height;
    }
    // A write that changes nothing needs no answer from the window manager. With a move still on
    // its way the frame read may be out of date, and the write goes out whatever it looks like.
    if (target == currentFrame && !settling.unsettled())
        return;
    // EWMH layout: gravity in bits 0 to 7, one bit each for x, y, width and height in bits 8 to
    // 11, the source from bit 12. Position only: 1 + 256 + 512 + 8192 = 8961.
    std::uint32_t flags = gravityNorthWest | (sourcePager << 12);
    if (position)
        flags |= (1U << 8) | (1U << 9);
    if (size)
        flags |= (1U << 10) | (1U << 11);
    // requestFor turns the target frame into request coordinates for the given decorations; sizes
    // are raised to at least 1. The flush sends the message out before settling is told of it.
    const auto send = [&](const ClientPlacement& from) {
        const MoveResizeRequest request = requestFor(target, from);
        connection_.sendToRoot(window, a.netMoveresizeWindow,
                               {flags, static_cast<std::uint32_t>(request.position.x),
                                static_cast<std::uint32_t>(request.position.y),
                                static_cast<std::uint32_t>(std::max(request.size.width, 1)),
                                static_cast<std::uint32_t>(std::max(request.size.height, 1))});
        xcb_flush(connection_.raw());
        settling.sent(window);
    };
    send(now);
    // icewm puts the decorations back on a window that left fullscreen only when it is next moved,
    // so the request was reckoned without them: once applied, it goes again with the new ones.
    if (left) {
        // Blocks until the window manager has applied the first request, so the re-read sees its
        // decorations.
        settling.settle(deadline);
        const ClientPlacement after = placement(window, deadline);
        if (after.decoration != now.decoration)
            send(after);
    }
}

} // namespace platform::x11
