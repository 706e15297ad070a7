// SPDX-License-Identifier: MIT
#include "engine/audio/LazyAudioBackend.h"

#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/audio/SoundModule.h"
#include "engine/core/Log.h"
#include "engine/os/Modules.h"

// Set when the process links the sound module's objects in (tests, benchmarks).
extern "C" decltype(archery_open_sound) archery_open_sound __attribute__((weak));

namespace eng {

// The silent backend exists from the start, so play() works before anything is attached.
LazyAudioBackend::LazyAudioBackend() : silent_(makeNullAudioBackend()) {}

void LazyAudioBackend::attach(std::unique_ptr<AudioBackend> real) {
    // Only the first call counts, and a null backend counts too.
    if (attached_) return;
    attached_ = true;
    real_ = std::move(real);
    if (!real_) return;
    // The pause is passed on before any loop starts, since pauseAll may have been called while
    // only the silent backend existed.
    real_->pauseAll(paused_);
    for (const auto& [voice, early] : earlyLoops_) {
        const auto silent = silentVoice_.find(voice);
        if (silent == silentVoice_.end() || !silent_->isPlaying(silent->second)) continue;
        // If the real backend gives 0, the voice stays in the silent one under the same id.
        if (const int id = real_->play(early.clip, early.volume, true)) {
            realVoice_[voice] = id;
            silent_->stop(silent->second);
            silentVoice_.erase(silent);
        }
    }
    earlyLoops_.clear();
}

void LazyAudioBackend::startLoading(std::filesystem::path assetRoot) {
    // A valid future means a load is already under way, so a second call does nothing.
    if (attached_ || loading_.valid()) return;
    assetRoot_ = std::move(assetRoot);
    // The worker captures nothing and hands back its result through the future, so it shares no
    // members with the game's thread. A future from std::async waits in its destructor, so
    // destroying this object during a load blocks until the load ends.
    loading_ = std::async(std::launch::async, [] {
        Loaded loaded;
        loaded.entry = reinterpret_cast<void*>(
            moduleEntry(&archery_open_sound, kSoundModuleFile, "archery_open_sound", loaded.why));
        return loaded;
    });
}

void LazyAudioBackend::attachLoaded() {
    // Waiting zero seconds only polls, so a frame is not held up by the load.
    if (attached_ || !loading_.valid() || loading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const Loaded loaded = loading_.get();
    if (!loaded.entry) {
        Log::warning("no sound: " + loaded.why);
        attach(nullptr);
        return;
    }
    auto* open = reinterpret_cast<decltype(&archery_open_sound)>(loaded.entry);
    const std::string& root = assetRoot_.native();
    void* opened = nullptr;
    ModuleError error;
    const int result = open(root.data(), root.size(), &opened, error.data(), error.size());
    // An unavailable device is not a fault: it goes on to attach with whatever was opened, which
    // starts as null.
    if (result != ARCHERY_MODULE_OK && result != ARCHERY_MODULE_UNAVAILABLE)
        rethrowModuleFault(error, "archery_open_sound");
    attach(takeFromModule<AudioBackend>(opened));
}

int LazyAudioBackend::play(const SoundClip& clip, float volume, bool loop) {
    // Voices that ended on their own are forgotten now and then, so a long game holds only
    // the few that may still sound.
    if (realVoice_.size() + silentVoice_.size() > 64) {
        // realVoice_ gets entries only once real_ is set, so real_ is not null here.
        std::erase_if(realVoice_, [&](const auto& v) { return !real_->isPlaying(v.second); });
        std::erase_if(silentVoice_, [&](const auto& v) { return !silent_->isPlaying(v.second); });
    }
    if (real_) {
        const int id = real_->play(clip, volume, loop);
        // A failed start uses up no id and returns 0, as the interface asks.
        if (id == 0) return 0;
        realVoice_[nextVoice_] = id;
        return nextVoice_++;
    }
    const int id = silent_->play(clip, volume, loop);
    silentVoice_[nextVoice_] = id;
    // The clip is copied for attach to start again; once attached, even to null, there is no
    // replay to prepare for.
    if (loop && !attached_) earlyLoops_[nextVoice_] = {clip, volume};
    return nextVoice_++;
}

void LazyAudioBackend::stop(int voice) {
    if (const auto r = realVoice_.find(voice); r != realVoice_.end()) {
        real_->stop(r->second);
        realVoice_.erase(r);
    }
    if (const auto s = silentVoice_.find(voice); s != silentVoice_.end()) {
        silent_->stop(s->second);
        silentVoice_.erase(s);
    }
    // Without this, the map would keep a stopped loop's clip until attach.
    earlyLoops_.erase(voice);
}

bool LazyAudioBackend::isPlaying(int voice) const {
    if (const auto r = realVoice_.find(voice); r != realVoice_.end()) return real_->isPlaying(r->second);
    const auto s = silentVoice_.find(voice);
    return s != silentVoice_.end() && silent_->isPlaying(s->second);
}

void LazyAudioBackend::setVolume(int voice, float volume) {
    if (const auto r = realVoice_.find(voice); r != realVoice_.end()) real_->setVolume(r->second, volume);
    // The silent backend ignores volume, so the change is kept here and attach starts the loop at
    // the latest one.
    if (const auto e = earlyLoops_.find(voice); e != earlyLoops_.end()) e->second.volume = volume;
}

void LazyAudioBackend::advance(float dt) {
    // Runs on after the attach, so short voices started earlier still reach their end.
    silent_->advance(dt);
    if (real_) real_->advance(dt);
}

void LazyAudioBackend::pauseAll(bool paused) {
    paused_ = paused;
    silent_->pauseAll(paused);
    if (real_) real_->pauseAll(paused);
}

} // namespace eng
