// One-shot sounds: every short sound of the game goes through PlayOneShotClipAt, which
// plays nothing unless the sound switch ("Volume" = 1) is on.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Math.h"

namespace game {

class CommonUtil {
public:
    // Plays clip in a temporary "one shot audio" object that removes itself when it has played.
    static void PlayOneShotClipAt(const eng::SoundClipRef& clip, eng::Vec3 postion, float volume);
    // The button click shared by the menu components: plays clip when set.
    static void PlayBubblePop(const eng::SoundClipRef& clip);
};

} // namespace game
