// SPDX-License-Identifier: MIT
// Any bytes, as a script file: reading it must never crash, hang, leak or read out of bounds,
// and a script it accepts must hold up: frames count from 1, never go down and stay within the
// longest run, places are finite and within +-1e6, and the run's last frame cannot wrap. A
// refused script's message, as the terminal shows it, carries no control byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "app/Options.h"
#include "app/Parse.h"
#include "app/Script.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const app::Script script = app::parseScript(in, "fuzz.txt");
        std::uint64_t previous = 1;
        for (const auto& e : script.events) {
            require(e.frame >= previous && e.frame <= app::kMaxFrames);
            previous = e.frame;
            if (const auto* input = std::get_if<app::InputAction>(&e.action)) {
                const eng::Vec2 p = input->event.position;
                require(std::isfinite(p.x) && std::isfinite(p.y) && std::abs(p.x) <= 1e6f && std::abs(p.y) <= 1e6f);
            }
        }
        require(script.lastFrame() <= app::kMaxFrames + 1);
    } catch (const app::ScriptError& e) {
        for (const char ch : app::escapeControls(e.what())) {
            const auto byte = static_cast<unsigned char>(ch);
            require(byte >= 0x20 && byte != 0x7f);
        }
    }
    return 0;
}
