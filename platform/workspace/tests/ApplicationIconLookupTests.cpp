// Application icons as the program finds and draws them: Qt on a real X display with no desktop
// named, the icon folders taken from XDG variables that point at a fixture of real icon folders
// (a PNG theme icon, an SVG-only theme icon, a loose image in pixmaps/, a name found nowhere).

#include "platform/testing/X11TestWorld.hpp"
#include "platform/workspace/ApplicationChooserDialog.hpp"
#include "platform/workspace/ApplicationIcon.hpp"
#include "platform/xdg/BaseDirectories.hpp"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#include "IconPrinting.hpp"

namespace platform {

namespace {

const QColor red(200, 40, 40);
const QColor green(40, 160, 40);
const QColor blue(40, 40, 200);
// The drawn generic icon's outline.
const QColor grey(0x70, 0x78, 0x84);

void write(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void writeImage(const QString& path, int side, const QColor& colour) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

// The box that pixels of this colour cover within area of the image; empty when there are none.
QRect boxOf(const QImage& image, const QColor& colour, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 250 && std::abs(pixel.red() - colour.red()) < 12 &&
                std::abs(pixel.green() - colour.green()) < 12 &&
                std::abs(pixel.blue() - colour.blue()) < 12) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST(ApplicationIconLookup, EachIconIsFoundWhereItIsAndDrawnAtTheSizeOfItsPlace) {
    testing::X11TestWorld world;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const QString hicolor = data + QStringLiteral("/icons/hicolor");
    write(hicolor + QStringLiteral("/index.theme"), "[Icon Theme]\n"
                                                    "Name=Hicolor\n"
                                                    "Directories=48x48/apps,scalable/apps\n"
                                                    "\n"
                                                    "[48x48/apps]\n"
                                                    "Size=48\n"
                                                    "Context=Applications\n"
                                                    "Type=Threshold\n"
                                                    "\n"
                                                    "[scalable/apps]\n"
                                                    "MinSize=1\n"
                                                    "Size=128\n"
                                                    "MaxSize=256\n"
                                                    "Context=Applications\n"
                                                    "Type=Scalable\n");
    writeImage(hicolor + QStringLiteral("/48x48/apps/viewer.png"), 48, red);
    write(hicolor + QStringLiteral("/scalable/apps/terminal.svg"),
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
          R"(<rect width="16" height="16" fill="#28a028"/></svg>)");
    // Smaller than any place it is drawn in, as old pixmaps are.
    const QString pixmap = data + QStringLiteral("/pixmaps/manager.png");
    writeImage(pixmap, 20, blue);

    // The environment the program would read: no desktop named, so Qt's own choice of theme.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", data.toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qputenv("DISPLAY", QByteArray::fromStdString(world.display()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "ApplicationIconLookupTests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // As the composition root hands them over.
    const auto variables = xdg::BaseDirectoryVariables::fromEnvironment();
    QStringList dataFolders;
    for (const auto& folder : xdg::baseDirectories(variables).dataFolders()) {
        dataFolders.append(QString::fromStdString(folder.string()));
    }
    useIconFolders(IconFolders::of(dataFolders, QString::fromStdString(variables.home)));
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("hicolor"));

    using Source = IconChoice::Source;
    struct Case {
        InstalledApplication application;
        IconChoice choice;
        std::optional<QColor> colour; // none: the drawn generic icon
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("viewer-app"), std::nullopt, QStringLiteral("Viewer"), QStringLiteral("viewer")},
         {Source::theme, QStringLiteral("viewer")},
         red},
        {{QStringLiteral("terminal-app"), std::nullopt, QStringLiteral("Terminal"),
          QStringLiteral("terminal")},
         {Source::theme, QStringLiteral("terminal")},
         green},
        {{QStringLiteral("manager-app"), std::nullopt, QStringLiteral("Manager"), QStringLiteral("manager")},
         {Source::file, pixmap},
         blue},
        // A stock name the theme lacks: the icon the application ships under its desktop id.
        {{QStringLiteral("viewer"), std::nullopt, QStringLiteral("Image Viewer"),
          QStringLiteral("image-viewer")},
         {Source::theme, QStringLiteral("viewer")},
         red},
        {{QStringLiteral("nowhere-app"), std::nullopt, QStringLiteral("Nowhere"),
          QStringLiteral("found-nowhere")},
         {Source::generic, {}},
         std::nullopt},
    };
    auto iconOf = [](const InstalledApplication& application) {
        return applicationIcon(application.iconKey, application.desktopId);
    };

    // Each at the rule rows' 24 and the chooser's 32, and larger than any of its images.
    for (const Case& c : cases) {
        const std::string label = c.application.name.toStdString();
        EXPECT_EQ(applicationIconChoice(c.application.iconKey, c.application.desktopId), c.choice) << label;
        const QIcon icon = iconOf(c.application);
        if (c.choice.source == Source::theme) {
            // Views compare icons as objects: a theme icon looked up again is the same icon.
            EXPECT_EQ(iconOf(c.application).cacheKey(), icon.cacheKey()) << label;
        }
        for (int side : {24, 32, 64}) {
            QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::transparent);
            const QRect place(8, 8, side, side);
            {
                QPainter painter(&canvas);
                icon.paint(&painter, place);
            }
            if (c.colour) {
                EXPECT_EQ(boxOf(canvas, *c.colour, canvas.rect()), place) << label << " at " << side;
            } else {
                // The generic icon's outline spans three quarters of its side.
                EXPECT_NEAR(boxOf(canvas, grey, canvas.rect()).width(), side * 3 / 4, 1)
                    << label << " at " << side;
            }
        }
    }

    // The chooser's list: every icon in the same column, at the list's icon size.
    std::vector<InstalledApplication> applications;
    for (const Case& c : cases) {
        applications.push_back(c.application);
    }
    ApplicationChooserDialog chooser(applications, iconOf, QStringLiteral("Choose Applications"));
    chooser.dialog()->resize(400, 400);
    chooser.dialog()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser.dialog()));
    auto* list = chooser.dialog()->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    const QImage shot = list->viewport()->grab().toImage();
    const QSize iconSize = list->iconSize();
    std::optional<int> column;
    for (int row = 0; row < list->count(); ++row) {
        const Case& c = cases.at(static_cast<std::size_t>(row));
        const std::string label = c.application.name.toStdString();
        ASSERT_EQ(list->item(row)->text(), c.application.name);
        const QRect item = list->visualItemRect(list->item(row));
        const QRect box = boxOf(shot, c.colour.value_or(grey), item);
        if (c.colour) {
            EXPECT_EQ(box.size(), iconSize) << label;
            EXPECT_EQ(box.left(), column.value_or(box.left())) << label;
            column = box.left();
        } else {
            EXPECT_NEAR(box.width(), iconSize.width() * 3 / 4, 1) << label;
        }
    }
    chooser.cancel();
}

} // namespace
} // namespace platform
