// SPDX-License-Identifier: MIT
// Sound that arrives after the first frame: until then voices keep time silently; at the attach
// the looping ones still sounding go on in the real backend, with their ids, volume and pause.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/audio/LazyAudioBackend.h"
#include "engine/audio/SoundClip.h"

namespace {

// A real backend that only remembers what it was asked.
struct Recorded {
    std::map<int, std::string> playing; // voice -> clip
    std::map<int, float> volume;
    bool paused = false;
};

class RecordingBackend final : public eng::AudioBackend {
public:
    explicit RecordingBackend(Recorded& r) : r_(r) {}
    int play(const eng::SoundClip& clip, float volume, bool) override {
        r_.playing[next_] = clip.name;
        r_.volume[next_] = volume;
        return next_++;
    }
    void stop(int voice) override { r_.playing.erase(voice); }
    bool isPlaying(int voice) const override { return r_.playing.count(voice) != 0; }
    void setVolume(int voice, float volume) override { r_.volume[voice] = volume; }
    void advance(float) override {}
    void pauseAll(bool paused) override { r_.paused = paused; }

private:
    Recorded& r_;
    int next_ = 100;
};

const eng::SoundClip kMusic{"music", 30};
const eng::SoundClip kClick{"click", 0.25f};

TEST(LazyAudio, LoopsStillSoundingAtTheAttachGoOnInTheRealBackend) {
    eng::LazyAudioBackend audio;
    Recorded real;
    const int music = audio.play(kMusic, 0.5f, true);
    const int stopped = audio.play(kMusic, 1, true);
    const int click = audio.play(kClick, 1, false);
    audio.stop(stopped);
    audio.setVolume(music, 0.8f);
    audio.pauseAll(true);
    audio.advance(0.1f);
    EXPECT_TRUE(audio.isPlaying(music));
    EXPECT_TRUE(audio.isPlaying(click)) << "a silent voice lasts as long as its clip";

    audio.attach(std::make_unique<RecordingBackend>(real));
    ASSERT_EQ(real.playing.size(), 1u) << "only the music still sounding goes on";
    const int realMusic = real.playing.begin()->first;
    EXPECT_EQ(real.playing.begin()->second, "music");
    EXPECT_FLOAT_EQ(real.volume[realMusic], 0.8f) << "at the volume it was last given";
    EXPECT_TRUE(real.paused) << "and as paused as the game is";
    EXPECT_TRUE(audio.isPlaying(music));
    EXPECT_FALSE(audio.isPlaying(stopped));

    // The same id now reaches the real voice; the short sound of before stays silent to its end.
    audio.setVolume(music, 0.3f);
    EXPECT_FLOAT_EQ(real.volume[realMusic], 0.3f);
    audio.pauseAll(false);
    audio.advance(0.5f);
    EXPECT_FALSE(audio.isPlaying(click));
    audio.stop(music);
    EXPECT_TRUE(real.playing.empty());
    EXPECT_FALSE(audio.isPlaying(music));

    // New voices play in the real backend, under ids that never clash with the early ones.
    const int later = audio.play(kClick, 1, false);
    EXPECT_NE(later, music);
    EXPECT_NE(later, click);
    EXPECT_EQ(real.playing.size(), 1u);
    EXPECT_TRUE(audio.isPlaying(later));
}

TEST(LazyAudio, WithoutARealBackendItStaysSilentAndKeepsTime) {
    eng::LazyAudioBackend audio;
    const int music = audio.play(kMusic, 1, true);
    audio.attach(nullptr);
    const int click = audio.play(kClick, 1, false);
    EXPECT_NE(click, 0);
    audio.advance(1);
    EXPECT_TRUE(audio.isPlaying(music));
    EXPECT_FALSE(audio.isPlaying(click));
}

// A long game's many short sounds are forgotten once they end; those still sounding are not.
TEST(LazyAudio, EndedVoicesAreForgottenButSoundingOnesKept) {
    eng::LazyAudioBackend audio;
    Recorded real;
    audio.attach(std::make_unique<RecordingBackend>(real));
    const int music = audio.play(kMusic, 1, true);
    for (int i = 0; i < 500; ++i) {
        const int v = audio.play(kClick, 1, false);
        real.playing.erase(real.playing.rbegin()->first); // the click ends
        EXPECT_FALSE(audio.isPlaying(v));
    }
    EXPECT_TRUE(audio.isPlaying(music));
    audio.stop(music);
    EXPECT_TRUE(real.playing.empty());
}

} // namespace
