// SPDX-License-Identifier: MIT
// One-shot sounds and the sound switch's rule. Every short sound of the game goes through
// playOneShotClipAt, which plays nothing unless the switch ("Volume") says sound on.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Math.h"

namespace eng {
class Engine;
class SettingsStore;
} // namespace eng

namespace game {

class CommonUtil {
public:
    // The sound switch's one rule, from the stored "Volume" (game/Names.h, volume::): short
    // sounds play only once the player's switch says on; the menu music plays too while the
    // switch was never set, and stops only when muted.
    static bool effectsOn(const eng::SettingsStore& store);
    static bool musicOn(const eng::SettingsStore& store);

    // Plays clip in a temporary "one shot audio" object of engine that removes itself when it
    // has played.
    static void playOneShotClipAt(eng::Engine& engine, const eng::SoundClipRef& clip, eng::Vec3 position, float volume);
    // The button click shared by the menu components: plays clip when set.
    static void playBubblePop(eng::Engine& engine, const eng::SoundClipRef& clip);
};

} // namespace game
