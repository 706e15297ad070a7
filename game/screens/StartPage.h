// The start page's own controls: the back key shows and hides the exit panel, and the quit
// control closes the app through the platform's quit helper.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

// Shows and hides the start page's exit panel with the back key.
class StartPage : public eng::ComponentOf<StartPage> {
public:
    eng::Handle<eng::SceneObject> ExitPanel;
    void onFrame() override;
};

// Closes the app through the platform's quit helper.
class GameQuit : public eng::ComponentOf<GameQuit> {
public:
    void QuitApplication();
};

} // namespace game
