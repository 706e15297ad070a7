// SPDX-License-Identifier: MIT
#include "game/screens/GameQuit.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Names.h"
#include "sdk/AndroidBridge.h"

namespace game {

// Asks the Android quit helper to end the app: gets the helper's instance through the bridge,
// calls AN_Exit on it, then logs the quit.
void GameQuit::quitApplication() {
    const sdk::AndroidJavaClass helper(engine(), sdk::quitHelperClass(engine()));
    const sdk::AndroidJavaObject plugin = helper.CallStatic("Instance");
    plugin.Call("AN_Exit");
    eng::Log::info(logText::kQuitting);
}

} // namespace game
