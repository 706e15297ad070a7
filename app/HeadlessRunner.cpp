// SPDX-License-Identifier: MIT
#include "app/HeadlessRunner.h"

#include <memory>
#include <utility>

#include "app/OffscreenCanvas.h"
#include "app/StopSignals.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Net.h"
#include "engine/os/AssetRoot.h"

namespace app {

HeadlessRunner::HeadlessRunner(const Options& options, Script script, std::ostream* trace,
                               SceneRegistration registerScenes)
    : options_(options), script_(std::move(script)), trace_(trace), registerScenes_(std::move(registerScenes)),
      settings_(options.settings) {}

int HeadlessRunner::run() {
    StopSignals signals;
    // Made before the run and filled after it, so the engine never outlives what it draws with.
    std::unique_ptr<OffscreenCanvas> canvas;
    GameRun game(options_, script_, trace_, registerScenes_);
    game.setNet(eng::makeLazyNetBackend(game.engine().settings()));
    // Drawing is asked for, not assumed: a plain headless run needs no assets and loads no SDL.
    if (options_.render || options_.screenshotPath) {
        const auto assets = eng::findAssetRoot();
        if (!assets.empty()) eng::Log::info("assets from " + assets.string());
        canvas = OffscreenCanvas::make(options_.width, options_.height, assets);
        game.engine().setRenderer(&canvas->renderer());
    }
    const auto shotFrame = game.screenshotFrame();
    eng::VirtualClock clock(1.0f / static_cast<float>(options_.fps));
    while (game.framesRun() < game.lastFrame() && !StopSignals::received()) {
        // Downloads started in the last frame end before this one, so every run of a script
        // hands them over in the same frame, however fast the network.
        game.engine().net().settle();
        // The player's pause as the game asks for it (its pause button, the pause screen's
        // Resume): the frames go on, with the script's events, and no game time passes.
        if (const auto paused = game.takePauseAsk()) {
            eng::Log::info(*paused ? kPausedByPlayer : kPlayerGoesOn);
            game.engine().screen().pausedByPlayer = *paused;
            game.tellAskedPause(*paused ? eng::AppEvent::Pause : eng::AppEvent::Resume);
        }
        game.runFrame(clock.nextFrameTime());
        if (shotFrame && game.framesRun() == *shotFrame) canvas->save(*options_.screenshotPath);
        if (game.engine().quitRequested()) break;
    }
    settings_ = game.settings();
    framesRun_ = game.framesRun();
    game.finish();
    return StopSignals::exitCode();
}

} // namespace app
