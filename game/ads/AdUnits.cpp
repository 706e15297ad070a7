// SPDX-License-Identifier: MIT
#include "game/ads/AdUnits.h"

#include "engine/core/RunSettings.h"

namespace game {

namespace {

// Wraps the fallback in a std::string before the lookup, so the functions below can pass plain
// literals.
std::string setting(const eng::RunSettings& settings, const char* key, const char* fallback) {
    return eng::settingOr(settings, key, std::string(fallback));
}

} // namespace

// An app id has "~" before its last part and an ad unit id has "/"; the network does not accept
// one kind for the other.
std::string adAppId(const eng::RunSettings& settings) {
    return setting(settings, "ads.app_id", "ca-app-pub-0000000000000000~0000000000");
}
std::string interstitialUnitId(const eng::RunSettings& settings) {
    return setting(settings, "ads.interstitial_unit", "ca-app-pub-0000000000000000/1000000001");
}
std::string rewardedUnitId(const eng::RunSettings& settings) {
    return setting(settings, "ads.rewarded_unit", "ca-app-pub-0000000000000000/1000000002");
}

} // namespace game
