// SPDX-License-Identifier: MIT
// What the icon bundle's two halves share: its checks and file reading (AssetBundle.cpp, in
// the engine) and its unpacking with libzip (AssetBundleUnpack.cpp, in the net module). Inline,
// so the module needs nothing of the executable for it.
#pragma once

#include <cstddef>
#include <string>

namespace eng::bundle {

// How much of a file is read, or of an entry inflated, at a time.
inline constexpr std::size_t kReadChunk = std::size_t{64} << 10;

// A size for a log line, in whole MiB.
inline std::string mib(std::size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// A bundle that does not load: said in `error` when the caller asked for it. Reading logs
// nothing itself, as it may run on a worker; the thread that takes the bundle logs it.
inline std::nullptr_t failed(std::string* error, const std::string& why) {
    if (error) *error = why;
    return nullptr;
}

} // namespace eng::bundle
