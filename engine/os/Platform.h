// SPDX-License-Identifier: MIT
// What the game asks of the device it runs on: whether the internet is reachable, opening an
// address in the app that handles it, the device's facts for the feedback mail, and short
// messages to the player (toasts). The headless platform only records; the desktop one hands
// addresses to the desktop's opener.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/RunSettings.h"

namespace eng {

struct DeviceFacts {
    std::string osDescription; // e.g. "Debian GNU/Linux 12 / 6.1.0" (text up to "/" is the version line)
    std::string deviceModel;   // brand and model, space separated, e.g. "LENOVO ThinkPad"
    std::string productName;   // the game's name
    std::string version;       // the game's version text
};

// What both platforms share lives here: the run settings that override the device (reachability,
// its facts), the refusal of addresses that must not be opened, and the record of what was opened;
// a platform supplies only what its device answers and does.
class Platform {
public:
    explicit Platform(const RunSettings& settings) : settings_(settings) {}
    virtual ~Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Any network reachability. The run setting "net.reachable" (1 or 0; the script's net
    // verb) overrides the device's own answer.
    bool internetReachable();
    // Opens an https, mailto or market address; other schemes, and market addresses whose
    // package is not a package name, are refused with a log line, as is every address when the
    // run setting "device.opener" is 0 (a device with no opener installed). True when handed on.
    bool openAddress(const std::string& address);
    // The device's facts; "device.os" and "device.model" override its own, "app.product_name"
    // and "app.version" name the game (defaults: "Archery" and this build's version).
    DeviceFacts deviceFacts();

    // A toast went up on screen (the game draws it): tells whoever records the run.
    void noteToast(std::string_view text) {
        if (onToast) onToast(text);
    }

    // A gamepad's rumble, where the player plays with one that has it: strength 0..1.
    void rumble(float strength, float seconds) {
        if (onRumble) onRumble(strength, seconds);
    }

    // Called for every address handed on and every toast shown, for whoever records the run.
    std::function<void(std::string_view address)> onOpen;
    std::function<void(std::string_view text)> onToast;
    // Who makes a pad rumble (the window's pads), and records it (the headless trace).
    std::function<void(float strength, float seconds)> onRumble;

protected:
    struct OwnFacts {
        std::string osDescription, deviceModel;
    };
    virtual bool deviceReachable() = 0;
    // Hands an address that passed the checks to the device; true when handed on.
    virtual bool handOn(const std::string& address) = 0;
    virtual OwnFacts ownFacts() = 0;
    const RunSettings& settings() const { return settings_; }

private:
    const RunSettings& settings_;
};

// Records addresses and toasts (onOpen, onToast) and opens nothing; reachable unless
// "net.reachable" says otherwise.
std::unique_ptr<Platform> makeHeadlessPlatform(const RunSettings& settings);
// Hands addresses to the desktop's opener (xdg-open) and reads the machine's own facts.
std::unique_ptr<Platform> makeDesktopPlatform(const RunSettings& settings);

} // namespace eng
