/*
 * Reads batches of inotify notices into one buffer until read() finds none, walking each batch
 * record by record: a fixed header plus the len bytes of its name.
 */
#include "platform/files/FolderNotices.hpp"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

void readFolderNotices(int descriptor, const std::function<void(const inotify_event&)>& each) {
    // Sixteen notices with the longest names fit at once; alignas lets the bytes be read as
    // inotify_event records.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            return; // EAGAIN: all read
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            each(*event);
        }
    }
}

} // namespace platform
