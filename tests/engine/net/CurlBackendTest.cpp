// SPDX-License-Identifier: MIT
// The libcurl backend against our own https server: bodies arrive whole, HTTP errors keep their
// status line, and every way a transfer can go wrong ends as a network error with a readable
// text: refused connections, untrusted certificates, redirects off https or too many, bodies
// over their cap, stalls, servers that hang up mid-body, addresses that are not https.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/net/NetFixture.h"

namespace nettest {
namespace {

using ::testing::HasSubstr;

using CurlBackend = CurlFixture;

TEST_F(CurlBackend, AFileArrivesAsTextAndAsTheSameBytes) {
    const eng::WebRequest text = fetch(server->url("/catalogue.json"));
    ASSERT_TRUE(text.done());
    EXPECT_FALSE(text.isNetworkError()) << text.error();
    EXPECT_FALSE(text.isHttpError());
    EXPECT_EQ(text.status(), 200);
    EXPECT_EQ(text.error(), "");
    EXPECT_EQ(text.text(), R"({"clips":["one","two"]})");

    // Every byte value survives, the zero byte among them; by the name the certificate gives.
    const eng::WebRequest binary = fetch(server->url("/bundle.bin", "localhost"));
    ASSERT_TRUE(binary.done());
    ASSERT_FALSE(binary.isNetworkError()) << binary.error();
    const auto bytes = binary.bytes();
    ASSERT_EQ(bytes.size(), 300u);
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i & 0xff) << "byte " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), binary.text());

    EXPECT_EQ(server->userAgent("/catalogue.json"), "Archery/" ARCHERY_VERSION);
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[0].url, server->url("/catalogue.json"));
    EXPECT_EQ(fetched[0].status, 200);
    EXPECT_EQ(fetched[0].bytes, text.text().size());
    EXPECT_EQ(fetched[1].bytes, 300u);
}

TEST_F(CurlBackend, StatusesFrom400OnAreHttpErrorsWithTheirStatusLine) {
    struct Case {
        int code;
        bool httpError;
        std::string error;
    };
    const std::vector<Case> cases = {
        {200, false, ""},
        {399, false, ""},
        {400, true, "HTTP/1.1 400 Bad Request"},
        {404, true, "HTTP/1.1 404 Not Found"},
        {500, true, "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string path = "/status/" + std::to_string(c.code);
        server->status(path, c.code, "body of " + std::to_string(c.code));
        const eng::WebRequest req = fetch(server->url(path));
        ASSERT_TRUE(req.done());
        EXPECT_FALSE(req.isNetworkError()) << req.error();
        EXPECT_EQ(req.status(), c.code);
        EXPECT_EQ(req.isHttpError(), c.httpError);
        EXPECT_EQ(req.error(), c.error);
        // The body of an error page is still there for whoever wants to show it.
        EXPECT_EQ(req.text(), "body of " + std::to_string(c.code));
    }
    // A file the folder does not have is the server's own 404.
    const eng::WebRequest missing = fetch(server->url("/nothing-here.json"));
    EXPECT_EQ(missing.status(), 404);
    EXPECT_TRUE(missing.isHttpError());
}

TEST_F(CurlBackend, TransfersThatCannotCompleteAreNetworkErrors) {
    promo::PromoServer stranger({dir.path(), 0, /*foreignAuthority=*/true});
    const int refusedPort = closedPort();
    server->closeMidBody("/cut", 1000, 500);
    struct Case {
        const char* what;
        std::string url;
        std::string fragment; // of the error text
    };
    const std::vector<Case> cases = {
        {"connection refused", "https://127.0.0.1:" + std::to_string(refusedPort) + "/a.txt", "Couldn't connect"},
        {"an authority we do not trust", stranger.url("/a.txt"), "certificate"},
        {"the server closes mid-body", server->url("/cut"), "500 bytes remaining"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fetched.clear();
        const eng::WebRequest req = fetch(c.url);
        ASSERT_TRUE(req.done());
        EXPECT_TRUE(req.isNetworkError());
        EXPECT_FALSE(req.isHttpError());
        EXPECT_EQ(req.status(), 0);
        EXPECT_THAT(req.error(), HasSubstr(c.fragment));
        EXPECT_EQ(req.text(), "");
        ASSERT_EQ(fetched.size(), 1u);
        EXPECT_EQ(fetched[0].status, 0);
        EXPECT_TRUE(fetched[0].networkError);
        EXPECT_EQ(fetched[0].error, req.error());
    }
    // The untrusted server was reached: it is its certificate that failed, not the connection.
    EXPECT_EQ(stranger.requests("/a.txt"), 0);
}

TEST_F(CurlBackend, AddressesThatAreNotHttpsAreRefusedWithoutConnecting) {
    SilentListener plain;
    ASSERT_GT(plain.port(), 0);
    const std::string at = "127.0.0.1:" + std::to_string(plain.port());
    for (const std::string& url : {"http://" + at + "/a.txt", "ftp://" + at + "/a.txt", "gopher://" + at + "/",
                                   std::string("file:///etc/hostname"), std::string("https://"), std::string("")}) {
        SCOPED_TRACE(url);
        const eng::WebRequest req = fetch(url);
        ASSERT_TRUE(req.done());
        EXPECT_TRUE(req.isNetworkError());
        EXPECT_THAT(req.error(), HasSubstr("only https addresses are fetched"));
    }
    EXPECT_EQ(plain.accepted(), 0);
    // The scheme's letter case does not matter.
    const eng::WebRequest upper = fetch("HTTPS://127.0.0.1:" + std::to_string(server->port()) + "/a.txt");
    EXPECT_EQ(upper.text(), "hello\n") << upper.error();
}

TEST_F(CurlBackend, ARedirectToHttpIsRefusedBeforeConnecting) {
    SilentListener plain;
    server->redirect("/to-http", "http://127.0.0.1:" + std::to_string(plain.port()) + "/a.txt");
    server->redirect("/to-https", server->url("/a.txt", "localhost"));
    const eng::WebRequest refused = fetch(server->url("/to-http"));
    ASSERT_TRUE(refused.done());
    EXPECT_TRUE(refused.isNetworkError());
    EXPECT_THAT(refused.error(), HasSubstr("Protocol \"http\" not supported"));
    EXPECT_EQ(plain.accepted(), 0);
    EXPECT_EQ(server->requests("/to-http"), 1);

    const eng::WebRequest followed = fetch(server->url("/to-https"));
    EXPECT_EQ(followed.status(), 200);
    EXPECT_EQ(followed.text(), "hello\n");
}

TEST_F(CurlBackend, RedirectsAreFollowedFiveTimesAtMost) {
    for (const int hops : {1, 5, 6}) {
        SCOPED_TRACE(hops);
        const std::string base = "/chain" + std::to_string(hops) + "/";
        for (int i = 1; i <= hops; ++i)
            server->redirect(base + std::to_string(i), server->url(base + (i == hops ? "end" : std::to_string(i + 1))));
        server->body(base + "end", 5);
        const eng::WebRequest req = fetch(server->url(base + "1"));
        ASSERT_TRUE(req.done());
        if (hops <= 5) {
            EXPECT_EQ(req.status(), 200) << req.error();
            EXPECT_EQ(req.text(), "abcde");
            EXPECT_EQ(server->requests(base + "end"), 1);
        } else {
            EXPECT_TRUE(req.isNetworkError());
            EXPECT_THAT(req.error(), HasSubstr("Maximum (5) redirects followed"));
            EXPECT_EQ(server->requests(base + std::to_string(hops)), 1); // the sixth hop was asked
            EXPECT_EQ(server->requests(base + "end"), 0);                // and not followed
        }
    }
}

TEST_F(CurlBackend, ABodyOverItsCapFailsAndOneOnItArrives) {
    constexpr std::size_t cap = 64 * 1024;
    struct Case {
        const char* what;
        bool announced; // with a Content-Length
        std::size_t size;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"announced, one under", true, cap - 1, true}, {"announced, on the cap", true, cap, true},
        {"announced, one over", true, cap + 1, false}, {"chunked, on the cap", false, cap, true},
        {"chunked, one over", false, cap + 1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fetched.clear();
        const std::string path = "/cap/" + std::to_string(n++);
        if (c.announced)
            server->body(path, c.size);
        else
            server->chunkedBody(path, c.size);
        const eng::WebRequest req = fetch(server->url(path), cap);
        ASSERT_TRUE(req.done());
        ASSERT_EQ(fetched.size(), 1u);
        if (c.fits) {
            EXPECT_FALSE(req.isNetworkError()) << req.error();
            EXPECT_EQ(req.text().size(), c.size);
            EXPECT_EQ(fetched[0].bytes, c.size);
        } else {
            EXPECT_TRUE(req.isNetworkError());
            EXPECT_EQ(req.error(), "the body was over its cap of 65536 bytes");
            EXPECT_EQ(req.text(), "");
            // An announced length over the cap is refused before any of the body is taken.
            if (c.announced) {
                EXPECT_EQ(fetched[0].bytes, 0u);
            }
        }
    }
}

TEST_F(CurlBackend, AnEndlessBodyIsCutOffWhileItArrives) {
    constexpr std::size_t cap = 64 * 1024;
    constexpr std::size_t endless = std::size_t{256} << 20;
    constexpr std::size_t oneBuffer = 16 * 1024; // curl hands the body over at most this much at a time
    server->chunkedBody("/endless", endless);
    const eng::WebRequest req = fetch(server->url("/endless"), cap);
    ASSERT_TRUE(req.done());
    EXPECT_TRUE(req.isNetworkError());
    EXPECT_THAT(req.error(), HasSubstr("over its cap"));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_GT(fetched[0].bytes, cap);
    EXPECT_LE(fetched[0].bytes, cap + oneBuffer);
    // The server finds the connection gone long before the end of what it had to send. Its
    // writes may still fill the socket's buffers for a moment after the client left.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!server->closedEarly("/endless") && std::chrono::steady_clock::now() < until) usleep(10000);
    EXPECT_TRUE(server->closedEarly("/endless"));
    EXPECT_LT(server->bytesSent("/endless"), endless / 4);
}

TEST_F(CurlBackend, AStalledTransferIsAbortedAfterTheStallTime) {
    engine.settings()["net.stall_seconds"] = "1";
    server->stallAfterHeaders("/silent");
    server->dribble("/dribble");
    for (const char* path : {"/silent", "/dribble"}) {
        SCOPED_TRACE(path);
        const eng::WebRequest req = fetch(server->url(path));
        ASSERT_TRUE(req.done());
        EXPECT_TRUE(req.isNetworkError());
        EXPECT_EQ(req.status(), 0);
        EXPECT_THAT(req.error(), HasSubstr("too slow"));
        EXPECT_EQ(server->requests(path), 1);
    }
}

// A server may keep a transfer just above the stall floor (1 KiB/s) for as long as it likes: the
// deadline ends it, at its time and not before, whatever has arrived by then.
TEST_F(CurlBackend, ADownloadDrippingAboveTheStallFloorFailsAtItsDeadline) {
    using Clock = std::chrono::steady_clock;
    // The stall floor's window is longer than every deadline here, so only the deadline can end
    // the drip, however a loaded machine spaces its steps.
    engine.settings()["net.stall_seconds"] = "4";
    // 2 KiB a second for 64 s: twice the floor, and far past every deadline here.
    server->dribble("/drip", 128 * 1024, 205);
    server->body("/quick", 1000);
    struct Case {
        const char* path;
        double deadline;
        bool done; // arrives within it
    };
    const std::vector<Case> cases = {{"/drip", 1.5, false}, {"/drip", 3, false}, {"/quick", 1.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " within " + std::to_string(c.deadline) + " s");
        fetched.clear();
        const auto started = Clock::now();
        const eng::WebRequest req =
            eng::WebRequest::get(engine, server->url(c.path), eng::kDefaultMaxBundleBytes, c.deadline);
        engine.net().settle();
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        engine.runFrame(kFrame);
        ASSERT_TRUE(req.done());
        ASSERT_EQ(fetched.size(), 1u);
        if (c.done) {
            EXPECT_FALSE(req.isNetworkError()) << req.error();
            EXPECT_EQ(req.text().size(), 1000u);
            EXPECT_LT(took, c.deadline);
            continue;
        }
        EXPECT_TRUE(req.isNetworkError());
        EXPECT_EQ(req.error(), eng::deadlineError(c.deadline));
        EXPECT_THAT(req.error(), HasSubstr("deadline of " + std::string(c.deadline == 3 ? "3" : "1.5") + " s"));
        // At the deadline: not before it, and not much after on a loaded machine.
        EXPECT_GE(took, c.deadline - 0.01);
        EXPECT_LT(took, c.deadline + 2);
        // It was going all along, above the floor: about 2 KiB for every second.
        EXPECT_GT(fetched[0].bytes, static_cast<std::size_t>(1024 * (c.deadline - 0.5)));
    }
}

// net.ca_file adds authorities to the system's instead of replacing them. The system's are
// stood in for by another server's authority (net.system_ca_file), so both can be checked here.
TEST_F(CurlBackend, TheExtraAuthorityIsTrustedBesideTheSystemOnes) {
    promo::PromoServer other({dir.path(), 0, false});
    const auto otherCa = dir.path() / "other-ca.pem";
    other.writeAuthority(otherCa);
    struct Case {
        const char* what;
        std::string system, extra;
        bool ours, others;
    };
    const std::vector<Case> cases = {
        {"system and extra", otherCa.string(), caFile.string(), true, true},
        {"system alone", otherCa.string(), "", false, true},
        {"the real system store and extra", "", caFile.string(), true, false},
        {"an extra file that cannot be read", otherCa.string(), (dir.path() / "missing.pem").string(), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.settings()["net.system_ca_file"] = c.system;
        engine.settings()["net.ca_file"] = c.extra;
        if (c.system.empty()) engine.settings().erase("net.system_ca_file");
        if (c.extra.empty()) engine.settings().erase("net.ca_file");
        const eng::WebRequest ours = fetch(server->url("/a.txt"));
        const eng::WebRequest others = fetch(other.url("/a.txt", "localhost"));
        EXPECT_EQ(!ours.isNetworkError(), c.ours) << ours.error();
        EXPECT_EQ(!others.isNetworkError(), c.others) << others.error();
        if (c.ours) {
            EXPECT_EQ(ours.text(), "hello\n");
        }
        if (!c.others) {
            EXPECT_THAT(others.error(), HasSubstr("certificate"));
        }
    }
}

// net.ca_file names any path at all: only a regular file under 1 MiB is read, on the worker.
// Anything else is not read (one warning; the system's authorities, stood in for by another
// server's, are still trusted) and holds up neither the main thread nor the transfer.
TEST_F(CurlBackend, TheExtraAuthorityIsReadOnlyFromARegularFileUnder1MiB) {
    using Clock = std::chrono::steady_clock;
    promo::PromoServer other({dir.path(), 0, false});
    const auto otherCa = dir.path() / "other-ca.pem";
    other.writeAuthority(otherCa);
    engine.settings()["net.system_ca_file"] = otherCa.string();
    // Our authority, then comment lines up to the size asked.
    const auto padded = [&](const char* name, std::size_t size) {
        std::string pem = server->authorityPem() + "\n";
        while (pem.size() < size) pem += std::string(std::min<std::size_t>(79, size - pem.size() - 1), '#') + "\n";
        pem.resize(size, '\n');
        writeFile(dir.path() / name, pem);
        return (dir.path() / name).string();
    };
    const auto fifo = dir.path() / "fifo.pem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zeroLink = dir.path() / "zero.pem";
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const auto goodLink = dir.path() / "link.pem";
    std::filesystem::create_symlink(caFile, goodLink);
    // Should a reader wait on the FIFO, a writer comes after 20 s so the test ends and fails.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!done && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int fd = -1; !done && fd < 0;) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    });
    struct Case {
        const char* what;
        std::string file;
        bool used;
    };
    const std::vector<Case> cases = {
        {"a FIFO nobody writes to", fifo.string(), false},
        {"/dev/zero", "/dev/zero", false},
        {"a link to /dev/zero", zeroLink.string(), false},
        {"a folder", dir.path().string(), false},
        {"one byte under 1 MiB", padded("under.pem", (1u << 20) - 1), true},
        {"1 MiB", padded("on.pem", 1u << 20), false},
        {"one byte over 1 MiB", padded("over.pem", (1u << 20) + 1), false},
        {"a link to a file", goodLink.string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        engine.settings()["net.ca_file"] = c.file;
        const auto started = Clock::now();
        const eng::WebRequest ours = eng::WebRequest::get(engine, server->url("/a.txt"), 1000);
        const double asking = std::chrono::duration<double>(Clock::now() - started).count();
        engine.net().settle();
        engine.runFrame(kFrame);
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        const eng::WebRequest others = fetch(other.url("/a.txt", "localhost"));
        EXPECT_LT(asking, 1) << "the main thread waited on the file";
        EXPECT_LT(took, 10) << "the transfer waited on the file";
        ASSERT_TRUE(ours.done());
        EXPECT_EQ(!ours.isNetworkError(), c.used) << ours.error();
        EXPECT_EQ(others.text(), "hello\n") << others.error();
        const auto warned = std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
            return l.starts_with("net.ca_file '" + c.file + "' is not used (");
        });
        EXPECT_EQ(warned, c.used ? 0 : 1);
    }
    done = true;
    unblock.join();
}

} // namespace
} // namespace nettest
