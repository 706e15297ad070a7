// SPDX-License-Identifier: MIT
#include "game/services/FacebookTwitter.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/os/Platform.h"
#include "game/Names.h"
#include "game/services/OpenLink.h"

namespace game {

namespace {
constexpr double kOpenDelay = 1.0;
}

void FacebookTwitter::facebook() {
    startSequence(openPage("social.facebook_url", "https://www.facebook.com/archerygame", link::kFacebookPage));
}

void FacebookTwitter::twitter() {
    startSequence(openPage("social.twitter_url", "https://twitter.com/archerygame", link::kTwitterPage));
}

// The key and fallback are taken by value because the sequence outlives its caller: references to
// the callers' temporaries would dangle after the wait. what is a bare pointer and must stay valid
// that long.
eng::Sequence FacebookTwitter::openPage(std::string settingKey, std::string fallback, const char* what) {
    co_await eng::WaitSeconds{kOpenDelay};
    // The setting is read after the wait.
    openLink(engine(), eng::settingOr(engine().settings(), settingKey, fallback), what);
}

} // namespace game
