/*
 * Reads snapshot options from the process's arguments, gives snapshot mode an emptied defaults
 * suite, and renders a widget into a rounded image that a frameless window shows. Each argument
 * query has a form that takes a QStringList, used by tests, and a form that reads
 * QCoreApplication::arguments(), which gives an empty list before the application exists. show()
 * takes the highest device pixel ratio among the screens and renders at that ratio through
 * measure(), renderRoundedWidget() and a rounded background fill. It then hands the image to a
 * SnapshotWindow and centres that window on the sharpest screen. The window lives in a
 * SnapshotOwner, a QObject child of the application found by object name; each show() replaces the
 * window it held.
 */
#include "corbel/ui/CorbelSnapshot.hpp"

#include "LayoutSettling.hpp"

#include "corbel/ui/SnapshotWindow.hpp"
#include "corbel/ui/WidgetRendering.hpp"
#include "platform/defaults/DefaultsLocation.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/xdg/BaseDirectories.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace corbel {

namespace {

// Read from the application when it exists; before it does, there is no argument list to ask.
QStringList processArguments() {
    return QCoreApplication::instance() != nullptr ? QCoreApplication::arguments() : QStringList{};
}

// Object name by which find() tells the owner apart from the application's other direct children.
const char* const ownerName = "corbel.snapshot";

// Holds the current snapshot window; a child of the application, deleted when it quits, because a
// window must not outlive it.
class SnapshotOwner final : public QObject {
public:
    std::unique_ptr<SnapshotWindow> window;

    // The application's owner, if it has one yet.
    static SnapshotOwner* find() {
        QCoreApplication* application = QCoreApplication::instance();
        // Only a direct child with this name counts, so an object of the same name deeper in the
        // tree is never taken for the owner.
        return application != nullptr ? application->findChild<SnapshotOwner*>(QLatin1String(ownerName),
                                                                               Qt::FindDirectChildrenOnly)
                                      : nullptr;
    }

    static SnapshotOwner& instance() {
        QCoreApplication* application = QCoreApplication::instance();
        if (auto* owner = find()) {
            return *owner;
        }
        auto* owner = new SnapshotOwner;
        owner->setObjectName(QLatin1String(ownerName));
        owner->setParent(application);
        // Deletes the owner, and with it the window, while the application still runs rather than
        // when it is destroyed. The owner is the connection's context, so deleting it earlier
        // through reset() also drops this connection.
        QObject::connect(application, &QCoreApplication::aboutToQuit, owner, [owner] { delete owner; });
        return *owner;
    }
};

} // namespace

bool CorbelSnapshot::isRequested() {
    return isRequested(processArguments());
}

bool CorbelSnapshot::isRequested(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // A case-sensitive prefix match on each argument: "--snapshot-" alone counts, while
        // "--Snapshot-state" and "x--snapshot-state" do not.
        if (argument.startsWith(QStringLiteral("--snapshot-"), Qt::CaseSensitive)) {
            return true;
        }
    }
    return false;
}

bool CorbelSnapshot::hasArgument(const QString& argument) {
    return hasArgument(processArguments(), argument);
}

bool CorbelSnapshot::hasArgument(const QStringList& arguments, const QString& argument) {
    return arguments.contains(argument, Qt::CaseSensitive);
}

std::optional<QString> CorbelSnapshot::value(const QString& option) {
    return value(processArguments(), option);
}

std::optional<QString> CorbelSnapshot::value(const QStringList& arguments, const QString& option) {
    // Only the first exact match counts, and whatever follows it is the value, even another
    // option. With the option as the last argument, index + 1 equals size() and the result is
    // nullopt.
    const qsizetype index = arguments.indexOf(option);
    if (index < 0 || index + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments.at(index + 1);
}

std::unique_ptr<platform::UserDefaults> CorbelSnapshot::defaults(const QString& suiteName,
                                                                 const platform::xdg::BaseDirectoryVariables& folders,
                                                                 platform::Executor& executor) {
    // A plain name is a single path component: not empty, not "." or "..", and with no '/' or NUL.
    const bool plainName = !suiteName.isEmpty() && suiteName != QLatin1String(".") &&
                           suiteName != QLatin1String("..") && !suiteName.contains(QLatin1Char('/')) &&
                           !suiteName.contains(QChar(0));
    // "standard" is refused as well, so snapshot mode never wipes that suite; qFatal ends the
    // process.
    if (!plainName || suiteName == QLatin1String("standard")) {
        qFatal("Snapshot mode cannot make the defaults suite \"%s\"", qPrintable(suiteName));
    }
    auto defaults = std::make_unique<platform::UserDefaults>(
        platform::userDefaultsFile(folders.configHome, folders.home, suiteName.toStdString()), executor);
    // The suite is emptied on creation, so each snapshot run starts from no stored settings; a
    // failed write is fatal too.
    if (!defaults->removeAll()) {
        qFatal("Snapshot mode cannot write the defaults suite \"%s\"", qPrintable(suiteName));
    }
    return defaults;
}

QString CorbelSnapshot::title(const CorbelBrand& brand) {
    return brand.name() + QStringLiteral(" Snapshot");
}

double CorbelSnapshot::cornerRadius(Surface surface) {
    // Menus get a 16-point corner; every other surface gets 26.
    return surface == Surface::menu ? 16.0 : 26.0;
}

QSize CorbelSnapshot::measure(QWidget& view) {
    // The widget is polished before its size hint is read, so style-dependent metrics are already
    // in the hint.
    view.ensurePolished();
    settleLayouts(view);
    // expandedTo clamps an invalid hint (negative sides) to zero.
    QSize size = view.sizeHint().expandedTo(QSize(0, 0));
    if (view.hasHeightForWidth()) {
        // A widget with height-for-width, such as a wrapping label, gets the height it needs at
        // the hint's width rather than the hint's own height.
        size.setHeight(view.heightForWidth(size.width()));
    }
    return size;
}

QImage CorbelSnapshot::render(QWidget& view, Surface surface, qreal screenScale) {
    const QSize measured = measure(view);
    const qreal radius = cornerRadius(surface);
    // Drawn at the measured size with scale × screen pixels per point: twice the size on screen.
    QImage content = renderRoundedWidget(view, measured, radius, scale * screenScale);
    // The content is drawn at scale × screenScale pixels per point. Reading it at screenScale
    // makes its logical size measured × scale. For example, 200×100 at screenScale 2 is 400·scale
    // × 200·scale pixels, read as 200·scale × 100·scale.
    content.setDevicePixelRatio(screenScale);
    QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(screenScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    // The painter works in the image's logical units, so the rect and radius are the measured size
    // and the corner radius both times scale, matching the rounded content.
    background.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(measured) * scale), radius * scale,
                              radius * scale);
    // renderWidget draws children only, onto a transparent ground, so the window colour is painted
    // first inside the same rounded shape to make the surface opaque.
    painter.fillPath(background, view.palette().color(QPalette::Window));
    painter.drawImage(QPointF(0, 0), content);
    return image;
}

SnapshotWindow& CorbelSnapshot::show(QWidget& view, const CorbelBrand& brand, Surface surface) {
    // Starts at 1, so with no screens the render still uses one pixel per point.
    qreal sharpest = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        sharpest = std::max(sharpest, screen->devicePixelRatio());
    }
    SnapshotOwner& owner = SnapshotOwner::instance();
    // Replacing the pointer destroys the window from the previous show().
    owner.window = std::make_unique<SnapshotWindow>();
    SnapshotWindow& window = *owner.window;
    // The content is set before placing because setContent fixes the window's size, which
    // placeOnSharpestScreen uses to centre it.
    window.setContent(render(view, surface, sharpest));
    window.setWindowTitle(title(brand));
    placeOnSharpestScreen(window);
    window.show();
    window.raise();
    window.activateWindow();
    return window;
}

SnapshotWindow* CorbelSnapshot::current() {
    SnapshotOwner* owner = SnapshotOwner::find();
    // Null when no owner exists yet or after reset().
    return owner != nullptr ? owner->window.get() : nullptr;
}

void CorbelSnapshot::reset() {
    // Deleting the owner deletes its window; the next show() creates a fresh owner.
    delete SnapshotOwner::find();
}

} // namespace corbel
