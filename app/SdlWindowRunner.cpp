// SPDX-License-Identifier: MIT
// The window run with SDL, in the media module (app/WindowModule.h).
#include "app/WindowRunner.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/FirstFrameStartup.h"
#include "app/FullscreenSetting.h"
#include "app/Notifications.h"
#include "app/SdlCanvas.h"
#include "app/StopSignals.h"
#include "app/WindowEvents.h"
#include "app/WindowModule.h"
#include "engine/audio/LazyAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Net.h"
#include "engine/os/AssetRoot.h"
#include "engine/os/Platform.h"
#include "engine/render/FontChoice.h"
#include "engine/render/PictureCache.h"
#include "engine/render/SdlRenderer.h"
#include "engine/store/DataDirectory.h"
#include "engine/video/LazyVideoBackend.h"
#include "sdk/AppEvents.h"

namespace app {

namespace {

// Xlib ends the process when the connection to the X server breaks, and the run's final state
// and settings with it. With an exit handler of our own (libX11 1.7 and later) it returns
// instead, leaves the dead connection alone, and the frame loop ends the run in order. The
// exit handler is the display's own and is handed this watch, so what was lost is the run's.
// It is called once: Xlib marks the connection broken and its later calls on it return at
// once, so the dead connection, left to the process's end, does not reach the watch again.
// The watch outlives the window, the renderer and SDL's video, the last to use the display.
//
// Returning is only safe where SDL's calls on the display do not wait for an answer or an
// event: the frame loop's polls, waits and presents. Start-up is full of such waits (the
// window's map, the renderer's context), and Xlib answers them on a dead connection by
// looping for ever or handing back nothing to a caller that reads it. A loss before the loop
// has settled therefore ends the run from the handler itself: the run's end (its final state)
// is written and the process exits at once, without returning into SDL.
class DisplayWatch {
public:
    DisplayWatch() : mainThread_(std::this_thread::get_id()) {}
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    void watch(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        // SDL loaded libX11 for itself; this only finds it.
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!x11) return;
        using SetExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
        using SetErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
        auto setExit = reinterpret_cast<SetExitHandler>(dlsym(x11, "XSetIOErrorExitHandler"));
        auto setError = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
        if (setExit && setError) {
            // Xlib calls the error handler first, then the display's exit handler; the default
            // error handler ends the process itself. The error handler is the process's, for
            // every connection, and is handed nothing: it only returns.
            setError(onError);
            setExit(info.info.x11.display, onLost, this);
        } else
            eng::Log::info("this libX11 cannot outlive its display: losing it ends the game at once");
        dlclose(x11);
    }

    bool lost() const { return lost_; }

    // What ends the run when the display goes before the loop has settled.
    void endWith(std::function<void()> end) { end_ = std::move(end); }
    // The frame loop runs: from here a loss returns and the loop ends the run.
    void settled() { settled_ = true; }

private:
    static void onLost(Display*, void* watch) { static_cast<DisplayWatch*>(watch)->lose(); }
    static int onError(Display*) { return 0; }

    void lose() {
        lost_ = true;
        if (settled_ || std::this_thread::get_id() != mainThread_) return;
        try {
            if (end_)
                end_();
            else
                std::cerr << "archery: the display was lost as the window opened\n";
        } catch (const std::exception& e) {
            std::cerr << "archery: " << e.what() << "\n";
        }
        std::cerr.flush();
        std::_Exit(1);
    }

    const std::thread::id mainThread_;
    std::function<void()> end_;
    bool settled_ = false;
    std::atomic<bool> lost_ = false; // another thread's connection may be the first to break
};

constexpr char kDisplayLost[] = "the display was lost: the game ends with its state saved";

using Steady = std::chrono::steady_clock;

constexpr int kFallbackRefresh = 120;    // frames a second when the display does not say
constexpr Uint32 kSuspendedWaitMs = 100; // how often a minimised window looks for a signal

// SDL's video for the length of a run.
class SdlVideo {
public:
    SdlVideo(bool mouseActsAsFinger, const DisplayWatch& display) : display_(display) {
        // Our own signal handling ends the run between frames with the final state written.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_APP_NAME, "Archery");
        // The game says when the display must stay awake (Screen::keepAwake).
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, mouseActsAsFinger ? "1" : "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            throw WindowError(std::string("no window could be opened: ") + SDL_GetError());
        // With no display that answers, SDL falls back to drawing off screen: a window nobody
        // sees, which would play on at full speed. Only asked for by name is it a window.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        if (unseen && !(asked && *asked)) {
            SDL_Quit();
            throw WindowError("no window could be opened: no display answers (DISPLAY, WAYLAND_DISPLAY)");
        }
        // SDL 2.26 unloads libdbus at SDL_Quit without shutting it down, which leak checkers
        // report as leaks of its still-open connection; keeping it mapped to the end avoids that.
        dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    // A lost display cannot take its windows down (SDL would wait for its answer forever), so
    // they are left to the process's end, which comes next.
    ~SdlVideo() {
        if (!display_.lost()) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

private:
    const DisplayWatch& display_;
};

struct WindowCloser {
    const DisplayWatch* display;
    void operator()(SDL_Window* w) const {
        if (!display->lost()) SDL_DestroyWindow(w);
    }
};
struct RendererCloser {
    const DisplayWatch* display;
    void operator()(SDL_Renderer* r) const {
        if (!display->lost()) SDL_DestroyRenderer(r);
    }
};

// Vsync on an accelerated renderer where there is one; the software one otherwise.
std::unique_ptr<SDL_Renderer, RendererCloser> makeRenderer(SDL_Window* window, const DisplayWatch& display) {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) {
        eng::Log::warning(std::string("no accelerated drawing (") + SDL_GetError() + "); drawing in software");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) throw WindowError(std::string("the window cannot be drawn in: ") + SDL_GetError());
    return std::unique_ptr<SDL_Renderer, RendererCloser>(r, RendererCloser{&display});
}

// The shortest time a frame may take: one refresh of the window's display, so a window whose
// vsync does not hold it back (hidden, remote, virtual display) still does not spin a core.
Steady::duration frameInterval(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : kFallbackRefresh;
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(1.0 / hz));
}

WindowGeometry geometryOf(SDL_Window* window, SDL_Renderer* renderer) {
    WindowGeometry g;
    SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
    if (SDL_GetRendererOutputSize(renderer, &g.pixelWidth, &g.pixelHeight) != 0) {
        g.pixelWidth = g.windowWidth;
        g.pixelHeight = g.windowHeight;
    }
    return g;
}

bool isFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Whether the window is fullscreen afterwards.
bool setFullscreen(SDL_Window* window, bool fullscreen) {
    if (isFullscreen(window) == fullscreen) return fullscreen;
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        eng::Log::warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    return isFullscreen(window);
}

// The launcher's icon on the title bar and in the task switcher: beside the sprites in the
// source tree, or where the install put the desktop's icons (share/icons, next to share/archery).
void setWindowIcon(SDL_Window* window, const std::filesystem::path& assets) {
    const std::filesystem::path icon = "icons/hicolor/64x64/apps/archery.png";
    for (const auto& file : {assets / icon, assets / ".." / ".." / icon}) {
        std::error_code ec;
        if (assets.empty() || !std::filesystem::is_regular_file(file, ec)) continue;
        if (SDL_Surface* picture = IMG_Load(file.c_str())) {
            SDL_SetWindowIcon(window, picture);
            SDL_FreeSurface(picture);
            return;
        }
    }
}

// The window is made hidden and shown once the display is watched: showing it waits for the X
// server's answer, which a loss must not leave SDL waiting for.
std::unique_ptr<SDL_Window, WindowCloser> openWindow(const Options& options, DisplayWatch& display) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<SDL_Window, WindowCloser> window(SDL_CreateWindow("Archery", SDL_WINDOWPOS_CENTERED,
                                                                      SDL_WINDOWPOS_CENTERED, options.width,
                                                                      options.height, flags),
                                                     WindowCloser{&display});
    if (!window) throw WindowError(std::string("no window could be opened: ") + SDL_GetError());
    display.watch(window.get());
    SDL_ShowWindow(window.get());
    return window;
}

// The frames of a window run: each drawn and presented, paced to the display's refresh, none
// while the window is minimised or hidden.
class WindowLoop {
public:
    WindowLoop(const Options& options, GameRun& game, SDL_Window* window, SDL_Renderer* renderer, DisplayWatch& display,
               FirstFrameStartup& startup)
        : options_(options), game_(game), engine_(game.engine()), window_(window), renderer_(renderer),
          display_(display), startup_(startup),
          lengthSet_(options.frames > 0 || options.scriptPath || options.screenshotPath),
          shotFrame_(game.screenshotFrame()), interval_(frameInterval(window)), fullscreen_(engine_.store()) {
        // The window opened before the settings were read: the player's fullscreen comes now.
        if (fullscreen_.atStart(options.fullscreen)) setFullscreen(window_, true);
        // The game's rumbles reach the pads, and are still told to whoever records the run.
        traceRumble_ = engine_.platform().onRumble;
        engine_.platform().onRumble = [this](float strength, float seconds) {
            if (traceRumble_) traceRumble_(strength, seconds);
            const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
            for (SDL_GameController* pad : pads_)
                SDL_GameControllerRumble(pad, level, level, static_cast<Uint32>(seconds * 1000));
        };
    }
    ~WindowLoop() {
        engine_.platform().onRumble = traceRumble_;
        for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
    }
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // Until the game quits, the window closes, a signal arrives or the run's length is reached.
    void run() {
        while (!quit_ && !StopSignals::received() && !display_.lost()) {
            const Steady::time_point start = Steady::now();
            const bool wasSuspended = events_.suspended() && !events_.hiddenBeforeFirstFrame();
            pumpEvents();
            if (quit_ || display_.lost()) break;
            if (events_.hiddenBeforeFirstFrame()) {
                // Mapped and not yet on screen: the first frame waits for the window.
                SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
                continue;
            }
            if (events_.suspended()) {
                // One still frame lets the game hear the pause (its sound stops there) and
                // whether the player paused it, which the game shows; then none run until the
                // game goes on, but for a still frame of the same scene each time the system
                // asks for the window's picture again (exposed, resized, fullscreen) and, while
                // the player's pause is shown, each time input comes (its buttons answer).
                const bool shown = events_.playerPaused();
                if (!wasSuspended || shown != pausedShown_) {
                    eng::Log::info(shown ? kPausedByPlayer : "the window is minimised or hidden: the game pauses");
                    pausedShown_ = shown;
                    engine_.screen().pausedByPlayer = shown;
                    frame(0, shown);
                } else if ((redrawAsked_ || inputCame_) && shown && !events_.hidden()) {
                    // Drawn again, and the input of the pause handled: the pause screen's buttons.
                    frame(0, true);
                } else {
                    SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
                }
                continue;
            }
            if (wasSuspended) {
                eng::Log::info(pausedShown_ ? kPlayerGoesOn : "the window is back: the game resumes");
                pausedShown_ = false;
                engine_.screen().pausedByPlayer = false;
                // The time spent away is not game time.
                clock_.nextFrameTime();
            }
            frame(clock_.nextFrameTime(), true);
            std::this_thread::sleep_until(start + interval_);
        }
    }

private:
    // The window's events of this frame, handed to the engine as input and app events.
    void pumpEvents() {
        redrawAsked_ = inputCame_ = false;
        WindowGeometry g = geometryOf(window_, renderer_);
        events_.setPauseKeys(engine_.screen().pauseKeys);
        for (SDL_Event e; SDL_PollEvent(&e);) {
            const WindowAction a = events_.translate(e, g);
            if (a.input) engine_.queueInput(*a.input);
            for (const eng::InputEvent& pad : a.padInput) engine_.queueInput(pad);
            inputCame_ = inputCame_ || a.input || !a.padInput.empty();
            if (a.padAdded) openPad(*a.padAdded);
            if (a.padRemoved) closePad(*a.padRemoved);
            if (a.app) engine_.queueAppEvent(*a.app);
            if (a.toggleFullscreen)
                fullscreen_.switched(engine_.store(), setFullscreen(window_, !isFullscreen(window_)));
            redrawAsked_ = redrawAsked_ || a.redraw;
            quit_ = quit_ || a.quit;
            if (e.type == SDL_WINDOWEVENT) {
                g = geometryOf(window_, renderer_);
                if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) interval_ = frameInterval(window_);
            }
        }
        // The game's own ask, from the frame before, is taken as the pause key would be.
        if (const auto paused = game_.takePauseAsk())
            if (const auto app = events_.askPlayerPause(*paused).app) game_.tellAskedPause(*app);
    }

    // Pads plugged in (at the start too: SDL tells of those already there) and pulled out.
    void openPad(int deviceIndex) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
            pads_.push_back(pad);
            eng::Log::info(std::string("gamepad: ") +
                           (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
        }
    }
    void closePad(SDL_JoystickID id) {
        std::erase_if(pads_, [id](SDL_GameController* pad) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) != id) return false;
            SDL_GameControllerClose(pad);
            eng::Log::info("gamepad: removed");
            return true;
        });
    }

    // One frame of the game, drawn; `show` puts it on screen (not while minimised).
    void frame(float dt, bool show) {
        const WindowGeometry g = geometryOf(window_, renderer_);
        engine_.screen().width = g.pixelWidth;
        engine_.screen().height = g.pixelHeight;
        game_.runFrame(dt);
        // The player's fullscreen switch, turned in this frame.
        if (const auto fullscreen = fullscreen_.follow(engine_.store())) setFullscreen(window_, *fullscreen);
        if (shotFrame_ && game_.framesRun() == *shotFrame_) saveFrame(renderer_, *options_.screenshotPath);
        if (show) {
            SDL_RenderPresent(renderer_);
            startup_.framePresented();
            events_.firstFrameShown();
            display_.settled();
        }
        startup_.frameDone();
        followKeepAwake();
        if (engine_.quitRequested() || (lengthSet_ && game_.framesRun() >= game_.lastFrame())) quit_ = true;
    }

    // The display stays awake while the game asks for it (Screen::keepAwake).
    void followKeepAwake() {
        if (engine_.screen().keepAwake == keepAwake_) return;
        keepAwake_ = engine_.screen().keepAwake;
        if (keepAwake_)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

    const Options& options_;
    GameRun& game_;
    eng::Engine& engine_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    DisplayWatch& display_;
    FirstFrameStartup& startup_;
    const bool lengthSet_;
    const std::optional<std::uint64_t> shotFrame_;
    Steady::duration interval_;
    WindowEvents events_;
    eng::RealClock clock_;
    bool pausedShown_ = false; // the still frame shown is of the player's pause
    bool redrawAsked_ = false; // this frame's events asked for the window's picture again
    bool inputCame_ = false;   // this frame's events hold input for the game
    bool keepAwake_ = false;
    bool quit_ = false;
    std::vector<SDL_GameController*> pads_;
    std::function<void(float, float)> traceRumble_;
    FullscreenSetting fullscreen_;
};

} // namespace

int runSdlWindow(const Options& options, const Script& script, std::ostream* trace,
                 const SceneRegistration& registerScenes) {
    StopSignals signals;
    DisplayWatch display;
    // The font of the last start, or fontconfig's answer, which takes a while: it comes while
    // SDL opens the window.
    const auto cacheFolder = eng::defaultCacheDirectory("archery");
    eng::FontChoice font(cacheFolder ? *cacheFolder / "font" : std::filesystem::path());
    SdlVideo video(options.touch, display);
    const auto window = openWindow(options, display);

    // From here the run's log sink is in place, so what the window finds goes into the trace.
    // Both renderers are declared after the run, so they go before the engine, the game's first.
    GameRun game(options, script, trace, registerScenes);
    eng::Engine& engine = game.engine();
    display.endWith([&] {
        engine.setRenderer(nullptr);
        eng::Log::error(kDisplayLost);
        game.finish();
    });
    // The player closes ads in the window; scripts may still ask for self-acting ones.
    engine.settings().try_emplace("ads.self_acting", "0");
    // Push messages come from the desktop's UnifiedPush distributor; headless runs script them.
    engine.settings().try_emplace("push.backend", "desktop");
    // What the first frame does not need waits until it is on screen.
    engine.screen().firstFrameShown = false;
    // Work on the game's worker threads is never waited for: the frame goes on meanwhile.
    engine.screen().waitsForWorkers = false;
    game.setPlatform(eng::makeDesktopPlatform(engine.settings()));
    game.setNet(eng::makeLazyNetBackend(engine.settings()));
    // App events go to the local file (headless runs keep the scripted layer, which writes none).
    sdk::AppEvents::use(engine, sdk::makeDesktopAppEvents(engine.dataDirectory()));
    // A player's reminders go through the desktop; its worker starts loading the badge now.
    sdk::LocalNotifications::managerOf(engine).useImplementation(
        std::make_unique<sdk::DesktopNotifications>(desktopNotificationsConfig(engine.dataDirectory())));
    const auto sdlRenderer = makeRenderer(window.get(), display);
    const auto assets = eng::findAssetRoot();
    if (!assets.empty()) eng::Log::info("assets from " + assets.string());
    setWindowIcon(window.get(), assets);
    // The pictures of the last start's window size, kept for the first frame of this one.
    eng::PictureCache pictures(cacheFolder ? *cacheFolder / "pictures" : std::filesystem::path());
    const auto renderer = std::make_unique<eng::SdlRenderer>(sdlRenderer.get(), assets, font.font());
    renderer->usePictureCache(&pictures);
    engine.setRenderer(renderer.get());
    auto sound = std::make_unique<eng::LazyAudioBackend>();
    eng::LazyAudioBackend& lateSound = *sound;
    engine.setAudio(std::move(sound));
    engine.setVideo(eng::makeLazyFfmpegVideoBackend(engine, assets));

    FirstFrameStartup startup(engine, *renderer, lateSound, assets, pictures, font);
    WindowLoop(options, game, window.get(), sdlRenderer.get(), display, startup).run();

    engine.setRenderer(nullptr);
    if (display.lost()) eng::Log::error(kDisplayLost);
    game.finish();
    return display.lost() ? 1 : StopSignals::exitCode();
}

} // namespace app
