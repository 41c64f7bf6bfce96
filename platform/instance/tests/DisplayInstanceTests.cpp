// One program per display on a private X server: the first start takes the selection and says so
// on the root window, later starts reach its hook and end (a session manager's restart without a
// word), its window going away frees the selection, and a program that takes it over is reported.

#include "platform/concurrency/MainExecutor.hpp"
#include "platform/instance/DisplayInstance.hpp"
#include "platform/testing/X11TestWorld.hpp"
#include "platform/x11/XcbConnection.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Every name the tests look up is built from this id: the selection is the id plus "_S0", and the
// request message type is the id plus ".showPanel".
const std::string applicationId = "app.corbelthane.tidewright.test";

// Each test gets its own application, executor and private X server without a window manager.
// watch() is handed the executor, and the requests and losses counters move only through the hooks
// that counted() installs.
class DisplayInstanceTest : public ::testing::Test {
protected:
    // Runs the event loop until done holds; the time limit only ends a failing test.
    static bool until(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        // Each pass waits at most 100 ms for events, so done is checked again at least every 100
        // ms until 10000 ms have gone by.
        while (!done() && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        // Asked again rather than remembered, so a condition that became true during the last pass
        // is still reported.
        return done();
    }

    // Looks the atom up on the test's own connection, with world.soon() bounding the reply as in
    // every other round trip here.
    xcb_atom_t atom(const std::string& name) { return world.connection().atom(name, world.soon()); }

    // Turns a missing owner into XCB_WINDOW_NONE, so tests can compare the result directly with a
    // window id or with XCB_NONE.
    xcb_window_t owner() { return world.selectionOwner(applicationId + "_S0").value_or(XCB_WINDOW_NONE); }

    // An owner that counts the requests of later starts and the losses of its selection.
    std::unique_ptr<DisplayInstance> counted(DisplayInstance::Claim claim) {
        // A failed claim has no owner to hook; the null pointer is passed through so that the
        // caller's ASSERT catches it.
        if (claim.owner) {
            // The hooks capture this, which stays valid because test locals holding the owner are
            // destroyed before the fixture's members.
            claim.owner->onShowPanelRequested = [this] { ++requests; };
            claim.owner->onSelectionLost = [this] { ++losses; };
        }
        return std::move(claim.owner);
    }

    // argc, name and argv are declared before application because members are built in declaration
    // order, and QCoreApplication keeps references to them for its whole life.
    int argc = 1;
    char name[32] = "PlatformInstanceTests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    MainExecutor executor;
    testing::X11TestWorld world{testing::X11TestWorld::Options{.windowManager = false}};
    int requests = 0;
    int losses = 0;
};

TEST_F(DisplayInstanceTest, TheFirstStartOwnsTheSelectionAndAnnouncesItOnTheRoot) {
    x11::XcbConnection& c = world.connection();
    // The MANAGER message is sent with the root's StructureNotify mask, so this connection must
    // select it to receive the message. Syncing and then discarding drops everything queued before
    // the claim.
    c.selectRootEvents(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    c.sync(world.soon());
    c.discardEvents();

    const auto first = DisplayInstance::claim(world.display(), applicationId).owner;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->selectionName(), applicationId + "_S0");
    EXPECT_EQ(owner(), first->window());

    const xcb_atom_t manager = atom("MANAGER");
    const xcb_atom_t selection = atom(applicationId + "_S0");
    bool announced = false;
    // Other events on the root are skipped. The loop ends when the message arrives, or when
    // waitForEvent gives up at world.soon() and the ASSERT fails.
    while (!announced) {
        const x11::Reply<xcb_generic_event_t> event = c.waitForEvent(world.soon());
        ASSERT_TRUE(event) << "no MANAGER message on the root window";
        // Masking off the high bit also matches events delivered through SendEvent, which is how
        // the MANAGER message arrives.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            continue;
        }
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(*event);
        if (message.type == manager) {
            EXPECT_EQ(message.window, c.root());
            EXPECT_EQ(message.format, 32);
            // The data words are the announcement's timestamp, the selection atom and the owner
            // window, in that order.
            EXPECT_NE(message.data.data32[0], 0u) << "a server timestamp, not CurrentTime";
            EXPECT_EQ(message.data.data32[1], selection);
            EXPECT_EQ(message.data.data32[2], first->window());
            announced = true;
        }
    }
}

TEST_F(DisplayInstanceTest, LaterStartsReachTheOwnersHookAndOwnNothing) {
    const auto first = counted(DisplayInstance::claim(world.display(), applicationId));
    ASSERT_TRUE(first);
    // A request that comes before the owner watches waits for it.
    EXPECT_FALSE(DisplayInstance::claim(world.display(), applicationId).owner);
    // Watching starts here and delivers the request that was queued, so requests can reach 1 only
    // after this line.
    const auto watch = first->watch(executor);
    EXPECT_TRUE(until([&] { return requests == 1; }));
    // A start made while the owner watches is served directly, taking the count to 2; ownership
    // and the loss count stay unchanged.
    EXPECT_FALSE(DisplayInstance::claim(world.display(), applicationId).owner);
    EXPECT_TRUE(until([&] { return requests == 2; }));
    EXPECT_EQ(owner(), first->window());
    EXPECT_EQ(losses, 0);
}

TEST_F(DisplayInstanceTest, ARestartThatLeavesTheOwnerAloneOwnsNothingAndSendsNothing) {
    auto first = counted(DisplayInstance::claim(world.display(), applicationId));
    ASSERT_TRUE(first);
    // With leaveAlone, a start that finds the selection held returns without an owner.
    EXPECT_FALSE(DisplayInstance::claim(world.display(), applicationId, DisplayInstance::WhenHeld::leaveAlone).owner);
    // A user's start after it. Both wait in the owner's queue until it watches, and one pass
    // serves everything queued: had the restart sent a request, it would be counted with this one.
    EXPECT_FALSE(DisplayInstance::claim(world.display(), applicationId).owner);
    auto watch = first->watch(executor);
    EXPECT_TRUE(until([&] { return requests > 0; }));
    // Waiting for any request and then demanding exactly one is what shows that the restart sent
    // none.
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(owner(), first->window());

    // With nobody there, the restart is the display's program.
    watch.reset();
    first.reset();
    const auto restarted =
        DisplayInstance::claim(world.display(), applicationId, DisplayInstance::WhenHeld::leaveAlone).owner;
    ASSERT_TRUE(restarted);
    EXPECT_EQ(owner(), restarted->window());
}

TEST_F(DisplayInstanceTest, StartsAtTheSameMomentLeaveOneOwner) {
    constexpr int starts = 6;
    std::vector<std::future<std::unique_ptr<DisplayInstance>>> claims;
    for (int i = 0; i < starts; ++i) {
        // Each claim runs on its own thread, and all of them share world.display() at once.
        claims.push_back(std::async(std::launch::async, [&] {
            return DisplayInstance::claim(world.display(), applicationId).owner;
        }));
    }
    std::vector<std::unique_ptr<DisplayInstance>> owners;
    // get() waits for each thread in turn; only the claims that came back with an owner are kept.
    for (auto& claim : claims) {
        if (auto made = claim.get()) {
            owners.push_back(std::move(made));
        }
    }
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owner(), owners.front()->window());
    // The winner is wrapped in a Claim again so that counted() can hook it after the race. The
    // other five requests were queued in the meantime, so all starts - 1 = 5 arrive once it
    // watches.
    const auto one = counted(DisplayInstance::Claim{std::move(owners.front())});
    const auto watch = one->watch(executor);
    EXPECT_TRUE(until([&] { return requests == starts - 1; }));
}

TEST_F(DisplayInstanceTest, TheOwnersWindowGoingAwayFreesTheSelectionForTheNextStart) {
    auto first = DisplayInstance::claim(world.display(), applicationId).owner;
    ASSERT_TRUE(first);
    // Destroying the owner takes its window away, and the server already reports no owner before
    // any new claim is made.
    first.reset();
    EXPECT_EQ(owner(), static_cast<xcb_window_t>(XCB_NONE));
    const auto next = DisplayInstance::claim(world.display(), applicationId).owner;
    ASSERT_TRUE(next);
    EXPECT_EQ(owner(), next->window());
}

TEST_F(DisplayInstanceTest, AProgramThatTakesTheSelectionOverIsReported) {
    const auto first = counted(DisplayInstance::claim(world.display(), applicationId));
    ASSERT_TRUE(first);
    const auto watch = first->watch(executor);
    x11::XcbConnection& c = world.connection();
    // A 1x1 input-only window on the test's connection becomes the rival owner.
    const xcb_window_t other = xcb_generate_id(c.raw());
    xcb_create_window(c.raw(), XCB_COPY_FROM_PARENT, other, c.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // Taking the selection makes the server send SelectionClear to the program's window; sync
    // makes sure the server has handled the request before the wait.
    xcb_set_selection_owner(c.raw(), other, atom(applicationId + "_S0"), XCB_CURRENT_TIME);
    c.sync(world.soon());
    EXPECT_TRUE(until([&] { return losses == 1; }));
    EXPECT_EQ(owner(), other);
    // The rival keeps the selection, and a loss must not be counted as a request.
    EXPECT_EQ(requests, 0);
}

TEST_F(DisplayInstanceTest, AForgedSelectionClearFromAnotherClientIsIgnoredAndARealTakeoverStillCounts) {
    const auto first = counted(DisplayInstance::claim(world.display(), applicationId));
    ASSERT_TRUE(first);
    const auto watch = first->watch(executor);
    x11::XcbConnection& c = world.connection();
    const xcb_atom_t selection = atom(applicationId + "_S0");

    // What the server would send on a takeover, sent by a client to the owner's window instead.
    xcb_selection_clear_event_t forged{};
    forged.response_type = XCB_SELECTION_CLEAR;
    forged.time = XCB_CURRENT_TIME;
    forged.owner = first->window();
    forged.selection = selection;
    // With propagate off and an empty mask, the event goes to the client that created the
    // destination window, the program itself, and it arrives marked as sent.
    xcb_send_event(c.raw(), 0, first->window(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&forged));
    // A later start's request comes after it, and is served only once the clear is settled.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = first->window();
    // The request type is the id plus ".showPanel"; its data words stay zero.
    request.type = atom(applicationId + ".showPanel");
    xcb_send_event(c.raw(), 0, first->window(), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    c.sync(world.soon());
    // Events arrive in order, so by the time the request is counted, the forged clear sent before
    // it has already been handled.
    EXPECT_TRUE(until([&] { return requests == 1; }));
    EXPECT_EQ(losses, 0) << "the server still names the program as the owner";
    EXPECT_EQ(owner(), first->window());

    // A real takeover afterwards must still be noticed, which shows that the forged clear did not
    // stop the program's watching.
    const xcb_window_t other = xcb_generate_id(c.raw());
    xcb_create_window(c.raw(), XCB_COPY_FROM_PARENT, other, c.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c.raw(), other, selection, XCB_CURRENT_TIME);
    c.sync(world.soon());
    EXPECT_TRUE(until([&] { return losses == 1; }));
}

TEST_F(DisplayInstanceTest, AConversionOfTheSelectionIsRefusedAtOnce) {
    const auto first = DisplayInstance::claim(world.display(), applicationId).owner;
    ASSERT_TRUE(first);
    const auto watch = first->watch(executor);
    x11::XcbConnection& c = world.connection();
    const xcb_window_t requestor = xcb_generate_id(c.raw());
    xcb_create_window(c.raw(), XCB_COPY_FROM_PARENT, requestor, c.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    c.sync(world.soon());
    // Syncing and then discarding clears the events from creating the window, so only the answer
    // is looked for.
    c.discardEvents();
    // Asks for the selection as STRING into a property named RESULT on the requestor window;
    // xcb_flush sends the request without waiting for anything back.
    xcb_convert_selection(c.raw(), requestor, atom(applicationId + "_S0"), XCB_ATOM_STRING, atom("RESULT"),
                          XCB_CURRENT_TIME);
    xcb_flush(c.raw());
    std::optional<xcb_selection_notify_event_t> answer;
    EXPECT_TRUE(until([&] {
        // A deadline of now only polls: the inner loop drains whatever has arrived and keeps the
        // last SelectionNotify, and until repeats the poll until one has come.
        while (const x11::Reply<xcb_generic_event_t> event = c.waitForEvent(x11::Clock::now())) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                answer = reinterpret_cast<const xcb_selection_notify_event_t&>(*event);
            }
        }
        return answer.has_value();
    }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->requestor, requestor);
    // A property of None is the refusal, meaning the owner stored nothing on the requestor.
    EXPECT_EQ(answer->property, static_cast<xcb_atom_t>(XCB_NONE));
}

} // namespace
} // namespace platform
