// SPDX-License-Identifier: MIT
// The game's parts that are shared objects of their own (videos, drawing and sound, downloads,
// the desktop's bus), opened at their first use, so a run that never needs one never loads it
// nor the libraries it pulls in. A module sits beside the executable in a build folder and in
// <prefix>/lib/archery when installed; it calls back into the engine inside the executable.
// What crosses between the two is C (ModuleAbi.h), and a module is opened only when its
// handshake matches the game's.
#pragma once

#include <string>
#include <string_view>

#include "engine/os/ModuleAbi.h"

namespace eng {

// The entry point `entry` of the module file `file` (e.g. "archery_net.so"), or null with `why`
// saying what is missing: no such file beside the game, one that does not load (the loader's
// own words), one refused at its handshake (built for another version of the boundary or in
// another build: `why` names the file and both sides' versions), or one without that entry.
// A refused module is as one that is not there: each caller goes on without it as it would
// without the file. A module is opened once and stays loaded to the process's end. Any thread;
// logs nothing, so each caller says in its own words, on its own thread, what is off.
void* findModuleEntry(std::string_view file, const char* entry, std::string& why);

// The same for an entry that the process may hold already: the tests and benchmarks link a
// module's objects in, and `linked` (a weak reference to the entry) is then set. Those objects
// are of this build, so they need no handshake.
template <class Function>
Function* moduleEntry(Function* linked, std::string_view file, const char* entry, std::string& why) {
    if (linked) return linked;
    return reinterpret_cast<Function*>(findModuleEntry(file, entry, why));
}

} // namespace eng
