// SPDX-License-Identifier: MIT
#include "engine/os/Platform.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/os/Addresses.h"

namespace eng {

// NaN stands for "not set", since every real number is a forced answer: 0 gives false, 1 gives
// true, and the device is asked only on NaN.
bool Platform::internetReachable() {
    const double forced = settingOr(settings_, "net.reachable", std::nan(""));
    return std::isnan(forced) ? deviceReachable() : forced != 0;
}

bool Platform::openAddress(const std::string& address) {
    // Checked before the opener setting, so a refused address is logged with its own reason even
    // on a run without an opener.
    if (const std::string why = addressRefusal(address); !why.empty()) {
        Log::warning("not opening '" + address + "': " + why);
        return false;
    }
    // A device without an opener, as the run setting says: nothing is handed on.
    if (settingOr(settings_, "device.opener", 1.0) == 0) {
        Log::warning("cannot open '" + address + "': the device has no opener (device.opener 0)");
        return false;
    }
    if (!handOn(address)) return false;
    // Reached after the hand-over succeeded, so an address the device did not take is not recorded
    // as opened.
    if (onOpen) onOpen(address);
    return true;
}

DeviceFacts Platform::deviceFacts() {
    OwnFacts own = ownFacts();
    return {settingOr(settings_, "device.os", own.osDescription), settingOr(settings_, "device.model", own.deviceModel),
            settingOr(settings_, "app.product_name", std::string("Archery")),
            settingOr(settings_, "app.version", std::string(ARCHERY_VERSION))};
}

} // namespace eng
