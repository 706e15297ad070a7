#include "game/services/FacebookTwitter.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/os/Platform.h"

namespace game {

namespace {
constexpr double kOpenDelay = 1.0;
}

void FacebookTwitter::facebook() {
    startSequence(openPage("social.facebook_url", "https://www.facebook.com/archerygame"));
}

void FacebookTwitter::twitter() { startSequence(openPage("social.twitter_url", "https://twitter.com/archerygame")); }

eng::Sequence FacebookTwitter::openPage(std::string settingKey, std::string fallback) {
    co_await eng::WaitSeconds{kOpenDelay};
    engine().platform().openAddress(eng::settingOr(engine().settings(), settingKey, fallback));
}

} // namespace game
