// SPDX-License-Identifier: MIT
// Plays a video clip or a web address into a texture that a RawImage shows by name. Decoding
// happens in the engine's video backend; this component holds what to play and how. The video
// stops (its decoding ends) when the component is disabled, its object deactivated or removed.
// A copy of a player plays nothing and has a texture of its own. Sound is never played.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/video/VideoBackend.h"
#include "engine/video/VideoClip.h"

namespace eng {

// How the picture fills the RawImage's rectangle.
enum class VideoAspectRatio {
    FitInside, // all of it, as large as fits, centred (bars where the shapes differ)
    Stretch,   // over the whole rectangle, whatever its shape
};
// Where the video's sound would go; kept for the game to set, never played.
enum class VideoAudioOutputMode { None, Direct };
// What the player plays: url, or clip.
enum class VideoSource { Url, Clip };

class VideoPlayer : public ComponentOf<VideoPlayer> {
public:
    using VideoAspectRatio = ::eng::VideoAspectRatio;
    using VideoAudioOutputMode = ::eng::VideoAudioOutputMode;
    using VideoSource = ::eng::VideoSource;

    bool playOnAwake = false;                                   // Play() each time the component becomes enabled
    bool isLooping = false;                                     // start over at the end; read while playing too
    VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside; // read while playing too
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    VideoSource source = VideoSource::Clip;
    std::string url;   // played when source is Url: https only
    VideoClipRef clip; // played when source is Clip

    // Kept per track for the game to read back; no sound is played either way.
    void SetDirectAudioMute(int track, bool mute) { muted_[track] = mute; }
    bool GetDirectAudioMute(int track) const;

    // Starts getting the video ready: a stream opens and decodes its first picture (over the
    // coming frames; never waits). Preparing the same source again does nothing; a changed
    // source (kind, url or clip) ends the old stream and prepares the new one, not playing.
    // Nothing happens without a url or clip, or on a player that is not active and enabled.
    void Prepare();
    // The first picture is in (it shows in the texture); stays so after the end, until Stop().
    bool isPrepared() const;
    // Prepares when needed and plays as soon as prepared; after the end, or after a failure,
    // starts over from a new stream.
    void Play();
    // Ends the stream: its decoding stops and the texture shows nothing until played again.
    void Stop();
    // From Play() until Stop(), the end of a video that does not loop, or a failure; true
    // while still preparing for it.
    bool isPlaying() const;
    // The name a RawImage's texture takes to show this player's current picture.
    std::string texture() const;

    void onEnabled() override;
    void onDisabled() override { Stop(); }
    void onRemoved() override { Stop(); }
    // Hands isLooping and aspectRatio changes to the stream.
    void onFrame() override;

private:
    // What was opened, to tell a changed source; empty when there is nothing to open.
    std::string wanted() const;
    VideoStreamOptions options() const;
    VideoStreamState state() const;
    void open(std::string what);

    // The backend stream; a copied player owns none.
    struct Stream {
        int id = 0;
        std::string opened;
        VideoStreamOptions options;
        bool playRequested = false;
        Stream() = default;
        Stream(const Stream&) {}
        Stream& operator=(const Stream&) = delete;
    };
    // A number no other player has, copies included: the texture's name.
    struct TextureId {
        int value;
        TextureId();
        TextureId(const TextureId&) : TextureId() {}
        TextureId& operator=(const TextureId&) = delete;
    };

    Stream stream_;
    TextureId textureId_;
    std::map<int, bool> muted_;
};

} // namespace eng
