// SPDX-License-Identifier: MIT
// Video through FFmpeg: each stream decodes on a worker thread of its own, which hands BGRA
// pictures to the main thread through a queue of a few pictures (it waits while the queue is
// full). The main thread shows each picture when the stream's clock, moved on by game time,
// reaches its time, and holds the clock while the worker has nothing new (a slow network).
// Clips are files in <assetRoot>/video; web addresses are https only.
//
// Closing a stream never waits: its worker is told to stop (a blocking read gives up) and is
// joined once it has, at a later advance() or at destruction.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/video/FfmpegDecoder.h"
#include "engine/video/VideoBackend.h"

namespace eng {

class FfmpegVideoBackend final : public VideoBackend {
public:
    static constexpr std::size_t kQueuedPictures = 3; // decoded ahead of the one shown

    struct Options {
        std::filesystem::path assetRoot; // clips are <assetRoot>/video/<name>
        FfmpegDecoder::Options decoding; // stall limit, size limit, trusted certificates
        double quitWaitSeconds = 2;      // how long destruction waits for workers in a blocking call
    };

    explicit FfmpegVideoBackend(std::filesystem::path assetRoot);
    explicit FfmpegVideoBackend(Options options);
    // Stops every worker; one still stuck after quitWaitSeconds (a name lookup FFmpeg cannot
    // break off) is left to end on its own, with one log line, so that quitting is not held up.
    ~FfmpegVideoBackend() override;
    FfmpegVideoBackend(const FfmpegVideoBackend&) = delete;
    FfmpegVideoBackend& operator=(const FfmpegVideoBackend&) = delete;

    int open(const VideoRequest& request) override;
    void close(int stream) override;
    void configure(int stream, const VideoStreamOptions& options) override;
    void play(int stream) override;
    VideoStreamState state(int stream) const override;
    const VideoFrame* frame(std::string_view texture) const override;
    // Takes in the pictures now due; logs streams that failed since the last call.
    void advance(float dt) override;

    // Worker threads not yet joined: those of open streams and of closed ones still stopping.
    std::size_t workers() const { return streams_.size() + stopping_.size(); }

private:
    struct Shared; // between a stream's worker and the main thread

    // The main thread's side of a stream.
    struct Stream {
        std::shared_ptr<Shared> shared;
        std::string texture;
        std::string address; // for log lines
        VideoStreamOptions options;
        bool playing = false;
        VideoStreamState state = VideoStreamState::Preparing;
        double clock = 0; // seconds into the stream
        FfmpegDecoder::Picture shown;
        VideoFrame frame;
    };

    // A stream's worker: decodes pictures into the shared queue until stopped or done.
    static void decode(std::shared_ptr<Shared> shared, bool url, std::string address, std::filesystem::path file,
                       FfmpegDecoder::Options decoding);
    void take(Stream& stream, float dt);
    void show(Stream& stream, FfmpegDecoder::Picture&& picture);
    void reap();

    Options options_;
    std::map<int, Stream> streams_;
    std::vector<std::shared_ptr<Shared>> stopping_;
    int nextId_ = 1;
    std::uint64_t nextSerial_ = 1;
};

} // namespace eng
