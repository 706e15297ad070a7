// SPDX-License-Identifier: MIT
// Push messages for the game: checks the push layer once a run, turns analytics collection on
// when push works, and logs the registration token (masked) and every message received.
// One lives for the run: the first one made keeps its object across scenes; any later one
// (each scene that can open a run carries one) removes its own object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "sdk/PushMessaging.h"

namespace game {

class GameEvents : public eng::ComponentOf<GameEvents> {
public:
    void onCreate() override;

    // "Received Registration Token: " + the token masked (maskToken).
    void onTokenReceived(sdk::PushSender sender, const sdk::TokenReceivedEventArgs& token);
    // "Received a new message from: " + From; then "from: " + From when it is not empty, and
    // "data:" with a line "  KEY: VALUE" per entry, in the message's order, when there is data.
    void onMessageReceived(sdk::PushSender sender, const sdk::PushMessage& e);

    // Whoever holds the token can send messages to this installation, and logs travel in bug
    // reports: its first characters, a third of them at most and 6 at most (none of a token of
    // 6 or fewer), then "…" and its length: "abc123… (152 chars)", "ab… (7 chars)".
    // Characters are UTF-8 code points, so a cut never splits one.
    static std::string maskToken(std::string_view token);

private:
    void pushChecked(sdk::DependencyStatus status);
};

} // namespace game
