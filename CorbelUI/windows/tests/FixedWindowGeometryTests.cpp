#include "corbel/ui/FixedWindowGeometry.hpp"

#include "FakeDesktop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace corbel {
namespace {

using testing::screen;

TEST(ScreensInQtUnits, EachScreenShrinksByItsRatioFromItsCornerAndItsUsableAreaRoundsInward) {
    struct Case {
        const char* name;
        std::vector<tidewright::ScreenGeometry> screens;
        std::vector<QtScreenScale> qt;
        QPoint origin;
        // Each screen's frame and usable area in the kit's coordinates.
        std::vector<std::pair<QRectF, QRectF>> expected;
    };
    // A 2560x1600 screen with a 30-pixel panel along its top, as Qt gives it at 1, 1.5 and 2.
    const tidewright::ScreenGeometry paneled = screen(1, {0, 0, 2560, 1600}, {0, 30, 2560, 1570});
    const Case cases[] = {
        {"ratio 1", {paneled}, {{{0, 0, 2560, 1600}, 1}}, {}, {{{0, 0, 2560, 1600}, {0, 30, 2560, 1570}}}},
        // Qt rounds 1706.67 x 1066.67 to whole units; the far edges of the usable area round inward.
        {"ratio 1.5",
         {paneled},
         {{{0, 0, 1707, 1067}, 1.5}},
         {},
         {{{0, 0, 2560 / 1.5, 1600 / 1.5}, {0, 20, 1706, 1046}}}},
        {"ratio 2", {paneled}, {{{0, 0, 1280, 800}, 2}}, {}, {{{0, 0, 1280, 800}, {0, 15, 1280, 785}}}},
        // Side by side at 2 and 1.5: each keeps its corner, so a gap opens between them.
        {"two ratios",
         {screen(1, {0, 0, 1280, 1600}, {0, 0, 1280, 1600}),
          screen(2, {1280, 0, 1280, 1600}, {1280, 30, 1280, 1570})},
         {{{1280, 0, 853, 1067}, 1.5}, {{0, 0, 640, 800}, 2}},
         {},
         {{{0, 0, 640, 800}, {0, 0, 640, 800}}, {{1280, 0, 1280 / 1.5, 1600 / 1.5}, {1280, 20, 853, 1046}}}},
        // Struts of odd widths on every side at 2: 12.5 and 1267.5 go inward.
        {"odd struts",
         {screen(1, {0, 0, 2560, 1600}, {25, 25, 2510, 1550})},
         {{{0, 0, 1280, 800}, 2}},
         {},
         {{{0, 0, 1280, 800}, {13, 13, 1254, 774}}}},
        // The primary screen is not at the root's corner: Qt places screens in root pixels, the
        // desktop from the primary's corner, so the screen on its left has negative coordinates.
        {"primary away from the root's corner",
         {screen(1, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}),
          screen(2, {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024})},
         {{{1280, 0, 960, 540}, 2}, {{0, 0, 640, 512}, 2}},
         {1280, 0},
         {{{0, 0, 960, 540}, {0, 0, 960, 540}}, {{-1280, 0, 640, 512}, {-1280, 0, 640, 512}}}},
        // Qt has not seen the second screen yet, and still has the first one's old size: both keep
        // their device pixels.
        {"unknown to Qt",
         {screen(1, {0, 0, 2560, 1600}, {0, 30, 2560, 1570}),
          screen(2, {2560, 0, 1920, 1080}, {2560, 0, 1920, 1080})},
         {{{0, 0, 960, 540}, 2}},
         {},
         {{{0, 0, 2560, 1600}, {0, 30, 2560, 1570}}, {{2560, 0, 1920, 1080}, {2560, 0, 1920, 1080}}}},
    };
    const auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.left() - b.left()) < 1e-9 && std::abs(a.top() - b.top()) < 1e-9 &&
               std::abs(a.right() - b.right()) < 1e-9 && std::abs(a.bottom() - b.bottom()) < 1e-9;
    };
    const auto text = [](const QRectF& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (const Case& c : cases) {
        const std::vector<tidewright::ScreenGeometry> mapped = screensInQtUnits(c.screens, c.qt, c.origin);
        ASSERT_EQ(mapped.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            EXPECT_EQ(mapped[i].id(), c.screens[i].id()) << c.name;
            const QRectF frame = rectOf(mapped[i].frame());
            const QRectF usable = rectOf(mapped[i].usableArea());
            EXPECT_TRUE(near(frame, c.expected[i].first))
                << c.name << " screen " << i << " frame " << text(frame);
            EXPECT_TRUE(near(usable, c.expected[i].second))
                << c.name << " screen " << i << " usable " << text(usable);
        }
    }
}

TEST(FixedContentHeight, RoundsUpToFourAndStopsBelowTheVisibleHeight) {
    struct Case {
        double reported;
        double visibleHeight;
        double expected;
    };
    const Case cases[] = {
        {401, 1000, 404}, // rounded up
        {400, 1000, 400}, // already a multiple of 4
        {0.5, 1000, 4},   // a sliver still takes one step
        {900, 700, 636},  // capped 64 below the visible height
        {636, 700, 636},  // exactly at the cap
        {10, 50, 1},      // a screen lower than the margin leaves one point
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fixedContentHeight(c.reported, c.visibleHeight), c.expected)
            << c.reported << " on " << c.visibleHeight;
    }
}

TEST(FittedFrame, KeepsTheTopEdgeOrTheCentreAndTheHorizontalCentre) {
    const QRectF visible(0, 32, 1920, 1048);
    const QRectF current(600, 100, 560, 480);
    struct Case {
        const char* name;
        QSizeF frame;
        bool anchorsTop;
        QRectF expected;
    };
    const Case cases[] = {
        // y grows downward: keeping the top keeps minY, and the window grows toward the bottom.
        {"anchored grows down", {560, 600}, true, {600, 100, 560, 600}},
        {"anchored shrinks up", {560, 300}, true, {600, 100, 560, 300}},
        {"centred grows both ways", {560, 600}, false, {600, 40, 560, 600}},
        {"wider keeps the middle", {760, 480}, true, {500, 100, 760, 480}},
        // Growing past the bottom moves the window up rather than cutting it.
        {"anchored pushed up from the bottom", {560, 1000}, true, {600, 80, 560, 1000}},
        // Growing above the top (centred) is pushed back down under the panel.
        {"centred pushed below the panel", {560, 900}, false, {600, 32, 560, 900}},
        {"larger than the screen", {2500, 1200}, true, {0, 32, 1920, 1048}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fittedFrame(current, c.frame, visible, c.anchorsTop), c.expected) << c.name;
    }
}

TEST(FittedFrame, ClampsIntoAScreenAwayFromTheOrigin) {
    // A screen left of and above the primary one, at negative coordinates.
    const QRectF visible(-1280, -200, 1280, 1000);
    const QRectF current(-100, 700, 400, 300); // hangs over the right and bottom edges
    EXPECT_EQ(fittedFrame(current, {400, 300}, visible, true), QRectF(-400, 500, 400, 300));
}

TEST(CentredOrigin, RoundsHalvesAwayFromZeroAndDoesNotClamp) {
    struct Case {
        QSizeF frame;
        QRectF visible;
        QPointF expected;
    };
    const Case cases[] = {
        {{560, 484}, {0, 32, 1920, 1048}, {680, 314}},
        {{560, 484}, {0, 0, 1921, 1081}, {681, 299}},       // 680.5, 298.5 go up
        {{560, 485}, {-1921, 0, 1921, 1080}, {-1241, 298}}, // -1240.5 goes down; 297.5 up
        {{2000, 1200}, {0, 0, 1920, 1080}, {-40, -60}},     // overhangs on every side
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centredOrigin(c.frame, c.visible), c.expected) << c.visible.x() << "," << c.visible.y();
    }
}

TEST(ScreenChoice, APointBelongsToOneScreenAndAFrameToTheLargestOverlap) {
    const std::vector<tidewright::ScreenGeometry> screens{
        screen(1, {0, 0, 1920, 1080}, {0, 32, 1920, 1048}),
        screen(2, {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}),
        screen(3, {0, -900, 1600, 900}, {0, -900, 1600, 900}), // above the primary
    };
    EXPECT_EQ(screenContaining(screens, {1919.5, 10}), 0u);
    EXPECT_EQ(screenContaining(screens, {1920, 10}), 1u); // a shared edge goes to the right
    EXPECT_EQ(screenContaining(screens, {10, 0}), 0u);    // and to the screen below
    EXPECT_EQ(screenContaining(screens, {10, -1}), 2u);
    EXPECT_EQ(screenContaining(screens, {3000, 1030}), std::nullopt); // under the shorter screen
    EXPECT_EQ(screenContaining(screens, {10, 1080}), std::nullopt);

    EXPECT_EQ(screenOfFrame(screens, {1700, 100, 400, 300}), 0u); // 220 wide on the first
    EXPECT_EQ(screenOfFrame(screens, {1800, 100, 400, 300}), 1u); // 280 wide on the second
    EXPECT_EQ(screenOfFrame(screens, {1720, 100, 400, 300}), 0u); // a tie goes to the earlier
    EXPECT_EQ(screenOfFrame(screens, {5000, 100, 400, 300}), std::nullopt);
}

TEST(WorkedOutThroughItsScreen, QtsPositionHoldsWhenWorkedOutThroughTheScreenTheWindowIsOn) {
    // Qt keeps each screen's corner at its device pixels: a large monitor and a smaller one beside
    // it at 1.5, one monitor at 1, and two side by side at 2 and 1.5.
    const std::vector<QtScreenScale> largeAndSmall{{{0, 0, 1707, 1067}, 1.5}, {{2560, 0, 853, 683}, 1.5}};
    const std::vector<QtScreenScale> one{{{0, 0, 1920, 1080}, 1}};
    const std::vector<QtScreenScale> twoRatios{{{0, 0, 640, 800}, 2}, {{1280, 0, 853, 1067}, 1.5}};
    struct Case {
        const char* name;
        const std::vector<QtScreenScale>& screens;
        // The frame in Qt's units as worked out through the screen `through`.
        QRectF frame;
        std::size_t through;
        bool holds;
    };
    const Case cases[] = {
        {"on the smaller monitor", largeAndSmall, {2700, 100, 561, 420}, 1, true},
        // Device pixels 2780,48 842x627, wholly on the smaller monitor.
        {"on the smaller monitor, through the larger", largeAndSmall, {1853.3, 32, 561.3, 418}, 0, false},
        // Device pixels 2800,600 842x927: the centre below the smaller monitor, beside the larger.
        {"centre beside the smaller monitor", largeAndSmall, {2720, 400, 561.3, 618}, 1, true},
        {"centre beside the smaller monitor, through the larger",
         largeAndSmall,
         {1866.7, 400, 561.3, 618},
         0,
         false},
        // Device pixels 2300,900 842x927: its centre on neither, more of it on the larger.
        {"centre on neither, mostly on the larger", largeAndSmall, {1533.3, 600, 561.3, 618}, 0, true},
        {"centre on neither, mostly on the larger, through the smaller",
         largeAndSmall,
         {2386.7, 600, 561.3, 618},
         1,
         false},
        {"centre below the bottom edge", one, {1300, 800, 562, 625}, 0, true},
        {"wholly off the screen", one, {2000, 100, 562, 625}, 0, true},
        // Device pixels 1400,100 1122x1229, on the right monitor.
        {"carried to the other ratio, through the right", twoRatios, {1360, 66.7, 748, 819.3}, 1, true},
        {"carried to the other ratio, through the left", twoRatios, {700, 50, 561, 614.5}, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(workedOutThroughItsScreen(c.frame, c.through, c.screens), c.holds) << c.name;
    }
}

} // namespace
} // namespace corbel
