// SPDX-License-Identifier: MIT
// The FFmpeg backend on the game's promotion clip and on addresses it must refuse: pictures
// arrive at the clip's size and by the game clock, loops go on past the end, and failing,
// stalled or stopped streams neither hold up frames nor leave a worker behind.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "tests/engine/video/VideoFixture.h"
#include "tests/support/OpensslServer.h"
#include "tests/support/TempDir.h"

namespace videotest {
namespace {

using eng::VideoPlayer;
using eng::VideoStreamState;

// A server on this machine that takes connections and never says a word: TLS waits forever.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            ADD_FAILURE() << "no local server: " << std::strerror(errno);
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        port_ = ntohs(at.sin_port);
    }
    ~SilentServer() {
        for (const int c : clients_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/promo.mp4"; }
    int port() const { return port_; }
    // Connections made so far (they wait in the backlog even when nobody accepts them).
    int accepted() {
        for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0;) clients_.push_back(c);
        return static_cast<int>(clients_.size());
    }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

// The colour at column x, row y (from the top) of a picture.
struct Rgba {
    // Plain ints, so the failure messages print numbers; bytes would be streamed as characters.
    int r, g, b, a;
};
// Rows are pitch bytes apart, which may be more than width * 4, and a pixel is stored as blue,
// green, red, alpha, hence the swapped indices. The caller keeps x and y inside the picture.
Rgba at(const eng::VideoFrame& f, int x, int y) {
    const std::uint8_t* p = f.pixels + static_cast<std::ptrdiff_t>(y) * f.pitch + x * 4;
    return {p[2], p[1], p[0], p[3]};
}

// Copies the bytes out so a picture can still be compared after the player has moved on to later
// ones.
std::vector<std::uint8_t> copyOf(const eng::VideoFrame& f) {
    return {f.pixels, f.pixels + static_cast<std::ptrdiff_t>(f.pitch) * f.height};
}

using FfmpegVideo = FfmpegFixture;

TEST_F(FfmpegVideo, TheClipPreparesWithItsFirstPictureAtItsSize) {
    VideoPlayer& p = clipPlayer();
    p.Prepare();
    EXPECT_FALSE(p.isPrepared()) << "pictures come in with the frames, never during the call";
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared(); }));
    EXPECT_FALSE(p.isPlaying());
    const eng::VideoFrame* f = picture(p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, kClipWidth);
    EXPECT_EQ(f->height, kClipHeight);
    EXPECT_GE(f->pitch, kClipWidth * 4);
    EXPECT_EQ(f->time, 0);
    // Top left is the sky, bottom middle the grass: blue, green, red, alpha bytes, opaque.
    const Rgba sky = at(*f, 8, 8), grass = at(*f, kClipWidth / 2, kClipHeight - 8);
    EXPECT_GT(sky.b, sky.r + 40) << sky.r << "," << sky.g << "," << sky.b;
    EXPECT_GT(grass.g, grass.r + 40) << grass.r << "," << grass.g << "," << grass.b;
    EXPECT_GT(grass.g, grass.b + 40);
    EXPECT_EQ(sky.a, 255);
    const std::uint64_t serial = f->serial;
    for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(picture(p)->serial, serial) << "a prepared video holds its first picture until played";
}

// The test keeps its own clock beside the player's: played is the game time before the current
// frame's step is added, and no picture may be stamped later than that.
TEST_F(FfmpegVideo, PicturesFollowTheGameClockNeverAhead) {
    VideoPlayer& p = clipPlayer();
    p.Prepare();
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared(); }));
    p.Play();
    double played = 0;
    int frames = 0, changes = 0;
    std::uint64_t serial = picture(p)->serial;
    double lastTime = 0;
    ASSERT_TRUE(runUntil(engine, [&] {
        const eng::VideoFrame* f = picture(p);
        if (f->serial != serial) {
            ++changes;
            serial = f->serial;
            // The serial changed, so the time must have moved on as well; the start value 0 is the
            // time of the prepared first picture.
            EXPECT_GT(f->time, lastTime);
            lastTime = f->time;
        }
        EXPECT_LE(f->time, played + 1e-6) << "a picture shown before its time";
        // Added after the check, so the first look allows only the picture at time 0. The 1e-6
        // above absorbs the rounding of the repeated sums.
        played += kFrame;
        ++frames;
        return f->time >= 1.0;
    }));
    // 30 pictures a second at 60 frames a second: a new one every other frame at most.
    EXPECT_LE(changes, frames / 2 + 1);
    // About 30 changes are due in one second; the lower bound leaves room for a few skipped
    // pictures but not for a stream that stutters along.
    EXPECT_GE(changes, 25);
}

struct EndCase {
    const char* name;
    bool loop;
};

class FfmpegEnd : public FfmpegFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(FfmpegEnd, LoopingGoesOnFromTheStartElseTheLastPictureStays) {
    const bool loop = GetParam().loop;
    VideoPlayer& p = clipPlayer(loop);
    p.Play();
    ASSERT_TRUE(runUntil(
        engine, [&] { return p.isPrepared(); }, 4000, 1.0f / 30));
    // Kept as a copy for the comparison with the first picture of the second round.
    const std::vector<std::uint8_t> first = copyOf(*picture(p));
    // One wait for both cases: playing once ends it by stopping, looping ends it when the picture
    // time reaches the clip's length.
    ASSERT_TRUE(runUntil(
        engine, [&] { return !p.isPlaying() || picture(p)->time >= kClipSeconds; }, 4000, 1.0f / 30));
    const eng::VideoFrame* f = picture(p);
    ASSERT_NE(f, nullptr);
    if (loop) {
        EXPECT_TRUE(p.isPlaying());
        // Picture times keep counting up across the loop instead of going back to 0, so the second
        // round starts at the clip's length.
        EXPECT_NEAR(f->time, kClipSeconds, 1e-3) << "the first picture of the second time round";
        EXPECT_TRUE(copyOf(*f) == first) << "the loop starts over with the clip's first picture";
        const double before = f->time;
        // One more second of pictures shows that the second round really runs and does not stop at
        // its first picture.
        ASSERT_TRUE(runUntil(
            engine, [&] { return picture(p)->time >= before + 1; }, 4000, 1.0f / 30));
    } else {
        EXPECT_FALSE(p.isPlaying());
        EXPECT_TRUE(p.isPrepared()) << "an ended video stays prepared";
        // A picture is stamped with its start, so the last one lies one thirtieth of a second
        // before the end.
        EXPECT_NEAR(f->time, kClipSeconds - 1.0 / 30, 1e-3) << "its last picture stays";
    }
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Clip, FfmpegEnd, ::testing::Values(EndCase{"Looping", true}, EndCase{"Once", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    eng::VideoSource source;
    std::string address;
};

// Lets GoogleTest print the case by name in its messages instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const RefusedCase& c) { return os << c.name; }

class FfmpegRefused : public FfmpegFixture, public ::testing::WithParamInterface<RefusedCase> {};

// Each of these fails at once; the long stall limit means one that reached a server and was
// not refused would outlast the test's wait.
TEST_P(FfmpegRefused, FailsWithOneLogLineAndNoPicture) {
    auto options = defaults();
    options.decoding.stallSeconds = 600;
    useBackend(options);
    const RefusedCase& c = GetParam();
    auto& p = engine.createObject("video").addComponent<VideoPlayer>();
    p.source = c.source;
    p.url = c.address;
    p.clip = std::make_shared<eng::VideoClip>(eng::VideoClip{c.address});
    p.Play();
    EXPECT_TRUE(p.isPlaying()) << "still to be found out";
    ASSERT_TRUE(runUntil(engine, [&] { return !p.isPlaying(); }));
    EXPECT_FALSE(p.isPrepared());
    EXPECT_EQ(picture(p), nullptr);
    for (int i = 0; i < 5; ++i) engine.runFrame(kFrame);
    EXPECT_EQ(linesMentioning(log, "video '" + c.address + "'"), 1u);
}

// Shared and static because the addresses are put into the cases before the tests run: the port
// has to stay open until the last of them is done. The server is made on the first call.
const SilentServer& silentServer() {
    static const SilentServer server;
    return server;
}

// The full path of a file that exists, so the cases using it as an address fail because of the
// kind of address and not because nothing is there.
std::string sourceClipFile() { return (eng::findAssetRoot() / "video" / "promo.mp4").string(); }

INSTANTIATE_TEST_SUITE_P(Addresses, FfmpegRefused,
                         ::testing::Values(
                             // A listening server: only the protocol list keeps plain http from waiting on it.
                             RefusedCase{"PlainHttp", eng::VideoSource::Url,
                                         "http://" + silentServer().url().substr(std::strlen("https://"))},
                             // The clip itself, asked for by address: files are for clips only.
                             RefusedCase{"FileUrl", eng::VideoSource::Url, "file://" + sourceClipFile()},
                             RefusedCase{"BarePath", eng::VideoSource::Url, sourceClipFile()},
                             RefusedCase{"NobodyListening", eng::VideoSource::Url, "https://127.0.0.1:9/promo.mp4"},
                             RefusedCase{"ClipOutsideTheVideoFolder", eng::VideoSource::Clip, "../sprites/bow.svg"},
                             RefusedCase{"MissingClip", eng::VideoSource::Clip, "missing.mp4"},
                             RefusedCase{"TheVideoFolderItself", eng::VideoSource::Clip, "."}),
                         [](const auto& info) { return std::string(info.param.name); });

// What https stands on is no way in by itself: tcp:// and tls:// would reach the server with no
// certificate checked (or without net.ca_file). The listener must not even be connected to.
TEST_F(FfmpegVideo, OnlyHttpsOpensAConnection) {
    auto options = defaults();
    options.decoding.stallSeconds = 0.3;
    useBackend(options);
    SilentServer listener;
    const std::string at = "127.0.0.1:" + std::to_string(listener.port());
    for (const std::string& url :
         {"tcp://" + at, "tcp://" + at + "/promo.mp4", "tls://" + at + "/promo.mp4", "TCP://" + at + "/promo.mp4",
          "Tls://" + at + "/promo.mp4", "https,tcp://" + at + "/promo.mp4", "tcp://" + at + "/https://x/promo.mp4"}) {
        SCOPED_TRACE(url);
        VideoPlayer& p = urlPlayer(url);
        p.Play();
        ASSERT_TRUE(runUntil(engine, [&] { return !p.isPlaying(); }));
        EXPECT_EQ(picture(p), nullptr);
        EXPECT_EQ(linesMentioning(log, "video '" + url + "' is not an https address"), 1u);
        EXPECT_EQ(listener.accepted(), 0);
    }
    // The same listener is reached by https, in any letter case, and given up on when it
    // says nothing.
    VideoPlayer& p = urlPlayer("HTTPS://" + at + "/promo.mp4");
    p.Play();
    ASSERT_TRUE(runUntil(engine, [&] { return !p.isPlaying(); }));
    EXPECT_EQ(listener.accepted(), 1);
}

// FFmpeg opens net.ca_file itself: it is handed only a regular file under 1 MiB. A FIFO would
// hold the stream's worker for good, /dev/zero be read to no end; either fails the stream at
// once, before the server is reached.
TEST_F(FfmpegVideo, AnAuthorityFileThatIsNoSmallRegularFileFailsTheStreamBeforeConnecting) {
    testing_support::TempDir dir("video-ca");
    const auto fifo = dir.path() / "fifo.pem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir.path() / "big.pem";
    std::ofstream(big) << std::string(1u << 20, '#');
    SilentServer listener;
    for (const std::string& file : {fifo.string(), std::string("/dev/zero"), dir.path().string(), big.string(),
                                    (dir.path() / "missing.pem").string()}) {
        SCOPED_TRACE(file);
        auto options = defaults();
        options.decoding.stallSeconds = 600;
        options.decoding.trustedCertificates = file;
        useBackend(options);
        VideoPlayer& p = urlPlayer(listener.url());
        p.Play();
        ASSERT_TRUE(runUntil(
            engine, [&] { return !p.isPlaying(); }, 600));
        EXPECT_EQ(linesMentioning(log, "video '" + listener.url() + "' cannot be opened (net.ca_file '" + file +
                                           "' is not used: "),
                  1u);
        EXPECT_EQ(listener.accepted(), 0);
    }
    // Should FFmpeg be waiting on the FIFO, a writer lets it go.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

// A trusted https server that redirects: to http:// FFmpeg would go over plain tcp, so no
// redirect is followed, and the listener it points to is never reached.
TEST_F(FfmpegVideo, ARedirectIsNotFollowed) {
    testing_support::OpensslServer server(testing_support::OpensslServer::Mode::WholeResponses);
    ASSERT_EQ(server.why(), "");
    SilentServer listener;
    const std::string at = "127.0.0.1:" + std::to_string(listener.port());
    for (const std::string& location : {"http://" + at + "/promo.mp4", "https://" + at + "/promo.mp4"}) {
        SCOPED_TRACE(location);
        log.lines.clear();
        std::ofstream(server.folder() / "moved.mp4", std::ios::binary | std::ios::trunc)
            << "HTTP/1.0 302 Found\r\nLocation: " << location << "\r\nContent-Length: 0\r\n\r\n";
        auto options = defaults();
        options.decoding.stallSeconds = 600;
        options.decoding.trustedCertificates = server.certificate().string();
        useBackend(options);
        VideoPlayer& p = urlPlayer(server.url("/moved.mp4"));
        p.Play();
        ASSERT_TRUE(runUntil(
            engine, [&] { return !p.isPlaying(); }, 600));
        EXPECT_EQ(picture(p), nullptr);
        EXPECT_EQ(linesMentioning(log, "video '" + server.url("/moved.mp4") + "' cannot be opened"), 1u);
        EXPECT_EQ(listener.accepted(), 0);
    }
}

TEST_F(FfmpegVideo, AStalledServerIsGivenUpOnWhileFramesGoOn) {
    auto options = defaults();
    // Short enough for the test to wait out, yet long enough for more than ten frames to pass
    // first, which shows that the wait does not block the frame loop.
    options.decoding.stallSeconds = 0.3;
    useBackend(options);
    const SilentServer server;
    VideoPlayer& p = urlPlayer(server.url());
    p.Play();
    int frames = 0;
    ASSERT_TRUE(runUntil(engine, [&] {
        ++frames;
        return !p.isPlaying();
    }));
    EXPECT_GT(frames, 10) << "frames ran while the stream waited";
    EXPECT_FALSE(p.isPrepared());
    EXPECT_EQ(linesMentioning(log, "no answer"), 1u) << (log.lines.empty() ? "" : log.lines.back());
}

struct StopCase {
    const char* name;
    bool stalled; // on a silent server, else mid-way through the clip
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    void (*stop)(eng::Engine&, VideoPlayer&);
};

class FfmpegStop : public FfmpegFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(FfmpegStop, TheWorkerEndsAndLetsGoOfItsPictures) {
    auto options = defaults();
    // Far longer than the test waits, so on the silent server the worker cannot end through the
    // stall limit; only the stop can end it.
    options.decoding.stallSeconds = 600;
    useBackend(options);
    const StopCase& c = GetParam();
    const SilentServer server;
    // The clip loops, so it does not end by itself before or during the stop.
    VideoPlayer& p = c.stalled ? urlPlayer(server.url()) : clipPlayer(true);
    // Taken by value before the stop: one case removes the player's object, after which p must not
    // be touched. The checks that follow therefore go through the backend and this name.
    const std::string texture = p.texture();
    p.Play();
    if (c.stalled)
        runFor(engine, 20);
    else
        ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared() && picture(p)->time > 0.5; }));
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(backend->workers(), 1u);
    c.stop(engine, p);
    engine.runFrame(kFrame);
    EXPECT_EQ(backend->frame(texture), nullptr);
    // The worker winds down on its own thread, so its end is waited for and not expected right
    // after the stop, unlike the picture, which must be gone one frame later.
    EXPECT_TRUE(runUntil(engine, [&] { return backend->workers() == 0; })) << "the worker did not stop";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FfmpegStop,
    ::testing::Values(StopCase{"StopMidClip", false, [](eng::Engine&, VideoPlayer& p) { p.Stop(); }},
                      StopCase{"DisableMidClip", false, [](eng::Engine&, VideoPlayer& p) { p.setEnabled(false); }},
                      StopCase{"RemoveMidClip", false, [](eng::Engine& e, VideoPlayer& p) { e.remove(p.object()); }},
                      StopCase{"StopWhileStalled", true, [](eng::Engine&, VideoPlayer& p) { p.Stop(); }},
                      StopCase{"DeactivateWhileStalled", true,
                               [](eng::Engine&, VideoPlayer& p) { p.object().setActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FfmpegVideo, ANewSourceReplacesTheOldStreamsPictures) {
    VideoPlayer& p = clipPlayer(true);
    p.Play();
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared() && picture(p)->time > 0.5; }));
    p.source = eng::VideoSource::Url;
    p.url = "https://127.0.0.1:9/offer.mp4";
    // Calling Play with a changed source replaces the running stream at once: the picture is gone
    // before another frame runs, although the new address has not failed yet.
    p.Play();
    EXPECT_EQ(picture(p), nullptr) << "the old clip's pictures went with its stream";
    ASSERT_TRUE(runUntil(engine, [&] { return !p.isPlaying(); }));
    // Back to the clip that is still set from the start; playback had passed 0.5 seconds earlier,
    // so a time of 0 shows a new stream and not a resumed one.
    p.source = eng::VideoSource::Clip;
    p.Play();
    ASSERT_TRUE(runUntil(engine, [&] { return p.isPrepared(); }));
    EXPECT_EQ(picture(p)->time, 0) << "the clip starts again from its beginning";
    // Three streams were started in this test; the workers of the first two must end, which leaves
    // the one now playing.
    EXPECT_TRUE(runUntil(engine, [&] { return backend->workers() == 1; }));
}

} // namespace
} // namespace videotest
