#include "platform/files/AtomicFile.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// At most as many links as the kernel follows in one path.
constexpr int maximumLinkDepth = 40;

std::string failure(const std::string& step, const std::filesystem::path& path, int error) {
    return "cannot " + step + " " + path.string() + ": " + std::strerror(error);
}

// Where a chain of links ends; the file itself when it is no link, or when the chain loops.
std::filesystem::path linkTarget(const std::filesystem::path& file) {
    std::filesystem::path current = file;
    for (int depth = 0; depth < maximumLinkDepth; ++depth) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
            return current;
        }
        const std::filesystem::path target(std::string(buffer, static_cast<std::size_t>(length)));
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return file;
}

// ".<name>.<six random letters>", short enough for any file system's names.
std::string temporaryName(const std::string& name) {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // Only the uniqueness matters, and the exclusive create checks it.
        const auto seed = static_cast<unsigned long>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&random);
        for (std::size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string suffix = ".";
    for (const unsigned char byte : random) {
        suffix += letters[byte % (sizeof letters - 1)];
    }
    return "." + name.substr(0, NAME_MAX - 1 - suffix.size()) + suffix;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // close() reports errors that earlier calls did not (a network file system's, say).
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

} // namespace

std::optional<std::string> saveFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                              FileSaveOptions options) {
    const std::filesystem::path target = options.links == FileLinks::follow ? linkTarget(file) : file;
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return "cannot save " + file.string() + ": it names no file";
    }
    const std::filesystem::path folderPath = target.has_parent_path() ? target.parent_path() : ".";
    const Descriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        return failure("open the folder", folderPath, errno);
    }

    std::optional<mode_t> permissions = options.permissions;
    if (!permissions) {
        struct stat existing {};
        if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(existing.st_mode)) {
            permissions = existing.st_mode & 07777;
        }
    }

    std::string temporary;
    int made = -1;
    for (int attempt = 0; attempt < 100 && made < 0; ++attempt) {
        temporary = temporaryName(name);
        // O_EXCL never follows a link, dangling or not.
        made = ::openat(folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        permissions.value_or(0666));
        if (made < 0 && errno != EEXIST) {
            break;
        }
    }
    if (made < 0) {
        return failure("create a file in", folderPath, errno);
    }
    Descriptor output(made);
    const auto abandon = [&](const std::string& step, int error) {
        output.close();
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return failure(step, folderPath / temporary, error);
    };

    if (permissions && ::fchmod(output.get(), *permissions) != 0) {
        return abandon("set the permissions of", errno);
    }
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = ::write(output.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return abandon("write", count < 0 ? errno : ENOSPC);
        }
        written += static_cast<std::size_t>(count);
    }
    // Some file systems find the disk full only here.
    if (::fsync(output.get()) != 0) {
        return abandon("flush", errno);
    }
    if (output.close() != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return failure("close", folderPath / temporary, error);
    }
    // A rename replaces a link that stands at the name; it never writes through it.
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), temporary.c_str(), 0);
        return failure("replace", target, error);
    }
    // Until the folder's entry is on the disk, a power cut can bring the previous file back. A file
    // system that cannot sync folders (EINVAL) keeps them as safe as it can.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) {
        const int error = errno;
        return "saved " + target.string() + ", but " + failure("flush the folder", folderPath, error) +
               ": after a power cut the previous file may come back";
    }
    return std::nullopt;
}

} // namespace platform
