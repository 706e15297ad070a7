// SPDX-License-Identifier: MIT
// What a window's start leaves until its first frame is on screen, so the player sees the game
// sooner: the start-up line launch tools and benchmarks wait for, then the sound, the gamepads,
// the check of the kept font, and the pictures and font kept for the next start.
#pragma once

#include <filesystem>

namespace eng {
class Engine;
class FontChoice;
class LazyAudioBackend;
class PictureCache;
class SdlRenderer;
} // namespace eng

namespace app {

class FirstFrameStartup {
public:
    FirstFrameStartup(eng::Engine& engine, const eng::SdlRenderer& drawing, eng::LazyAudioBackend& sound,
                      std::filesystem::path assets, eng::PictureCache& pictures, eng::FontChoice& font);
    FirstFrameStartup(const FirstFrameStartup&) = delete;
    FirstFrameStartup& operator=(const FirstFrameStartup&) = delete;

    // A frame was put on screen: the first one ends the start-up and sets off what waited for it.
    void framePresented();
    // After every frame, shown or not: the sound joins once loaded, and from the first frame on
    // screen one picture a frame and the font's answer go to the cache.
    void frameDone();

private:
    eng::Engine& engine_;
    const eng::SdlRenderer& drawing_;
    eng::LazyAudioBackend& sound_;
    const std::filesystem::path assets_;
    eng::PictureCache& pictures_;
    eng::FontChoice& font_;
    bool presented_ = false;
};

} // namespace app
