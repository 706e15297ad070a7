// SPDX-License-Identifier: MIT
// The top of the executable: help, version, and the game in a window or headless, with the
// exit code and messages a user sees.
#pragma once

#include <ostream>

#include "app/Options.h"

namespace app {

// Does what the options ask and returns the exit code (0; 2 for a bad script, trace file,
// screenshot file or scene; 1 when the game or its window fails; 128 + N after signal N);
// messages go to err.
int run(const Options& options, std::ostream& out, std::ostream& err);

} // namespace app
