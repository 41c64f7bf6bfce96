#include "platform/x11/EventListeners.hpp"

#include <map>
#include <utility>
#include <vector>

namespace platform::x11 {

namespace detail {

struct ListenerRegistry final : platform::detail::SubscriberList {
    void unsubscribe(std::uint64_t id) noexcept override { listeners.erase(id); }

    std::uint64_t lastId = 0;
    // In the order they were added; shared, so that a listener that ends its own token while it
    // runs lives until it returns.
    std::map<std::uint64_t, std::shared_ptr<EventListeners::Listener>> listeners;
};

} // namespace detail

EventListeners::EventListeners() : registry_(std::make_shared<detail::ListenerRegistry>()) {}

Subscription EventListeners::add(Listener listener) {
    const std::uint64_t id = ++registry_->lastId;
    registry_->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return Subscription(std::weak_ptr<platform::detail::SubscriberList>(registry_), id);
}

void EventListeners::notify(const xcb_generic_event_t& event) const {
    // Held for the whole round: a listener may end the connection's listeners meanwhile.
    const std::shared_ptr<detail::ListenerRegistry> registry = registry_;
    if (registry->listeners.empty())
        return;
    const std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> called(registry->listeners.begin(),
                                                                                  registry->listeners.end());
    for (const auto& [id, listener] : called) {
        if (registry->listeners.contains(id))
            (*listener)(event);
    }
}

std::size_t EventListeners::size() const noexcept {
    return registry_->listeners.size();
}

} // namespace platform::x11
