// SPDX-License-Identifier: MIT
#include "app/Recorder.h"

#include <charconv>
#include <system_error>

#include "app/RunError.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"

namespace app {

namespace {

// The shortest text that reads back as exactly the same float.
std::string number(float value) {
    // A float's shortest form fits easily in 32 characters. to_chars writes no terminating zero,
    // so the string is built from the range up to end.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The pad button a pad-made key stands for (PadInput's mapping backwards).
const char* padButtonName(eng::Key key) {
    // A stick lean reaches the engine as the same key events as the D-pad, so it is recorded as
    // "dpup" or "dpdown" and replays as the same key.
    switch (key) {
    case eng::Key::Space: return "a";
    case eng::Key::Up: return "dpup";
    case eng::Key::Down: return "dpdown";
    case eng::Key::Left: return "dpleft";
    case eng::Key::Right: return "dpright";
    default: return "a";
    }
}

const char* appName(eng::AppEvent event) {
    switch (event) {
    case eng::AppEvent::Pause: return "pause";
    case eng::AppEvent::Resume: return "resume";
    case eng::AppEvent::Focus: return "focus";
    case eng::AppEvent::Blur: return "blur";
    }
    return "focus";
}

const char* phaseName(eng::TouchPhase phase) {
    switch (phase) {
    case eng::TouchPhase::Began: return "began";
    case eng::TouchPhase::Moved: return "moved";
    case eng::TouchPhase::Stationary: return "stationary";
    case eng::TouchPhase::Ended: return "ended";
    case eng::TouchPhase::Cancelled: return "cancelled";
    }
    return "moved";
}

} // namespace

Recorder::Recorder(const std::string& path, const Options& options, eng::Engine& engine)
    : path_(path), out_(path, std::ios::out | std::ios::trunc) {
    // A stream reports a failed open through its state and not by throwing, so it has to be asked.
    if (!out_) throw RunError("cannot write the recording '" + path + "'");
    out_ << "# A game of archery, recorded. Replay it with: archery --headless --script FILE\n"
         << "1 seed " << options.seed << "\n"
         << "1 screen " << options.width << " " << options.height << "\n"
         << "1 scene " << options.scene << "\n";
    // The script reader splits at blanks and cuts at '#', so a key holding either would come back
    // as something else; such keys are left out, and so is an empty one.
    for (const auto& [key, value] : engine.store().all())
        if (key.find_first_of(" \t#\n\r") == std::string::npos && !key.empty())
            out_ << "1 settings set " << key << " " << value << "\n";
}

// Frame numbers must not go down in the file, or parseScript refuses it, so calls have to come in
// frame order together with frame().
void Recorder::setting(std::uint64_t frame, const std::string& key, int value) {
    out_ << frame << " settings set " << key << " " << value << "\n";
}

// Reads the engine's pending queues without changing them, so it has to be called while they still
// hold this frame's events.
void Recorder::frame(std::uint64_t frame, float dt, const eng::Engine& engine) {
    using Kind = eng::InputEvent::Kind;
    // An exact comparison: a step that differs in the last bit gets its own line, and number()
    // makes it read back as the same float.
    if (dt != 1.0f / 60.0f) out_ << frame << " dt " << number(dt) << "\n";
    for (const eng::InputEvent& e : engine.pendingInput()) {
        const std::string at = " " + number(e.position.x) + " " + number(e.position.y);
        switch (e.kind) {
        case Kind::MouseDown: out_ << frame << " mouse down" << at << "\n"; break;
        case Kind::MouseUp: out_ << frame << " mouse up" << at << "\n"; break;
        case Kind::MouseMove: out_ << frame << " mouse move" << at << "\n"; break;
        case Kind::Touch:
            // The script knows two fingers, "touch" for id 0 and "touch2" for id 1. The warning is
            // given once per recording, however many events are dropped.
            if (e.fingerId > 1) {
                if (!warnedFinger_) eng::Log::warning("recording: fingers after the second are not recorded");
                warnedFinger_ = true;
                break;
            }
            out_ << frame << (e.fingerId == 0 ? " touch " : " touch2 ") << phaseName(e.phase) << at << "\n";
            break;
        case Kind::BackDown:
        case Kind::BackUp:
            // Back has its own event kind, so it does not pass through padButtonName: it becomes
            // "pad button down b" or "key down back".
            out_ << frame << (e.fromPad ? " pad button " : " key ") << (e.kind == Kind::BackDown ? "down" : "up")
                 << (e.fromPad ? " b\n" : " back\n");
            break;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            const char* edge = e.kind == Kind::KeyDown ? "down" : "up";
            // A pad's buttons stay a pad's, so the replay knows what the player played with.
            if (e.fromPad)
                out_ << frame << " pad button " << edge << " " << padButtonName(e.key) << "\n";
            else
                out_ << frame << " key " << edge << " " << eng::keyName(e.key) << "\n";
            break;
        }
        case Kind::PadTrigger: out_ << frame << " pad axis triggerright " << number(e.value) << "\n"; break;
        }
    }
    for (eng::AppEvent a : engine.pendingAppEvents()) out_ << frame << " app " << appName(a) << "\n";
    // Flushes only for frames with input or app events; a frame with just a dt line stays in the
    // buffer until a later flush or the close.
    if (!engine.pendingInput().empty() || !engine.pendingAppEvents().empty()) out_.flush();
}

void Recorder::finish(std::uint64_t lastFrame) {
    // Scripts count frames from 1, so an "end" in frame 0 would make the recording unreadable.
    if (lastFrame > 0) out_ << lastFrame << " end\n";
    out_.close();
    // Errors stick to the stream, so this one test after the closing flush also covers each
    // earlier write.
    if (!out_) throw RunError("could not write the whole recording to '" + path_ + "'");
}

} // namespace app
