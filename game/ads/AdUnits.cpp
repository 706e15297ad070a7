/*
 * Looks each identifier up in the current engine's build settings on every call, with nothing
 * cached, so an engine must exist before any of these functions is called.
 */
#include "game/ads/AdUnits.h"

#include "engine/core/Engine.h"

namespace game {

namespace {

std::string setting(const char* key, const char* fallback) {
    return eng::settingOr(eng::Engine::current().settings(), key, std::string(fallback));
}

} // namespace

std::string adAppId() { return setting("ads.app_id", "ca-app-pub-0000000000000000~0000000000"); }
std::string interstitialUnitId() { return setting("ads.interstitial_unit", "ca-app-pub-0000000000000000/1000000001"); }
std::string rewardedUnitId() { return setting("ads.rewarded_unit", "ca-app-pub-0000000000000000/1000000002"); }

} // namespace game
