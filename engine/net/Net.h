// SPDX-License-Identifier: MIT
// Web downloads for game code: a GET of an https address into memory, with a cap on its size
// and a deadline for the whole of it, finished off the main thread and handed over to it in the engine's sequences step
// of a later frame (the headless runner settles the backend before each frame, so that is the next one).
//
//   WebRequest req = WebRequest::get(engine, url, netLimit(engine.settings(), "net.max_catalogue_bytes", 1 << 20),
//                                    netDeadline(engine.settings(), kDefaultCatalogueDeadlineSeconds));
//   co_await req.finished();                  // in a timed sequence
//   if (!req.isNetworkError() && !req.isHttpError()) use(req.text());
//
// Backends (Engine::net()): the null one, the engine's default, reaches no network (requests fail
// with "network disabled" unless a test served a canned answer for the address); the libcurl one
// (makeCurlNetBackend; makeLazyNetBackend loads it when first needed) runs every transfer on one
// worker thread. Both refuse addresses that are not https before anything is sent.
// Reachability is the platform's (Platform::internetReachable).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RunSettings.h"
#include "engine/core/Sequence.h"

namespace eng {

class Engine;
class NetBackend;

// Seconds a download may take, all of it, when its caller names no other deadline.
inline constexpr double kDefaultDeadlineSeconds = 60;

// How a transfer ended. status is the HTTP code of the last response, 0 on a network error.
struct WebResult {
    int status = 0;
    bool networkError = false;
    std::string body;         // what was received; empty on a network error
    std::string error;        // "" on success; the status line on an HTTP error; else what went wrong
    std::size_t received = 0; // body bytes that arrived, also those of a transfer that failed
};

// What whoever records the run is told about each finished (not cancelled) transfer.
struct FetchRecord {
    std::string url;
    int status = 0;        // 0 on a network error
    std::size_t bytes = 0; // body bytes received
    std::string error;     // "" on success
    bool networkError = false;
};

namespace net_detail {
// One transfer as both its request handle and its backend see it; main thread only.
struct Transfer {
    std::uint64_t id = 0;
    std::string url;
    NetBackend* backend = nullptr; // null once the backend has gone
    bool done = false;
    WebResult result;
};
} // namespace net_detail

// A download started by game code. Copies share the one transfer (so components holding one
// can still be copied); when the last copy goes (destroyed, or assigned over) before the
// transfer has finished, the transfer is cancelled: from then on nothing of it is called or
// delivered. The results change only in the engine's sequences step (step 6), on the main thread.
class WebRequest {
public:
    WebRequest() = default; // no transfer: never done

    // Starts a GET of url through the engine's backend; a body over maxBytes fails the request,
    // and so does a transfer not over deadlineSeconds after it began (a server that keeps it
    // alive just above the stall floor). It is handed over in the sequences step of a later
    // frame than this one, however soon it ends, so a headless run repeats frame for frame.
    static WebRequest get(Engine& engine, std::string url, std::size_t maxBytes,
                          double deadlineSeconds = kDefaultDeadlineSeconds);

    bool done() const { return claim_ && claim_->transfer->done; }
    const std::string& url() const;
    // The body (empty until done, and on a network error).
    const std::string& text() const;
    std::span<const std::uint8_t> bytes() const;
    bool isNetworkError() const { return done() && result().networkError; }
    bool isHttpError() const { return done() && result().status >= 400; }
    const std::string& error() const;
    int status() const { return done() ? result().status : 0; }

    // For a timed sequence: `co_await req.finished();` goes on in the sequences step that hands
    // the result over (at once when done). A wait on a request given up before it finished
    // never goes on.
    WaitUntil finished() const;

private:
    // Held by every copy; the last one to go cancels an unfinished transfer.
    struct Claim {
        std::shared_ptr<net_detail::Transfer> transfer;
        explicit Claim(std::shared_ptr<net_detail::Transfer> t) : transfer(std::move(t)) {}
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        ~Claim();
    };
    explicit WebRequest(std::shared_ptr<net_detail::Transfer> transfer)
        : claim_(std::make_shared<Claim>(std::move(transfer))) {}
    const WebResult& result() const { return claim_->transfer->result; }
    std::shared_ptr<Claim> claim_;
};

// Where downloads go. The base keeps the transfers game code holds and hands finished ones over;
// a backend only moves bytes. Main thread only, but for what a backend does on its own threads.
class NetBackend {
public:
    NetBackend() = default;
    virtual ~NetBackend();
    NetBackend(const NetBackend&) = delete;
    NetBackend& operator=(const NetBackend&) = delete;

    // Starts a transfer in the engine's frame `frame` (WebRequest::get is the way for game code).
    std::shared_ptr<net_detail::Transfer> start(std::string url, std::size_t maxBytes, double deadlineSeconds,
                                                std::uint64_t frame);
    // Stops a transfer that has not been handed over; nothing of it is delivered afterwards.
    void cancel(std::uint64_t id);
    // Hands the transfers that have ended and were started before `frame` over to their
    // requests, in the order they were started, and tells onFetched about each. The engine
    // calls it at the start of its sequences step.
    void deliver(std::uint64_t frame);
    // Blocks until every transfer started before the call has finished or failed (within the
    // transfers' own limits), so the next deliver() hands them all over. For reproducible
    // headless runs; a window never waits.
    virtual void settle() = 0;
    // Transfers started and not yet handed over or cancelled.
    std::size_t pending() const { return live_.size(); }

    // Called on the main thread for every finished (not cancelled) transfer, for whoever
    // records the run.
    std::function<void(const FetchRecord&)> onFetched;

protected:
    struct Finished {
        std::uint64_t id = 0;
        WebResult result;
    };
    // Begins moving the bytes of an https address, giving up deadlineSeconds after it began (a
    // positive number); the backend reports the end through collect().
    virtual void begin(std::uint64_t id, const std::string& url, std::size_t maxBytes, double deadlineSeconds) = 0;
    // Stops a transfer begun and not yet collected; it must not show up in collect() afterwards.
    virtual void abort(std::uint64_t id) = 0;
    // Moves the transfers that have ended since the last call into out.
    virtual void collect(std::vector<Finished>& out) = 0;

private:
    friend class LazyNetBackend; // hands the moving of bytes on to the backend it loads

    std::map<std::uint64_t, std::shared_ptr<net_detail::Transfer>> live_;
    std::map<std::uint64_t, std::uint64_t> startFrames_; // of the live transfers
    std::vector<Finished> ended_;                        // collected or refused, waiting for a later frame's hand-over
    std::uint64_t nextId_ = 1;
};

// Reaches no network. An address a test served answers with that status and body at the first
// hand-over it may have, the next frame's (bodies over the request's cap fail as they would on the wire); any other
// address fails with the network error "network disabled".
class NullNetBackend : public NetBackend {
public:
    void serve(const std::string& url, int status, std::string body);
    void settle() override {}

protected:
    void begin(std::uint64_t id, const std::string& url, std::size_t maxBytes, double deadlineSeconds) override;
    void abort(std::uint64_t id) override;
    void collect(std::vector<Finished>& out) override;

private:
    struct Canned {
        int status;
        std::string body;
    };
    std::map<std::string, Canned> served_;
    std::vector<Finished> ready_;
};

// libcurl on one worker thread. Reads from settings at each start: "net.ca_file" (a PEM file of
// authorities trusted besides the system's, read on the worker by readAuthorityFile), "net.stall_seconds" (default 20:
// a transfer slower than 1 KiB/s for that long is aborted; the request's deadline bounds the rest) and
// "net.system_ca_file" (where the system's authorities are, default libcurl's own bundle). settings must outlive the
// backend.
std::unique_ptr<NetBackend> makeCurlNetBackend(const RunSettings& settings);
// The libcurl backend as the game runs it: loaded from its module (engine/net/NetModule.h) at
// the first transfer, so a run that downloads nothing never loads libcurl and its TLS
// libraries. Without the module, downloads are off (one warning) and every transfer fails as
// a network error saying why. settings must outlive the backend.
std::unique_ptr<NetBackend> makeLazyNetBackend(const RunSettings& settings);

// A byte cap from the run settings: key's value when it is a positive whole number, else
// fallback. Keys: "net.max_catalogue_bytes" (1 MiB), "net.max_bundle_bytes" (32 MiB).
std::size_t netLimit(const RunSettings& settings, const std::string& key, std::size_t fallback);
constexpr std::size_t kDefaultMaxCatalogueBytes = std::size_t{1} << 20;
constexpr std::size_t kDefaultMaxBundleBytes = std::size_t{32} << 20;

// A download's deadline from the run settings: "net.deadline_seconds" when it is a positive
// number of seconds, else fallback (the catalogue's 60 s, the bundle's 300 s).
double netDeadline(const RunSettings& settings, double fallback);
constexpr double kDefaultCatalogueDeadlineSeconds = 60;
constexpr double kDefaultBundleDeadlineSeconds = 300;
// The error text of a transfer that passed its deadline.
std::string deadlineError(double deadlineSeconds);

// The authorities a run trusts besides the system's (net.ca_file) are a few KiB of PEM; a file
// this big or bigger is not one, and is not read.
constexpr std::size_t kMaxAuthorityFileBytes = std::size_t{1} << 20;
// Reads a file of authorities (PEM) without waiting on anything that is not a file: only a
// regular file under maxBytes is read. Anything else (missing, a folder, a FIFO, a device, too
// big, unreadable) leaves pem as it was and returns false with why set. A slow disk may still
// hold it up: never called on the main thread.
bool readAuthorityFile(const std::string& path, std::size_t maxBytes, std::string& pem, std::string& why);
// The same check without the read, for a library that opens the file itself.
bool checkAuthorityFile(const std::string& path, std::size_t maxBytes, std::string& why);

// The error text of a body over its cap.
std::string overCapError(std::size_t maxBytes);
// True for an address the backends fetch: https://, any letter case.
bool isHttpsAddress(std::string_view url);

} // namespace eng
