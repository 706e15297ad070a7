// SPDX-License-Identifier: MIT
#include "game/services/OpenLink.h"

#include "engine/core/Engine.h"
#include "engine/os/Platform.h"
#include "game/Names.h"
#include "sdk/Toast.h"

namespace game {

bool openLink(eng::Engine& engine, const std::string& address, const char* what) {
    if (engine.platform().openAddress(address)) return true;
    sdk::showToast(engine, toast::kCannotOpen, what);
    return false;
}

} // namespace game
