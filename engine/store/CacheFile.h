// SPDX-License-Identifier: MIT
// Files cached from downloads (the promotion catalogue, the icon bundle): each is replaced
// whole or not at all, so a crash or a full disk never leaves a torn or missing cache.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Writes bytes to path through a temporary file in the same folder (".NAME.XXXXXX": the file's
// name and six letters or digits), flushed to disk and then renamed over the old file (the
// folder flushed too). On failure the old file is as it was, the temporary file is gone, and
// error says why. Returns whether the new file is in place.
// synced false: no flush, for what can be made again (a cache) and must not make its writer
// wait for the disk; the file is still whole or not there, but a crash may lose it.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error, bool synced = true);

// Puts a file written without syncs on the disk, with its entry in its folder. Whether both
// reached it.
bool syncFileAndFolder(const std::filesystem::path& path);

// Removes what writes of path that never finished left behind (the process was killed or
// crashed between creating its temporary file and the rename): the temporary files
// replaceFile names for path, in path's folder, last written before olderThan. One written
// since may belong to a write under way and stays. Returns the files removed.
std::vector<std::filesystem::path> removeLeftoverTemporaries(const std::filesystem::path& path,
                                                             std::filesystem::file_time_type olderThan);

// When this process started, as file times count: files last written before it cannot be
// written by this process.
std::filesystem::file_time_type processStartTime();

} // namespace eng
