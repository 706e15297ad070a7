// SPDX-License-Identifier: MIT
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/RunSettings.h"
#include "engine/os/Platform.h"
#include "engine/video/VideoBackend.h"

namespace eng {

namespace {

// The host of an address ("https://user@host:443/path" -> "host"); empty when it has none.
std::string hostOf(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // A bracketed IPv6 address has colons of its own: "[::1]:443" gives "[::1]". With no closing
    // bracket, npos + 1 wraps to 0 and the host comes out empty.
    if (rest.starts_with('[')) return std::string(rest.substr(0, rest.find(']') + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

// An entry matches anywhere in the host: "example" lists "cdn.example.org". Spaces around commas
// are not trimmed.
bool listedIn(const std::string& host, const std::string& list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        // find() gives npos after the last comma; min() turns that into the end of the list, and
        // the next start then lies past it and ends the loop.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string entry = list.substr(start, end - start);
        // An empty entry, as in "a,,b", would be found in every host, so it is skipped.
        if (!entry.empty() && host.find(entry) != std::string::npos) return true;
        start = end + 1;
    }
    return false;
}

// Keeps each stream's place on the way to being prepared; pictures it has none.
class NullVideoBackend final : public VideoBackend {
public:
    explicit NullVideoBackend(Engine& engine) : engine_(engine) {}

    int open(const VideoRequest& request) override {
        Stream s;
        s.framesLeft = static_cast<long>(settingOr(engine_.settings(), "video.null_prepare_frames", 3.0));
        s.reachable = request.kind == VideoRequest::Kind::Clip || reachable(request.address);
        // With a setting of 0 or less the stream is ready as soon as it is opened.
        s.prepared = s.reachable && s.framesLeft <= 0;
        const int id = nextId_++;
        streams_[id] = s;
        return id;
    }
    void close(int stream) override { streams_.erase(stream); }
    void configure(int, const VideoStreamOptions&) override {}
    void play(int stream) override {
        if (const auto it = streams_.find(stream); it != streams_.end()) it->second.playing = true;
    }
    VideoStreamState state(int stream) const override {
        const auto it = streams_.find(stream);
        if (it == streams_.end()) return VideoStreamState::Closed;
        // An unreachable address stays here for good: it reports Preparing, not Failed.
        if (!it->second.prepared) return VideoStreamState::Preparing;
        return it->second.playing ? VideoStreamState::Playing : VideoStreamState::Ready;
    }
    const VideoFrame* frame(std::string_view) const override { return nullptr; }
    // Counts calls, not time: with 3 frames left the count goes 2, 1, 0 and the third call
    // prepares the stream.
    void advance(float) override {
        for (auto& [id, s] : streams_)
            if (s.reachable && !s.prepared) s.prepared = --s.framesLeft <= 0;
    }

private:
    struct Stream {
        long framesLeft = 0;
        bool reachable = true;
        bool prepared = false;
        bool playing = false;
    };

    bool reachable(const std::string& url) const {
        if (!url.starts_with("https://") || !engine_.platform().internetReachable()) return false;
        const std::string host = hostOf(url);
        // An address without a host counts as unreachable too.
        return !host.empty() && !listedIn(host, settingOr(engine_.settings(), "video.null_unreachable", std::string()));
    }

    Engine& engine_;
    std::map<int, Stream> streams_;
    int nextId_ = 1;
};

} // namespace

std::unique_ptr<VideoBackend> makeNullVideoBackend(Engine& engine) {
    return std::make_unique<NullVideoBackend>(engine);
}

} // namespace eng
