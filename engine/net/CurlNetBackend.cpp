// SPDX-License-Identifier: MIT
// The libcurl backend: every transfer on one worker thread through curl's multi interface. The
// main thread only queues starts and aborts and picks up what ended; it never waits for the
// network except in settle().
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/Net.h"

namespace eng {

namespace {

constexpr long kConnectTimeoutSeconds = 10;
constexpr long kMaxRedirects = 5;
constexpr long kStallBytesPerSecond = 1024;
constexpr double kDefaultStallSeconds = 20;
constexpr int kIdlePollMs = 1000; // the worker's longest sleep; starts and aborts wake it sooner
const char* const kUserAgent = "Archery/" ARCHERY_VERSION;
const char* const kFallbackSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

std::string systemBundlePath(const RunSettings& settings) {
    const std::string set = settingOr(settings, "net.system_ca_file", std::string());
    if (!set.empty()) return set;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->cainfo ? info->cainfo : kFallbackSystemBundle;
}

// curl's text without the times it puts in ("after 3 ms"), which differ from run to run.
std::string steadyError(std::string text) {
    for (const std::string_view unit : {" ms", " milliseconds"}) {
        for (std::size_t at = text.find(" after "); at != std::string::npos; at = text.find(" after ", at + 1)) {
            std::size_t end = at + 7;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            if (end > at + 7 && text.compare(end, unit.size(), unit) == 0) {
                text.erase(at, end + unit.size() - at);
                break;
            }
        }
    }
    return text;
}

// The system's bundle is bigger than a run's own authorities, but no bigger than this.
constexpr std::size_t kMaxSystemBundleBytes = std::size_t{16} << 20;

// What one transfer needs on the worker, fixed when it starts.
struct Job {
    std::uint64_t id = 0;
    std::string url;
    std::size_t maxBytes = 0;
    double deadlineSeconds = 0;
    long stallSeconds = 20;
    std::string extraAuthorities;                   // net.ca_file, trusted with the system's; empty: none
    std::string systemAuthorities;                  // the system's bundle; empty: libcurl's own, as libcurl reads it
    std::shared_ptr<const std::string> authorities; // both read into one PEM, on the worker
};

// One transfer on the worker.
struct Easy {
    CURL* handle = nullptr;
    std::uint64_t id = 0;
    std::size_t maxBytes = 0;
    double deadlineSeconds = 0;
    std::size_t received = 0;
    bool overCap = false;
    bool reserved = false; // room made for the announced body
    std::string body;
    std::string statusLine;
    std::shared_ptr<const std::string> authorities; // kept alive while curl may read it
    char errors[CURL_ERROR_SIZE] = {};

    ~Easy() {
        if (handle) curl_easy_cleanup(handle);
    }
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& e = *static_cast<Easy*>(user);
    const std::size_t n = size * count;
    e.received += n;
    // Aborted at once: a body over its cap must not be read to its end first.
    if (e.received > e.maxBytes) {
        e.overCap = true;
        return 0;
    }
    // Room for the whole announced body at once: growing by appends would hold the old and the
    // new buffer together, half as much again as the body at the end.
    if (!e.reserved) {
        e.reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(e.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            e.body.reserve(std::min(static_cast<std::size_t>(length), e.maxBytes));
    }
    e.body.append(data, n);
    return n;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& e = *static_cast<Easy*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    // Each response of a redirect chain starts with its status line; the last one counts.
    if (line.starts_with("HTTP/")) {
        std::size_t end = line.size();
        while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ')) --end;
        e.statusLine.assign(line.substr(0, end));
    }
    return n;
}

class CurlNetBackend final : public NetBackend {
public:
    explicit CurlNetBackend(const RunSettings& settings) : settings_(settings), multi_(curl_multi_init()) {
        worker_ = std::thread([this] { work(); });
    }

    ~CurlNetBackend() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        worker_.join();
        curl_multi_cleanup(multi_);
    }

    void settle() override {
        std::unique_lock lock(mutex_);
        // Nothing starts while the main thread waits here, so every transfer in flight is one
        // started before the call.
        changed_.wait(lock, [&] { return inFlight_.empty(); });
    }

protected:
    void begin(std::uint64_t id, const std::string& url, std::size_t maxBytes, double deadlineSeconds) override {
        Job job;
        job.id = id;
        job.url = url;
        job.maxBytes = maxBytes;
        job.deadlineSeconds = deadlineSeconds;
        // Whole seconds (curl's unit), at least one; not a positive number: the default.
        const double stall = settingOr(settings_, "net.stall_seconds", kDefaultStallSeconds);
        job.stallSeconds = stall > 0 ? std::max(1L, std::lround(stall)) : static_cast<long>(kDefaultStallSeconds);
        // Only named here: the files are read on the worker, as one may be anything at all.
        job.extraAuthorities = settingOr(settings_, "net.ca_file", std::string());
        if (!job.extraAuthorities.empty() || !settingOr(settings_, "net.system_ca_file", std::string()).empty())
            job.systemAuthorities = systemBundlePath(settings_);
        {
            std::lock_guard lock(mutex_);
            inFlight_.insert(id);
            toStart_.push_back(std::move(job));
        }
        curl_multi_wakeup(multi_);
    }

    void abort(std::uint64_t id) override {
        {
            std::lock_guard lock(mutex_);
            inFlight_.erase(id);
            const auto queued =
                std::find_if(toStart_.begin(), toStart_.end(), [&](const Job& j) { return j.id == id; });
            if (queued != toStart_.end()) {
                toStart_.erase(queued);
            } else {
                toAbort_.push_back(id);
                finished_.erase(
                    std::remove_if(finished_.begin(), finished_.end(), [&](const Finished& f) { return f.id == id; }),
                    finished_.end());
            }
        }
        changed_.notify_all();
        curl_multi_wakeup(multi_);
    }

    void collect(std::vector<Finished>& out) override {
        std::vector<std::string> warnings;
        {
            std::lock_guard lock(mutex_);
            for (auto& f : finished_) out.push_back(std::move(f));
            finished_.clear();
            warnings.swap(warnings_);
        }
        // The log is the main thread's.
        for (const std::string& w : warnings) Log::warning(w);
    }

private:
    // On the worker: the authorities a transfer trusts when net.ca_file adds some to the
    // system's, or the system's are elsewhere: the files in one PEM (CURLOPT_CAINFO alone would
    // replace the system's). Null: libcurl's defaults. Read again only when a setting names
    // other files. Only a regular file under its cap is read: a FIFO would wait for a writer for
    // good, /dev/zero never end.
    std::shared_ptr<const std::string> authorities(const Job& job) {
        if (job.systemAuthorities.empty()) return nullptr;
        if (cachedAuthorities_ && job.extraAuthorities == cachedExtra_ && job.systemAuthorities == cachedSystem_)
            return cachedAuthorities_;
        std::string systemPem, extraPem, why;
        std::vector<std::string> warnings;
        if (!readAuthorityFile(job.systemAuthorities, kMaxSystemBundleBytes, systemPem, why))
            warnings.push_back("the system's certificate authorities (" + job.systemAuthorities +
                               ") cannot be read: " + why);
        if (!job.extraAuthorities.empty() &&
            !readAuthorityFile(job.extraAuthorities, kMaxAuthorityFileBytes, extraPem, why))
            warnings.push_back("net.ca_file '" + job.extraAuthorities + "' is not used (" + why +
                               "); only the system's authorities are trusted");
        if (!warnings.empty()) {
            std::lock_guard lock(mutex_);
            for (auto& w : warnings) warnings_.push_back(std::move(w));
        }
        cachedAuthorities_ = std::make_shared<const std::string>(systemPem + "\n" + extraPem);
        cachedExtra_ = job.extraAuthorities;
        cachedSystem_ = job.systemAuthorities;
        return cachedAuthorities_;
    }

    void work() {
        std::map<std::uint64_t, std::unique_ptr<Easy>> running;
        for (;;) {
            std::vector<Job> starts;
            std::vector<std::uint64_t> aborts;
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                starts.swap(toStart_);
                aborts.swap(toAbort_);
            }
            for (const std::uint64_t id : aborts) {
                const auto it = running.find(id);
                if (it == running.end()) continue;
                curl_multi_remove_handle(multi_, it->second->handle);
                running.erase(it);
            }
            for (auto& job : starts) {
                job.authorities = authorities(job);
                auto e = open(job);
                if (!e) {
                    Finished f;
                    f.id = job.id;
                    f.result.networkError = true;
                    f.result.error = "the transfer could not be set up";
                    hand(std::move(f));
                    continue;
                }
                curl_multi_add_handle(multi_, e->handle);
                running.emplace(job.id, std::move(e));
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                void* user = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
                const CURLcode code = msg->data.result;
                auto& e = *static_cast<Easy*>(user);
                curl_multi_remove_handle(multi_, e.handle);
                const std::uint64_t id = e.id;
                hand(result(e, code));
                running.erase(id);
            }
            curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
        }
        for (auto& [id, e] : running) curl_multi_remove_handle(multi_, e->handle);
    }

    std::unique_ptr<Easy> open(const Job& job) {
        auto e = std::make_unique<Easy>();
        e->handle = curl_easy_init();
        if (!e->handle) return nullptr;
        e->id = job.id;
        e->maxBytes = job.maxBytes;
        e->deadlineSeconds = job.deadlineSeconds;
        e->authorities = job.authorities;
        CURL* h = e->handle;
        bool ok = true;
        auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
        set(curl_easy_setopt(h, CURLOPT_URL, job.url.c_str()));
        set(curl_easy_setopt(h, CURLOPT_PRIVATE, e.get()));
        set(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, e->errors));
        set(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
        set(curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent));
        // https only, also where redirects lead; a handful of hops at most.
        set(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https"));
        set(curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
        set(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L));
        set(curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects));
        set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L));
        if (job.authorities) {
            curl_blob blob{const_cast<char*>(job.authorities->data()), job.authorities->size(), CURL_BLOB_NOCOPY};
            set(curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob));
        }
        set(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond));
        set(curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, job.stallSeconds));
        // The stall floor alone lets a server drip just above it for hours. Whole milliseconds, at
        // least one (0 would be no deadline at all).
        const double deadlineMs = std::clamp(job.deadlineSeconds * 1000, 1.0, 1e12);
        set(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(deadlineMs)));
        // Refused before the body when the server announces a length over the cap.
        set(curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes)));
        set(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onBody));
        set(curl_easy_setopt(h, CURLOPT_WRITEDATA, e.get()));
        set(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader));
        set(curl_easy_setopt(h, CURLOPT_HEADERDATA, e.get()));
        if (!ok) return nullptr;
        return e;
    }

    static Finished result(Easy& e, CURLcode code) {
        Finished f;
        f.id = e.id;
        WebResult& r = f.result;
        r.received = e.received;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(e.handle, CURLINFO_RESPONSE_CODE, &status);
            r.status = static_cast<int>(status);
            r.body = std::move(e.body);
            if (r.status >= 400) r.error = e.statusLine.empty() ? "HTTP " + std::to_string(r.status) : e.statusLine;
            return f;
        }
        r.networkError = true;
        curl_off_t elapsedUs = 0;
        curl_easy_getinfo(e.handle, CURLINFO_TOTAL_TIME_T, &elapsedUs);
        if (e.overCap || code == CURLE_FILESIZE_EXCEEDED)
            r.error = overCapError(e.maxBytes);
        else if (code == CURLE_OPERATION_TIMEDOUT && static_cast<double>(elapsedUs) >= e.deadlineSeconds * 1e6 - 1e3)
            r.error = deadlineError(e.deadlineSeconds);
        else
            r.error = steadyError(e.errors[0] ? e.errors : curl_easy_strerror(code));
        return f;
    }

    void hand(Finished f) {
        {
            std::lock_guard lock(mutex_);
            // Aborted meanwhile: the main thread has already forgotten it.
            if (inFlight_.erase(f.id) == 0) return;
            finished_.push_back(std::move(f));
        }
        changed_.notify_all();
    }

    const RunSettings& settings_;
    CURLM* multi_;
    std::thread worker_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::vector<Job> toStart_;
    std::vector<std::uint64_t> toAbort_;
    std::vector<Finished> finished_;
    std::set<std::uint64_t> inFlight_;  // started and neither handed over to finished_ nor aborted
    std::vector<std::string> warnings_; // from the worker, for the main thread's log

    // The worker's only.
    std::shared_ptr<const std::string> cachedAuthorities_;
    std::string cachedExtra_, cachedSystem_;
};

} // namespace

std::unique_ptr<NetBackend> makeCurlNetBackend(const RunSettings& settings) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_unique<CurlNetBackend>(settings);
}

} // namespace eng
