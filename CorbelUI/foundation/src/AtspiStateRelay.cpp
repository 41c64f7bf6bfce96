#include "AtspiStateRelay.hpp"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace corbel {
namespace {

// Qt's bridge names its connection to the accessibility bus so; a signal sent on it comes from the
// application that tools already know, with the object paths the bridge gives.
const QString bridgeConnection = QStringLiteral("a11y");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

// An object as the bus refers to it: (bus name, object path).
QVariant objectReference(const QDBusConnection& bus, const QString& path) {
    QDBusArgument reference;
    reference.beginStructure();
    reference << bus.baseService() << QDBusObjectPath(path);
    reference.endStructure();
    return QVariant::fromValue(reference);
}

void sendStateChange(const QDBusConnection& bus, const QString& path, const QString& state, bool on) {
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    signal.setArguments({state, on ? 1 : 0, 0, QVariant::fromValue(QDBusVariant(objectReference(bus, path))),
                         objectReference(bus, objectPathPrefix + QStringLiteral("root"))});
    bus.send(signal);
}

} // namespace

void relayDroppedStateChanges(QAccessibleEvent& event) {
    if (event.type() != QAccessible::StateChanged || !QAccessible::isActive()) {
        return;
    }
    const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent&>(event).changedStates();
    if (!changed.expanded && !changed.collapsed) {
        return;
    }
    const QDBusConnection bus(bridgeConnection);
    QAccessibleInterface* const interface = event.accessibleInterface();
    if (!bus.isConnected() || interface == nullptr || !interface->isValid()) {
        return;
    }
    const QString path = objectPathPrefix + QString::number(QAccessible::uniqueId(interface));
    const QAccessible::State state = interface->state();
    sendStateChange(bus, path, QStringLiteral("expanded"), state.expanded);
    sendStateChange(bus, path, QStringLiteral("collapsed"), state.collapsed);
}

} // namespace corbel
