// SPDX-License-Identifier: MIT
#include "engine/os/DeviceFacts.h"

#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

namespace eng {

namespace {

std::string_view trim(std::string_view text) {
    // isspace is undefined for negative values other than EOF, hence the cast for bytes above
    // 0x7f.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Splits at runs of whitespace, so no empty words come out. The views point into text, which must
// outlive them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

std::string joined(const std::vector<std::string_view>& parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// An os-release value: shell-style, optionally in single or double quotes, with backslash escapes
// outside single quotes.
std::string osReleaseValue(std::string_view raw) {
    raw = trim(raw);
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
        const bool single = raw.front() == '\'';
        raw = raw.substr(1, raw.size() - 2);
        if (single) return std::string(raw);
    }
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Skips the backslash and keeps the character after it: a\"b becomes a"b. A backslash at
        // the very end has nothing to escape and is kept.
        if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
        out += raw[i];
    }
    return out;
}

// The value of key in os-release text (the last assignment wins, as in a shell), or empty.
std::string osReleaseField(std::string_view text, std::string_view key) {
    std::string value;
    std::size_t start = 0;
    // start may equal the size, where substr still gives an empty line; after the last line it is
    // one past the size, which ends the loop before substr could throw.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trim(text.substr(start, end - start));
        // Finding '=' first proves the line is not empty, so front() is valid.
        if (const std::size_t eq = line.find('='); eq != std::string_view::npos && line.front() != '#')
            if (trim(line.substr(0, eq)) == key) value = osReleaseValue(line.substr(eq + 1));
        start = end + 1;
    }
    return value;
}

// The system's name without the words that hold a "/" ("Debian GNU/Linux" -> "Debian").
std::string nameWithoutSlashes(std::string_view name) {
    std::vector<std::string_view> kept = words(name);
    std::erase_if(kept, [](std::string_view w) { return w.find('/') != std::string_view::npos; });
    return joined(kept);
}

// Values board makers leave in the firmware when they fill in nothing.
bool isPlaceholder(std::string_view text) {
    constexpr std::array<std::string_view, 12> kPlaceholders{"To Be Filled By O.E.M.",
                                                             "To be filled by O.E.M.",
                                                             "System manufacturer",
                                                             "System Product Name",
                                                             "Default string",
                                                             "O.E.M.",
                                                             "OEM",
                                                             "Not Applicable",
                                                             "Not Specified",
                                                             "None",
                                                             "Unknown",
                                                             "N/A"};
    return text.empty() || std::any_of(kPlaceholders.begin(), kPlaceholders.end(),
                                       [&](std::string_view p) { return equalsIgnoringCase(text, p); });
}

std::string readFile(const char* path) {
    std::ifstream in(path);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string firstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

} // namespace

std::string describeDesktopOs(std::string_view osRelease, std::string_view kernelName, std::string_view kernelRelease,
                              std::string_view machine) {
    std::string system = nameWithoutSlashes(osReleaseField(osRelease, "NAME"));
    // A name made up solely of slashed words ends up empty, and the ID stands in for it.
    if (system.empty()) system = osReleaseField(osRelease, "ID");
    const std::string versionId = osReleaseField(osRelease, "VERSION_ID");
    const std::string codename = osReleaseField(osRelease, "VERSION_CODENAME");
    const std::string bracketed = codename.empty() ? "" : "(" + codename + ")";
    const std::string distro = joined({system, versionId, bracketed});
    const std::string kernel = joined({trim(kernelName), trim(kernelRelease)});

    // With one side empty the plain sum is just the other side, so no stray comma appears.
    std::string head = distro.empty() || kernel.empty() ? distro + kernel : distro + ", " + kernel;
    // The mail shows the text up to the first "/": the machine tail's slash must be the first.
    std::replace(head.begin(), head.end(), '/', '-');
    machine = trim(machine);
    return machine.empty() ? head : head + " / " + std::string(machine);
}

std::string describeDesktopModel(std::string_view vendor, std::string_view product) {
    vendor = trim(vendor);
    product = trim(product);
    // The vendor is tested whole, before it is cut to its first word; otherwise "System
    // manufacturer" would give the brand "System".
    if (isPlaceholder(vendor)) vendor = {};
    if (isPlaceholder(product)) product = {};
    const std::vector<std::string_view> vendorWords = words(vendor);
    const std::string_view brand = vendorWords.empty() ? std::string_view{} : vendorWords.front();
    // "HP" + "HP EliteBook 840" would make the product's brand word pass for the model.
    std::vector<std::string_view> productWords = words(product);
    if (!brand.empty() && !productWords.empty() && equalsIgnoringCase(productWords.front(), brand))
        productWords.erase(productWords.begin());
    // With brand "HP" and product "HP EliteBook 840" this gives "HP EliteBook 840", the brand
    // appearing once. A product that was the brand alone leaves an empty second part, so the
    // result is "HP" without a trailing space.
    const std::string model = joined({brand, joined(productWords)});
    return model.empty() ? "Desktop PC" : model;
}

std::string readDesktopOs() {
    std::string osRelease = readFile("/etc/os-release");
    // An empty first file is treated like a missing one.
    if (osRelease.empty()) osRelease = readFile("/usr/lib/os-release");
    utsname names{};
    // Without uname the line holds the distribution alone, with no kernel and no machine tail.
    if (uname(&names) != 0) return describeDesktopOs(osRelease, "", "", "");
    return describeDesktopOs(osRelease, names.sysname, names.release, names.machine);
}

std::string readDesktopModel() {
    // firstLine returns empty text for a file it cannot open, so with neither file readable the
    // answer is "Desktop PC".
    return describeDesktopModel(firstLine("/sys/class/dmi/id/sys_vendor"), firstLine("/sys/class/dmi/id/product_name"));
}

} // namespace eng
