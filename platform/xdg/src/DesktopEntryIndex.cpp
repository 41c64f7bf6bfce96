/*
 * Keeps a current list of installed applications and refreshes it when their folders change.
 * DesktopEntrySnapshot::scan walks applications/ under each data folder in order, so earlier
 * folders claim an id first, and returns entries sorted by id along with the folders it saw.
 * DesktopEntryIndex scans once in its constructor and watches those folders with inotify. On a
 * notice it rescans on the background queue, then posts the result to the main executor, which
 * installs it under the mutex and calls onChange. Shared outlives the index, so a late scan finds
 * owner null and drops its result.
 */
#include "platform/xdg/DesktopEntryIndex.hpp"

#include "platform/files/FolderNotices.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QSet>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "platform/concurrency/Executor.hpp"
#include "platform/concurrency/LoopDescriptor.hpp"
#include "platform/concurrency/WorkQueue.hpp"

namespace platform::xdg {

namespace {

Q_LOGGING_CATEGORY(entriesLog, "app.corbelthane.tidewright.xdg")

// An entry rewritten in place shows only as a write closed on its folder; the rest are the ways a
// file comes, goes or changes name, and the folder itself going.
constexpr std::uint32_t entryFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                            IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A data folder matters only for the applications/ folder that may appear or go in it.
constexpr std::uint32_t dataFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

} // namespace

DesktopEntrySnapshot DesktopEntrySnapshot::scan(const IndexSettings& settings) {
    DesktopEntrySnapshot snapshot;
    const QStringList suffixes = localeSuffixes(settings.messageLocale);
    QSet<QString> taken;
    for (const QString& dataFolder : settings.dataFolders) {
        // Data folders without an applications/ folder are skipped, but follow still watches them
        // in case one appears.
        const QString root = QDir(dataFolder).filePath(QStringLiteral("applications"));
        if (!QFileInfo(root).isDir()) {
            continue;
        }
        snapshot.folders_.append(root);
        const QDir base(root);
        // Sorted, so that which of two files wins never depends on the file system's order.
        QStringList files;
        // Subfolders are recorded as well as files, so follow can watch every folder that can hold
        // an entry.
        QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().isDir()) {
                snapshot.folders_.append(path);
            } else {
                files.append(path);
            }
        }
        files.sort();
        for (const QString& path : files) {
            // The id comes from the path relative to this root, so a file in a subfolder gets
            // dashes. An id already claimed, by an earlier data folder or an earlier sorted path,
            // is skipped.
            auto id = desktopIdFor(base.relativeFilePath(path));
            if (!id || taken.contains(*id)) {
                continue;
            }
            auto file = DesktopEntryFile::read(path);
            if (!file) {
                continue; // an unreadable file hides nothing
            }
            // The id is claimed once the file parses, even if applicationEntry rejects it. A
            // Hidden or non-Application entry therefore hides the same id in later data folders.
            taken.insert(*id);
            if (auto entry = applicationEntry(*file, *id, path, suffixes, settings.searchPath)) {
                snapshot.entries_.push_back(std::move(*entry));
            }
        }
    }
    // Sorting by id is what lets find use a binary search.
    std::sort(snapshot.entries_.begin(), snapshot.entries_.end(),
              [](const DesktopEntry& a, const DesktopEntry& b) { return a.id < b.id; });
    return snapshot;
}

// lower_bound relies on entries_ staying sorted by id, which scan ensures.
const DesktopEntry* DesktopEntrySnapshot::find(const QString& id) const {
    auto found =
        std::lower_bound(entries_.begin(), entries_.end(), id,
                         [](const DesktopEntry& entry, const QString& key) { return entry.id < key; });
    return found != entries_.end() && found->id == id ? &*found : nullptr;
}

const DesktopEntry* DesktopEntrySnapshot::findByPath(const QString& path) const {
    // A linear search, because entries_ is ordered by id, not by path.
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const DesktopEntry& entry) { return entry.path == path; });
    return found == entries_.end() ? nullptr : &*found;
}

// What the background scans share with the index; owner is cleared (on main) when the index goes.
struct DesktopEntryIndex::Shared {
    // The mutex guards only snapshot, which snapshot() may read from any thread. The other fields
    // are touched only on the main thread.
    mutable std::mutex mutex;
    std::shared_ptr<const DesktopEntrySnapshot> snapshot;
    DesktopEntryIndex* owner = nullptr; // main thread only
    bool scanning = false;              // main thread only
    bool rescanWanted = false;          // main thread only
};

DesktopEntryIndex::DesktopEntryIndex(IndexSettings settings, Executor& main, WorkQueue& background)
    : settings_(std::move(settings)), main_(main), background_(background), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
    try {
        // A std::system_error here leaves notices_ empty. follow then watches nothing, but the
        // index still holds its first scan.
        notices_ = std::make_unique<LoopDescriptor>(inotify_init1(IN_NONBLOCK | IN_CLOEXEC), "inotify_init1",
                                                    [this] { readNotices(); });
    } catch (const std::system_error& error) {
        qCWarning(entriesLog, "installed applications are not followed: %s", error.what());
    }
    // The first scan runs synchronously on the constructing thread, so snapshot() never returns
    // null after construction.
    auto first = std::make_shared<const DesktopEntrySnapshot>(DesktopEntrySnapshot::scan(settings_));
    follow(*first);
    shared_->snapshot = std::move(first);
}

DesktopEntryIndex::~DesktopEntryIndex() {
    // Only owner is cleared. A scan still in flight keeps Shared alive, and its posted task sees
    // null and does nothing.
    shared_->owner = nullptr;
}

void DesktopEntryIndex::readNotices() {
    bool changed = false;
    readFolderNotices(notices_->fd(), [&](const inotify_event& event) {
        // An overflowed queue means notices were lost, so a full rescan is the only way to catch
        // up.
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            changed = true;
            return;
        }
        const auto watched = std::find_if(watches_.cbegin(), watches_.cend(),
                                          [&](const Watch& watch) { return watch.descriptor == event.wd; });
        // Events for a descriptor that follow has already dropped are ignored.
        if (watched == watches_.cend()) {
            return;
        }
        // IN_IGNORED means the kernel removed the watch, so no inotify_rm_watch is needed.
        if ((event.mask & IN_IGNORED) != 0) {
            // The folder went; the rescan it causes drops it or watches it anew.
            watches_.erase(watched);
            changed = true;
            return;
        }
        // Any event in an entries folder counts. In a data folder, only an event for a child named
        // "applications" counts.
        if (watched->kind == Watched::entries || (event.len > 0 && std::strcmp(event.name, "applications") == 0)) {
            changed = true;
        }
    });
    // However many events one read brings, they cause at most one rescan.
    if (changed) {
        rescan();
    }
}

std::shared_ptr<const DesktopEntrySnapshot> DesktopEntryIndex::snapshot() const {
    // The pointer is copied under the lock. The caller's copy keeps that snapshot alive after
    // install replaces it.
    std::lock_guard lock(shared_->mutex);
    return shared_->snapshot;
}

void DesktopEntryIndex::rescan() {
    // At most one scan runs at a time. Any requests made during it merge into one follow-up scan.
    if (shared_->scanning) {
        shared_->rescanWanted = true;
        return;
    }
    shared_->scanning = true;
    // The job copies settings and the shared state and touches nothing of this. main is captured
    // by reference, so the executor must outlive the job.
    background_.submit([settings = settings_, shared = shared_, &main = main_] {
        auto result = std::make_shared<const DesktopEntrySnapshot>(DesktopEntrySnapshot::scan(settings));
        main.post([shared, result = std::move(result)] {
            // The destructor clears owner on main, and this task also runs on main, so the check
            // and the call cannot interleave with it.
            if (shared->owner != nullptr) {
                shared->owner->install(result);
            }
        });
    });
}

void DesktopEntryIndex::install(std::shared_ptr<const DesktopEntrySnapshot> snapshot) {
    shared_->scanning = false;
    // Watches are brought up to date before the new snapshot is published and before onChange
    // runs.
    follow(*snapshot);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->snapshot = std::move(snapshot);
    }
    // A follow-up scan wanted during this one starts here, before onChange, and is installed later
    // in its own turn.
    if (shared_->rescanWanted) {
        shared_->rescanWanted = false;
        rescan();
    }
    if (onChange) {
        onChange();
    }
}

// Makes watches_ match the existing data folders and the folders of snapshot. A folder whose
// wanted kind changed is removed and then added back with the new mask.
void DesktopEntryIndex::follow(const DesktopEntrySnapshot& snapshot) {
    if (!notices_) {
        return;
    }
    QHash<QString, Watched> wanted;
    for (const QString& dataFolder : settings_.dataFolders) {
        if (QFileInfo(dataFolder).isDir()) {
            wanted.insert(dataFolder, Watched::dataFolder);
        }
    }
    for (const QString& folder : snapshot.folders()) {
        wanted.insert(folder, Watched::entries);
    }
    for (auto it = watches_.begin(); it != watches_.end();) {
        const auto want = wanted.constFind(it.key());
        if (want != wanted.cend() && *want == it->kind) {
            ++it;
            continue;
        }
        // Two names of one folder share a descriptor: it goes with the last of them.
        const int descriptor = it->descriptor;
        it = watches_.erase(it);
        if (std::none_of(watches_.cbegin(), watches_.cend(),
                         [&](const Watch& watch) { return watch.descriptor == descriptor; })) {
            // The inotify watch is removed only when no other remaining name shares its
            // descriptor.
            inotify_rm_watch(notices_->fd(), descriptor);
        }
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (watches_.contains(it.key())) {
            continue;
        }
        // Each key missing from watches_ gets a watch with the event set for its kind.
        const int descriptor = inotify_add_watch(notices_->fd(), QFile::encodeName(it.key()).constData(),
                                                 *it == Watched::entries ? entryFolderEvents : dataFolderEvents);
        // A failed add is logged and left out of watches_, so the next follow tries it again.
        if (descriptor >= 0) {
            watches_.insert(it.key(), Watch{descriptor, *it});
        } else {
            qCWarning(entriesLog, "cannot follow %s: %s", qUtf8Printable(it.key()), std::strerror(errno));
        }
    }
}

} // namespace platform::xdg
