// SPDX-License-Identifier: MIT
// The headless trace: one JSON object a line (log lines, scene loads, downloads, state snapshots) with
// keys in a fixed order and floats rounded, so the same run gives the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Net.h"
#include "sdk/AppEvents.h"
#include "sdk/LocalNotifications.h"

namespace app {

using Json = nlohmann::ordered_json;

class TraceWriter {
public:
    explicit TraceWriter(std::ostream& out) : out_(out) {}

    void log(std::uint64_t frame, eng::LogLevel level, std::string_view text);
    // An address handed to the device's opener, and a toast shown to the player.
    void opened(std::uint64_t frame, std::string_view address);
    void toast(std::uint64_t frame, std::string_view text);
    // A gamepad told to rumble.
    void rumble(std::uint64_t frame, float strength, float seconds);
    // A finished download: its address, status and body bytes; a network error has a null
    // status and its error text.
    void fetched(std::uint64_t frame, const eng::FetchRecord& fetch);
    // An analytics call (activation, purchase, app event) with its parameters in their order,
    // whether or not collection is on.
    void analytics(std::uint64_t frame, const sdk::AppEventCall& call);
    // A local notification scheduled, and the app's badge number set.
    void notificationScheduled(std::uint64_t frame, const sdk::RepeatingNotification& notification);
    void badgeSet(std::uint64_t frame, int badge);
    void sceneLoaded(std::uint64_t frame, int buildIndex, const std::string& name);
    void state(std::uint64_t frame, Json state);
    void flush() { out_.flush(); }

private:
    void write(const Json& line);
    std::ostream& out_;
};

// A float as the trace prints it: 4 decimals, no negative zero.
double traceNumber(float value);

// The object named `name` in the current or persistent scene: an active one first (as the game
// finds it), else an inactive one so its state can still be reported. Null when there is none.
eng::SceneObject* findAnyObject(eng::Engine& engine, const std::string& name);

// Where an object is on screen in pixels: its UI rectangle's centre, else its position seen by
// the main camera; none without either.
std::optional<eng::Vec2> screenPoint(const eng::Engine& engine, const eng::SceneObject& object);

// Which settings a state line lists: the values the game plays with, or those its storage holds
// (the final line, once the store has saved what it could: a value it could not is not there).
enum class SettingsShown { Played, Stored };

// The game's state now: scene, score, arrows, lives, every stored setting, and the named objects.
Json captureState(eng::Engine& engine, const std::vector<std::string>& objectNames,
                  SettingsShown shown = SettingsShown::Played);

} // namespace app
