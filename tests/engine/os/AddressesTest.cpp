// SPDX-License-Identifier: MIT
// Which addresses reach the device's opener: package names of store addresses, and the
// schemes the game may open.
#include <gtest/gtest.h>

#include <string>

#include "engine/os/Addresses.h"

namespace {

// Tables of package names and addresses check the text rules applied before an address is opened.
// eng::isPackageName answers yes or no, eng::addressRefusal gives a reason or an empty text, and
// eng::marketPackage cuts the package out of a store address. They meet in the store cases, where
// the text after the details prefix must itself be a valid package name.
TEST(PackageNameTest, AcceptsDottedIdentifiersOnly) {
    struct Case {
        std::string name;
        bool valid;
    };
    // "a." and 253 letters make 255 characters, the longest name accepted; one more letter is
    // refused below.
    const std::string longest = "a." + std::string(253, 'b');
    const Case cases[] = {
        {"com.example.game", true},
        {"a.b", true},
        {"io.github.archery", true},
        {"Com.Example_2.x9", true},
        {longest, true},
        {longest + "b", false}, // 256 characters
        {"", false},
        {"com", false},
        {"1com.x", false},
        {"com.1x", false},
        {"_com.x", false},
        {"com..x", false},
        {".com.x", false},
        {"com.x.", false},
        {"com.x-y", false},
        {"com.x y", false},
        {"com.x;rm", false},
        {"com.\xc3\xa9t\xc3\xa9", false},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::isPackageName(c.name), c.valid) << c.name;
}

TEST(AddressRefusalTest, OpensHttpsMailtoAndStorePagesOfPackages) {
    struct Case {
        std::string address;
        std::string refusal; // a part of the reason; empty when the address may be opened
    };
    // The rest of a store address counts as the package, so "com.x&referrer=y" fails as a name.
    // Line feed and 0x7f are refused even in an https or mailto address.
    const Case cases[] = {
        {"https://www.example.com/page?x=1", ""},
        {"mailto:feedback@example.com?subject=Hi", ""},
        {"market://details?id=com.example.game", ""},
        {"http://www.example.com", "only https"},
        {"javascript:alert(1)", "only https"},
        {"file:///etc/passwd", "only https"},
        {"ftp://example.com", "only https"},
        {"", "only https"},
        {"https://", "no host"},
        {"mailto:", "no mailbox"},
        {"market://search?q=archery", "no store details"},
        {"market://details?id=", "not a package name"},
        {"market://details?id=com..x", "not a package name"},
        {"market://details?id=com.x&referrer=y", "not a package name"},
        {"https://example.com/\nSet-Cookie: x", "control character"},
        {"mailto:a@b.c?body=\x7f", "control character"},
    };
    for (const Case& c : cases) {
        const std::string why = eng::addressRefusal(c.address);
        // An accepted address needs an exact comparison: find("") succeeds in any text, so a wrong
        // refusal would pass unseen.
        if (c.refusal.empty())
            EXPECT_EQ(why, "") << c.address;
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.address << " -> '" << why << "'";
    }
}

TEST(AddressRefusalTest, MarketPackageIsTheTextAfterTheDetailsPrefix) {
    EXPECT_EQ(eng::marketPackage("market://details?id=com.example.game"), "com.example.game");
    EXPECT_EQ(eng::marketPackage("market://search?q=x"), "");
    EXPECT_EQ(eng::marketPackage("https://play.google.com/store/apps/details?id=com.x"), "");
}

} // namespace
