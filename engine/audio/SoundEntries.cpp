// The sound module's entry (SoundModule.h).
#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/audio/SoundModule.h"
#include "engine/os/Modules.h"

ARCHERY_MODULE_ENTRY eng::AudioBackend* archery_open_sound(const char* assetRoot) {
    // release() passes ownership to the caller as a raw pointer; a failed open comes out as null.
    return eng::SdlMixerAudioBackend::open(assetRoot).release();
}
