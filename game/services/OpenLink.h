// SPDX-License-Identifier: MIT
// Every link the game opens goes through here: the platform checks it and hands it to the
// device's opener, and when it cannot be opened (refused, or no opener on the device) the
// player reads which link failed in a toast, not only the log.
#pragma once

#include <string>

namespace eng {
class Engine;
}

namespace game {

// Opens `address`; when it cannot be, a toast says "Could not open " + `what` (a link:: name).
// True when handed on.
bool openLink(eng::Engine& engine, const std::string& address, const char* what);

} // namespace game
