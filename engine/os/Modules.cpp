#include "engine/os/Modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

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

Opened open(std::string_view file) {
    Opened opened{nullptr, "no " + std::string(file) + " beside the game"};
    for (const auto& path : candidates(file)) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Kept loaded to the end: worker threads of its making may outlive what made them by a
        // moment, and its objects may be in use until the process ends.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return {handle, {}};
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
