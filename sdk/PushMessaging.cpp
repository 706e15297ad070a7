// SPDX-License-Identifier: MIT
#include "sdk/PushMessaging.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/Driver.h"
#include "sdk/PushBackend.h"

namespace sdk {

namespace {

// Each name sits at the index equal to its DependencyStatus value: the two conversion functions
// cast between index and status, so an entry may not move without its enumerator.
constexpr std::array<std::string_view, 8> kStatusNames = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
    "UnavailableUpdating", "UnavailableOther",
};

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            return false;
        }
        // A sequence takes extra + 1 bytes, so a lone 0xE2 at the end (one byte left, extra 2) is
        // refused here, before the loop could read past the text.
        if (text.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 =
            // 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length, indexed by extra. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong. Entry 0 is never read, since ASCII bytes skip
        // this step.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The layer of one engine: the implementation the run picked, the continuations waiting for
// the check, the events, and what the script handed in. Lives on a persistent object.
class PushDriver : public eng::ComponentOf<PushDriver> {
public:
    static constexpr const char* kObjectName = "PushMessaging";

    // One running check serves every caller: a call made meanwhile only adds its continuation and
    // gets the same outcome. It also moves askedInFrame_ forward, so the earlier callers wait for
    // the frame after the latest request too.
    void check(std::function<void(DependencyStatus)> continuation) {
        waiting_.push_back(std::move(continuation));
        // Completions are handed over from the next frame on, never in the frame that asked.
        askedInFrame_ = engine().time().frameCount;
        if (checking_) return;
        checking_ = true;
        startPending_ = true;
        startOnceShown();
    }

    // Kept apart from the backend's queue, so a script can deliver before any check has made a
    // backend.
    void scriptArrival(push::Arrival a) { scripted_.push_back(std::move(a)); }

    void onFrame() override {
        startOnceShown();
        // Most frames nothing has come: nothing to gather.
        if (held_.empty() && scripted_.empty() && !(backend_ && backend_->queue().waiting())) return;
        // What was held back came before anything gathered now, so it goes first, then the
        // backend's queue, then the script's arrivals. Gathering into a local list lets a handler
        // call scriptArrival() during the loop below; its arrival is taken in the next frame.
        std::vector<push::Arrival> arrivals = std::move(held_);
        held_.clear();
        if (backend_)
            for (auto& a : backend_->queue().take()) arrivals.push_back(std::move(a));
        for (auto& a : scripted_) arrivals.push_back(std::move(a));
        scripted_.clear();

        // Asked in frame 10, a completion found in frame 10 is held (10 > 10 is false) and handed
        // over in frame 11.
        const bool mayComplete = engine().time().frameCount > askedInFrame_;
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            // Arrivals ahead of the completion have already been handed over in this frame; only
            // the completion and what follows it are kept. The filled held_ then gets the next
            // frame past the early return above.
            if (std::holds_alternative<push::CheckDone>(arrivals[i]) && !mayComplete) {
                // What follows the completion waits with it, to keep the order.
                held_.assign(std::make_move_iterator(arrivals.begin() + static_cast<std::ptrdiff_t>(i)),
                             std::make_move_iterator(arrivals.end()));
                return;
            }
            hand(arrivals[i]);
        }
    }

    PushEvent<TokenReceivedEventArgs> tokenReceived;
    PushEvent<PushMessage> messageReceived;

private:
    // The backend (the desktop's: its module and the bus) is no part of a window's first frame:
    // a check asked before that frame is on screen starts in the first frame after it.
    void startOnceShown() {
        if (!startPending_ || !engine().screen().firstFrameShown) return;
        startPending_ = false;
        // Made at the first check and kept, so the push settings are read once; later checks call
        // startCheck() on the same backend.
        if (!backend_) backend_ = makeBackend();
        backend_->startCheck();
    }

    std::shared_ptr<push::Backend> makeBackend() {
        const auto& settings = engine().settings();
        // Being switched off wins over push.backend: the check still completes, with
        // UnavailableDisabled, and no desktop backend is made.
        if (eng::settingOr(settings, "push.enabled", 1.0) == 0)
            return push::makeScriptedBackend(DependencyStatus::UnavailableDisabled);
        const std::string kind = eng::settingOr(settings, "push.backend", std::string("scripted"));
        if (kind == "desktop") {
            push::DesktopOptions options;
            options.busAddress = eng::settingOr(settings, "push.bus_address", std::string());
            options.serviceName =
                eng::settingOr(settings, "push.service_name", std::string("io.github.archery.Archery"));
            options.description = eng::settingOr(settings, "app.title", std::string("Archery"));
            options.dataDirectory = engine().dataDirectory();
            return push::makeDesktopBackend(std::move(options));
        }
        if (kind != "scripted") eng::Log::warning("push.backend '" + kind + "' is not known; using scripted");
        // Takes a status name or its index as text: "UnavailableMissing" and "3" mean the same.
        // Text that is neither ends as an unavailable status, so a misspelt setting can't pass for
        // Available.
        const std::string statusText = eng::settingOr(settings, "push.status", std::string("0"));
        auto status = dependencyStatusFromName(statusText);
        if (!status) {
            eng::Log::warning("push.status '" + statusText + "' is not a status; using UnavailableOther");
            status = DependencyStatus::UnavailableOther;
        }
        return push::makeScriptedBackend(*status);
    }

    void hand(push::Arrival& a) {
        const PushSender sender = this;
        if (auto* done = std::get_if<push::CheckDone>(&a)) {
            // The flag and the list are reset before any continuation runs, so one that calls
            // check() again starts a new check and joins a new list, not the one being walked.
            checking_ = false;
            const auto continuations = std::move(waiting_);
            waiting_.clear();
            for (const auto& c : continuations)
                if (c) c(done->status);
        } else if (auto* token = std::get_if<push::TokenArrived>(&a)) {
            tokenReceived.raise(sender, TokenReceivedEventArgs{std::move(token->token)});
        } else if (auto* message = std::get_if<push::MessageArrived>(&a)) {
            messageReceived.raise(sender, message->message);
        } else if (auto* note = std::get_if<push::Note>(&a)) {
            eng::Log::write(note->level, note->text);
        }
    }

    // Null until the first check starts, which is why onFrame tests it.
    std::shared_ptr<push::Backend> backend_;
    std::vector<std::function<void(DependencyStatus)>> waiting_;
    std::vector<push::Arrival> held_;
    std::vector<push::Arrival> scripted_;
    std::uint64_t askedInFrame_ = 0;
    // From the first request until its CheckDone is handed over, not merely queued.
    bool checking_ = false;
    bool startPending_ = false; // asked, and waiting for the first frame to be on screen
};

// The headless check: its outcome is set by the run; the layer hands it over in the next frame.
class ScriptedBackend : public push::Backend {
public:
    explicit ScriptedBackend(DependencyStatus outcome) : outcome_(outcome) {}
    void startCheck() override { queue().push(push::CheckDone{outcome_}); }

private:
    DependencyStatus outcome_;
};

} // namespace

std::string_view dependencyStatusName(DependencyStatus status) {
    const auto index = static_cast<std::size_t>(status);
    return index < kStatusNames.size() ? kStatusNames[index] : std::string_view("Unknown");
}

// The match is exact, case included; an index has no leading zeros, so "7" is UnavailableOther and
// "07" is nothing.
std::optional<DependencyStatus> dependencyStatusFromName(std::string_view name) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i)
        if (name == kStatusNames[i] || name == std::to_string(i)) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

// Entries keep the order in which their keys were first set: a=1, b=2, a=3 leaves a=3, b=2. The
// index stores positions in entries_, so entries must not be removed or reordered without
// rebuilding it.
void MessageData::set(std::string key, std::string value) {
    const auto [at, added] = index_.try_emplace(key, entries_.size());
    if (!added) {
        entries_[at->second].second = std::move(value);
        return;
    }
    // The key is moved only now; try_emplace was given a copy for the index.
    entries_.emplace_back(std::move(key), std::move(value));
}

// Null means the key is missing; an empty value gives a pointer to an empty string. The pointer
// leads into entries_, so a later set() can change what it shows.
const std::string* MessageData::find(std::string_view key) const {
    const auto at = index_.find(key);
    return at == index_.end() ? nullptr : &entries_[at->second].second;
}

std::optional<PushMessage> parsePushBody(std::string_view body) {
    if (body.size() > kMaxPushMessageBytes || !validUtf8(body)) return std::nullopt;
    PushMessage message;
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object
    // and so takes the plain-text path below.
    const auto json = nlohmann::ordered_json::parse(body, nullptr, false);
    const bool flatStrings =
        json.is_object() && std::all_of(json.begin(), json.end(), [](const auto& v) { return v.is_string(); });
    // Anything but an object of strings is kept whole under "message": plain text, an array, or
    // {"a":1}. An empty object passes as flat and gives a message without data.
    if (!flatStrings) {
        message.Data.set("message", std::string(body));
        return message;
    }
    // Counted before "from" and "sender" are left out, so they use up the limit too.
    if (json.size() > kMaxPushDataEntries) return std::nullopt;
    for (const auto& [key, value] : json.items()) {
        if (key.size() > kMaxPushKeyBytes) return std::nullopt;
        if (key == "from" || key == "sender") continue;
        message.Data.set(key, value.template get<std::string>());
    }
    // "from" wins when both are present, even if it is empty; "sender" is read only without it.
    if (const auto from = json.find("from"); from != json.end())
        message.From = from->template get<std::string>();
    else if (const auto sender = json.find("sender"); sender != json.end())
        message.From = sender->template get<std::string>();
    return message;
}

void PushMessaging::CheckAndFixDependenciesAsync(eng::Engine& engine,
                                                 std::function<void(DependencyStatus)> continuation) {
    driverOf<PushDriver>(engine).check(std::move(continuation));
}

// Makes the driver if needed but starts no check, so handlers can be added before the first one.
PushEvent<TokenReceivedEventArgs>& PushMessaging::TokenReceived(eng::Engine& engine) {
    return driverOf<PushDriver>(engine).tokenReceived;
}
PushEvent<PushMessage>& PushMessaging::MessageReceived(eng::Engine& engine) {
    return driverOf<PushDriver>(engine).messageReceived;
}

// Handed over in the driver's frame step, not during this call, and behind a completion that is
// still held.
void PushMessaging::deliverToken(eng::Engine& engine, std::string token) {
    driverOf<PushDriver>(engine).scriptArrival(push::TokenArrived{std::move(token)});
}

void PushMessaging::deliverMessage(eng::Engine& engine, PushMessage message) {
    driverOf<PushDriver>(engine).scriptArrival(push::MessageArrived{std::move(message)});
}

namespace push {

std::unique_ptr<Backend> makeScriptedBackend(DependencyStatus outcome) {
    return std::make_unique<ScriptedBackend>(outcome);
}

} // namespace push

} // namespace sdk
