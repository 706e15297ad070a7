// SPDX-License-Identifier: MIT
// Any bytes, as a command line (the arguments split at each NUL or newline): reading it must
// never crash, hang, leak or read out of bounds, and options it accepts must be in range:
// frames and the screenshot frame within the longest run, a window size the game can make, a
// frame rate above 0, a scene named. A refused command line's message, as the terminal shows
// it, carries no control byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Parse.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char ch = static_cast<char>(data[i]);
        if (ch == '\0' || ch == '\n')
            args.emplace_back();
        else
            args.back() += ch;
    }
    try {
        const app::Options o = app::parseOptions(args);
        require(o.frames <= app::kMaxFrames);
        require(!o.screenshotFrame || (*o.screenshotFrame >= 1 && *o.screenshotFrame <= app::kMaxFrames));
        require(o.width >= 1 && o.width <= 16384 && o.height >= 1 && o.height <= 16384);
        require(o.fps > 0);
        require(!o.scene.empty());
    } catch (const app::UsageError& e) {
        for (const char ch : app::escapeControls(e.what())) {
            const auto byte = static_cast<unsigned char>(ch);
            require(byte >= 0x20 && byte != 0x7f);
        }
    }
    return 0;
}
