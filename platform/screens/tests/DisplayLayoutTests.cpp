/*
 * Exercises the pure layout functions without an X server. The parametrized struts cases run
 * `visibleArea` on two unequal monitors under one root. The work-area cases pass `visibleArea`'s
 * result straight into `usableArea`, as `screensOf` does. Plain tests cover `strutOf`,
 * `workAreaOf`, `workAreaReservesMore` and the order and bottom-left frames of `screensOf`. The
 * `PrintTo` overloads make gtest print rectangles readably when an expectation fails.
 */
#include "DisplayLayout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform::x11 {
// gtest finds `PrintTo` by argument-dependent lookup, so each overload must sit in the namespace
// of the type it prints.
inline void PrintTo(const PixelRect& r, std::ostream* out) {
    *out << '(' << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}
} // namespace platform::x11

namespace platform {
inline void PrintTo(const ScreenRect& r, std::ostream* out) {
    *out << '(' << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}
} // namespace platform

namespace platform::screens {
namespace {

using x11::PixelRect;

// The largest 32-bit value, which is also the end that `strutOf` gives a whole-edge strut's
// ranges.
constexpr std::uint32_t huge = std::numeric_limits<std::uint32_t>::max();

// Two monitors side by side under a 3840 x 1200 root: a tall one on the left and a shorter one on
// the right, flush with the top.
const x11::PixelSize root{3840, 1200};
const PixelRect left{0, 0, 1920, 1200};
// The right monitor ends at row 1080, so the root's bottom 120 rows under it belong to no monitor;
// a bottom strut under 120 pixels deep never reaches it.
const PixelRect right{1920, 0, 1920, 1080};

// Each helper sets one side's width and its inclusive range and leaves every other field zero; a
// zero width reserves nothing.
Strut bottom(std::uint32_t width, std::uint32_t startX, std::uint32_t endX) {
    return Strut{.bottom = width, .bottomStartX = startX, .bottomEndX = endX};
}
Strut leftSide(std::uint32_t width, std::uint32_t startY, std::uint32_t endY) {
    return Strut{.left = width, .leftStartY = startY, .leftEndY = endY};
}
Strut rightSide(std::uint32_t width, std::uint32_t startY, std::uint32_t endY) {
    return Strut{.right = width, .rightStartY = startY, .rightEndY = endY};
}
Strut topSide(std::uint32_t width, std::uint32_t startX, std::uint32_t endX) {
    return Strut{.top = width, .topStartX = startX, .topEndX = endX};
}
// The old form: along the whole edge.
Strut wholeEdges(std::uint32_t l, std::uint32_t r, std::uint32_t t, std::uint32_t b) {
    // Four values always yield a strut, so the optional is never empty here.
    return *strutOf({}, {l, r, t, b});
}

// `name` becomes the test's name through the lambda at the end of the instantiation, so it must
// stay a plain identifier.
struct AreaCase {
    std::string name;
    std::vector<Strut> struts;
    PixelRect expectedLeft;
    PixelRect expectedRight;
};

class VisibleAreaCases : public ::testing::TestWithParam<AreaCase> {};

// Both monitors see the same struts, so each case also checks that a strut along one monitor
// leaves the other alone.
TEST_P(VisibleAreaCases, OnlyTheStrutsAlongAMonitorShrinkIt) {
    const AreaCase& c = GetParam();
    EXPECT_EQ(visibleArea(left, root, c.struts), c.expectedLeft);
    EXPECT_EQ(visibleArea(right, root, c.struts), c.expectedRight);
}

// In "ALeftPanelOnTheRightMonitor" the edge at x 1970 is not inside [0, 1920) but is inside [1920,
// 3840), giving width 3840 − 1970 = 1870. In "OppositeStrutsThatCross" the left monitor gets low
// 1000 and high 3840 − 2940 = 900; since they cross, x falls back to the monitor while the top
// strut still sets y to 30. In "OppositeStrutsThatMeet" both edges land at 1000, which also counts
// as crossing.
INSTANTIATE_TEST_SUITE_P(
    DisplayLayout, VisibleAreaCases,
    ::testing::Values(
        AreaCase{"NoStruts", {}, left, right},
        // A 30-pixel panel at the bottom of the shorter monitor reaches 150 up from the root's edge.
        AreaCase{"APanelAlongTheShorterMonitor", {bottom(150, 1920, 3839)}, left, {1920, 0, 1920, 1050}},
        // Along the whole bottom edge, but it ends below the shorter monitor.
        AreaCase{
            "AWholeEdgeStrutBelowTheShorterMonitor", {wholeEdges(0, 0, 0, 30)}, {0, 0, 1920, 1170}, right},
        AreaCase{
            "ARangeEndingOnTheLastColumnOfTheLeftMonitor", {bottom(150, 0, 1919)}, {0, 0, 1920, 1050}, right},
        AreaCase{"ARangeReachingOneColumnIntoTheRightMonitor",
                 {bottom(150, 0, 1920)},
                 {0, 0, 1920, 1050},
                 {1920, 0, 1920, 1050}},
        // A left panel on the right monitor covers the whole left monitor: it lies along the right one only.
        AreaCase{"ALeftPanelOnTheRightMonitor", {leftSide(1970, 0, 1079)}, left, {1970, 0, 1870, 1080}},
        AreaCase{"ARightPanel", {rightSide(60, 0, 1199)}, left, {1920, 0, 1860, 1080}},
        AreaCase{"ATopPanelOnTheLeftMonitor", {topSide(25, 0, 1919)}, {0, 25, 1920, 1175}, right},
        AreaCase{"TheWidestStrutOfASideWins",
                 {bottom(150, 1920, 3839), bottom(200, 2000, 2100), bottom(100, 1920, 3839)},
                 left,
                 {1920, 0, 1920, 1000}},
        AreaCase{"StrutsOnEverySide",
                 {wholeEdges(20, 30, 40, 0), bottom(170, 1920, 3839)},
                 {20, 40, 1900, 1160},
                 {1920, 40, 1890, 990}},
        // What any window may write: none of it leaves a monitor or empties it.
        AreaCase{"AZeroWidthReservesNothing", {leftSide(0, 0, huge), rightSide(0, 0, huge)}, left, right},
        AreaCase{"ARangeThatEndsBeforeItStarts", {bottom(150, 3000, 2000)}, left, right},
        AreaCase{
            "AStrutAcrossTheWholeMonitor", {leftSide(5000, 0, huge), topSide(1200, 0, huge)}, left, right},
        AreaCase{"TheLargestValues",
                 {Strut{huge, huge, huge, huge, 0, huge, 0, huge, 0, huge, 0, huge}},
                 left,
                 right},
        AreaCase{"ARangeFarOffEveryMonitor", {bottom(150, 100000, huge)}, left, right},
        AreaCase{"OppositeStrutsThatCross",
                 {leftSide(1000, 0, 1199), rightSide(2940, 0, 1199), topSide(30, 0, 1919)},
                 {0, 30, 1920, 1170},
                 right},
        AreaCase{"OppositeStrutsThatMeet", {leftSide(1000, 0, 1199), rightSide(2840, 0, 1199)}, left, right}),
    [](const auto& info) { return info.param.name; });

// A side counts only when its edge lies strictly inside the monitor's rows or columns, and the
// strut's range must touch them.
TEST(DisplayLayout, AMonitorAwayFromTheRootsCornerCountsFromTheRootsEdges) {
    // 100 pixels down from the root's top, 400 short of its right edge.
    const PixelRect monitor{1920, 100, 1520, 900};
    // The edge at 130 lies inside rows (100, 1000), so the height is 1000 − 130 = 870.
    EXPECT_EQ(visibleArea(monitor, root, std::vector{topSide(130, 1920, 3439)}),
              (PixelRect{1920, 130, 1520, 870}));
    // An edge at 100 coincides with the monitor's top and is not strictly inside, so nothing is
    // reserved.
    EXPECT_EQ(visibleArea(monitor, root, std::vector{topSide(100, 1920, 3439)}), monitor);
    // The right edge is 3840 − 450 = 3390, which is inside columns (1920, 3440), giving width
    // 1470.
    EXPECT_EQ(visibleArea(monitor, root, std::vector{rightSide(450, 100, 999)}),
              (PixelRect{1920, 100, 1470, 900}));
    // Rows 0 to 99 end just above the monitor's first row 100, so the strut does not lie along it.
    EXPECT_EQ(visibleArea(monitor, root, std::vector{rightSide(450, 0, 99)}), monitor);
}

// Eleven partial values are too few, so the full values are used along the whole edge; three full
// values give nothing.
TEST(DisplayLayout, ThePartialStrutWinsOverTheWholeEdgeOne) {
    const std::vector<std::uint32_t> partial{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<std::uint32_t> full{20, 30, 40, 50};
    EXPECT_EQ(strutOf(partial, full), (Strut{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(strutOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, full),
              (Strut{20, 30, 40, 50, 0, huge, 0, huge, 0, huge, 0, huge}));
    EXPECT_EQ(strutOf({}, {20, 30, 40}), std::nullopt);
}

// The window manager's own panels reserve their space through the work area alone. Two monitors
// of the same height side by side under a 3840 x 1080 root, so one work area's bottom edge lies
// along both; the struts leave the monitors whole unless a case says otherwise.
struct WorkAreaCase {
    // Each case gives the work area, the panel rectangles, and the struts that shape the visible
    // areas first.
    std::string name;
    std::optional<PixelRect> workArea;
    std::vector<PixelRect> panels;
    std::vector<Strut> struts;
    PixelRect expectedLeft;
    PixelRect expectedRight;
};

class UsableAreaCases : public ::testing::TestWithParam<WorkAreaCase> {};

// Each monitor is checked separately, so a strip of the shared work area must find its own panel
// on that monitor.
TEST_P(UsableAreaCases, TheWorkAreaShrinksOnlyTheMonitorsItsPanelsLieAlong) {
    const WorkAreaCase& c = GetParam();
    const x11::PixelSize wide{3840, 1080};
    const PixelRect first{0, 0, 1920, 1080};
    const PixelRect second{1920, 0, 1920, 1080};
    EXPECT_EQ(usableArea(first, visibleArea(first, wide, c.struts), c.workArea, c.panels), c.expectedLeft);
    EXPECT_EQ(usableArea(second, visibleArea(second, wide, c.struts), c.workArea, c.panels), c.expectedRight);
}

// In "AToolbarOnTheLeftMonitor" the work area's bottom 1060 gives each monitor a bottom strip of
// 20 rows. The toolbar fills the left strip and runs 1920 columns, more than half of 1920, so the
// left monitor shrinks. The toolbar does not intersect the right monitor at all, so the right one
// keeps 1080. In "APanelAlongTheRightEdge" the panel is only 600 tall, but 2 × 600 > 1080 still
// counts. The short-of-the-edge cases fail the fill test: y 1052 is not the strip's 1050, and a
// height of 20 is not the strip's 30.
INSTANTIATE_TEST_SUITE_P(
    DisplayLayout, UsableAreaCases,
    ::testing::Values(
        WorkAreaCase{"NoWorkArea", std::nullopt, {{0, 1060, 1920, 20}}, {}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
        WorkAreaCase{"TheWholeRoot", PixelRect{0, 0, 3840, 1080}, {}, {}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
        // fluxbox's toolbar along the bottom of the left monitor: the right one keeps its height.
        WorkAreaCase{"AToolbarOnTheLeftMonitor",
                     PixelRect{0, 0, 3840, 1060},
                     {{0, 1060, 1920, 20}},
                     {},
                     {0, 0, 1920, 1060},
                     {1920, 0, 1920, 1080}},
        WorkAreaCase{"ATaskbarAcrossBoth",
                     PixelRect{0, 0, 3840, 1054},
                     {{0, 1054, 3840, 26}},
                     {},
                     {0, 0, 1920, 1054},
                     {1920, 0, 1920, 1054}},
        WorkAreaCase{"APanelAtTheTopOfTheRightMonitor",
                     PixelRect{0, 24, 3840, 1056},
                     {{1920, 0, 1920, 24}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 24, 1920, 1056}},
        WorkAreaCase{"APanelAlongTheLeftEdge",
                     PixelRect{48, 0, 3792, 1080},
                     {{0, 0, 48, 1080}},
                     {},
                     {48, 0, 1872, 1080},
                     {1920, 0, 1920, 1080}},
        WorkAreaCase{"APanelAlongTheRightEdge",
                     PixelRect{0, 0, 3790, 1080},
                     {{3790, 100, 50, 600}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1870, 1080}},
        // A work area that the struts explain already reserves nothing more.
        WorkAreaCase{"WhatTheStrutsReserveAlready",
                     PixelRect{0, 0, 3840, 1040},
                     {{0, 1060, 1920, 20}},
                     {bottom(40, 0, 3839)},
                     {0, 0, 1920, 1040},
                     {1920, 0, 1920, 1040}},
        WorkAreaCase{"MoreThanTheStrutsOnOneMonitor",
                     PixelRect{0, 0, 3840, 1020},
                     {{0, 1020, 1920, 20}},
                     {bottom(40, 0, 3839)},
                     {0, 0, 1920, 1020},
                     {1920, 0, 1920, 1040}},
        // Windows that are no panel of that strip: nothing shows there, or something reaches out of it.
        WorkAreaCase{"NoPanel", PixelRect{0, 0, 3840, 1060}, {}, {}, {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}},
        WorkAreaCase{"AMenuReachingOutOfTheStrip",
                     PixelRect{0, 0, 3840, 1060},
                     {{400, 700, 300, 380}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}},
        // openbox's one work area keeps a panel on the right monitor clear on both; what pops up
        // in the left one's strip does not lie along its edge, fill the strip or run along the side.
        WorkAreaCase{"ATooltipInTheStripOfAMonitorWithoutPanel",
                     PixelRect{0, 30, 3840, 1050},
                     {{800, 4, 300, 22}},
                     {topSide(30, 1920, 3839)},
                     {0, 0, 1920, 1080},
                     {1920, 30, 1920, 1050}},
        WorkAreaCase{"ANoticeFillingTheStripAlongAShortStretch",
                     PixelRect{0, 30, 3840, 1050},
                     {{1500, 0, 420, 30}},
                     {topSide(30, 1920, 3839)},
                     {0, 0, 1920, 1080},
                     {1920, 30, 1920, 1050}},
        WorkAreaCase{"AWideWindowTwoPixelsShortOfTheWorkAreasEdge",
                     PixelRect{0, 0, 3840, 1050},
                     {{0, 1052, 1920, 28}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}},
        WorkAreaCase{"AWideWindowShortOfTheWorkAreasEdge",
                     PixelRect{0, 0, 3840, 1050},
                     {{0, 1060, 1920, 20}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}},
        WorkAreaCase{"AWideWindowFromTheWorkAreasEdgeShortOfTheSide",
                     PixelRect{0, 0, 3840, 1050},
                     {{0, 1050, 1920, 20}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}},
        WorkAreaCase{"APanelOffEveryMonitor",
                     PixelRect{0, 0, 3840, 1060},
                     {{5000, 1060, 100, 20}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}},
        // An edge on or beyond a monitor's side reserves nothing of it.
        WorkAreaCase{"AnEdgeOnTheMonitorsSide",
                     PixelRect{1920, 0, 1920, 1080},
                     {{0, 0, 1920, 1080}},
                     {},
                     {0, 0, 1920, 1080},
                     {1920, 0, 1920, 1080}}),
    [](const auto& info) { return info.param.name; });

// With no current desktop, desktop 0 is used. Desktop 2 needs eight values beyond the first eight.
// Three values hold no desktop, and a zero width or a value over 32767 gives nothing.
TEST(DisplayLayout, TheWorkAreaIsTheCurrentDesktopsAndOnlyARealRectangle) {
    const std::vector<std::uint32_t> two{0, 0, 1920, 1060, 0, 20, 1920, 1060};
    EXPECT_EQ(workAreaOf(two, {}), (PixelRect{0, 0, 1920, 1060}));
    EXPECT_EQ(workAreaOf(two, {1}), (PixelRect{0, 20, 1920, 1060}));
    EXPECT_EQ(workAreaOf(two, {2}), std::nullopt);
    EXPECT_EQ(workAreaOf({0, 0, 1920}, {}), std::nullopt);
    EXPECT_EQ(workAreaOf({0, 0, 0, 1060}, {}), std::nullopt);
    EXPECT_EQ(workAreaOf({huge, 0, 1920, 1060}, {}), std::nullopt);
    EXPECT_EQ(workAreaOf({0, 0, 1920, huge}, {}), std::nullopt);
}

// Without a work area nothing is reserved. At 1040 the work area's edge matches the visible bottom
// the strut leaves and is not strictly inside it. At 1020 it lies inside, so the panels matter.
TEST(DisplayLayout, ThePanelsAreReadOnlyWhenTheWorkAreaReservesMoreThanTheStruts) {
    DisplayReading reading{.root = 1, .rootSize = {1920, 1080}, .struts = {bottom(40, 0, 1919)}};
    EXPECT_FALSE(workAreaReservesMore(reading));
    reading.workArea = PixelRect{0, 0, 1920, 1040};
    EXPECT_FALSE(workAreaReservesMore(reading));
    reading.workArea = PixelRect{0, 0, 1920, 1020};
    EXPECT_TRUE(workAreaReservesMore(reading));
    reading.panels = {{0, 1020, 1920, 20}};
    // The usable area is 1020 tall from the top of a 1080-row monitor, so measured up from the
    // bottom it starts at 1080 − 1020 = 60.
    EXPECT_EQ(screensOf(reading).at(0).visibleFrame, (ScreenRect{0, 60, 1920, 1020}));
}

// Builds an expected screen with `number` as its screen-number entry, which `screensOf` fills from
// the monitor's name.
Screen screenOf(std::uint32_t number, ScreenRect frame, ScreenRect visible) {
    return {frame, visible, {{screenNumberKey, number}}};
}

// The primary, third in server order, is rotated to the front while the others keep their relative
// order.
TEST(DisplayLayout, ThePrimaryComesFirstAndTheOthersKeepTheServersOrder) {
    DisplayReading reading{.monitors = {{.name = 11, .primary = false, .area = {0, 0, 1000, 800}},
                                        {.name = 12, .primary = false, .area = {1000, 0, 1000, 800}},
                                        {.name = 13, .primary = true, .area = {2000, 0, 1000, 800}},
                                        {.name = 14, .primary = false, .area = {3000, 0, 1000, 800}}},
                           .root = 99,
                           .rootSize = {4000, 800}};
    std::vector<std::uint32_t> order;
    for (const Screen& screen : screensOf(reading))
        order.push_back(std::get<std::uint32_t>(screen.deviceDescription.at(screenNumberKey)));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{13, 11, 12, 14}));

    // With no primary flagged, the rotation is skipped and the server's order stands.
    reading.monitors[2].primary = false;
    order.clear();
    for (const Screen& screen : screensOf(reading))
        order.push_back(std::get<std::uint32_t>(screen.deviceDescription.at(screenNumberKey)));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{11, 12, 13, 14}));
}

// The strut's edge is 1200 − 240 = 960, inside the primary's rows (100, 1000), so its visible
// height is 860. The expected frames put the primary's top-left at 0, 0, and `bottomLeft` uses the
// primary's height of 900. The visible y is then 900 − 860 = 40. The other monitor's top is 0 −
// 100 = −100, so its y is 900 − (−100 + 1200) = −200.
TEST(DisplayLayout, FramesAreShiftedToThePrimaryAndMeasuredUpFromItsBottom) {
    // The primary sits right of and 100 below the other monitor's top; a bottom panel of 40 on it.
    DisplayReading reading{.monitors = {{.name = 21, .primary = false, .area = {0, 0, 1920, 1200}},
                                        {.name = 22, .primary = true, .area = {1920, 100, 1600, 900}}},
                           .root = 99,
                           .rootSize = {3520, 1200},
                           .struts = {bottom(240, 1920, 3519)}};
    EXPECT_EQ(screensOf(reading),
              (std::vector{screenOf(22, {0, 0, 1600, 900}, {0, 40, 1600, 860}),
                           screenOf(21, {-1920, -200, 1920, 1200}, {-1920, -200, 1920, 1200})}));
}

// With no monitors, the whole root becomes one primary monitor named by the root's id. Its top
// strut of 24 leaves 1000 rows, and 1024 − (24 + 1000) puts them at y 0.
TEST(DisplayLayout, WithoutMonitorsTheRootIsTheOneScreen) {
    DisplayReading reading{.root = 0x2a0, .rootSize = {1280, 1024}, .struts = {wholeEdges(0, 0, 24, 0)}};
    EXPECT_EQ(screensOf(reading), (std::vector{screenOf(0x2a0, {0, 0, 1280, 1024}, {0, 0, 1280, 1000})}));
}

} // namespace
} // namespace platform::screens
