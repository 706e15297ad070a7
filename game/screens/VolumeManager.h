// The sound switch: shows the sound-on or the muted control from "Volume" (1 on, 2 muted)
// and switches it, half a second after the click.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class VolumeManager : public eng::ComponentOf<VolumeManager> {
public:
    eng::Handle<eng::SceneObject> MuteVolumeGO;
    eng::Handle<eng::SceneObject> VolumeGO;
    eng::SoundClipRef bubblePop;

    void MuteVolume();
    void Volume();
    void PlayBubblePop();

    void onFirstEnabled() override;

private:
    eng::Sequence Mute();
    eng::Sequence volume_();
    void show(bool soundOn);
};

} // namespace game
