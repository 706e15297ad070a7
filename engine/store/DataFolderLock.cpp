// SPDX-License-Identifier: MIT
#include "engine/store/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace eng {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / "archery.lock";
    // Close-on-exec: a browser or mail program the game starts must not keep the folder taken.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file already there locks as well opened for reading: on a read-only file system
    // (where the settings are only read) a second copy is still turned away.
    const int madeError = errno;
    if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        Log::warning("Could not make the lock file " + file.string() + " (" + std::strerror(madeError) +
                     "); another copy of the game could use the same settings");
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK) throw Taken("the game is already running on the data folder " + folder.string());
    Log::warning("Could not lock " + file.string() + " (" + std::strerror(error) +
                 "); another copy of the game could use the same settings");
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
}

} // namespace eng
