#include "platform/workspace/ApplicationIcon.hpp"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The generic application icon when the theme has none: a rounded window outline with a title
// bar, drawn so the icon exists on any desktop.
QIcon drawnGenericIcon() {
    QIcon icon;
    for (int size : {16, 32, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal margin = size / 8.0;
        const QRectF body(margin, margin * 1.5, size - 2 * margin, size - 3 * margin);
        QPainterPath outline;
        outline.addRoundedRect(body, size / 12.0, size / 12.0);
        painter.fillPath(outline, QColor(0x70, 0x78, 0x84));
        painter.fillRect(QRectF(body.left() + size / 16.0, body.top() + size / 5.0, body.width() - size / 8.0,
                                body.height() - size / 5.0 - size / 16.0),
                         QColor(0xf4, 0xf5, 0xf7));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Draws its source at exactly the size asked for. Qt's own engines never enlarge an image, and an
// item view shrinks the icon's place to the image's size, so a 32 px pixmap would sit beside a
// 48 px theme icon.
class FillingIconEngine final : public QIconEngine {
public:
    explicit FillingIconEngine(QIcon source) : source_(std::move(source)) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        if (size.isEmpty()) {
            return {};
        }
        QPixmap image = source_.pixmap(size, 1.0, mode, state);
        if (image.isNull() || image.size() == size) {
            return image;
        }
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (image.size() == size) {
            return image;
        }
        // Not square: centred on a clear square.
        QPixmap square(size);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        painter.drawPixmap((size.width() - image.width()) / 2, (size.height() - image.height()) / 2, image);
        return square;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QSize pixels(static_cast<int>(std::lround(rect.width() * ratio)),
                           static_cast<int>(std::lround(rect.height() * ratio)));
        QPixmap image = scaledPixmap(pixels, mode, state, ratio);
        if (image.isNull()) {
            return;
        }
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QIconEngine* clone() const override { return new FillingIconEngine(source_); }
    QString key() const override { return QStringLiteral("tidewright-filling"); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return source_.availableSizes(mode, state);
    }
    QString iconName() override { return source_.name(); }
    bool isNull() override { return source_.isNull(); }

private:
    QIcon source_;
};

QIcon filling(QIcon source) {
    return QIcon(new FillingIconEngine(std::move(source)));
}

const QString genericName = QStringLiteral("application-x-executable");

// The pixmaps folders of the last useIconFolders: Qt's lookup is process-wide, and so is this.
QStringList& pixmapFolders() {
    static QStringList folders;
    return folders;
}

QHash<QString, QIcon>& themeIcons() {
    static QHash<QString, QIcon> icons;
    return icons;
}

QString pixmapFileIn(const QStringList& folders, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return {};
    }
    static const std::array<QString, 3> extensions{QStringLiteral(".png"), QStringLiteral(".svg"),
                                                   QStringLiteral(".xpm")};
    QStringList candidates;
    for (const QString& extension : extensions) {
        if (name.endsWith(extension)) {
            candidates.append(name); // a key that names the file, as older entries do
        }
    }
    for (const QString& extension : extensions) {
        candidates.append(name + extension);
    }
    for (const QString& folder : folders) {
        for (const QString& candidate : candidates) {
            const QFileInfo file(QDir(folder).filePath(candidate));
            if (file.isFile()) {
                return file.filePath();
            }
        }
    }
    return {};
}

} // namespace

IconChoice chooseIcon(const QString& iconKey, const QString& desktopId, const IconSources& sources) {
    auto byName = [&](const QString& name) -> std::optional<IconChoice> {
        if (name.isEmpty()) {
            return std::nullopt;
        }
        if (sources.themeHas(name)) {
            return IconChoice{IconChoice::Source::theme, name};
        }
        if (QString file = sources.pixmapFile(name); !file.isEmpty()) {
            return IconChoice{IconChoice::Source::file, std::move(file)};
        }
        return std::nullopt;
    };
    if (QFileInfo(iconKey).isAbsolute()) {
        if (QFileInfo(iconKey).isFile()) {
            return {IconChoice::Source::file, iconKey};
        }
    } else if (auto found = byName(iconKey)) {
        return *found;
    }
    if (desktopId != iconKey) {
        if (auto found = byName(desktopId)) {
            return *found;
        }
    }
    if (sources.themeHas(genericName)) {
        return {IconChoice::Source::theme, genericName};
    }
    return {IconChoice::Source::generic, {}};
}

IconFolders IconFolders::of(const QStringList& dataFolders, const QString& home) {
    IconFolders folders;
    if (!home.isEmpty()) {
        folders.themes.append(QDir(home).filePath(QStringLiteral(".icons")));
    }
    for (const QString& folder : dataFolders) {
        folders.themes.append(QDir(folder).filePath(QStringLiteral("icons")));
        folders.pixmaps.append(QDir(folder).filePath(QStringLiteral("pixmaps")));
    }
    const QString system = QStringLiteral("/usr/share/pixmaps");
    if (!folders.pixmaps.contains(system)) {
        folders.pixmaps.append(system);
    }
    return folders;
}

void useIconFolders(const IconFolders& folders) {
    QIcon::setThemeSearchPaths(folders.themes);
    // The pixmaps are read by chooseIcon, not by Qt, which would report a name found there as a
    // theme icon. Qt takes an empty list for its default, so it gets a path that holds no folder.
    QIcon::setFallbackSearchPaths({QStringLiteral("/dev/null")});
    // Every theme falls back to hicolor; a platform without a desktop theme (offscreen) names none,
    // and Qt then looks in no theme at all.
    if (QIcon::fallbackThemeName().isEmpty()) {
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    }
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QIcon::fallbackThemeName());
    }
    pixmapFolders() = folders.pixmaps;
}

IconChoice applicationIconChoice(const QString& iconKey, const QString& desktopId) {
    return chooseIcon(iconKey, desktopId,
                      IconSources{[](const QString& name) { return QIcon::hasThemeIcon(name); },
                                  [](const QString& name) {
                                      return pixmapFileIn(pixmapFolders(), name);
                                  }});
}

QIcon iconFor(const IconChoice& choice) {
    switch (choice.source) {
    case IconChoice::Source::file: {
        QIcon icon(choice.detail);
        if (!icon.availableSizes().isEmpty() || !icon.pixmap(32).isNull()) {
            return filling(std::move(icon));
        }
        break; // a file that is no image
    }
    case IconChoice::Source::theme: {
        // One icon per name, as Qt's fromTheme keeps them: views compare icons as objects, so a
        // name looked up again must give the same icon. It follows a change of theme by itself.
        QIcon& icon = themeIcons()[choice.detail];
        if (icon.isNull()) {
            icon = filling(QIcon::fromTheme(choice.detail));
        }
        return icon;
    }
    case IconChoice::Source::generic:
        break;
    }
    // Drawn each time: a static icon would outlive the application that its pixmaps need.
    return filling(drawnGenericIcon());
}

QIcon applicationIcon(const QString& iconKey, const QString& desktopId) {
    return iconFor(applicationIconChoice(iconKey, desktopId));
}

} // namespace platform
