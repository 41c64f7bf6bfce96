#include "platform/x11/MoveSettling.hpp"

#include <utility>

namespace platform::x11 {

MoveSettling::MoveSettling(XcbConnection& connection)
    : connection_(connection),
      listening_(connection.listen([this](const xcb_generic_event_t& event) { note(event); })) {}

void MoveSettling::note(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.atom != connection_.atoms().netFrameExtents || notify.state != XCB_PROPERTY_NEW_VALUE)
        return;
    if (probe_ != XCB_NONE && notify.window == probe_ && probeOwed_ > 0)
        --probeOwed_;
    if (notify.window == connection_.root() && rootOwed_ > 0)
        --rootOwed_;
}

void MoveSettling::settle(Deadline deadline) {
    if (!unsettled_)
        return;
    // A window destroyed meanwhile has nothing left to settle.
    waitForWindowManager(*unsettled_, deadline);
}

bool MoveSettling::waitForWindowManager(xcb_window_t window, Deadline deadline) {
    // Settled or given up, the moves are no longer waited for: a wait that never ends must not make
    // every later read wait for it too.
    unsettled_.reset();
    // The window manager handles its messages in order and answers a frame-extents request by
    // writing _NET_FRAME_EXTENTS on the window named. So once that write shows, every message sent
    // before has been applied. Openbox and icewm answer it for a private unmapped window of ours;
    // fluxbox only for the root window. Until one has answered both are asked, and whichever
    // answers first is asked from then on.
    const xcb_atom_t request = connection_.atoms().netRequestFrameExtents;
    if (answerer_ != Answerer::root && probe_ == XCB_NONE) {
        probe_ = xcb_generate_id(connection_.raw());
        probeOwed_ = 0;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        connection_.check(xcb_create_window_checked(connection_.raw(), 0, probe_, connection_.root(), -1, -1,
                                                    1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask),
                          deadline);
    }
    if (answerer_ != Answerer::root) {
        connection_.sendToRoot(probe_, request, {0, 0, 0, 0, 0});
        ++probeOwed_;
    }
    if (answerer_ != Answerer::probe) {
        connection_.selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
        connection_.sendToRoot(connection_.root(), request, {0, 0, 0, 0, 0});
        ++rootOwed_;
    }
    for (;;) {
        if (answerer_ != Answerer::root && probeOwed_ == 0) {
            answerer_ = Answerer::probe;
            return true;
        }
        if (answerer_ != Answerer::probe && rootOwed_ == 0) {
            answerer_ = Answerer::root;
            return true;
        }
        auto event = connection_.waitForEvent(deadline);
        if (!event) {
            // A late answer must not pass for the answer to a later wait: that one uses a new probe
            // and asks both again (the window manager may have been replaced meanwhile).
            if (probe_ != XCB_NONE)
                xcb_destroy_window(connection_.raw(), std::exchange(probe_, XCB_NONE));
            probeOwed_ = 0;
            answerer_ = Answerer::unknown;
            throw XcbFailure(XcbFailure::Kind::timedOut);
        }
        if (window != XCB_NONE && (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
            reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window == window) {
            return false;
        }
    }
}

} // namespace platform::x11
