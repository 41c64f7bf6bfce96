#pragma once
// Saves a file whole or not at all: the bytes go to a new file beside it, which is flushed to the
// disk and then renamed over the file, so a reader finds the old contents or the new ones, never a
// part, and a save that fails (a full disk, say) leaves the old file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform {

// What a save does with a symbolic link that stands where the file should be.
enum class FileLinks {
    // Follows it, to any depth: the file is saved beside the link's target, so a link that the
    // user made (into a folder of dotfiles, say) stays a link.
    follow,
    // Replaces the link itself, never following it: for folders that others write into, where
    // whatever lies there must not steer a write elsewhere.
    replace,
};

struct FileSaveOptions {
    FileLinks links = FileLinks::follow;
    // The new file's permissions, exactly; none keeps those of the file it replaces, or gives a new
    // file 0666 less the umask.
    std::optional<mode_t> permissions = std::nullopt;
};

// Answers none once the file holds bytes and its folder is flushed, so that the save survives a
// power cut; otherwise why it does not ("cannot write ...: No space left on device"), the previous
// file untouched and no temporary file left behind. Should only the folder's flush fail, the new
// file is in place and the answer says so. The folder must exist. The temporary file's name begins
// with "." and ends with a random suffix.
std::optional<std::string> saveFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                              FileSaveOptions options = {});

} // namespace platform
