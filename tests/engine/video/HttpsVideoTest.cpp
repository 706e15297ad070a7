// SPDX-License-Identifier: MIT
// The promotion clip over https from a server on this machine whose certificate is its own
// (openssl s_server): played when that certificate is trusted, refused when only the system's
// authorities are, as FFmpeg alone would let it through.
#include <filesystem>

#include "tests/engine/video/VideoFixture.h"
#include "tests/support/OpensslServer.h"

namespace videotest {
namespace {

namespace fs = std::filesystem;
using eng::VideoPlayer;

// The clip served by openssl s_server.
class ClipServer : public testing_support::OpensslServer {
public:
    ClipServer() {
        fs::copy_file(eng::findAssetRoot() / "video" / "promo.mp4", folder() / "promo.mp4",
                      fs::copy_options::overwrite_existing);
    }
    std::string url() const { return OpensslServer::url("/promo.mp4"); }
};

class HttpsVideo : public FfmpegFixture {
protected:
    static void SetUpTestSuite() { server_ = new ClipServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        FfmpegFixture::SetUp();
        ASSERT_EQ(server_->why(), "");
    }
    static ClipServer* server_;
};

ClipServer* HttpsVideo::server_ = nullptr;

TEST_F(HttpsVideo, AServerWithATrustedCertificatePlays) {
    auto options = defaults();
    options.decoding.trustedCertificates = server_->certificate().string();
    // This replaces the backend made in SetUp, so it comes before the player opens its stream.
    useBackend(options);
    VideoPlayer& p = urlPlayer(server_->url());
    p.Play();
    // A refused stream leaves the player not playing, so either outcome ends the wait early.
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared() || !p.isPlaying(); }));
    ASSERT_TRUE(p.isPrepared()) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_EQ(picture(p)->width, kClipWidth);
    EXPECT_EQ(picture(p)->height, kClipHeight);
    // Reaching half a second shows that pictures keep coming after the first.
    EXPECT_TRUE(runUntil(engine, [&] { return picture(p)->time >= 0.5; }));
}

TEST_F(HttpsVideo, ACertificateNoAuthoritySignedIsRefused) {
    VideoPlayer& p = urlPlayer(server_->url());
    p.Play();
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared() || !p.isPlaying(); }));
    EXPECT_FALSE(p.isPrepared());
    EXPECT_EQ(picture(p), nullptr);
    EXPECT_EQ(linesMentioning(log, "video '" + server_->url() + "' cannot be opened"), 1u);
}

} // namespace
} // namespace videotest
