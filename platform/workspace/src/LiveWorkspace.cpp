/*
 * Follows the applications running on the X display and answers questions about installed ones
 * from the desktop entry index. A Reader owns a second display connection, a
 * RunningApplicationsTracker and a thread. The tracker is fed the root window's client list and
 * active window, and each tracked process is watched through a pidfd in one poll() together with
 * the display socket and a wake eventfd. Tracker notices are posted through the executor passed as
 * main, where apply keeps running_ and frontmost_ and tells observers. The shared Inbox lets tasks
 * still queued at destruction find no owner and do nothing.
 */
#include "platform/workspace/LiveWorkspace.hpp"

#include <QByteArray>
#include <QFile>
#include <QLoggingCategory>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/concurrency/Executor.hpp"
#include "platform/workspace/ApplicationChooserDialog.hpp"
#include "platform/workspace/ApplicationIcon.hpp"
#include "platform/workspace/ApplicationResolution.hpp"
#include "platform/workspace/BundleIdentifier.hpp"
#include "platform/workspace/InstalledApplicationLookup.hpp"
#include "platform/workspace/LocalizedStandardCompare.hpp"
#include "platform/x11/Properties.hpp"
#include "platform/x11/WindowOwner.hpp"
#include "platform/x11/X11Desktop.hpp"
#include "platform/x11/XcbConnection.hpp"
#include "platform/xdg/DesktopEntry.hpp"

Q_LOGGING_CATEGORY(workspaceLog, "app.corbelthane.tidewright.workspace")

namespace platform {

namespace {

using namespace std::chrono_literals;

// Each round of reads on the display gets this long; a server that takes longer is retried.
constexpr auto readBound = 2s;

// pidfd_open through the raw syscall; nullopt when it fails, for instance when the pid is already
// gone. The descriptor turns readable once the process terminates, which run's poll and the
// readable hook rely on.
std::optional<int> openProcess(std::int32_t pid) {
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? std::nullopt : std::optional(static_cast<int>(fd));
}

// Zero timeout, so this never blocks. On a pidfd it reports whether the process has exited.
bool readable(int fd) {
    pollfd descriptor{fd, POLLIN, 0};
    return ::poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLIN) != 0;
}

// Reads at most 1 << 20 = 1048576 bytes. An empty array when the file cannot be opened, for
// example because the process has ended.
QByteArray readProcFile(std::int32_t pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

QString executableOf(std::int32_t pid) {
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[4096];
    // readlink writes no terminating NUL. A length equal to the buffer size may be a cut path, so
    // it gives an empty string, as does a failure returning -1.
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    return length > 0 && static_cast<std::size_t>(length) < sizeof buffer
               ? QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length))
               : QString();
}

} // namespace

InstalledApplication installedApplicationOf(const xdg::DesktopEntry& entry) {
    return InstalledApplication{entry.id, bundleIdentifierForDesktopId(entry.id.toStdString()), entry.name,
                                entry.icon};
}

// The posted notices reach the workspace only while it lives; owner is read and cleared on main.
struct LiveWorkspace::Inbox {
    // Set in the LiveWorkspace constructor and cleared in its destructor. Every posted task holds
    // a shared_ptr to this Inbox, so a task that runs later still finds it alive and reads null.
    LiveWorkspace* owner = nullptr;
};

// The reader thread: its own connection, the tracker, and every pidfd in one poll().
class LiveWorkspace::Reader {
public:
    // The tracker is built here with hooks that capture this, before connection_ exists. None of
    // those hooks runs until refresh is called below, once the connection is open.
    Reader(const Settings& settings, xdg::DesktopEntryIndex& index,
           std::function<void(const WorkspaceNotice&)> deliver)
        : settings_(settings), index_(index), deliver_(std::move(deliver)),
          tracker_(RunningApplicationsTracker::Hooks{
              [this](std::uint32_t window) { return x11::windowOwner(*connection_, window, deadline_); },
              openProcess,
              readable,
              [](int fd) { ::close(fd); },
              [this](std::uint32_t window) { return windowExists(window); },
              [this](std::uint32_t window) { return windowMapped(window); },
              [this](std::int32_t pid, std::uint32_t window) { return describe(pid, window); },
              [this](const WorkspaceNotice& notice) { deliver_(notice); },
          }) {
        // One deadline covers opening the connection, both atom lookups and the event mask
        // request.
        const auto deadline = x11::Clock::now() + readBound;
        try {
            connection_ = x11::XcbConnection::open(settings.display, deadline);
        } catch (const x11::XcbFailure&) {
            throw std::runtime_error("cannot reach the X display to follow the running applications");
        }
        desktop_ = std::make_unique<x11::X11Desktop>(*connection_);
        gtkApplicationId_ = connection_->atom("_GTK_APPLICATION_ID", deadline);
        kdeDesktopFile_ = connection_->atom("_KDE_NET_WM_DESKTOP_FILE", deadline);
        // PropertyChange on the root is selected before the first listing, so a change to the list
        // made just after that read still arrives as an event for the thread.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        connection_->check(xcb_change_window_attributes_checked(connection_->raw(), connection_->root(),
                                                                XCB_CW_EVENT_MASK, &mask),
                           deadline);
        // Events from here on are handled by the thread; the list read now is the start.
        tracker_.setListing(true);
        refresh();
        tracker_.setListing(false);
        // Taken before the thread starts: from then on the tracker is the thread's alone.
        initialRunning_ = tracker_.running();
        initialFrontmost_ = tracker_.frontmost();
        // Non-blocking and close-on-exec. The destructor writes to it to end run's poll.
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            throw std::runtime_error("eventfd failed");
        }
        // The thread is started last, so an exception anywhere above leaves no thread to join.
        thread_ = std::thread([this] { run(); });
    }

    ~Reader() {
        const std::uint64_t one = 1;
        // Writing 1 makes wake_ readable; run then returns, and join cannot hang unless run is
        // stuck inside a display read. The write's result is deliberately ignored.
        [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        ::close(wake_);
    }

    // The applications running when the reader started.
    const std::vector<RunningApplication>& initialRunning() const { return initialRunning_; }
    const std::optional<RunningApplication>& initialFrontmost() const { return initialFrontmost_; }

private:
    // Each round gets a fresh deadline that the hooks read through deadline_. The client list is
    // given first, because activeWindow only names a pid the tracker already follows as a process.
    void refresh() {
        deadline_ = x11::Clock::now() + readBound;
        tracker_.clientList(desktop_->clientList(deadline_));
        tracker_.activeWindow(desktop_->activeWindow(deadline_));
    }

    // The window's attributes, or null when it is gone.
    x11::Reply<xcb_get_window_attributes_reply_t> attributes(std::uint32_t window) {
        auto cookie = xcb_get_window_attributes(connection_->raw(), window);
        try {
            // BadWindow means the window is gone and gives null. Any other failure propagates, and
            // in run it turns into a retry.
            return connection_->pending<xcb_get_window_attributes_reply_t>(cookie.sequence).get(deadline_);
        } catch (const x11::XcbFailure& failure) {
            if (failure.isBadWindow()) {
                return nullptr;
            }
            throw;
        }
    }

    bool windowExists(std::uint32_t window) { return attributes(window) != nullptr; }

    bool windowMapped(std::uint32_t window) {
        const auto reply = attributes(window);
        // Viewable and unviewable both count as mapped; only XCB_MAP_STATE_UNMAPPED does not.
        return reply != nullptr && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    }

    std::optional<std::string> text(std::uint32_t window, xcb_atom_t property) {
        // XCB_NONE here stands for an atom the constructor did not obtain, so no request is sent.
        if (property == XCB_NONE) {
            return std::nullopt;
        }
        try {
            return x11::textOf(
                x11::requestProperty(*connection_, window, property, XCB_GET_PROPERTY_TYPE_ANY, 1024)
                    .get(deadline_));
        } catch (const x11::XcbFailure& failure) {
            if (failure.isBadWindow()) {
                return std::nullopt;
            }
            throw;
        }
    }

    RunningApplication describe(std::int32_t pid, std::uint32_t window) {
        ProcessClues clues;
        clues.gtkApplicationId =
            QString::fromStdString(text(window, gtkApplicationId_).value_or(std::string()));
        clues.kdeDesktopFile = QString::fromStdString(text(window, kdeDesktopFile_).value_or(std::string()));
        const std::string windowClass = text(window, XCB_ATOM_WM_CLASS).value_or(std::string());
        // WM_CLASS holds the instance and then the class, each NUL-terminated: "foo\0Foo\0" gives
        // instance "foo" and class "Foo". Text without a NUL is all instance, and the class stays
        // empty.
        const std::size_t split = windowClass.find('\0');
        clues.windowInstance = windowClass.substr(0, split);
        if (split != std::string::npos) {
            clues.windowClass = windowClass.substr(split + 1);
            clues.windowClass = clues.windowClass.substr(0, clues.windowClass.find('\0'));
        }
        clues.launchedDesktopFile = launchedDesktopFile(readProcFile(pid, "environ"), pid);
        clues.executable = executableOf(pid);
        const ResolvedApplication resolved =
            resolveApplication(clues, *index_.snapshot(), settings_.searchPath);
        // This process itself is reported with the accessory policy; every other process is
        // reported as regular.
        return RunningApplication{
            resolved.bundleIdentifier, pid,
            pid == settings_.ownPid ? ActivationPolicy::accessory : ActivationPolicy::regular, resolved.name};
    }

    void run() {
        bool retry = false;
        for (;;) {
            bool changed = false;
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_->raw())) {
                x11::Reply<xcb_generic_event_t> event(raw);
                // Masking with 0x7f clears the high bit that marks events sent with SendEvent, so
                // those are matched as well.
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                    const auto& atoms = connection_->atoms();
                    // Only changes to the root's client list or active window matter. Any number
                    // of such events in one drain cause a single refresh.
                    changed =
                        changed ||
                        (notify->window == connection_->root() &&
                         (notify->atom == atoms.netClientList || notify->atom == atoms.netActiveWindow));
                }
            }
            if (connection_->broken()) {
                qCWarning(workspaceLog,
                          "the display connection closed; running applications are no longer followed");
                return;
            }
            if (changed || retry) {
                try {
                    refresh();
                    retry = false;
                } catch (const x11::XcbFailure& failure) {
                    // The failure is not fatal: retry makes the next poll wake after 250 ms and
                    // try the read again, even without a new event.
                    retry = true;
                    qCWarning(workspaceLog, "reading the window list failed (%d); trying again",
                              static_cast<int>(failure.kind));
                }
                if (!retry) {
                    continue; // replies may have queued events: look at them before waiting
                }
            }
            // Flush before sleeping so that any request still buffered reaches the server.
            xcb_flush(connection_->raw());
            std::vector<pollfd> descriptors{{wake_, POLLIN, 0},
                                            {xcb_get_file_descriptor(connection_->raw()), POLLIN, 0}};
            // A copy is taken so that descriptors[i + 2] lines up with handles[i], after the wake
            // fd and the display socket.
            const auto handles = tracker_.handles();
            for (const auto& [pid, handle] : handles) {
                descriptors.push_back({handle, POLLIN, 0});
            }
            // After a failed read, look again shortly instead of waiting for the next change.
            if (::poll(descriptors.data(), descriptors.size(), retry ? 250 : -1) < 0 && errno != EINTR) {
                qCWarning(workspaceLog, "poll failed: %s", std::strerror(errno));
                return;
            }
            // A wake request wins: the loop returns without handling any exits reported in the
            // same poll.
            if ((descriptors[0].revents & POLLIN) != 0) {
                return;
            }
            for (std::size_t i = 0; i < handles.size(); ++i) {
                // POLLHUP is accepted as well as POLLIN, so either counts as the process having
                // ended.
                if ((descriptors[i + 2].revents & (POLLIN | POLLHUP)) != 0) {
                    tracker_.processExited(handles[i].first);
                }
            }
        }
    }

    Settings settings_;
    xdg::DesktopEntryIndex& index_;
    std::function<void(const WorkspaceNotice&)> deliver_;
    std::unique_ptr<x11::XcbConnection> connection_;
    std::unique_ptr<x11::X11Desktop> desktop_;
    xcb_atom_t gtkApplicationId_ = XCB_NONE;
    xcb_atom_t kdeDesktopFile_ = XCB_NONE;
    // Written by refresh and read by every hook during that round; the hooks only run inside
    // refresh.
    x11::Deadline deadline_{};
    RunningApplicationsTracker tracker_; // after the connection: its hooks use it
    // Written before the thread starts and only read afterwards, by the LiveWorkspace constructor.
    std::vector<RunningApplication> initialRunning_;
    std::optional<RunningApplication> initialFrontmost_;
    int wake_ = -1;
    std::thread thread_;
};

LiveWorkspace::LiveWorkspace(Settings settings, xdg::DesktopEntryIndex& index, Executor& main)
    : index_(index), currentDesktop_(settings.currentDesktop), inbox_(std::make_shared<Inbox>()) {
    inbox_->owner = this;
    // Called on the reader thread, it copies the notice into a task posted to main. Because main
    // is captured by reference, the executor must outlive this workspace, whose destructor joins
    // the thread.
    reader_ =
        std::make_unique<Reader>(settings, index, [inbox = inbox_, &main](const WorkspaceNotice& notice) {
            main.post([inbox, notice] {
                if (inbox->owner != nullptr) {
                    inbox->owner->apply(notice);
                }
            });
        });
    // The listing done synchronously in Reader's constructor seeds the state. Notices posted after
    // the thread starts are applied on top of it, with no duplicate launches.
    running_ = reader_->initialRunning();
    frontmost_ = reader_->initialFrontmost();
}

LiveWorkspace::~LiveWorkspace() {
    // The owner is cleared before the reader is destroyed, so tasks posted earlier but not yet
    // run, and any posted while the thread is stopping, do nothing.
    inbox_->owner = nullptr;
    reader_.reset();
}

// State is updated before observers hear of it. A launch appends, which keeps launch order. A
// deactivate clears frontmost_ only when it names the same pid, so a deactivate for an application
// that is no longer frontmost changes nothing.
void LiveWorkspace::apply(const WorkspaceNotice& notice) {
    const RunningApplication& application = notice.application;
    auto samePid = [&](const RunningApplication& other) {
        return other.processIdentifier == application.processIdentifier;
    };
    switch (notice.message) {
    case WorkspaceMessage::didLaunchApplication:
        running_.push_back(application);
        break;
    case WorkspaceMessage::didActivateApplication:
        frontmost_ = application;
        break;
    case WorkspaceMessage::didDeactivateApplication:
        if (frontmost_ && samePid(*frontmost_)) {
            frontmost_.reset();
        }
        break;
    case WorkspaceMessage::didTerminateApplication:
        std::erase_if(running_, samePid);
        if (frontmost_ && samePid(*frontmost_)) {
            frontmost_.reset();
        }
        break;
    }
    observers_.deliver(notice.message, application);
}

std::optional<InstalledApplication>
LiveWorkspace::installedApplication(const tidewright::BundleID& id) const {
    return findInstalledApplication(*index_.snapshot(), id);
}

std::optional<InstalledApplication> findInstalledApplication(const xdg::DesktopEntrySnapshot& entries,
                                                             const tidewright::BundleID& id) {
    // A linear scan that skips entries whose TryExec program is missing. When several entries map
    // to the same identifier, the first one in snapshot order wins.
    for (const xdg::DesktopEntry& entry : entries.entries()) {
        if (entry.tryExecMissing) {
            continue;
        }
        InstalledApplication application = installedApplicationOf(entry);
        if (application.bundleIdentifier == id) {
            return application;
        }
    }
    return std::nullopt;
}

QIcon DesktopEntryApplications::icon(const InstalledApplication& application) const {
    return applicationIcon(application.iconKey, application.desktopId);
}

QIcon LiveWorkspace::icon(const InstalledApplication& application) const {
    return applicationIcon(application.iconKey, application.desktopId);
}

std::vector<InstalledApplication> LiveWorkspace::choosableApplications() const {
    std::vector<InstalledApplication> applications;
    const auto snapshot = index_.snapshot();
    for (const xdg::DesktopEntry& entry : snapshot->entries()) {
        InstalledApplication application = installedApplicationOf(entry);
        // An entry is offered only if it is displayed, shown in the current desktop, has its
        // TryExec program and has a bundle identifier.
        if (!entry.noDisplay && xdg::shownInDesktop(entry, currentDesktop_) && !entry.tryExecMissing &&
            application.bundleIdentifier) {
            applications.push_back(std::move(application));
        }
    }
    // The sort is stable, so names that compare equal keep the index's order.
    std::stable_sort(applications.begin(), applications.end(), [](const auto& a, const auto& b) {
        return localizedStandardCompare(a.name, b.name) < 0;
    });
    return applications;
}

std::unique_ptr<ApplicationChooser> LiveWorkspace::makeChooser() {
    return std::make_unique<ApplicationChooserDialog>(
        choosableApplications(),
        [this](const InstalledApplication& application) { return icon(application); }, chooserTitle_);
}

} // namespace platform
