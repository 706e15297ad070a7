// SPDX-License-Identifier: MIT
// Requests as game code holds them: a download started in one frame is handed over in the
// sequences step of the next once the backend has settled, a sequence waiting on it goes on in
// that step, and a request given up before it ends (destroyed, assigned over, or left behind by
// its backend) is never delivered nor reported.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "tests/engine/net/NetFixture.h"

namespace nettest {
namespace {

// Starts a download in its first-enabled step and waits for it in a timed sequence.
class Fetcher : public eng::ComponentOf<Fetcher> {
public:
    std::string url;
    eng::WebRequest request;
    std::uint64_t startedIn = 0, resumedIn = 0;
    std::string seen;

    void onFirstEnabled() override { startSequence(fetchIt()); }

private:
    eng::Sequence fetchIt() {
        request = eng::WebRequest::get(engine(), url, eng::kDefaultMaxCatalogueBytes);
        startedIn = engine().time().frameCount;
        co_await request.finished();
        resumedIn = engine().time().frameCount;
        seen = request.text();
    }
};

using Requests = CurlFixture;

TEST_F(Requests, ASettledDownloadIsHandedOverInTheNextFramesSequencesStep) {
    auto& fetcher = engine.createObject("Fetcher").addComponent<Fetcher>();
    fetcher.url = server->url("/a.txt");
    engine.runFrame(kFrame);
    ASSERT_NE(fetcher.startedIn, 0u);
    EXPECT_FALSE(fetcher.request.done());

    // Finished on the worker, but a request only changes at the hand-over.
    engine.net().settle();
    EXPECT_FALSE(fetcher.request.done());
    EXPECT_EQ(fetcher.request.text(), "");
    EXPECT_TRUE(fetched.empty());

    engine.runFrame(kFrame);
    EXPECT_TRUE(fetcher.request.done());
    EXPECT_EQ(fetcher.resumedIn, fetcher.startedIn + 1);
    EXPECT_EQ(fetcher.seen, "hello\n");
    EXPECT_EQ(engine.net().pending(), 0u);
    ASSERT_EQ(fetched.size(), 1u);
}

TEST_F(Requests, SettleWaitsForEveryTransferStartedAndDeliverKeepsTheirOrder) {
    server->body("/big", 2u << 20);
    server->status("/gone", 410);
    std::vector<eng::WebRequest> requests;
    const std::vector<std::string> urls = {server->url("/big"), server->url("/a.txt"), server->url("/gone"),
                                           "https://127.0.0.1:" + std::to_string(closedPort()) + "/"};
    for (const auto& url : urls) requests.push_back(eng::WebRequest::get(engine, url, 4u << 20));
    engine.net().settle();
    engine.runFrame(kFrame);
    for (const auto& r : requests) EXPECT_TRUE(r.done()) << r.url();
    ASSERT_EQ(fetched.size(), urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) EXPECT_EQ(fetched[i].url, urls[i]);
    EXPECT_EQ(requests[0].text().size(), 2u << 20);
    EXPECT_EQ(requests[2].status(), 410);
    EXPECT_TRUE(requests[3].isNetworkError());
}

TEST_F(Requests, ARequestDestroyedBeforeItEndsIsNeverDeliveredNorReported) {
    server->stallAfterHeaders("/silent");
    {
        // Still on the wire when it goes.
        const eng::WebRequest stalled = eng::WebRequest::get(engine, server->url("/silent"), 1000);
        ASSERT_TRUE(reachedServer("/silent"));
    }
    {
        // Already ended on the worker, not yet handed over.
        const eng::WebRequest ended = eng::WebRequest::get(engine, server->url("/a.txt"), 1000);
        engine.net().settle();
    }
    {
        // Refused at once, not yet handed over.
        const eng::WebRequest refused = eng::WebRequest::get(engine, "http://127.0.0.1/", 1000);
    }
    EXPECT_EQ(engine.net().pending(), 0u);
    // Nothing is waited for: the stalled transfer is gone, not just unreported.
    engine.net().settle();
    for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);
    EXPECT_TRUE(fetched.empty());
}

TEST_F(Requests, CopiesShareATransferThatGoesWithTheLastOfThem) {
    server->stallAfterHeaders("/silent");
    auto copy = std::make_unique<eng::WebRequest>();
    {
        const eng::WebRequest original = eng::WebRequest::get(engine, server->url("/a.txt"), 1000);
        *copy = original;
    }
    {
        const eng::WebRequest stalled = eng::WebRequest::get(engine, server->url("/silent"), 1000);
        eng::WebRequest another = stalled;
        another = eng::WebRequest();
    }
    // The stalled one had no copy left: settling does not wait for it.
    engine.net().settle();
    engine.runFrame(kFrame);
    EXPECT_EQ(copy->text(), "hello\n");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].url, server->url("/a.txt"));
    EXPECT_EQ(engine.net().pending(), 0u);
}

TEST_F(Requests, MovingKeepsATransferAndAssigningOverOneCancelsIt) {
    server->stallAfterHeaders("/silent");
    eng::WebRequest first = eng::WebRequest::get(engine, server->url("/a.txt"), 1000);
    eng::WebRequest moved = std::move(first);
    eng::WebRequest replaced = eng::WebRequest::get(engine, server->url("/silent"), 1000);
    replaced = eng::WebRequest::get(engine, server->url("/catalogue.json"), 1000);
    engine.net().settle();
    engine.runFrame(kFrame);
    EXPECT_TRUE(moved.done());
    EXPECT_EQ(moved.text(), "hello\n");
    EXPECT_TRUE(replaced.done());
    EXPECT_EQ(replaced.text(), R"({"clips":["one","two"]})");
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[0].url, server->url("/a.txt"));
    EXPECT_EQ(fetched[1].url, server->url("/catalogue.json"));
    // A moved-from or empty request is never done and has nothing.
    const eng::WebRequest empty;
    for (const eng::WebRequest* r : std::initializer_list<const eng::WebRequest*>{&first, &empty}) {
        EXPECT_FALSE(r->done());
        EXPECT_EQ(r->text(), "");
        EXPECT_TRUE(r->bytes().empty());
        EXPECT_EQ(r->status(), 0);
        EXPECT_FALSE(r->finished().condition());
    }
}

TEST_F(Requests, ARequestOutlivingItsBackendStaysUnfinished) {
    server->stallAfterHeaders("/silent");
    eng::WebRequest stalled = eng::WebRequest::get(engine, server->url("/silent"), 1000);
    ASSERT_TRUE(reachedServer("/silent"));
    // The libcurl backend goes (its worker stops mid-transfer); the null one takes over.
    engine.setNet(std::make_unique<eng::NullNetBackend>());
    for (int i = 0; i < 3; ++i) engine.runFrame(kFrame);
    EXPECT_FALSE(stalled.done());
    EXPECT_FALSE(stalled.finished().condition());
    // Giving it up now reaches no backend.
    stalled = eng::WebRequest();
    EXPECT_TRUE(fetched.empty());
}

} // namespace
} // namespace nettest
