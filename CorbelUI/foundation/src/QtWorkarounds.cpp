/*
 * Adapts Qt to the kit in three areas: it builds palettes from the kit's system colors and applies
 * or restores one for a stated desktop scheme, it measures and draws text whose digits all take
 * the widest digit's width, and it works with Qt's AT-SPI bridge on the accessibility bus. The bus
 * part runs in order: tellLinuxToolsWhatIsCheckable installs an activation observer, activation
 * schedules standInFrontOfTheBridge for the next event-loop turn, and that swaps the bridge's
 * registration for a CheckableStates which answers GetState for checkable objects and forwards
 * every other message. relayDroppedStateChanges separately emits expanded and collapsed signals on
 * the same connection. The palettes saved before the first stated scheme live as properties on the
 * application object.
 */
#include "corbel/ui/QtWorkarounds.hpp"

#include "corbel/ui/CorbelBrand.hpp"
#include "corbel/ui/KitColors.hpp"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace corbel {
namespace {

// Only ASCII digits count, so digits of other scripts keep their own advance in the equal-width
// text functions.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The bridge's connection to the accessibility bus, by the name Qt gives it, and the path under
// which it answers for every accessible object ("/org/a11y/atspi/accessible/<id>").
const QLatin1String bridgeConnection("a11y");
const QLatin1String accessiblePath("/org/a11y/atspi/accessible");

// The AT-SPI state numbers (AtspiStateType) a kit view can have.
enum SpiState : unsigned {
    spiActive = 1,
    spiBusy = 3,
    spiChecked = 4,
    spiCollapsed = 5,
    spiEditable = 7,
    spiEnabled = 8,
    spiExpandable = 9,
    spiExpanded = 10,
    spiFocusable = 11,
    spiFocused = 12,
    spiModal = 16,
    spiMultiLine = 17,
    spiMultiSelectable = 18,
    spiPressed = 20,
    spiResizable = 21,
    spiSelectable = 22,
    spiSelected = 23,
    spiSensitive = 24,
    spiShowing = 25,
    spiVisible = 30,
    spiIndeterminate = 32,
    spiAnimated = 35,
    spiIsDefault = 39,
    spiVisited = 40,
    spiCheckable = 41,
    spiReadOnly = 43,
};

// The state set as the bridge tells it (two 32-bit words of state bits), checkable included.
QList<uint> spiStateSet(const QAccessible::State& state) {
    // Each pair maps a Qt flag, or a combination of flags, to one AT-SPI number. Enabled and
    // sensitive both follow "not disabled", and showing and visible both need the object to be
    // neither invisible nor offscreen.
    const std::pair<bool, SpiState> states[] = {
        {state.active != 0, spiActive},
        {state.editable != 0, spiEditable},
        {state.disabled == 0, spiEnabled},
        {state.disabled == 0, spiSensitive},
        {state.selected != 0, spiSelected},
        {state.focused != 0, spiFocused},
        {state.pressed != 0, spiPressed},
        {state.checked != 0, spiChecked},
        {state.checkStateMixed != 0, spiIndeterminate},
        {state.readOnly != 0, spiReadOnly},
        {state.defaultButton != 0, spiIsDefault},
        {state.expandable != 0, spiExpandable},
        {state.expanded != 0, spiExpanded},
        {state.collapsed != 0, spiCollapsed},
        {state.busy != 0, spiBusy},
        {state.marqueed != 0 || state.animated != 0, spiAnimated},
        {state.invisible == 0 && state.offscreen == 0, spiShowing},
        {state.invisible == 0 && state.offscreen == 0, spiVisible},
        {state.sizeable != 0, spiResizable},
        {state.focusable != 0, spiFocusable},
        {state.selectable != 0 || state.extSelectable != 0, spiSelectable},
        {state.traversed != 0, spiVisited},
        {state.multiSelectable != 0, spiMultiSelectable},
        {state.modal != 0, spiModal},
        {state.multiLine != 0, spiMultiLine},
        {state.checkable != 0, spiCheckable},
    };
    // The numbers reach 43, past one 32-bit word, so the set is built in 64 bits where bit n
    // stands for state n.
    quint64 bits = 0;
    for (const auto& [on, number] : states) {
        if (on) {
            bits |= quint64{1} << number;
        }
    }
    // The low word comes first. For example, checkable (41) lands in the second word as bit 41 -
    // 32 = 9, a value of 512.
    return {static_cast<uint>(bits & 0xffffffffU), static_cast<uint>(bits >> 32)};
}

// Stands in front of the bridge on the bus: answers the state query of a checkable object itself,
// and hands everything else to the bridge.
class CheckableStates final : public QDBusVirtualObject {
public:
    // The bridge becomes the front's QObject parent, so the front is deleted along with the
    // bridge; bridge_ keeps the reference used for forwarding.
    explicit CheckableStates(QDBusVirtualObject& bridge) : QDBusVirtualObject(&bridge), bridge_(bridge) {}

    // Introspection is left entirely to the bridge, so tools see the same interfaces whether or
    // not the front is installed.
    QString introspect(const QString& path) const override { return bridge_.introspect(path); }

    // Only GetState on the Accessible interface is answered here, and only for a path that
    // resolves to an object whose state is checkable. Unknown paths, objects that are not
    // checkable, and every other member and interface go to the bridge unchanged.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() == QLatin1String("GetState") &&
            message.interface() == QLatin1String("org.a11y.atspi.Accessible")) {
            if (QAccessibleInterface* accessible = interfaceAt(message.path())) {
                const QAccessible::State state = accessible->state();
                if (state.checkable) {
                    // The reply carries the two-word set built above; the result is whether the
                    // send succeeded.
                    return connection.send(message.createReply(QVariant::fromValue(spiStateSet(state))));
                }
            }
        }
        return bridge_.handleMessage(message, connection);
    }

private:
    // Accepts only "<accessiblePath>/<number>". A suffix such as "root", any other non-numeric
    // text, or id 0 yields null, which leaves the message to the bridge.
    static QAccessibleInterface* interfaceAt(const QString& path) {
        const QString prefix = accessiblePath + QLatin1Char('/');
        if (!path.startsWith(prefix)) {
            return nullptr;
        }
        bool number = false;
        const QAccessible::Id id = QStringView(path).sliced(prefix.size()).toUInt(&number);
        return number && id != 0 ? QAccessible::accessibleInterface(id) : nullptr;
    }

    QDBusVirtualObject& bridge_;
};

// Does nothing when no virtual object sits at the path, or when a CheckableStates is already
// there, so repeated activations never stack one front on another.
void standInFrontOfTheBridge() {
    QDBusConnection bus{QString(bridgeConnection)};
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(accessiblePath));
    if (bridge == nullptr || dynamic_cast<CheckableStates*>(bridge) != nullptr) {
        return;
    }
    // The path must be freed before a different object can register at it.
    bus.unregisterObject(accessiblePath);
    auto* front = new CheckableStates(*bridge);
    // SubPath makes the front receive messages for every path below accessiblePath, as the bridge
    // did. If registration fails, the front is deleted and the bridge is put back, so
    // accessibility keeps answering.
    if (!bus.registerVirtualObject(accessiblePath, front, QDBusConnection::SubPath)) {
        delete front;
        bus.registerVirtualObject(accessiblePath, bridge, QDBusConnection::SubPath);
    }
}

// Qt announces the bridge on before the bridge takes its path on the bus: look a turn later.
void standInFrontOfTheBridgeSoon() {
    if (QCoreApplication::instance() != nullptr) {
        // A zero-timeout single shot runs on the next turn of the event loop. It is only scheduled
        // while an application exists to own the timer.
        QTimer::singleShot(0, QCoreApplication::instance(), standInFrontOfTheBridge);
    }
}

// An object as the bus refers to it: (bus name, object path).
QVariant objectReference(const QDBusConnection& bus, const QString& path) {
    // Builds the (string, object path) structure from the connection's unique name and the given
    // path.
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return QVariant::fromValue(reference);
}

// Emits the Object StateChanged signal with these arguments in order: the state name, 1 or 0, a
// detail of 0, the object's reference wrapped in a variant, and a reference to the root path.
void sendStateChange(const QDBusConnection& bus, const QString& path, const QString& state, bool on) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal.setArguments({state, on ? 1 : 0, 0, QVariant::fromValue(QDBusVariant(objectReference(bus, path))),
                         objectReference(bus, QString(accessiblePath) + QStringLiteral("/root"))});
    bus.send(signal);
}

class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    // Only turning accessibility on acts; turning it off leaves any installed front in place.
    void accessibilityActiveChanged(bool active) override {
        if (active) {
            standInFrontOfTheBridgeSoon();
        }
    }
};

} // namespace

// A window color whose lightness is below one half counts as dark: lightness 0.2 gives dark, and
// 0.5 gives light.
ColorScheme schemeOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

// All three color groups get the same colors, except that the text roles in Disabled take the
// secondary label color. Highlight is the tint, and highlighted text is whichever label color
// contrasts with the tint's luminance.
QPalette kitPalette(ColorScheme scheme, bool increasedContrast, const QColor& tint) {
    const auto color = [&](SystemColor which) {
        return systemColor(which, scheme, increasedContrast);
    };
    const QColor window = color(SystemColor::windowBackground);
    const QColor label = color(SystemColor::label);
    const QColor secondary = color(SystemColor::secondaryLabel);

    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, window);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::ToolTipBase, window);
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                         QPalette::ToolTipText, QPalette::BrightText}) {
            palette.setColor(group, role, disabled ? secondary : label);
        }
        palette.setColor(group, QPalette::PlaceholderText, secondary);
        palette.setColor(group, QPalette::Mid, color(SystemColor::separator));
        palette.setColor(group, QPalette::Highlight, tint);
        palette.setColor(group, QPalette::HighlightedText, contrastingLabelColor(relativeLuminance(tint)));
        palette.setColor(group, QPalette::Link, color(SystemColor::accent));
    }
    return palette;
}

// With a scheme stated, the palettes in effect before the first stated scheme are saved, and a kit
// palette for that scheme is applied; later stated calls keep the first saved palettes. With none
// stated after a stated one, the saved palettes are restored and forgotten. An application must
// already exist, since it is used without a check.
void followDesktopScheme(std::optional<ColorScheme> stated, const CorbelBrand& brand) {
    // Kept on the application, so that they go with it: a later application starts from its own.
    static const char* const paletteBefore = "corbel.paletteBeforeDesktopScheme";
    static const char* const toolTipPaletteBefore = "corbel.toolTipPaletteBeforeDesktopScheme";
    QCoreApplication* application = QCoreApplication::instance();
    const QVariant before = application->property(paletteBefore);
    if (!stated && !before.isValid()) {
        return; // none stated so far: the palettes stay as they are
    }
    if (stated) {
        if (!before.isValid()) {
            // A palette that sets no role gives Qt's own back, as if none had been set.
            application->setProperty(paletteBefore, QCoreApplication::testAttribute(Qt::AA_SetPalette)
                                                        ? QGuiApplication::palette()
                                                        : QPalette());
            application->setProperty(toolTipPaletteBefore, QToolTip::palette());
        }
        // Always normal contrast here, tinted with the brand's accent for that scheme.
        const QPalette palette = kitPalette(*stated, false, brand.accent(*stated));
        QApplication::setPalette(palette);
        // Tool tips keep a palette of their own, which the application's does not reach.
        QToolTip::setPalette(palette);
    } else {
        // Restores both the application palette and the tool-tip palette, then clears the
        // properties so that a later stated scheme saves afresh.
        QApplication::setPalette(before.value<QPalette>());
        QToolTip::setPalette(application->property(toolTipPaletteBefore).value<QPalette>());
        application->setProperty(paletteBefore, QVariant());
        application->setProperty(toolTipPaletteBefore, QVariant());
    }
    // Qt posts the change to the windows: delivered now, a window about to show is drawn in the new
    // palette from the first, and none draws once more in the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
}

QColor tintOf(const QPalette& palette) {
    return palette.color(QPalette::Highlight);
}

// The widest of the ten digit advances, so numbers with the same count of digits take the same
// width whatever digits they hold.
qreal equalDigitAdvance(const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    }
    return widest;
}

// Sums per-character advances, counting each ASCII digit at the widest-digit width, in the same
// way drawEqualWidthText steps. With a digit width of 8, "1:05" measures 8 + advance(':') + 8 + 8.
qreal equalWidthTextWidth(const QFont& font, QStringView text) {
    const QFontMetricsF metrics(font);
    const qreal digit = equalDigitAdvance(font);
    qreal width = 0;
    for (QChar c : text) {
        width += isDigit(c) ? digit : metrics.horizontalAdvance(c);
    }
    return width;
}

// Draws character by character, centering each one in its slot: a digit 6 wide in a slot 8 wide is
// shifted right by (8 - 6) / 2 = 1.
void drawEqualWidthText(QPainter& painter, QPointF baselineOrigin, QStringView text) {
    const QFontMetricsF metrics(painter.font());
    const qreal digit = equalDigitAdvance(painter.font());
    qreal x = baselineOrigin.x();
    for (QChar c : text) {
        const qreal own = metrics.horizontalAdvance(c);
        const qreal advance = isDigit(c) ? digit : own;
        painter.drawText(QPointF(x + (advance - own) / 2, baselineOrigin.y()), QString(c));
        x += advance;
    }
}

// The observer is installed once per process. Each call also schedules the swap at once if
// accessibility is already active, because the observer only hears changes that come later.
void tellLinuxToolsWhatIsCheckable() {
    // Kept for the process's life (a static would be destroyed after Qt's list of observers).
    static auto* const watch = [] {
        auto* observer = new BridgeWatch;
        QAccessible::installActivationObserver(observer);
        return observer;
    }();
    (void)watch;
    if (QAccessible::isActive()) {
        standInFrontOfTheBridgeSoon();
    }
}

// Relays only StateChanged events that touch expanded or collapsed, and only while accessibility
// is active and the bridge connection is up. Both states are then sent with the object's current
// values.
void relayDroppedStateChanges(QAccessibleEvent& event) {
    if (event.type() != QAccessible::StateChanged || !QAccessible::isActive()) {
        return;
    }
    // The cast holds because the type was checked to be StateChanged above.
    const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
    if (!changed.expanded && !changed.collapsed) {
        return;
    }
    const QDBusConnection bus{QString(bridgeConnection)};
    QAccessibleInterface* const interface = event.accessibleInterface();
    if (!bus.isConnected() || interface == nullptr || !interface->isValid()) {
        return;
    }
    // Built the same way interfaceAt parses paths: accessiblePath, a slash, then the unique id.
    const QString path = accessiblePath + QLatin1Char('/') + QString::number(QAccessible::uniqueId(interface));
    const QAccessible::State state = interface->state();
    sendStateChange(bus, path, QStringLiteral("expanded"), state.expanded);
    sendStateChange(bus, path, QStringLiteral("collapsed"), state.collapsed);
}

} // namespace corbel
