#include "platform/cloud/CloudFolder.hpp"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

#include "platform/cloud/KeyFileName.hpp"
#include "platform/cloud/PropertyListSize.hpp"
#include "platform/cloud/StoredValueFile.hpp"
#include "platform/files/AtomicFile.hpp"
#include "platform/files/FolderNotices.hpp"

namespace platform {

namespace {

Q_LOGGING_CATEGORY(cloudLog, "app.corbelthane.tidewright.cloud")

constexpr std::size_t maximumAccountBytes = 64 * 1024;

// IN_ATTRIB: the folder's own mode or owner changing may let a refused write through.
constexpr std::uint32_t folderEvents = IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// On the nearest folder above a folder that went away: a folder appearing on the way back.
constexpr std::uint32_t ancestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A file of the folder as reading finds it.
struct FolderFile {
    enum class Kind { absent, tooLarge, read };
    Kind kind = Kind::absent;
    std::string bytes;
};

// Reads a regular file of up to limit bytes (of a larger one, nothing, or its first limit bytes)
// without following a link or opening anything else; anything else is absent. Files are what
// other machines and programs left, so nothing in them may point the read elsewhere.
FolderFile readFolderFile(const std::filesystem::path& path, std::size_t limit, bool firstBytesOfLarger = false) {
    struct stat status {};
    if (::fstatat(AT_FDCWD, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    if (static_cast<std::uintmax_t>(status.st_size) > limit && !firstBytesOfLarger) {
        return {FolderFile::Kind::tooLarge, {}};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {};
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return {};
    }
    std::string bytes;
    char buffer[65536];
    // One byte past the limit tells a file that grew meanwhile.
    while (bytes.size() <= limit) {
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit + 1 - bytes.size()));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    if (bytes.size() > limit) {
        if (!firstBytesOfLarger) {
            return {FolderFile::Kind::tooLarge, {}};
        }
        bytes.resize(limit);
    }
    return {FolderFile::Kind::read, std::move(bytes)};
}

std::optional<CloudIdentityToken> readAccount(const std::filesystem::path& root) {
    // A longer account file is its first bytes, as it always was.
    const FolderFile file =
        readFolderFile(root / std::string(CloudFolder::accountFileName), maximumAccountBytes, true);
    if (file.kind != FolderFile::Kind::read) {
        return std::nullopt;
    }
    std::string content = file.bytes;
    // A token typed by hand may end in a line break; it is the same token.
    while (!content.empty() && std::strchr(" \t\r\n", content.back()) != nullptr) {
        content.pop_back();
    }
    if (content.empty()) {
        return std::nullopt;
    }
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(content.data(), static_cast<qsizetype>(content.size())), QCryptographicHash::Sha256);
    std::array<std::uint8_t, 32> bytes{};
    std::memcpy(bytes.data(), digest.constData(), bytes.size());
    return CloudIdentityToken(bytes);
}

} // namespace

struct CloudFolder::Private {
    // One key as read from its file.
    struct Kept {
        PropertyValue value;
        // The file's bytes that reading took in; none for a file over the limits.
        std::size_t fileBytes = 0;
        // The file is larger than the store could hold, or than was left of maximumReadBytes.
        bool overLimit = false;
    };

    std::filesystem::path root;
    Executor& executor;
    std::map<std::string, Kept, std::less<>> values;
    // The sum of the kept files' bytes, at most maximumReadBytes.
    std::size_t keptBytes = 0;
    // The folder holds more key files than maximumKeys.
    bool tooManyKeys = false;
    std::optional<CloudIdentityToken> token;
    // A write failed at the folder (its mode, a full disk) since the folder last took one. Readers
    // do not try a refused write again on their own, so the folder tells them when it can be
    // written again.
    bool writeRefused = false;
    int inotify = -1;
    // The folder's watch; while it is away, none, and the nearest folder above it is watched.
    int folderWatch = -1;
    int ancestorWatch = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ObserverList<> identityObservers;
    ObserverList<KeyValueStoreChange> storeObservers;

    std::weak_ptr<CloudFolder> self;

    Private(std::filesystem::path folder, Executor& loop) : root(std::move(folder)), executor(loop) {}

    void postToStores(KeyValueStoreChange notice) {
        executor.post([weak = self, notice = std::move(notice)] {
            if (const auto folder = weak.lock()) {
                folder->d_->storeObservers.notify(notice);
            }
        });
    }

    void postIdentityChange() {
        executor.post([weak = self] {
            if (const auto folder = weak.lock()) {
                folder->d_->identityObservers.notify();
            }
        });
    }

    // After a refused write: whether this user may now make files in the folder.
    bool writableAgain() const {
        return writeRefused && ::faccessat(AT_FDCWD, root.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }

    // Watches the folder; answers false while it does not exist, watching the nearest folder
    // above it instead, whose changes make the next read try again.
    bool watch() {
        if (inotify < 0) {
            return false;
        }
        const int made = inotify_add_watch(inotify, root.c_str(), folderEvents);
        if (made >= 0) {
            folderWatch = made;
            if (ancestorWatch >= 0 && ancestorWatch != made) {
                inotify_rm_watch(inotify, ancestorWatch);
            }
            ancestorWatch = -1;
            return true;
        }
        int above = -1;
        std::error_code error;
        for (std::filesystem::path folder = std::filesystem::absolute(root, error).parent_path();
             above < 0 && !folder.empty(); folder = folder.parent_path()) {
            above = inotify_add_watch(inotify, folder.c_str(), ancestorEvents);
            if (folder == folder.root_path()) {
                break;
            }
        }
        if (ancestorWatch >= 0 && ancestorWatch != above) {
            inotify_rm_watch(inotify, ancestorWatch);
        }
        ancestorWatch = above;
        return false;
    }

    void unwatch() {
        inotify_rm_watch(inotify, folderWatch); // already gone when the folder was deleted
        folderWatch = -1;
    }

    void noteTooManyKeys(bool tooMany) {
        if (tooMany && !tooManyKeys) {
            qCWarning(cloudLog, "the synced folder %s holds more than %zu keys: the rest are not read", root.c_str(),
                      CloudFolder::maximumKeys);
        }
        tooManyKeys = tooMany;
    }

    // keptBytes follows every key taken in or dropped, through these two alone.
    void keep(std::string_view key, Kept kept) {
        keptBytes += kept.fileBytes;
        if (const auto found = values.find(key); found != values.end()) {
            keptBytes -= found->second.fileBytes;
            found->second = std::move(kept);
        } else {
            values.emplace(std::string(key), std::move(kept));
        }
    }

    void forget(std::map<std::string, Kept, std::less<>>::iterator found) {
        keptBytes -= found->second.fileBytes;
        values.erase(found);
    }

    // Reads one key's file into memory; answers whether the value changed.
    bool refreshKey(const std::string& key) {
        const auto found = values.find(key);
        if (found == values.end() && values.size() >= CloudFolder::maximumKeys) {
            if (readFolderFile(root / keyFileName(key), 0).kind != FolderFile::Kind::absent) {
                noteTooManyKeys(true);
            }
            return false;
        }
        const std::size_t own = found != values.end() ? found->second.fileBytes : 0;
        const std::size_t others = keptBytes - own;
        const std::size_t left = others < CloudFolder::maximumReadBytes ? CloudFolder::maximumReadBytes - others : 0;
        const std::size_t limit = std::min(CloudFolder::maximumKeyFileBytes, left);
        FolderFile file = readFolderFile(root / keyFileName(key), limit);
        if (file.kind == FolderFile::Kind::absent) {
            if (found == values.end()) {
                return false;
            }
            forget(found);
            return true;
        }
        // Empty data is unreadable to every reader above, so a file over the limits is neither
        // used nor taken for a missing key and written over.
        Kept kept{PropertyValue::data(std::string()), 0, file.kind == FolderFile::Kind::tooLarge};
        if (!kept.overLimit) {
            DecodedStoredValue decoded = decodeStoredValue(file.bytes);
            if (!decoded.intact) {
                qCWarning(cloudLog, "key file %s is not intact: reading its raw bytes", keyFileName(key).c_str());
            }
            kept.value = std::move(decoded.value);
            kept.fileBytes = file.bytes.size();
        }
        const bool changed = found == values.end() || found->second.value != kept.value;
        if (kept.overLimit && (found == values.end() || !found->second.overLimit)) {
            qCWarning(cloudLog, "key file %s is larger than the synced store can hold: it reads as empty",
                      keyFileName(key).c_str());
        }
        keep(key, std::move(kept));
        return changed;
    }

    // The keys of the folder's key files, at most maximumKeys of them: the smallest names, so that
    // every reading of one folder picks the same ones.
    std::set<std::string> keysInFolder() {
        std::set<std::string> keys;
        bool tooMany = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
            if (auto key = keyForFileName(entry.path().filename().string())) {
                keys.insert(std::move(*key));
                if (keys.size() > CloudFolder::maximumKeys) {
                    keys.erase(std::prev(keys.end()));
                    tooMany = true;
                }
            }
        }
        noteTooManyKeys(tooMany);
        return keys;
    }

    // Reads the whole folder again; answers the keys whose values changed.
    std::set<std::string> rescan() {
        const std::set<std::string> keys = keysInFolder();
        std::set<std::string> changed;
        for (auto kept = values.begin(); kept != values.end();) {
            const auto next = std::next(kept);
            if (!keys.contains(kept->first)) {
                changed.insert(kept->first);
                forget(kept);
            }
            kept = next;
        }
        for (const auto& key : keys) {
            if (refreshKey(key)) {
                changed.insert(key);
            }
        }
        return changed;
    }
};

std::shared_ptr<CloudFolder> CloudFolder::open(std::filesystem::path root, Executor& executor,
                                               Watching watching) {
    std::shared_ptr<CloudFolder> folder(new CloudFolder(std::move(root), executor));
    auto& d = *folder->d_;
    d.self = folder;
    std::error_code error;
    std::filesystem::create_directories(d.root, error);
    d.inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d.inotify < 0) {
        qCWarning(cloudLog, "cannot watch the synced folder %s: %s", d.root.c_str(), std::strerror(errno));
    } else if (!d.watch()) {
        qCWarning(cloudLog, "cannot watch the synced folder %s: %s; it is read once it is there", d.root.c_str(),
                  std::strerror(errno));
    }
    // Watching first and reading second: a change made in between is read twice, never missed.
    d.rescan();
    d.token = readAccount(d.root);
    if (d.inotify >= 0 && watching == Watching::onEventLoop) {
        d.notifier = std::make_unique<QSocketNotifier>(d.inotify, QSocketNotifier::Read);
        QObject::connect(d.notifier.get(), &QSocketNotifier::activated, d.notifier.get(),
                         [weak = std::weak_ptr<CloudFolder>(folder)] {
                             if (const auto self = weak.lock()) {
                                 self->processPendingEvents();
                             }
                         });
    }
    return folder;
}

CloudFolder::CloudFolder(std::filesystem::path root, Executor& executor)
    : d_(std::make_unique<Private>(std::move(root), executor)) {}

CloudFolder::~CloudFolder() {
    d_->notifier.reset();
    if (d_->inotify >= 0) {
        ::close(d_->inotify);
    }
}

std::optional<CloudIdentityToken> CloudFolder::identityToken() const {
    return d_->token;
}

Subscription CloudFolder::observeIdentityChanges(std::function<void()> observer) {
    return d_->identityObservers.add(std::move(observer));
}

const std::filesystem::path& CloudFolder::root() const {
    return d_->root;
}

void CloudFolder::processPendingEvents() {
    auto& d = *d_;
    if (d.inotify < 0) {
        return;
    }
    bool rescan = false;
    bool wentAway = false;
    bool folderAttributes = false;
    std::set<std::string> names;
    readFolderNotices(d.inotify, [&](const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            rescan = true;
        }
        // Events of a watch given up (the folder's old one, a folder above) say nothing new.
        if (event.wd != d.folderWatch || d.folderWatch < 0) {
            return;
        }
        if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
            wentAway = true;
        } else if (event.len == 0) {
            folderAttributes = folderAttributes || (event.mask & IN_ATTRIB) != 0;
        } else if ((event.mask & ~(IN_ATTRIB | IN_ISDIR)) != 0) {
            // A file's attributes alone (a sync tool setting its time) change no value.
            names.insert(std::string(event.name));
        }
    });

    if (wentAway) {
        d.unwatch();
        qCWarning(cloudLog, "the synced folder %s went away: it is read again once it is back", d.root.c_str());
    }
    bool cameBack = false;
    if (d.folderWatch < 0) {
        if (!d.watch()) {
            return;
        }
        qCWarning(cloudLog, "the synced folder %s is there: reading it again", d.root.c_str());
        cameBack = true;
        rescan = true;
        d.writeRefused = false; // the notice below tells of it
    }
    // A mode that still refuses writes, or no refused write to retry, is no news.
    const bool writable = folderAttributes && d.writableAgain();
    if (writable) {
        d.writeRefused = false;
        qCInfo(cloudLog, "the synced folder %s can be written again", d.root.c_str());
    }

    std::set<std::string> changed;
    bool accountTouched = rescan;
    if (rescan) {
        changed = d.rescan();
    } else {
        bool keysTouched = false;
        for (const auto& name : names) {
            if (name == accountFileName) {
                accountTouched = true;
            } else if (auto key = keyForFileName(name)) {
                keysTouched = true;
                if (d.refreshKey(*key)) {
                    changed.insert(std::move(*key));
                }
            }
        }
        // In a folder of too many keys, a key file gone leaves room for one that was not read,
        // and may bring the folder back within the limit.
        if (keysTouched && d.tooManyKeys) {
            changed.merge(d.rescan());
        }
    }

    if (accountTouched) {
        auto token = readAccount(d.root);
        if (token != d.token) {
            d.token = std::move(token);
            d.postIdentityChange();
            d.postToStores(makeKeyValueStoreChange(KeyValueStoreChangeReason::accountChange, {}));
        }
    }
    // A folder that is back, or writable again after a refused write, is news even when it holds
    // what was known: readers wait for it, to read it or to publish what it refused.
    if (!changed.empty() || cameBack || writable) {
        d.postToStores(makeKeyValueStoreChange(KeyValueStoreChangeReason::serverChange,
                                               {changed.begin(), changed.end()}));
    }
}

namespace {

class CloudFolderStore final : public KeyValueStore {
public:
    CloudFolderStore(std::shared_ptr<CloudFolder> folder, CloudFolder::Private& d)
        : folder_(std::move(folder)), d_(d) {}

    std::optional<PropertyValue> object(std::string_view key) const override {
        const auto found = d_.values.find(key);
        if (found == d_.values.end()) {
            return std::nullopt;
        }
        return found->second.value;
    }

    void set(std::string_view key, PropertyValue value) override {
        // What other installations wrote meanwhile counts against the limits.
        folder_->processPendingEvents();
        if (!accepts(key, value)) {
            qCWarning(cloudLog, "refused a write over the synced store's limits");
            refuse(key);
            return;
        }
        const auto bytes = encodeStoredValue(value);
        const auto path = d_.root / keyFileName(key);
        if (!bytes) {
            refuse(key);
            return;
        }
        // Whatever stands at the name (a link to elsewhere, say) is replaced, never written through.
        if (const auto failure =
                saveFileAtomically(path, *bytes, {.links = FileLinks::replace, .permissions = 0600})) {
            qCWarning(cloudLog, "a value was not written and the key file kept as it was: %s", failure->c_str());
            d_.writeRefused = true;
            refuse(key);
            return;
        }
        d_.keep(key, {std::move(value), bytes->size(), false});
        // The folder takes writes again without having told of it (space freed, say): what it
        // refused before may go out now.
        if (d_.writeRefused) {
            d_.writeRefused = false;
            d_.postToStores(makeKeyValueStoreChange(KeyValueStoreChangeReason::serverChange, {}));
        }
    }

    void remove(std::string_view key) override {
        folder_->processPendingEvents();
        if (!validKey(key)) {
            return;
        }
        const auto path = d_.root / keyFileName(key);
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            qCWarning(cloudLog, "cannot remove %s: %s", path.c_str(), std::strerror(errno));
            return;
        }
        if (const auto found = d_.values.find(key); found != d_.values.end()) {
            d_.forget(found);
        }
    }

    PropertyValue::Dictionary dictionaryRepresentation() const override {
        PropertyValue::Dictionary values;
        for (const auto& [key, kept] : d_.values) {
            values.emplace_hint(values.end(), key, kept.value);
        }
        return values;
    }

    bool synchronize() override {
        folder_->processPendingEvents();
        return d_.folderWatch >= 0;
    }

    Subscription
    observeExternalChanges(std::function<void(const KeyValueStoreChange&)> observer) override {
        return observers_.add(std::move(observer));
    }

    void link(const std::shared_ptr<CloudFolderStore>& self) {
        link_ = d_.storeObservers.add(
            [weak = std::weak_ptr<CloudFolderStore>(self)](const KeyValueStoreChange& change) {
                if (const auto store = weak.lock()) {
                    store->observers_.notify(change);
                }
            });
    }

private:
    static bool validKey(std::string_view key) {
        return !key.empty() && key.size() <= CloudFolder::maximumKeyBytes && isWellFormedUtf8(key) &&
               keyFileName(key).size() <= NAME_MAX;
    }

    bool accepts(std::string_view key, const PropertyValue& value) const {
        if (!validKey(key) || !value.isStorable()) {
            return false;
        }
        // A folder over its limits (a file too large, too many keys) is full, as the store it is.
        if (d_.tooManyKeys) {
            return false;
        }
        const bool added = d_.values.find(key) == d_.values.end();
        const std::size_t count = d_.values.size() + (added ? 1 : 0);
        if (count > CloudFolder::maximumKeys) {
            return false;
        }
        auto bytes = xmlPropertyListEntrySize(std::string(key), value);
        if (!bytes) {
            return false;
        }
        std::size_t entryBytes = *bytes;
        for (const auto& [other, kept] : d_.values) {
            if (other == key) {
                continue;
            }
            if (kept.overLimit) {
                return false;
            }
            const auto size = xmlPropertyListEntrySize(other, kept.value);
            if (!size) {
                return false; // a store that cannot be measured counts as full
            }
            entryBytes += *size;
            if (entryBytes > CloudFolder::maximumBytes) {
                return false;
            }
        }
        return xmlPropertyListDictionarySize(count, entryBytes) <= CloudFolder::maximumBytes;
    }

    // A refused write is reported on a later turn, to every store of this installation.
    void refuse(std::string_view key) {
        d_.postToStores(
            makeKeyValueStoreChange(KeyValueStoreChangeReason::quotaViolationChange, {std::string(key)}));
    }

    std::shared_ptr<CloudFolder> folder_;
    CloudFolder::Private& d_;
    ObserverList<KeyValueStoreChange> observers_;
    Subscription link_;
};

} // namespace

std::shared_ptr<KeyValueStore> CloudFolder::makeStore() {
    auto store = std::make_shared<CloudFolderStore>(shared_from_this(), *d_);
    store->link(store);
    return store;
}

} // namespace platform
