// SPDX-License-Identifier: MIT
#include "tools/promo-server/PromoServer.h"

#include <chrono>
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/promo-server/Certificates.h"

namespace promo {

namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;
constexpr int kLongestStallMs = 60 * 1000; // a stalled answer gives up by itself after this
constexpr int kDribbleStepMs = 100;

// Each letter depends on its absolute position in the body, so pieces made separately join up as
// one text: pattern(0, 3) is "abc" and pattern(25, 3) is "zab".
std::string pattern(std::size_t from, std::size_t n) {
    std::string s(n, 'a');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (from + i) % 26);
    return s;
}

std::string contentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".html") return "text/html; charset=utf-8";
    return "application/octet-stream";
}

// The file under root that path names, or empty when it names none (or climbs out of root).
std::filesystem::path fileFor(const std::filesystem::path& root, const std::string& path) {
    if (root.empty() || path.empty() || path[0] != '/') return {};
    const std::filesystem::path relative = std::filesystem::path(path.substr(1)).lexically_normal();
    if (relative.empty() || *relative.begin() == "..") return {};
    std::error_code ec;
    const std::filesystem::path file = root / relative;
    // With ec passed in, a file system error makes this false instead of throwing, so it ends as a
    // 404 like a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    return file;
}

} // namespace

PromoServer::PromoServer(Options options) : options_(std::move(options)) {
    // A client that hangs up mid-body must cost a failed write, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    const Identity authority = makeAuthority("Archery promo server authority");
    authorityPem_ = toPem(authority.cert.get());
    // With foreignAuthority set, a second authority signs the server certificate while
    // authorityPem_ still holds the first, so a client that trusts only the written file must
    // reject this server.
    const Identity signer = options_.foreignAuthority ? makeAuthority("Some other authority") : Identity{};
    const Identity identity = makeServerIdentity(options_.foreignAuthority ? signer : authority);
    server_ = std::make_unique<httplib::SSLServer>(identity.cert.get(), identity.key.get());
    if (!server_->is_valid()) throw std::runtime_error("promo server: the TLS context could not be set up");
    server_->set_keep_alive_timeout(1); // so stopping never waits long for an idle connection

    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.path;
        Fault fault{};
        bool faulty = false;
        {
            // The lock covers just the counting and the copy of the fault. It has to be released
            // before noteSent below, which takes the same mutex, and the copy keeps this answer
            // unchanged if addFault replaces the entry meanwhile.
            std::lock_guard lock(mutex_);
            Stats& stats = stats_[path];
            // Counted before the answer is chosen, so requests that end in 404 or in a fault count
            // too.
            ++stats.requests;
            stats.userAgent = req.get_header_value("User-Agent");
            const auto it = faults_.find(path);
            if (it != faults_.end()) {
                fault = it->second;
                faulty = true;
            }
        }
        if (!faulty) {
            const std::filesystem::path file = fileFor(options_.root, path);
            std::ifstream in(file, std::ios::binary);
            if (file.empty() || !in) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Plain files and Body faults are counted whole when handed to httplib; the streamed
            // kinds count each piece after its write succeeds.
            noteSent(path, data.size());
            res.set_content(std::move(data), contentType(file).c_str());
            return;
        }
        switch (fault.kind) {
        case Fault::Kind::Status:
            res.status = fault.code;
            res.set_content(fault.text, "text/plain");
            break;
        case Fault::Kind::Redirect: res.set_redirect(fault.text, 302); break;
        case Fault::Kind::Body:
            noteSent(path, fault.bytes);
            res.set_content(pattern(0, fault.bytes), "application/octet-stream");
            break;
        case Fault::Kind::Chunked:
            // path and total are captured by value because httplib calls this after the handler's
            // locals are gone.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this, path, total = fault.bytes](std::size_t, httplib::DataSink& sink) {
                                                 // One call sends the whole body: a total of 40000
                                                 // goes out as 16384, 16384 and 7232 bytes.
                                                 for (std::size_t at = 0; at < total;) {
                                                     const std::size_t n = std::min(kChunkBytes, total - at);
                                                     // Checking stopping_ before each chunk keeps a large
                                                     // body from holding up the destructor. A stop and a
                                                     // failed write are both recorded as closed early.
                                                     if (stopping_ || !sink.write(pattern(at, n).data(), n)) {
                                                         noteClosed(path);
                                                         return false;
                                                     }
                                                     noteSent(path, n);
                                                     at += n;
                                                 }
                                                 // Tells httplib the body is complete; otherwise it
                                                 // would call the provider again for more.
                                                 sink.done();
                                                 return true;
                                             });
            break;
        case Fault::Kind::Stall:
            // The headers announce fault.bytes, but nothing is ever written to the sink; returning
            // false after the pause abandons the answer.
            res.set_content_provider(fault.bytes, "application/octet-stream",
                                     [this](std::size_t, std::size_t, httplib::DataSink&) {
                                         pause(kLongestStallMs);
                                         return false;
                                     });
            break;
        case Fault::Kind::Dribble:
            res.set_content_provider(
                fault.bytes, "application/octet-stream",
                [this, path, step = fault.sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    // httplib calls again with the new offset and remaining length until the
                    // announced size is reached. With 250 announced and a step of 100, the calls
                    // send 100, 100 and 50 bytes, each after a 100 ms pause.
                    const std::size_t n = std::min(step, length);
                    if (!pause(kDribbleStepMs) || !sink.write(pattern(offset, n).data(), n)) {
                        noteClosed(path);
                        return false;
                    }
                    noteSent(path, n);
                    return true;
                });
            break;
        case Fault::Kind::CloseMidBody:
            res.set_content_provider(
                fault.bytes, "application/octet-stream",
                [this, path, sent = fault.sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // The first call has offset 0 and sends all of the sent bytes at once; when
                    // sent is 0, the connection closes with no body at all.
                    if (offset < sent && sink.write(pattern(offset, sent - offset).data(), sent - offset))
                        noteSent(path, sent - offset);
                    return false; // the connection closes with the rest of the body owed
                });
            break;
        }
    });

    // Port 0 lets the system choose a free port, and port_ keeps the real number for url(). A
    // failed bind gives a value that the check below turns into an exception.
    port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                               : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port_ <= 0)
        throw std::runtime_error("promo server: cannot listen on 127.0.0.1:" + std::to_string(options_.port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Bound and listening already: connections wait in the backlog until the loop accepts them.
    // The loop must have started before stop() can end it, so a server made and dropped at
    // once still stops: wait for it (briefly; it starts within microseconds).
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

PromoServer::~PromoServer() {
    // Set before stop() so that stalled and dribbling answers notice within about 10 ms; otherwise
    // the shutdown could wait out a stall of up to a minute.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string PromoServer::url(std::string_view path, std::string_view host) const {
    return "https://" + std::string(host) + ":" + std::to_string(port_) + std::string(path);
}

void PromoServer::writeAuthority(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << authorityPem_;
    // Flushing first brings buffered write errors to light here; a file that could not be opened
    // fails this test as well.
    if (!out.flush()) throw std::runtime_error("promo server: cannot write " + file.string());
}

void PromoServer::addFault(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    // A second fault for the same path replaces the first, and it applies to every later request
    // for that path, even where a file of that name exists.
    faults_[path] = std::move(fault);
}

void PromoServer::status(const std::string& path, int code, std::string body) {
    addFault(path, Fault{Fault::Kind::Status, code, std::move(body), 0, 0});
}
void PromoServer::redirect(const std::string& path, std::string location) {
    addFault(path, Fault{Fault::Kind::Redirect, 302, std::move(location), 0, 0});
}
void PromoServer::body(const std::string& path, std::size_t n) {
    addFault(path, Fault{Fault::Kind::Body, 200, "", n, 0});
}
void PromoServer::chunkedBody(const std::string& path, std::size_t n) {
    addFault(path, Fault{Fault::Kind::Chunked, 200, "", n, 0});
}
void PromoServer::stallAfterHeaders(const std::string& path, std::size_t announced) {
    addFault(path, Fault{Fault::Kind::Stall, 200, "", announced, 0});
}
void PromoServer::dribble(const std::string& path, std::size_t announced, std::size_t step) {
    // A step of at least 1 is needed, since with 0 the offset would never advance and the body
    // never end.
    addFault(path, Fault{Fault::Kind::Dribble, 200, "", announced, std::max<std::size_t>(step, 1)});
}
void PromoServer::closeMidBody(const std::string& path, std::size_t announced, std::size_t sent) {
    // Capping keeps the body within its announced length: 5000 to send out of 1000 announced
    // becomes 1000.
    addFault(path, Fault{Fault::Kind::CloseMidBody, 200, "", announced, std::min(sent, announced)});
}

int PromoServer::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // find, unlike operator[], adds no entry, so asking about a path never requested just gives 0.
    const auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second.requests;
}
std::size_t PromoServer::bytesSent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = stats_.find(path);
    return it == stats_.end() ? 0 : it->second.bytesSent;
}
bool PromoServer::closedEarly(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = stats_.find(path);
    return it != stats_.end() && it->second.closedEarly;
}

std::string PromoServer::userAgent(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = stats_.find(path);
    return it == stats_.end() ? std::string() : it->second.userAgent;
}

void PromoServer::noteSent(const std::string& path, std::size_t n) {
    std::lock_guard lock(mutex_);
    stats_[path].bytesSent += n;
}
void PromoServer::noteClosed(const std::string& path) {
    std::lock_guard lock(mutex_);
    stats_[path].closedEarly = true;
}

// Sleeps in 10 ms steps so a stop is noticed quickly. True means the full time passed with no
// stop; the last check catches one that came during the final step.
bool PromoServer::pause(int ms) const {
    for (int waited = 0; waited < ms; waited += 10) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stopping_;
}

} // namespace promo
