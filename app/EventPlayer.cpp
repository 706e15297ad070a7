// SPDX-License-Identifier: MIT
#include "app/EventPlayer.h"

#include <utility>
#include <variant>

#include "app/Recorder.h"
#include "app/Trace.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/store/SettingsStore.h"
#include "sdk/PushMessaging.h"

namespace app {

namespace {

// Walks the script once, in order, handing each frame's events to the engine through a cursor that
// only moves forward. Input and app events go to the engine's queues, settings are written at
// once, and dumps and a recorded step go back to the caller. A click leaves its release in a list
// that the next call empties first, so apply() has to be called once for each frame, in rising
// order, before the engine runs that frame.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduces the lambda types from the braces, so std::visit gets one object with an overload for
// each action.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

EventPlayer::Due EventPlayer::apply(std::uint64_t frame) {
    // Last frame's releases go in before any new event: a click at frame 5 is pressed in 5 and
    // released in 6, even when 6 has no events of its own.
    for (const auto& e : releases_) engine_.queueInput(e);
    releases_.clear();
    Due due;
    auto& dumps = due.dumps;
    // The match is exact, so a frame number must not be skipped: an event left behind at frame 7
    // would hold the cursor there, and nothing after it would play.
    for (; next_ < script_.events.size() && script_.events[next_].frame == frame; ++next_) {
        const ScriptEvent& event = script_.events[next_];
        std::visit(Overloaded{
                       [&](const InputAction& a) { input(event, a); },
                       [&](const ClickAction& a) { click(event, a); },
                       [&](const AppAction& a) { engine_.queueAppEvent(a.event); },
                       [&](const NetAction& a) { engine_.settings()["net.reachable"] = a.online ? "1" : "0"; },
                       [&](const SettingAction& a) {
                           engine_.store().setInt(a.key, a.value);
                           if (recorder) recorder->setting(frame, a.key, a.value);
                       },
                       [&](const DumpAction& a) { dumps.push_back(a.names); },
                       [&](const PushTokenAction& a) { sdk::PushMessaging::deliverToken(engine_, a.token); },
                       [&](const PushMessageAction& a) { pushMessage(a); },
                       [&](const PadScriptAction& a) { pad(a); },
                       [&](const StepAction& a) { due.step = a.seconds; },
                       [](const EndAction&) {},
                   },
                   event.action);
    }
    return due;
}

void EventPlayer::pushMessage(const PushMessageAction& a) {
    sdk::PushMessage message{a.from, {}};
    for (const auto& [key, value] : a.data) message.Data.set(key, value);
    sdk::PushMessaging::deliverMessage(engine_, std::move(message));
}

void EventPlayer::pad(const PadScriptAction& a) {
    using W = PadScriptAction::What;
    PadAction action;
    if (a.what == W::Button) action = pad_.button(a.button, a.down);
    if (a.what == W::Axis) action = pad_.axis(a.axis, a.value);
    if (a.what == W::Removed) action = pad_.removed();
    if (a.what == W::Added || a.what == W::Removed)
        eng::Log::info(a.what == W::Added ? "gamepad: scripted" : "gamepad: removed");
    for (const eng::InputEvent& e : action.input) engine_.queueInput(e);
    // The first toggle queues Pause, the next Resume. padPaused_ follows this pad's toggles alone,
    // not pauses asked for elsewhere.
    if (action.togglePause) {
        padPaused_ = !padPaused_;
        engine_.queueAppEvent(padPaused_ ? eng::AppEvent::Pause : eng::AppEvent::Resume);
    }
}

std::string EventPlayer::where(const ScriptEvent& event) const {
    return script_.name + ":" + std::to_string(event.line) + ": ";
}

void EventPlayer::input(const ScriptEvent& event, const InputAction& a) {
    eng::InputEvent e = a.event;
    if (a.world) {
        const eng::Camera* camera = engine_.mainCamera();
        if (!camera) {
            eng::Log::warning(where(event) + "no main camera to place a world position; the event is skipped");
            return;
        }
        e.position = camera->worldToScreen(e.position).xy();
    }
    engine_.queueInput(e);
}

void EventPlayer::click(const ScriptEvent& event, const ClickAction& a) {
    const eng::SceneObject* target = engine_.find(a.name);
    // A missing object and one without a screen point both end as an empty point, so neither press
    // nor release is queued.
    const auto point = target ? screenPoint(engine_, *target) : std::nullopt;
    if (!point) {
        eng::Log::warning(where(event) + "no active object '" + a.name + "' on screen to click; skipped");
        return;
    }
    eng::InputEvent press, release;
    press.position = release.position = *point;
    if (engine_.screen().touchPlatform) {
        press.kind = release.kind = eng::InputEvent::Kind::Touch;
        press.phase = eng::TouchPhase::Began;
        release.phase = eng::TouchPhase::Ended;
    } else {
        press.kind = eng::InputEvent::Kind::MouseDown;
        release.kind = eng::InputEvent::Kind::MouseUp;
    }
    engine_.queueInput(press);
    releases_.push_back(release);
}

} // namespace app
