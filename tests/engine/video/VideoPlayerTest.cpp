// SPDX-License-Identifier: MIT
// The video player on a recording null backend: what it opens, when it is prepared and
// playing, a changed source starting over, and the stream ending with the component.
#include <gtest/gtest.h>

#include "engine/video/VideoPlayer.h"
#include "tests/engine/video/VideoFixture.h"

namespace videotest {
namespace {

using eng::VideoPlayer;

// Calls real VideoPlayer components as a game would and compares what they report with the calls
// that reached the backend. Prepare(), Play() and Stop() are checked right after the call, without
// a frame in between, whereas readiness and changed options need frames to run. A stream is ready
// after three frames here, the null backend's default. The call log is declared before the engine,
// since the backend the engine owns keeps a reference to it.
class PlayerModel : public ::testing::Test {
protected:
    PlayerModel() {
        auto made = std::make_unique<RecordingBackend>(engine, calls);
        backend = made.get();
        engine.setVideo(std::move(made));
    }
    // Each call makes a new object with the clip set and the source left at its default. The
    // engine owns the component, so the reference is good only until the object is removed.
    VideoPlayer& player() {
        auto& p = engine.createObject("video").addComponent<VideoPlayer>();
        p.clip = promoClip();
        return p;
    }
    // No real time passes between the frames, as the null backend counts frames and has no workers
    // to wait for.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }

    BackendLog calls;
    eng::Engine engine;
    RecordingBackend* backend = nullptr;
};

TEST_F(PlayerModel, PreparesTheClipThenPlaysIt) {
    VideoPlayer& p = player();
    EXPECT_EQ(p.source, VideoPlayer::VideoSource::Clip);
    p.Prepare();
    ASSERT_EQ(calls.opened.size(), 1u);
    EXPECT_EQ(calls.opened[0].kind, eng::VideoRequest::Kind::Clip);
    EXPECT_EQ(calls.opened[0].address, "promo.mp4");
    EXPECT_EQ(calls.opened[0].texture, p.texture());
    // One frame short of the three, so that the next one shows the exact moment of readiness.
    frames(2);
    EXPECT_FALSE(p.isPrepared());
    EXPECT_FALSE(p.isPlaying());
    frames(1);
    EXPECT_TRUE(p.isPrepared());
    EXPECT_FALSE(p.isPlaying()) << "preparing does not play";
    p.Prepare();
    EXPECT_EQ(calls.opened.size(), 1u) << "the same source is not opened again";
    // Play() takes up the stream that Prepare() opened, so the count of opened streams stays at
    // one.
    p.Play();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(calls.opened.size(), 1u);
}

TEST_F(PlayerModel, PlayBeforePreparedPlaysWhilePreparing) {
    VideoPlayer& p = player();
    p.Play();
    EXPECT_FALSE(p.isPrepared());
    // isPlaying() tells that play was asked for, not that pictures are moving: it is already true
    // while the stream prepares.
    EXPECT_TRUE(p.isPlaying());
    frames(3);
    EXPECT_TRUE(p.isPrepared());
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(PlayerModel, StopEndsTheStreamAndPlayStartsANewOne) {
    VideoPlayer& p = player();
    p.Play();
    frames(3);
    p.Stop();
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FALSE(p.isPrepared());
    ASSERT_EQ(calls.closed.size(), 1u);
    // There is no stream left to close, so the backend must not be called again.
    p.Stop();
    EXPECT_EQ(calls.closed.size(), 1u) << "stopping twice closes once";
    p.Play();
    EXPECT_EQ(calls.opened.size(), 2u);
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(PlayerModel, AChangedSourceStartsOverWithTheNewOne) {
    VideoPlayer& p = player();
    p.Play();
    frames(3);
    p.source = eng::VideoSource::Url;
    p.url = "https://videos.example.com/offer.mp4";
    // Prepare() notices that the source differs from the one in use, closes the old stream and
    // opens the new one within the call. The earlier Play() does not carry over.
    p.Prepare();
    ASSERT_EQ(calls.opened.size(), 2u);
    EXPECT_EQ(calls.closed.size(), 1u);
    EXPECT_EQ(calls.opened[1].kind, eng::VideoRequest::Kind::Url);
    EXPECT_EQ(calls.opened[1].address, p.url);
    EXPECT_EQ(calls.opened[1].texture, p.texture()) << "the texture keeps its name across sources";
    EXPECT_FALSE(p.isPrepared()) << "the new source prepares from the start";
    EXPECT_FALSE(p.isPlaying()) << "preparing the new source does not play it";
    // Changed while the second stream is still preparing; Play() must drop that one too and open a
    // third.
    p.url = "https://videos.example.com/other.mp4";
    p.Play();
    ASSERT_EQ(calls.opened.size(), 3u);
    EXPECT_EQ(calls.opened[2].address, p.url);
    EXPECT_TRUE(p.isPlaying());
    // The source is still Url, so a new clip makes no difference to what is in use.
    p.clip = std::make_shared<eng::VideoClip>(eng::VideoClip{"other.mp4"});
    p.Prepare();
    EXPECT_EQ(calls.opened.size(), 3u) << "the clip is not the source in use";
}

TEST_F(PlayerModel, TheStreamEndsWithTheComponent) {
    const std::function<void(VideoPlayer&)> ends[] = {
        [](VideoPlayer& p) { p.setEnabled(false); },
        [](VideoPlayer& p) { p.object().setActive(false); },
        [&](VideoPlayer& p) { engine.remove(p.object()); },
    };
    // Each round uses a fresh player on the same engine, so closed streams add up and are compared
    // with the count before the round.
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        VideoPlayer& p = player();
        p.Play();
        const std::size_t closedBefore = calls.closed.size();
        ends[i](p);
        frames(1);
        EXPECT_EQ(calls.closed.size(), closedBefore + 1) << "way " << i;
        // The third way removes the object, and p must not be touched after that.
        if (i < 2) {
            EXPECT_FALSE(p.isPlaying()) << "way " << i;
        }
    }
}

TEST_F(PlayerModel, PlayOnAwakeStartsEachTimeItIsEnabled) {
    auto& o = engine.createObject("video");
    // The object is off while the component is set up, so the clip and playOnAwake are in place
    // when it first becomes active.
    o.setActive(false);
    VideoPlayer& p = o.addComponent<VideoPlayer>();
    p.clip = promoClip();
    p.playOnAwake = true;
    EXPECT_TRUE(calls.opened.empty());
    o.setActive(true);
    EXPECT_TRUE(p.isPlaying());
    // Switching off ends the first stream, so switching on again has to open a second one.
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(calls.opened.size(), 2u);
}

TEST_F(PlayerModel, NothingToPlayOrNotActiveOpensNothing) {
    VideoPlayer& noClip = engine.createObject("video").addComponent<VideoPlayer>();
    noClip.Play();
    // This player does have a clip, but its source is Url and the address is empty: the clip must
    // not be used in its place.
    VideoPlayer& noUrl = player();
    noUrl.source = eng::VideoSource::Url;
    noUrl.Play();
    VideoPlayer& disabled = player();
    disabled.setEnabled(false);
    disabled.Prepare();
    disabled.Play();
    EXPECT_TRUE(calls.opened.empty());
    for (const VideoPlayer* p : {&noClip, &noUrl, &disabled}) {
        EXPECT_FALSE(p->isPlaying());
        EXPECT_FALSE(p->isPrepared());
    }
}

TEST_F(PlayerModel, LoopingAndAspectChangesReachThePlayingStream) {
    VideoPlayer& p = player();
    p.Play();
    // The options are looping and fitting inside, in that order, and they go along with the open
    // request, so an unchanged stream needs no configure call.
    EXPECT_EQ(calls.opened[0].options, (eng::VideoStreamOptions{false, true}));
    frames(2);
    EXPECT_TRUE(calls.configured.empty()) << "nothing changed";
    // Both changes are made before a frame runs and arrive together as one call, {true, false}.
    // The second frame finds nothing new and sends nothing, so the count stays at one.
    p.isLooping = true;
    p.aspectRatio = VideoPlayer::VideoAspectRatio::Stretch;
    frames(2);
    ASSERT_EQ(calls.configured.size(), 1u);
    EXPECT_EQ(calls.configured[0].second, (eng::VideoStreamOptions{true, false}));
}

TEST_F(PlayerModel, CopiesPlayNothingAndShowATextureOfTheirOwn) {
    VideoPlayer& p = player();
    p.Play();
    auto& copyObject = engine.instantiate(p.object());
    VideoPlayer& copy = *copyObject.getComponent<VideoPlayer>();
    // Pictures are looked up by texture name, so a shared name would make the copy show the
    // original's picture.
    EXPECT_NE(copy.texture(), p.texture());
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_EQ(copy.clip, p.clip);
    // The copy must not have taken over the original's stream, or its removal would close it.
    engine.remove(copyObject);
    frames(1);
    EXPECT_TRUE(p.isPlaying()) << "removing the copy leaves the original's stream";
    EXPECT_TRUE(calls.closed.empty());
}

TEST_F(PlayerModel, AudioSettingsAreKeptNotPlayed) {
    VideoPlayer& p = player();
    EXPECT_EQ(p.audioOutputMode, VideoPlayer::VideoAudioOutputMode::Direct);
    p.audioOutputMode = eng::VideoAudioOutputMode::None;
    p.SetDirectAudioMute(0, true);
    p.SetDirectAudioMute(1, true);
    p.SetDirectAudioMute(1, false);
    EXPECT_TRUE(p.GetDirectAudioMute(0));
    EXPECT_FALSE(p.GetDirectAudioMute(1));
    // Track 2 was never set, and a track without a setting counts as not muted.
    EXPECT_FALSE(p.GetDirectAudioMute(2));
}

} // namespace
} // namespace videotest
