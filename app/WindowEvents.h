// SPDX-License-Identifier: MIT
// What the window's SDL events mean to the game: mouse, touch, key and gamepad input in the
// engine's screen pixels (origin bottom-left, backbuffer pixels), focus and pause changes, and
// the window's own jobs (fullscreen, quit). Kept apart from the window so it can be checked
// with made-up events and no display.
#pragma once

#include <SDL_events.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/PadInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace app {

// The window's size in SDL's window units and its backbuffer's size in pixels; they differ on
// high-density displays.
struct WindowGeometry {
    int windowWidth = 1;
    int windowHeight = 1;
    int pixelWidth = 1;
    int pixelHeight = 1;
};

struct WindowAction {
    std::optional<eng::InputEvent> input;
    std::vector<eng::InputEvent> padInput;    // a gamepad's, in order (one event can make two)
    std::optional<int> padAdded;              // a pad to open (its device index)
    std::optional<SDL_JoystickID> padRemoved; // a pad to close
    std::optional<eng::AppEvent> app;
    bool toggleFullscreen = false;
    // The window's picture is lost or out of shape (exposed, resized, fullscreen switched,
    // focus changed): it must be drawn again, also while no frames run.
    bool redraw = false;
    bool quit = false;
};

class WindowEvents {
public:
    WindowAction translate(const SDL_Event& event, const WindowGeometry& geometry);

    // The keyboard keys that pause the game besides the Pause key (the player's binding, P
    // unless bound otherwise): they reach the game as no key.
    void setPauseKeys(const std::vector<eng::Key>& keys) {
        if (keys != pauseKeys_) pauseKeys_ = keys;
    }

    // The player's pause as the game asks for it (a pause button, the pause screen's Resume):
    // the pause or resume to tell the game, if whether it is paused changes.
    WindowAction askPlayerPause(bool paused);

    // Minimised or hidden, or paused by the player (a pause key or the Pause key): the game is paused
    // and no frames should run.
    bool suspended() const { return suspended_ || playerPaused_; }
    // Paused by the player: the window shows that it is.
    bool playerPaused() const { return playerPaused_; }
    // Minimised or hidden: nothing drawn would be seen.
    bool hidden() const { return suspended_; }
    // The window's first frame is on screen. The hidden and shown events of a window's first
    // mapping come before it and are no pause and resume of the game: only a hide from here on,
    // and the show that ends it, are.
    void firstFrameShown() { firstFrameShown_ = true; }
    // Hidden since before the first frame, and not paused by the player: no frame is due, and
    // the game has nothing to hear.
    bool hiddenBeforeFirstFrame() const { return suspended_ && hiddenAtStart_ && !playerPaused_; }

private:
    // Whether the game has been told it is paused: by the player, or by a hide it heard of.
    bool gamePaused() const { return (suspended_ && !hiddenAtStart_) || playerPaused_; }
    // The pause or resume of a change of gamePaused() from pausedBefore, if it changed.
    void tellPause(WindowAction& action, bool pausedBefore) const;
    void togglePlayerPause(WindowAction& action);
    bool isPauseKey(std::optional<eng::Key> key) const;
    void takePad(WindowAction& action, PadAction pad);
    // Fingers get the lowest free number, so the first finger down is finger 0 as in a script.
    int fingerSlot(SDL_TouchID device, SDL_FingerID finger, bool claim);

    std::vector<std::optional<std::pair<SDL_TouchID, SDL_FingerID>>> fingers_;
    bool suspended_ = false;       // minimised or hidden
    bool hiddenAtStart_ = false;   // suspended_ since before the first frame, which the game never heard
    bool firstFrameShown_ = false; // the window's first frame is on screen
    bool playerPaused_ = false;    // P or the Pause key, or a pad's Start
    PadInput pad_;                 // every pad's buttons count as one pad's
    std::vector<eng::Key> pauseKeys_{eng::Key::P};
};

} // namespace app
