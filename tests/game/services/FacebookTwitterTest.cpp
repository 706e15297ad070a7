// SPDX-License-Identifier: MIT
// The social links open their page one second after the click, once.
#include <gtest/gtest.h>

#include "game/services/FacebookTwitter.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using testing_services::ServicesFixture;

// Clicks each social link and watches which addresses get opened and when. Each row below pairs a
// method with its setting and the address used when that setting is absent, so one test body
// serves both links. The fixture's default frame is a quarter of a second, and the opened
// addresses gather in a list that is emptied before each round.
struct Link {
    const char* name;
    void (game::FacebookTwitter::*open)();
    const char* settingKey;
    const char* defaultAddress;
};

const Link kLinks[] = {
    {"Facebook", &game::FacebookTwitter::facebook, "social.facebook_url", "https://www.facebook.com/archerygame"},
    {"Twitter", &game::FacebookTwitter::twitter, "social.twitter_url", "https://twitter.com/archerygame"},
};

class FacebookTwitterTest : public ServicesFixture {};

TEST_F(FacebookTwitterTest, OpensThePageOneSecondAfterTheClickAndNotBefore) {
    for (const Link& link : kLinks) {
        // The default has to come first: the override stays in the engine's settings for the rest
        // of the test. It is stored under the link's own key, so the other link still starts with
        // its default.
        for (const bool overridden : {false, true}) {
            const std::string address =
                overridden ? std::string("https://social.example/") + link.name : std::string(link.defaultAddress);
            if (overridden) engine.settings()[link.settingKey] = address;
            opened.clear();
            auto& links = build<game::FacebookTwitter>();

            (links.*link.open)();
            frames(3);
            EXPECT_TRUE(opened.empty()) << link.name << ": 0.75 s after the click";
            frames(1);
            EXPECT_EQ(opened, std::vector<std::string>{address}) << link.name << ": 1 s after the click";
            // Two more seconds, in which a repeating timer would open the page again.
            frames(8);
            EXPECT_EQ(opened.size(), 1u) << link.name << ": opened once";
        }
    }
}

// One second is the 60th frame at 60 frames a second and the 30th at 30.
TEST_F(FacebookTwitterTest, TheSecondEndsInItsLastFrameAtEitherFrameRate) {
    // 60 frames of 1/60 s and 30 of 1/30 s both make one second; one frame fewer must open
    // nothing.
    for (auto [dt, framesToOpen] : {std::pair{1 / 60.0f, 60}, std::pair{1 / 30.0f, 30}}) {
        SCOPED_TRACE(testing::Message() << framesToOpen << " frames");
        opened.clear();
        auto& links = build<game::FacebookTwitter>();
        links.twitter();
        frames(framesToOpen - 1, dt);
        EXPECT_TRUE(opened.empty());
        frames(1, dt);
        EXPECT_EQ(opened.size(), 1u);
        engine.remove(links.object());
        frames(1, dt);
    }
}

TEST_F(FacebookTwitterTest, HidingTheLinksWithinTheSecondOpensNothing) {
    auto& links = build<game::FacebookTwitter>();
    links.facebook();
    links.twitter();
    // Half a second in, both openings are still pending. The eight frames after the hiding run
    // well past the time they were due.
    frames(2);
    links.object().setActive(false);
    frames(8);
    EXPECT_TRUE(opened.empty());
}

} // namespace
