// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/os/Addresses.h"
#include "engine/os/DeviceFacts.h"
#include "engine/os/Platform.h"

extern char** environ;

namespace eng {

namespace {

// Reachability is asked every frame; the interface list changes on the scale of seconds.
constexpr auto kReachabilityFreshFor = std::chrono::seconds(3);
// Desktops rarely handle "market://": the store's web page for the same package stands in.
constexpr const char* kStoreWebPage = "https://play.google.com/store/apps/details?id=";
constexpr const char* kOpener = "xdg-open";

// A non-loopback interface that is up and running with an address that leads somewhere
// (link-local addresses alone reach no further than the cable).
bool hasRoutableInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr || !(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (entry->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            const std::uint32_t ip = ntohl(in->sin_addr.s_addr);
            found = ip != 0 && (ip >> 16) != 0xA9FE; // 169.254/16
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) &&
                    !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
        }
    }
    freeifaddrs(list);
    return found;
}

// Spawn options for the opener: no inherited descriptors beyond stdout and stderr, stdin from
// /dev/null, default signal dispositions and mask, and its own process group so a Ctrl-C meant
// for the game leaves the browser alone.
class OpenerSpawn {
public:
    OpenerSpawn() {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, sig);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~OpenerSpawn() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    OpenerSpawn(const OpenerSpawn&) = delete;
    OpenerSpawn& operator=(const OpenerSpawn&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// A desktop session: addresses go to xdg-open, which picks the user's browser or mail app;
// facts come from os-release, uname and the firmware's names.
class DesktopPlatform : public Platform {
public:
    explicit DesktopPlatform(const RunSettings& settings) : Platform(settings) {}
    ~DesktopPlatform() override { reapOpeners(); }

protected:
    // Every call passes here to collect ended openers; reachability is asked every frame.
    bool deviceReachable() override {
        reapOpeners();
        const auto now = std::chrono::steady_clock::now();
        if (!checkedAt_ || now - *checkedAt_ >= kReachabilityFreshFor) {
            reachable_ = hasRoutableInterface();
            checkedAt_ = now;
        }
        return reachable_;
    }

    bool handOn(const std::string& address) override {
        reapOpeners();
        std::string target = address;
        if (const std::string_view package = marketPackage(address); !package.empty()) {
            const std::string webPage = settingOr(settings(), "store.web_fallback", std::string(kStoreWebPage));
            if (!webPage.empty()) {
                target = webPage + std::string(package);
                if (const std::string why = addressRefusal(target); !why.empty()) {
                    Log::warning("not opening '" + address + "' as its web page '" + target + "': " + why);
                    return false;
                }
            }
        }
        if (!startOpener(target)) return false;
        if (target != address)
            Log::info("market address '" + address + "' opened as its web page '" + target + "'");
        else
            Log::info("opened '" + address + "'");
        return true;
    }

    OwnFacts ownFacts() override {
        reapOpeners();
        if (!os_) os_ = readDesktopOs();
        if (!model_) model_ = readDesktopModel();
        return {*os_, *model_};
    }

private:
    struct Opener {
        pid_t pid;
        std::string address;
    };

    // Starts xdg-open with the address as its one argument; never waits for it.
    bool startOpener(const std::string& address) {
        OpenerSpawn spawn;
        std::string program = kOpener;
        std::string argument = address;
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        const int failed = posix_spawnp(&pid, kOpener, &spawn.actions, &spawn.attributes, argv, environ);
        if (failed == ENOENT) {
            Log::warning("cannot open '" + address + "': xdg-open is not installed (not found on PATH)");
            return false;
        }
        if (failed != 0) {
            Log::warning("cannot open '" + address + "': starting xdg-open failed: " + std::strerror(failed));
            return false;
        }
        openers_.push_back({pid, address});
        return true;
    }

    // Collects openers that have ended, without blocking: every call on the platform passes
    // here, and reachability is asked every frame. An opener that failed is logged then.
    void reapOpeners() {
        std::erase_if(openers_, [](const Opener& opener) {
            int status = 0;
            const pid_t ended = waitpid(opener.pid, &status, WNOHANG);
            if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
            if (ended == opener.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
                Log::warning("xdg-open could not open '" + opener.address + "' (exit status " +
                             std::to_string(WEXITSTATUS(status)) + ")");
            return true;
        });
    }

    std::optional<std::chrono::steady_clock::time_point> checkedAt_;
    bool reachable_ = false;
    std::optional<std::string> os_;
    std::optional<std::string> model_;
    std::vector<Opener> openers_;
};

} // namespace

std::unique_ptr<Platform> makeDesktopPlatform(const RunSettings& settings) {
    return std::make_unique<DesktopPlatform>(settings);
}

} // namespace eng
