// SPDX-License-Identifier: MIT
#include "engine/video/VideoPlayer.h"

#include <utility>

#include "engine/core/Engine.h"

namespace eng {

namespace {

// Ties a player component to at most one backend stream, where stream_.id 0 means none. Prepare()
// compares what the fields ask for with what was opened and calls open() when they differ; Play()
// builds on that and asks the backend to start. Stop() closes the stream, and onFrame() passes
// changed options on.
int nextTextureId = 1; // main thread only, like every component

} // namespace

VideoPlayer::TextureId::TextureId() : value(nextTextureId++) {}

// A track that was not set counts as not muted.
bool VideoPlayer::GetDirectAudioMute(int track) const {
    const auto it = muted_.find(track);
    return it != muted_.end() && it->second;
}

std::string VideoPlayer::texture() const { return "video:" + std::to_string(textureId_.value); }

// The prefix keeps a url and a clip with the same text apart; empty means there is nothing to
// play.
std::string VideoPlayer::wanted() const {
    if (source == VideoSource::Url) return url.empty() ? std::string() : "url:" + url;
    return clip && !clip->name.empty() ? "clip:" + clip->name : std::string();
}

VideoStreamOptions VideoPlayer::options() const { return {isLooping, aspectRatio == VideoAspectRatio::FitInside}; }

VideoStreamState VideoPlayer::state() const {
    return stream_.id == 0 ? VideoStreamState::Closed : engine().video().state(stream_.id);
}

// what is taken by value because Play() passes stream_.opened, which Stop() clears.
void VideoPlayer::open(std::string what) {
    Stop();
    VideoRequest request;
    request.kind = source == VideoSource::Url ? VideoRequest::Kind::Url : VideoRequest::Kind::Clip;
    request.address = source == VideoSource::Url ? url : clip->name;
    request.texture = texture();
    request.options = options();
    stream_.id = engine().video().open(request);
    stream_.opened = stream_.id != 0 ? std::move(what) : std::string();
    stream_.options = request.options;
}

void VideoPlayer::Prepare() {
    if (!isActiveAndEnabled()) return;
    const std::string what = wanted();
    if (what.empty()) {
        Stop();
        return;
    }
    // The same source keeps its stream, so preparing again does not lose the position.
    if (stream_.id == 0 || what != stream_.opened) open(what);
}

bool VideoPlayer::isPrepared() const {
    const VideoStreamState s = state();
    return s == VideoStreamState::Ready || s == VideoStreamState::Playing || s == VideoStreamState::Ended;
}

void VideoPlayer::Play() {
    Prepare();
    if (stream_.id == 0) return;
    const VideoStreamState s = state();
    // The backend's play() does not revive a stream in these states, so playing again takes a new
    // one from the start.
    if (s == VideoStreamState::Ended || s == VideoStreamState::Failed || s == VideoStreamState::Closed)
        open(stream_.opened);
    if (stream_.id == 0) return;
    engine().video().play(stream_.id);
    // Set after any reopening, since Stop() inside open() resets it.
    stream_.playRequested = true;
}

void VideoPlayer::Stop() {
    if (stream_.id == 0) return;
    engine().video().close(stream_.id);
    stream_.id = 0;
    stream_.opened.clear();
    stream_.playRequested = false;
}

bool VideoPlayer::isPlaying() const {
    const VideoStreamState s = state();
    // A stream still preparing counts as playing once Play() has been called.
    return stream_.playRequested && (s == VideoStreamState::Preparing || s == VideoStreamState::Playing);
}

void VideoPlayer::onEnabled() {
    if (playOnAwake) Play();
}

void VideoPlayer::onFrame() {
    if (stream_.id == 0) return;
    const VideoStreamOptions now = options();
    // Changes go to the running stream, which plays on without being reopened.
    if (now == stream_.options) return;
    stream_.options = now;
    engine().video().configure(stream_.id, now);
}

} // namespace eng
