// SPDX-License-Identifier: MIT
#include "game/services/GameEvents.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Context.h"
#include "game/Names.h"
#include "sdk/AnalyticsCollection.h"

namespace game {

namespace {

constexpr std::string_view kProduct = "Push";
constexpr std::size_t kShownTokenChars = 6;

// UTF-8 bytes after the first of a character have 10 as their top two bits.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The bytes of the character at token[at]: its lead byte and the continuation bytes it calls
// for that follow. A byte that is no lead counts as a character of its own, so bytes that are
// not UTF-8 are masked like any others.
std::size_t characterBytes(std::string_view token, std::size_t at) {
    const auto lead = static_cast<unsigned char>(token[at]);
    const std::size_t wanted = lead >= 0xF0 && lead < 0xF8   ? 3
                               : lead >= 0xE0 && lead < 0xF0 ? 2
                               : lead >= 0xC0 && lead < 0xE0 ? 1
                                                             : 0;
    std::size_t n = 1;
    while (n <= wanted && at + n < token.size() && continuationByte(token[at + n])) ++n;
    return n;
}

} // namespace

void GameEvents::onCreate() {
    Context& game = context(engine());
    if (game.gameEvents) {
        engine().remove(object());
        return;
    }
    game.gameEvents = this;
    engine().keepAcrossScenes(object());
    sdk::PushMessaging::CheckAndFixDependenciesAsync(engine(), eng::bindWeak(*this, &GameEvents::pushChecked));
}

void GameEvents::pushChecked(sdk::DependencyStatus status) {
    if (status != sdk::DependencyStatus::Available) {
        eng::Log::error("Could not resolve all " + std::string(kProduct) +
                        " dependencies: " + std::string(sdk::dependencyStatusName(status)));
        return;
    }
    sdk::AnalyticsCollection::SetAnalyticsCollectionEnabled(engine(), true);
    sdk::PushMessaging::TokenReceived(engine()).attach(eng::bindWeak(*this, &GameEvents::onTokenReceived));
    sdk::PushMessaging::MessageReceived(engine()).attach(eng::bindWeak(*this, &GameEvents::onMessageReceived));
}

std::string GameEvents::maskToken(std::string_view token) {
    std::size_t chars = 0;
    for (std::size_t at = 0; at < token.size(); at += characterBytes(token, at)) ++chars;
    // A third at most, so most of even a short token stays unknown; none of one so short that
    // a third would be two characters or fewer.
    const std::size_t shown = chars <= kShownTokenChars ? 0 : std::min(kShownTokenChars, chars / 3);
    std::size_t shownBytes = 0;
    for (std::size_t seen = 0; seen < shown; ++seen) shownBytes += characterBytes(token, shownBytes);
    return std::string(token.substr(0, shownBytes)) + "\u2026 (" + std::to_string(chars) + " chars)";
}

void GameEvents::onTokenReceived(sdk::PushSender, const sdk::TokenReceivedEventArgs& token) {
    eng::Log::info(logText::kTokenReceived + maskToken(token.Token));
}

void GameEvents::onMessageReceived(sdk::PushSender, const sdk::PushMessage& e) {
    eng::Log::info(logText::kMessageReceived + e.From);
    if (e.From.length() >= 1) eng::Log::info("from: " + e.From);
    if (e.Data.empty()) return;
    eng::Log::info("data:");
    for (const auto& [key, value] : e.Data) eng::Log::info("  " + key + ": " + value);
}

} // namespace game
