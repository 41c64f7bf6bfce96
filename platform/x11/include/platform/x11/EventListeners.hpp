#pragma once
// Who hears of the events taken from one connection: any number of listeners, each for as long as
// the token it was given lives.

#ifndef TIDEWRIGHT_XCB_LAYER
#error "xcb stays inside platform/: link PlatformX11 from a platform target, or use its xcb-free headers"
#endif

#include "platform/observation/Subscription.hpp"

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::x11 {

namespace detail {
struct ListenerRegistry;
} // namespace detail

// A listener hears events while the token add() gave it lives (platform::Subscription), and never
// again once it is reset or destroyed, not even the rest of an event being handed out. A token may
// outlive the listeners it came from; ending it then does nothing. Used on the thread that uses the
// connection, like the connection.
class EventListeners {
public:
    using Listener = std::function<void(const xcb_generic_event_t&)>;

    EventListeners();
    EventListeners(const EventListeners&) = delete;
    EventListeners& operator=(const EventListeners&) = delete;

    // REQUIRES: listener is set and does not throw.
    Subscription add(Listener listener);
    // Hands the event to every listener in the order they were added. A listener may add or end
    // listenings meanwhile: one ended is not called any more, one added hears from the next event.
    void notify(const xcb_generic_event_t& event) const;
    std::size_t size() const noexcept;

private:
    std::shared_ptr<detail::ListenerRegistry> registry_;
};

} // namespace platform::x11
