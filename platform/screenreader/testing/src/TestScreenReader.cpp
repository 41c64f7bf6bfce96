// A stand-in screen reader for tests: a process with the name it is given that listens for focus
// events on the accessibility bus, as a reader does, until it is stopped. It prints "listening"
// once the registry has its listener.
// Usage: tidewright-test-screen-reader NAME (the session bus from DBUS_SESSION_BUS_ADDRESS).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>

#include <sys/prctl.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    // The name tools see as the process's, as a reader's program file gives it.
    prctl(PR_SET_NAME, argv[1], 0, 0, 0);
    QCoreApplication application(argc, argv);
    const QDBusMessage address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    if (address.type() != QDBusMessage::ReplyMessage || address.arguments().isEmpty()) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(address.arguments().constFirst().toString(), QStringLiteral("reader"));
    QDBusMessage listen = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    listen << QStringLiteral("object:state-changed:focused") << QStringList() << QString();
    if (bus.call(listen).type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "the registry took no listener\n");
        return 1;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
