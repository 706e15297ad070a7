// SPDX-License-Identifier: MIT
// Where video players get their pictures: FFmpeg decoding on worker threads, or the null
// backend that only keeps time. Main thread only; no call waits for the network or a decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Engine;

// How a stream plays and shows; its player hands it over again whenever it changes.
struct VideoStreamOptions {
    bool loop = false;     // start over at the end
    bool fitInside = true; // drawn whole inside its rectangle (letterboxed), else stretched over it
    bool operator==(const VideoStreamOptions&) const = default;
};

// What to open: a web address, or a clip of the game's assets by file name.
struct VideoRequest {
    enum class Kind { Url, Clip };
    Kind kind = Kind::Clip;
    std::string address; // the url, or the clip's file name in <assets>/video
    std::string texture; // the name a RawImage shows this stream's pictures by
    VideoStreamOptions options;
};

enum class VideoStreamState {
    Closed,    // no such stream (closed, or never opened)
    Preparing, // opening, or waiting for its first picture
    Ready,     // prepared: the first picture is in, waiting for play()
    Playing,   // pictures follow the game clock
    Ended,     // a stream that does not loop showed its last picture, which stays
    Failed,    // cannot be played (unreachable, refused, not a video); logged once
};

// The picture a stream shows now, for the renderer to upload and draw.
struct VideoFrame {
    // 4 bytes a pixel in the order blue, green, red, alpha (SDL's BGRA32: what its software
    // renderer copies to the screen unconverted), rows pitch bytes apart.
    const std::uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0; // pixels, pixels, bytes
    std::uint64_t serial = 0;             // differs for every new picture the backend hands out
    double time = 0;                      // seconds into the stream, growing over loops
    bool fitInside = true;                // the stream's VideoStreamOptions::fitInside
};

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    // Starts preparing a stream; returns its id (0: nothing could be started). A second
    // stream of the same texture name takes the name over.
    virtual int open(const VideoRequest& request) = 0;
    // Ends the stream and stops its decoding; its texture shows nothing from now on.
    virtual void close(int stream) = 0;
    virtual void configure(int stream, const VideoStreamOptions& options) = 0;
    // Plays once prepared (at once when it is).
    virtual void play(int stream) = 0;
    virtual VideoStreamState state(int stream) const = 0;
    // The newest picture of the stream that shows under this texture name; null while there
    // is none. Valid until the next advance(), open() or close().
    virtual const VideoFrame* frame(std::string_view texture) const = 0;
    // Game time passed: playing streams move on by dt, picking up the pictures now due.
    virtual void advance(float dt) = 0;
};

// Decodes nothing and shows no pictures. A stream prepares after the run setting
// "video.null_prepare_frames" (default 3) frames, then plays until closed; an address that is
// unreachable never prepares: any url while the platform is offline, one that is not https,
// or one whose host contains an entry of "video.null_unreachable" (comma separated). Settings
// and the platform are read from engine at each open().
std::unique_ptr<VideoBackend> makeNullVideoBackend(Engine& engine);

} // namespace eng
