// The welcome layouts in the application's windows: the step-by-step welcome sizes its fixed
// window through its report, and the single-screen one gives its window its size.

#include <QRectF>

#include "FakeDesktop.hpp"
#include "corbel/ui/LoginItem.hpp"
#include "corbel/ui/PermissionRow.hpp"
#include "corbel/ui/TextLabel.hpp"
#include "corbel/ui/WelcomeLayout.hpp"
#include "corbel/ui/WelcomeStepsLayout.hpp"
#include "corbel/ui/WindowKinds.hpp"
#include "platform/concurrency/ManualExecutor.hpp"

#include <QCoreApplication>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>

namespace corbel {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::FakePointer;
using testing::FakeScreens;
using testing::screen;

CorbelBrand tidewright() {
    return CorbelBrand(u"Tidewright"_s, QColor(36, 92, 242), CorbelBrand::Connection::offline,
                       QColor(107, 152, 255), std::nullopt);
}

WelcomeStepsLayout::Props stepProps() {
    return {.title = u"Welcome to Tidewright"_s,
            .lead = u"Move and resize windows from the keyboard."_s,
            .stepTitle = u"Allow window control"_s,
            .privacy = u"Your windows stay on this computer"_s,
            .privacySymbol = u"hand.raised"_s,
            .primary = WelcomeStepsButton(u"Continue"_s, false, nullptr)};
}

// Matches the window's rounding of height up to a multiple of 4: 301.5 gives ceil(75.375) = 76, so
// 304, while 300 stays 300.
int roundedUpToFour(double height) {
    return static_cast<int>(std::ceil(height / 4) * 4);
}

class WelcomeWindowsTest : public ::testing::Test {
protected:
    // One 1920×1080 screen whose visible area starts 32 down, with the mouse on it. Size reports
    // queue on the manual executor, so they apply only when a test runs it. LoginItem is reset on
    // both sides so no test sees another's state.
    void SetUp() override {
        LoginItem::reset();
        screens->list = {screen(1, {0, 0, 1920, 1080}, {0, 32, 1920, 1048})};
        pointer->mouse = {100, 100};
        KitWindows::install({&executor, screens, pointer});
    }
    void TearDown() override {
        KitWindows::reset();
        LoginItem::reset();
    }

    // The builder runs when the window is built and keeps a non-owning pointer in built, so tests
    // can read the layout's sizing while the window owns the layout.
    ContentBuilder steps() {
        return [this] {
            auto layout = std::make_unique<WelcomeStepsLayout>(
                stepProps(), tidewright(), std::vector<QWidget*>{new TextLabel({.text = u"Grant it."_s})});
            built = layout.get();
            return layout;
        };
    }

    platform::ManualExecutor executor;
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
    WelcomeStepsLayout* built = nullptr;
};

TEST_F(WelcomeWindowsTest, TheStepsWindowTakesTheHeightTheLayoutAsksFor) {
    // prepare builds the window without showing it, and the builder has already run, hence the
    // check on built before any executor turn.
    FixedNativeWindow& window = WelcomeStepsWindow::prepare(u"Welcome"_s, {}, steps());
    ASSERT_NE(built, nullptr);
    executor.runUntilIdle();
    // The width stays 560 and the height is the step, 112 and the footer, rounded up. For example,
    // a step of 200 and a footer of 90 ask 402, giving 404.
    const double asked = built->sizing().stepHeight() + 112 + built->sizing().footerHeight();
    EXPECT_EQ(window.size(), QSize(560, roundedUpToFour(asked)));

    // A note grows the footer; the window follows on the next turn.
    WelcomeStepsLayout::Props noted = stepProps();
    noted.note = u"You can change this later in Preferences."_s;
    // setProps alone leaves the window's height as it was; only the executor turn below applies
    // the new report.
    built->setProps(noted);
    executor.runUntilIdle();
    const double taller = built->sizing().stepHeight() + 112 + built->sizing().footerHeight();
    EXPECT_GT(taller, asked);
    EXPECT_EQ(window.height(), roundedUpToFour(taller));
}

TEST_F(WelcomeWindowsTest, OnAShortScreenTheStepPartScrollsAndTheFooterStaysWhole) {
    // A 500-high screen, shorter than the steps layout asks for, so the window's height hits its
    // cap.
    screens->list = {screen(1, {0, 0, 1024, 500}, {0, 0, 1024, 500})};
    FixedNativeWindow& window = WelcomeStepsWindow::show(u"Welcome"_s, {}, steps());
    executor.runUntilIdle();
    QCoreApplication::sendPostedEvents(); // the new size reaches the layouts
    // The cap is 64 under the screen's visible height, so 436.
    EXPECT_EQ(window.height(), 500 - 64);
    const int footer = static_cast<int>(built->sizing().footerHeight());
    EXPECT_EQ(built->footer().height(), footer);
    // The footer's bottom edge maps to 404, 32 above the window's bottom, so the whole footer
    // shows while only the step part shrinks.
    EXPECT_EQ(built->footer().mapTo(&window, QPoint(0, footer)).y(), 500 - 64 - 32);
    // The step scroller is shorter than the step content, which therefore scrolls.
    EXPECT_LT(built->stepScroller().height(), built->sizing().stepHeight());
}

TEST_F(WelcomeWindowsTest, TheSingleScreenWelcomeWindowTakesTheLayoutsSize) {
    WelcomeLayout* layout = nullptr;
    // Unlike the steps window, this window gets its size as soon as show returns, with no executor
    // turn.
    QWidget& window = WelcomeWindow::show(u"Welcome"_s, [&] {
        auto made = std::make_unique<WelcomeLayout>(
            WelcomeLayout::Props{.title = u"Welcome to Tidewright"_s,
                                 .subtitle =
                                     u"Move and resize windows from the keyboard, and let new windows "
                                     u"open maximized or centred, each as its rule says."_s},
            tidewright(),
            std::vector<QWidget*>{new PermissionRow({.title = u"Window control"_s,
                                                     .message = u"Lets Tidewright move windows."_s,
                                                     .action = u"Allow"_s})});
        layout = made.get();
        return made;
    });
    ASSERT_NE(layout, nullptr);
    // Width 480 and the height the layout gives for that width; the layout fills the window from
    // its corner.
    EXPECT_EQ(window.size(), QSize(480, layout->heightForWidth(480)));
    EXPECT_EQ(layout->geometry(), QRect(0, 0, 480, layout->heightForWidth(480)));
}

} // namespace
} // namespace corbel
