#pragma once
// Reading an inotify descriptor: every notice that waits on it, in order.

#include <functional>

#include <sys/inotify.h>

namespace platform {

// Hands each notice waiting on a non-blocking inotify descriptor to `each`, in the order the kernel
// queued them, and returns once none is left (or the descriptor fails).
void readFolderNotices(int descriptor, const std::function<void(const inotify_event&)>& each);

} // namespace platform
