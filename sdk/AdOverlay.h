// The view of a shown ad: a modal full-window overlay ("AdOverlay") with the game's own
// promotion clip, a countdown and a close control ("AdCloseButton"). It lives in the persistent
// scene, so a scene load under a shown ad leaves it up. The ad network decides when it shows.
#pragma once

#include <functional>

#include "engine/core/Handle.h"

namespace eng {
class Button;
class SceneObject;
class UiText;
} // namespace eng

namespace sdk {

class AdOverlay {
public:
    // Shows or hides the view, building it the first time; onClose runs (in the frame's UI
    // step) when the player presses the close control.
    void putUp(bool rewarded, bool shown, std::function<void()> onClose);
    // The countdown after timer seconds of playSeconds; an interstitial's close control is
    // faded and cannot be pressed until closeAfter seconds have passed.
    void update(bool rewarded, double timer, double playSeconds, double closeAfter);
    // Removes the view (at the end of the frame).
    void takeDown();

private:
    eng::Handle<eng::SceneObject> overlay_;
    eng::Handle<eng::UiText> countdown_;
    eng::Handle<eng::Button> close_;
};

} // namespace sdk
