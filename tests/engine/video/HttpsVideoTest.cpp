// The promotion clip over https from a server on this machine whose certificate is its own
// (openssl s_server): played when that certificate is trusted, refused when only the system's
// authorities are, as FFmpeg alone would let it through.
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/engine/video/VideoFixture.h"

// One openssl server process serves the whole suite through a static pointer, while each test gets
// an engine and backend of its own. The server's constructor makes a key and certificate, picks a
// port, spawns the server and waits until it takes connections. A failure on the way is kept as
// text, and SetUp asserts that this text is empty before a test body runs. One test gives the
// certificate to its backend as trusted and expects pictures; the other keeps the default backend
// and expects no picture and one log line.
extern char** environ;

namespace videotest {
namespace {

namespace fs = std::filesystem;
using eng::VideoPlayer;

// A free port on the loopback address (free when asked; the server takes it right after).
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // The port in the address is still zero, so bind lets the system choose one, and getsockname
    // reads back which it was.
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0;
    if (fd >= 0) close(fd);
    return ok ? ntohs(at.sin_port) : 0;
}

// True when a TCP connection to the loopback port succeeds. It is closed again without a TLS
// handshake, so it only shows that something listens there.
bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// openssl s_server giving out the files of a temporary folder, the clip among them, under a
// certificate made for 127.0.0.1 that no authority signed.
class ClipServer {
public:
    // The process id in the folder's name keeps test programs running side by side out of each
    // other's files.
    ClipServer() : dir_(fs::temp_directory_path() / ("archery-https-" + std::to_string(getpid()))) {
        fs::create_directories(dir_);
        fs::copy_file(eng::findAssetRoot() / "video" / "promo.mp4", dir_ / "promo.mp4",
                      fs::copy_options::overwrite_existing);
        // The key gets no passphrase (-nodes), so the server can read it unattended. The address
        // also goes in as a subject alternative name, where TLS clients look when they check an IP
        // address.
        const std::string make = "cd '" + dir_.string() +
                                 "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2"
                                 " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) {
            why_ = "openssl could not make a certificate";
            return;
        }
        port_ = freePort();
        // With exec the shell becomes openssl, so pid_ is the server itself and the destructor's
        // signal reaches it. -WWW serves files relative to the current folder, hence the cd.
        const std::string serve = "cd '" + dir_.string() +
                                  "' && exec openssl s_server -quiet -accept 127.0.0.1:" + std::to_string(port_) +
                                  " -cert cert.pem -key key.pem -WWW >/dev/null 2>&1";
        const char* argv[] = {"sh", "-c", serve.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            why_ = "openssl s_server could not be started";
            return;
        }
        // Spawning returns before the server listens, so connections are tried every 10 ms for up
        // to 30 seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!accepts(port_) && std::chrono::steady_clock::now() < until) usleep(10000);
        if (!accepts(port_)) why_ = "openssl s_server did not start listening";
    }
    ~ClipServer() {
        // pid_ is still 0 when no certificate could be made, and kill with 0 would signal the test
        // program's whole process group. The wait reaps the child before its folder is removed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ClipServer(const ClipServer&) = delete;
    ClipServer& operator=(const ClipServer&) = delete;

    // Empty when serving; else why not.
    const std::string& why() const { return why_; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/promo.mp4"; }
    fs::path certificate() const { return dir_ / "cert.pem"; }

private:
    fs::path dir_;
    pid_t pid_ = 0;
    int port_ = 0;
    std::string why_;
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
