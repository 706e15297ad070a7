// SPDX-License-Identifier: MIT
// The analytics-collection switch of one engine: whether app events may be collected at all.
// The push layer's start-up turns it on; a player's "Usage statistics" setting can keep it off.
// Each engine has its own (an engine extension); main thread only, as the push layer hands its
// check's outcome over in its frame step.
#pragma once

namespace eng {
class Engine;
}

namespace sdk {

class AnalyticsCollection {
public:
    // Turned on or off by the game (the push start-up turns it on).
    static void SetAnalyticsCollectionEnabled(eng::Engine& engine, bool enabled);
    // Whether collection is on and the player has not turned usage statistics off.
    static bool enabled(const eng::Engine& engine);
    // The player's own switch ("Usage statistics"): false keeps collection off whatever the game asks.
    static void setPlayerAllows(eng::Engine& engine, bool allows);
    static bool playerAllows(const eng::Engine& engine);
};

} // namespace sdk
