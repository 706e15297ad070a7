// SPDX-License-Identifier: MIT
// The sound switch: shows the sound-on or the muted control from "Volume" (1 on, 2 muted)
// and switches it, half a second after the click.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class VolumeManager : public eng::ComponentOf<VolumeManager> {
public:
    eng::Handle<eng::SceneObject> muteVolumeGO;
    eng::Handle<eng::SceneObject> volumeGO;
    eng::SoundClipRef bubblePop;

    void muteVolume();
    void unmuteVolume();
    void playBubblePop();

    void onFirstEnabled() override;

private:
    eng::Sequence muteSequence();
    eng::Sequence unmuteSequence();
    void show(bool soundOn);
};

} // namespace game
