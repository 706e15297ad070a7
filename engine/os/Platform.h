// What the game asks of the device it runs on: whether the internet is reachable, opening an
// address in the app that handles it, the device's facts for the feedback mail, and short
// messages to the player (toasts). The headless platform only records; the desktop one hands
// addresses to the desktop's opener.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/BuildSettings.h"

namespace eng {

struct DeviceFacts {
    std::string osDescription; // e.g. "Debian GNU/Linux 12 / 6.1.0" (text up to "/" is the version line)
    std::string deviceModel;   // brand and model, space separated, e.g. "LENOVO ThinkPad"
    std::string productName;   // the game's name
    std::string version;       // the game's version text
};

class Platform {
public:
    virtual ~Platform() = default;

    // Any network reachability. The build setting "net.reachable" (1 or 0; the script's net
    // verb) overrides the device's own answer.
    virtual bool internetReachable() = 0;
    // Opens an https, mailto or market address; other schemes, and market addresses whose
    // package is not a package name, are refused with a log line. True when handed on.
    virtual bool openAddress(const std::string& address) = 0;
    virtual DeviceFacts deviceFacts() = 0;

    // A toast went up on screen (the game draws it): tells whoever records the run.
    void noteToast(std::string_view text) {
        if (onToast) onToast(text);
    }

    // Called for every address handed on and every toast shown, for whoever records the run.
    std::function<void(std::string_view address)> onOpen;
    std::function<void(std::string_view text)> onToast;
};

// Records addresses and toasts (onOpen, onToast) and opens nothing; reachability comes from
// "net.reachable" alone (reachable when unset).
std::unique_ptr<Platform> makeHeadlessPlatform(const BuildSettings& settings);
// Hands addresses to the desktop's opener (xdg-open) and reads the machine's own facts.
std::unique_ptr<Platform> makeDesktopPlatform(const BuildSettings& settings);

} // namespace eng
