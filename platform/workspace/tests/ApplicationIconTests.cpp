/*
 * Checks how an application's icon is chosen and drawn, without a display. chooseIcon is driven
 * through IconSources, a pair of stub callables: one says whether a name is in the theme, the
 * other returns a pixmap path or an empty string. The cases pin the order of lookups: an existing
 * file, then the key in the theme or the pixmaps, then the desktop id, then the generic name or
 * Source::generic. IconFolders::of is checked as a pure mapping from data folders and home.
 * iconFor and applicationIcon are checked by painting into images and measuring the opaque pixels.
 */
#include "platform/workspace/ApplicationIcon.hpp"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "IconPrinting.hpp"

namespace platform {

namespace {

TEST(ApplicationIconTests, FileThenNameInThemeOrPixmapsThenDesktopIdThenGeneric) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("editor.png"));
    // An existing file as key is taken as it stands, before any lookup by name.
    QImage(8, 8, QImage::Format_ARGB32).save(file);

    const QString generic = QStringLiteral("application-x-executable");
    // "both" is in the pixmaps too, so its case shows which of the two is asked first.
    const std::set<QString> theme{QStringLiteral("editor"), QStringLiteral("both"), QStringLiteral("viewer")};
    const std::map<QString, QString> pixmaps{{QStringLiteral("manager"), QStringLiteral("/p/manager.png")},
                                             {QStringLiteral("both"), QStringLiteral("/p/both.png")},
                                             {QStringLiteral("player"), QStringLiteral("/p/player.xpm")}};
    // withGeneric decides whether the stub theme also answers for the generic name. With it, a
    // failed lookup ends in {theme, generic}; without it, in {generic, empty}.
    auto sources = [&](bool withGeneric) {
        return IconSources{[&theme, &generic, withGeneric](const QString& name) {
                               return theme.contains(name) || (withGeneric && name == generic);
                           },
                           [&pixmaps](const QString& name) {
                               auto found = pixmaps.find(name);
                               return found == pixmaps.end() ? QString() : found->second;
                           }};
    };
    using Source = IconChoice::Source;
    struct Case {
        QString key;
        QString desktopId;
        bool withGeneric;
        IconChoice choice;
    };
    const std::vector<Case> cases = {
        {file, QStringLiteral("viewer"), true, {Source::file, file}},
        {QStringLiteral("editor"), QStringLiteral("viewer"), true, {Source::theme, QStringLiteral("editor")}},
        {QStringLiteral("manager"),
         QStringLiteral("viewer"),
         true,
         {Source::file, QStringLiteral("/p/manager.png")}},
        // The theme comes before the pixmaps.
        {QStringLiteral("both"), {}, true, {Source::theme, QStringLiteral("both")}},
        // A key found nowhere: the desktop id, in the theme or the pixmaps.
        {QStringLiteral("image-viewer"),
         QStringLiteral("viewer"),
         true,
         {Source::theme, QStringLiteral("viewer")}},
        {QStringLiteral("audio-player"),
         QStringLiteral("player"),
         true,
         {Source::file, QStringLiteral("/p/player.xpm")}},
        {QString(), QStringLiteral("editor"), true, {Source::theme, QStringLiteral("editor")}},
        // An absolute path is never looked up by name, though the desktop id still is.
        {QStringLiteral("/nonexistent/editor"), {}, true, {Source::theme, generic}},
        {QStringLiteral("/nonexistent/editor"),
         QStringLiteral("viewer"),
         true,
         {Source::theme, QStringLiteral("viewer")}},
        {QStringLiteral("missing"), QStringLiteral("unknown"), true, {Source::theme, generic}},
        {QString(), QString(), true, {Source::theme, generic}},
        {QStringLiteral("missing"), QStringLiteral("unknown"), false, {Source::generic, {}}},
        {QString(), QString(), false, {Source::generic, {}}},
    };
    // Each case builds fresh sources, and the key and desktop id name the case that fails.
    for (const Case& c : cases) {
        EXPECT_EQ(chooseIcon(c.key, c.desktopId, sources(c.withGeneric)), c.choice)
            << c.key.toStdString() << " / " << c.desktopId.toStdString();
    }
}

// Per the cases, the icons list is ~/.icons first when a home is given, then <folder>/icons for
// each data folder. The pixmaps list is <folder>/pixmaps for each, with /usr/share/pixmaps added
// at the end only when the data folders lack it.
TEST(ApplicationIconTests, FoldersFollowTheDataFoldersWithTheSystemPixmapsLast) {
    struct Case {
        QStringList dataFolders;
        QString home;
        IconFolders folders;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("/h/.local/share"), QStringLiteral("/usr/local/share")},
         QStringLiteral("/h"),
         {{QStringLiteral("/h/.icons"), QStringLiteral("/h/.local/share/icons"),
           QStringLiteral("/usr/local/share/icons")},
          {QStringLiteral("/h/.local/share/pixmaps"), QStringLiteral("/usr/local/share/pixmaps"),
           QStringLiteral("/usr/share/pixmaps")}}},
        // /usr/share keeps its place among the data folders; no home, no ~/.icons.
        {{QStringLiteral("/usr/share"), QStringLiteral("/opt/share")},
         QString(),
         {{QStringLiteral("/usr/share/icons"), QStringLiteral("/opt/share/icons")},
          {QStringLiteral("/usr/share/pixmaps"), QStringLiteral("/opt/share/pixmaps")}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IconFolders::of(c.dataFolders, c.home), c.folders)
            << c.dataFolders.join(QLatin1Char(':')).toStdString();
    }
}

// The box that the icon's opaque pixels cover when it is painted into rect on a larger clear image
// of this device-pixel ratio, in logical pixels.
QRect paintedBox(const QIcon& icon, const QRect& rect, qreal ratio) {
    // The image is 96×96 logical pixels and ratio times that in device pixels. At ratio 2 it is
    // 192×192, and rect (10,20,24,24) covers device columns 20 to 67.
    QImage image(QSize(96, 96) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, rect);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only alpha above 128 counts, so faint smoothed edges from scaling do not widen the
            // box by a pixel.
            if (qAlpha(image.pixel(x, y)) > 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    // Turns the box back into logical pixels. At ratio 2, a box at (20,40) of 48×48 becomes
    // (10,20) of 24×24.
    return QRect(box.topLeft() / ratio, box.size() / ratio);
}

TEST(ApplicationIconTests, ImagesOfAnySizeOrShapeFillTheSizeAskedFor) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Each image is solid, opaque red, so its painted box is exactly where it was drawn.
    auto image = [&](const char* name, QSize size) {
        QImage filled(size, QImage::Format_ARGB32);
        filled.fill(QColor(200, 40, 40));
        const QString path = folder.filePath(QString::fromLatin1(name));
        filled.save(path);
        return path;
    };
    const QString small = image("small.png", {16, 16});
    const QString large = image("large.png", {128, 128});
    const QString wide = image("wide.png", {64, 32});

    for (qreal ratio : {1.0, 2.0}) {
        for (int side : {24, 32, 48}) {
            const QRect rect(10, 20, side, side);
            // The 16-pixel image is scaled up and the 128-pixel one down; both must fill the
            // square exactly. The pixmap asked for must have side × ratio device pixels.
            for (const QString& file : {small, large}) {
                const QIcon icon = iconFor({IconChoice::Source::file, file});
                EXPECT_EQ(paintedBox(icon, rect, ratio), rect)
                    << file.toStdString() << " at " << side << " x" << ratio;
                EXPECT_EQ(icon.pixmap(QSize(side, side), ratio).size(), QSize(side, side) * ratio);
            }
            // Kept in shape, centred across the square.
            EXPECT_EQ(paintedBox(iconFor({IconChoice::Source::file, wide}), rect, ratio),
                      QRect(10, 20 + side / 4, side, side / 2))
                << side << " x" << ratio;
        }
    }
}

TEST(ApplicationIconTests, NeverAbsent) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString image = folder.filePath(QStringLiteral("editor.png"));
    QImage(16, 16, QImage::Format_ARGB32).save(image);
    const QString notImage = folder.filePath(QStringLiteral("notes.png"));
    QFile text(notImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();

    // An image, a file that is not one, an unknown name and an empty key must each still give a
    // pixmap at 32.
    for (const QString& key : {image, notImage, QStringLiteral("no-such-icon-anywhere"), QString()}) {
        EXPECT_FALSE(applicationIcon(key).pixmap(32).isNull()) << key.toStdString();
    }
    // Source::generic has no detail, yet must draw something.
    EXPECT_FALSE(iconFor(IconChoice{IconChoice::Source::generic, {}}).pixmap(32).isNull());
}

} // namespace
} // namespace platform
