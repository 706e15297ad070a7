// SPDX-License-Identifier: MIT
// The push layer: a check that the device can receive push messages (completing with a
// status), then the installation's registration token and the messages sent to it.
//
// Two implementations sit behind it, and the run setting "push.backend" picks one per run:
//   desktop   (the window sets it) a UnifiedPush connector on the session D-Bus
//             (sdk/DesktopPush.cpp): the check succeeds when a distributor
//             ("org.unifiedpush.Distributor.*") is on the bus; the endpoint it hands out is the
//             token and what it forwards are the messages. All D-Bus work runs on a worker
//             thread of its own.
//   scripted  (default: headless runs and tests) "push.status" decides the check's outcome
//             (0, the default, or a reason's name such as UnavailableMissing); tokens and
//             messages come from the script (`push token`, `push message`) through
//             PushMessaging::deliverToken / deliverMessage.
// "push.enabled=0" ends every check with UnavailableDisabled and touches no bus.
//
// The check's completion and both events reach their handlers on the main thread, in the frame
// step of the layer's own object (a persistent scene object made on first use), and never in
// the frame of the call that asked.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {
class Engine;
}

namespace sdk {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableMissing", ... (the enumerator's own name).
std::string_view dependencyStatusName(DependencyStatus status);
// The status of that name, or of its number ("0", "3"); none for anything else.
std::optional<DependencyStatus> dependencyStatusFromName(std::string_view name);

// Text to text in the order the entries were first set (setting a key again keeps its place).
// Setting and finding take constant time however many entries there are: a script may hand in
// a message of any size.
class MessageData {
public:
    using Entry = std::pair<std::string, std::string>;

    void set(std::string key, std::string value);
    const std::string* find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const MessageData& other) const { return entries_ == other.entries_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_; // key: its entry
};

struct PushMessage {
    std::string From; // the sender, empty when the message names none
    MessageData Data;
};

struct TokenReceivedEventArgs {
    std::string Token;
};

// Who raised an event: the push layer of one engine.
using PushSender = const void*;

// A list of handlers. Attaching returns an id for detach; handlers are called in the order
// attached, each through a copy (a handler may attach or detach others).
template <class Args>
class PushEvent {
public:
    using Handler = std::function<void(PushSender, const Args&)>;

    int attach(Handler handler) {
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void detach(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    std::size_t handlerCount() const { return handlers_.size(); }
    void raise(PushSender sender, const Args& args) const {
        const auto handlers = handlers_;
        for (const auto& [id, handler] : handlers)
            if (handler) handler(sender, args);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

// Each engine has a push layer of its own: what is asked of, attached to or delivered to one
// engine's layer stays there.
class PushMessaging {
public:
    // Starts the check for engine's run; `continuation` hears its status in a later frame. A
    // check already under way in engine is not started twice: the continuation joins it.
    static void CheckAndFixDependenciesAsync(eng::Engine& engine, std::function<void(DependencyStatus)> continuation);

    // The events of engine's push layer. A token or message that arrives while no handler is
    // attached is dropped.
    static PushEvent<TokenReceivedEventArgs>& TokenReceived(eng::Engine& engine);
    static PushEvent<PushMessage>& MessageReceived(eng::Engine& engine);

    // Script input (any implementation): raised in the next frame step of engine's layer.
    static void deliverToken(eng::Engine& engine, std::string token);
    static void deliverMessage(eng::Engine& engine, PushMessage message);
};

// The bounds everything read from a distributor is held to (bytes).
inline constexpr std::size_t kMaxPushMessageBytes = 4096;
inline constexpr std::size_t kMaxPushTokenBytes = 2048;
inline constexpr std::size_t kMaxPushDataEntries = 64;
inline constexpr std::size_t kMaxPushKeyBytes = 256;

// A message body as a distributor delivers it: a flat JSON object of strings gives the data in
// its order, its "from" (or else "sender") entry the sender; any other valid UTF-8 text is the
// data {"message": text}. None for bodies over the bounds above or not UTF-8.
std::optional<PushMessage> parsePushBody(std::string_view body);

} // namespace sdk
