// SPDX-License-Identifier: MIT
// archery-promo-server: serves a folder over https on 127.0.0.1 for playing against local files.
//
//   archery-promo-server --root DIR [--port N] --ca-out FILE
//   archery --set net.ca_file=FILE --set promo.host=localhost:PORT
//
// Prints "listening on 127.0.0.1:PORT" once it serves, and serves until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "tools/promo-server/PromoServer.h"

namespace {

// The result is the exit status for a bad command line, distinct from the 1 that a server failure
// gives; --help prints the same text but ignores it and exits with 0.
int usage(const std::string& why) {
    std::cerr << "archery-promo-server: " << why << "\n"
              << "usage: archery-promo-server --root DIR [--port N] --ca-out FILE\n"
              << "  --root DIR     the folder served\n"
              << "  --port N       the port on 127.0.0.1 (0, the default: any free one)\n"
              << "  --ca-out FILE  where the authority's certificate (PEM) goes, for net.ca_file\n";
    return 2;
}

std::optional<int> parsePort(const std::string& text) {
    int port = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be used up: "80x" stops early and is refused, "70000" parses but is out
    // of range, and an empty string or a leading space or plus sign is already an error for
    // from_chars.
    if (ec != std::errc() || end != text.data() + text.size() || port < 0 || port > 65535) return std::nullopt;
    return port;
}

} // namespace

int main(int argc, char** argv) {
    promo::PromoServer::Options options;
    std::string caOut;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage("serves a folder over https");
            return 0;
        }
        // Each option besides help takes a value, so this is tested before the name is looked at;
        // an unknown option in last place is reported as needing a value.
        if (i + 1 >= argc) return usage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--root") {
            options.root = value;
        } else if (arg == "--port") {
            const auto port = parsePort(value);
            if (!port) return usage("--port takes a number from 0 to 65535, not '" + value + "'");
            options.port = *port;
        } else if (arg == "--ca-out") {
            caOut = value;
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (options.root.empty()) return usage("--root is missing");
    if (caOut.empty()) return usage("--ca-out is missing");

    // The signals wait for sigwait below, whichever of the server's threads they would reach.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Must happen before the server is made: new threads inherit the mask, and a thread without it
    // could take the signal's default action and end the process.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    try {
        promo::PromoServer server(options);
        // Written before the line below is printed, so a script that waits for "listening" finds
        // the certificate in place; std::endl flushes that line even into a pipe.
        server.writeAuthority(caOut);
        std::cout << "listening on 127.0.0.1:" << server.port() << std::endl;
        int signal = 0;
        // Holds the main thread here while the server's threads do the work. Leaving the block
        // afterwards runs the server's destructor, which stops and joins them before main returns.
        sigwait(&stop, &signal);
        std::cerr << "archery-promo-server: " << strsignal(signal) << ", stopping\n";
    } catch (const std::exception& e) {
        std::cerr << "archery-promo-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
