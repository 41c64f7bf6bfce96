// The chooser as the program opens it on a scaled X display: Xft.dpi in the display's resources,
// which Qt turns into a ratio of dpi / 96, and the height the screen leaves the dialog.

#include "platform/testing/X11TestWorld.hpp"
#include "platform/workspace/ApplicationChooserDialog.hpp"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "ChooserRows.hpp"

namespace platform {
namespace {

struct Scaling {
    const char* name;
    int width;
    int height;
    int dpi;
    int count; // the long names first, then short ones
    // Whether the list scrolls: more names than its most rows, or a height the screen caps.
    bool scrolls;
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
    *out << scaling.name;
}

const Scaling scalings[] = {
    // At 1.5 the window comes out a unit narrower and shorter than the layout asks: ten rows still
    // fit, with no bar; twenty scroll.
    {"Dpi144TenNames", 2560, 1600, 144, 10, false},
    {"Dpi144TwentyNames", 2560, 1600, 144, 20, true},
    // At 2 a 1080-pixel screen leaves the dialog fewer than twelve rows.
    {"Dpi192TwelveNamesCapped", 1920, 1080, 192, 12, true},
};

class LiveApplicationChooserTest : public ::testing::TestWithParam<Scaling> {};

// Every process runs one case (CTest runs each on its own), so Qt reads this case's Xft.dpi when
// the application starts.
TEST_P(LiveApplicationChooserTest, OpensShowingEveryNameWholeWithoutScrollingSideways) {
    const Scaling& scaling = GetParam();
    testing::X11TestWorld world({.width = scaling.width, .height = scaling.height});
    const std::string resources =
        "echo 'Xft.dpi: " + std::to_string(scaling.dpi) + "' | DISPLAY=" + world.display() + " xrdb -merge";
    ASSERT_EQ(std::system(resources.c_str()), 0) << resources;
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("DISPLAY", QByteArray::fromStdString(world.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "LiveApplicationChooserTests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), scaling.dpi / 96.0);

    const std::vector<QString> longNames = {QStringLiteral("ImageMagick (color depth=q16)"),
                                            QStringLiteral("Openbox Configuration Manager")};
    const std::vector<InstalledApplication> applications =
        applicationsNamed(longNames, scaling.count, QStringLiteral("Application %1"));
    QPixmap square(32, 32);
    square.fill(Qt::darkCyan);
    ApplicationChooserDialog chooser(
        applications, [icon = QIcon(square)](const InstalledApplication&) { return icon; },
        QStringLiteral("Choose Applications"));
    int answers = 0;
    chooser.begin([&answers](const ApplicationChooser::Answer&) { ++answers; });
    QDialog& dialog = *chooser.dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto& list = *dialog.findChild<QListWidget*>();
    list.doItemsLayout(); // the list lays its rows out on a later turn otherwise

    EXPECT_TRUE(screen->availableGeometry().contains(dialog.geometry()))
        << dialog.width() << "x" << dialog.height() << " on " << screen->availableGeometry().width() << "x"
        << screen->availableGeometry().height();
    EXPECT_EQ(list.verticalScrollBar()->isVisible(), scaling.scrolls) << "in " << list.viewport()->height();
    const std::vector<std::string> faults = namesNotWhole(list);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << " at " << dialog.width() << "x"
                                << dialog.height() << ", the layout asking " << dialog.sizeHint().width()
                                << "x" << dialog.sizeHint().height();
    chooser.cancel();
    EXPECT_EQ(answers, 1);
}

INSTANTIATE_TEST_SUITE_P(Scalings, LiveApplicationChooserTest, ::testing::ValuesIn(scalings),
                         [](const ::testing::TestParamInfo<Scaling>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace platform
