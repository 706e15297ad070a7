// SPDX-License-Identifier: MIT
#include "sdk/AnalyticsCollection.h"

#include "engine/core/Engine.h"

namespace sdk {

namespace {

// An engine's switch, made the first time either side is set: until then collection is off
// (the game has not asked) and the player allows it.
struct Switch : eng::Engine::Extension {
    explicit Switch(eng::Engine&) {}
    bool requested = false;
    bool allowed = true;
};

} // namespace

void AnalyticsCollection::SetAnalyticsCollectionEnabled(eng::Engine& engine, bool enabled) {
    engine.extension<Switch>().requested = enabled;
}

bool AnalyticsCollection::enabled(const eng::Engine& engine) {
    const Switch* s = engine.findExtension<Switch>();
    return s && s->requested && s->allowed;
}

void AnalyticsCollection::setPlayerAllows(eng::Engine& engine, bool allows) {
    engine.extension<Switch>().allowed = allows;
}

bool AnalyticsCollection::playerAllows(const eng::Engine& engine) {
    const Switch* s = engine.findExtension<Switch>();
    return !s || s->allowed;
}

} // namespace sdk
