// SPDX-License-Identifier: MIT
#include "app/WindowEvents.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace app {

namespace {

using Kind = eng::InputEvent::Kind;

// The centre of the window unit under the pointer, in backbuffer pixels from the bottom-left.
eng::Vec2 pointerPixels(int x, int y, const WindowGeometry& g) {
    // A window reported with zero width or height divides by 1 instead of 0. The ratio is above 1
    // on high-density displays: 800 units over 1600 pixels gives 2.
    const float sx = static_cast<float>(g.pixelWidth) / static_cast<float>(std::max(g.windowWidth, 1));
    const float sy = static_cast<float>(g.pixelHeight) / static_cast<float>(std::max(g.windowHeight, 1));
    // SDL counts rows from the top, so y is flipped, and the half unit moves the point from the
    // unit's edge to its centre. With a window 100 units high and 200 pixels behind it, row 0
    // gives (100 - 0.5) * 2 = 199 and row 99 gives (1 - 0.5) * 2 = 1.
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(g.windowHeight - y) - 0.5f) * sy};
}

// SDL gives finger positions as fractions of the window, 0 to 1 from the top-left, so only the
// pixel size and the flip are needed: y = 0.25 on 200 pixels gives 150.
eng::Vec2 touchPixels(float x, float y, const WindowGeometry& g) {
    return {x * static_cast<float>(g.pixelWidth), (1.0f - y) * static_cast<float>(g.pixelHeight)};
}

eng::InputEvent inputAt(Kind kind, eng::Vec2 position) {
    eng::InputEvent e;
    e.kind = kind;
    e.position = position;
    return e;
}

bool isBackKey(SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_AC_BACK; }

// The game's own keys for aiming, drawing and the menus; none for the rest.
std::optional<eng::Key> gameKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_UP: return eng::Key::Up;
    case SDLK_DOWN: return eng::Key::Down;
    case SDLK_LEFT: return eng::Key::Left;
    case SDLK_RIGHT: return eng::Key::Right;
    case SDLK_w: return eng::Key::W;
    case SDLK_s: return eng::Key::S;
    case SDLK_SPACE: return eng::Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return eng::Key::Return;
    case SDLK_TAB: return eng::Key::Tab;
    // Not an answer yet: letters and digits without a case of their own go on to the range test
    // below.
    default: break;
    }
    // The letters and digits, which a player may bind to the game's actions, by their names.
    if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9))
        return eng::keyNamed(std::string_view(std::string(1, static_cast<char>(key))));
    return std::nullopt;
}

} // namespace

bool WindowEvents::isPauseKey(std::optional<eng::Key> key) const {
    // A key the game has no name for arrives empty and never matches.
    return key && std::find(pauseKeys_.begin(), pauseKeys_.end(), *key) != pauseKeys_.end();
}

// Looks for the finger's own slot before a free one, so a finger keeps its number while it is
// down. Only a press may claim; a move or lift of an unknown finger gets -1. With fingers 0 and 1
// down, lifting 0 leaves the other as 1, and the next press becomes 0.
int WindowEvents::fingerSlot(SDL_TouchID device, SDL_FingerID finger, bool claim) {
    // Finger ids are told apart per touch device, so the device is part of the identity.
    const std::pair id{device, finger};
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == id) return static_cast<int>(i);
    if (!claim) return -1;
    auto free = std::find(fingers_.begin(), fingers_.end(), std::nullopt);
    // Growing the vector can invalidate iterators, so the one insert returns is used from here on.
    if (free == fingers_.end()) free = fingers_.insert(fingers_.end(), std::nullopt);
    *free = id;
    return static_cast<int>(free - fingers_.begin());
}

// Works on a change already made: the caller reads gamePaused() first, changes the flags, then
// calls this.
void WindowEvents::tellPause(WindowAction& action, bool pausedBefore) const {
    if (gamePaused() != pausedBefore) action.app = pausedBefore ? eng::AppEvent::Resume : eng::AppEvent::Pause;
}

void WindowEvents::togglePlayerPause(WindowAction& action) {
    // The player's own pause; a minimised window is paused already.
    const bool pausedBefore = gamePaused();
    // Minimising and the player's pause overlap: toggled while a heard hide lasts, gamePaused()
    // stays true and no event goes out. The flag still decides whether the game resumes when the
    // window comes back.
    playerPaused_ = !playerPaused_;
    tellPause(action, pausedBefore);
}

// Asking for the state already in force returns an empty action, so repeated requests are
// harmless.
WindowAction WindowEvents::askPlayerPause(bool paused) {
    WindowAction action;
    if (paused != playerPaused_) togglePlayerPause(action);
    return action;
}

void WindowEvents::takePad(WindowAction& action, PadAction pad) {
    action.padInput.insert(action.padInput.end(), pad.input.begin(), pad.input.end());
    if (pad.togglePause) togglePlayerPause(action);
}

// Turns one event into one action, which stays empty when the event means nothing here. Fingers,
// pad and pause state are carried from call to call, so events must come in the order SDL gave
// them.
WindowAction WindowEvents::translate(const SDL_Event& event, const WindowGeometry& geometry) {
    WindowAction action;
    switch (event.type) {
    case SDL_QUIT: action.quit = true; break;

    // The mouse that SDL makes up from a finger would press twice: the finger itself comes as touch.
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
            action.input = inputAt(event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp,
                                   pointerPixels(event.button.x, event.button.y, geometry));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            action.input = inputAt(Kind::MouseMove, pointerPixels(event.motion.x, event.motion.y, geometry));
        break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& t = event.tfinger;
        const int slot = fingerSlot(t.touchId, t.fingerId, event.type == SDL_FINGERDOWN);
        if (slot < 0) break; // a finger that went down before the window saw it
        eng::InputEvent e = inputAt(Kind::Touch, touchPixels(t.x, t.y, geometry));
        e.fingerId = slot;
        e.phase = event.type == SDL_FINGERDOWN ? eng::TouchPhase::Began
                  : event.type == SDL_FINGERUP ? eng::TouchPhase::Ended
                                               : eng::TouchPhase::Moved;
        // The slot is emptied after the event took its number, so the lift still names its finger.
        // It is reset, not erased, because erasing would renumber the fingers after it.
        if (event.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(slot)].reset();
        action.input = e;
        break;
    }

    // Held keys repeat; the back key and the fullscreen switch act once a press.
    case SDL_KEYDOWN: {
        if (event.key.repeat) break;
        const SDL_Keycode key = event.key.keysym.sym;
        const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
        if (isBackKey(key))
            action.input = inputAt(Kind::BackDown, {});
        else if (key == SDLK_F11 || (enter && (event.key.keysym.mod & KMOD_ALT)))
            action.toggleFullscreen = action.redraw = true;
        else if (key == SDLK_PAUSE || isPauseKey(gameKey(key)))
            togglePlayerPause(action);
        else if (const auto k = gameKey(key)) {
            action.input = inputAt(Kind::KeyDown, {});
            action.input->key = *k;
        }
        break;
    }
    case SDL_KEYUP:
        if (isBackKey(event.key.keysym.sym)) {
            // A pause key's release is dropped below just as its press was, so the game doesn't
            // see a release without a press.
            action.input = inputAt(Kind::BackUp, {});
        } else if (const auto k = gameKey(event.key.keysym.sym); k && !isPauseKey(k)) {
            action.input = inputAt(Kind::KeyUp, {});
            action.input->key = *k;
        }
        break;

    // SDL's `which` is a device index when a pad is added but an instance id when one is removed;
    // the two are not interchangeable.
    case SDL_CONTROLLERDEVICEADDED: action.padAdded = event.cdevice.which; break;
    case SDL_CONTROLLERDEVICEREMOVED:
        action.padRemoved = event.cdevice.which;
        takePad(action, pad_.removed());
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: takePad(action, pad_.button(PadButton::A, down)); break;
        case SDL_CONTROLLER_BUTTON_B: takePad(action, pad_.button(PadButton::B, down)); break;
        case SDL_CONTROLLER_BUTTON_START: takePad(action, pad_.button(PadButton::Start, down)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: takePad(action, pad_.button(PadButton::DpUp, down)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: takePad(action, pad_.button(PadButton::DpDown, down)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: takePad(action, pad_.button(PadButton::DpLeft, down)); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: takePad(action, pad_.button(PadButton::DpRight, down)); break;
        default: break;
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // SDL's axis values run from -32768 to 32767, so the scaled value can fall a hair below
        // -1.
        const float value = static_cast<float>(event.caxis.value) / 32767.0f;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) takePad(action, pad_.axis(PadAxis::LeftY, value));
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            takePad(action, pad_.axis(PadAxis::TriggerRight, value));
        break;
    }

    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            action.app = eng::AppEvent::Focus;
            action.redraw = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            action.app = eng::AppEvent::Blur;
            action.redraw = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: action.redraw = true; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: {
            const bool pausedBefore = gamePaused();
            // Hidden and minimised can both arrive for one disappearance, and only the first
            // decides whether the game hears of it. Otherwise a minimise after the first frame
            // would turn a hide from before it into a pause.
            if (!suspended_) hiddenAtStart_ = !firstFrameShown_;
            suspended_ = true;
            tellPause(action, pausedBefore);
            break;
        }
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: {
            // Back on screen; still paused when the player paused it.
            const bool pausedBefore = gamePaused();
            // Both flags are cleared before the comparison. After a hide at the start,
            // gamePaused() was false and stays false, so no resume is sent; maximising a visible
            // window likewise changes nothing.
            suspended_ = false;
            hiddenAtStart_ = false;
            tellPause(action, pausedBefore);
            break;
        }
        default: break;
        }
        break;
    default: break;
    }
    return action;
}

} // namespace app
