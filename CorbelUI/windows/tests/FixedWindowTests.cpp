#include "corbel/ui/FixedWindow.hpp"

#include "FixedWindowContent.hpp"

#include "FakeDesktop.hpp"
#include "corbel/ui/KitEnvironment.hpp"
#include "platform/concurrency/ManualExecutor.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace corbel {
namespace {

using testing::FakePointer;
using testing::FakeScreens;
using testing::screen;

// Content whose ideal size a test sets.
class SizedContent final : public QWidget {
public:
    QSize sizeHint() const override { return ideal; }
    void setIdeal(QSize size) {
        ideal = size;
        updateGeometry();
    }
    QSize ideal{400, 300};
};

class FixedWindowTest : public ::testing::Test {
protected:
    FixedWindowTest() {
        screens->list = {
            screen(1, {0, 0, 1920, 1080}, {0, 32, 1920, 1048}),     // a panel along the top
            screen(2, {1920, 0, 1280, 1024}, {1920, 0, 1280, 700}), // a dock along the bottom
        };
        pointer->mouse = {100, 100};
    }

    std::shared_ptr<FixedWindow> make(FixedWindow::Flags flags) {
        return FixedWindow::make(flags, {&executor, screens, pointer});
    }

    // The window's outer frame in desktop coordinates.
    QRectF frameOf(const std::shared_ptr<FixedWindow>& fixed) const {
        return desktopFrameOf(*fixed->window(), *pointer);
    }

    QMargins margins(const std::shared_ptr<FixedWindow>& fixed) const {
        return fixed->window()->frameMargins();
    }

    FixedNativeWindow& show(const std::shared_ptr<FixedWindow>& fixed, std::function<void()> onClose = {},
                            ContentBuilder content = {}) {
        return fixed->show(QStringLiteral("Window"), 560, std::move(onClose), content);
    }

    // The window manager maps the window: the platform exposes it, and from then on a move of it
    // is the user's.
    void map(const std::shared_ptr<FixedWindow>& fixed) {
        QCoreApplication::processEvents();
        ASSERT_TRUE(fixed->window()->windowHandle()->isExposed());
    }

    // Reports a size and lets the main loop turn.
    void report(const std::shared_ptr<FixedWindow>& fixed, QSizeF size) {
        fixed->receiveSize(size);
        executor.runUntilIdle();
    }

    platform::ManualExecutor executor;
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
};

constexpr FixedWindow::Flags anchoredTop{
    .closesWithCommandW = true, .anchorsTop = true, .scrollsContent = false};
constexpr FixedWindow::Flags centred{
    .closesWithCommandW = true, .anchorsTop = false, .scrollsContent = false};

TEST_F(FixedWindowTest, AdoptsTheReportedSizeWithTheHeightRoundedAndCapped) {
    struct Case {
        QPointF mouse;
        QSizeF reported;
        QSize content;
    };
    const Case cases[] = {
        {{100, 100}, {560, 401}, {560, 404}},
        {{100, 100}, {560, 400}, {560, 400}},
        {{100, 100}, {480.4, 1500}, {480, 984}}, // 1048 - 64 on the first screen
        {{2000, 100}, {560, 900}, {560, 636}},   // 700 - 64 on the second
    };
    for (const Case& c : cases) {
        pointer->mouse = c.mouse;
        auto fixed = make(centred);
        show(fixed);
        report(fixed, c.reported);
        EXPECT_EQ(fixed->window()->size(), c.content) << c.reported.width() << "x" << c.reported.height();
    }
}

TEST_F(FixedWindowTest, TheFrameCountsTheDecorationsAndStaysInsideTheVisibleFrame) {
    pointer->mouse = {2000, 100};
    auto fixed = make(centred);
    show(fixed);
    const QMargins m = margins(fixed);
    ASSERT_FALSE(m.isNull()) << "the offscreen platform gives windows a frame";
    report(fixed, {560, 400});
    EXPECT_EQ(frameOf(fixed).size(), QSizeF(560 + m.left() + m.right(), 400 + m.top() + m.bottom()));

    // Wider than the second screen: the frame takes its whole visible width and sits inside it.
    report(fixed, {3000, 400});
    EXPECT_EQ(frameOf(fixed).width(), 1280);
    EXPECT_EQ(frameOf(fixed).left(), 1920);
    EXPECT_EQ(fixed->window()->width(), 1280 - m.left() - m.right());
}

TEST_F(FixedWindowTest, OpensCentredOnTheScreenUnderTheMouse) {
    struct Case {
        QPointF mouse;
        QRectF visible;
    };
    const Case cases[] = {
        {{100, 100}, {0, 32, 1920, 1048}},
        {{3000, 10}, {1920, 0, 1280, 700}},
        {{5000, 5000}, {0, 32, 1920, 1048}}, // on no screen: the primary one
    };
    for (const Case& c : cases) {
        pointer->mouse = c.mouse;
        auto fixed = make(centred);
        show(fixed);
        const QRectF frame = frameOf(fixed);
        EXPECT_EQ(frame.center().x(), c.visible.center().x()) << c.mouse.x();
        EXPECT_LE(std::abs(frame.center().y() - c.visible.center().y()), 0.5) << c.mouse.x();
    }
}

TEST_F(FixedWindowTest, PlacesInQtCoordinatesShiftedByTheDesktopOrigin) {
    // The primary screen's corner sits at (300, 200) among Qt's global coordinates.
    pointer->origin = {300, 200};
    auto fixed = make(centred);
    show(fixed);
    report(fixed, {560, 400});
    const QRectF frame = frameOf(fixed);
    EXPECT_EQ(fixed->window()->frameGeometry().topLeft(), frame.topLeft().toPoint() + QPoint(300, 200));
    EXPECT_EQ(frame.center().x(), 960);
}

// Qt scales the first screen by 2 and the second by 1.5: their usable areas, in the units Qt takes a
// window's size and position in, are (0, 16, 960, 524) and (1920, 0, 853, 466). A page taller than
// either is capped 64 below that height, lies inside it and is centred on it.
TEST_F(FixedWindowTest, OnScaledScreensATallPageIsCappedAndCentredInQtUnits) {
    pointer->scales = {{{0, 0, 960, 540}, 2}, {{1920, 0, 853, 683}, 1.5}};
    struct Case {
        QPointF mouse;
        QRectF visible;
    };
    const Case cases[] = {
        {{100, 100}, {0, 16, 960, 524}},
        {{2700, 100}, {1920, 0, 853, 466}}, // beyond the second screen's device width in Qt's units
    };
    for (const Case& c : cases) {
        pointer->mouse = c.mouse;
        auto fixed = make({.closesWithCommandW = true, .anchorsTop = true, .scrollsContent = true});
        show(fixed, {}, [] {
            auto content = std::make_unique<SizedContent>();
            content->ideal = QSize(560, 1500);
            return content;
        });
        executor.runUntilIdle();
        const QRectF frame = frameOf(fixed);
        EXPECT_EQ(fixed->window()->height(), c.visible.height() - 64) << c.mouse.x();
        EXPECT_TRUE(c.visible.contains(frame)) << c.mouse.x();
        EXPECT_LE(std::abs(frame.center().x() - c.visible.center().x()), 0.5) << c.mouse.x();
        EXPECT_LE(std::abs(frame.center().y() - c.visible.center().y()), 0.5) << c.mouse.x();
    }
}

TEST_F(FixedWindowTest, AnAnchoredWindowKeepsItsTopEdgeAndACentredOneItsCentre) {
    for (const bool anchorsTop : {true, false}) {
        auto fixed = make(anchorsTop ? anchoredTop : centred);
        show(fixed);
        report(fixed, {560, 400});
        const QRectF before = frameOf(fixed);
        report(fixed, {560, 600});
        const QRectF after = frameOf(fixed);
        EXPECT_EQ(after.height(), before.height() + 200) << anchorsTop;
        EXPECT_EQ(after.center().x(), before.center().x()) << anchorsTop;
        if (anchorsTop) {
            EXPECT_EQ(after.top(), before.top());
        } else {
            EXPECT_EQ(after.center().y(), before.center().y());
        }
    }
}

TEST_F(FixedWindowTest, ReportsInOneTurnMakeOneResizeWithTheLastSize) {
    auto fixed = make(anchoredTop);
    show(fixed);
    const int readsBefore = screens->reads;
    fixed->receiveSize({560, 300});
    fixed->receiveSize({560, 500});
    fixed->receiveSize({600, 401});
    EXPECT_TRUE(fixed->resizePending());
    EXPECT_EQ(screens->reads, readsBefore); // nothing applied before the loop turns
    executor.runUntilIdle();
    EXPECT_FALSE(fixed->resizePending());
    EXPECT_EQ(fixed->window()->size(), QSize(600, 404));
    // One resize read the screens once; the first one re-centres and reads them once more.
    EXPECT_EQ(screens->reads, readsBefore + 2);

    // The next report starts a new resize.
    report(fixed, {600, 200});
    EXPECT_EQ(fixed->window()->size(), QSize(600, 200));
}

TEST_F(FixedWindowTest, IgnoresSizesThatAreNotFiniteAndPositive) {
    auto fixed = make(anchoredTop);
    show(fixed);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const QSizeF size : {QSizeF(0, 400), QSizeF(560, -1), QSizeF(nan, 400), QSizeF(560, inf)}) {
        fixed->receiveSize(size);
        EXPECT_FALSE(fixed->contentSize().has_value()) << size.width() << "x" << size.height();
        EXPECT_FALSE(fixed->resizePending());
    }
}

TEST_F(FixedWindowTest, AnAnchoredWindowShownBeforeItsSizeIsCentredAgainAfterItsFirstResize) {
    auto fixed = make(anchoredTop);
    show(fixed);
    EXPECT_TRUE(fixed->centersAfterResize());
    report(fixed, {560, 800});
    EXPECT_FALSE(fixed->centersAfterResize());
    // Centred on the screen, not grown downward from the first placement.
    EXPECT_LE(std::abs(frameOf(fixed).center().y() - 556), 0.5);

    // Reopened with a known size: sized first, then centred once, and the next size keeps the top.
    fixed->window()->close();
    report(fixed, {560, 400});
    pointer->mouse = {2500, 300};
    show(fixed);
    EXPECT_FALSE(fixed->centersAfterResize());
    EXPECT_EQ(frameOf(fixed).center().x(), 2560);
    EXPECT_EQ(fixed->window()->height(), 400);
    const double top = frameOf(fixed).top();
    report(fixed, {560, 500});
    EXPECT_EQ(frameOf(fixed).top(), top);
}

TEST_F(FixedWindowTest, AWindowReopenedOnAnotherScreenIsCappedByThatScreen) {
    auto fixed = make(anchoredTop);
    show(fixed);
    report(fixed, {560, 1500});
    ASSERT_EQ(fixed->window()->height(), 984);
    fixed->window()->close();
    // Opened again under the mouse on the second screen, whose usable height is 700.
    pointer->mouse = {2500, 300};
    show(fixed);
    EXPECT_EQ(fixed->window()->height(), 636);
    const QRectF frame = frameOf(fixed);
    EXPECT_TRUE(QRectF(1920, 0, 1280, 700).contains(frame));
    EXPECT_LE(std::abs(frame.center().y() - 350), 0.5);
}

TEST_F(FixedWindowTest, TheCapFollowsTheWindowToAnotherScreen) {
    auto fixed = make(anchoredTop);
    show(fixed);
    report(fixed, {560, 1500});
    EXPECT_EQ(fixed->window()->height(), 984);
    map(fixed);
    // The window is dragged onto the second screen, whose usable height is 700.
    fixed->window()->move(QPoint(2000, 0));
    fixed->screenDidChange();
    EXPECT_EQ(fixed->window()->height(), 636);
}

// While the window manager reparents a window, Qt reports it where it passes (at the root's corner,
// on the first screen here) and calls that a screen change: none of it is where the window is.
TEST_F(FixedWindowTest, BeforeTheWindowIsMappedPassingPositionsNeitherMoveNorCapIt) {
    pointer->mouse = {2500, 300};
    auto fixed = make(anchoredTop);
    show(fixed);
    report(fixed, {560, 1500});
    ASSERT_EQ(fixed->window()->height(), 636);
    const QRectF placed = frameOf(fixed);

    fixed->window()->move(QPoint(0, 0));
    fixed->screenDidChange();
    report(fixed, {600, 1500});
    map(fixed);
    EXPECT_EQ(fixed->window()->size(), QSize(600, 636)) << "capped by the second screen";
    EXPECT_EQ(frameOf(fixed).top(), placed.top());
    EXPECT_EQ(frameOf(fixed).center().x(), placed.center().x());
}

TEST_F(FixedWindowTest, AScreenChangeThatKeepsTheSizeDoesNotMoveTheWindow) {
    auto fixed = make(anchoredTop);
    show(fixed);
    report(fixed, {560, 400});
    // Half off the first screen's top, where a window manager may briefly report it while mapping.
    fixed->window()->move(QPoint(-100, -200));
    const QRect frame = fixed->window()->frameGeometry();
    fixed->screenDidChange();
    EXPECT_EQ(fixed->window()->frameGeometry(), frame);
}

TEST_F(FixedWindowTest, WithoutScreensTheWindowKeepsItsFrame) {
    auto fixed = make(anchoredTop);
    show(fixed);
    report(fixed, {560, 400});
    const QRect frame = fixed->window()->frameGeometry();
    screens->refusal = tidewright::GeometryError{tidewright::GeometryError::Kind::noScreens};
    report(fixed, {560, 800});
    EXPECT_EQ(fixed->window()->frameGeometry(), frame);
}

TEST_F(FixedWindowTest, APendingResizeOfADroppedWindowEndsSilently) {
    auto fixed = make(anchoredTop);
    show(fixed);
    fixed->receiveSize({560, 400});
    fixed.reset();
    EXPECT_NO_FATAL_FAILURE(executor.runUntilIdle());
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(FixedWindowTest, ContentReportsItsSizeThroughTheEnvironment) {
    QWidget* hosted = nullptr;
    auto fixed = make(anchoredTop);
    show(fixed, {}, [&hosted] {
        auto content = std::make_unique<QWidget>();
        hosted = content.get();
        return content;
    });
    const std::optional<FixedWindowSizeReport> sizeReport = KitEnvironment::values(*hosted).fixedWindowSize;
    ASSERT_TRUE(sizeReport.has_value());
    sizeReport->report(QSizeF(560, 333));
    executor.runUntilIdle();
    EXPECT_EQ(fixed->window()->size(), QSize(560, 336));
    EXPECT_EQ(hosted->width(), 560);
}

TEST_F(FixedWindowTest, ScrollingContentIsMeasuredAndReported) {
    SizedContent* hosted = nullptr;
    auto fixed = make({.closesWithCommandW = true, .anchorsTop = true, .scrollsContent = true});
    show(fixed, {}, [&hosted] {
        auto content = std::make_unique<SizedContent>();
        content->ideal = QSize(768, 501);
        hosted = content.get();
        return content;
    });
    executor.runUntilIdle();
    EXPECT_EQ(fixed->window()->size(), QSize(768, 504));
    // A page taller than the screen: the window stops 64 below the visible height and scrolls,
    // wider by the scroll bar that now shows.
    hosted->setIdeal(QSize(768, 3000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    executor.runUntilIdle();
    const int bar = fixed->window()->findChild<QScrollArea*>()->verticalScrollBar()->sizeHint().width();
    EXPECT_EQ(fixed->window()->size(), QSize(768 + bar, 984));
}

// A tall page in a window of a 1048-high visible frame: scrolled, an edge shows above the scroll
// area, which hides nothing of the content, and the window widens by the scroll bar.
TEST_F(FixedWindowTest, ScrolledContentGetsAnEdgeAboveItThatHidesNothing) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "motion");
        SizedContent* hosted = nullptr;
        auto fixed = FixedWindow::make({.closesWithCommandW = true, .anchorsTop = true, .scrollsContent = true},
                                       {&executor, screens, pointer, [&] { return reduceMotion; }});
        show(fixed, {}, [&hosted] {
            auto content = std::make_unique<SizedContent>();
            content->ideal = QSize(560, 3000);
            hosted = content.get();
            return content;
        });
        executor.runUntilIdle();
        auto* root = fixed->window()->findChild<FixedWindowContent*>();
        ASSERT_NE(root, nullptr);
        QScrollArea& area = *root->scrollArea();
        QScrollBar& bar = *area.verticalScrollBar();
        ASSERT_GT(bar.maximum(), 0);
        executor.runUntilIdle();
        EXPECT_EQ(fixed->window()->width(), 560 + bar.sizeHint().width())
            << "the scroll bar takes no room from the content";
        EXPECT_EQ(area.viewport()->width(), 560);
        // Nothing lies over the viewport: the edge takes its own line above the scroll area.
        EXPECT_EQ(area.geometry().top(), FixedWindowContent::edgeHeight);
        EXPECT_EQ(area.viewport()->mapTo(root, QPoint()).y(), FixedWindowContent::edgeHeight);
        for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child != &area) {
                EXPECT_FALSE(child->geometry().intersects(area.geometry())) << child->metaObject()->className();
            }
        }
        EXPECT_EQ(root->edgeOpacity(), 0);

        bar.setValue(3 * bar.singleStep());
        EXPECT_TRUE(root->isScrolled());
        if (reduceMotion) {
            EXPECT_EQ(root->edgeOpacity(), 1) << "at once";
            EXPECT_NE(root->edgeFade()->state(), QAbstractAnimation::Running);
        } else {
            QVariantAnimation& fade = *root->edgeFade();
            EXPECT_EQ(fade.state(), QAbstractAnimation::Running);
            EXPECT_EQ(fade.duration(), 150);
            EXPECT_EQ(fade.easingCurve().type(), QEasingCurve::OutCubic) << "ease-out";
            fade.setCurrentTime(75);
            EXPECT_GT(root->edgeOpacity(), 0.5) << "ease-out: past half at half time";
            EXPECT_LT(root->edgeOpacity(), 1);
            fade.setCurrentTime(150);
            EXPECT_EQ(root->edgeOpacity(), 1);
        }

        bar.setValue(0);
        EXPECT_FALSE(root->isScrolled());
        if (!reduceMotion) {
            root->edgeFade()->setCurrentTime(150);
        }
        EXPECT_EQ(root->edgeOpacity(), 0) << "faded out again";

        // A page short enough to need no scroll bar gives the window back its width.
        hosted->setIdeal(QSize(560, 400));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        executor.runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        executor.runUntilIdle();
        EXPECT_EQ(bar.maximum(), 0);
        EXPECT_EQ(fixed->window()->width(), 560);
    }
}

// A page of three stacked parts, the middle one to be revealed, the last one takes the focus; each
// part as high as a test sets.
class PartsContent final : public QWidget {
public:
    PartsContent() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (QWidget** part : {&above, &target, &below}) {
            *part = new QWidget(this);
            layout->addWidget(*part);
        }
        below->setFocusPolicy(Qt::StrongFocus);
        setHeights(1500, 200, 1000);
    }
    void setHeights(int aboveHeight, int targetHeight, int belowHeight) {
        above->setFixedSize(560, aboveHeight);
        target->setFixedSize(560, targetHeight);
        below->setFixedSize(560, belowHeight);
    }
    QWidget* above = nullptr;
    QWidget* target = nullptr;
    QWidget* below = nullptr;
};

class FixedWindowRevealTest : public FixedWindowTest {
protected:
    FixedWindowRevealTest() {
        fixed = make({.closesWithCommandW = true, .anchorsTop = true, .scrollsContent = true});
        show(fixed, {}, [this] {
            auto content = std::make_unique<PartsContent>();
            page = content.get();
            return content;
        });
        root = fixed->window()->findChild<FixedWindowContent*>();
        bar = root->scrollArea()->verticalScrollBar();
    }

    // Lets the layouts and the window's resize run, as the main loop would.
    void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            executor.runUntilIdle();
        }
    }

    // The target's rows that the viewport shows, out of all of them.
    QRect targetShown() const {
        QWidget* viewport = root->scrollArea()->viewport();
        return QRect(page->target->mapTo(viewport, QPoint(0, 0)), page->target->size());
    }
    bool targetWhollyShown() const { return root->scrollArea()->viewport()->rect().contains(targetShown()); }

    std::shared_ptr<FixedWindow> fixed;
    PartsContent* page = nullptr;
    FixedWindowContent* root = nullptr;
    QScrollBar* bar = nullptr;
};

// Revealed in an open window, the whole part shows with its bottom at the window's bottom edge, and
// stays whole as the window's height follows a smaller screen and as the page above it grows; a part
// taller than the window shows its top.
TEST_F(FixedWindowRevealTest, ARevealedPartStaysWholeAsTheWindowAndThePageChange) {
    settle();
    revealInFixedWindow(*page->target);
    QWidget* viewport = root->scrollArea()->viewport();
    EXPECT_TRUE(targetWhollyShown());
    EXPECT_EQ(targetShown().bottom(), viewport->height() - 1) << "scrolled no further than needed";

    // A panel grows along the screen's bottom: the window gets shorter.
    const int before = viewport->height();
    screens->list[0] = screen(1, {0, 0, 1920, 1080}, {0, 32, 1920, 600});
    fixed->screenDidChange();
    settle();
    ASSERT_LT(viewport->height(), before) << "the window follows the screen";
    EXPECT_TRUE(targetWhollyShown()) << targetShown().bottom() << " below " << viewport->height();

    page->setHeights(1800, 200, 1000);
    settle();
    EXPECT_TRUE(targetWhollyShown()) << "pushed down by the part above";
    page->setHeights(2500, 200, 300);
    settle();
    EXPECT_TRUE(targetWhollyShown()) << "moved down in a page of the same height";

    page->setHeights(1800, 3000, 1000);
    settle();
    EXPECT_EQ(targetShown().top(), 0) << "grown too tall: its top";
    bar->setValue(0);
    revealInFixedWindow(*page->target);
    EXPECT_EQ(targetShown().top(), 0) << "revealed from above while too tall: its top";
}

TEST_F(FixedWindowRevealTest, APartAlreadyInViewStaysWhereItIs) {
    settle();
    page->setHeights(100, 200, 3000);
    settle();
    ASSERT_TRUE(targetWhollyShown());
    revealInFixedWindow(*page->target);
    EXPECT_EQ(bar->value(), 0);
}

// The user's own scrolling and closing the window end the reveal: the part is left where it is
// as the page changes afterwards.
TEST_F(FixedWindowRevealTest, ScrollingByTheUserOrClosingTheWindowEndsTheReveal) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"a scroll step", [this] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"closed", [this] { fixed->window()->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixed->show(QStringLiteral("Window"), 560, {}, {});
        page->setHeights(1500, 200, 1000);
        settle();
        revealInFixedWindow(*page->target);
        ASSERT_EQ(root->revealed(), page->target);
        c.end();
        EXPECT_EQ(root->revealed(), nullptr);
        const int value = bar->value();
        page->setHeights(2500, 200, 1000);
        settle();
        EXPECT_EQ(bar->value(), value) << "not followed after its end";
    }
}

// The user's first action in the window ends the reveal at once, whatever is left of the settling:
// a rule the user adds afterwards changes the page, and the view stays where the user has it.
TEST_F(FixedWindowRevealTest, TheUsersFirstActionInTheWindowEndsTheReveal) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"a click",
         [this] {
             QTest::mouseClick(page->target, Qt::LeftButton);
         }},
        {"a key",
         [this] {
             QTest::keyClick(page->target, Qt::Key_Space);
         }},
        // Sideways: it scrolls nothing here.
        {"a wheel",
         [this] {
             QWidget* viewport = root->scrollArea()->viewport();
             const QPointF at(viewport->rect().center());
             QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(viewport, &wheel);
         }},
        {"a focus moved by Tab",
         [this] {
             page->below->setFocus(Qt::TabFocusReason);
         }},
        {"a focus moved by the mouse",
         [this] {
             page->below->setFocus(Qt::MouseFocusReason);
         }},
    };
    QApplication::setActiveWindow(fixed->window());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->above->setFocus(Qt::OtherFocusReason);
        page->setHeights(1500, 200, 1000);
        settle();
        bar->setValue(0);
        revealInFixedWindow(*page->target);
        ASSERT_EQ(root->revealed(), page->target);
        c.act();
        EXPECT_EQ(root->revealed(), nullptr);
        const int value = bar->value();
        page->setHeights(1700, 200, 1000);
        settle();
        EXPECT_EQ(bar->value(), value) << "the view stays where the user has it";
    }
}

// While the window settles, the part is followed, through the window's own activation and a click
// in another window; once the window has held its size for a while the reveal ends by itself, and
// a later change of the page leaves the view where it is.
TEST_F(FixedWindowRevealTest, TheRevealHoldsWhileTheWindowSettlesAndEndsOnceSettled) {
    settle();
    revealInFixedWindow(*page->target);
    QApplication::setActiveWindow(fixed->window());
    ASSERT_NE(fixed->window()->focusWidget(), nullptr) << "the activation gave a focus";
    QWidget other;
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    page->setHeights(1800, 200, 1000);
    settle();
    ASSERT_EQ(root->revealed(), page->target);
    EXPECT_TRUE(targetWhollyShown()) << "followed while settling";

    // Only time passes; the main loop runs.
    EXPECT_TRUE(QTest::qWaitFor([this] { return root->revealed() == nullptr; }, 10000))
        << "the reveal ends once the window has settled";
    const int value = bar->value();
    page->setHeights(2100, 200, 1000);
    settle();
    EXPECT_EQ(bar->value(), value) << "not followed once settled";
}

// Keyboard rules: the window must be active for its shortcuts.
class FixedWindowKeysTest : public FixedWindowTest {
protected:
    FixedNativeWindow& showActive(const std::shared_ptr<FixedWindow>& fixed, ContentBuilder content = {}) {
        FixedNativeWindow& window = show(
            fixed, [this] { ++closes; }, std::move(content));
        QApplication::setActiveWindow(&window);
        return window;
    }
    // A window whose content is a text field, with the focus in the field.
    FixedNativeWindow& showEditing(const std::shared_ptr<FixedWindow>& fixed) {
        FixedNativeWindow& window = showActive(fixed, [this] {
            auto content = std::make_unique<QWidget>();
            field = new QLineEdit(content.get());
            return content;
        });
        field->setFocus();
        return window;
    }
    int closes = 0;
    QLineEdit* field = nullptr;
};

TEST_F(FixedWindowKeysTest, ControlWClosesOnlyWithExactlyControlAndOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool closesWithCommandW;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"control", true, Qt::ControlModifier, true},
        {"control shift", true, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"control alt", true, Qt::ControlModifier | Qt::AltModifier, false},
        {"plain w", true, Qt::NoModifier, false},
        {"not asked", false, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        closes = 0;
        auto fixed =
            make({.closesWithCommandW = c.closesWithCommandW, .anchorsTop = true, .scrollsContent = false});
        FixedNativeWindow& window = showActive(fixed);
        QTest::keyClick(&window, Qt::Key_W, c.modifiers);
        EXPECT_EQ(closes, c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(window.isVisible(), !c.closes) << c.name;
    }
}

TEST_F(FixedWindowKeysTest, EscapeEndsAnEditFirstAndClosesNext) {
    auto fixed = make(anchoredTop);
    FixedNativeWindow& window = showEditing(fixed);
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closes, 0);

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closes, 1);
}

TEST_F(FixedWindowKeysTest, ControlWWhileEditingEndsTheEditAndCloses) {
    auto fixed = make(anchoredTop);
    FixedNativeWindow& window = showEditing(fixed);
    QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(closes, 1);
}

TEST_F(FixedWindowKeysTest, ClosingHidesAndTheNextShowBringsBackTheSameWindow) {
    int builds = 0;
    auto fixed = make(anchoredTop);
    auto build = [&builds] {
        ++builds;
        return std::make_unique<QWidget>();
    };
    FixedNativeWindow& first = fixed->show(QStringLiteral("First"), 560, {}, build);
    first.close();
    int laterCloses = 0;
    FixedNativeWindow& second = fixed->show(
        QStringLiteral("Second"), 768, [&laterCloses] { ++laterCloses; }, build);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("First"));
    EXPECT_EQ(second.width(), 560);
    second.close();
    EXPECT_EQ(laterCloses, 1); // the callback of the latest show
}

} // namespace
} // namespace corbel
