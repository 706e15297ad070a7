// SPDX-License-Identifier: MIT
// The social links: opens the game's Facebook or Twitter page a second after the click.
// Bound to controls when the scenes are built; the game itself never calls them.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

class FacebookTwitter : public eng::ComponentOf<FacebookTwitter> {
public:
    // Opens the run setting "social.facebook_url" after 1 s of game time.
    void facebook();
    // Opens the run setting "social.twitter_url" after 1 s of game time.
    void twitter();

private:
    eng::Sequence openPage(std::string settingKey, std::string fallback, const char* what);
};

} // namespace game
