// SPDX-License-Identifier: MIT
// The desktop push layer against a private session bus started here, with a small distributor
// written with sd-bus: the check without and with a distributor, the registration, the endpoint
// as the token, messages in their order, and what the connector refuses. The machine's own
// session bus is never touched: the bus address goes to the layer as a run setting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <systemd/sd-bus.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/PushBackend.h"
#include "sdk/PushMessaging.h"
#include "tests/support/HungBus.h"
#include "tests/support/TempDir.h"

namespace sdktest {
namespace {

namespace fs = std::filesystem;

// Drives a real engine frame by frame while the same thread plays the distributor, so a test
// decides when a registration is answered and when queued events reach the handlers. A test builds
// a private bus, usually puts a distributor on it, starts the check and alternates frames with
// pumping until a condition holds. A call from the distributor blocks this thread, so the
// connector has to answer it from another one; what it accepted reaches the handlers in a later
// frame. The tests at the end need no bus and exercise the body parser, the arrival queue, the
// message data and the status names directly.
constexpr float kFrame = 1.0f / 60.0f;
// 5 s in microseconds, the unit sd_bus_call takes. A connector that never answers fails the test
// instead of hanging it.
constexpr std::uint64_t kCallTimeoutUsec = 5'000'000;
constexpr const char* kService = "io.github.archery.PushTest";

// dbus-daemon --session on its own, for one test; killed when it goes.
class PrivateBus {
public:
    // Starts the daemon and reads its address through a pipe. Whatever goes wrong on the way
    // leaves address_ empty, which SetUp turns into a test failure.
    PrivateBus() {
        int out[2];
        if (pipe(out) != 0) return;
        // If fork fails, pid_ stays -1: the read below then meets the end of the pipe at once, and
        // the destructor has nothing to stop.
        pid_ = fork();
        if (pid_ == 0) {
            // --print-address writes to standard output, which becomes the pipe here.
            dup2(out[1], 1);
            close(out[0]);
            // Its complaints (no room to raise its file limit in a container) are not the test's.
            if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address", nullptr);
            // Reached only when execlp fails. _exit skips the exit handlers and the stdio buffers
            // that the child inherited from the test program, which would otherwise run or print
            // twice.
            _exit(127);
        }
        // The parent gives up its copy of the write end. Otherwise read would never report the end
        // of the pipe when the child dies without printing, and the loop would run its full time.
        close(out[1]);
        // The address line, waited for at most 5 s.
        for (int waited = 0; waited < 50 && address_.find('\n') == std::string::npos; ++waited) {
            // 50 rounds of 100 ms make the 5 s. The line may come in pieces, so reading goes on
            // until a newline is seen.
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            // Zero means the child closed its end, which it does by exiting, for example when
            // dbus-daemon is not installed.
            if (n <= 0) break;
            address_.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        // Only a line that ended counts. A piece without its newline could be a cut address, so it
        // is thrown away and treated as no daemon.
        if (const auto end = address_.find('\n'); end != std::string::npos)
            address_.erase(end);
        else
            address_.clear();
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaping the child leaves no zombie behind, and the daemon is really gone before the
            // next test starts its own.
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would signal and reap the same process a second time.
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// Opens a connection of its own to the given bus, or returns null. The caller owns the result and
// has to close and unref it.
sd_bus* connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) return nullptr;
    // Setting the bus client flag makes sd-bus say Hello on connecting, which gives the connection
    // its unique name. sd_bus_unref returns null, so the failing path frees the object and reports
    // failure in one step.
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
        return sd_bus_unref(bus);
    return bus;
}

// A blocking call to the connector: "" when it answered, else the error's name.
std::string callConnector(sd_bus* bus, const std::string& destination, const char* member,
                          const std::function<int(sd_bus_message*)>& append) {
    // Two references are taken along the way, the call and its reply, and both are dropped on the
    // paths below; unref accepts the null reply of a failed call.
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, destination.c_str(), "/org/unifiedpush/Connector",
                                       "org.unifiedpush.Connector1", member) < 0)
        return "cannot make the call";
    std::string result;
    // An append that fails would leave a half-built message, so it is not sent. The text returned
    // then is no D-Bus error name and cannot be mistaken for a refusal by the connector.
    if (append(call) < 0) {
        result = "cannot append";
    } else {
        sd_bus_error error{};
        sd_bus_message* reply = nullptr;
        // An error reply carries its D-Bus name, which the tests compare with the SD_BUS_ERROR
        // constants. "failed" stands in when no name was set.
        if (sd_bus_call(bus, call, kCallTimeoutUsec, &error, &reply) < 0) result = error.name ? error.name : "failed";
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
    sd_bus_message_unref(call);
    return result;
}

// What a distributor keeps across its restarts: the endpoint it handed each instance token.
struct DistributorStore {
    std::map<std::string, std::string> endpoints;
};

// The distributor: owns org.unifiedpush.Distributor.test and answers Register, keeping what
// the connector sent. With a store it then hands the connector the endpoint of its token, as
// a distributor does (a new one for a token it does not know). Served from the test's thread
// (pump).
class FakeDistributor {
public:
    // Ends with a null bus_ when a step fails, so ready() has to be asserted before the
    // distributor is used.
    explicit FakeDistributor(const std::string& address, DistributorStore* store = nullptr)
        : bus_(connect(address)), store_(store) {
        if (!bus_) return;
        // The object is in place before the name is requested, so whoever sees the name appear
        // finds Register behind it. The object's address is registered as user data, which is why
        // the class cannot be copied.
        if (sd_bus_add_object_vtable(bus_, &slot_, "/org/unifiedpush/Distributor", "org.unifiedpush.Distributor1",
                                     kVtable, this) < 0 ||
            sd_bus_request_name(bus_, "org.unifiedpush.Distributor.test", 0) < 0)
            bus_ = sd_bus_flush_close_unref(bus_);
    }
    ~FakeDistributor() {
        // The slot goes before its connection. The flush sends replies that are still queued, and
        // the close makes the bus release the name.
        sd_bus_slot_unref(slot_);
        sd_bus_flush_close_unref(bus_);
    }
    FakeDistributor(const FakeDistributor&) = delete;
    FakeDistributor& operator=(const FakeDistributor&) = delete;

    bool ready() const { return bus_ != nullptr; }
    // Handles what is waiting on the connection, then sends at most one endpoint. It has to be
    // called again and again, since nothing else serves Register.
    void pump() {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        // The endpoint is sent from here and not from the Register handler, so the reply to
        // Register is ahead of NewEndpoint on the connection. Without a store the test sends
        // endpoints itself.
        if (!store_ || pendingEndpoint_.empty()) return;
        // Emptied before the call, so that one registration leads to one NewEndpoint however often
        // pump runs.
        const std::string token = std::exchange(pendingEndpoint_, std::string());
        auto& endpoint = store_->endpoints[token];
        // The lookup above has already inserted the token, so size() counts it: the first token
        // gets .../up/1 and the second .../up/2. A known token has its endpoint already and keeps
        // it.
        if (endpoint.empty()) endpoint = "https://push.example/up/" + std::to_string(store_->endpoints.size());
        endpointAnswer = call("NewEndpoint", [&](sd_bus_message* m) {
            return sd_bus_message_append(m, "ss", token.c_str(), endpoint.c_str());
        });
    }
    // Calls the connector under the name it gave in its last Register, so a registration has to
    // come first.
    std::string call(const char* member, const std::function<int(sd_bus_message*)>& append) {
        return callConnector(bus_, service, member, append);
    }

    std::string service, token, description;
    // Counts from zero for each distributor object, so a restarted one starts again.
    int registrations = 0;
    std::string endpointAnswer = "none sent"; // the connector's answer to the last NewEndpoint

private:
    // Runs inside sd_bus_process, on the thread that pumps. A negative return from the read makes
    // sd-bus answer the caller with an error.
    static int onRegister(sd_bus_message* m, void* self, sd_bus_error*) {
        auto& d = *static_cast<FakeDistributor*>(self);
        const char *service = nullptr, *token = nullptr, *description = nullptr;
        if (const int r = sd_bus_message_read(m, "sss", &service, &token, &description); r < 0) return r;
        // The three texts belong to the message and end with it, so they are copied into strings.
        d.service = service;
        d.token = token;
        d.description = description;
        ++d.registrations;
        // Only notes the token; pump sends the endpoint once the loop that called this handler has
        // drained.
        d.pendingEndpoint_ = token;
        return sd_bus_reply_method_return(m, "ss", "REGISTRATION_SUCCEEDED", "");
    }
    // The signatures say that Register takes three strings and answers with two, which has to
    // match the read and the reply in onRegister.
    static inline const sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Register", "sss", "ss", &FakeDistributor::onRegister, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    // Not owned, and may be null. It outlives the distributor, so that a second one can find the
    // endpoints the first one handed out.
    DistributorStore* store_;
    std::string pendingEndpoint_; // the token of a registration whose endpoint is still to send
};

// Gives the whole file unchanged, and an empty string when it cannot be opened.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds the arguments of Message: the token as a string, the body as a byte array, the id as a
// string. Bytes are needed because a D-Bus string must be valid UTF-8, and one test sends a body
// that is not. The first failing append ends the chain and its error is returned.
int appendBytes(sd_bus_message* m, const std::string& token, const std::string& bytes, const char* id = "m1") {
    int r = sd_bus_message_append(m, "s", token.c_str());
    if (r >= 0) r = sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size());
    if (r >= 0) r = sd_bus_message_append(m, "s", id);
    return r;
}

// Holds one bus, one data folder and the current engine, plus what the handlers collected. Tests
// read the collected state between frames.
class PushDbusTest : public ::testing::Test {
protected:
    PrivateBus bus;
    testing_support::TempDir data{"push"}; // the data folder of every start
    std::optional<eng::Engine> engine;     // after the bus: the layer's worker ends first
    eng::LogCapture log;
    std::optional<sdk::DependencyStatus> status;
    std::vector<std::string> tokens;
    std::vector<sdk::PushMessage> messages;

    void SetUp() override {
        // Lines are read from log instead, so expected warnings do not clutter the test output.
        eng::Log::setStderrEnabled(false);
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start (tools/setup.sh installs it)";
    }
    // The handlers write into status, tokens and messages, which are declared after the engine and
    // would be destroyed before it. Ending the engine here means it goes while they still exist.
    void TearDown() override { engine.reset(); }

    // Starts the desktop layer on `address` and its check; handlers collect what arrives.
    // `shown`: whether the run's first frame is on screen yet.
    void startCheck(const std::string& address, bool shown = true, const std::filesystem::path& dataDirectory = {}) {
        // Destroys an earlier engine before making the new one, so calling startCheck again acts
        // as a restart. The collected state is kept: a test that waits for new values clears the
        // old ones itself.
        engine.emplace();
        engine->setDataDirectory(dataDirectory.empty() ? data.path() : dataDirectory);
        engine->screen().firstFrameShown = shown;
        engine->settings() = {
            {"push.backend", "desktop"}, {"push.bus_address", address}, {"push.service_name", kService}};
        // Both handlers are attached before the check starts, so no early arrival can be missed.
        sdk::PushMessaging::TokenReceived(*engine).attach(
            [this](sdk::PushSender, const sdk::TokenReceivedEventArgs& e) { tokens.push_back(e.Token); });
        sdk::PushMessaging::MessageReceived(*engine).attach(
            [this](sdk::PushSender, const sdk::PushMessage& m) { messages.push_back(m); });
        sdk::PushMessaging::CheckAndFixDependenciesAsync(*engine, [this](sdk::DependencyStatus s) { status = s; });
    }
    // Frames (pumping the distributor, if any) until done() holds, at most 30 s.
    bool runUntil(const std::function<bool()>& done, FakeDistributor* distributor = nullptr) {
        // The condition is looked at after a frame and a pump, never before the first frame. The
        // steady clock keeps the limit right when the system time is changed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            engine->runFrame(kFrame);
            if (distributor) distributor->pump();
            if (done()) return true;
            // Leaves the worker and the daemon time to move, and keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A registered connector with its distributor.
    void registerWith(FakeDistributor& distributor) {
        ASSERT_TRUE(distributor.ready());
        startCheck(bus.address());
        ASSERT_TRUE(runUntil([&] { return distributor.registrations > 0; }, &distributor));
        // No further frame is run for it: the outcome must already have arrived when the
        // registration is counted.
        ASSERT_EQ(status, sdk::DependencyStatus::Available);
    }
};

TEST_F(PushDbusTest, WithoutADistributorOrABusTheCheckFindsPushMissing) {
    // The first address leads to a living bus that nobody offers a distributor on, the second to a
    // socket that does not exist. Both have to end in the same status.
    for (const std::string& address : {bus.address(), std::string("unix:path=/nonexistent/archery-bus")}) {
        SCOPED_TRACE(address);
        // Without this the second pass would find the outcome of the first one and wait for
        // nothing.
        status.reset();
        startCheck(address);
        // The worker may be done before any frame runs; the outcome still waits for one.
        EXPECT_FALSE(status) << "never in the frame of the call";
        ASSERT_TRUE(runUntil([&] { return status.has_value(); }));
        EXPECT_EQ(*status, sdk::DependencyStatus::UnavailableMissing);
    }
    EXPECT_FALSE(fs::exists(data.path() / "push-instance")) << "no token without a distributor to register with";
}

TEST_F(PushDbusTest, WithADistributorTheConnectorRegistersAndHearsEndpointAndMessages) {
    FakeDistributor distributor(bus.address());
    registerWith(distributor);
    EXPECT_EQ(distributor.service, kService);
    EXPECT_EQ(distributor.description, "Archery");
    // Only a lower bound here; the test of the kept token pins the length to exactly 32.
    EXPECT_GE(distributor.token.size(), 32u);

    // This distributor has no store, so the test hands over the endpoint and its text is free to
    // choose.
    const std::string endpoint = "https://push.example/up/" + std::string(40, 'e');
    EXPECT_EQ(distributor.call("NewEndpoint",
                               [&](sd_bus_message* m) {
                                   return sd_bus_message_append(m, "ss", distributor.token.c_str(), endpoint.c_str());
                               }),
              "");
    // Covers a flat object with "from", one with "sender", plain text and a nested object. The
    // first two lose their sender key from the data; the other two arrive whole under "message".
    const struct {
        std::string body;
        sdk::PushMessage expected;
    } cases[] = {
        {R"({"from":"studio","zeta":"2","alpha":"1"})", {"studio", {}}},
        {R"({"sender":"team","k":"v"})", {"team", {}}},
        {"plain words", {"", {}}},
        {R"({"nested":{"a":"b"}})", {"", {}}},
    };
    std::vector<sdk::PushMessage> expected;
    for (const auto& c : cases) {
        sdk::PushMessage e = c.expected;
        // The data is filled in here, in the order of the body: zeta before alpha, so a connector
        // that sorted its keys would fail the comparison.
        if (c.body.starts_with(R"({"from")"))
            e.Data.set("zeta", "2"), e.Data.set("alpha", "1");
        else if (c.body.starts_with(R"({"sender")"))
            e.Data.set("k", "v");
        else
            e.Data.set("message", c.body);
        expected.push_back(e);
        EXPECT_EQ(
            distributor.call("Message", [&](sd_bus_message* m) { return appendBytes(m, distributor.token, c.body); }),
            "")
            << c.body;
    }
    // Each answered call has queued its event: the next frame hands them all over, in order.
    engine->runFrame(kFrame);
    EXPECT_EQ(tokens, std::vector<std::string>{endpoint});
    ASSERT_EQ(messages.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].From, expected[i].From) << i;
        EXPECT_EQ(messages[i].Data, expected[i].Data) << i;
    }
}

// The instance token is made at an install's first start and kept in its data folder for
// its owner only: every start registers with it and gets its endpoint back from the
// distributor. Another install, or a damaged file, registers as an installation of its own.
TEST_F(PushDbusTest, EveryStartOfAnInstallRegistersWithItsKeptTokenAndGetsItsEndpointBack) {
    DistributorStore store;
    FakeDistributor distributor(bus.address(), &store);
    const fs::path file = data.path() / "push-instance";
    // One start of the app: it waits for a registration beyond those already counted and for a
    // token in the handler, so leftovers of an earlier start cannot satisfy it.
    const auto start = [&](const fs::path& folder = {}) {
        tokens.clear();
        const int before = distributor.registrations;
        startCheck(bus.address(), true, folder);
        EXPECT_TRUE(runUntil([&] { return distributor.registrations > before && !tokens.empty(); }, &distributor));
        EXPECT_EQ(distributor.endpointAnswer, "");
    };

    start();
    const std::string token = distributor.token, endpoint = store.endpoints[token];
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(tokens, std::vector<std::string>{endpoint});
    struct stat fileStatus {};
    ASSERT_EQ(::stat(file.c_str(), &fileStatus), 0);
    // The mask keeps the permission bits and drops the file type; 0600 is reading and writing for
    // the owner alone.
    EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
    EXPECT_EQ(fileText(file), token + "\n");

    // The earlier run ends before start() clears tokens and notes the count, so it can add nothing
    // to what the new run is measured by.
    engine.reset();
    start();
    EXPECT_EQ(distributor.token, token) << "the second start registers as the same installation";
    EXPECT_EQ(tokens, std::vector<std::string>{endpoint});
    EXPECT_EQ(store.endpoints.size(), 1u) << "one registration at the distributor";

    testing_support::TempDir other{"push-other"};
    engine.reset();
    start(other.path());
    EXPECT_NE(distributor.token, token) << "another install is another installation";
    // The store gives the unknown token a new endpoint, .../up/2 after the first install's
    // .../up/1.
    EXPECT_NE(tokens, std::vector<std::string>{endpoint});

    // Same folder as the first start, but its file no longer holds a token. The connector has to
    // make one and write it over the damaged text.
    std::ofstream(file, std::ios::trunc) << "not a token\n";
    engine.reset();
    start();
    EXPECT_NE(distributor.token, token);
    EXPECT_EQ(fileText(file), distributor.token + "\n") << "the new token is kept";
    EXPECT_TRUE(log.contains("push: push-instance is damaged: registering as a new installation"));

    // By now the store knows three instance tokens: the first, the other install's and the one
    // made after the damage. None of them may appear in a log line.
    for (const std::string& line : log.lines)
        for (const auto& [instance, sent] : store.endpoints) EXPECT_EQ(line.find(instance), std::string::npos) << line;
}

// A distributor that restarts owns its name under another unique name. The connector admits the
// new owner, registers with it again (saying so in one line) and gets its endpoint back; what
// it then sends arrives as before.
TEST_F(PushDbusTest, ARestartedDistributorIsRegisteredWithAgainAndItsMessagesArrive) {
    DistributorStore store;
    auto distributor = std::make_unique<FakeDistributor>(bus.address(), &store);
    registerWith(*distributor);
    // Both have to be in before the restart, since the counts below take exactly one "push:
    // registered" from this first round.
    ASSERT_TRUE(runUntil([&] { return tokens.size() == 1 && log.contains("push: registered"); }, distributor.get()));
    const std::string token = distributor->token;

    // The old distributor has to go first. Assigning alone would build the new one while the old
    // one still owns the name, and a request without flags fails for a name that is taken.
    distributor.reset();
    distributor = std::make_unique<FakeDistributor>(bus.address(), &store);
    ASSERT_TRUE(distributor->ready());
    ASSERT_TRUE(runUntil([&] { return tokens.size() == 2; }, distributor.get()));
    // Counted by the new object alone, so it means one registration after the restart and not a
    // repeated one.
    EXPECT_EQ(distributor->registrations, 1);
    EXPECT_EQ(distributor->token, token);
    EXPECT_EQ(distributor->endpointAnswer, "");
    EXPECT_EQ(tokens[1], tokens[0]) << "the endpoint the distributor keeps for the token";
    const auto said = [&](const std::string& text) {
        // Compares whole lines, so a longer line that merely contains the text is not counted.
        return std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& l) { return l == text; });
    };
    EXPECT_EQ(said("push: org.unifiedpush.Distributor.test restarted: registering again"), 1);
    EXPECT_EQ(said("push: registered"), 1) << "the restart's one line says it all";

    EXPECT_EQ(distributor->call("Message", [&](sd_bus_message* m) { return appendBytes(m, token, "after"); }), "");
    engine->runFrame(kFrame);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(*messages[0].Data.find("message"), "after");
}

// A bus that takes the connection and never answers: the check gives up after its 2 s bound,
// not sd-bus's own 25 s or 90 s, and the layer, gone while its worker still waits, ends at once.
TEST_F(PushDbusTest, ABusThatNeverAnswersEndsTheCheckAndTheExitWithinTheBound) {
    using Clock = std::chrono::steady_clock;
    testing_support::HungBus hung;
    ASSERT_FALSE(hung.address().empty());
    auto start = Clock::now();
    startCheck(hung.address());
    ASSERT_TRUE(runUntil([&] { return status.has_value(); }));
    const auto checked = Clock::now() - start;
    EXPECT_EQ(*status, sdk::DependencyStatus::UnavailableMissing);
    // The lower limit shows that the check really waited, with 100 ms of slack under the 2 s. The
    // upper one is far below sd-bus's own timeouts.
    EXPECT_GE(checked, std::chrono::milliseconds(1900)) << "it waited its bound for an answer";
    EXPECT_LT(checked, std::chrono::seconds(4));
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.starts_with("push: the session bus cannot be asked (ListNames: did not answer in time)");
    }));

    status.reset();
    // A second start on the same silent bus; one frame sets it going, and only the engine's end is
    // then timed.
    startCheck(hung.address());
    engine->runFrame(kFrame);
    start = Clock::now();
    engine.reset();
    // Under the 2 s a call may wait: the stop cut the wait short.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500)) << "the stop ends the worker's wait";
}

// While no frame runs (a hidden window) the distributor may go on sending: the game keeps the
// newest 256 and says once how many older ones it dropped.
TEST_F(PushDbusTest, MessagesPastTheQueuesBoundDropTheOldestWithOneWarningCountingThem) {
    FakeDistributor distributor(bus.address());
    registerWith(distributor);
    // The registration's own notes are in before the messages, which then fill the queue alone.
    ASSERT_TRUE(runUntil([&] { return log.contains("push: registered"); }, &distributor));
    // 256 fits exactly and must not warn, 257 drops one, and 300 drops 44.
    for (const int sent : {256, 257, 300}) {
        SCOPED_TRACE(sent);
        messages.clear();
        // Counts matching lines over the whole log, which grows from pass to pass, so each pass
        // compares with the count taken before it.
        const auto warnings = [&] {
            return std::count_if(log.lines.begin(), log.lines.end(),
                                 [](const std::string& l) { return l.starts_with("push: ") && l.ends_with(" wait"); });
        };
        const auto warningsBefore = warnings();
        // No frame runs while these calls are answered, so the arrivals pile up in the queue.
        for (int i = 0; i < sent; ++i)
            ASSERT_EQ(distributor.call("Message",
                                       [&](sd_bus_message* m) {
                                           return appendBytes(m, distributor.token, "n" + std::to_string(i));
                                       }),
                      "");
        engine->runFrame(kFrame);
        ASSERT_EQ(messages.size(), 256u);
        // With 300 sent, the kept ones run from n44 to n299; a queue that refused the newest
        // instead would start at n0.
        EXPECT_EQ(*messages.front().Data.find("message"), "n" + std::to_string(sent - 256)) << "the oldest go";
        EXPECT_EQ(*messages.back().Data.find("message"), "n" + std::to_string(sent - 1));
        const std::size_t dropped = static_cast<std::size_t>(sent - 256);
        ASSERT_EQ(warnings(), warningsBefore + (dropped ? 1 : 0));
        if (dropped) {
            const std::string said = "push: " + std::to_string(dropped) + " arrivals were dropped";
            EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& l) {
                return l.starts_with(said);
            })) << said;
        }
    }
}

TEST_F(PushDbusTest, ACheckAskedBeforeTheFirstFrameIsOnScreenReachesTheBusOnlyOnceItIs) {
    FakeDistributor distributor(bus.address());
    ASSERT_TRUE(distributor.ready());
    startCheck(bus.address(), false);
    // 40 rounds with 5 ms of sleep give the worker at least 200 ms in which a registration sent
    // too early would show up.
    for (int i = 0; i < 40; ++i) {
        engine->runFrame(kFrame);
        distributor.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(distributor.registrations, 0);
    EXPECT_FALSE(status);

    // Set by hand on the running engine. The check was asked for earlier and must now go on
    // without being asked again.
    engine->screen().firstFrameShown = true;
    ASSERT_TRUE(runUntil([&] { return status.has_value(); }, &distributor));
    EXPECT_EQ(*status, sdk::DependencyStatus::Available);
    EXPECT_EQ(distributor.registrations, 1);
}

TEST_F(PushDbusTest, OversizeIllTypedAndForeignCallsAreRefused) {
    FakeDistributor distributor(bus.address());
    registerWith(distributor);
    // A second connection to the same bus that does not own the distributor's name. It uses the
    // right token, so its refusal can only come from who it is.
    sd_bus* stranger = connect(bus.address());
    ASSERT_NE(stranger, nullptr);
    const std::string& token = distributor.token;
    // Builds a flat object of n keys: entries(2) is {"k0":"v","k1":"v"}. 65 entries take only 641
    // bytes, so that case meets the limit on entries and not the one on size.
    auto entries = [](std::size_t n) {
        std::string json = "{";
        for (std::size_t i = 0; i < n; ++i) json += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
        return json + "}";
    };
    // Limits are tested in pairs, the largest accepted value and the next one: 4096 and 4097
    // bytes, 64 and 65 entries, 2048 and 2049 bytes of endpoint.
    const struct {
        const char* name;
        const char* member;
        std::function<int(sd_bus_message*)> append;
        const char* error; // "" accepted
        bool fromStranger = false;
    } cases[] = {
        {"message of 4096 bytes", "Message", [&](auto m) { return appendBytes(m, token, std::string(4096, 'x')); }, ""},
        {"message of 4097 bytes", "Message", [&](auto m) { return appendBytes(m, token, std::string(4097, 'x')); },
         SD_BUS_ERROR_LIMITS_EXCEEDED},
        {"64 entries", "Message", [&](auto m) { return appendBytes(m, token, entries(64)); }, ""},
        {"65 entries", "Message", [&](auto m) { return appendBytes(m, token, entries(65)); },
         SD_BUS_ERROR_INVALID_ARGS},
        {"not UTF-8", "Message", [&](auto m) { return appendBytes(m, token, "caf\xe9"); }, SD_BUS_ERROR_INVALID_ARGS},
        {"message as text", "Message",
         [&](auto m) { return sd_bus_message_append(m, "sss", token.c_str(), "hello", "m1"); },
         SD_BUS_ERROR_INVALID_ARGS},
        {"wrong token", "Message", [&](auto m) { return appendBytes(m, "not-the-token", "hello"); },
         SD_BUS_ERROR_INVALID_ARGS},
        {"endpoint of 2048 bytes", "NewEndpoint",
         [&](auto m) { return sd_bus_message_append(m, "ss", token.c_str(), std::string(2048, 'e').c_str()); }, ""},
        {"endpoint of 2049 bytes", "NewEndpoint",
         [&](auto m) { return sd_bus_message_append(m, "ss", token.c_str(), std::string(2049, 'e').c_str()); },
         SD_BUS_ERROR_LIMITS_EXCEEDED},
        {"empty endpoint", "NewEndpoint", [&](auto m) { return sd_bus_message_append(m, "ss", token.c_str(), ""); },
         SD_BUS_ERROR_LIMITS_EXCEEDED},
        {"endpoint as a number", "NewEndpoint",
         [&](auto m) { return sd_bus_message_append(m, "su", token.c_str(), 7u); }, SD_BUS_ERROR_INVALID_ARGS},
        {"a stranger's message", "Message", [&](auto m) { return appendBytes(m, token, "hello"); },
         SD_BUS_ERROR_ACCESS_DENIED, true},
        {"a stranger's endpoint", "NewEndpoint",
         [&](auto m) { return sd_bus_message_append(m, "ss", token.c_str(), "https://evil.example/"); },
         SD_BUS_ERROR_ACCESS_DENIED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t heardBefore = tokens.size() + messages.size();
        // The stranger was never registered with, so it has to address the connector by its
        // service name.
        const std::string error = c.fromStranger ? callConnector(stranger, kService, c.member, c.append)
                                                 : distributor.call(c.member, c.append);
        EXPECT_EQ(error, c.error);
        engine->runFrame(kFrame);
        // An accepted call adds exactly one event and a refused one adds none. This catches a
        // connector that answers with an error but still passes the content on.
        EXPECT_EQ(tokens.size() + messages.size(), heardBefore + (*c.error ? 0 : 1));
    }
    sd_bus_flush_close_unref(stranger);
}

TEST(PushBody, FlatStringObjectsAreDataAnythingElseIsTheMessageText) {
    // When both sender keys are present, "from" wins and "sender" is dropped too. Text that is
    // valid but no flat object of strings becomes one "message" entry, even when empty; a key of
    // 257 characters or broken UTF-8 refuses the whole body.
    const struct {
        std::string body;
        std::optional<std::vector<std::pair<std::string, std::string>>> data; // none: refused
        std::string from;
    } cases[] = {
        {R"({"b":"2","a":"1"})", {{{"b", "2"}, {"a", "1"}}}, ""},
        {R"({"from":"f","sender":"s","x":"y"})", {{{"x", "y"}}}, "f"},
        {R"({"sender":"s"})", {{}}, "s"},
        {R"({"n":1})", {{{"message", R"({"n":1})"}}}, ""},
        {R"(["a"])", {{{"message", R"(["a"])"}}}, ""},
        {"", {{{"message", ""}}}, ""},
        {"{" + std::string("\"") + std::string(256, 'k') + "\":\"v\"}", {{{std::string(256, 'k'), "v"}}}, ""},
        {"{" + std::string("\"") + std::string(257, 'k') + "\":\"v\"}", std::nullopt, ""},
        {"\xc3\x28", std::nullopt, ""},                                // a broken two-byte sequence
        {"\xed\xa0\x80", std::nullopt, ""},                            // a surrogate
        {"\xc0\xaf", std::nullopt, ""},                                // an overlong slash
        {"\xf0\x9f\x8f\xb9", {{{"message", "\xf0\x9f\x8f\xb9"}}}, ""}, // a four-byte character
    };
    for (const auto& c : cases) {
        // Cut to 40 characters, since two of the bodies hold keys of more than 250.
        SCOPED_TRACE(c.body.substr(0, 40));
        const auto message = sdk::parsePushBody(c.body);
        ASSERT_EQ(message.has_value(), c.data.has_value());
        if (!message) continue;
        EXPECT_EQ(message->From, c.from);
        // Compared as a list, so the order of the entries counts as well: b stays before a.
        EXPECT_EQ(std::vector<sdk::MessageData::Entry>(message->Data.begin(), message->Data.end()), *c.data);
    }
}

// The check's outcome is never what the bound drops, wherever it waits in the queue.
TEST(PushQueue, TheChecksOutcomeOutlastsTheBound) {
    sdk::push::ArrivalQueue queue;
    queue.push(sdk::push::CheckDone{sdk::DependencyStatus::Available});
    // 300 tokens between two outcomes are 44 more than the bound, so the dropping has to pass over
    // the outcome at the front.
    for (int i = 0; i < 300; ++i) queue.push(sdk::push::TokenArrived{std::to_string(i)});
    queue.push(sdk::push::CheckDone{sdk::DependencyStatus::UnavailableMissing});
    const auto taken = queue.take();
    // One warning, the two outcomes and a full queue of tokens: the outcomes and the warning do
    // not use up the bound.
    ASSERT_EQ(taken.size(), 1 + 2 + sdk::push::kMaxQueuedArrivals);
    const auto* warning = std::get_if<sdk::push::Note>(&taken[0]);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->level, eng::LogLevel::Warning);
    EXPECT_TRUE(warning->text.starts_with("push: 44 arrivals were dropped")) << warning->text;
    EXPECT_TRUE(std::holds_alternative<sdk::push::CheckDone>(taken[1]));
    // Tokens 0 to 43 were the oldest and are gone, so 44 is the first one left, right behind the
    // first outcome.
    EXPECT_EQ(std::get<sdk::push::TokenArrived>(taken[2]).token, "44");
    EXPECT_TRUE(std::holds_alternative<sdk::push::CheckDone>(taken.back()));
    EXPECT_TRUE(queue.take().empty()) << "the count starts again";
}

// Many keys, some set again: each keeps its first place and takes its last value.
TEST(PushData, KeysSetAgainKeepTheirPlaceAmongMany) {
    sdk::MessageData data;
    constexpr int kKeys = 5000;
    for (int i = 0; i < kKeys; ++i) data.set("k" + std::to_string(i), "v");
    // Sets every seventh key again, starting with k0. Their order must stay as it was first made,
    // which the loop below checks by position.
    for (int i = 0; i < kKeys; i += 7) data.set("k" + std::to_string(i), "again" + std::to_string(i));
    ASSERT_EQ(data.size(), static_cast<std::size_t>(kKeys));
    int i = 0;
    for (const auto& [key, value] : data) {
        EXPECT_EQ(key, "k" + std::to_string(i));
        // The remainder is zero for the keys set twice, so k14 holds "again14" while k15 still
        // holds "v".
        EXPECT_EQ(value, i % 7 ? std::string("v") : "again" + std::to_string(i));
        ++i;
    }
    EXPECT_EQ(*data.find("k14"), "again14");
    // One past the last key made; a missing key gives null and not an empty value.
    EXPECT_EQ(data.find("k5000"), nullptr);
    sdk::MessageData copy = data;
    copy.set("k1", "changed");
    EXPECT_EQ(*data.find("k1"), "v") << "a copy is its own";
    EXPECT_EQ(*copy.find("k1"), "changed");
    EXPECT_NE(copy, data);
    // Setting the old value back makes the two equal again, because the key kept its place and
    // equality goes by content.
    copy.set("k1", "v");
    EXPECT_EQ(copy, data);
}

TEST(PushStatus, EveryStatusHasItsNameAndIsFoundByNameOrNumber) {
    // The place in the list is the number of the status, so the order matters here.
    const char* names[] = {"Available",           "UnavailableDisabled",   "UnavailableInvalid",
                           "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
                           "UnavailableUpdating", "UnavailableOther"};
    for (int i = 0; i < 8; ++i) {
        const auto status = static_cast<sdk::DependencyStatus>(i);
        EXPECT_EQ(sdk::dependencyStatusName(status), names[i]);
        EXPECT_EQ(sdk::dependencyStatusFromName(names[i]), status);
        EXPECT_EQ(sdk::dependencyStatusFromName(std::to_string(i)), status);
    }
    // One past the last number, one below the first, a name in the wrong case and an empty text:
    // none may be taken for a status.
    for (const char* unknown : {"8", "-1", "available", ""})
        EXPECT_FALSE(sdk::dependencyStatusFromName(unknown)) << unknown;
}

} // namespace
} // namespace sdktest
