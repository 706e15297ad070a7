// SPDX-License-Identifier: MIT
// File systems a test mounts for itself: a small tmpfs it can fill or turn read-only. The test
// process first moves into a mount namespace of its own, so nothing it mounts is seen outside,
// and what it leaves mounted goes with the process.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Empty when the process may mount; else why not, for the skip message.
inline std::string privateMountsUnavailable() {
    static const std::string why = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("this machine lets no test mount a file system (") + std::strerror(errno) + ")";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("this machine lets no test mount a file system (") + std::strerror(errno) + ")";
        return {};
    }();
    return why;
}

// A tmpfs of `bytes` on `where` (made when missing), unmounted again at the end.
class SmallTmpfs {
public:
    SmallTmpfs(std::filesystem::path where, std::size_t bytes) : where_(std::move(where)) {
        std::filesystem::create_directories(where_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return where_; }

    // Read-only, or writable again: nothing on it changes meanwhile.
    bool setReadOnly(bool readOnly) {
        return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    }
    // Takes every free byte with one file; removing filler() gives them back.
    void fill() {
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'x');
        // Whole blocks, then single bytes, until the file system takes no more.
        for (std::size_t size : {block.size(), std::size_t{1}})
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }
    std::filesystem::path filler() const { return where_ / "filler"; }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

} // namespace testing_support
