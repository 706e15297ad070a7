#include "game/screens/GameQuit.h"

#include "engine/core/Log.h"
#include "sdk/AndroidBridge.h"

namespace game {

void GameQuit::QuitApplication() {
    const sdk::AndroidJavaClass helper(sdk::quitHelperClass());
    const sdk::AndroidJavaObject plugin = helper.CallStatic("Instance");
    plugin.Call("AN_Exit");
    // The log text is the design's own; log readers look for it as it stands.
    eng::Log::info("Working............");
}

} // namespace game
