// The catalogue manager of the maker's other games: one per app, surviving scene changes. It
// names where the cached promotion catalogue lives (the video popup reads it) and keeps
// whether the app is paused or unfocused (the game-end interstitial waits for the foreground).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

class CrossPromotionAds : public eng::ComponentOf<CrossPromotionAds> {
public:
    static inline eng::Handle<CrossPromotionAds> instance;
    bool isPaused = false;
    std::string jsonPath; // the cached catalogue: <data directory>/Resources/crosspromotion.json

    void onCreate() override;
    void onPause(bool paused) override { isPaused = paused; }
    void onFocus(bool focused) override { isPaused = !focused; }
};

} // namespace game
