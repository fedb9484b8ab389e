// kestrane-testrouter [--port N] [--password P] [--stall-after-login] [--nodelay] [--raw-reply TARGET FILE]...
//                     [--slow TARGET MS]... [--log]
// Serves the test router on 127.0.0.1 until SIGINT or SIGTERM, so that the
// application (or curl) can be pointed at it by hand. The first line printed is
// the router's address.

#include "TestRouter.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Writes the help text to the standard error and returns 2, which main passes on as the exit
// status for every malformed or unknown argument.
int usage(const char* program)
{
    std::cerr << "usage: " << program
              << " [--port N] [--password P] [--stall-after-login] [--nodelay] [--raw-reply TARGET FILE]...\n"
              << "       [--slow TARGET MS]... [--log]\n"
              << "  --port N             port on 127.0.0.1 (default: a free one)\n"
              << "  --password P         router password (default: demo-password)\n"
              << "  --stall-after-login  accept logins, then answer no other request\n"
              << "  --nodelay            set TCP_NODELAY (default: Nagle's algorithm on, as on routers)\n"
              << "  --raw-reply TARGET FILE\n"
              << "                       answers TARGET with the bytes of FILE (HTTP 200), as a broken\n"
              << "                       router would: TARGET is Service/method, Service (every method)\n"
              << "                       or * (every service call but the login)\n"
              << "  --slow TARGET MS     answers TARGET as usual, MS milliseconds late (the same delay\n"
              << "                       for every TARGET); TARGET is Service/method, Service or\n"
              << "                       sah.Device.Information/createContext (the login)\n"
              << "  --log                writes a line for each request to the standard error\n";
    return 2;
}

// Keeps a parsed --raw-reply target with its file path; the file is opened only after every
// argument has been parsed, so a bad later argument stops the program before any file is read.
struct RawReply {
    std::string service;
    std::string method;
    std::string file;
};

struct Target {
    std::string service;
    std::string method;
};

// Splits at the first slash only: "Svc/get" gives service "Svc" and method "get", "a/b/c" gives
// method "b/c", and text without a slash (such as "*") keeps all of it as the service with an
// empty method.
Target target(const std::string& text)
{
    const auto slash = text.find('/');
    return {text.substr(0, slash), slash == std::string::npos ? "" : text.substr(slash + 1)};
}

// Succeeds only when strtol consumed the whole non-empty text and the value lies in 0..maximum;
// "80x" fails at the 'x', and an overflowing input yields LONG_MAX, which exceeds any maximum used
// here.
bool readNumber(const std::string& text, long maximum, long& number)
{
    char* end = nullptr;
    number = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && number >= 0 && number <= maximum;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 0;
    std::string password = "demo-password";
    bool stallAfterLogin = false;
    bool noDelay = false;
    std::vector<RawReply> rawReplies;
    std::vector<Target> slowTargets;
    long slowMs = 0;
    bool log = false;
    // Options taking values first check that enough arguments remain; otherwise they fall through
    // to the final branch and the usage text.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stall-after-login") {
            stallAfterLogin = true;
        } else if (arg == "--nodelay") {
            noDelay = true;
        } else if (arg == "--log") {
            log = true;
        } else if (arg == "--raw-reply" && i + 2 < argc) {
            const Target raw = target(argv[++i]);
            rawReplies.push_back({raw.service, raw.method, argv[++i]});
        } else if (arg == "--slow" && i + 2 < argc) {
            slowTargets.push_back(target(argv[++i]));
            // Every --slow overwrites slowMs, so the last MS given applies to all slow targets,
            // capped at one hour.
            if (!readNumber(argv[++i], 3600000, slowMs)) {
                return usage(argv[0]);
            }
        } else if ((arg == "--port" || arg == "--password") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--password") {
                password = value;
                continue;
            }
            long number = 0;
            if (!readNumber(value, 65535, number)) {
                return usage(argv[0]);
            }
            port = static_cast<int>(number);
        } else {
            return usage(argv[0]);
        }
    }

    // Block the stop signals in every thread (the server's threads inherit the
    // mask), then wait for one here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Ignoring SIGPIPE turns a write to a socket the client already closed into a failed call
    // instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    kestrane::test::TestRouter router(password);
    router.setStallAfterLogin(stallAfterLogin);
    router.setTcpNoDelay(noDelay);
    // An unreadable file ends the program with status 1 before the router listens.
    for (RawReply& raw : rawReplies) {
        std::ifstream file(raw.file, std::ios::binary);
        if (!file) {
            std::cerr << "kestrane-testrouter: cannot read " << raw.file << "\n";
            return 1;
        }
        // The extra parentheses keep this a variable definition rather than a function
        // declaration; the whole file, including any NUL bytes, becomes the body.
        std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        router.setRawReply(raw.service, raw.method, 200, std::move(body));
    }
    for (const Target& slow : slowTargets) {
        router.setFault(slow.service, slow.method, kestrane::test::TestRouter::Fault::Slow);
    }
    // The delay is only passed on when some target uses it, since slowMs stays 0 otherwise.
    if (!slowTargets.empty()) {
        router.setSlowMilliseconds(static_cast<int>(slowMs));
    }
    if (log) {
        // start is captured once, so each line is prefixed with seconds since logging was set up,
        // e.g. 1234 ms prints as "   1.234"; the static mutex is shared by every call, so
        // concurrent calls cannot interleave their lines.
        router.setRequestLog([start = std::chrono::steady_clock::now()](const std::string& line) {
            static std::mutex writing;
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            const std::lock_guard lock(writing);
            std::fprintf(stderr, "%8.3f %s\n", static_cast<double>(elapsed.count()) / 1000.0, line.c_str());
            std::fflush(stderr);
        });
    }
    if (!router.start(port)) {
        std::cerr << "kestrane-testrouter: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    // std::endl flushes, so a script reading the piped standard output gets the address at once.
    std::cout << router.baseUrl() << std::endl;
    std::cerr << "Livebox test router (password given with --password); Ctrl-C stops it.\n";

    int received = 0;
    // Returns once SIGINT or SIGTERM is pending; which one arrived does not matter, as both stop
    // the router and exit with 0.
    sigwait(&stopSignals, &received);
    router.stop();
    return 0;
}
