// SPDX-License-Identifier: MIT
// The desktop push layer: a UnifiedPush connector on the session D-Bus.
//
// A worker thread owns the bus connection from start to end (sd-bus connections are not
// shared between threads): it looks for a distributor ("org.unifiedpush.Distributor.*"),
// takes this app's name on the bus, puts up the connector object the distributor calls
// (org.unifiedpush.Connector1 at /org/unifiedpush/Connector) and registers with the
// distributor (org.unifiedpush.Distributor1.Register) with the installation's instance token,
// made at the first start that finds one and kept in the data folder, so the distributor hands
// every start the same endpoint. A distributor that restarts comes back under another unique name: it is then
// the one admitted, and registered with again. What the distributor calls in is checked and
// bounded here and handed to the main thread through the backend's queue.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <systemd/sd-bus.h>

#include "engine/store/CacheFile.h"
#include "sdk/BusWait.h"
#include "sdk/PushBackend.h"

namespace sdk::push {

namespace {

constexpr const char* kDistributorPrefix = "org.unifiedpush.Distributor.";
constexpr const char* kDistributorPath = "/org/unifiedpush/Distributor";
constexpr const char* kDistributorInterface = "org.unifiedpush.Distributor1";
constexpr const char* kConnectorPath = "/org/unifiedpush/Connector";
constexpr const char* kConnectorInterface = "org.unifiedpush.Connector1";
// A bus answers its own queries quickly; a bus or distributor that hangs must not hold the
// check, nor the game's exit.
constexpr std::uint64_t kCallTimeoutUsec = 2'000'000;
// More names than any session bus carries; the list is not read past this.
constexpr std::size_t kMaxBusNames = 8192;
constexpr std::size_t kMaxIdBytes = 256;
constexpr std::size_t kMaxReasonBytes = 200;
// The instance token's file in the data folder, and the token's length in hex digits.
constexpr const char* kTokenFile = "push-instance";
constexpr std::size_t kTokenChars = 32;

// sd-bus reports failure as a negative errno while strerror wants the positive one, so -ENOENT is
// passed on as ENOENT.
std::string errnoText(int negativeErrno) { return std::strerror(-negativeErrno); }

// A new instance token for the registration with the distributor: unguessable.
std::string newConnectorToken() {
    std::random_device device;
    std::string token;
    constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kTokenChars; ++i) token += kHex[device() & 0xf];
    return token;
}

bool isConnectorToken(std::string_view text) {
    return text.size() == kTokenChars && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

class DesktopBackend : public Backend {
public:
    explicit DesktopBackend(DesktopOptions options)
        : options_(std::move(options)), stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    ~DesktopBackend() override {
        if (worker_.joinable()) {
            stop_ = true;
            const std::uint64_t one = 1;
            // A failed wake-up only delays the stop to the worker's next bus event or timeout.
            if (stopFd_ >= 0) [[maybe_unused]]
                const auto written = write(stopFd_, &one, sizeof one);
            worker_.join();
        }
        if (stopFd_ >= 0) close(stopFd_);
    }

    void startCheck() override {
        if (connected_) {
            // Already registered on the bus: the answer is the same.
            queue().push(CheckDone{DependencyStatus::Available});
            return;
        }
        // Assigning to a std::thread that is still joinable terminates the program, so a thread
        // that has finished must be joined before the next one is stored.
        if (worker_.joinable()) worker_.join(); // an earlier check that failed has ended
        worker_ = std::thread([this] { run(); });
    }

private:
    // The text travels as a queue entry because this is called on the worker thread.
    void note(eng::LogLevel level, std::string text) { queue().push(Note{level, "push: " + std::move(text)}); }
    void finishCheck(DependencyStatus status) { queue().push(CheckDone{status}); }

    int open(sd_bus** bus) {
        if (options_.busAddress.empty()) return sd_bus_open_user(bus);
        int r = sd_bus_new(bus);
        if (r < 0) return r;
        if ((r = sd_bus_set_address(*bus, options_.busAddress.c_str())) < 0 ||
            (r = sd_bus_set_bus_client(*bus, 1)) < 0 || (r = sd_bus_start(*bus)) < 0) {
            *bus = sd_bus_unref(*bus);
            return r;
        }
        return 0;
    }

    // A call to the bus itself, bounded by kCallTimeoutUsec and the backend's stop; reply is
    // null on failure, with *failure saying why.
    sd_bus_message* callBus(sd_bus* bus, const char* member, const char* types, const char* argument,
                            std::uint32_t number, std::string* failure) const {
        sd_bus_message* call = nullptr;
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", member);
        if (r >= 0 && std::string_view(types) == "s") r = sd_bus_message_append(call, "s", argument);
        if (r >= 0 && std::string_view(types) == "su") r = sd_bus_message_append(call, "su", argument, number);
        sd_bus_error error{};
        if (r >= 0) r = bus::call(bus, call, kCallTimeoutUsec, stopFd_, &reply, &error);
        if (r < 0 && failure) *failure = std::string(member) + ": " + bus::failureText(r, &error);
        sd_bus_error_free(&error);
        sd_bus_message_unref(call);
        return reply;
    }

    // The first distributor's name in name order, or empty.
    std::string findDistributor(sd_bus* bus, std::string& failure) const {
        sd_bus_message* reply = callBus(bus, "ListNames", "", nullptr, 0, &failure);
        if (!reply) return {};
        std::vector<std::string> found;
        if (sd_bus_message_enter_container(reply, 'a', "s") > 0) {
            const char* name = nullptr;
            for (std::size_t n = 0; n < kMaxBusNames && sd_bus_message_read(reply, "s", &name) > 0; ++n)
                if (std::string_view(name).starts_with(kDistributorPrefix)) found.emplace_back(name);
        }
        sd_bus_message_unref(reply);
        std::sort(found.begin(), found.end());
        return found.empty() ? std::string() : found.front();
    }

    std::string ownerOf(sd_bus* bus, const std::string& name, std::string& failure) const {
        sd_bus_message* reply = callBus(bus, "GetNameOwner", "s", name.c_str(), 0, &failure);
        if (!reply) return {};
        const char* owner = nullptr;
        std::string out = sd_bus_message_read(reply, "s", &owner) > 0 ? owner : "";
        sd_bus_message_unref(reply);
        return out;
    }

    // Takes name on the bus (not waiting in its queue): empty when it did, else why not.
    std::string requestName(sd_bus* bus, const std::string& name) const {
        constexpr std::uint32_t kDoNotQueue = 4;
        constexpr std::uint32_t kPrimaryOwner = 1, kAlreadyOwner = 4;
        std::string failure;
        sd_bus_message* reply = callBus(bus, "RequestName", "su", name.c_str(), kDoNotQueue, &failure);
        if (!reply) return failure;
        std::uint32_t result = 0;
        if (sd_bus_message_read(reply, "u", &result) < 0) failure = "RequestName: the answer is not a number";
        sd_bus_message_unref(reply);
        if (failure.empty() && result != kPrimaryOwner && result != kAlreadyOwner) failure = "another owner has it";
        return failure;
    }

    // The instance token kept in the data folder, else a new one, kept there for the starts
    // after: written whole or not at all, through a temporary file mkostemp makes 0600, which the
    // rename keeps. Never logged: it is half of what admits a caller to the connector.
    std::string instanceToken() {
        if (options_.dataDirectory.empty()) return newConnectorToken();
        const std::filesystem::path file = options_.dataDirectory / kTokenFile;
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            std::string kept(kTokenChars + 2, '\0');
            in.read(kept.data(), static_cast<std::streamsize>(kept.size()));
            kept.resize(static_cast<std::size_t>(in.gcount()));
            if (kept.ends_with('\n')) kept.pop_back();
            if (isConnectorToken(kept)) return kept;
            note(eng::LogLevel::Warning, std::string(kTokenFile) + " is damaged: registering as a new installation");
        }
        std::string token = newConnectorToken();
        if (std::string error; !eng::replaceFile(file, token + "\n", error))
            note(eng::LogLevel::Warning,
                 "cannot keep the instance token (" + error + "): the next start registers as a new installation");
        return token;
    }

    void run() {
        sd_bus* bus = nullptr;
        if (const int r = open(&bus); r < 0) {
            note(eng::LogLevel::Warning, "no session bus (" + errnoText(r) + ")");
            return finishCheck(DependencyStatus::UnavailableMissing);
        }
        serve(bus);
        // What is still queued goes out unless the backend is going (its stop ends the wait).
        bus::flush(bus, kCallTimeoutUsec, stopFd_);
        sd_bus_close_unref(bus);
        connected_ = false;
    }

    void serve(sd_bus* bus) {
        std::string failure, ownerFailure;
        const std::string distributor = findDistributor(bus, failure);
        if (!failure.empty()) {
            if (!stop_) note(eng::LogLevel::Warning, "the session bus cannot be asked (" + failure + ")");
            return finishCheck(DependencyStatus::UnavailableMissing);
        }
        // A distributor that left since the list was made is as none.
        distributorOwner_ = distributor.empty() ? std::string() : ownerOf(bus, distributor, ownerFailure);
        if (distributorOwner_.empty()) {
            note(eng::LogLevel::Info, "no UnifiedPush distributor on the session bus");
            return finishCheck(DependencyStatus::UnavailableMissing);
        }
        // Made when first needed, so an install that never meets a distributor keeps no token;
        // read once, so a later check of this run registers with the same one.
        if (token_.empty()) token_ = instanceToken();
        std::string service = options_.serviceName;
        if (const std::string why = requestName(bus, service); !why.empty()) {
            // Another copy of the game holds the name: the distributor calls this connection directly.
            const char* unique = nullptr;
            sd_bus_get_unique_name(bus, &unique);
            note(eng::LogLevel::Warning, "cannot take " + service + " (" + why + "); registering as " + unique);
            service = unique;
        }
        sd_bus_slot* object = nullptr;
        if (const int r = sd_bus_add_object_vtable(bus, &object, kConnectorPath, kConnectorInterface, kVtable, this);
            r < 0) {
            note(eng::LogLevel::Warning, "cannot put up the connector (" + errnoText(r) + ")");
            return finishCheck(DependencyStatus::UnavailableOther);
        }
        connected_ = true;
        finishCheck(DependencyStatus::Available);
        distributor_ = distributor;
        service_ = service;

        // Asked before the registration, so the bus applies it first: a restart of the
        // distributor from then on is heard.
        const std::string rule = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                 "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                                 distributor + "'";
        sd_bus_slot* watch = nullptr;
        if (const int r =
                sd_bus_add_match_async(bus, &watch, rule.c_str(), &DesktopBackend::onOwnerChanged, nullptr, this);
            r < 0)
            note(eng::LogLevel::Warning, "cannot watch " + distributor + " for a restart (" + errnoText(r) + ")");
        if (const int r = sendRegistration(bus); r < 0)
            note(eng::LogLevel::Warning, "cannot register with " + distributor + " (" + errnoText(r) + ")");
        else
            note(eng::LogLevel::Info, "registering with " + distributor);

        loop(bus);
        registration_ = sd_bus_slot_unref(registration_);
        sd_bus_slot_unref(watch);
        sd_bus_slot_unref(object);
    }

    // Register, not waiting for the answer: the distributor may call NewEndpoint before it gives
    // it. A registration still unanswered is dropped for the new one.
    int sendRegistration(sd_bus* bus) {
        registration_ = sd_bus_slot_unref(registration_);
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(bus, &call, distributor_.c_str(), kDistributorPath,
                                               kDistributorInterface, "Register");
        if (r >= 0)
            r = sd_bus_message_append(call, "sss", service_.c_str(), token_.c_str(), options_.description.c_str());
        if (r >= 0)
            r = sd_bus_call_async(bus, &registration_, call, &DesktopBackend::onRegistered, this, kCallTimeoutUsec);
        sd_bus_message_unref(call);
        return r;
    }

    // The distributor's name changed hands. While no one has it no one is admitted; the new
    // owner (the distributor restarted) is admitted from now on and registered with again: it
    // hands the endpoint it keeps for the instance token, or refuses what is sent to a stale one.
    static int onOwnerChanged(sd_bus_message* m, void* self, sd_bus_error*) {
        auto& backend = *static_cast<DesktopBackend*>(self);
        const char* name = nullptr;
        const char* before = nullptr;
        const char* after = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || backend.distributor_ != name) return 0;
        if (backend.distributorOwner_ == after) return 0;
        backend.distributorOwner_ = after;
        if (!*after) return 0;
        if (const int r = backend.sendRegistration(sd_bus_message_get_bus(m)); r < 0)
            backend.note(eng::LogLevel::Warning,
                         "cannot register again with " + backend.distributor_ + " (" + errnoText(r) + ")");
        else
            backend.note(eng::LogLevel::Info, backend.distributor_ + " restarted: registering again");
        return 0;
    }

    // Serves the bus until the backend goes or the connection is lost.
    void loop(sd_bus* bus) {
        const int r = bus::serveUntil(bus, UINT64_MAX, stopFd_, [this] { return stop_.load(); });
        if (r < 0 && r != -ECANCELED) note(eng::LogLevel::Warning, "the session bus went away (" + errnoText(r) + ")");
    }

    // Only the distributor this connector registered with speaks to it, and only with our token.
    int admit(sd_bus_message* m, const char* token, sd_bus_error* error) const {
        const char* sender = sd_bus_message_get_sender(m);
        if (!sender || distributorOwner_ != sender)
            return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED,
                                    "only the registered distributor may call the connector");
        if (token_ != token) return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "unknown token");
        return 0;
    }

    static int onNewEndpoint(sd_bus_message* m, void* self, sd_bus_error* error) {
        auto& backend = *static_cast<DesktopBackend*>(self);
        const char* token = nullptr;
        const char* endpoint = nullptr;
        // The token is the first argument, so the arguments must be read before admit can judge
        // the call; nothing is queued until it has passed.
        if (const int r = sd_bus_message_read(m, "ss", &token, &endpoint); r < 0) return r;
        if (const int r = backend.admit(m, token, error); r < 0) return r;
        const std::size_t size = std::strlen(endpoint);
        if (size == 0 || size > kMaxPushTokenBytes)
            return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "the endpoint is empty or too long");
        backend.queue().push(TokenArrived{endpoint});
        return sd_bus_reply_method_return(m, "");
    }

    static int onMessage(sd_bus_message* m, void* self, sd_bus_error* error) {
        auto& backend = *static_cast<DesktopBackend*>(self);
        const char* token = nullptr;
        const void* bytes = nullptr;
        std::size_t size = 0;
        const char* id = nullptr;
        int r = sd_bus_message_read(m, "s", &token);
        if (r >= 0) r = sd_bus_message_read_array(m, 'y', &bytes, &size);
        if (r >= 0) r = sd_bus_message_read(m, "s", &id);
        if (r < 0) return r;
        if ((r = backend.admit(m, token, error)) < 0) return r;
        if (size > kMaxPushMessageBytes || std::strlen(id) > kMaxIdBytes)
            return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "the message is too long");
        auto message = parsePushBody(std::string_view(static_cast<const char*>(bytes), size));
        if (!message)
            return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "the message is not UTF-8 text within bounds");
        backend.queue().push(MessageArrived{std::move(*message)});
        return sd_bus_reply_method_return(m, "");
    }

    static int onUnregistered(sd_bus_message* m, void* self, sd_bus_error* error) {
        auto& backend = *static_cast<DesktopBackend*>(self);
        const char* token = nullptr;
        if (const int r = sd_bus_message_read(m, "s", &token); r < 0) return r;
        if (const int r = backend.admit(m, token, error); r < 0) return r;
        // The connector object stays up, so a later NewEndpoint from the same distributor is still
        // accepted.
        backend.note(eng::LogLevel::Info, "the distributor ended this app's registration");
        return sd_bus_reply_method_return(m, "");
    }

    static int onRegistered(sd_bus_message* reply, void* self, sd_bus_error*) {
        auto& backend = *static_cast<DesktopBackend*>(self);
        if (const sd_bus_error* failure = sd_bus_message_get_error(reply)) {
            backend.note(eng::LogLevel::Warning,
                         std::string("the registration failed: ") + (failure->name ? failure->name : "?"));
            return 0;
        }
        const char* result = nullptr;
        const char* reason = nullptr;
        if (sd_bus_message_read(reply, "ss", &result, &reason) < 0) {
            backend.note(eng::LogLevel::Warning, "the distributor's answer to the registration is not (ss)");
            return 0;
        }
        if (std::string_view(result) == "REGISTRATION_SUCCEEDED") {
            // A registration again after a restart has said so already.
            if (!backend.registered_) backend.note(eng::LogLevel::Info, "registered");
            backend.registered_ = true;
        } else
            backend.note(eng::LogLevel::Warning,
                         "the registration failed: " + std::string(reason).substr(0, kMaxReasonBytes));
        return 0;
    }

    // sd-bus checks the argument signature before calling a handler, and "says" is a string, a
    // byte array and a string. The unprivileged flag leaves the decision on who may call to admit.
    // The table is static because sd-bus keeps using it while the object is up.
    static inline const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("NewEndpoint", "ss", "", &DesktopBackend::onNewEndpoint, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Message", "says", "", &DesktopBackend::onMessage, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Unregistered", "s", "", &DesktopBackend::onUnregistered, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    const DesktopOptions options_;
    // The worker's own:
    std::string token_;
    std::string distributor_, service_; // the distributor's name and the one this app registered as
    std::string distributorOwner_;      // the unique name that owns distributor_, empty while none does
    sd_bus_slot* registration_ = nullptr;
    bool registered_ = false;
    const int stopFd_;
    std::atomic<bool> stop_{false};
    // Written by the worker and read by startCheck on the caller's thread.
    std::atomic<bool> connected_{false};
    std::thread worker_;
};

} // namespace

// Nothing touches the bus until startCheck is called.
std::unique_ptr<Backend> makeSdBusBackend(DesktopOptions options) {
    return std::make_unique<DesktopBackend>(std::move(options));
}

} // namespace sdk::push
