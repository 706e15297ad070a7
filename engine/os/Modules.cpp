// SPDX-License-Identifier: MIT
#include "engine/os/Modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#ifndef ARCHERY_MODULE_BUILD
#error "ARCHERY_MODULE_BUILD names the build (CMakeLists.txt)"
#endif

namespace eng {

namespace {

// A module once looked for: its handle, or why there is none.
struct Opened {
    void* handle = nullptr;
    std::string why;
};

// Where a module is: beside the executable (a build folder), or in the install's lib/archery.
std::vector<std::filesystem::path> candidates(std::string_view file) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto dir = exe.parent_path();
    return {dir / file, dir / ".." / "lib" / "archery" / file};
}

// Why the module just opened from `path` is refused, or nothing when its handshake matches.
std::string refusal(void* handle, const std::filesystem::path& path) {
    const std::string ours = std::to_string(ARCHERY_MODULE_ABI);
    auto abi = reinterpret_cast<decltype(&archery_module_abi)>(dlsym(handle, "archery_module_abi"));
    if (!abi)
        return path.string() +
               " has no module version (no archery_module_abi): it is older than the game's module version " + ours;
    if (const int version = abi(); version != ARCHERY_MODULE_ABI)
        return path.string() + " is built for module version " + std::to_string(version) + ", the game for version " +
               ours;
    auto build = reinterpret_cast<decltype(&archery_module_build)>(dlsym(handle, "archery_module_build"));
    const char* itsBuild = build ? build() : nullptr;
    if (!itsBuild || std::string_view(itsBuild) != ARCHERY_MODULE_BUILD)
        return path.string() + " is of build " + (itsBuild ? itsBuild : "(none)") + ", the game of build " +
               ARCHERY_MODULE_BUILD + " (both module version " + ours + ")";
    return {};
}

Opened open(std::string_view file) {
    Opened opened{nullptr, "no " + std::string(file) + " beside the game"};
    for (const auto& path : candidates(file)) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Kept loaded to the end: worker threads of its making may outlive what made them by a
        // moment, and its objects may be in use until the process ends.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            // One of another build stays mapped, unused: its entries are never looked up.
            std::string refused = refusal(handle, path);
            if (refused.empty()) return {handle, {}};
            opened.why = std::move(refused);
            continue;
        }
        const char* error = dlerror();
        opened.why = error ? error : path.string() + " does not load";
    }
    return opened;
}

} // namespace

void* findModuleEntry(std::string_view file, const char* entry, std::string& why) {
    static std::mutex mutex;
    static std::map<std::string, Opened, std::less<>> modules;
    const std::lock_guard lock(mutex);
    auto it = modules.find(file);
    if (it == modules.end()) it = modules.emplace(std::string(file), open(file)).first;
    if (!it->second.handle) {
        why = it->second.why;
        return nullptr;
    }
    void* found = dlsym(it->second.handle, entry);
    if (!found) why = std::string(file) + " has no " + entry;
    return found;
}

} // namespace eng
