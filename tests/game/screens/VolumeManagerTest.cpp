// SPDX-License-Identifier: MIT
// One-shot sounds obey the sound switch; the switch mutes and unmutes half a second after
// its click.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/screens/CommonUtil.h"
#include "game/screens/VolumeManager.h"

namespace {

// Runs the one-shot sound helper and the sound switch on a real engine whose time moves only when
// a test runs frames. Both sides meet in the settings store under "Volume": 1 lets sounds play, 2
// silences them. A sound counts as playing while an object named "one shot audio" can be found, so
// the tests need no audio output. The derived fixture adds the two controls and the manager, which
// must be wired up before their first frame.
class SoundTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::SoundClipRef clip = std::make_shared<eng::SoundClip>(eng::SoundClip{"click", 0.25f});

    void SetUp() override { eng::Log::setStderrEnabled(false); }
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    bool playing() { return engine.find("one shot audio") != nullptr; }
};

TEST_F(SoundTest, OneShotPlaysOnlyWithTheSoundOnAndLastsTheClip) {
    struct Case {
        int volumeKey; // 0: missing
        float volume;
        bool withClip;
        bool plays;
    };
    // Only the first case meets every condition. The others each break one: key missing, key 2,
    // volume 0, no clip.
    for (Case c : {Case{1, 1, true, true}, Case{0, 1, true, false}, Case{2, 1, true, false}, Case{1, 0, true, false},
                   Case{1, 1, false, false}}) {
        // An engine for each case, so neither a stored key nor a leftover sound reaches the next
        // one.
        eng::Engine e;
        if (c.volumeKey) e.store().setInt("Volume", c.volumeKey);
        game::CommonUtil::playOneShotClipAt(e, c.withClip ? clip : nullptr, {0, 0, 0}, c.volume);
        e.runFrame(0.05f);
        EXPECT_EQ(e.find("one shot audio") != nullptr, c.plays) << c.volumeKey << " " << c.volume;
        // With the frame above this makes six frames, 0.30 s, which is past the clip's 0.25 s.
        for (int i = 0; i < 5; ++i) e.runFrame(0.05f);
        EXPECT_EQ(e.find("one shot audio"), nullptr) << "gone once the clip has played";
    }
}

class VolumeManagerTest : public SoundTest {
protected:
    game::VolumeManager* manager = nullptr;
    eng::SceneObject* on = nullptr;
    eng::SceneObject* off = nullptr;

    // The fields are set between adding the component and the first frame, so the manager has its
    // controls and clip when it starts. A test that needs another stored value must write it
    // before calling this.
    void build() {
        on = &engine.createObject("SoundOnButton");
        off = &engine.createObject("SoundOffButton");
        eng::SceneObject& holder = engine.createObject("Sound");
        manager = &holder.addComponent<game::VolumeManager>();
        manager->volumeGO = on;
        manager->muteVolumeGO = off;
        manager->bubblePop = clip;
        frames(1);
    }
};

TEST_F(VolumeManagerTest, FirstStartTurnsTheSoundOn) {
    build();
    EXPECT_EQ(engine.store().getInt("Volume"), 1);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
}

// Half a second: the switch turns in the 30th frame after the press at 60 frames a second,
// the 15th at 30.
TEST_F(VolumeManagerTest, MuteClicksThenSwitchesHalfASecondLater) {
    // 30 frames of 1/60 s and 15 of 1/30 s both come to 0.5 s, so a wait counted in frames would
    // fail one of the pairs.
    for (auto [dt, framesToSwitch] : {std::pair{1 / 60.0f, 30}, std::pair{1 / 30.0f, 15}}) {
        SCOPED_TRACE(testing::Message() << framesToSwitch << " frames");
        build();
        manager->muteVolume();
        // Checked without running a frame: the press itself makes the sound and writes the key.
        EXPECT_TRUE(playing()) << "the click is heard before the key changes";
        EXPECT_EQ(engine.store().getInt("Volume"), 2);
        frames(framesToSwitch - 1, dt);
        EXPECT_TRUE(on->activeSelf());
        frames(1, dt);
        EXPECT_FALSE(on->activeSelf());
        EXPECT_TRUE(off->activeSelf());

        // The mute click is long over by now, so a sound found after the next press could only
        // come from that press.
        frames(10, dt);
        manager->unmuteVolume();
        EXPECT_FALSE(playing()) << "unmuting clicks while the key still says muted";
        EXPECT_EQ(engine.store().getInt("Volume"), 1);
        frames(framesToSwitch - 1, dt);
        EXPECT_FALSE(on->activeSelf());
        frames(1, dt);
        EXPECT_TRUE(on->activeSelf());
        EXPECT_FALSE(off->activeSelf());
        // The engine is shared by both rounds, so the old controls and manager go before build()
        // makes new ones under the same names.
        for (eng::SceneObject* o : {on, off, &manager->object()}) engine.remove(*o);
        frames(1, dt);
    }
}

TEST_F(VolumeManagerTest, SecondMutePressPlaysNoSecondClickAndEndsMuted) {
    build();
    manager->muteVolume();
    // Only 0.1 s passes, so the first click of 0.25 s is still there to be counted beside a
    // possible second one.
    frames(2);
    manager->muteVolume();
    int clicks = 0;
    // find() yields a single object, so two clicks would look like one; the roots are counted
    // instead.
    for (auto& root : engine.scene().roots())
        if (root->name() == "one shot audio") ++clicks;
    EXPECT_EQ(clicks, 1);
    // 0.6 s after the second press, which is past the half second of either press.
    frames(12);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
}

// 7 is neither on nor muted, so neither control is hidden and both stay active as they were
// created.
TEST_F(VolumeManagerTest, UnknownValueLeavesTheControlsAsBuilt) {
    engine.store().setInt("Volume", 7);
    build();
    EXPECT_TRUE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
}

} // namespace
