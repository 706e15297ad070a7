/*
 * Puts bytes under a file name in one step: replaceFile fills a temporary file, syncs it if asked,
 * then renames it over the target. writeAll carries the bytes and failure words the error from
 * errno. syncFolder makes a directory entry durable, for replaceFile and for syncFileAndFolder,
 * which syncs a file already written.
 */
#include "engine/store/CacheFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {

namespace {

std::string failure(const char* what, const std::filesystem::path& path) {
    // Reads errno, so call it before a close or unlink can overwrite the value.
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A write may take only part: of 10 bytes it may accept 6, and the next round sends the
        // other 4.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

namespace {

bool syncFolder(const std::filesystem::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

} // namespace

bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error, bool synced) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // For a/icons.bin the pattern is a/.icons.bin.XXXXXX; rename cannot cross file systems, hence
    // the same folder.
    std::string name = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    // mkostemp puts the chosen name into this buffer, so it must be writable and null-terminated.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot create a file beside", path);
        return false;
    }
    const std::filesystem::path temporary(pattern.data());
    bool written = writeAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    if (!written) error = failure("cannot write", temporary);
    // close can report a late write error; an earlier failure keeps its own message.
    if (::close(fd) != 0 && written) {
        written = false;
        error = failure("cannot write", temporary);
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = failure("cannot replace", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (synced) syncFolder(folder);
    return true;
}

bool syncFileAndFolder(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced && syncFolder(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."));
}

} // namespace eng
