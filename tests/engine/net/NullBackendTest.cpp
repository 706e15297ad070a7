// SPDX-License-Identifier: MIT
// The engine's default backend reaches no network: what a test served answers at the next
// hand-over, anything else fails with "network disabled", both reported like real transfers.
// Also the byte caps read from the run settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"

namespace nettest {
namespace {

// Tests on the fixture drive an engine by hand: a request is started with get, and running a frame
// performs the hand-over that completes it and appends a record to the shared fetched list.
// Answers are registered with serve before the requests that need them, and the checks then
// compare what the request holds with what was reported. The limit and deadline tests at the end
// use no engine; they put text into fresh run settings and check which number comes back, the
// setting's or the caller's default.
constexpr float kFrame = 1.0f / 60.0f;

class NullBackend : public ::testing::Test {
protected:
    void SetUp() override {
        // The cast gives null if the engine starts with another kind of backend, and the assertion
        // then leaves SetUp before the pointer is used. The engine keeps the backend, so the
        // pointer holds only while no test replaces it.
        null = dynamic_cast<eng::NullNetBackend*>(&engine.net());
        ASSERT_NE(null, nullptr) << "an engine must start without a network";
        null->onFetched = [this](const eng::FetchRecord& r) { fetched.push_back(r); };
    }
    eng::WebRequest fetch(const std::string& url, std::size_t maxBytes = 1000) {
        eng::WebRequest req = eng::WebRequest::get(engine, url, maxBytes);
        // Even an outcome known at once must stay hidden until the frame runs. This is an EXPECT
        // because gtest's ASSERT macros need a function returning void.
        EXPECT_FALSE(req.done()) << "handed over before the sequences step";
        engine.runFrame(kFrame);
        return req;
    }

    eng::Engine engine;
    eng::NullNetBackend* null = nullptr;
    std::vector<eng::FetchRecord> fetched;
};

TEST_F(NullBackend, AnAddressNobodyServedFailsAsNetworkDisabled) {
    const eng::WebRequest req = fetch("https://promo.example/catalogue.json");
    ASSERT_TRUE(req.done());
    EXPECT_TRUE(req.isNetworkError());
    EXPECT_FALSE(req.isHttpError());
    EXPECT_EQ(req.status(), 0);
    EXPECT_EQ(req.error(), "network disabled");
    // Stops the test here if nothing was reported, since indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].url, "https://promo.example/catalogue.json");
    EXPECT_EQ(fetched[0].status, 0);
    EXPECT_EQ(fetched[0].error, "network disabled");
}

TEST_F(NullBackend, ServedAnswersArriveWithTheirStatusAndBody) {
    null->serve("https://promo.example/catalogue.json", 200, "first");
    null->serve("https://promo.example/catalogue.json", 200, R"({"clips":[]})"); // the later one counts
    null->serve("https://promo.example/gone", 404, "no such file");
    const eng::WebRequest ok = fetch("https://promo.example/catalogue.json");
    const eng::WebRequest again = fetch("https://promo.example/catalogue.json");
    const eng::WebRequest gone = fetch("https://promo.example/gone");
    // Only the address served: another path of the same host is not.
    const eng::WebRequest other = fetch("https://promo.example/catalogue.json?x=1");

    // Both requests get the same body, so a served answer is not used up by the first fetch.
    for (const eng::WebRequest* r : {&ok, &again}) {
        EXPECT_EQ(r->status(), 200);
        EXPECT_FALSE(r->isNetworkError());
        EXPECT_FALSE(r->isHttpError());
        EXPECT_EQ(r->text(), R"({"clips":[]})");
        EXPECT_EQ(r->bytes().size(), r->text().size());
        EXPECT_EQ(r->error(), "");
    }
    EXPECT_EQ(gone.status(), 404);
    EXPECT_TRUE(gone.isHttpError());
    EXPECT_FALSE(gone.isNetworkError());
    // An HTTP error keeps its body, unlike a network error.
    EXPECT_EQ(gone.text(), "no such file");
    EXPECT_EQ(gone.error(), "HTTP/1.1 404");
    EXPECT_TRUE(other.isNetworkError());
    ASSERT_EQ(fetched.size(), 4u);
    // Each fetch runs its own frame, so records follow call order and index 2 is the 404, whose
    // body "no such file" is 12 bytes long.
    EXPECT_EQ(fetched[2].status, 404);
    EXPECT_EQ(fetched[2].bytes, 12u);
}

TEST_F(NullBackend, CapsAndSchemesHoldAsOnTheWire) {
    null->serve("https://promo.example/ten", 200, "0123456789");
    // Served as well, so the refusal expected below comes from the scheme and not from a missing
    // answer.
    null->serve("http://promo.example/ten", 200, "0123456789");
    struct Case {
        std::string url;
        std::size_t cap;
        std::string error;
    };
    // The body is 10 bytes and the cap is inclusive: 11 and 10 let it through, 9 fails. An empty
    // error marks a row that succeeds.
    const std::vector<Case> cases = {
        {"https://promo.example/ten", 11, ""},
        {"https://promo.example/ten", 10, ""},
        {"https://promo.example/ten", 9, "the body was over its cap of 9 bytes"},
        {"http://promo.example/ten", 100, "only https addresses are fetched: http://promo.example/ten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " cap " + std::to_string(c.cap));
        const eng::WebRequest req = fetch(c.url, c.cap);
        EXPECT_EQ(req.error(), c.error);
        EXPECT_EQ(req.isNetworkError(), !c.error.empty());
        // A body over its cap is withheld whole, not cut to the first 9 bytes.
        EXPECT_EQ(req.text(), c.error.empty() ? "0123456789" : "");
    }
}

TEST_F(NullBackend, AServedAnswerGivenUpBeforeTheHandOverIsDropped) {
    null->serve("https://promo.example/ten", 200, "0123456789");
    { const eng::WebRequest dropped = eng::WebRequest::get(engine, "https://promo.example/ten", 100); }
    // Same address as the dropped request, which shows that giving one up cancels that request
    // alone: two were started, one is reported.
    const eng::WebRequest kept = eng::WebRequest::get(engine, "https://promo.example/ten", 100);
    engine.runFrame(kFrame);
    EXPECT_TRUE(kept.done());
    EXPECT_EQ(fetched.size(), 1u);
    EXPECT_EQ(engine.net().pending(), 0u);
}

// Asks for a served address in its frame step, before that frame's hand-over.
class EarlyAsker : public eng::ComponentOf<EarlyAsker> {
public:
    eng::WebRequest request;
    void onFrame() override {
        // Asks in the first frame only. Asking again in later frames would replace the pending
        // request each time, so it would never be seen done.
        if (engine().time().frameCount == 1) request = eng::WebRequest::get(engine(), "https://promo.example/ten", 100);
    }
};

TEST_F(NullBackend, AnAnswerReadyAtOnceStillWaitsForTheNextFramesHandOver) {
    null->serve("https://promo.example/ten", 200, "0123456789");
    auto& asker = engine.createObject("Asker").addComponent<EarlyAsker>();
    engine.runFrame(kFrame);
    EXPECT_FALSE(asker.request.done());
    EXPECT_TRUE(fetched.empty());
    engine.runFrame(kFrame);
    EXPECT_TRUE(asker.request.done());
    EXPECT_EQ(asker.request.text(), "0123456789");
}

TEST(NetLimit, APositiveWholeNumberOverridesTheDefault) {
    struct Case {
        const char* value; // null: not set
        std::size_t expected;
    };
    // The whole text must be digits making a number above zero: "12x" is not read as 12, and " 7"
    // is refused for its leading space.
    const std::vector<Case> cases = {
        {nullptr, 1024}, {"2048", 2048}, {"1", 1},      {"0", 1024},  {"-5", 1024},
        {"12x", 1024},   {"", 1024},     {"1.5", 1024}, {" 7", 1024}, {"33554432", 33554432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        eng::RunSettings settings;
        // A null row leaves the key absent, which is a separate case from the row that sets it to
        // empty text.
        if (c.value) settings["net.max_bundle_bytes"] = c.value;
        EXPECT_EQ(eng::netLimit(settings, "net.max_bundle_bytes", 1024), c.expected);
    }
    EXPECT_EQ(eng::kDefaultMaxCatalogueBytes, 1u << 20);
    EXPECT_EQ(eng::kDefaultMaxBundleBytes, 32u << 20);
}

TEST(NetDeadline, APositiveNumberOfSecondsOverridesTheDefault) {
    struct Case {
        const char* value; // null: not set
        double expected;
    };
    // Fractions count here, unlike in the byte limits. Infinities and NaN fall back to 60, as does
    // "1e400", which is beyond the range of a double.
    const std::vector<Case> cases = {
        {nullptr, 60}, {"2", 2},    {"0.5", 0.5}, {"300", 300}, {"0", 60},    {"-1", 60},
        {"", 60},      {"12x", 60}, {"inf", 60},  {"nan", 60},  {"-inf", 60}, {"1e400", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        eng::RunSettings settings;
        if (c.value) settings["net.deadline_seconds"] = c.value;
        EXPECT_EQ(eng::netDeadline(settings, 60), c.expected);
    }
    EXPECT_EQ(eng::kDefaultCatalogueDeadlineSeconds, 60);
    EXPECT_EQ(eng::kDefaultBundleDeadlineSeconds, 300);
}

} // namespace
} // namespace nettest
