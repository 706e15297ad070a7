// SPDX-License-Identifier: MIT
#include "engine/store/CacheFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// The text comes from errno, so call this straight after the call that failed, before a close or
// unlink can overwrite it.
std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// write may take only part of the bytes, so the loop drops what was taken and goes on with the
// rest. A call interrupted by a signal is repeated; empty input succeeds without a write.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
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

// Taken as the program starts (with the library's other statics), not at the first call.
const std::filesystem::file_time_type kProcessStart = std::filesystem::file_time_type::clock::now();

// The temporary files of path are named "." + its name + "." + mkostemp's six characters.
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

bool isTemporaryOf(const std::string& candidate, const std::string& fileName) {
    const std::string prefix = "." + fileName + ".";
    // The prefix already ends in the suffix's dot, hence the - 1: for "a.zip" the prefix ".a.zip."
    // has 7 characters, so a candidate must have 7 + 7 - 1 = 13.
    if (candidate.size() != prefix.size() + kTemporarySuffix.size() - 1 || !candidate.starts_with(prefix)) return false;
    for (std::size_t i = prefix.size(); i < candidate.size(); ++i) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(candidate[i]);
        if (!std::isalnum(c)) return false;
    }
    return true;
}

} // namespace

bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error, bool synced) {
    // A bare file name has an empty parent path and means the current folder. The temporary file
    // goes beside the target because rename cannot cross file systems.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string name = (folder / ("." + path.filename().string() + std::string(kTemporarySuffix))).string();
    // mkostemp writes the characters it picks over the X's, so it needs a writable,
    // null-terminated buffer.
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot create a file beside", path);
        return false;
    }
    const std::filesystem::path temporary(pattern.data());
    // The flush comes before the rename; otherwise a crash could leave the new name on a file
    // whose bytes never reached the disk.
    bool written = writeAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    if (!written) error = failure("cannot write", temporary);
    // The descriptor is closed in either case. A late write error can surface here, and it is
    // reported only if no earlier one was.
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

std::vector<std::filesystem::path> removeLeftoverTemporaries(const std::filesystem::path& path,
                                                             std::filesystem::file_time_type olderThan) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const std::string fileName = path.filename().string();
    std::vector<std::filesystem::path> removed;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that trouble with one file skips that file instead of ending the
        // scan.
        std::error_code fileEc;
        // Only files of the name replaceFile gives, and never what a link points at.
        if (!it->is_regular_file(fileEc) || it->is_symlink(fileEc)) continue;
        if (!isTemporaryOf(it->path().filename().string(), fileName)) continue;
        const auto written = it->last_write_time(fileEc);
        if (fileEc || written >= olderThan) continue;
        // remove gives false for a file that is already gone, so the result lists only what this
        // call deleted.
        if (std::filesystem::remove(it->path(), fileEc)) removed.push_back(it->path());
    }
    return removed;
}

std::filesystem::file_time_type processStartTime() { return kProcessStart; }

} // namespace eng
