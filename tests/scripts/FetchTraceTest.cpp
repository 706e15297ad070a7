// SPDX-License-Identifier: MIT
// Downloads in a headless run go to the network through libcurl, settle before each frame and
// leave one trace line each, in the frame that hands them over: address, status and bytes, or a
// null status with the error of a network failure; the same run gives the same lines.
#include "tests/app/RunnerFixture.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/net/Net.h"
#include "tools/promo-server/PromoServer.h"

namespace testing_app {
namespace {

constexpr int kFetchScene = 8;

// Starts a GET of each address in its first-enabled step and keeps the requests.
class FetchProbe : public eng::ComponentOf<FetchProbe> {
public:
    std::vector<std::string> urls;
    void onFirstEnabled() override {
        for (const auto& url : urls) requests_.push_back(eng::WebRequest::get(engine(), url, 1000));
    }

private:
    std::vector<eng::WebRequest> requests_;
};

class FetchTraceTest : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        std::ofstream(dataDir.path() / "a.txt") << "hello\n";
        server = std::make_unique<promo::PromoServer>(promo::PromoServer::Options{dataDir.path(), 0, false});
        server->status("/gone", 404, "not here");
        server->writeAuthority(dataDir.path() / "ca.pem");
        options.settings["net.ca_file"] = (dataDir.path() / "ca.pem").string();
        options.scene = std::to_string(kFetchScene);
        options.frames = 3;
    }

    RunResult fetchRun(std::vector<std::string> urls) {
        return run("", [urls](eng::Engine& engine) {
            engine.registerScene(kFetchScene, "Fetch", [urls](eng::Engine& e) {
                e.createObject("Probe").addComponent<FetchProbe>().urls = urls;
            });
        });
    }

    std::unique_ptr<promo::PromoServer> server;
};

TEST_F(FetchTraceTest, EachFinishedDownloadIsOneLineInTheFrameAfterItStarted) {
    const std::string refused = "https://127.0.0.1:1/catalogue.json";
    const std::vector<std::string> urls = {server->url("/a.txt"), server->url("/gone"), refused};
    const RunResult r = fetchRun(urls);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<std::string> lines;
    for (const auto& raw : r.raw)
        if (raw.find("\"fetch\":") != std::string::npos) lines.push_back(raw);
    ASSERT_EQ(lines.size(), 3u) << r.text;
    // Started in frame 1 (first-enabled steps), settled before frame 2, handed over in it.
    EXPECT_EQ(lines[0], R"({"f":2,"fetch":")" + urls[0] + R"(","status":200,"bytes":6})");
    EXPECT_EQ(lines[1], R"({"f":2,"fetch":")" + urls[1] + R"(","status":404,"bytes":8})");
    EXPECT_EQ(
        lines[2],
        R"({"f":2,"fetch":")" + refused +
            R"(","status":null,"bytes":0,"error":"Failed to connect to 127.0.0.1 port 1: Couldn't connect to server"})");

    const RunResult again = fetchRun(urls);
    EXPECT_EQ(again.text, r.text);
}

TEST_F(FetchTraceTest, AnAddressThatIsNotHttpsIsTracedAsRefused) {
    const RunResult r = fetchRun({"http://127.0.0.1:1/a.txt"});
    const auto fetches = r.with("fetch");
    ASSERT_EQ(fetches.size(), 1u) << r.text;
    EXPECT_EQ(fetches[0]["f"], 2);
    EXPECT_TRUE(fetches[0]["status"].is_null());
    EXPECT_EQ(fetches[0]["error"], "only https addresses are fetched: http://127.0.0.1:1/a.txt");
}

} // namespace
} // namespace testing_app
