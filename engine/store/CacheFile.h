// Files cached from downloads (the promotion catalogue, the icon bundle): each is replaced
// whole or not at all, so a crash or a full disk never leaves a torn or missing cache.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// Writes bytes to path through a temporary file in the same folder, flushed to disk and then
// renamed over the old file (the folder flushed too). On failure the old file is as it was,
// the temporary file is gone, and error says why. Returns whether the new file is in place.
// synced false: no flush, for what can be made again (a cache) and must not make its writer
// wait for the disk; the file is still whole or not there, but a crash may lose it.
bool replaceFile(const std::filesystem::path& path, std::string_view bytes, std::string& error, bool synced = true);

// Puts a file written without syncs on the disk, with its entry in its folder. Whether both
// reached it.
bool syncFileAndFolder(const std::filesystem::path& path);

} // namespace eng
