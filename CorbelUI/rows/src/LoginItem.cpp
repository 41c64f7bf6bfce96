/*
 * Keeps the process-wide login item alive through one owner object that is a named child of the
 * running application. It also runs each change of that item. shared(), install(), reset() and
 * withdraw() all find that owner by name, and install() deletes any earlier owner before making a
 * new one. A change is a coroutine spawned on the main executor: it hands the register or
 * unregister call to the work queue, then back on the main thread logs any failure, re-reads the
 * entry and starts the one pending change if another was asked for meanwhile. The coroutine holds
 * the item only weakly, so an item deleted mid-change is not touched again.
 */
#include "corbel/ui/LoginItem.hpp"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>

#include <exception>
#include <stdexcept>
#include <utility>

namespace corbel {

namespace {

Q_LOGGING_CATEGORY(loginLog, "app.corbelthane.tidewright.login")

const QString ownerName = QStringLiteral("corbel.LoginItem");

// Holds the process-wide item as a child of the application, deleted when it quits: the item's
// observers are views, which must not outlive the application either.
class LoginItemOwner final : public QObject {
public:
    std::shared_ptr<LoginItem> item;

    // Searches only the application's direct children, by the object name that make() sets, and
    // yields null when there is no application.
    static LoginItemOwner* find() {
        QCoreApplication* application = QCoreApplication::instance();
        return application != nullptr
                   ? application->findChild<LoginItemOwner*>(ownerName, Qt::FindDirectChildrenOnly)
                   : nullptr;
    }

    static LoginItemOwner& make(LoginItem::Backend backend) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr) {
            throw std::logic_error("the login item needs an application");
        }
        // Deleting the earlier owner first leaves one owner per application, so find() cannot
        // return a stale one. Deleting null does nothing.
        delete find();
        auto* owner = new LoginItemOwner;
        owner->item = LoginItem::make(std::move(backend));
        owner->setObjectName(ownerName);
        // As a child of the application, the owner (and the item with it) is deleted by Qt when
        // the application object is destroyed.
        owner->setParent(application);
        // Deleting at aboutToQuit drops the item before the application object goes. The owner is
        // the connection's context, so the connection ends if the owner is deleted some other way
        // first.
        QObject::connect(application, &QCoreApplication::aboutToQuit, owner, [owner] { delete owner; });
        return *owner;
    }
};

} // namespace

LoginItem& LoginItem::shared() {
    if (LoginItemOwner* owner = LoginItemOwner::find()) {
        return *owner->item;
    }
    // A first shared() without install() makes an item over an empty backend: it reads off, and
    // every change only logs.
    return *LoginItemOwner::make({}).item;
}

LoginItem& LoginItem::install(Backend backend) {
    return *LoginItemOwner::make(std::move(backend)).item;
}

void LoginItem::reset() {
    delete LoginItemOwner::find();
}

void LoginItem::withdraw(const LoginItem& installed) {
    LoginItemOwner* owner = LoginItemOwner::find();
    // Compares addresses, so a holder withdrawing an older item leaves a later install's item in
    // place.
    if (owner != nullptr && owner->item.get() == &installed) {
        delete owner;
    }
}

LoginItem::Binding::Binding(std::function<void()> changed) {
    LoginItem& item = shared();
    // weak_from_this() is valid here because every item comes from make_shared in make().
    item_ = item.weak_from_this();
    // The new value is dropped: the view reads the state back through isEnabled() when it is
    // called.
    subscription_ = item.subscribe([changed = std::move(changed)](bool) { changed(); });
}

bool LoginItem::Binding::isEnabled() const {
    const std::shared_ptr<LoginItem> item = item_.lock();
    return item != nullptr && item->isEnabled();
}

void LoginItem::Binding::setEnabled(bool enabled) const {
    if (const std::shared_ptr<LoginItem> item = item_.lock()) {
        item->setEnabled(enabled);
    }
}

void LoginItem::Binding::refresh() const {
    if (const std::shared_ptr<LoginItem> item = item_.lock()) {
        item->refresh();
    }
}

std::shared_ptr<LoginItem> LoginItem::make(Backend backend) {
    // An item without an entry needs neither pointer, because setEnabled returns before any write
    // is started.
    if (backend.entry != nullptr && (backend.main == nullptr || backend.queue == nullptr)) {
        throw std::invalid_argument("a login item over an entry needs an executor and a queue");
    }
    return std::make_shared<LoginItem>(Token{}, std::move(backend));
}

LoginItem::LoginItem(Token, Backend backend) : backend_(std::move(backend)), enabled_(false) {
    // enabled_ starts false and then takes the entry's state; no observer can be subscribed yet,
    // so nobody hears this first value.
    enabled_.set(readState());
}

bool LoginItem::readState() const {
    return backend_.entry != nullptr && backend_.entry->status() == platform::loginItemStatus::enabled;
}

void LoginItem::store(bool enabled) {
    enabled_.set(enabled);
}

void LoginItem::refresh() {
    store(readState());
}

platform::Subscription LoginItem::subscribe(std::function<void(bool)> observer) {
    return enabled_.subscribe([observer = std::move(observer)](const bool& enabled) { observer(enabled); });
}

void LoginItem::logFailure(const QString& reason) const {
    qCCritical(loginLog, "login item change failed: %s", qUtf8Printable(reason));
}

void LoginItem::setEnabled(bool enabled) {
    // Without an entry the state is still re-read, which can only give false, so the shown state
    // stays off.
    if (backend_.entry == nullptr) {
        logFailure(QStringLiteral("no login item is set up"));
        refresh();
        return;
    }
    // While a write is in flight only the latest wish is kept. Asking for on, off, then on during
    // one write leaves pending_ true, and exactly one more write follows.
    if (change_) {
        pending_ = enabled;
        return;
    }
    start(enabled);
}

void LoginItem::start(bool enabled) {
    // The coroutine captures a weak pointer, not this, so a task that outlives the item neither
    // keeps it alive nor touches it. change_ holds the task until the change finishes.
    change_ =
        platform::spawn(*backend_.main, [weak = weak_from_this(), enabled] { return change(weak, enabled); });
}

platform::Async<> LoginItem::change(std::weak_ptr<LoginItem> weak, bool enabled) {
    std::shared_ptr<const platform::AutostartLoginItem> entry;
    platform::WorkQueue* queue = nullptr;
    if (auto self = weak.lock()) {
        // Entry and queue are copied out while the item is alive. The shared entry then stays
        // valid for the queue job even if the item goes meanwhile.
        entry = self->backend_.entry;
        queue = self->backend_.queue;
    } else {
        co_return;
    }
    // The job captures only a pointer: g++ 12 destroys the captures of a lambda temporary inside
    // co_await twice. `entry` keeps it alive in this frame.
    const platform::AutostartLoginItem* target = entry.get();
    std::optional<QString> failure;
    try {
        co_await queue->run([target, enabled] {
            if (enabled) {
                target->registerItem();
            } else {
                target->unregisterItem();
            }
        });
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // Locked again after the queue: the item may have been reset, withdrawn or deleted at quit
    // while the job ran.
    auto self = weak.lock();
    if (!self) {
        co_return;
    }
    if (failure) {
        self->logFailure(*failure);
    }
    // Re-read whether or not the write failed, so observers see what the entry says. This runs
    // with change_ still set, so a setEnabled from a notified observer becomes the pending wish.
    self->refresh();
    self->change_.reset();
    // std::exchange empties pending_ before start(), so a wish is written once and the next one
    // begins from nothing pending.
    if (const std::optional<bool> next = std::exchange(self->pending_, std::nullopt)) {
        self->start(*next);
    }
}

} // namespace corbel
