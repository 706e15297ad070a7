// SPDX-License-Identifier: MIT
// The view of a shown ad: a modal full-window overlay ("AdOverlay") with the game's own
// promotion clip, a countdown and a close control ("AdCloseButton"). It lives in the persistent
// scene, so a scene load under a shown ad leaves it up. The ad network decides when it shows.
// While it is up it takes the back key, as an ad on a phone does: the key does what the close
// control may do at that moment (nothing during the interstitial's wait or the rewarded
// video's countdown), and nothing beneath the ad sees it.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Handle.h"

namespace eng {
class Button;
class Engine;
class SceneObject;
class UiText;
} // namespace eng

namespace sdk {

class AdOverlay {
public:
    // The view is built in engine's persistent scene.
    explicit AdOverlay(eng::Engine& engine) : engine_(engine) {}

    // Shows or hides the view, building it the first time; onClose runs (in the frame's UI
    // step) when the player presses the close control.
    void putUp(bool rewarded, bool shown, std::function<void()> onClose);
    // The countdown after timer seconds of playSeconds; an interstitial's close control is
    // faded and cannot be pressed until closeAfter seconds have passed.
    void update(bool rewarded, double timer, double playSeconds, double closeAfter);
    // Removes the view (at the end of the frame).
    void takeDown();

private:
    eng::Engine& engine_;
    // Whether the back key closes the ad now; shared with the overlay's answer to the key, which
    // may outlive this view by a frame.
    std::shared_ptr<bool> backCloses_ = std::make_shared<bool>(false);
    eng::Handle<eng::SceneObject> overlay_;
    eng::Handle<eng::UiText> countdown_;
    eng::Handle<eng::Button> close_;
};

} // namespace sdk
