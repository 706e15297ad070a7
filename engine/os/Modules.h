// The game's parts that are shared objects of their own (videos, drawing and sound, downloads,
// the desktop's bus), opened at their first use, so a run that never needs one never loads it
// nor the libraries it pulls in. A module sits beside the executable in a build folder and in
// <prefix>/lib/archery when installed; it calls back into the engine inside the executable.
#pragma once

#include <string>
#include <string_view>

// Marks a module's entry point: C linkage, seen from outside the module.
#define ARCHERY_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace eng {

// The entry point `entry` of the module file `file` (e.g. "archery_net.so"), or null with `why`
// saying what is missing: no such file beside the game, one that does not load (the loader's
// own words), or one without that entry. A module is opened once and stays loaded to the
// process's end. Any thread; logs nothing, so each caller says in its own words what is off.
void* findModuleEntry(std::string_view file, const char* entry, std::string& why);

// The same for an entry that the process may hold already: the tests and benchmarks link a
// module's objects in, and `linked` (a weak reference to the entry) is then set.
template <class Function>
Function* moduleEntry(Function* linked, std::string_view file, const char* entry, std::string& why) {
    if (linked) return linked;
    return reinterpret_cast<Function*>(findModuleEntry(file, entry, why));
}

} // namespace eng
