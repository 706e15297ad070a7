// SPDX-License-Identifier: MIT
// One game at a time on a data folder: an advisory lock (flock) on a lock file in the folder,
// held for the run. Two copies writing one settings file would each keep their own picture of
// it, and the last to save would silently take the other's records back.
#pragma once

#include <filesystem>
#include <stdexcept>

namespace eng {

class DataFolderLock {
public:
    // Thrown when another process holds the folder's lock.
    class Taken : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // Creates the folder when needed and takes its lock. Throws Taken when another copy holds
    // it; when the lock cannot be made at all (a read-only folder) the run goes on without
    // one, and a warning says so.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace eng
