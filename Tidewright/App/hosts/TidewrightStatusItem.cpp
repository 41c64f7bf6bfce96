#include "tidewright/app/TidewrightStatusItem.hpp"

#include <QAccessible>
#include <QAccessibleObject>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include "corbel/ui/FixedWindowGeometry.hpp"
#include "corbel/ui/QtWorkarounds.hpp"
#include "corbel/ui/Symbols.hpp"
#include "platform/screens/ScreenReading.hpp"
#include "tidewright/app/TidewrightAppModel.hpp"
#include "tidewright/app/TidewrightPanelHost.hpp"

namespace tidewright {
namespace {

Q_LOGGING_CATEGORY(trayLog, "app.corbelthane.tidewright.tray")

// The sizes trays ask for, XEmbed's and StatusNotifierItem hosts' alike.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};
// The air on each side of the icon, and the dark edge of the icon drawn without a known
// background: both a share of the icon's size (one and two pixels at 16).
constexpr qreal insetShare = 1.0 / 16;
constexpr qreal edgeWidth = 2.0 / 16;
// Between the icon and the panel.
constexpr int panelGap = 4;
// The icon where nothing says what lies behind it: contrast above 15:1 against black for the
// strokes and against white for their edge.
const QColor strokeColor(0xf4, 0xf4, 0xf4);
const QColor edgeColor(0x1c, 0x1c, 0x1c);

// Qt's own window for an icon embedded in an XEmbed tray; StatusNotifierItem hosts draw theirs.
bool isEmbeddedTrayIcon(const QObject& object) {
    return object.isWidgetType() && object.inherits("QSystemTrayIconSys");
}

const QString panelWindowName = QStringLiteral("TidewrightPanelWindow");

// Products of a ratio such as 4/3 fall a rounding error off a whole pixel; within a hair counts as on it.
constexpr double hair = 1e-6;

// One axis of the panel's frame in Qt's units.
struct Axis {
    int start = 0;
    int length = 0;
};

// Whether the axis lands in [pixelLow, pixelHigh) however Qt rounds its start (corner + (start -
// corner) * ratio) and its length (length * ratio) to whole device pixels.
bool landsInside(const Axis& axis, int corner, double ratio, int pixelLow, int pixelHigh) {
    const double from = corner + (axis.start - corner) * ratio;
    return std::floor(from + hair) >= pixelLow &&
           std::ceil(from - hair) + std::ceil(axis.length * ratio - hair) <= pixelHigh;
}

// The axis kept in the usable [low, high) and its device pixels: moved a unit inward, or else a unit
// shorter, until it lands inside.
Axis fitAxis(Axis axis, int low, int high, int corner, double ratio, int pixelLow, int pixelHigh) {
    while (!landsInside(axis, corner, ratio, pixelLow, pixelHigh)) {
        bool moved = false;
        for (const int step : {-1, 1}) {
            const Axis nudged{axis.start + step, axis.length};
            if (nudged.start >= low && nudged.start + nudged.length <= high &&
                landsInside(nudged, corner, ratio, pixelLow, pixelHigh)) {
                axis = nudged;
                moved = true;
                break;
            }
        }
        if (moved || axis.length <= 1) {
            break;
        }
        --axis.length;
        axis.start = std::max(low, std::min(axis.start, high - axis.length));
    }
    return axis;
}

// A popup gets no focus from the window system: without this an opening would leave no control
// focused, with nothing for keys to act on and nothing for a screen reader to say. The ring still
// waits for the keyboard.
void focusFirstControl(QWidget& window) {
    for (QWidget* at = window.nextInFocusChain(); at != &window; at = at->nextInFocusChain()) {
        if ((at->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && at->isEnabled() && at->isVisibleTo(&window)) {
            at->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
}

// The windows shown now that Qt leaves out of the application's accessible children: the panel (a
// popup) and the icon embedded in an XEmbed tray (an embedded window).
QObjectList shownPanels() {
    QObjectList panels;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (widget->objectName() == panelWindowName || isEmbeddedTrayIcon(*widget))) {
            panels.append(widget);
        }
    }
    return panels;
}

// Without these assistive technology would reach neither the panel nor the state the embedded
// icon's window describes; the application's children here add them.
class ApplicationWithPanel final : public QAccessibleApplication {
public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(shownPanels().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleApplication::childCount();
        if (index < own) {
            return QAccessibleApplication::child(index);
        }
        const QObjectList panels = shownPanels();
        return index - own < panels.size() ? QAccessible::queryAccessibleInterface(panels.at(index - own))
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int own = QAccessibleApplication::indexOfChild(child);
        if (own >= 0 || child == nullptr) {
            return own;
        }
        const int panel = static_cast<int>(shownPanels().indexOf(child->object()));
        return panel >= 0 ? QAccessibleApplication::childCount() + panel : -1;
    }
};

QAccessibleInterface* applicationWithPanel(const QString& className, QObject* object) {
    if (object != nullptr && object == qApp && className == QLatin1String("QApplication")) {
        return new ApplicationWithPanel;
    }
    return nullptr;
}

} // namespace

void TidewrightStatusItem::exposePanelToAssistiveTechnology() {
    QAccessible::installFactory(applicationWithPanel);
}

TidewrightStatusItem::TidewrightStatusItem(const std::shared_ptr<TidewrightAppModel>& model,
                                           corbel::UpdateNotifier* updateNotifier,
                                           TrayAppearanceSources appearance, PanelScreenSources screens,
                                           QObject* parent)
    : QObject(parent), model_(model), updateNotifier_(updateNotifier), label_(model),
      appearance_(std::move(appearance)), self_(std::make_shared<TidewrightStatusItem*>(this)),
      tray_(new QSystemTrayIcon(this)), screens_(std::move(screens)) {
    const bool trayShown = QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayShown) {
        qCInfo(trayLog, "no system tray: the status item shows once a tray appears; the hot keys work without it");
    }
    model->trayChanged(trayShown);
    label_.onChange = [this](const TidewrightStatusLabelProps&) { refresh(); };
    // The popup holds the pointer and the keyboard, but the window manager still gives the focus to a
    // window that maps, which Qt never hears of: the workspace does.
    activations_ = model->observeActivations([this](const std::int64_t&) { closePanel(); });
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Unknown) {
            showPanel();
        }
    });
    // The embedded icon's window is Qt's, made when an XEmbed tray takes the icon: its showing says
    // that a tray holds the icon, whose colours it then reads.
    qApp->installEventFilter(this);
}

void TidewrightStatusItem::show() {
    if (std::exchange(shown_, true)) {
        return;
    }
    refresh();
    tray_->show();
}

TidewrightStatusItem::~TidewrightStatusItem() {
    qApp->removeEventFilter(this);
    delete popup_;
}

void TidewrightStatusItem::refresh() {
    if (!shown_) {
        return;
    }
    const TidewrightStatusLabelProps& p = label_.props();
    // Drawing the edged icon takes milliseconds at six sizes, and a start refreshes several times
    // before its hot keys are held: only a new symbol or colour draws it again.
    const DrawnIcon drawn{p.symbol, iconColor(embeddingTray_)};
    if (drawn != drawn_) {
        tray_->setIcon(statusIcon(drawn.symbol, drawn.color));
        drawn_ = drawn;
    }
    tray_->setToolTip(toolTip(p).toHtmlEscaped());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isEmbeddedTrayIcon(*widget)) {
            describeEmbeddedIcon(*widget);
        }
    }
}

void TidewrightStatusItem::describeEmbeddedIcon(QWidget& icon) const {
    // Trays carry no value of their own; the embedded icon's window is ours, and tools read it.
    icon.setAccessibleName(label_.props().title);
    icon.setAccessibleDescription(label_.props().statusText);
}

bool TidewrightStatusItem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && isEmbeddedTrayIcon(*watched)) {
        trayEmbedded();
    } else if (event->type() == QEvent::Hide && isEmbeddedTrayIcon(*watched)) {
        trayWithdrawn();
    } else if (event->type() == QEvent::LayoutRequest && watched == host_ &&
               !std::exchange(fitPending_, true)) {
        // The panel's content changed size (a card came or went): fitted again once its layout has
        // taken the change, after this event.
        QMetaObject::invokeMethod(
            this,
            [this] {
                fitPending_ = false;
                if (popup_ != nullptr && popup_->isVisible()) {
                    fitPanel();
                }
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// A tray took the icon, perhaps a new one: described and drawn at once with what is known, then
// again in the colours it states once they are read.
void TidewrightStatusItem::trayEmbedded() {
    reportTray(true);
    const std::uint64_t embedding = ++embedding_;
    embeddingTray_.reset();
    refresh();
    if (appearance_.trayColors) {
        appearance_.trayColors([item = std::weak_ptr<TidewrightStatusItem*>(self_),
                                embedding](std::optional<platform::SystemTrayColors> colors) {
            const std::shared_ptr<TidewrightStatusItem*> self = item.lock();
            if (self && (*self)->embedding_ == embedding) {
                (*self)->embeddingTray_ = colors;
                (*self)->refresh();
            }
        });
    }
}

// The tray went away, or hid the icon: the panel is reached by a second start until another tray
// takes it, and the icon no longer wears that tray's colours.
void TidewrightStatusItem::trayWithdrawn() {
    reportTray(QSystemTrayIcon::isSystemTrayAvailable());
    ++embedding_;
    embeddingTray_.reset();
    refresh();
}

QString TidewrightStatusItem::toolTip(const TidewrightStatusLabelProps& label) {
    return label.title + QStringLiteral(": ") + label.statusText;
}

void TidewrightStatusItem::reportTray(bool shown) const {
    if (const auto model = model_.lock()) {
        model->trayChanged(shown);
    }
}

void TidewrightStatusItem::showPanel() {
    const auto model = model_.lock();
    if (!model) {
        return;
    }
    if (popup_ == nullptr) {
        // A popup: Qt closes it on a click elsewhere (without passing that click on, so a click on
        // the icon only closes it) and on Escape.
        popup_ = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        popup_->setAttribute(Qt::WA_NoMouseReplay);
        popup_->setObjectName(panelWindowName);
        popup_->setWindowTitle(label_.props().title);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(0, 0, 0, 0);
        // The content keeps its own size and scrolls on a screen shorter than it. The scroll area
        // takes no focus, so that the keys go from control to control as without it.
        scroller_ = new QScrollArea(popup_);
        scroller_->setFrameShape(QFrame::NoFrame);
        scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroller_->setWidgetResizable(false);
        scroller_->setFocusPolicy(Qt::NoFocus);
        host_ = new TidewrightPanelHost(
            model, [this] { closePanel(); }, updateNotifier_);
        scroller_->setWidget(host_);
        layout->addWidget(scroller_);
    }
    if (popup_->isVisible()) {
        popup_->raise();
        popup_->activateWindow();
        return;
    }
    panelIcon_ = tray_->geometry();
    panelPointer_ = screens_.pointer
                        ? (screens_.pointer->location() + screens_.pointer->desktopOrigin()).toPoint()
                        : QCursor::pos();
    panelScreen_ = panelScreen(panelIcon_.isEmpty() ? panelPointer_ : panelIcon_.center());
    fitPanel();
    scroller_->verticalScrollBar()->setValue(0);
    // Each opening starts from the first control, whichever the last one left focused.
    focusFirstControl(*popup_);
    popup_->show();
}

// The screen at this point of Qt's global coordinates: the stand-in's, whose usable areas leave
// out every monitor's docks and panels (Qt's own may not), else Qt's.
PanelScreen TidewrightStatusItem::panelScreen(const QPoint& at) const {
    if (screens_.screens && screens_.pointer) {
        std::vector<tidewright::ScreenGeometry> device;
        try {
            device = screens_.screens->screens();
        } catch (const tidewright::GeometryError& error) {
            qCWarning(trayLog) << "screens unreadable, kind" << static_cast<int>(error.kind);
        }
        const QPoint origin = screens_.pointer->desktopOrigin();
        const std::vector<corbel::QtScreenScale> scales = screens_.pointer->screenScales();
        const std::vector<tidewright::ScreenGeometry> inUnits =
            corbel::screensInQtUnits(device, scales, origin);
        if (!inUnits.empty()) {
            const std::size_t index = corbel::screenContaining(inUnits, QPointF(at - origin)).value_or(0);
            PanelScreen screen;
            screen.usable = corbel::rectOf(inUnits[index].usableArea()).translated(origin).toRect();
            screen.usablePixels = corbel::rectOf(device[index].usableArea()).translated(origin).toRect();
            const QRectF frame = corbel::rectOf(device[index].frame());
            screen.corner = frame.topLeft().toPoint() + origin;
            // The ratio of the Qt screen that is this one, as the mapping found it; 1 where none is.
            screen.ratio = corbel::ratioOf(frame, scales, origin).value_or(1);
            return screen;
        }
    }
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return {QRect(at, QSize(4096, 4096)), QRect(at, QSize(4096, 4096)), at, 1};
    }
    const QRect usable = screen->availableGeometry();
    const QPoint corner = screen->geometry().topLeft();
    const double ratio = screen->devicePixelRatio();
    // Qt rounds its units to the nearest; the device pixels are taken inward of what they cover.
    const auto near = [&](int unit, int from) {
        return from + static_cast<int>(std::ceil((unit - from) * ratio - hair));
    };
    const auto far = [&](int unit, int from) {
        return from + static_cast<int>(std::floor((unit - from) * ratio + hair));
    };
    const QPoint topLeft(near(usable.left(), corner.x()), near(usable.top(), corner.y()));
    const QPoint end(far(usable.right() + 1, corner.x()), far(usable.bottom() + 1, corner.y()));
    return {usable, QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())), corner, ratio};
}

// The popup takes the content's size, capped by the screen, at the place the opening's icon or
// pointer gives it: so a panel whose content changes keeps the edge that faces the tray.
void TidewrightStatusItem::fitPanel() {
    const int width = host_->sizeHint().width();
    const QSize content(width, host_->hasHeightForWidth() ? host_->heightForWidth(width)
                                                          : host_->sizeHint().height());
    const QRect frame = panelFrame(panelIcon_, panelPointer_, content,
                                   scroller_->verticalScrollBar()->sizeHint().width(), panelScreen_);
    host_->resize(content);
    if (popup_->geometry() != frame) {
        popup_->setGeometry(frame);
    }
}

void TidewrightStatusItem::closePanel() {
    if (popup_ != nullptr) {
        popup_->close();
    }
}

std::optional<QColor>
TidewrightStatusItem::iconColor(const std::optional<platform::SystemTrayColors>& embeddingTray) {
    // Only a tray knows its own background. The desktop's colour scheme does not: a dark panel under
    // a light scheme took black strokes, invisible on it.
    if (embeddingTray) {
        const platform::TrayColor& normal = embeddingTray->normal;
        return QColor::fromRgba64(normal.red, normal.green, normal.blue);
    }
    return std::nullopt;
}

QIcon TidewrightStatusItem::statusIcon(const QString& symbol, std::optional<QColor> color) {
    const QPainterPath path = corbel::symbolPath(symbol, corbel::SymbolWeight::semibold);
    // The edge is two pixels in sixteen at every size, one width on the 1-em grid: stroked once
    // there, as finely as the largest size needs, rather than once per size (which took
    // milliseconds at each drawing).
    QPainterPath edgeOnGrid;
    if (!color) {
        constexpr int largest = *std::max_element(std::begin(iconSizes), std::end(iconSizes));
        QPainterPathStroker edge;
        edge.setWidth(edgeWidth / (1 - 2 * insetShare));
        edge.setJoinStyle(Qt::RoundJoin);
        edge.setCapStyle(Qt::RoundCap);
        // The default threshold, a quarter pixel, at the largest size.
        edge.setCurveThreshold(0.25 / (largest * (1 - 2 * insetShare)));
        edgeOnGrid = edge.createStroke(path);
    }
    QIcon icon;
    for (const int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pixel of air on each side at the small sizes, as tray icons keep; the edge takes it.
        const qreal inset = size * insetShare;
        const qreal side = size - 2 * inset;
        QTransform toPixels;
        toPixels.translate(inset, inset);
        toPixels.scale(side, side);
        const QPainterPath shape = toPixels.map(path);
        painter.setPen(Qt::NoPen);
        if (color) {
            painter.setBrush(*color);
            painter.drawPath(shape);
        } else {
            // Nothing says what lies behind the icon: light strokes inside a dark edge, so that the
            // light shows on a dark tray and the edge on a light one.
            painter.setBrush(edgeColor);
            QPainterPath outline = toPixels.map(edgeOnGrid);
            outline.setFillRule(Qt::WindingFill);
            painter.drawPath(outline);
            painter.drawPath(shape);
            painter.setBrush(strokeColor);
            painter.drawPath(shape);
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPoint TidewrightStatusItem::panelOrigin(const QRect& icon, const QPoint& pointer, const QSize& panel,
                                         const QRect& available) {
    const QRect anchor = icon.isEmpty() ? QRect(pointer, QSize(1, 1)) : icon;
    // QRect::center() rounds down a pixel for even sizes; the panel centres on the true middle.
    int x = anchor.x() + anchor.width() / 2 - panel.width() / 2;
    const bool above = anchor.y() + anchor.height() / 2 > available.y() + available.height() / 2;
    int y = above ? anchor.top() - panelGap - panel.height() : anchor.bottom() + 1 + panelGap;
    // Kept on the screen; a panel larger than the area keeps its top-left corner in view.
    x = std::max(available.left(), std::min(x, available.right() + 1 - panel.width()));
    y = std::max(available.top(), std::min(y, available.bottom() + 1 - panel.height()));
    return {x, y};
}

QRect TidewrightStatusItem::panelFrame(const QRect& icon, const QPoint& pointer, const QSize& content,
                                       int barWidth, const PanelScreen& screen) {
    const QRect& usable = screen.usable;
    const QRect& pixels = screen.usablePixels;
    const int height = std::min(content.height(), usable.height());
    const auto widthFor = [&](int shown) {
        return std::min(content.width() + (shown < content.height() ? barWidth : 0), usable.width());
    };
    QPoint origin = panelOrigin(icon, pointer, QSize(widthFor(height), height), usable);
    const Axis vertical = fitAxis({origin.y(), height}, usable.top(), usable.bottom() + 1, screen.corner.y(),
                                  screen.ratio, pixels.top(), pixels.bottom() + 1);
    // Shortened to land inside: it scrolls, and widens by the bar.
    origin = panelOrigin(icon, pointer, QSize(widthFor(vertical.length), vertical.length), usable);
    const Axis horizontal =
        fitAxis({origin.x(), widthFor(vertical.length)}, usable.left(), usable.right() + 1, screen.corner.x(),
                screen.ratio, pixels.left(), pixels.right() + 1);
    return {horizontal.start, vertical.start, horizontal.length, vertical.length};
}

} // namespace tidewright
