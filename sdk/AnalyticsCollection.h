// The analytics-collection switch: whether app events may be collected at all. The push layer's
// start-up turns it on; a player's "Usage statistics" setting can keep it off. Safe to set from
// any thread (the push layer's dependency check may complete on another).
#pragma once

namespace sdk {

class AnalyticsCollection {
public:
    // Turned on or off by the game (the push start-up turns it on).
    static void SetAnalyticsCollectionEnabled(bool enabled);
    // Whether collection is on and the player has not turned usage statistics off.
    static bool enabled();
    // The player's own switch ("Usage statistics"): false keeps collection off whatever the game asks.
    static void setPlayerAllows(bool allows);
    static bool playerAllows();
};

} // namespace sdk
