// SPDX-License-Identifier: MIT
// Sound sources on the silent backend: voices last as long as their clips and belong
// only to the source that started them.
#include <gtest/gtest.h>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"

namespace {

eng::SoundSource& addSource(eng::Engine& engine, bool loop) {
    auto& s = engine.createObject("sfx").addComponent<eng::SoundSource>();
    s.clip = std::make_shared<eng::SoundClip>(eng::SoundClip{"swoosh", 0.5f});
    s.loop = loop;
    return s;
}

// Each frame is 1/60 s, so 20 frames pass about 0.33 s of engine time.
void runFrames(eng::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.runFrame(1 / 60.f);
}

TEST(SoundSource, VoiceLastsAsLongAsItsClipUnlessLooping) {
    for (bool loop : {false, true}) {
        eng::Engine engine;
        auto& s = addSource(engine, loop);
        s.play();
        runFrames(engine, 20);
        EXPECT_TRUE(s.isPlaying()) << "loop " << loop;
        // Now about 0.67 s have passed, beyond the 0.5 s clip, so only the looping voice is left
        // and the expected answer equals loop itself.
        runFrames(engine, 20);
        EXPECT_EQ(s.isPlaying(), loop) << "loop " << loop;
    }
}

TEST(SoundSource, DisablingStopsAndCopiesOwnNoVoice) {
    eng::Engine engine;
    auto& s = addSource(engine, true);
    s.play();
    // Copied while the original sounds: the copy takes the settings but must not share the voice,
    // or removing it would silence the original.
    auto& copy = engine.instantiate(s.object());
    EXPECT_FALSE(copy.getComponent<eng::SoundSource>()->isPlaying());
    engine.remove(copy);
    // Gives the removal frames in which to finish before the original is checked.
    runFrames(engine, 2);
    EXPECT_TRUE(s.isPlaying());
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST(SoundSource, PlayOnEnableStartsWhenTheObjectIsActivated) {
    eng::Engine engine;
    auto& o = engine.createObject("music");
    // Switched off first, so that clip and playOnEnable are set before the source is first
    // enabled.
    o.setActive(false);
    auto& s = o.addComponent<eng::SoundSource>();
    s.clip = std::make_shared<eng::SoundClip>(eng::SoundClip{"theme", 10});
    s.playOnEnable = true;
    EXPECT_FALSE(s.isPlaying());
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
}

} // namespace
