// SPDX-License-Identifier: MIT
// The null backend: clips and reachable https addresses prepare after the set number of
// frames; unreachable addresses never do.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/video/VideoBackend.h"

namespace {

using eng::VideoRequest;
using eng::VideoStreamState;

// Opens one stream per table row on the engine's default video backend and follows its state frame
// by frame. A row's settings go into the engine before the stream is opened, and framesToPrepare
// then says how long the stream must report Preparing. Rows marked kNever take the same path but
// must still be Preparing at the end, even after play().
constexpr int kNever = -1;

struct PrepareCase {
    const char* name;
    VideoRequest::Kind kind;
    const char* address;
    eng::RunSettings settings;
    int framesToPrepare; // kNever: stays preparing
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PrepareCase& c) { return os << c.name; }

class NullPrepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(NullPrepare, PreparesAfterItsFramesOrNever) {
    const PrepareCase& c = GetParam();
    eng::Engine engine;
    for (const auto& [key, value] : c.settings) engine.settings()[key] = value;
    eng::VideoBackend& video = engine.video();
    // The calls below all go by this id, so a 0 ends the case here.
    const int id = video.open({c.kind, c.address, "video:test", {}});
    ASSERT_NE(id, 0);
    // Well past the longest wait of the table, for the streams that never prepare.
    const int frames = c.framesToPrepare == kNever ? 50 : c.framesToPrepare;
    // The state is read before each frame, so a stream that is ready too early fails as well as
    // one that is late. With 3 frames it must be Preparing after 0, 1 and 2 frames and Ready after
    // the third; with 0 the loop is skipped and the stream must be Ready straight from open().
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(video.state(id), VideoStreamState::Preparing) << "after " << i << " frames";
        engine.runFrame(1.0f / 60);
    }
    EXPECT_EQ(video.state(id), c.framesToPrepare == kNever ? VideoStreamState::Preparing : VideoStreamState::Ready);
    // Playing a stream that is not ready must not push it forward: a kNever row stays Preparing
    // here.
    video.play(id);
    EXPECT_EQ(video.state(id), c.framesToPrepare == kNever ? VideoStreamState::Preparing : VideoStreamState::Playing);
    EXPECT_EQ(video.frame("video:test"), nullptr) << "the null backend has no pictures";
    video.close(id);
    EXPECT_EQ(video.state(id), VideoStreamState::Closed);
}

const auto Clip = VideoRequest::Kind::Clip;
const auto Url = VideoRequest::Kind::Url;

// Clips ignore net.reachable, while an address needs it and must be https. An entry of
// video.null_unreachable matches a part of the host alone: cdn.example blocks
// cdn.example.com:8443, but not videos.example.com with that name in its path or before the @.
INSTANTIATE_TEST_SUITE_P(
    Streams, NullPrepare,
    ::testing::Values(
        PrepareCase{"ClipAfterThreeFrames", Clip, "promo.mp4", {}, 3},
        PrepareCase{"ClipWhileOffline", Clip, "promo.mp4", {{"net.reachable", "0"}}, 3},
        PrepareCase{"ClipAfterTheSetFrames", Clip, "promo.mp4", {{"video.null_prepare_frames", "7"}}, 7},
        PrepareCase{"ClipAtOnce", Clip, "promo.mp4", {{"video.null_prepare_frames", "0"}}, 0},
        PrepareCase{"HttpsUrl", Url, "https://videos.example.com/promo.mp4", {}, 3},
        PrepareCase{"HttpsUrlOffline", Url, "https://videos.example.com/promo.mp4", {{"net.reachable", "0"}}, kNever},
        PrepareCase{"PlainHttpUrl", Url, "http://videos.example.com/promo.mp4", {}, kNever},
        PrepareCase{"FileUrl", Url, "file:///tmp/promo.mp4", {}, kNever},
        PrepareCase{"NotAnAddress", Url, "promo.mp4", {}, kNever},
        PrepareCase{"HostListedUnreachable",
                    Url,
                    "https://cdn.example.com:8443/promo.mp4",
                    {{"video.null_unreachable", "ads.example.net,cdn.example"}},
                    kNever},
        PrepareCase{"OtherHostThanListed",
                    Url,
                    "https://videos.example.com/cdn.example/promo.mp4",
                    {{"video.null_unreachable", "ads.example.net,cdn.example"}},
                    3},
        PrepareCase{"ListedNameInUserPartOnly",
                    Url,
                    "https://cdn.example@videos.example.com/promo.mp4",
                    {{"video.null_unreachable", "cdn.example"}},
                    3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
