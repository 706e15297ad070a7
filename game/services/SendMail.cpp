// SPDX-License-Identifier: MIT
#include "game/services/SendMail.h"

#include "engine/core/Engine.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/services/OpenLink.h"

namespace game {

namespace {

constexpr std::string_view kEscaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
const std::string kRule(32, '_');

// Part `index` of text split at separator: 0 is the text before the first separator, 1 the
// text between the first and the second (or to the end); empty when text has no such part.
std::string_view piece(std::string_view text, char separator, int index) {
    // Each pass drops the text up to and including one separator. "Acme X1 Pro" split at spaces
    // gives "Acme" for 0, "X1" for 1 and nothing for 3.
    for (int i = 0; i < index; ++i) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos) return {};
        text.remove_prefix(at + 1);
    }
    // With no separator left, find returns npos and substr takes the rest.
    return text.substr(0, text.find(separator));
}

} // namespace

void SendMail::readSettings() {
    const eng::RunSettings& settings = engine().settings();
    packageName = eng::settingOr(settings, "app.package", std::string("io.github.archery"));
    email = eng::settingOr(settings, "feedback.email", std::string("feedback@archery.example"));
}

std::string SendMail::escapeUrl(std::string_view url) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(url.size() * 3);
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            escaped += "%20";
        } else if (byte < 32 || byte > 126 || kEscaped.find(c) != std::string_view::npos) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xf];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void SendMail::emailUs() {
    readSettings();
    engine().store().setInt(key::kRateUs, 1);
    const eng::DeviceFacts facts = engine().platform().deviceFacts();
    const std::string subject = escapeUrl(eng::settingOr(engine().settings(), "app.title", std::string("Archery")));
    std::string body = "Please Enter your message here\n\n\n\n" + kRule + "\n\nGame Name: ";
    body += facts.productName;
    body += "\n" + kRule + "\n\nDevice details:\n\nBrand: ";
    body += piece(facts.deviceModel, ' ', 0);
    body += "\n\nModel: ";
    body += piece(facts.deviceModel, ' ', 1);
    body += "\n\nAndroid Version: ";
    body += piece(facts.osDescription, '/', 0);
    body += "\n\nGame Version: ";
    body += facts.version;
    body += "\n\n" + kRule + "\n\n";
    openLink(engine(), "mailto:" + email + "?subject=" + subject + "&body=" + escapeUrl(body), link::kMail);
}

void SendMail::giveStar() {
    readSettings();
    engine().store().setInt(key::kRateUs, 1);
    openLink(engine(), "market://details?id=" + packageName, link::kStorePage);
}

void SendMail::hidePanel() { object().setActive(false); }

} // namespace game
