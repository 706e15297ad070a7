// SPDX-License-Identifier: MIT
// The game's identifiers at the ad network: run settings with these defaults.
#pragma once

#include <memory>
#include <string>

#include "engine/core/RunSettings.h"

namespace game {

// An ad a component owns. A copy of the component (a template's clone) starts without one:
// an ad is loaded and shown for one owner.
template <class Ad>
struct OwnedAd {
    std::unique_ptr<Ad> ad;

    OwnedAd() = default;
    OwnedAd(const OwnedAd&) {}
    OwnedAd& operator=(const OwnedAd&) = delete;
    Ad* operator->() const { return ad.get(); }
    explicit operator bool() const { return ad != nullptr; }
};

// "ads.app_id", "ads.interstitial_unit", "ads.rewarded_unit".
std::string adAppId(const eng::RunSettings& settings);
std::string interstitialUnitId(const eng::RunSettings& settings);
std::string rewardedUnitId(const eng::RunSettings& settings);

} // namespace game
