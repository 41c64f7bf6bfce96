// The watch that sets the desktop's looks up as the first window shows: the window is drawn in them
// from its first drawing on, the hook runs once whatever shows after, and not at all once the watch
// is gone.

#include "tidewright/program/FirstWindowWatch.hpp"

#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/testing/KitTestApplication.hpp"
#include "tidewright/presentation/TidewrightBrand.hpp"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QShowEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tidewright {
namespace {

using corbel::ColorScheme;

// A window that notes the scheme it shows in and that of each of its drawings.
class RecordingWindow final : public QWidget {
public:
    std::optional<ColorScheme> shownIn;
    std::vector<ColorScheme> drawn;

protected:
    void showEvent(QShowEvent*) override {
        if (!shownIn) {
            shownIn = corbel::schemeOf(palette());
        }
    }
    void paintEvent(QPaintEvent*) override { drawn.push_back(corbel::schemeOf(palette())); }
};

class FirstWindowWatchTest : public ::testing::Test {
protected:
    void TearDown() override {
        corbel::followDesktopScheme(std::nullopt, tidewrightBrand());
        corbel::testing::applyKitAppearance(ColorScheme::light);
    }

    // Shows the window and lets it be drawn.
    static void showAndDraw(RecordingWindow& window) {
        window.resize(80, 60);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(window.drawn.empty()) << "the window was drawn";
    }
};

TEST_F(FirstWindowWatchTest, TheFirstWindowIsDrawnInTheLooksFromItsFirstDrawingOn) {
    ASSERT_EQ(corbel::schemeOf(QGuiApplication::palette()), ColorScheme::light);
    int runs = 0;
    FirstWindowWatch watch([&] {
        ++runs;
        corbel::followDesktopScheme(ColorScheme::dark, tidewrightBrand());
    });
    RecordingWindow first;
    showAndDraw(first);
    EXPECT_EQ(runs, 1);
    // Before the window system is asked to map it: in the looks whenever its first drawing comes.
    EXPECT_EQ(first.shownIn, ColorScheme::dark);
    EXPECT_EQ(first.drawn, std::vector<ColorScheme>(first.drawn.size(), ColorScheme::dark));

    // Windows shown later, and the first shown again, find the looks set up.
    first.hide();
    RecordingWindow second;
    showAndDraw(second);
    showAndDraw(first);
    EXPECT_EQ(runs, 1);
}

TEST_F(FirstWindowWatchTest, AWatchThatIsGoneRunsNothing) {
    int runs = 0;
    {
        FirstWindowWatch watch([&] { ++runs; });
    }
    RecordingWindow window;
    showAndDraw(window);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace tidewright
