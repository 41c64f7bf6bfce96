// Preloaded into a process, stands for a security profile that refuses every mount with EACCES, as
// a container's may although the process holds the right to mount.

#include <cerrno>

extern "C" int mount(const char*, const char*, const char*, unsigned long, const void*) {
    errno = EACCES;
    return -1;
}
