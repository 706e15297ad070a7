// SPDX-License-Identifier: MIT
#include "engine/video/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/net/Net.h"

namespace eng {

namespace {

// The demuxers a game video may be in: mp4 and its relatives, and webm/matroska. Anything
// else an address answers with (playlists that open further addresses, raw streams) is refused.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";

std::int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The size within the limits with the picture's shape: its own when it fits, else scaled down
// to even pixels.
void fitWithin(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight) {
    const double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    if (scale >= 1) {
        outWidth = width;
        outHeight = height;
        return;
    }
    outWidth = std::max(2, static_cast<int>(std::lround(width * scale / 2)) * 2);
    outHeight = std::max(2, static_cast<int>(std::lround(height * scale / 2)) * 2);
}

} // namespace

FfmpegDecoder::FfmpegDecoder(Options options) : options_(std::move(options)) {}

FfmpegDecoder::~FfmpegDecoder() {
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::openUrl(const std::string& url, Options options, std::string& why) {
    // The protocol list holds what https stands on, and FFmpeg would take any of them as the
    // outermost: tcp:// and tls:// would reach a server with no certificate checked, or one
    // checked without net.ca_file. So the address itself must be https before anything opens.
    if (!isHttpsAddress(url)) {
        why = "is not an https address";
        return nullptr;
    }
    // FFmpeg opens the authorities' file itself, and would wait on a FIFO for good or read
    // /dev/zero to its end: it is given only a regular file under the cap. Without it the
    // stream does not play (a test server's stream would not be trusted anyway).
    std::string wrong;
    if (!options.trustedCertificates.empty() &&
        !checkAuthorityFile(options.trustedCertificates, kMaxAuthorityFileBytes, wrong)) {
        why = "cannot be opened (net.ca_file '" + options.trustedCertificates + "' is not used: " + wrong + ")";
        return nullptr;
    }
    std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder(std::move(options)));
    // FFmpeg knows its schemes in lower case only; the downloads take any letter case.
    if (d->open("https" + url.substr(5), "https,tls,tcp", true, why)) return d;
    return nullptr;
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::openFile(const std::filesystem::path& file, Options options,
                                                       std::string& why) {
    std::unique_ptr<FfmpegDecoder> d(new FfmpegDecoder(std::move(options)));
    // "file:" keeps a path with a colon in it from reading as another protocol.
    if (!d->open("file:" + file.string(), "file", false, why)) return nullptr;
    return d;
}

int FfmpegDecoder::interrupted(void* self) {
    auto* d = static_cast<FfmpegDecoder*>(self);
    if (d->options_.stopRequested && d->options_.stopRequested()) return 1;
    const double blocked = static_cast<double>(steadyNs() - d->callStartedNs_) * 1e-9;
    if (d->callStartedNs_ != 0 && blocked > d->options_.stallSeconds) d->stalled_ = true;
    return d->stalled_ ? 1 : 0;
}

bool FfmpegDecoder::fail(const std::string& what, int code) {
    // A broken-off read surfaces as whatever error the protocol makes of it.
    if (stalled_)
        error_ = what + " (no answer for " + std::to_string(static_cast<int>(std::ceil(options_.stallSeconds))) + " s)";
    else
        error_ = what + " (" + describe(code) + ")";
    return false;
}

bool FfmpegDecoder::open(const std::string& address, const std::string& protocols, bool network, std::string& why) {
    const auto done = [&](bool ok) {
        if (!ok) why = error_;
        return ok;
    };
    format_ = avformat_alloc_context();
    if (!format_) return done(fail("out of memory", AVERROR(ENOMEM)));
    format_->interrupt_callback = {&FfmpegDecoder::interrupted, this};

    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "protocol_whitelist", protocols.c_str(), 0);
    av_dict_set(&settings, "format_whitelist", kFormats, 0);
    if (network) {
        // This FFmpeg trusts any certificate unless told to check it.
        av_dict_set(&settings, "tls_verify", "1", 0);
        // FFmpeg follows a redirect to http:// over the tcp the list holds for https, before
        // anything can look at it: a video is fetched from its own address only.
        av_dict_set(&settings, "max_redirects", "0", 0);
        if (!options_.trustedCertificates.empty())
            av_dict_set(&settings, "ca_file", options_.trustedCertificates.c_str(), 0);
    }
    callStartedNs_ = steadyNs();
    int rc = avformat_open_input(&format_, address.c_str(), nullptr, &settings);
    av_dict_free(&settings);
    if (rc < 0) return done(fail("cannot be opened", rc)); // the context is freed on failure
    callStartedNs_ = steadyNs();
    rc = avformat_find_stream_info(format_, nullptr);
    callStartedNs_ = 0;
    if (rc < 0) return done(fail("cannot be read", rc));

    const AVCodec* decoder = nullptr;
    streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (streamIndex_ < 0 || !decoder) return done(fail("holds no video this game can decode", streamIndex_));
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex_) format_->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format_->streams[streamIndex_];

    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!codec_ || !frame_ || !packet_) return done(fail("out of memory", AVERROR(ENOMEM)));
    if ((rc = avcodec_parameters_to_context(codec_, stream->codecpar)) < 0) return done(fail("cannot be decoded", rc));
    codec_->pkt_timebase = stream->time_base;
    if ((rc = avcodec_open2(codec_, decoder, nullptr)) < 0) return done(fail("cannot be decoded", rc));
    if (codec_->width <= 0 || codec_->height <= 0) return done(fail("has no picture size", AVERROR_INVALIDDATA));

    timeBase_ = av_q2d(stream->time_base);
    startTs_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const AVRational rate = av_guess_frame_rate(format_, stream, nullptr);
    if (rate.num > 0 && rate.den > 0) frameDuration_ = av_q2d(av_inv_q(rate));

    // Pixels that are not square are shown at their displayed width.
    const AVRational aspect = av_guess_sample_aspect_ratio(format_, stream, nullptr);
    const double shownWidth = aspect.num > 0 && aspect.den > 0 ? codec_->width * av_q2d(aspect) : codec_->width;
    fitWithin(std::max(1, static_cast<int>(std::lround(shownWidth))), codec_->height, options_.maxWidth,
              options_.maxHeight, outWidth_, outHeight_);
    return done(true);
}

bool FfmpegDecoder::rewind() {
    avcodec_flush_buffers(codec_);
    loopOffset_ += lastTime_ + frameDuration_;
    lastTime_ = -1;
    picturesThisLoop_ = 0;
    callStartedNs_ = steadyNs();
    const int rc = av_seek_frame(format_, streamIndex_, startTs_, AVSEEK_FLAG_BACKWARD);
    callStartedNs_ = 0;
    return rc >= 0 || fail("cannot start over", rc);
}

void FfmpegDecoder::convert(Picture& picture) {
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                   outWidth_, outHeight_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Rows on 64-byte boundaries, which the scaler's vector code works fastest on, and a little
    // room past the last one.
    picture.width = outWidth_;
    picture.height = outHeight_;
    picture.pitch = FFALIGN(outWidth_ * 4, 64);
    picture.pixels.resize(static_cast<std::size_t>(picture.pitch) * static_cast<std::size_t>(outHeight_) + 64);
    if (!scaler_) {
        std::fill(picture.pixels.begin(), picture.pixels.end(), std::uint8_t{0});
        return;
    }
    std::uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    const int pitches[4] = {picture.pitch, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, pitches);
}

FfmpegDecoder::Next FfmpegDecoder::next(Picture& picture, bool loop) {
    if (!error_.empty()) return Next::Error;
    for (;;) {
        int rc = avcodec_receive_frame(codec_, frame_);
        if (rc == 0) {
            const std::int64_t ts = frame_->best_effort_timestamp;
            double time =
                ts != AV_NOPTS_VALUE ? static_cast<double>(ts - startTs_) * timeBase_ : lastTime_ + frameDuration_;
            // Times never go back within a loop, whatever a broken file says.
            time = std::max(time, lastTime_ < 0 ? 0.0 : lastTime_);
            lastTime_ = time;
            ++picturesThisLoop_;
            convert(picture);
            picture.time = loopOffset_ + time;
            picture.duration = frameDuration_;
            av_frame_unref(frame_);
            return Next::Picture;
        }
        if (rc == AVERROR_EOF) {
            // A loop that gave no picture would only loop again.
            if (!loop || picturesThisLoop_ == 0) return Next::End;
            if (!rewind()) return Next::Error;
            continue;
        }
        if (rc != AVERROR(EAGAIN)) {
            fail("cannot be decoded", rc);
            return Next::Error;
        }

        callStartedNs_ = steadyNs();
        rc = av_read_frame(format_, packet_);
        callStartedNs_ = 0;
        if (rc == AVERROR_EOF) {
            // The decoder gives up the pictures it still holds, then says it is at the end.
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (rc < 0) {
            fail("stopped reading", rc);
            return Next::Error;
        }
        if (packet_->stream_index == streamIndex_) {
            // A damaged packet costs a picture or two, not the video.
            rc = avcodec_send_packet(codec_, packet_);
            if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN)) {
                av_packet_unref(packet_);
                fail("cannot be decoded", rc);
                return Next::Error;
            }
        }
        av_packet_unref(packet_);
    }
}

} // namespace eng
