/*
 * Drives an application's accessibility tree over AT-SPI's D-Bus interfaces. The constructor asks
 * the session bus's launcher for the accessibility bus address and opens a connection of its own
 * to that bus. Queries such as children, names, text, states, extents and actions are each a
 * blocking method call on that connection. listen() routes the event signals into an
 * AtspiEventSink; waitForEvent() and takeEvents() spin a local event loop so that queued signals
 * reach the sink. waitForElement() polls application(), children() and find() until a showing
 * element with the wanted role and name appears.
 */
#include "platform/testing/AtspiDriver.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace platform::testing {

namespace {

// Each call blocks for at most this long, so an application that stops answering costs each query
// five seconds rather than hanging the test.
constexpr int callTimeoutMilliseconds = 5000;
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

// The AT-SPI state bits this driver reads (AtspiStateType).
constexpr std::uint32_t stateChecked = 4;
// stateIn reads bit state % 32 of word state / 32, so 12 and 25 both fall in the first word of the
// state set.
constexpr std::uint32_t stateFocused = 12;
constexpr std::uint32_t stateShowing = 25;

// Each connection needs a name of its own, since connectToBus with a name already in use hands
// back that existing connection; the counter is atomic so drivers made on different threads still
// get distinct names.
QString newConnectionName() {
    static std::atomic<int> count{0};
    return QStringLiteral("tidewright-atspi-driver-%1").arg(++count);
}

// Never throws: a failure or timeout comes back as an error reply. Block waits without running the
// event loop, so event signals only reach the sink once waitForEvent or takeEvents runs one.
QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, callTimeoutMilliseconds);
}

// A real reply with at least one argument, so callers may take constFirst() without checking
// again.
bool answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
}

// Uses a short-lived session bus connection under a fresh name. The inner block destroys the
// QDBusConnection before disconnectFromBus drops the named connection. No reply and an empty
// address both end in the throw.
QString accessibilityBusAddress(const std::string& sessionBusAddress) {
    const QString name = newConnectionName();
    QString address;
    {
        QDBusConnection session = QDBusConnection::connectToBus(QString::fromStdString(sessionBusAddress), name);
        const QDBusMessage reply = call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        if (answered(reply)) {
            address = reply.arguments().constFirst().toString();
        }
    }
    QDBusConnection::disconnectFromBus(name);
    if (address.isEmpty()) {
        throw std::runtime_error("the accessibility bus launcher gave no address");
    }
    return address;
}

// "StateChanged" as tools write it: "state-changed".
QString dashed(const QString& member) {
    QString result;
    // Each upper-case letter after the first gets a dash before it, and every letter is
    // lower-cased: "StateChanged" gives "state-changed", "Focus" gives "focus".
    for (const QChar c : member) {
        if (c.isUpper() && !result.isEmpty()) {
            result += QLatin1Char('-');
        }
        result += c.toLower();
    }
    return result;
}

} // namespace

// Receives the events' signals on the driver's connection and keeps them in order.
class AtspiEventSink final : public QObject {
    Q_OBJECT

public:
    // Kept in arrival order; waitForEvent walks it by index and takeEvents empties it.
    std::vector<AtspiEvent> events;

public Q_SLOTS:
    void received(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        // The code below needs a detail string and two integers; a signal with fewer arguments is
        // dropped.
        if (arguments.size() < 3) {
            return;
        }
        // org.a11y.atspi.Event.Object StateChanged "checked" -> object:state-changed:checked
        const QString category = message.interface().section(QLatin1Char('.'), -1).toLower();
        // The category is the last dotted part of the interface, lower-cased:
        // "org.a11y.atspi.Event.Object" gives "object".
        QString type = category + QLatin1Char(':') + dashed(message.member());
        const QString detail = arguments.at(0).toString();
        if (!detail.isEmpty()) {
            type += QLatin1Char(':') + detail;
        }
        // Arguments 1 and 2 are the event's two integer details; the source element is the
        // sender's bus name and object path.
        events.push_back({type, arguments.at(1).toInt(), arguments.at(2).toInt(),
                          AtspiElement{message.service(), message.path()}});
    }
};

// accessibilityBusAddress throws before any connection is attempted when there is no address;
// connectToBus itself does not throw, hence the isConnected check.
AtspiDriver::AtspiDriver(const std::string& sessionBusAddress)
    : connectionName_(newConnectionName()),
      bus_(QDBusConnection::connectToBus(accessibilityBusAddress(sessionBusAddress), connectionName_)),
      sink_(std::make_unique<AtspiEventSink>()) {
    if (!bus_.isConnected()) {
        throw std::runtime_error("cannot connect to the accessibility bus");
    }
}

// bus_ is first reset to an empty connection, so this object holds no handle to the named
// connection when disconnectFromBus drops it.
AtspiDriver::~AtspiDriver() {
    bus_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
}

// The slot is connected before the events are registered, so an event sent right after
// registration is not lost. Empty service, path and name match any sender. The registry's replies
// are not checked.
void AtspiDriver::listen(const QStringList& events) {
    for (const QString& interface : {QStringLiteral("org.a11y.atspi.Event.Object"),
                                     QStringLiteral("org.a11y.atspi.Event.Focus"),
                                     QStringLiteral("org.a11y.atspi.Event.Window")}) {
        bus_.connect(QString(), QString(), interface, QString(), sink_.get(), SLOT(received(QDBusMessage)));
    }
    for (const QString& event : events) {
        call(bus_, QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
             QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"),
             {event, QStringList(), QString()});
    }
}

// checked starts at 0, so events that arrived before this call also count. Each event is tested
// once per call. The event loop runs at most 50 ms at a time so that new signals are delivered and
// the deadline is checked again: a 120 ms timeout gives slices of 50, 50 and about 20 ms.
bool AtspiDriver::waitForEvent(const std::function<bool(const AtspiEvent&)>& matches,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::size_t checked = 0;
    for (;;) {
        for (; checked < sink_->events.size(); ++checked) {
            if (matches(sink_->events[checked])) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // left is truncated to whole milliseconds, so less than one millisecond remaining ends the
        // wait.
        if (left.count() <= 0) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(50)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

// Always waits the full settle time while signals are delivered, then hands over every event and
// leaves the sink empty, so a later waitForEvent sees only newer ones.
std::vector<AtspiEvent> AtspiDriver::takeEvents(std::chrono::milliseconds settle) {
    QEventLoop loop;
    QTimer::singleShot(settle, &loop, &QEventLoop::quit);
    loop.exec();
    return std::exchange(sink_->events, {});
}

// Asks the accessibility bus daemon for its names and then, one blocking call each, for the
// process id behind each unique name (those starting with ':'). The first match's root object is
// the application.
std::optional<AtspiElement> AtspiDriver::application(pid_t pid) {
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage names =
        call(bus_, daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, QStringLiteral("ListNames"));
    if (!answered(names)) {
        return std::nullopt;
    }
    for (const QString& name : names.arguments().constFirst().toStringList()) {
        if (!name.startsWith(QLatin1Char(':'))) {
            continue;
        }
        const QDBusMessage owner = call(bus_, daemon, QStringLiteral("/org/freedesktop/DBus"), daemon,
                                        QStringLiteral("GetConnectionUnixProcessID"), {name});
        if (answered(owner) && owner.arguments().constFirst().toUInt() == static_cast<std::uint32_t>(pid)) {
            return AtspiElement{name, rootPath};
        }
    }
    return std::nullopt;
}

// The reply is an array of (service, object path) structures. No answer gives an empty list, which
// reads the same as an element without children.
std::vector<AtspiElement> AtspiDriver::children(const AtspiElement& element) {
    std::vector<AtspiElement> result;
    const QDBusMessage reply =
        call(bus_, element.service, element.path, accessibleInterface, QStringLiteral("GetChildren"));
    if (!answered(reply)) {
        return result;
    }
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        result.push_back({service, path.path()});
    }
    list.endArray();
    return result;
}

// Properties.Get wraps the value in a variant, which is unwrapped here. No answer gives an empty
// string, which cannot be told apart from an empty name.
QString AtspiDriver::name(const AtspiElement& element) {
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Name")});
    return answered(reply) ? reply.arguments().constFirst().value<QDBusVariant>().variant().toString() : QString();
}

QString AtspiDriver::description(const AtspiElement& element) {
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Description")});
    return answered(reply) ? reply.arguments().constFirst().value<QDBusVariant>().variant().toString() : QString();
}

// Two calls: CharacterCount, then GetText from offset 0 to that count as the end offset. An
// element without the Text interface gives an empty string.
QString AtspiDriver::text(const AtspiElement& element) {
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    const QDBusMessage count = call(bus_, element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {textInterface, QStringLiteral("CharacterCount")});
    if (!answered(count)) {
        return {};
    }
    const int characters = count.arguments().constFirst().value<QDBusVariant>().variant().toInt();
    const QDBusMessage reply =
        call(bus_, element.service, element.path, textInterface, QStringLiteral("GetText"), {0, characters});
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
}

// GetSelection of selection 0 answers with start and end offsets; anything other than exactly two
// arguments, or an end not past the start, gives an empty string without a second call.
QString AtspiDriver::selectedText(const AtspiElement& element) {
    const QString textInterface = QStringLiteral("org.a11y.atspi.Text");
    const QDBusMessage selection =
        call(bus_, element.service, element.path, textInterface, QStringLiteral("GetSelection"), {0});
    if (selection.type() != QDBusMessage::ReplyMessage || selection.arguments().size() != 2) {
        return {};
    }
    const int start = selection.arguments().at(0).toInt();
    const int end = selection.arguments().at(1).toInt();
    if (end <= start) {
        return {};
    }
    const QDBusMessage reply =
        call(bus_, element.service, element.path, textInterface, QStringLiteral("GetText"), {start, end});
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
}

QString AtspiDriver::roleName(const AtspiElement& element) {
    const QDBusMessage reply =
        call(bus_, element.service, element.path, accessibleInterface, QStringLiteral("GetRoleName"));
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
}

// The state set comes as 32-bit words; no answer is none, which stateIn reads as every state
// unset.
std::optional<std::vector<std::uint32_t>> AtspiDriver::states(const AtspiElement& element) {
    const QDBusMessage reply = call(bus_, element.service, element.path, accessibleInterface, QStringLiteral("GetState"));
    if (!answered(reply)) {
        return std::nullopt;
    }
    const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    return std::vector<std::uint32_t>(words.begin(), words.end());
}

namespace {
// State 25 is bit 25 of word 0, and state 40 would be bit 8 of word 1. A missing reply or too few
// words gives false.
bool stateIn(const std::optional<std::vector<std::uint32_t>>& words, std::uint32_t state) {
    return words && state / 32 < words->size() && ((*words)[state / 32] >> (state % 32) & 1U) != 0;
}
} // namespace

bool AtspiDriver::checked(const AtspiElement& element) {
    return stateIn(states(element), stateChecked);
}

bool AtspiDriver::showing(const AtspiElement& element) {
    return stateIn(states(element), stateShowing);
}

bool AtspiDriver::hasState(const AtspiElement& element, std::uint32_t state) {
    return stateIn(states(element), state);
}

bool AtspiDriver::focused(const AtspiElement& element) {
    return hasState(element, stateFocused);
}

// The Parent property is a (service, path) reference wrapped in a variant; the AT-SPI null path or
// an empty path means there is no parent.
std::optional<AtspiElement> AtspiDriver::parent(const AtspiElement& element) {
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {accessibleInterface, QStringLiteral("Parent")});
    if (!answered(reply)) {
        return std::nullopt;
    }
    const QDBusArgument reference =
        reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> service >> path;
    reference.endStructure();
    if (path.path() == QStringLiteral("/org/a11y/atspi/null") || path.path().isEmpty()) {
        return std::nullopt;
    }
    return AtspiElement{service, path.path()};
}

std::optional<AtspiExtents> AtspiDriver::extents(const AtspiElement& element) {
    // Coordinate type 0: the screen's.
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {QVariant::fromValue(0U)});
    if (!answered(reply)) {
        return std::nullopt;
    }
    // The box holds four integers read in order: x, y, width and height.
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    AtspiExtents result;
    box.beginStructure();
    box >> result.x >> result.y >> result.width >> result.height;
    box.endStructure();
    return result;
}

// Stable means two successive reads 150 ms apart that are equal and not empty. The first
// comparison comes after one sleep, even when the timeout is shorter than 150 ms. Never stable
// within the timeout gives none.
std::optional<AtspiExtents> AtspiDriver::settledExtents(const AtspiElement& element,
                                                       std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::optional<AtspiExtents> last = extents(element);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const std::optional<AtspiExtents> now = extents(element);
        if (now && last && *now == *last && now->width > 0 && now->height > 0) {
            return now;
        }
        last = now;
    }
    return std::nullopt;
}

// Each action is a (name, description, key binding) structure; only the names are kept, in order,
// so a name's index is the one DoAction takes.
QStringList AtspiDriver::actionNames(const AtspiElement& element) {
    QStringList result;
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.a11y.atspi.Action"),
                                    QStringLiteral("GetActions"));
    if (!answered(reply)) {
        return result;
    }
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString actionName;
        QString description;
        QString keys;
        list.beginStructure();
        list >> actionName >> description >> keys;
        list.endStructure();
        result.append(actionName);
    }
    list.endArray();
    return result;
}

// An unknown action name returns false without any call; otherwise the result is true only when
// the application answers true.
bool AtspiDriver::doAction(const AtspiElement& element, const QString& action) {
    const qsizetype index = actionNames(element).indexOf(action);
    if (index < 0) {
        return false;
    }
    const QDBusMessage reply = call(bus_, element.service, element.path, QStringLiteral("org.a11y.atspi.Action"),
                                    QStringLiteral("DoAction"), {QVariant::fromValue(static_cast<int>(index))});
    return answered(reply) && reply.arguments().constFirst().toBool();
}

// Children are pushed in reverse so the first child is popped first, which gives preorder. A match
// must also be showing; a hidden match is skipped but its subtree is still searched. Each visited
// element costs up to four blocking calls.
std::optional<AtspiElement> AtspiDriver::find(const AtspiElement& root, const QString& role, const QString& name) {
    std::vector<AtspiElement> pending{root};
    // Depth first, children in order.
    while (!pending.empty()) {
        const AtspiElement element = pending.back();
        pending.pop_back();
        if (roleName(element) == role && this->name(element) == name && showing(element)) {
            return element;
        }
        std::vector<AtspiElement> below = children(element);
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    return std::nullopt;
}

// Only top-level children whose name equals window are searched. Polls every 100 ms, and makes at
// least one pass even with a zero timeout.
std::optional<AtspiElement> AtspiDriver::waitForElement(pid_t pid, const QString& window, const QString& role,
                                                       const QString& name, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        if (const std::optional<AtspiElement> root = application(pid)) {
            for (const AtspiElement& top : children(*root)) {
                if (this->name(top) != window) {
                    continue;
                }
                if (std::optional<AtspiElement> found = find(top, role, name)) {
                    return found;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Uses the same preorder stack as find, with a depth that indents two spaces per level. details
// adds the description, the action names and the numbers of all set state bits.
std::string AtspiDriver::describe(const AtspiElement& root, bool details) {
    std::string text;
    std::vector<std::pair<AtspiElement, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + roleName(element).toStdString() + " \"" +
                name(element).toStdString() + "\"" + (showing(element) ? "" : " (not showing)");
        if (details) {
            text += " [" + description(element).toStdString() + "] {" +
                    actionNames(element).join(QLatin1Char(',')).toStdString() + "} <";
            if (const auto words = states(element)) {
                for (std::uint32_t bit = 0; bit < words->size() * 32; ++bit) {
                    if (stateIn(words, bit)) {
                        text += std::to_string(bit) + " ";
                    }
                }
            }
            text += ">";
        }
        text += "\n";
        const std::vector<AtspiElement> below = children(element);
        for (auto child = below.rbegin(); child != below.rend(); ++child) {
            pending.emplace_back(*child, depth + 1);
        }
    }
    return text;
}

} // namespace platform::testing

#include "AtspiDriver.moc"
