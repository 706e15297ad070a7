// SPDX-License-Identifier: MIT
// The desktop's system line and machine name, from os-release, uname and firmware texts of
// several systems, and the live reading of this machine.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "engine/os/DeviceFacts.h"

namespace {

// Fixed texts of several systems go through eng::describeDesktopOs and eng::describeDesktopModel,
// which work on their arguments, so the expected lines hold on any machine. The last test calls
// the functions that read the running machine and compares them with uname. Throughout, the system
// line must hold a single slash, the one before the machine, because that slash is where the line
// is split.
TEST(DesktopOsTest, DescribesTheSystemWithNoSlashBeforeTheMachine) {
    struct Case {
        const char* what;
        std::string osRelease;
        std::string release;
        std::string expected;
    };
    // A word with a slash in the system's name is dropped whole, so "Debian GNU/Linux" becomes
    // "Debian"; if no word is left, the ID stands in. In a version or kernel release the slash
    // turns into a dash instead: "1/2" gives "1-2" and "5.0/x" gives "5.0-x".
    const Case cases[] = {
        {"debian",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
         "VERSION=\"12 (bookworm)\"\nVERSION_CODENAME=bookworm\nID=debian\n",
         "6.1.0-18-amd64", "Debian 12 (bookworm), Linux 6.1.0-18-amd64 / x86_64"},
        {"fedora, single quotes and a comment", "# generated\nNAME='Fedora Linux'\nVERSION_ID=40\nID=fedora\n",
         "6.8.5-301.fc40.x86_64", "Fedora Linux 40, Linux 6.8.5-301.fc40.x86_64 / x86_64"},
        {"arch, no version", "NAME=\"Arch Linux\"\nBUILD_ID=rolling\nID=arch\n", "6.9.1-arch1-1",
         "Arch Linux, Linux 6.9.1-arch1-1 / x86_64"},
        {"escaped quote, surrounding blanks", "  NAME=\"Odd \\\"OS\\\"\"  \nVERSION_ID=\"1\"\n", "5.0",
         "Odd \"OS\" 1, Linux 5.0 / x86_64"},
        {"only slashed words: the ID names it", "NAME=\"GNU/Linux\"\nID=gnulinux\n", "5.0",
         "gnulinux, Linux 5.0 / x86_64"},
        {"slash in the version", "NAME=Foo\nVERSION_ID=\"1/2\"\n", "5.0/x", "Foo 1-2, Linux 5.0-x / x86_64"},
        {"no os-release", "", "6.1.0", "Linux 6.1.0 / x86_64"},
    };
    for (const Case& c : cases) {
        const std::string line = eng::describeDesktopOs(c.osRelease, "Linux", c.release, "x86_64");
        EXPECT_EQ(line, c.expected) << c.what;
        EXPECT_EQ(line.find('/'), line.rfind('/')) << c.what << ": the machine's slash is the only one";
    }
    EXPECT_EQ(eng::describeDesktopOs("NAME=Foo\n", "Linux", "6.1", ""), "Foo, Linux 6.1") << "no machine, no tail";
}

TEST(DesktopModelTest, BrandWordThenProduct) {
    struct Case {
        std::string vendor;
        std::string product;
        std::string expected;
    };
    // The vendor gives only its first word, and not even that when the product already starts with
    // it, as with HP. Filler texts such as "System Product Name" count as missing, and with
    // neither part left the result is "Desktop PC".
    const Case cases[] = {
        {"Dell Inc.", "XPS 13 9310", "Dell XPS 13 9310"},
        {"LENOVO", "20XW0055GE", "LENOVO 20XW0055GE"},
        {"HP", "HP EliteBook 840 G8", "HP EliteBook 840 G8"},
        {"  Framework \n", "Laptop 13\n", "Framework Laptop 13"},
        {"QEMU", "Standard PC (Q35 + ICH9, 2009)", "QEMU Standard PC (Q35 + ICH9, 2009)"},
        {"ASUSTeK COMPUTER INC.", "System Product Name", "ASUSTeK"},
        {"System manufacturer", "Z97-A", "Z97-A"},
        {"To Be Filled By O.E.M.", "To Be Filled By O.E.M.", "Desktop PC"},
        {"", "", "Desktop PC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::describeDesktopModel(c.vendor, c.product), c.expected) << c.vendor << " / " << c.product;
}

TEST(DesktopOsTest, ThisMachineNamesItsKernelBeforeTheFirstSlash) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const std::string line = eng::readDesktopOs();
    const std::string head = line.substr(0, line.find('/'));
    EXPECT_NE(head.find(names.release), std::string::npos) << line;
    // Adding 2 steps over the slash and the blank after it, so in "Linux 6.1.0 / x86_64" the
    // comparison starts at "x86_64".
    EXPECT_EQ(line.substr(line.find('/') + 2), names.machine) << line;
    EXPECT_FALSE(eng::readDesktopModel().empty());
}

} // namespace
