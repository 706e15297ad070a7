// SPDX-License-Identifier: MIT
// The feedback mail's address, the store-rating link, the "RateUsLorvane" key and the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/store/SettingsStore.h"
#include "game/services/SendMail.h"
#include "tests/game/services/ServicesFixture.h"

namespace {

using testing_services::ServicesFixture;

// Runs SendMail against a headless engine and checks the exact text it hands to the platform. Most
// tests write their settings first, then build the component, call one action and read the
// addresses that the fixture's open hook has gathered. Settings and gathered addresses last for a
// whole test, so loops clear the addresses before each action and overwrite the settings they
// vary. Escaping is tested by itself first, and the later mail tests spell out their expected text
// in that escaped form.
TEST(MyEscapeURLTest, EscapesTheMailAddressCharactersAndSpacesAsPercent20) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Escapes are lower-case hex, one for each byte: the accented letter at the end is two bytes
    // in UTF-8, c3 a9, and becomes %c3%a9. A plus sign must become %2b, because a space is written
    // %20 and never as a plus.
    const Case cases[] = {
        {"", ""},
        {"Archery", "Archery"},
        {"a b  c", "a%20b%20%20c"},
        {"a+b", "a%2bb"},
        {"x&y=z?w", "x%26y%3dz%3fw"},
        {"line\nfeed\r\t", "line%0afeed%0d%09"},
        {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"AZaz09-_.~*()", "AZaz09-_.~*()"},
        {"\x7f", "%7f"},
        {"caf\xc3\xa9", "caf%c3%a9"},
    };
    for (const Case& c : cases) EXPECT_EQ(game::SendMail::escapeUrl(c.text), c.escaped) << c.text;
}

class SendMailTest : public ServicesFixture {
protected:
    // The platform's facts, then a SendMail built after them; returns the address emailUs opened.
    std::string mail(const std::string& os, const std::string& model) {
        engine.settings()["device.os"] = os;
        engine.settings()["device.model"] = model;
        // Tests call this in loops, so addresses from an earlier call must not count towards this
        // one.
        opened.clear();
        build<game::SendMail>().emailUs();
        // Any count but one returns a text such as "opened 0 addresses", which matches no expected
        // address, so the failed check itself shows how many were opened.
        return opened.size() == 1 ? opened.front() : "opened " + std::to_string(opened.size()) + " addresses";
    }
    static bool holds(const std::string& text, const std::string& part) { return text.find(part) != text.npos; }
};

TEST_F(SendMailTest, FeedbackMailAddressIsBuiltExactly) {
    engine.settings()["app.version"] = "1.4";
    // Underscores pass through the escaping unchanged, so the 32-character rule can be joined in
    // raw.
    const std::string rule(32, '_');
    // The system text is cut at its slash but keeps the space before it, hence the %20 just ahead
    // of the line breaks after "13".
    EXPECT_EQ(mail("Android OS 13 / API-33 (TQ3A)", "samsung SM-G991B"),
              "mailto:feedback@archery.example?subject=Archery&body="
              "Please%20Enter%20your%20message%20here%0a%0a%0a%0a" +
                  rule + "%0a%0aGame%20Name%3a%20Archery%0a" + rule +
                  "%0a%0aDevice%20details%3a%0a%0aBrand%3a%20samsung%0a%0aModel%3a%20SM-G991B"
                  "%0a%0aAndroid%20Version%3a%20Android%20OS%2013%20%0a%0aGame%20Version%3a%201.4%0a%0a" +
                  rule + "%0a%0a");
}

TEST_F(SendMailTest, BrandAndModelAreTheFirstTwoWordsOfTheModelText) {
    struct Case {
        std::string model;
        std::string brand;
        std::string second;
    };
    const Case cases[] = {
        {"samsung SM-G991B", "samsung", "SM-G991B"},
        {"Xiaomi Redmi Note 12", "Xiaomi", "Redmi"},
        {"Pixel", "Pixel", ""},
        {"", "", ""},
    };
    // The pattern runs on into the next label, so extra words would fail: "Xiaomi Redmi Note 12"
    // must give "Redmi" followed directly by the line breaks. With a single word the model stays
    // empty.
    for (const Case& c : cases)
        EXPECT_TRUE(holds(mail("Android 13", c.model),
                          "Brand%3a%20" + c.brand + "%0a%0aModel%3a%20" + c.second + "%0a%0aAndroid%20Version"))
            << "'" << c.model << "' opened " << (opened.empty() ? "nothing" : opened.front());
}

TEST_F(SendMailTest, OsLineIsTheDescriptionUpToItsFirstSlash) {
    struct Case {
        std::string os;
        std::string line;
    };
    // Only the first slash counts, so "a/b/c" gives "a". Text without a slash is kept whole, and a
    // leading slash leaves the line empty.
    const Case cases[] = {
        {"Android OS 13 / API-33", "Android%20OS%2013%20"},
        {"Debian 12 (bookworm), Linux 6.1.0 / x86_64", "Debian%2012%20(bookworm)%2c%20Linux%206.1.0%20"},
        {"a/b/c", "a"},
        {"Linux", "Linux"},
        {"/leading", ""},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(
            holds(mail(c.os, "samsung SM-G991B"), "Android%20Version%3a%20" + c.line + "%0a%0aGame%20Version%3a%20"))
            << "'" << c.os << "' opened " << (opened.empty() ? "nothing" : opened.front());
}

TEST_F(SendMailTest, TitleAndBodyReachTheMailAppUnchanged) {
    struct Case {
        std::string title;
        std::string subject;
    };
    const Case cases[] = {
        {"Archery", "Archery"},
        {"Tom & Jerry? a=b\nc", "Tom%20%26%20Jerry%3f%20a%3db%0ac"},
        {"100% fun+", "100%25%20fun%2b"},
    };
    engine.settings()["feedback.email"] = "team@studio.example";
    // Differs from the title on purpose: the subject comes from the title, the game name in the
    // body from this setting.
    engine.settings()["app.product_name"] = "Bow & Arrow? =";
    for (const Case& c : cases) {
        engine.settings()["app.title"] = c.title;
        const std::string address = mail("Android 13", "samsung SM-G991B");
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(address.rfind("mailto:team@studio.example?subject=" + c.subject + "&body=Please%20Enter", 0), 0u)
            << address;
        EXPECT_TRUE(holds(address, "Game%20Name%3a%20Bow%20%26%20Arrow%3f%20%3d%0a")) << address;
        // Only the separators of the address itself may stay raw: one question mark, one ampersand
        // between subject and body, and an equals sign after each of the two. An unescaped "&"
        // from "Tom & Jerry" would make two ampersands and split the subject.
        EXPECT_EQ(std::count(address.begin(), address.end(), '?'), 1) << address;
        EXPECT_EQ(std::count(address.begin(), address.end(), '&'), 1) << address;
        EXPECT_EQ(std::count(address.begin(), address.end(), '='), 2) << address;
    }
}

TEST_F(SendMailTest, FeedbackAndRatingBothStoreRateUsLorvane) {
    for (void (game::SendMail::*action)() : {&game::SendMail::emailUs, &game::SendMail::giveStar}) {
        // A new engine for each action, so the key stored by the first cannot satisfy the check on
        // the second.
        eng::Engine e;
        e.settings()["app.package"] = "not a package"; // the store page is refused: the key is still stored
        auto& sendMail = e.createObject("Panel").addComponent<game::SendMail>();
        e.runFrame(testing_services::kFrame);
        // Creating the component and running a frame must not store the key; only the action may.
        ASSERT_FALSE(e.store().hasKey("RateUsLorvane"));
        (sendMail.*action)();
        EXPECT_EQ(e.store().getInt("RateUsLorvane"), 1);
    }
}

TEST_F(SendMailTest, GiveStarOpensTheStorePageOfThePackage) {
    struct Case {
        const char* package; // null: the default
        std::vector<std::string> opened;
    };
    // The null case has to come first: the package setting stays in the engine once written, so
    // the default could not be seen after it.
    const Case cases[] = {
        {nullptr, {"market://details?id=io.github.archery"}},
        {"com.example.game", {"market://details?id=com.example.game"}},
        {"com..bad", {}},
    };
    for (const Case& c : cases) {
        if (c.package) engine.settings()["app.package"] = c.package;
        opened.clear();
        build<game::SendMail>().giveStar();
        EXPECT_EQ(opened, c.opened) << (c.package ? c.package : "default");
    }
    // The log covers all three cases, so the prefix names the refused link in full to tie the line
    // to the last one.
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.rfind("not opening 'market://details?id=com..bad'", 0) == 0;
    })) << "the refusal is logged";
}

TEST_F(SendMailTest, HidePanelDeactivatesTheHolderAndItsChildren) {
    auto& sendMail = build<game::SendMail>();
    eng::SceneObject& button = engine.createObject("RateButton", &sendMail.object());
    frames(1);
    sendMail.hidePanel();
    EXPECT_FALSE(sendMail.object().activeSelf());
    EXPECT_FALSE(button.activeInHierarchy());
    // The child keeps its own active flag and is hidden only through its parent, so showing the
    // panel again needs no change to the button.
    EXPECT_TRUE(button.activeSelf());
}

} // namespace
