#pragma once
// The wait after a move until the window manager has applied it. The window manager handles the
// messages of one connection in order, so this state belongs to the connection, which owns one
// (XcbConnection::settling()): whichever desktop sent a move, the next read through any desktop
// of that connection waits for it.

#include "platform/x11/EventListeners.hpp"
#include "platform/x11/XcbConnection.hpp"

#include <cstdint>
#include <optional>

namespace platform::x11 {

class MoveSettling {
public:
    explicit MoveSettling(XcbConnection& connection);
    MoveSettling(const MoveSettling&) = delete;
    MoveSettling& operator=(const MoveSettling&) = delete;

    // The window whose moves the window manager may not have applied yet.
    const std::optional<xcb_window_t>& unsettled() const noexcept { return unsettled_; }
    // A move of window went out; the next settle() waits for it.
    void sent(xcb_window_t window) noexcept { unsettled_ = window; }
    // Returns once the window manager has applied every move sent before; at once when none waits.
    // A wait that ends at the deadline (THROWS XcbFailure timedOut) gives the moves up: the next
    // call does not wait for them again.
    void settle(Deadline deadline);
    // Returns once the window manager has handled every message sent to it before this call; false
    // when `window` (if given) was destroyed meanwhile. The moves sent before count as settled
    // however it ends. THROWS XcbFailure timedOut at the deadline.
    bool waitForWindowManager(xcb_window_t window, Deadline deadline);

private:
    // Counts the answers among the events, whoever takes them from the connection.
    void note(const xcb_generic_event_t& event);

    XcbConnection& connection_;
    xcb_window_t probe_ = XCB_NONE; // unmapped, for waitForWindowManager
    // Which window the window manager answers frame-extents requests for: a window of ours it does
    // not manage, or only the root (fluxbox); unknown until one answer came.
    enum class Answerer { unknown, probe, root };
    Answerer answerer_ = Answerer::unknown;
    // Requests not answered yet, for the probe and for the root.
    std::uint64_t probeOwed_ = 0;
    std::uint64_t rootOwed_ = 0;
    std::optional<xcb_window_t> unsettled_;
    Subscription listening_;
};

} // namespace platform::x11
