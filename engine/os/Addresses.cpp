// SPDX-License-Identifier: MIT
#include "engine/os/Addresses.h"

#include <cctype>

namespace eng {

namespace {

constexpr std::string_view kMarket = "market://details?id=";
constexpr std::size_t kMaxPackage = 255;

// substr clamps to the text's end, so a text shorter than start compares unequal.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace

bool isPackageName(std::string_view name) {
    if (name.empty() || name.size() > kMaxPackage) return false;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        // "a..b" and "a." both yield an empty part here, which the next check refuses.
        const std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        if (part.empty() || !isAsciiLetter(part.front())) return false;
        for (char c : part)
            if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 2;
}

std::string_view marketPackage(std::string_view address) {
    return startsWith(address, kMarket) ? address.substr(kMarket.size()) : std::string_view{};
}

std::string addressRefusal(std::string_view address) {
    // The cast keeps bytes from 0x80 up, as in UTF-8, from comparing as negative where char is
    // signed.
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "it holds a control character";
    if (startsWith(address, "https://")) return address.size() > 8 ? "" : "it names no host";
    if (startsWith(address, "mailto:")) return address.size() > 7 ? "" : "it names no mailbox";
    if (startsWith(address, "market://")) {
        if (!startsWith(address, kMarket)) return "it is no store details address";
        return isPackageName(marketPackage(address)) ? "" : "its package is not a package name";
    }
    return "only https, mailto and market addresses are opened";
}

} // namespace eng
