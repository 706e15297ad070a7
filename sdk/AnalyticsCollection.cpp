/*
 * Keeps two separate atomic switches, the game's request and the player's permission, and reports
 * collection as on only while both are true.
 */
#include "sdk/AnalyticsCollection.h"

#include <atomic>

namespace sdk {

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> allowed{true};

} // namespace

void AnalyticsCollection::SetAnalyticsCollectionEnabled(bool enabled) { requested = enabled; }
bool AnalyticsCollection::enabled() { return requested && allowed; }
void AnalyticsCollection::setPlayerAllows(bool allows) { allowed = allows; }
bool AnalyticsCollection::playerAllows() { return allowed; }

} // namespace sdk
