// SPDX-License-Identifier: MIT
// The window's SDL events as the game gets them: mouse positions turned into backbuffer pixels
// from the bottom-left (also on high-density displays), mice made up from fingers dropped,
// fingers numbered from 0 with freed numbers reused, key repeats ignored, the fullscreen keys,
// and focus, minimise and restore as app events with the suspended state.
#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WindowEvents.h"

namespace {

using app::WindowAction;
using app::WindowEvents;
using app::WindowGeometry;
using Kind = eng::InputEvent::Kind;
using Phase = eng::TouchPhase;

// Builds a mouse button event at x, y in window units, counted from the top-left as SDL does. Mind
// the names: the parameter which is the button, while the SDL field button.which holds the mouse
// id. That id defaults to 0, an ordinary mouse; passing SDL_TOUCH_MOUSEID marks an event SDL made
// up from a finger.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.which = mouse;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Builds a mouse motion event with the same units and mouse id rule as button().
SDL_Event motion(int x, int y, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = mouse;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Builds a finger event. SDL gives finger places as fractions of the window, 0 to 1 from the
// top-left, not in window units. The touch device is fixed, so fingers differ by id alone.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Builds a key event. A repeat other than 0 marks the presses the system sends while a key is held
// down, and mod carries Alt and Ctrl.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Window events share one SDL type; what happened is in the window.event byte, hence the cast.
SDL_Event window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// What an event should give: nothing, an input event, an app event or a window job.
struct Expected {
    std::optional<Kind> kind;
    eng::Vec2 position;
    int finger = 0;
    Phase phase = Phase::Began;
    std::optional<eng::AppEvent> app;
    bool toggleFullscreen = false;
    bool redraw = false; // the window's picture is asked for again
    bool quit = false;
    // The translator's state once the step is done, not a part of its answer. It must be set on
    // steps that yield nothing as well, for as long as the game stays suspended.
    bool suspendedAfter = false;
    eng::Key key = eng::Key::Up; // for KeyDown and KeyUp
};

struct Step {
    const char* what;
    SDL_Event event;
    Expected expected;
    bool firstFrameBefore = false; // the window's first frame goes on screen before the event
};

// started: the window's first frame is on screen before the first step.
// pauseKeys: the player's pause binding, when not the default.
void play(const std::vector<Step>& steps, const WindowGeometry& geometry, bool started = true,
          const std::vector<eng::Key>& pauseKeys = {eng::Key::P}) {
    WindowEvents events;
    events.setPauseKeys(pauseKeys);
    if (started) events.firstFrameShown();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.firstFrameBefore) events.firstFrameShown();
        const WindowAction a = events.translate(s.event, geometry);
        const Expected& x = s.expected;
        ASSERT_EQ(a.input.has_value(), x.kind.has_value());
        if (a.input) {
            EXPECT_EQ(a.input->kind, *x.kind);
            EXPECT_FLOAT_EQ(a.input->position.x, x.position.x);
            EXPECT_FLOAT_EQ(a.input->position.y, x.position.y);
            if (a.input->kind == Kind::Touch) {
                EXPECT_EQ(a.input->fingerId, x.finger);
                EXPECT_EQ(a.input->phase, x.phase);
            }
            if (a.input->kind == Kind::KeyDown || a.input->kind == Kind::KeyUp) {
                EXPECT_EQ(a.input->key, x.key);
            }
        }
        EXPECT_EQ(a.app, x.app);
        EXPECT_EQ(a.toggleFullscreen, x.toggleFullscreen);
        EXPECT_EQ(a.redraw, x.redraw);
        EXPECT_EQ(a.quit, x.quit);
        EXPECT_EQ(events.suspended(), x.suspendedAfter);
    }
}

// Expects an input event at a place in backbuffer pixels, counted from the bottom-left.
Expected input(Kind kind, float x, float y) {
    Expected e;
    e.kind = kind;
    e.position = {x, y};
    return e;
}

Expected touch(int finger, Phase phase, float x, float y) {
    Expected e = input(Kind::Touch, x, y);
    e.finger = finger;
    e.phase = phase;
    return e;
}

TEST(WindowEventsTest, MouseLandsOnBackbufferPixelsFromTheBottomLeft) {
    const struct {
        const char* name;
        WindowGeometry geometry;
        eng::Vec2 at130x468;
    } displays[] = {
        {"one pixel a unit", {1280, 720, 1280, 720}, {130.5f, 251.5f}},
        {"two pixels a unit", {1280, 720, 2560, 1440}, {261, 503}},
        {"stretched", {1000, 500, 1500, 1000}, {195.75f, 63}},
    };
    for (const auto& d : displays) {
        SCOPED_TRACE(d.name);
        const eng::Vec2 p = d.at130x468;
        const float sx = static_cast<float>(d.geometry.pixelWidth) / static_cast<float>(d.geometry.windowWidth);
        const float sy = static_cast<float>(d.geometry.pixelHeight) / static_cast<float>(d.geometry.windowHeight);
        play(
            {
                {"press", button(SDL_MOUSEBUTTONDOWN, 130, 468), input(Kind::MouseDown, p.x, p.y)},
                {"drag", motion(131, 467), input(Kind::MouseMove, p.x + sx, p.y + sy)},
                {"release at the top-left", button(SDL_MOUSEBUTTONUP, 0, 0),
                 input(Kind::MouseUp, 0.5f * sx, (static_cast<float>(d.geometry.windowHeight) - 0.5f) * sy)},
                {"right button", button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), {}},
                {"press made from a finger",
                 button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                 {}},
                {"motion made from a finger", motion(10, 10, SDL_TOUCH_MOUSEID), {}},
            },
            d.geometry);
    }
}

TEST(WindowEventsTest, FingersAreNumberedFromZeroAndFreedNumbersReused) {
    play(
        {
            {"A down", finger(SDL_FINGERDOWN, 71, 0.25f, 0.25f), touch(0, Phase::Began, 320, 540)},
            {"B down", finger(SDL_FINGERDOWN, 72, 0.5f, 0.5f), touch(1, Phase::Began, 640, 360)},
            {"A moves", finger(SDL_FINGERMOTION, 71, 0.0f, 1.0f), touch(0, Phase::Moved, 0, 0)},
            {"A up", finger(SDL_FINGERUP, 71, 0.0f, 1.0f), touch(0, Phase::Ended, 0, 0)},
            {"C down takes A's number", finger(SDL_FINGERDOWN, 73, 1.0f, 0.0f), touch(0, Phase::Began, 1280, 720)},
            {"B still 1", finger(SDL_FINGERMOTION, 72, 0.5f, 0.75f), touch(1, Phase::Moved, 640, 180)},
            {"a finger never seen down", finger(SDL_FINGERMOTION, 99, 0.5f, 0.5f), {}},
            {"A again, up twice", finger(SDL_FINGERUP, 71, 0.5f, 0.5f), {}},
        },
        {1280, 720, 1280, 720});
}

// Expects a game key. Key events have no place, so the position stays at 0, 0.
Expected gameKey(Kind kind, eng::Key key) {
    Expected e = input(kind, 0, 0);
    e.key = key;
    return e;
}

TEST(WindowEventsTest, KeysActOncePerPress) {
    Expected toggle;
    toggle.toggleFullscreen = toggle.redraw = true;
    play(
        {
            {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE), input(Kind::BackDown, 0, 0)},
            {"Escape held", key(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 1), {}},
            {"Escape let go", key(SDL_KEYUP, SDLK_ESCAPE), input(Kind::BackUp, 0, 0)},
            {"F11", key(SDL_KEYDOWN, SDLK_F11), toggle},
            {"F11 held", key(SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 1), {}},
            {"F11 let go", key(SDL_KEYUP, SDLK_F11), {}},
            {"Alt+Enter", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), toggle},
            {"Alt+Enter held", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1), {}},
            {"AltGr+keypad Enter", key(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT), toggle},
            // Enter without Alt, Space and the aiming keys are the game's own keys.
            {"Enter alone", key(SDL_KEYDOWN, SDLK_RETURN), gameKey(Kind::KeyDown, eng::Key::Return)},
            {"Ctrl+Enter", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LCTRL), gameKey(Kind::KeyDown, eng::Key::Return)},
            {"Space", key(SDL_KEYDOWN, SDLK_SPACE), gameKey(Kind::KeyDown, eng::Key::Space)},
            {"Space held", key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1), {}},
            {"Space let go", key(SDL_KEYUP, SDLK_SPACE), gameKey(Kind::KeyUp, eng::Key::Space)},
            {"W", key(SDL_KEYDOWN, SDLK_w), gameKey(Kind::KeyDown, eng::Key::W)},
            {"arrow down", key(SDL_KEYDOWN, SDLK_DOWN), gameKey(Kind::KeyDown, eng::Key::Down)},
            // Letters and digits too, which a player may bind; not keys the game has no use for.
            {"a letter", key(SDL_KEYDOWN, SDLK_a), gameKey(Kind::KeyDown, eng::Key::A)},
            {"a digit let go", key(SDL_KEYUP, SDLK_7), gameKey(Kind::KeyUp, eng::Key::Digit7)},
            {"F5", key(SDL_KEYDOWN, SDLK_F5), {}},
        },
        {1280, 720, 1280, 720});
}

TEST(WindowEventsTest, FocusMinimiseAndRestoreBecomeAppEvents) {
    Expected blur, focus, pause, stillPaused, resume, quit, redraw;
    blur.app = eng::AppEvent::Blur;
    focus.app = eng::AppEvent::Focus;
    // A paused window draws itself again when its picture is lost or changes shape.
    blur.redraw = focus.redraw = redraw.redraw = true;
    pause.app = eng::AppEvent::Pause;
    pause.suspendedAfter = stillPaused.suspendedAfter = true;
    resume.app = eng::AppEvent::Resume;
    quit.quit = true;
    SDL_Event close{};
    close.type = SDL_QUIT;
    play(
        {
            {"focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), blur},
            {"focus back", window(SDL_WINDOWEVENT_FOCUS_GAINED), focus},
            {"shown while running", window(SDL_WINDOWEVENT_SHOWN), {}},
            {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), pause},
            {"hidden as well", window(SDL_WINDOWEVENT_HIDDEN), stillPaused},
            {"shown again", window(SDL_WINDOWEVENT_SHOWN), resume},
            {"restored as well", window(SDL_WINDOWEVENT_RESTORED), {}},
            {"hidden", window(SDL_WINDOWEVENT_HIDDEN), pause},
            {"maximised from the taskbar", window(SDL_WINDOWEVENT_MAXIMIZED), resume},
            {"size changed", window(SDL_WINDOWEVENT_SIZE_CHANGED), redraw},
            {"resized", window(SDL_WINDOWEVENT_RESIZED), redraw},
            {"exposed", window(SDL_WINDOWEVENT_EXPOSED), redraw},
            {"moved", window(SDL_WINDOWEVENT_MOVED), {}},
            {"closed", close, quit},
        },
        {1280, 720, 1280, 720});
}

// The hidden and shown events of a window's first mapping come before its first frame and are
// no pause and resume; a hide from the first frame on is. The player's pause is the game's
// whenever it comes.
TEST(WindowEventsTest, OnlyAHideAfterTheFirstFrameAndTheShowEndingItPauseAndResume) {
    Expected pause, resume, suspended;
    pause.app = eng::AppEvent::Pause;
    pause.suspendedAfter = suspended.suspendedAfter = true;
    resume.app = eng::AppEvent::Resume;
    const WindowGeometry g{1280, 720, 1280, 720};
    play(
        {
            {"shown at the mapping", window(SDL_WINDOWEVENT_SHOWN), {}},
            {"hidden at the mapping", window(SDL_WINDOWEVENT_HIDDEN), suspended},
            {"shown again at the mapping", window(SDL_WINDOWEVENT_SHOWN), {}},
            {"hidden in the first frame", window(SDL_WINDOWEVENT_HIDDEN), pause, true},
            {"shown", window(SDL_WINDOWEVENT_SHOWN), resume},
            {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), pause},
            {"restored", window(SDL_WINDOWEVENT_RESTORED), resume},
        },
        g, false);
    // A hide before the first frame that lasts past it: its show is no resume either, and a
    // later hide is a pause.
    play(
        {
            {"minimised before the first frame", window(SDL_WINDOWEVENT_MINIMIZED), suspended},
            {"hidden as well, past the first frame", window(SDL_WINDOWEVENT_HIDDEN), suspended, true},
            {"restored", window(SDL_WINDOWEVENT_RESTORED), {}},
            {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), pause},
            {"restored", window(SDL_WINDOWEVENT_RESTORED), resume},
        },
        g, false);
    // The player pauses a window hidden at its start: the game hears that pause, and the show
    // keeps it.
    play(
        {
            {"hidden at the mapping", window(SDL_WINDOWEVENT_HIDDEN), suspended},
            {"P", key(SDL_KEYDOWN, SDLK_p), pause},
            {"shown", window(SDL_WINDOWEVENT_SHOWN), suspended},
            {"P again", key(SDL_KEYDOWN, SDLK_p), resume},
        },
        g, false);
}

// P or the Pause key pauses and resumes the game; a window minimised meanwhile stays paused when
// it comes back, until the player goes on.
TEST(WindowEventsTest, ThePauseKeyPausesAndResumesAroundAMinimise) {
    Expected pause, stillPaused, resume;
    pause.app = eng::AppEvent::Pause;
    pause.suspendedAfter = stillPaused.suspendedAfter = true;
    resume.app = eng::AppEvent::Resume;
    play(
        {
            {"P", key(SDL_KEYDOWN, SDLK_p), pause},
            {"P held", key(SDL_KEYDOWN, SDLK_p, KMOD_NONE, 1), stillPaused},
            {"P let go", key(SDL_KEYUP, SDLK_p), stillPaused},
            {"minimised while paused", window(SDL_WINDOWEVENT_MINIMIZED), stillPaused},
            {"restored, still paused", window(SDL_WINDOWEVENT_RESTORED), stillPaused},
            {"P again", key(SDL_KEYDOWN, SDLK_p), resume},
            {"the Pause key", key(SDL_KEYDOWN, SDLK_PAUSE), pause},
            {"the Pause key again", key(SDL_KEYDOWN, SDLK_PAUSE), resume},
            {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), pause},
            {"P while minimised", key(SDL_KEYDOWN, SDLK_p), stillPaused},
            {"restored: the player's pause holds", window(SDL_WINDOWEVENT_RESTORED), stillPaused},
            {"P", key(SDL_KEYDOWN, SDLK_p), resume},
        },
        {1280, 720, 1280, 720});
}

// The pause bound to another key: that key pauses and resumes and reaches the game as no key,
// P is a key of the game's like any other, and the Pause key still pauses.
TEST(WindowEventsTest, TheBoundPauseKeyPausesAndPIsTheGamesAgain) {
    Expected pause, stillPaused, resume;
    pause.app = eng::AppEvent::Pause;
    pause.suspendedAfter = stillPaused.suspendedAfter = true;
    resume.app = eng::AppEvent::Resume;
    play(
        {
            {"P", key(SDL_KEYDOWN, SDLK_p), gameKey(Kind::KeyDown, eng::Key::P)},
            {"P let go", key(SDL_KEYUP, SDLK_p), gameKey(Kind::KeyUp, eng::Key::P)},
            {"Q", key(SDL_KEYDOWN, SDLK_q), pause},
            {"Q let go", key(SDL_KEYUP, SDLK_q), stillPaused},
            {"Q again", key(SDL_KEYDOWN, SDLK_q), resume},
            {"the Pause key", key(SDL_KEYDOWN, SDLK_PAUSE), pause},
        },
        {1280, 720, 1280, 720}, true, {eng::Key::Q});
}

// A pad in the window: plugged in and out, its buttons and axes through the pad mapping (A
// draws as Space, the trigger's depth), Start pausing as the P key does.
TEST(WindowEventsTest, AGamepadsEventsBecomeTheGamesInput) {
    // One translator serves the whole test, because the removal at the end depends on the button
    // and trigger pressed before it.
    WindowEvents events;
    const WindowGeometry g{1280, 720, 1280, 720};
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // SDL puts a device index here when a pad is added, but an instance id when one is removed, so
    // the 7 used below need not match this 0.
    added.cdevice.which = 0;
    EXPECT_EQ(events.translate(added, g).padAdded, 0);

    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    WindowAction act = events.translate(a, g);
    ASSERT_EQ(act.padInput.size(), 1u);
    EXPECT_EQ(act.padInput[0].kind, Kind::KeyDown);
    EXPECT_EQ(act.padInput[0].key, eng::Key::Space);

    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // The top of SDL's 16-bit axis range, which has to come out as a depth of exactly 1.
    trigger.caxis.value = 32767;
    act = events.translate(trigger, g);
    ASSERT_EQ(act.padInput.size(), 1u);
    EXPECT_EQ(act.padInput[0].kind, Kind::PadTrigger);
    EXPECT_FLOAT_EQ(act.padInput[0].value, 1);

    SDL_Event start{};
    start.type = SDL_CONTROLLERBUTTONDOWN;
    start.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    // The same press is sent twice with no release between: the first pauses as the player's own
    // pause, the second resumes.
    EXPECT_EQ(events.translate(start, g).app, eng::AppEvent::Pause);
    EXPECT_TRUE(events.playerPaused());
    EXPECT_EQ(events.translate(start, g).app, eng::AppEvent::Resume);

    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    act = events.translate(removed, g);
    EXPECT_EQ(act.padRemoved, 7);
    // A and the trigger were not released, so unplugging has to release them, or the game would go
    // on seeing Space held and the trigger drawn. Start was not released either but adds nothing
    // here.
    ASSERT_EQ(act.padInput.size(), 2u) << "what it held is let go";
    EXPECT_EQ(act.padInput[0].kind, Kind::KeyUp);
    EXPECT_EQ(act.padInput[1].kind, Kind::PadTrigger);
    EXPECT_FLOAT_EQ(act.padInput[1].value, 0);
}

} // namespace
