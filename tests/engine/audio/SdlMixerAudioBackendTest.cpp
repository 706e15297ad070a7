// SPDX-License-Identifier: MIT
// Sound through SDL2_mixer on SDL's dummy audio device: clips found by name in the assets'
// sounds folder and loaded once, voices that end or loop, stop and volume reaching only their
// own voice (never the next one on the same channel), a voice per channel and no more, pausing
// everything (new voices too), and a missing clip or device said once and silent.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "tests/window/WindowFixture.h"

namespace testing_window {
namespace {

// A mono 16-bit WAV of a quiet square wave.
void writeWav(const std::filesystem::path& file, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Both helpers copy the integer's raw bytes from memory, so field widths depend only on the
    // type chosen at each call.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own first 8 bytes: 36 header bytes plus 2 per sample.
    // For 0.05 s that is 1102 samples (1102.5 cut down), so 2240.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The sign flips every 50 samples, so one wave takes 100 samples, about 220 Hz. The two values
    // are +1024 and -1024 as signed 16-bit samples.
    for (std::uint32_t i = 0; i < samples; ++i) u16((i / 50) % 2 ? 0x0400 : 0xfc00);
}

// The clip's own length is left at 0, so how long a voice lasts here comes from the WAV file.
eng::SoundClip clip(const char* name) { return {name, 0}; }

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(assets.path() / "sprites");
        std::filesystem::create_directories(assets.path() / "sounds");
        // Long enough that a voice ends within a test only when it is stopped, while the blip is
        // over almost at once.
        writeWav(assets.path() / "sounds" / "long.wav", 20);
        writeWav(assets.path() / "sounds" / "blip.wav", 0.05);
        audio = eng::SdlMixerAudioBackend::open(assets.path());
        ASSERT_TRUE(audio) << "the dummy audio device always opens";
    }
    void TearDown() override {
        // Closes the backend while stderr logging is still off and the assets folder still exists.
        audio.reset();
        eng::Log::setStderrEnabled(true);
    }

    // Polls until the voice has ended; false if it still plays after a long while.
    bool endsOnItsOwn(int voice) {
        // The mixer plays in real time and no frame is stepped here, so the wait needs a
        // wall-clock limit to keep a stuck voice from hanging the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (audio->isPlaying(voice) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !audio->isPlaying(voice);
    }

    TempDir assets;
    std::unique_ptr<eng::SdlMixerAudioBackend> audio;
};

TEST_F(MixerAudioTest, AOneShotEndsWhileALoopOfTheSameClipGoesOn) {
    const int once = audio->play(clip("blip"), 1, false);
    const int looped = audio->play(clip("blip"), 1, true);
    ASSERT_NE(once, 0);
    ASSERT_NE(looped, 0);
    EXPECT_NE(once, looped);
    EXPECT_TRUE(endsOnItsOwn(once));
    EXPECT_TRUE(audio->isPlaying(looped));
    audio->stop(looped);
    EXPECT_FALSE(audio->isPlaying(looped));
}

TEST_F(MixerAudioTest, StopAndVolumeReachOnlyTheirOwnVoice) {
    const int first = audio->play(clip("long"), 0.5f, false);
    ASSERT_NE(first, 0);
    // A volume of -1 asks Mix_Volume for the current value without changing it. Half of
    // MIX_MAX_VOLUME, 128, is 64.
    EXPECT_EQ(Mix_Volume(0, -1), 64) << "the first voice of a quiet mixer is on channel 0";
    audio->setVolume(first, 2);
    EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
    // SDL_mixer takes a negative volume as a query, so passing one through unclamped would leave
    // the channel at 128 instead of 0.
    audio->setVolume(first, -1);
    EXPECT_EQ(Mix_Volume(0, -1), 0);

    audio->stop(first);
    const int second = audio->play(clip("long"), 0.25f, false);
    ASSERT_NE(second, 0);
    EXPECT_EQ(Mix_Volume(0, -1), 32) << "the freed channel is used again";
    EXPECT_FALSE(audio->isPlaying(first));
    EXPECT_TRUE(audio->isPlaying(second));
    // The ended voice's id is stale while its old channel carries the second voice. If either call
    // went by channel alone, the volume would read 128 or the second voice would stop.
    audio->setVolume(first, 1);
    audio->stop(first);
    EXPECT_EQ(Mix_Volume(0, -1), 32);
    EXPECT_TRUE(audio->isPlaying(second));
}

TEST_F(MixerAudioTest, EveryChannelTakesOneVoiceAndAFullMixerStaysSilent) {
    std::set<int> voices;
    // The set drops duplicates, so a size of kChannels proves that every id differs, and the
    // absence of 0 that no play was refused.
    for (int i = 0; i < eng::SdlMixerAudioBackend::kChannels; ++i) voices.insert(audio->play(clip("long"), 1, false));
    EXPECT_EQ(voices.size(), static_cast<std::size_t>(eng::SdlMixerAudioBackend::kChannels));
    EXPECT_EQ(voices.count(0), 0u);
    EXPECT_EQ(audio->play(clip("long"), 1, false), 0);
    audio->stop(*voices.begin());
    EXPECT_NE(audio->play(clip("long"), 1, false), 0);
}

TEST_F(MixerAudioTest, PausingHoldsEveryVoiceAndTheOnesStartedMeanwhile) {
    const int before = audio->play(clip("long"), 1, false);
    audio->pauseAll(true);
    // With -1, Mix_Paused returns how many channels are paused, so the count grows to 2 when a
    // voice is started during the pause.
    EXPECT_EQ(Mix_Paused(-1), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    const int during = audio->play(clip("long"), 1, true);
    EXPECT_EQ(Mix_Paused(-1), 2);
    EXPECT_TRUE(audio->isPlaying(before) && audio->isPlaying(during)) << "paused voices are not over";
    audio->pauseAll(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_TRUE(audio->isPlaying(before) && audio->isPlaying(during));
}

TEST_F(MixerAudioTest, AClipIsReadOnceAndAMissingOneWarnedAboutOnce) {
    eng::LogCapture log;
    EXPECT_NE(audio->play(clip("blip"), 1, false), 0);
    // With the file gone, the next play can succeed only from the copy already in memory.
    std::filesystem::remove(assets.path() / "sounds" / "blip.wav");
    EXPECT_NE(audio->play(clip("blip"), 1, false), 0) << "kept from the first play";
    EXPECT_EQ(audio->play(clip("thud"), 1, false), 0);
    EXPECT_EQ(audio->play(clip("thud"), 1, true), 0);
    // 0 is what a failed play returns, so asking about it must be harmless and false.
    EXPECT_FALSE(audio->isPlaying(0));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(
        log.lines[0].find("sound 'thud' cannot be loaded from " + (assets.path() / "sounds" / "thud.wav").string()),
        std::string::npos)
        << log.lines[0];
}

// Does without the fixture, whose SetUp needs a device that opens. The driver variable and the
// stderr switch hold for the whole process, so both are put back for the tests that follow.
TEST(MixerAudioOpenTest, NoDeviceIsOneLogLineAndNoBackend) {
    eng::Log::setStderrEnabled(false);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    eng::LogCapture log;
    EXPECT_FALSE(eng::SdlMixerAudioBackend::open("/nowhere"));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Log::setStderrEnabled(true);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no sound"), std::string::npos) << log.lines[0];
}

} // namespace
} // namespace testing_window
