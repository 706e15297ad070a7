// SPDX-License-Identifier: MIT
// Reads one video's pictures in order as 32-bit colour (blue, green, red, alpha bytes), on the
// calling thread: FFmpeg demuxes the video
// stream (any sound is skipped), decodes it and scales it down to a size limit. Web addresses
// go only over https with the server's certificate checked; a local file only as a file. Any
// read that blocks longer than the stall limit, or once the stop test says so, gives up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace eng {

class FfmpegDecoder {
public:
    struct Options {
        double stallSeconds = 10;             // one read blocking this long gives up (a stalled server)
        int maxWidth = 1280, maxHeight = 720; // larger pictures are scaled down to fit, shape kept
        std::string trustedCertificates;      // PEM file of the authorities https trusts; empty: the system's
        std::function<bool()> stopRequested;  // polled during blocking reads: true gives up at once
    };

    struct Picture {
        std::vector<std::uint8_t> pixels; // BGRA rows, pitch bytes apart; reused from call to call
        int width = 0, height = 0, pitch = 0;
        double time = 0;     // seconds from the first picture, growing on across loops
        double duration = 0; // seconds this picture stands
    };

    enum class Next { Picture, End, Error };

    // Null, with why set, when the address cannot be opened or holds no video it can decode.
    static std::unique_ptr<FfmpegDecoder> openUrl(const std::string& url, Options options, std::string& why);
    static std::unique_ptr<FfmpegDecoder> openFile(const std::filesystem::path& file, Options options,
                                                   std::string& why);
    ~FfmpegDecoder();
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    // Decodes the next picture into picture. At the end, loop starts over from the beginning
    // (times go on growing); without it, End. Error leaves the reason in error().
    Next next(Picture& picture, bool loop);
    const std::string& error() const { return error_; }

    // The size pictures come out at.
    int width() const { return outWidth_; }
    int height() const { return outHeight_; }

private:
    explicit FfmpegDecoder(Options options);
    bool open(const std::string& address, const std::string& protocols, bool network, std::string& why);
    bool fail(const std::string& what, int code);
    void convert(Picture& picture);
    bool rewind();
    static int interrupted(void* self);

    Options options_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int streamIndex_ = -1;
    int outWidth_ = 0, outHeight_ = 0;
    double timeBase_ = 0;      // seconds per timestamp unit of the video stream
    std::int64_t startTs_ = 0; // the stream's first timestamp
    double frameDuration_ = 1.0 / 30;
    double loopOffset_ = 0; // seconds added for the loops done so far
    double lastTime_ = -1;  // the newest picture's time within this loop
    int picturesThisLoop_ = 0;
    std::int64_t callStartedNs_ = 0; // when the blocking call in progress began (steady clock)
    bool stalled_ = false;           // a call blocked past the stall limit and was broken off
    std::string error_;
};

} // namespace eng
