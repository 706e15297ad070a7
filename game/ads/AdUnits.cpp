#include "game/ads/AdUnits.h"

#include "engine/core/BuildSettings.h"

namespace game {

namespace {

std::string setting(const eng::BuildSettings& settings, const char* key, const char* fallback) {
    return eng::settingOr(settings, key, std::string(fallback));
}

} // namespace

std::string adAppId(const eng::BuildSettings& settings) {
    return setting(settings, "ads.app_id", "ca-app-pub-0000000000000000~0000000000");
}
std::string interstitialUnitId(const eng::BuildSettings& settings) {
    return setting(settings, "ads.interstitial_unit", "ca-app-pub-0000000000000000/1000000001");
}
std::string rewardedUnitId(const eng::BuildSettings& settings) {
    return setting(settings, "ads.rewarded_unit", "ca-app-pub-0000000000000000/1000000002");
}

} // namespace game
