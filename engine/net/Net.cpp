// SPDX-License-Identifier: MIT
#include "engine/net/Net.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/core/Engine.h"

namespace eng {

namespace {

// The accessors return references, so with nothing to show they need a string that outlives the
// call.
const std::string kEmpty;

} // namespace

// ---------------------------------------------------------------- requests

WebRequest::Claim::~Claim() {
    if (!transfer->done && transfer->backend) transfer->backend->cancel(transfer->id);
}

WebRequest WebRequest::get(Engine& engine, std::string url, std::size_t maxBytes, double deadlineSeconds) {
    return WebRequest(engine.net().start(std::move(url), maxBytes, deadlineSeconds, engine.time().frameCount));
}

const std::string& WebRequest::url() const { return claim_ ? claim_->transfer->url : kEmpty; }

const std::string& WebRequest::text() const { return done() ? result().body : kEmpty; }

// The span looks into the transfer's own body: don't use it once the last copy of the request has
// gone.
std::span<const std::uint8_t> WebRequest::bytes() const {
    const std::string& body = text();
    return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
}

const std::string& WebRequest::error() const { return done() ? result().error : kEmpty; }

WaitUntil WebRequest::finished() const {
    // The transfer, not the handle: the wait holds even when the request is moved. It does not
    // keep the transfer from being cancelled.
    std::shared_ptr<net_detail::Transfer> t = claim_ ? claim_->transfer : nullptr;
    return WaitUntil{[t] { return t && t->done; }};
}

// ---------------------------------------------------------------- the backend's bookkeeping

NetBackend::~NetBackend() {
    // Requests may outlive the backend (setNet, teardown order): they stay unfinished and no
    // longer reach back here.
    for (auto& [id, t] : live_) t->backend = nullptr;
}

std::shared_ptr<net_detail::Transfer> NetBackend::start(std::string url, std::size_t maxBytes, double deadlineSeconds,
                                                        std::uint64_t frame) {
    auto t = std::make_shared<net_detail::Transfer>();
    t->id = nextId_++;
    t->url = std::move(url);
    t->backend = this;
    live_.emplace(t->id, t);
    startFrames_.emplace(t->id, frame);
    // Not a positive number (NaN among them): the default, never no deadline at all.
    if (!(deadlineSeconds > 0)) deadlineSeconds = kDefaultDeadlineSeconds;
    if (isHttpsAddress(t->url)) {
        begin(t->id, t->url, maxBytes, deadlineSeconds);
    } else {
        Finished f;
        f.id = t->id;
        f.result.networkError = true;
        f.result.error = "only https addresses are fetched: " + t->url;
        ended_.push_back(std::move(f));
    }
    return t;
}

void NetBackend::cancel(std::uint64_t id) {
    const auto it = live_.find(id);
    // Unknown ids are ones already handed over or cancelled.
    if (it == live_.end()) return;
    it->second->backend = nullptr;
    live_.erase(it);
    startFrames_.erase(id);
    const auto ended = std::find_if(ended_.begin(), ended_.end(), [&](const Finished& f) { return f.id == id; });
    // What sits in ended_ was refused or already collected, so the backend has nothing left to
    // abort.
    if (ended != ended_.end())
        ended_.erase(ended);
    else
        abort(id);
}

void NetBackend::deliver(std::uint64_t frame) {
    collect(ended_);
    // In the order they were started, whichever ended first: a run repeats its trace.
    std::sort(ended_.begin(), ended_.end(), [](const Finished& a, const Finished& b) { return a.id < b.id; });
    // Started in frame 7, a transfer that has ended stays in later at deliver(7) and goes into now
    // at deliver(8).
    std::vector<Finished> now;
    std::vector<Finished> later;
    for (auto& f : ended_) {
        const auto started = startFrames_.find(f.id);
        if (started == startFrames_.end()) continue; // cancelled after it ended on the worker
        (started->second < frame ? now : later).push_back(std::move(f));
    }
    // Put back before onFetched runs, so a start() or cancel() made from there works on the
    // current list.
    ended_ = std::move(later);
    for (auto& f : now) {
        const auto it = live_.find(f.id);
        // An onFetched call earlier in this loop may have cancelled this one.
        if (it == live_.end()) continue;
        const std::shared_ptr<net_detail::Transfer> t = it->second;
        live_.erase(it);
        startFrames_.erase(f.id);
        t->backend = nullptr;
        t->result = std::move(f.result);
        t->done = true;
        if (onFetched) {
            FetchRecord r;
            r.url = t->url;
            r.status = t->result.networkError ? 0 : t->result.status;
            r.bytes = t->result.received;
            r.error = t->result.error;
            r.networkError = t->result.networkError;
            onFetched(r);
        }
    }
}

// ---------------------------------------------------------------- the null backend

void NullNetBackend::serve(const std::string& url, int status, std::string body) {
    served_[url] = Canned{status, std::move(body)};
}

void NullNetBackend::begin(std::uint64_t id, const std::string& url, std::size_t maxBytes, double) {
    Finished f;
    f.id = id;
    const auto it = served_.find(url);
    if (it == served_.end()) {
        f.result.networkError = true;
        f.result.error = "network disabled";
    } else if (it->second.body.size() > maxBytes) {
        f.result.networkError = true;
        f.result.error = overCapError(maxBytes);
    } else {
        f.result.status = it->second.status;
        f.result.body = it->second.body;
        f.result.received = f.result.body.size();
        if (f.result.status >= 400) f.result.error = "HTTP/1.1 " + std::to_string(f.result.status);
    }
    ready_.push_back(std::move(f));
}

void NullNetBackend::abort(std::uint64_t id) {
    ready_.erase(std::remove_if(ready_.begin(), ready_.end(), [&](const Finished& f) { return f.id == id; }),
                 ready_.end());
}

void NullNetBackend::collect(std::vector<Finished>& out) {
    for (auto& f : ready_) out.push_back(std::move(f));
    ready_.clear();
}

// ---------------------------------------------------------------- helpers

std::size_t netLimit(const RunSettings& settings, const std::string& key, std::size_t fallback) {
    const auto it = settings.find(key);
    if (it == settings.end()) return fallback;
    const std::string& text = it->second;
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return fallback;
    return value;
}

double netDeadline(const RunSettings& settings, double fallback) {
    const double value = settingOr(settings, "net.deadline_seconds", fallback);
    return value > 0 && std::isfinite(value) ? value : fallback;
}

std::string deadlineError(double deadlineSeconds) {
    std::ostringstream text;
    text << "not done within its deadline of " << deadlineSeconds << " s";
    return text.str();
}

namespace {

// An open descriptor of path when it is a regular file under maxBytes (its size in size), else
// -1 with why set. Opened without blocking, so a FIFO with no writer does not hold it up.
int openAuthorityFile(const std::string& path, std::size_t maxBytes, std::size_t& size, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return -1;
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) >= maxBytes) {
        why = "it is not under " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(info.st_size);
    return fd;
}

} // namespace

bool readAuthorityFile(const std::string& path, std::size_t maxBytes, std::string& pem, std::string& why) {
    std::size_t size = 0;
    const int fd = openAuthorityFile(path, maxBytes, size, why);
    if (fd < 0) return false;
    // One byte more than its size, to see whether it grew while it was read.
    std::string text(size + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > size) {
        why = "it grew while it was read";
        return false;
    }
    text.resize(got);
    pem = std::move(text);
    return true;
}

bool checkAuthorityFile(const std::string& path, std::size_t maxBytes, std::string& why) {
    std::size_t size = 0;
    const int fd = openAuthorityFile(path, maxBytes, size, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string overCapError(std::size_t maxBytes) {
    return "the body was over its cap of " + std::to_string(maxBytes) + " bytes";
}

bool isHttpsAddress(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

} // namespace eng
