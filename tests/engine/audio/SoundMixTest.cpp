// SPDX-License-Identifier: MIT
// The mix's channel levels: a voice starts at its source's volume times its channel's level, a
// level changed while voices sound changes theirs (and only theirs) at once, and a source's own
// volume change keeps the level.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundMix.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"

namespace {

// A backend that keeps the volume each voice was last given.
class RecordingBackend final : public eng::AudioBackend {
public:
    explicit RecordingBackend(std::map<int, float>& volumes) : volumes_(volumes) {}
    int play(const eng::SoundClip&, float volume, bool) override {
        volumes_[next_] = volume;
        return next_++;
    }
    void stop(int voice) override { volumes_.erase(voice); }
    bool isPlaying(int voice) const override { return volumes_.count(voice) != 0; }
    void setVolume(int voice, float volume) override { volumes_[voice] = volume; }
    void advance(float) override {}
    void pauseAll(bool) override {}

private:
    std::map<int, float>& volumes_;
    int next_ = 1;
};

eng::SoundSource& source(eng::Engine& engine, eng::SoundChannel channel, float volume) {
    auto& s = engine.createObject("sound").addComponent<eng::SoundSource>();
    s.clip = std::make_shared<eng::SoundClip>(eng::SoundClip{"tune", 10});
    s.loop = true;
    s.volume = volume;
    s.channel = channel;
    return s;
}

TEST(SoundMix, ChannelLevelsScaleTheirOwnVoicesAtOnceAndLater) {
    std::map<int, float> volumes; // outlives the engine, whose sources stop at its end
    eng::Engine engine;
    engine.setAudio(std::make_unique<RecordingBackend>(volumes));
    auto& music = source(engine, eng::SoundChannel::Music, 0.8f);
    auto& effect = source(engine, eng::SoundChannel::Effects, 1.0f);
    music.play();
    effect.play();
    ASSERT_EQ(volumes.size(), 2u);
    const int musicVoice = volumes.begin()->first, effectVoice = std::next(volumes.begin())->first;
    EXPECT_FLOAT_EQ(volumes[musicVoice], 0.8f) << "level 1 until set";

    engine.soundMix().setLevel(engine.audio(), eng::SoundChannel::Music, 0.5f);
    EXPECT_FLOAT_EQ(volumes[musicVoice], 0.4f) << "the sounding music follows its level at once";
    EXPECT_FLOAT_EQ(volumes[effectVoice], 1.0f) << "the effects keep theirs";

    music.setVolume(0.0f);
    EXPECT_FLOAT_EQ(volumes[musicVoice], 0.0f);
    music.setVolume(1.0f);
    EXPECT_FLOAT_EQ(volumes[musicVoice], 0.5f) << "a source's own volume is still scaled by its channel";

    engine.soundMix().setLevel(engine.audio(), eng::SoundChannel::Effects, 0.25f);
    effect.play(); // a new voice
    EXPECT_FLOAT_EQ(volumes.rbegin()->second, 0.25f) << "a voice started later starts at the level";

    // Out of range is brought to the ends.
    engine.soundMix().setLevel(engine.audio(), eng::SoundChannel::Music, 3.0f);
    EXPECT_FLOAT_EQ(engine.soundMix().level(eng::SoundChannel::Music), 1.0f);
    engine.soundMix().setLevel(engine.audio(), eng::SoundChannel::Music, -1.0f);
    EXPECT_FLOAT_EQ(volumes[musicVoice], 0.0f);
}

} // namespace
