#pragma once
// Who hears of the events taken from one connection: any number of listeners, each for as long as
// the token it was given lives.

#ifndef TIDEWRIGHT_XCB_LAYER
#error "xcb stays inside platform/: link PlatformX11 from a platform target, or use its xcb-free headers"
#endif

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace platform::x11 {

namespace detail {
struct ListenerRegistry;
} // namespace detail

// One listener's token: the listener hears events while the token lives, and never again once it
// is reset or destroyed, not even the rest of an event being handed out. Move-only; a token may
// outlive the listeners it came from, and ending it then does nothing. Used on the thread that
// uses the connection, like the connection.
class [[nodiscard]] EventListening {
public:
    EventListening() = default;
    EventListening(EventListening&& other) noexcept;
    EventListening& operator=(EventListening&& other) noexcept;
    EventListening(const EventListening&) = delete;
    EventListening& operator=(const EventListening&) = delete;
    ~EventListening() { reset(); }

    // Idempotent.
    void reset() noexcept;
    bool isActive() const noexcept { return id_ != 0; }

private:
    friend class EventListeners;
    EventListening(std::weak_ptr<detail::ListenerRegistry> registry, std::uint64_t id) noexcept
        : registry_(std::move(registry)), id_(id) {}

    std::weak_ptr<detail::ListenerRegistry> registry_;
    std::uint64_t id_ = 0;
};

class EventListeners {
public:
    using Listener = std::function<void(const xcb_generic_event_t&)>;

    EventListeners();
    EventListeners(const EventListeners&) = delete;
    EventListeners& operator=(const EventListeners&) = delete;

    // REQUIRES: listener is set and does not throw.
    EventListening add(Listener listener);
    // Hands the event to every listener in the order they were added. A listener may add or end
    // listenings meanwhile: one ended is not called any more, one added hears from the next event.
    void notify(const xcb_generic_event_t& event) const;
    std::size_t size() const noexcept;

private:
    std::shared_ptr<detail::ListenerRegistry> registry_;
};

} // namespace platform::x11
