/*
 * Checks how EventListeners hands each event to the callbacks added through it and how a
 * Subscription token controls a callback's life. Tests cover the order of calls, moving and
 * resetting tokens, changes made from inside a callback during notify, and a token that outlives
 * its EventListeners.
 */
#include "platform/x11/EventListeners.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {
namespace {

// Only response_type is set; it is the one field these listeners read.
xcb_generic_event_t eventOfType(std::uint8_t type) {
    xcb_generic_event_t event{};
    event.response_type = type;
    return event;
}

TEST(EventListeners, EveryListenerHearsEachEventInTheOrderItWasAddedWhileItsTokenLives) {
    EventListeners listeners;
    std::vector<std::string> heard;
    const auto hear = [&](std::string name) {
        // name is copied because hear's parameter ends on return; listener "a" hearing type 1 logs
        // "a1".
        return [&heard, name](const xcb_generic_event_t& event) {
            heard.push_back(name + std::to_string(event.response_type));
        };
    };
    Subscription first = listeners.add(hear("a"));
    Subscription second = listeners.add(hear("b"));
    listeners.notify(eventOfType(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"}));

    // A moved token keeps its listener; the one it replaced ends.
    Subscription third = listeners.add(hear("c"));
    // Assigning over first ends listener a, so event 2 reaches only b and c, and third is left
    // inactive.
    first = std::move(third);
    EXPECT_FALSE(third.isActive());
    heard.clear();
    listeners.notify(eventOfType(2));
    EXPECT_EQ(heard, (std::vector<std::string>{"b2", "c2"}));

    second.reset();
    // A second reset of an ended token changes nothing.
    second.reset();
    heard.clear();
    listeners.notify(eventOfType(3));
    EXPECT_EQ(heard, (std::vector<std::string>{"c3"}));
    EXPECT_EQ(listeners.size(), 1u);
}

// A listener may end tokens, its own among them, or add a listener while an event is handed out.
TEST(EventListeners, ListenersChangedDuringAnEventTakeEffectAtOnce) {
    EventListeners listeners;
    std::vector<std::string> heard;
    Subscription later;
    Subscription added;
    Subscription first = listeners.add([&](const xcb_generic_event_t&) {
        heard.push_back("first");
        first.reset();
        later.reset();
        added = listeners.add([&](const xcb_generic_event_t&) { heard.push_back("added"); });
    });
    later = listeners.add([&](const xcb_generic_event_t&) { heard.push_back("later"); });
    listeners.notify(eventOfType(1));
    // Later, ended by first before its turn, hears nothing; added hears only from the next event
    // on.
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    listeners.notify(eventOfType(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST(EventListeners, ATokenMayOutliveItsListeners) {
    Subscription token;
    {
        EventListeners listeners;
        token = listeners.add([](const xcb_generic_event_t&) {});
    }
    // Outliving its listeners leaves the token active, and reset still has to work.
    EXPECT_TRUE(token.isActive());
    token.reset();
    EXPECT_FALSE(token.isActive());
}

} // namespace
} // namespace platform::x11
