/*
 * Follows the desktop's screen-reader flag on the session bus and, while it is on, the event
 * listeners registered on the accessibility bus, and reports to observers whether both hold.
 * Follower keeps all the state: start subscribes to the flag's service and change signal and then
 * asks for the flag; each answer goes through update, which opens or closes a private connection
 * to the accessibility bus. On that bus readReaders lists the listeners, identify turns each into
 * a process name through its PID, and setReaderRuns records whether any of them is in readers_.
 * Two generation counters, one per bus, drop answers that a newer signal, read or stop has
 * overtaken, and publish calls observers only when the combined value changes.
 */
#include "platform/screenreader/AtspiScreenReaderStatus.hpp"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QSet>
#include <QDBusVariant>
#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(screenReaderLog, "app.corbelthane.tidewright.screenreader")

namespace platform {

namespace {
const QString serviceName = QStringLiteral("org.a11y.Bus");
const QString objectPath = QStringLiteral("/org/a11y/bus");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertyName = QStringLiteral("ScreenReaderEnabled");
const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString registryInterface = QStringLiteral("org.a11y.atspi.Registry");
const QString busDaemon = QStringLiteral("org.freedesktop.DBus");
const QString busDaemonPath = QStringLiteral("/org/freedesktop/DBus");

// The kernel's name of a process: its program's file name, at most 15 bytes (a script's own name,
// not its interpreter's).
std::string processName(std::uint32_t pid) {
    // The file holds the name and a newline, which trimmed drops; a process that is gone, or an
    // unreadable file, yields an empty name.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    return comm.readLine().trimmed().toStdString();
}

QString newConnectionName() {
    // connectToBus hands back the existing connection for a name already in use, so each
    // accessibility-bus connection gets a fresh name from a counter shared by every instance in
    // the process: the first call ends in 1, the next in 2.
    static std::atomic<int> count{0};
    return QStringLiteral("tidewright-screen-readers-%1").arg(++count);
}

} // namespace

// Holds the cached values and the observers; the QObject part receives the buses' signals.
class AtspiScreenReaderStatus::Follower final : public QObject {
    Q_OBJECT

public:
    Follower(QDBusConnection connection, ReaderNames readers)
        : connection_(std::move(connection)), readers_(std::move(readers)) {}

    // Subscribes before the first read, so a change made while that answer is on its way arrives
    // as a signal rather than being lost.
    void start() {
        if (!connection_.isConnected()) {
            qCInfo(screenReaderLog, "no session bus: the screen reader reads as off");
            return;
        }
        owners_ =
            new QDBusServiceWatcher(serviceName, connection_, QDBusServiceWatcher::WatchForOwnerChange, this);
        QObject::connect(
            owners_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { ownerChanged(newOwner); });
        // Any sender: naming the service would make the bus library ask for its owner and wait.
        connection_.connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"),
                            this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        read();
    }

    // Removes the signal connection start made, and bumping generation_ drops any flag answer
    // still on its way; stopWatchingReaders does the same for the accessibility bus.
    void stop() {
        if (connection_.isConnected()) {
            connection_.disconnect(QString(), objectPath, propertiesInterface,
                                   QStringLiteral("PropertiesChanged"), this,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        }
        ++generation_;
        stopWatchingReaders();
    }

    bool value() const { return value_; }

    // Ids count up from 0 and are not reused; forgetting an unknown id does nothing.
    int observe(std::function<void()> handler) {
        const int id = nextObserver_++;
        observers_.emplace(id, std::move(handler));
        return id;
    }
    void forget(int id) { observers_.erase(id); }

public Q_SLOTS:
    // A listener came or went on the accessibility bus, or a connection there ended.
    void listenersChanged() { scheduleReaderRead(); }
    // Connected to NameOwnerChanged on the accessibility bus: only a current listener whose
    // connection lost its owner causes a re-read, since new listeners are announced by
    // EventListenerRegistered.
    void ownerChanged(const QString& name, const QString&, const QString& newOwner) {
        if (newOwner.isEmpty() && listeners_.contains(name)) {
            scheduleReaderRead();
        }
    }

    // The signal is heard from any sender and on any interface at this path, so only the status
    // interface is taken; a change that carries no value is asked for again.
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated) {
        if (interface != statusInterface) {
            return;
        }
        if (auto found = changed.find(propertyName); found != changed.end()) {
            // Newer than every answer still on its way from the same sender.
            ++generation_;
            update(found->toBool());
        } else if (invalidated.contains(propertyName)) {
            read();
        }
    }

private:
    // An empty new owner means the service left: the flag reads off, and the bumped generation
    // drops answers from the old owner. A new owner is asked afresh, since it starts from its own
    // settings.
    void ownerChanged(const QString& newOwner) {
        if (newOwner.isEmpty()) {
            ++generation_;
            update(false);
        } else {
            read();
        }
    }

    // Asks without starting the service: a reader that is not running means no screen reader.
    void read() {
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, propertiesInterface,
                                                           QStringLiteral("Get"));
        call << statusInterface << propertyName;
        call.setAutoStartService(false);
        // Every later read, value-carrying signal, owner loss or stop bumps generation_, so only
        // the newest source wins: a read at generation 1 overtaken by a signal (generation 2,
        // value true) is ignored when it returns.
        const std::uint64_t generation = ++generation_;
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, generation](QDBusPendingCallWatcher* finished) {
                             // Deleted on a later turn, not inside its own signal.
                             finished->deleteLater();
                             if (generation != generation_) {
                                 return;
                             }
                             const QDBusPendingReply<QDBusVariant> reply = *finished;
                             // With the service absent and not started, the call fails, which
                             // reads as no screen reader.
                             if (reply.isError()) {
                                 qCDebug(screenReaderLog, "screen reader state unavailable: %s",
                                         qUtf8Printable(reply.error().name()));
                                 update(false);
                             } else {
                                 update(reply.value().variant().toBool());
                             }
                         });
    }

    // The desktop's own flag: with it on, the readers on the accessibility bus decide.
    void update(bool enabled) {
        // With the flag off, or no reader names to look for, the accessibility bus is closed and
        // readerRuns_ cleared, so the combined value is false.
        enabled_ = enabled;
        if (enabled_ && !readers_.empty()) {
            watchReaders();
        } else {
            stopWatchingReaders();
        }
        publish();
    }

    void watchReaders() {
        // A flag reported on again while already on must not open a second connection.
        if (watching_) {
            return;
        }
        watching_ = true;
        // The address comes from the session bus's accessibility service; a stop before it arrives
        // changes readerGeneration_ and the answer is dropped.
        const std::uint64_t generation = ++readerGeneration_;
        QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName,
                                                           QStringLiteral("GetAddress"));
        call.setAutoStartService(false);
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, generation](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             const QDBusPendingReply<QString> reply = *finished;
                             // On an error no connection is made and watching_ stays set, so no
                             // new attempt is made until the flag turns off and on again.
                             if (generation != readerGeneration_ || reply.isError()) {
                                 return;
                             }
                             connectToReaders(reply.value());
                         });
    }

    void connectToReaders(const QString& address) {
        readersBusName_ = newConnectionName();
        QDBusConnection bus = QDBusConnection::connectToBus(address, readersBusName_);
        // readersBus_ stays empty, so later listener signals and reads do nothing and readerRuns_
        // stays false.
        if (!bus.isConnected()) {
            qCDebug(screenReaderLog, "accessibility bus unreachable: no reader counts");
            return;
        }
        for (const QString& signal :
             {QStringLiteral("EventListenerRegistered"), QStringLiteral("EventListenerDeregistered")}) {
            bus.connect(QString(), registryPath, registryInterface, signal, this, SLOT(listenersChanged()));
        }
        // A listener whose connection ends without deregistering is seen through the bus daemon's
        // NameOwnerChanged.
        bus.connect(busDaemon, busDaemonPath, busDaemon, QStringLiteral("NameOwnerChanged"), this,
                    SLOT(ownerChanged(QString, QString, QString)));
        // A non-empty readersBus_ is what marks the accessibility bus as open for
        // scheduleReaderRead and readReaders.
        readersBus_ = std::make_unique<QDBusConnection>(bus);
        readReaders();
    }

    // Does not publish: update publishes after it, and stop needs no notification.
    void stopWatchingReaders() {
        ++readerGeneration_;
        watching_ = false;
        readerRuns_ = false;
        listeners_.clear();
        if (readersBus_) {
            readersBus_.reset();
            // Dropping the copy first, then the named connection Qt keeps.
            QDBusConnection::disconnectFromBus(readersBusName_);
        }
    }

    // Coalesces: any number of signals in one turn lead to one queued read; the flag is cleared
    // before reading, so a signal during the read schedules another.
    void scheduleReaderRead() {
        if (readPending_ || !readersBus_) {
            return;
        }
        readPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                readPending_ = false;
                readReaders();
            },
            Qt::QueuedConnection);
    }

    // The connections that listen for events (screen readers among them), then who runs them.
    void readReaders() {
        if (!readersBus_) {
            return;
        }
        // Bumping the generation also silences PID queries of an earlier listing still on their
        // way.
        const std::uint64_t generation = ++readerGeneration_;
        QDBusMessage call =
            QDBusMessage::createMethodCall(registryService, registryPath, registryInterface,
                                           QStringLiteral("GetRegisteredEvents"));
        call.setAutoStartService(false);
        auto* watcher = new QDBusPendingCallWatcher(readersBus_->asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, generation](QDBusPendingCallWatcher* finished) {
                             finished->deleteLater();
                             if (generation != readerGeneration_) {
                                 return;
                             }
                             const QDBusMessage reply = finished->reply();
                             QSet<QString> names;
                             // An error reply, or none, counts as no listeners; a listener
                             // registered for several events appears once, since names is a set.
                             if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                                 const QDBusArgument events = reply.arguments().constFirst().value<QDBusArgument>();
                                 events.beginArray();
                                 while (!events.atEnd()) {
                                     QString bus;
                                     QString event;
                                     events.beginStructure();
                                     events >> bus >> event;
                                     events.endStructure();
                                     names.insert(bus);
                                 }
                                 events.endArray();
                             }
                             identify(names, generation);
                         });
    }

    // listeners_ is kept so ownerChanged can tell whether a departing name matters.
    void identify(const QSet<QString>& names, std::uint64_t generation) {
        listeners_ = names;
        if (names.isEmpty()) {
            setReaderRuns({});
            return;
        }
        // One answer per listener; the last decides.
        auto left = std::make_shared<int>(static_cast<int>(names.size()));
        auto found = std::make_shared<std::string>();
        for (const QString& name : names) {
            QDBusMessage call = QDBusMessage::createMethodCall(busDaemon, busDaemonPath, busDaemon,
                                                               QStringLiteral("GetConnectionUnixProcessID"));
            call << name;
            auto* watcher = new QDBusPendingCallWatcher(readersBus_->asyncCall(call), this);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                             [this, generation, left, found](QDBusPendingCallWatcher* finished) {
                                 finished->deleteLater();
                                 if (generation != readerGeneration_) {
                                     return;
                                 }
                                 const QDBusPendingReply<std::uint32_t> reply = *finished;
                                 if (!reply.isError()) {
                                     const std::string process = processName(reply.value());
                                     if (readers_.contains(process)) {
                                         *found = process;
                                     }
                                 }
                                 if (--*left == 0) {
                                     setReaderRuns(*found);
                                 }
                             });
        }
    }

    // The reader that takes Control+Alt, or none.
    void setReaderRuns(const std::string& reader) {
        // Logs only when a reader starts to count, not on every listing.
        if (!reader.empty() && !readerRuns_) {
            qCInfo(screenReaderLog, "the screen reader %s runs, which takes Control+Alt for itself", reader.c_str());
        }
        readerRuns_ = !reader.empty();
        publish();
    }

    void publish() {
        // Observers hear of changes of the combined value only, not of either part.
        const bool value = enabled_ && readerRuns_;
        if (value == value_) {
            return;
        }
        value_ = value;
        // An observer may end its own or another observation while it runs.
        const auto observers = observers_;
        // The copy also means an observer added during the loop is first called on the next
        // change.
        for (const auto& [id, handler] : observers) {
            if (observers_.contains(id)) {
                handler();
            }
        }
    }

    QDBusConnection connection_;
    ReaderNames readers_;
    QDBusServiceWatcher* owners_ = nullptr;
    bool enabled_ = false;     // the desktop says a screen reader runs
    bool readerRuns_ = false;  // one of readers_ listens on the accessibility bus
    bool value_ = false;
    std::uint64_t generation_ = 0;
    // The accessibility bus, while the flag is on and there are readers to look for.
    bool watching_ = false;
    std::unique_ptr<QDBusConnection> readersBus_;
    QString readersBusName_;
    QSet<QString> listeners_;
    std::uint64_t readerGeneration_ = 0;
    bool readPending_ = false;
    std::map<int, std::function<void()>> observers_;
    int nextObserver_ = 0;
};

namespace {

// Holds the Follower weakly, so an observation that outlives the status ends as a no-op; exchange
// empties the pointer, so a second invalidate does nothing.
class Observation final : public ScreenReaderObservation {
public:
    Observation(std::weak_ptr<AtspiScreenReaderStatus::Follower> follower, int id)
        : follower_(std::move(follower)), id_(id) {}
    ~Observation() override { invalidate(); }
    void invalidate() override {
        if (auto follower = std::exchange(follower_, {}).lock()) {
            follower->forget(id_);
        }
    }

private:
    std::weak_ptr<AtspiScreenReaderStatus::Follower> follower_;
    int id_;
};

} // namespace

// An empty set: with it the value stays false and the accessibility bus is never opened.
const AtspiScreenReaderStatus::ReaderNames& AtspiScreenReaderStatus::readersUsingControlAlt() {
    static const ReaderNames none;
    return none;
}

AtspiScreenReaderStatus::AtspiScreenReaderStatus(QDBusConnection connection, ReaderNames readers)
    : follower_(std::make_shared<Follower>(std::move(connection), std::move(readers))) {
    // Reads and signals begin here; their answers arrive on later turns of the event loop.
    follower_->start();
}

AtspiScreenReaderStatus::~AtspiScreenReaderStatus() {
    // Ends the bus subscriptions before the Follower goes; observations hold it only weakly.
    follower_->stop();
}

bool AtspiScreenReaderStatus::isVoiceOverEnabled() const {
    return follower_->value();
}

std::unique_ptr<ScreenReaderObservation>
AtspiScreenReaderStatus::observeVoiceOverEnabled(std::function<void()> handler) {
    // The handler is registered first; its id ties the returned observation to it.
    return std::make_unique<Observation>(follower_, follower_->observe(std::move(handler)));
}

} // namespace platform

#include "AtspiScreenReaderStatus.moc"
