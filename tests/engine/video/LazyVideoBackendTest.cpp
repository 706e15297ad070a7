// SPDX-License-Identifier: MIT
// The lazily loaded FFmpeg backend where its module cannot be found (as for this test
// program, which has no module beside it): videos stay off with one log line, and players
// get ready as on the null backend, so the game goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/video/LazyVideoBackend.h"
#include "engine/video/VideoPlayer.h"

namespace videotest {
namespace {

TEST(LazyVideoBackend, WithoutItsModuleVideosAreOffAndPlayersStillGetReady) {
    eng::Log::setStderrEnabled(false);
    eng::LogCapture log;
    eng::Engine engine;
    engine.setVideo(eng::makeLazyFfmpegVideoBackend(engine, "/nonexistent"));
    EXPECT_EQ(engine.video().state(1), eng::VideoStreamState::Closed) << "nothing is loaded before a video opens";
    EXPECT_TRUE(log.lines.empty());

    eng::SceneObject& o = engine.createObject("Screen");
    auto& a = o.addComponent<eng::VideoPlayer>();
    auto& b = o.addComponent<eng::VideoPlayer>();
    for (auto* p : {&a, &b}) {
        p->clip = std::make_shared<eng::VideoClip>(eng::VideoClip{"promo.mp4"});
        p->Play();
    }
    for (int i = 0; i < 5; ++i) engine.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(a.isPrepared());
    EXPECT_TRUE(b.isPrepared());
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.rfind("videos are off", 0) == 0; }),
              1);
}

} // namespace
} // namespace videotest
