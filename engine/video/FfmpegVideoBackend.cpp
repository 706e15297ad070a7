// SPDX-License-Identifier: MIT
#include "engine/video/FfmpegVideoBackend.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

// Moves decoded pictures from one worker thread per stream to the main thread. open() starts a
// worker on decode(), which fills the queue in Shared; advance() runs take() on preparing and
// playing streams, and take() passes due pictures to show(), which gives the old pixel buffer back
// for the worker to refill. close() sets the stop flag and parks the Shared in stopping_, where
// reap() joins the thread once finished is set. While a worker runs, the mutex guards queue,
// spare, ended, failed and error; the atomics are also read without it.
struct FfmpegVideoBackend::Shared {
    std::mutex mutex;
    std::condition_variable space; // the queue has room, or the worker is to stop
    std::deque<FfmpegDecoder::Picture> queue;
    std::vector<std::vector<std::uint8_t>> spare; // pixel buffers handed back for reuse
    bool ended = false;                           // the worker gave its last picture
    bool failed = false;                          // the worker gave up; error says why
    std::string error;
    std::atomic<bool> stop{false};
    std::atomic<bool> loop{false};
    std::atomic<bool> finished{false}; // the worker has let go of everything FFmpeg gave it
    std::thread thread;
};

namespace {

constexpr double kDueSlack = 1e-6; // seconds: a picture due at the clock's time is shown

} // namespace

FfmpegVideoBackend::FfmpegVideoBackend(std::filesystem::path assetRoot)
    : FfmpegVideoBackend(Options{std::move(assetRoot), {}, 2}) {}

FfmpegVideoBackend::FfmpegVideoBackend(Options options) : options_(std::move(options)) {
    // Each failure reaches the game's log once, from the main thread, with its address.
    av_log_set_level(AV_LOG_QUIET);
    avformat_network_init();
}

// Every stream is told to stop before the waiting starts, so the workers wind down side by side
// under one shared deadline.
FfmpegVideoBackend::~FfmpegVideoBackend() {
    while (!streams_.empty()) close(streams_.begin()->first);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.quitWaitSeconds);
    for (;;) {
        // Reaping comes before the deadline test, so workers already done are joined even with a
        // wait of zero.
        reap();
        if (stopping_.empty()) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            Log::warning("video: " + std::to_string(stopping_.size()) +
                         " stream(s) still waiting on the network are left to end on their own");
            // Destroying a thread object that is still joinable terminates the process, hence the
            // detach before the clear. The worker holds its own reference to Shared, which
            // therefore lives until decode() is through with it.
            for (auto& s : stopping_) s->thread.detach();
            stopping_.clear();
            // Their network code may still be running: the network stays set up.
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    avformat_network_deinit();
}

int FfmpegVideoBackend::open(const VideoRequest& request) {
    const int id = nextId_++;
    Stream& stream = streams_[id];
    stream.shared = std::make_shared<Shared>();
    stream.texture = request.texture;
    stream.address = request.address;
    stream.options = request.options;
    stream.frame.fitInside = request.options.fitInside;
    Shared& shared = *stream.shared;
    shared.loop = request.options.loop;

    const bool url = request.kind == VideoRequest::Kind::Url;
    std::filesystem::path file;
    if (!url) {
        // Only a bare file name equals its own filename(): "promo.mp4" passes, while "a/promo.mp4"
        // has the filename "promo.mp4" and is refused. "." and ".." equal theirs too, so they need
        // tests of their own.
        const std::filesystem::path name(request.address);
        // A clip is a file of the game's video folder, never a path out of it.
        if (options_.assetRoot.empty() || name.empty() || name != name.filename() || name == "." || name == "..") {
            // Recorded as a worker would record it, so the next advance() turns the stream to
            // Failed and logs it. No thread exists yet, so no lock is needed, and finished lets
            // reap() drop the entry after close().
            shared.failed = true;
            shared.error = options_.assetRoot.empty() ? "cannot be found (no game assets)" : "is not a clip name";
            shared.finished = true;
            return id;
        }
        file = options_.assetRoot / "video" / name;
    }
    shared.thread =
        std::thread(&FfmpegVideoBackend::decode, stream.shared, url, request.address, file, options_.decoding);
    return id;
}

void FfmpegVideoBackend::decode(std::shared_ptr<Shared> s, bool url, std::string address, std::filesystem::path file,
                                FfmpegDecoder::Options decoding) {
    // The raw pointer holds because s lasts until this function returns and the decoder is
    // destroyed before that.
    decoding.stopRequested = [raw = s.get()] { return raw->stop.load(); };
    std::string why;
    auto decoder = url ? FfmpegDecoder::openUrl(address, decoding, why) : FfmpegDecoder::openFile(file, decoding, why);
    if (!decoder) {
        const std::lock_guard lock(s->mutex);
        s->failed = true;
        s->error = why;
    }
    while (decoder) {
        FfmpegDecoder::Picture picture;
        {
            const std::lock_guard lock(s->mutex);
            if (!s->spare.empty()) {
                picture.pixels = std::move(s->spare.back());
                s->spare.pop_back();
            }
        }
        // Decoding runs without the lock, so a slow read does not hold up take(). loop is read
        // afresh for each picture, so configure() takes effect at the next call; once End has come
        // the worker leaves and a change no longer matters.
        const FfmpegDecoder::Next next = decoder->next(picture, s->loop);
        std::unique_lock lock(s->mutex);
        if (next != FfmpegDecoder::Next::Picture) {
            (next == FfmpegDecoder::Next::End ? s->ended : s->failed) = true;
            s->error = decoder->error();
            break;
        }
        // The test includes stop so that a worker held by a full queue also wakes for close(); the
        // picture in hand is then dropped.
        s->space.wait(lock, [&] { return s->stop || s->queue.size() < kQueuedPictures; });
        if (s->stop) break;
        s->queue.push_back(std::move(picture));
    }
    decoder.reset();
    // Set last, after the decoder is gone, so that the join in reap() has next to nothing left to
    // wait for.
    s->finished = true;
}

void FfmpegVideoBackend::close(int id) {
    const auto it = streams_.find(id);
    if (it == streams_.end()) return;
    Shared& shared = *it->second.shared;
    {
        // Without the lock, stop could change between the worker's test and its going to sleep;
        // the notify would be missed and the worker would sleep on.
        const std::lock_guard lock(shared.mutex);
        shared.stop = true;
    }
    shared.space.notify_all();
    stopping_.push_back(std::move(it->second.shared));
    streams_.erase(it);
}

void FfmpegVideoBackend::configure(int id, const VideoStreamOptions& options) {
    const auto it = streams_.find(id);
    if (it == streams_.end()) return;
    it->second.options = options;
    it->second.frame.fitInside = options.fitInside;
    it->second.shared->loop = options.loop;
}

void FfmpegVideoBackend::play(int id) {
    const auto it = streams_.find(id);
    if (it == streams_.end()) return;
    // Remembered while the stream is still preparing: take() then goes straight to Playing with
    // the first picture. An ended or failed stream is not restarted here.
    it->second.playing = true;
    if (it->second.state == VideoStreamState::Ready) it->second.state = VideoStreamState::Playing;
}

VideoStreamState FfmpegVideoBackend::state(int id) const {
    const auto it = streams_.find(id);
    return it == streams_.end() ? VideoStreamState::Closed : it->second.state;
}

// Ids only grow and the map is sorted by them, so walking backwards meets the newest stream first.
// If that one has no picture yet the answer is null, even when an older stream of the same name
// has one.
const VideoFrame* FfmpegVideoBackend::frame(std::string_view texture) const {
    // The newest stream of a name is the one it shows.
    for (auto it = streams_.rbegin(); it != streams_.rend(); ++it)
        if (it->second.texture == texture) return it->second.frame.pixels ? &it->second.frame : nullptr;
    return nullptr;
}

// Must run under the lock take() holds, since it touches spare. The frame points into shown's
// buffer, so a pixel pointer fetched earlier may be overwritten by the worker from here on.
void FfmpegVideoBackend::show(Stream& stream, FfmpegDecoder::Picture&& picture) {
    if (!stream.shown.pixels.empty()) stream.shared->spare.push_back(std::move(stream.shown.pixels));
    stream.shown = std::move(picture);
    VideoFrame& f = stream.frame;
    f.pixels = stream.shown.pixels.data();
    f.width = stream.shown.width;
    f.height = stream.shown.height;
    f.pitch = stream.shown.pitch;
    f.time = stream.shown.time;
    f.serial = nextSerial_++;
}

void FfmpegVideoBackend::take(Stream& stream, float dt) {
    Shared& s = *stream.shared;
    std::unique_lock lock(s.mutex);
    bool took = false;
    if (stream.state == VideoStreamState::Preparing) {
        if (!s.queue.empty()) {
            show(stream, std::move(s.queue.front()));
            s.queue.pop_front();
            took = true;
            // The clock starts at the first picture's own time, so the time spent preparing does
            // not count.
            stream.clock = stream.shown.time;
            stream.state = stream.playing ? VideoStreamState::Playing : VideoStreamState::Ready;
        } else if (s.failed || s.ended) {
            stream.state = VideoStreamState::Failed;
            if (!s.failed) s.error = "holds no pictures";
        }
    } else if (stream.state == VideoStreamState::Playing) {
        stream.clock += dt;
        // Takes in everything due and leaves the last on show. With the clock at 0.10 and pictures
        // at 0.04, 0.08 and 0.12 queued, the first two pass through show() and the third waits.
        while (!s.queue.empty() && s.queue.front().time <= stream.clock + kDueSlack) {
            show(stream, std::move(s.queue.front()));
            s.queue.pop_front();
            took = true;
        }
        if (s.queue.empty()) {
            // A failure or the end counts only once the queue is empty, and the last picture still
            // stands for its duration. While the worker is behind, a picture at 1.00 lasting 0.04
            // holds a clock of 1.50 back at 1.04, so playback resumes there.
            const double shownUntil = stream.shown.time + stream.shown.duration;
            if (s.failed)
                stream.state = VideoStreamState::Failed;
            else if (s.ended && stream.clock + kDueSlack >= shownUntil)
                stream.state = VideoStreamState::Ended;
            else if (!s.ended) // the worker is behind: wait for it rather than skip pictures
                stream.clock = std::min(stream.clock, shownUntil);
        }
    }
    const bool failedNow = stream.state == VideoStreamState::Failed;
    // Copied under the lock so that the log line can be written after it is released.
    const std::string error = failedNow ? s.error : std::string();
    lock.unlock();
    if (took) s.space.notify_one();
    if (failedNow) Log::warning("video '" + stream.address + "' " + error + "; it is not shown");
}

void FfmpegVideoBackend::reap() {
    std::erase_if(stopping_, [](const std::shared_ptr<Shared>& s) {
        if (!s->finished) return false;
        // A stream refused in open() has no thread, and joining one that is not joinable would
        // throw.
        if (s->thread.joinable()) s->thread.join();
        return true;
    });
}

void FfmpegVideoBackend::advance(float dt) {
    // Ready streams are left alone, so their clock stands still and the worker waits on a full
    // queue. Failed ones are not taken again, which keeps the log to one line each.
    for (auto& [id, stream] : streams_)
        if (stream.state == VideoStreamState::Preparing || stream.state == VideoStreamState::Playing) take(stream, dt);
    reap();
}

} // namespace eng
