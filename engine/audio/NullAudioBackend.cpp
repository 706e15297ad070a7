// SPDX-License-Identifier: MIT
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundClip.h"

namespace eng {

namespace {

// Keeps time for every voice so that sounds "end" when their clip would have.
class NullAudioBackend final : public AudioBackend {
public:
    int play(const SoundClip& clip, float, bool loop) override {
        // Ids start at 1 because 0 means a voice that could not start.
        int id = nextId_++;
        voices_[id] = {clip.length, loop};
        return id;
    }
    void stop(int voice) override { voices_.erase(voice); }
    bool isPlaying(int voice) const override { return voices_.count(voice) != 0; }
    void setVolume(int, float) override {}
    void advance(float dt) override {
        // While paused no voice loses time, so each still counts as playing.
        if (paused_) return;
        for (auto it = voices_.begin(); it != voices_.end();) {
            it->second.remaining -= dt;
            // A 0.5 second clip with steps of 0.2 ends on the third, at about -0.1. A looping
            // voice also counts down below zero but is removed only by stop().
            if (!it->second.loop && it->second.remaining <= 0)
                it = voices_.erase(it);
            else
                ++it;
        }
    }
    void pauseAll(bool paused) override { paused_ = paused; }

private:
    struct Voice {
        // Seconds left to play, starting at the clip's length.
        float remaining;
        bool loop;
    };
    std::unordered_map<int, Voice> voices_;
    int nextId_ = 1;
    bool paused_ = false;
};

} // namespace

std::unique_ptr<AudioBackend> makeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

} // namespace eng
